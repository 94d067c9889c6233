#include "data/docSums.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

bool IsPair(const float* x, const float* y, int i)
{
    return !docIsNoValue(x[i]) && !docIsNoValue(y[i]);
}

uint32_t Bits(float v)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// 2 to the power of e, for e from -1022 to 1023, from its bits.
double PowerOfTwo(int e)
{
    const uint64_t bits = uint64_t(e + 1023) << 52;
    double d = 0.0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The spacing of floats at a finite value's size: 2 to the power of its
// exponent less 23, from its bits.
double Spacing(float v)
{
    return PowerOfTwo(std::max(int((Bits(v) >> 23) & 0xFF), 1) - 150);
}

// docDecimal for the samples of one channel, its places' constants taken
// once. A float times 10^places is exact in double, and so is its distance
// from the nearest whole number; the decimal reads back as the float just
// when that distance is less than half the float's spacing times 10^places,
// which tells it without a division. Only the edges (zero, powers of two,
// whose spacing below is not the spacing above, very small sizes, a decimal
// within a hair of half a spacing) are left to docDecimal itself. Each
// sample gives the very double docDecimal gives.
class DecimalReader
{
public:
    explicit DecimalReader(int places) : m_places(places)
    {
        const int p = std::clamp(places, 0, kDocMostPlaces);
        m_scale = kDocPlaceScales[p];
        m_heldBelow = kDocPlacesHeldBelow[p];
        // Half the spacing of a float is its power of two times 2^-24. The
        // division's own rounding moves a decimal by far less than this
        // share of it.
        m_inside = m_scale * (1.0 - 1.0 / 1048576.0) / 16777216.0;
        m_outside = m_scale * (1.0 + 1.0 / 1048576.0) / 16777216.0;
    }

    double operator()(float v) const
    {
        const uint32_t bits = Bits(v);
        // Below the held size; from 2^-100 on; no power of two.
        if (!(std::fabs(v) < m_heldBelow) || (bits & 0x7F800000) < 0x0D800000 || (bits & 0x7FFFFF) == 0)
            return Slow(v, m_places);
        const double scaled = double(v) * m_scale;
        const double whole = (scaled + kDocRoundToWhole) - kDocRoundToWhole;
        const double off = std::fabs(whole - scaled);
        // The float's own power of two.
        const uint32_t powerBits = bits & 0x7F800000;
        float power = 0.0f;
        std::memcpy(&power, &powerBits, sizeof power);
        if (off > double(power) * m_outside)
            return double(v);
        if (off < double(power) * m_inside)
            return whole / m_scale;
        return Slow(v, m_places);
    }

private:
    [[gnu::noinline]] static double Slow(float v, int places) { return docDecimal(v, places); }

    int m_places;
    double m_scale = 1.0;
    float m_heldBelow = 0.0f;
    double m_inside = 0.0;
    double m_outside = 0.0;
};

// 10 to the power of e, exactly where a double holds it.
double PowerOfTen(int e)
{
    return e >= 0 && e <= kDocMostPlaces ? kDocPlaceScales[e] : std::pow(10.0, e);
}

// v rounded to the given significant digits.
double RoundToDigits(double v, int digits)
{
    const int e = digits - 1 - int(std::floor(std::log10(std::fabs(v))));
    return e >= 0 ? std::round(v * PowerOfTen(e)) / PowerOfTen(e) : std::round(v / PowerOfTen(-e)) * PowerOfTen(-e);
}

} // namespace

double docShortestDecimal(float v)
{
    if (!std::isfinite(v) || v == 0.0f)
        return v;
    for (int digits = 1; digits <= 9; ++digits) {
        const double d = RoundToDigits(v, digits);
        if (float(d) == v)
            return d;
    }
    return v;
}

double docExactGain(float gain)
{
    const double size = std::fabs(double(gain));
    if (std::isfinite(size) && size > 0.0 && size < 1.0) {
        const double whole = std::round(1.0 / size);
        // The database and older files write such a gain to six digits.
        if (whole >= 2.0 && whole <= 1e9 &&
            (float(1.0 / whole) == float(size) || float(RoundToDigits(1.0 / whole, 6)) == float(size)))
            return std::copysign(1.0 / whole, double(gain));
    }
    return docShortestDecimal(gain);
}

int docMeanVariance(const float* y, int n, int places, double* mean, double* variance)
{
    // Samples summed in double lose nothing at any lab magnitude; the
    // deviations then keep the spread's digits.
    const DecimalReader read(places);
    int count = 0;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        if (!docIsNoValue(y[i])) {
            ++count;
            sum += read(y[i]);
        }
    if (count == 0)
        return 0;
    const double m = sum / count;
    double squares = 0.0;
    for (int i = 0; i < n; ++i)
        if (!docIsNoValue(y[i])) {
            const double d = read(y[i]) - m;
            squares += d * d;
        }
    if (mean)
        *mean = m;
    if (variance)
        *variance = squares / count;
    return count;
}

namespace {

// The sums of docSummarise, from the first sample that holds a value: of the
// values, and of their differences from the first and their squares.
struct Summary
{
    int count = 0;
    float lo = FLT_MAX, hi = -FLT_MAX;
    double pivot = 0.0, sum = 0.0, shifted = 0.0, squares = 0.0;
};

template <bool kDecimals>
Summary Summarise(const float* y, int first, int n, int places)
{
    const DecimalReader read(places);
    auto value = [&read](float v) { return kDecimals ? read(v) : double(v); };
    // Of floats, a difference of two is exact.
    Summary out;
    const double pivot = out.pivot = value(y[first]);
    for (int i = first; i < n; ++i) {
        const float v = y[i];
        if (docIsNoValue(v))
            continue;
        ++out.count;
        out.lo = std::min(out.lo, v);
        out.hi = std::max(out.hi, v);
        const double d = value(v);
        // Of decimals, the sum is docMeanVariance's, term by term.
        if (kDecimals)
            out.sum += d;
        const double t = d - pivot;
        out.shifted += t;
        out.squares += t * t;
    }
    return out;
}

} // namespace

int docSummarise(const float* y, int n, int places, bool decimals, float* min, float* max, double meanRange[2],
                 double deviationRange[2])
{
    int first = 0;
    while (first < n && docIsNoValue(y[first]))
        ++first;
    if (first >= n)
        return 0;
    const Summary sums = decimals ? Summarise<true>(y, first, n, places) : Summarise<false>(y, first, n, places);
    const int count = sums.count;
    const float lo = sums.lo, hi = sums.hi;
    const double pivot = sums.pivot, sum = sums.sum, shifted = sums.shifted, squares = sums.squares;
    const double s = shifted / count;
    const double mean = decimals ? sum / count : pivot + s;
    const double variance = std::max(squares / count - s * s, 0.0);
    // Each sum here and in docMeanVariance rounds by a unit of the last place
    // per term at most, of terms no larger than the floats' range (and a
    // spacing) squared, or, for its mean, than their size; a decimal lies
    // within half a spacing of its float.
    constexpr double kUnit = 1.0 / 9007199254740992.0; // 2^-53
    const double spacing = Spacing(std::max(std::fabs(hi), std::fabs(lo)));
    const double range = (double(hi) - double(lo)) + spacing;
    const double size = std::max(std::fabs(double(hi)), std::fabs(double(lo)));
    const double meanOff = 4.0 * (count + 2) * kUnit * (size + range);
    const double squaresOff = 16.0 * (count + 4) * kUnit * range * range + 4.0 * meanOff * meanOff;
    const double half = decimals ? 0.0 : spacing / 2;
    // A little for the rounding of these bounds themselves.
    constexpr double kWider = 1e-14;
    const double meanWidth = decimals ? 0.0 : half + 2.0 * meanOff + kWider * (size + range);
    meanRange[0] = mean - meanWidth;
    meanRange[1] = mean + meanWidth;
    const double low = std::max(std::sqrt(std::max(variance - squaresOff, 0.0)) - half, 0.0);
    const double high = std::sqrt(variance + squaresOff) + half;
    deviationRange[0] = std::sqrt(std::max(low * low - squaresOff, 0.0)) * (1.0 - kWider);
    deviationRange[1] = std::sqrt(high * high + squaresOff) * (1.0 + kWider);
    if (min)
        *min = lo;
    if (max)
        *max = hi;
    return count;
}

namespace {

[[gnu::noinline]] double SlowStepX(const float* x, int i, int j, double step, int places)
{
    return docStepX(x, i, j, step, places);
}

// docStepX, where the record step is certainly what it gives without reading
// the two samples as decimals: each decimal lies within half a spacing of its
// float, and the floats' own difference leaves a margin for that.
inline double QuickStepX(const float* x, int i, int j, double step, int places)
{
    if (step > 0.0 && std::isfinite(step)) {
        const double records = double(j - i);
        const double grid = records * step;
        const double slack = 1e-7 * std::fabs(grid) + 1e-6 * std::fabs(records);
        const double spacing = Spacing(std::max(std::fabs(x[i]), std::fabs(x[j])));
        if (std::fabs((double(x[j]) - double(x[i])) - grid) <= (spacing + slack) * (1.0 - 1.0 / 1048576.0))
            return grid;
    }
    return SlowStepX(x, i, j, step, places);
}

// Calls f(i, x) for each record of the first n that holds an x, in order:
// the first one's own x, then each next one along x's step.
template <typename F>
void ForEachX(const float* x, int n, double step, int places, F&& f)
{
    int last = -1;
    double at = 0.0;
    for (int i = 0; i < n; ++i) {
        if (docIsNoValue(x[i]))
            continue;
        at = last < 0 ? docDecimal(x[i], places) : at + QuickStepX(x, last, i, step, places);
        last = i;
        f(i, at);
    }
}

} // namespace

int docPlacesWithin(double error)
{
    const double width = 2.0 * std::fabs(error);
    if (!(width > 0.0))
        return INT_MAX;
    // Units by tens, as the held places of a float's spacing are found.
    int places = 0;
    double unit = 1.0;
    if (width <= unit) {
        while (places < 30 && width <= unit / 10.0) {
            ++places;
            unit /= 10.0;
        }
    } else {
        while (places > -40 && width > unit) {
            --places;
            unit *= 10.0;
        }
    }
    return places;
}

double docRoundToPlaces(double x, int places)
{
    if (places >= 0 || !std::isfinite(x))
        return x;
    const double unit = PowerOfTen(-places);
    return std::round(x / unit) * unit;
}

double docSampleError(const float* y, int n, int places)
{
    const int p = std::clamp(places, 0, kDocMostPlaces);
    const double scale = kDocPlaceScales[p];
    float size = 0.0f;
    int count = 0;
    int used = 0; // the most places a sample's decimal has
    bool decimals = true;
    for (int i = 0; i < n; ++i) {
        const float v = y[i];
        if (docIsNoValue(v))
            continue;
        ++count;
        size = std::max(size, std::fabs(v));
        if (!decimals)
            continue;
        // The float of a decimal at the places, where a float of its size
        // holds them.
        const double whole = ((double(v) * scale + kDocRoundToWhole) - kDocRoundToWhole);
        decimals = std::fabs(v) < kDocPlacesHeldBelow[p] && float(whole / scale) == v;
        const double digits = std::fabs(whole);
        int own = digits == 0.0 ? 0 : p;
        for (double w = digits; own > used && std::fmod(w, 10.0) == 0.0; w /= 10.0)
            --own;
        used = std::max(used, own);
    }
    if (count == 0 || !std::isfinite(size))
        return 0.0;
    const double spacing = Spacing(size);
    // A computed value is such a float only by chance, about as often as
    // floats of its size lie a share of the decimals' last place apart; that
    // every sample is one is taken as their being read at the places unless
    // chance alone would do it more than once in a million.
    const double share = spacing * kDocPlaceScales[used];
    return decimals && std::pow(share, count) <= 1e-6 ? 0.0 : spacing;
}

bool docFitLine(const float* x, const float* y, int n, double step, int xPlaces, int yPlaces, double* m, double* c,
                double* mPerError, double* cPerError)
{
    const DecimalReader readY(yPlaces);
    int count = 0;
    double sx = 0.0, sy = 0.0, xLow = 0.0, xHigh = 0.0;
    ForEachX(x, n, step, xPlaces, [&](int i, double xi) {
        if (docIsNoValue(y[i]))
            return;
        xLow = count == 0 ? xi : std::min(xLow, xi);
        xHigh = count == 0 ? xi : std::max(xHigh, xi);
        ++count;
        sx += xi;
        sy += readY(y[i]);
    });
    if (count < 2 || xLow == xHigh)
        return false;
    const double mx = sx / count;
    const double my = sy / count;
    double sxx = 0.0, sxy = 0.0, spread = 0.0;
    ForEachX(x, n, step, xPlaces, [&](int i, double xi) {
        if (docIsNoValue(y[i]))
            return;
        sxx += (xi - mx) * (xi - mx);
        sxy += (xi - mx) * (readY(y[i]) - my);
        spread += std::fabs(xi - mx);
    });
    if (!(sxx > 0.0))
        return false;
    const double slope = sxy / sxx;
    const double intercept = my - slope * mx;
    if (!std::isfinite(slope) || !std::isfinite(intercept))
        return false;
    if (m)
        *m = slope;
    if (c)
        *c = intercept;
    // The slope is a sum of the y weighted by (x - mean x) / Sxx; the
    // intercept the mean y less the mean x times the slope.
    if (mPerError)
        *mPerError = spread / sxx;
    if (cPerError)
        *cPerError = 1.0 + std::fabs(mx) * spread / sxx;
    return true;
}

double docStepX(const float* x, int i, int j, double step, int places)
{
    const double dx = docDecimal(x[j], places) - docDecimal(x[i], places);
    if (!(step > 0.0) || !std::isfinite(step))
        return dx;
    const double records = double(j - i);
    const double grid = records * step;
    // Each sample is its exact time rounded into a float, up to twice (the
    // time, then its unit): two spacings of a float at their size, a little
    // for a unit such as 1/60 that is itself rounded, and a millionth of the
    // unit for each record where the step was kept to six decimals.
    const double off = std::fabs(dx - grid);
    const double slack = 1e-7 * std::fabs(grid) + 1e-6 * std::fabs(records);
    if (off <= slack)
        return grid;
    const double spacing = Spacing(std::max(std::fabs(x[i]), std::fabs(x[j])));
    return off <= 2.0 * spacing + slack ? grid : dx;
}

bool docIsRoundedTime(float x, double t)
{
    return std::isfinite(t) && std::fabs(double(x) - t) <= 2.0 * Spacing(float(t));
}

double docGetEvenStep(float first, float last, int records)
{
    if (records <= 0 || !(last > first))
        return 0.0;
    const double step = (double(last) - double(first)) / records;
    // Each float lies within half a spacing of the time it was read from.
    const double slack = (Spacing(first) + Spacing(last)) / records;
    for (int digits = 1; digits <= 17; ++digits) {
        const double scale = std::pow(10.0, digits - 1 - int(std::floor(std::log10(step))));
        const double written = std::round(step * scale) / scale;
        if (std::fabs(written - step) <= slack)
            return written;
    }
    return step;
}

double docArea(const float* x, const float* y, int start, int end, double step, int xPlaces, int yPlaces,
               float* out)
{
    if (out)
        out[start] = 0.0f;
    const DecimalReader readX(xPlaces), readY(yPlaces);
    const bool even = step > 0.0 && std::isfinite(step);
    const int dir = end >= start ? 1 : -1;
    // QuickStepX for neighbouring records, its constants taken once.
    constexpr double kShare = 1.0 - 1.0 / 1048576.0;
    const double nextGrid = double(dir) * step;
    const double nextSlack = (1e-7 * std::fabs(nextGrid) + 1e-6) * kShare;
    auto stepX = [&](int i, int j) {
        if (j - i == dir) {
            // The larger size's exponent, from the bits.
            const uint32_t power = std::max(Bits(x[i]) & 0x7F800000, Bits(x[j]) & 0x7F800000);
            const double spacing = PowerOfTwo(std::max(int(power >> 23), 1) - 150);
            if (std::fabs((double(x[j]) - double(x[i])) - nextGrid) <= spacing * kShare + nextSlack)
                return nextGrid;
        }
        return QuickStepX(x, i, j, step, xPlaces);
    };
    double area = 0.0;
    int last = IsPair(x, y, start) ? start : -1; // the last record with a reading
    double yLast = last >= 0 ? readY(y[last]) : 0.0;
    double xLast = last >= 0 && !even ? readX(x[last]) : 0.0;
    for (int k = start; k != end;) {
        k += dir;
        if (!IsPair(x, y, k)) {
            if (out)
                out[k] = DOC_NO_VALUE;
            continue;
        }
        const double yk = readY(y[k]);
        // Without a record step, docStepX is the difference of the decimals.
        const double xk = even ? 0.0 : readX(x[k]);
        if (last >= 0)
            area += (even ? stepX(last, k) : xk - xLast) * ((yLast + yk) * 0.5);
        last = k;
        yLast = yk;
        xLast = xk;
        if (out)
            out[k] = docFiniteOrNoValue(area);
    }
    return area;
}

namespace {

// float(sum / count), the same float, from a multiplication wherever the
// product lies clear of a point halfway between two floats; the division's
// and the product's doubles are each within two units of the last place of
// the exact quotient, and only such a point between them could part them.
float MeanOf(double sum, double count, double reciprocal)
{
    const double q = sum * reciprocal;
    uint64_t bits = 0;
    std::memcpy(&bits, &q, sizeof bits);
    // The 29 bits a float drops; halfway is the top one alone.
    const uint64_t dropped = bits & 0x1FFFFFFF;
    // More than 4 units either side of halfway (wrapping below it).
    const bool clear = (dropped - 0x10000000 + 4) > 8;
    if (clear & (std::fabs(q) > 1e-37) & (std::fabs(q) < 1e37))
        return float(q);
    return docFiniteOrNoValue(sum / count);
}

} // namespace

void docMovingAverage(const float* in, float* out, int n, int w, int places)
{
    const DecimalReader read(places);
    CdocSums window(places);
    // A window that fits keeps each sample's decimal as it entered, to take
    // away as it leaves.
    constexpr int kKept = 64;
    double kept[kKept];
    const bool keep = w < kKept / 2;
    auto add = [&](long long i) {
        if (docIsNoValue(in[i]))
            return;
        const double d = read(in[i]);
        if (keep)
            kept[i % kKept] = d;
        window.AddDecimal(d);
    };
    int count = -1;
    double reciprocal = 0.0;
    for (int i = 0; i < n && i <= w; ++i)
        add(i);
    for (int j = 0; j < n; ++j) {
        const bool none = docIsNoValue(in[j]) || window.GetCount() == 0;
        if (!none && window.GetCount() != count) {
            count = window.GetCount();
            reciprocal = 1.0 / count;
        }
        out[j] = none ? DOC_NO_VALUE : MeanOf(window.GetSum(), count, reciprocal);
        // Indices are compared as 64-bit so that a huge width cannot overflow.
        const long long leave = (long long)j - w;
        const long long enter = (long long)j + w + 1;
        if (leave >= 0 && !docIsNoValue(in[leave]))
            window.RemoveDecimal(keep ? kept[leave % kKept] : read(in[leave]));
        if (enter < n)
            add(enter);
    }
}
