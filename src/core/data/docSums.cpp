#include "data/docSums.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

bool IsPair(const float* x, const float* y, int i)
{
    return !docIsNoValue(x[i]) && !docIsNoValue(y[i]);
}

// The spacing of floats at a finite value's size: 2 to the power of its
// exponent less 23, from its bits.
double Spacing(float v)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    const int exponent = std::max(int((bits >> 23) & 0xFF), 1);
    return std::ldexp(1.0, exponent - 150);
}

constexpr int kMaxDecimalPlaces = 7;
constexpr double kScales[kMaxDecimalPlaces + 1] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};

// 10 to the power of e, exactly where a double holds it.
double PowerOfTen(int e)
{
    return e >= 0 && e <= kMaxDecimalPlaces ? kScales[e] : std::pow(10.0, e);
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
    int count = 0;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        if (!docIsNoValue(y[i])) {
            ++count;
            sum += docDecimal(y[i], places);
        }
    if (count == 0)
        return 0;
    const double m = sum / count;
    double squares = 0.0;
    for (int i = 0; i < n; ++i)
        if (!docIsNoValue(y[i])) {
            const double d = docDecimal(y[i], places) - m;
            squares += d * d;
        }
    if (mean)
        *mean = m;
    if (variance)
        *variance = squares / count;
    return count;
}

namespace {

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
        at = last < 0 ? docDecimal(x[i], places) : at + docStepX(x, last, i, step, places);
        last = i;
        f(i, at);
    }
}

} // namespace

bool docFitLine(const float* x, const float* y, int n, double step, int xPlaces, int yPlaces, double* m, double* c)
{
    int count = 0;
    double sx = 0.0, sy = 0.0, xLow = 0.0, xHigh = 0.0;
    ForEachX(x, n, step, xPlaces, [&](int i, double xi) {
        if (docIsNoValue(y[i]))
            return;
        xLow = count == 0 ? xi : std::min(xLow, xi);
        xHigh = count == 0 ? xi : std::max(xHigh, xi);
        ++count;
        sx += xi;
        sy += docDecimal(y[i], yPlaces);
    });
    if (count < 2 || xLow == xHigh)
        return false;
    const double mx = sx / count;
    const double my = sy / count;
    double sxx = 0.0, sxy = 0.0;
    ForEachX(x, n, step, xPlaces, [&](int i, double xi) {
        if (docIsNoValue(y[i]))
            return;
        sxx += (xi - mx) * (xi - mx);
        sxy += (xi - mx) * (docDecimal(y[i], yPlaces) - my);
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
    const int dir = end >= start ? 1 : -1;
    double area = 0.0;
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
        if (last >= 0)
            area += docStepX(x, last, k, step, xPlaces) * ((yLast + yk) * 0.5);
        last = k;
        yLast = yk;
        if (out)
            out[k] = docFiniteOrNoValue(area);
    }
    return area;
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
