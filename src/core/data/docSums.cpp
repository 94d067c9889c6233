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

} // namespace

int docMeanVariance(const float* y, int n, double* mean, double* variance)
{
    // Floats summed in double lose nothing at any lab magnitude; the
    // deviations then keep the spread's digits.
    int count = 0;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        if (!docIsNoValue(y[i])) {
            ++count;
            sum += y[i];
        }
    if (count == 0)
        return 0;
    const double m = sum / count;
    double squares = 0.0;
    for (int i = 0; i < n; ++i)
        if (!docIsNoValue(y[i]))
            squares += (y[i] - m) * (y[i] - m);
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
void ForEachX(const float* x, int n, double step, F&& f)
{
    int last = -1;
    double at = 0.0;
    for (int i = 0; i < n; ++i) {
        if (docIsNoValue(x[i]))
            continue;
        at = last < 0 ? double(x[i]) : at + docStepX(x, last, i, step);
        last = i;
        f(i, at);
    }
}

} // namespace

bool docFitLine(const float* x, const float* y, int n, double step, double* m, double* c)
{
    int count = 0;
    double sx = 0.0, sy = 0.0, xLow = 0.0, xHigh = 0.0;
    ForEachX(x, n, step, [&](int i, double xi) {
        if (docIsNoValue(y[i]))
            return;
        xLow = count == 0 ? xi : std::min(xLow, xi);
        xHigh = count == 0 ? xi : std::max(xHigh, xi);
        ++count;
        sx += xi;
        sy += y[i];
    });
    if (count < 2 || xLow == xHigh)
        return false;
    const double mx = sx / count;
    const double my = sy / count;
    double sxx = 0.0, sxy = 0.0;
    ForEachX(x, n, step, [&](int i, double xi) {
        if (docIsNoValue(y[i]))
            return;
        sxx += (xi - mx) * (xi - mx);
        sxy += (xi - mx) * (y[i] - my);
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

double docStepX(const float* x, int i, int j, double step)
{
    const double dx = double(x[j]) - double(x[i]);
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

double docArea(const float* x, const float* y, int start, int end, double step, float* out)
{
    if (out)
        out[start] = 0.0f;
    const int dir = end >= start ? 1 : -1;
    double area = 0.0;
    int last = IsPair(x, y, start) ? start : -1; // the last record with a reading
    for (int k = start; k != end;) {
        k += dir;
        if (!IsPair(x, y, k)) {
            if (out)
                out[k] = DOC_NO_VALUE;
            continue;
        }
        if (last >= 0)
            area += docStepX(x, last, k, step) * ((double(y[last]) + double(y[k])) * 0.5);
        last = k;
        if (out)
            out[k] = docFiniteOrNoValue(area);
    }
    return area;
}

void docMovingAverage(const float* in, float* out, int n, int w)
{
    CdocSums window;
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
