#include "data/docSums.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

bool IsPair(const float* x, const float* y, int i)
{
    return !docIsNoValue(x[i]) && !docIsNoValue(y[i]);
}

// The spacing of floats at a finite value's size: 2 to the power of its
// exponent less 23, the least normal exponent for zero and subnormals.
double Spacing(float v)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return std::ldexp(1.0, std::max(int((bits >> 23) & 0xFF), 1) - 150);
}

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

// How far x moves from a sample xi, read as di, to a sample xj, read as dj,
// `records` later (docStepX).
double StepBetween(float xi, double di, float xj, double dj, int records, double step)
{
    const double dx = dj - di;
    if (!(step > 0.0) || !std::isfinite(step))
        return dx;
    const double grid = records * step;
    // Each sample is its exact time rounded into a float, up to twice (the
    // time, then its unit): two spacings of a float at their size, a little
    // for a unit such as 1/60 that is itself rounded, and a millionth of the
    // unit for each record where the step was kept to six decimals.
    const double off = std::fabs(dx - grid);
    const double slack = 1e-7 * std::fabs(grid) + 1e-6 * std::fabs(double(records));
    if (off <= slack)
        return grid;
    const double spacing = Spacing(std::max(std::fabs(xi), std::fabs(xj)));
    return off <= 2.0 * spacing + slack ? grid : dx;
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

int docRange(const float* y, int n, float* lo, float* hi)
{
    int count = 0;
    float least = 0.0f, greatest = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float v = y[i];
        if (docIsNoValue(v))
            continue;
        // Strictly less or greater: of zeros, the first stays.
        least = count == 0 || v < least ? v : least;
        greatest = count == 0 || v > greatest ? v : greatest;
        ++count;
    }
    if (count > 0) {
        *lo = least;
        *hi = greatest;
    }
    return count;
}

int docMeanVariance(const float* y, int n, int places, double* mean, double* variance)
{
    // Each sample read once, as its decimal, for both passes.
    std::vector<double> values;
    values.reserve(size_t(std::max(n, 0)));
    CdocSums sum(places);
    for (int i = 0; i < n; ++i)
        if (!docIsNoValue(y[i])) {
            values.push_back(docDecimal(y[i], places));
            sum.AddDecimal(values.back());
        }
    const int count = sum.GetCount();
    if (count == 0)
        return 0;
    const double m = sum.GetMean();
    // The deviations' own sum, near 0, takes up what the mean rounded away.
    CdocSums deviations(places), squares(places);
    for (const double v : values) {
        const double d = v - m;
        deviations.AddDecimal(d);
        squares.AddDecimal(d * d);
    }
    const double off = deviations.GetSum() / count;
    if (mean)
        *mean = m;
    if (variance)
        *variance = std::max(squares.GetSum() / count - off * off, 0.0);
    return count;
}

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
        const double whole = (double(v) * scale + kDocRoundToWhole) - kDocRoundToWhole;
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

void docOffsetsX(const float* x, int n, double step, int places, CdocOffsetsX& out)
{
    out.u.assign(size_t(std::max(n, 0)), std::nan(""));
    int first = 0;
    while (first < n && docIsNoValue(x[first]))
        ++first;
    out.x0 = first < n ? docDecimal(x[first], places) : 0.0;
    // Each offset straight from the two samples, no running sum of steps.
    for (int i = first; i < n; ++i)
        if (!docIsNoValue(x[i]))
            out.u[size_t(i)] = StepBetween(x[first], out.x0, x[i], docDecimal(x[i], places), i - first, step);
}

bool docFitLine(const CdocOffsetsX& x, const float* y, int n, int yPlaces, double* m, double* c, double* mPerError,
                double* cPerError)
{
    n = std::min(n, int(x.u.size()));
    // Each y read once, as its decimal, beside its x.
    std::vector<double> us, ys;
    us.reserve(size_t(std::max(n, 0)));
    ys.reserve(size_t(std::max(n, 0)));
    CdocSums su(0), sy(0);
    for (int i = 0; i < n; ++i) {
        const double u = x.u[size_t(i)];
        if (std::isnan(u) || docIsNoValue(y[i]))
            continue;
        const double v = docDecimal(y[i], yPlaces);
        us.push_back(u);
        ys.push_back(v);
        su.AddDecimal(u);
        sy.AddDecimal(v);
    }
    if (us.size() < 2 || *std::min_element(us.begin(), us.end()) == *std::max_element(us.begin(), us.end()))
        return false;
    const double mu = su.GetMean();
    const double my = sy.GetMean();
    CdocSums sxx(0), sxy(0);
    // Only a bound on the error: a plain sum serves.
    double spread = 0.0;
    for (size_t k = 0; k < us.size(); ++k) {
        const double d = us[k] - mu;
        sxx.AddDecimal(d * d);
        sxy.AddDecimal(d * (ys[k] - my));
        spread += std::fabs(d);
    }
    if (!(sxx.GetSum() > 0.0))
        return false;
    const double slope = sxy.GetSum() / sxx.GetSum();
    // The line through the mean point, taken back from the first x to zero.
    const double intercept = (my - slope * mu) - slope * x.x0;
    if (!std::isfinite(slope) || !std::isfinite(intercept))
        return false;
    if (m)
        *m = slope;
    if (c)
        *c = intercept;
    // The slope is a sum of the y weighted by (x - mean x) / Sxx; the
    // intercept the mean y less the mean x times the slope.
    if (mPerError)
        *mPerError = spread / sxx.GetSum();
    if (cPerError)
        *cPerError = 1.0 + std::fabs(x.x0 + mu) * spread / sxx.GetSum();
    return true;
}

double docStepX(const float* x, int i, int j, double step, int places)
{
    return StepBetween(x[i], docDecimal(x[i], places), x[j], docDecimal(x[j], places), j - i, step);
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
    const int dir = end >= start ? 1 : -1;
    CdocSums area(0);
    // Each trapezoid is off by a few roundings of its size: an area within
    // them all of zero is the zero it stands for (forces through zero).
    double sizes = 0.0;
    const auto sum = [&area, &sizes] {
        const double a = area.GetSum();
        return std::fabs(a) <= 8.0 * DBL_EPSILON * sizes ? 0.0 : a;
    };
    int last = IsPair(x, y, start) ? start : -1; // the last record with a reading
    double yLast = last >= 0 ? docDecimal(y[last], yPlaces) : 0.0;
    for (int k = start; k != end;) {
        k += dir;
        if (!IsPair(x, y, k)) {
            if (out)
                out[k] = DOC_NO_VALUE;
            continue;
        }
        const double yk = docDecimal(y[k], yPlaces);
        if (last >= 0) {
            const double dx = docStepX(x, last, k, step, xPlaces);
            area.AddDecimal(dx * ((yLast + yk) * 0.5));
            sizes += std::fabs(dx) * (std::fabs(yLast) + std::fabs(yk)) * 0.5;
        }
        last = k;
        yLast = yk;
        if (out)
            out[k] = docFiniteOrNoValue(sum());
    }
    return sum();
}

void docMovingAverage(const float* in, float* out, int n, int w, int places)
{
    CdocSums window(places);
    for (int i = 0; i < n && i <= w; ++i)
        window.Add(in[i]);
    for (int j = 0; j < n; ++j) {
        const bool none = docIsNoValue(in[j]) || window.GetCount() == 0;
        out[j] = none ? DOC_NO_VALUE : docFiniteOrNoValue(window.GetMean());
        // Indices are compared as 64-bit so that a huge width cannot overflow.
        const long long leave = (long long)j - w;
        const long long enter = (long long)j + w + 1;
        if (leave >= 0)
            window.Remove(in[leave]);
        if (enter < n)
            window.Add(in[enter]);
    }
}
