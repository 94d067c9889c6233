// A channel's statistics, its best straight line against another channel,
// and the gradient and area against another channel. The samples are floats;
// the sums and differences behind each result are taken in double
// (docSums.h) and the result rounded once into a float. A no-value sample is
// skipped or passed on.
#include "data/docField.h"

#include "data/docData.h"
#include "data/docSums.h"
#include "document/docDoc.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {

int ClampCount(int n)
{
    return std::clamp(n, 0, DOC_MAX_SAMPLES);
}

bool IsPair(const CdocField& x, const CdocField& y, int i)
{
    return !docIsNoValue(x.m_samples[i]) && !docIsNoValue(y.m_samples[i]);
}

} // namespace

double CdocField::GetRunTimeStep() const
{
    if (m_content != CONTENT_ELAPSED_TIME || !m_doc)
        return 0.0;
    const double interval = m_doc->m_data.m_interval;
    if (!(interval > 0.0) || !std::isfinite(interval))
        return 0.0;
    // A unit of 1/60, 1/3600 or 1/86400 of a second is that fraction, not
    // its float.
    const double step = interval * docExactGain(m_gain);
    return std::isfinite(step) && step > 0.0 ? step : 0.0;
}

double CdocField::GetRecordStep() const
{
    if (m_content != CONTENT_ELAPSED_TIME || !m_doc)
        return 0.0;
    const double interval = m_doc->m_data.m_interval;
    if (interval > 0.0 && std::isfinite(interval))
        return GetRunTimeStep();
    // A time column read without its interval: the step between its first
    // and last readings, which the records between are checked against.
    const int n = GetRecordCount();
    int first = 0, last = n - 1;
    while (first < n && docIsNoValue(m_samples[first]))
        ++first;
    while (last > first && docIsNoValue(m_samples[last]))
        --last;
    if (last <= first)
        return 0.0;
    return docGetEvenStep(m_samples[first], m_samples[last], last - first);
}

void CdocField::GetStatistics(int n, float* min, float* max, float* sum, float* sumSquares, int32_t* count) const
{
    n = ClampCount(n);
    float lo = FLT_MAX;
    float hi = -FLT_MAX;
    int32_t k = 0;
    for (int i = 0; i < n; ++i) {
        const float v = m_samples[i];
        if (docIsNoValue(v))
            continue;
        ++k;
        if (v > hi)
            hi = v;
        if (v < lo)
            lo = v;
    }
    if (k == 0)
        lo = hi = DOC_NO_VALUE;
    double mean = 0.0, variance = 0.0;
    if (k > 0 && (sum || sumSquares))
        docMeanVariance(m_samples, n, m_places, &mean, &variance);
    if (min)
        *min = lo;
    if (max)
        *max = hi;
    if (sum)
        *sum = float(mean * k);
    if (sumSquares)
        *sumSquares = float((variance + mean * mean) * k);
    if (count)
        *count = k;
}

bool CdocField::FitStraightLine(int n, const CdocField* x)
{
    double m = 1.0, c = 0.0;
    return FitStraightLine(n, x, &m, &c);
}

bool CdocField::FitStraightLine(int n, const CdocField* x, double* m, double* c)
{
    CdocOffsetsX offsets;
    if (x && x != this)
        x->GetOffsetsX(ClampCount(n), offsets);
    return FitStraightLine(n, x, offsets, m, c);
}

bool CdocField::FitStraightLine(int n, const CdocField* x, const CdocOffsetsX& offsets)
{
    double m = 1.0, c = 0.0;
    return FitStraightLine(n, x, offsets, &m, &c);
}

void CdocField::GetOffsetsX(int n, CdocOffsetsX& out) const
{
    docOffsetsX(m_samples, ClampCount(n), GetRecordStep(), m_places, out);
}

bool CdocField::FitStraightLine(int n, const CdocField* x, const CdocOffsetsX& offsets, double* m, double* c)
{
    ClearFit();
    n = ClampCount(n);
    if (x == this || !x || n <= 0)
        return false;
    double mPerError = 0.0, cPerError = 0.0;
    if (!docFitLine(offsets, m_samples, n, m_places, m, c, &mPerError, &cPerError)) {
        // Fewer than two pairs, or one x for all, give no line.
        return false;
    }
    // A made line's floats, fitted again, give another line near it, within
    // what their rounding allows.
    if (m_madeLine && HoldsMadeLine(n, *x)) {
        *m = m_madeM;
        *c = m_madeC;
    }
    const float fm = float(*m);
    const float fc = float(*c);
    if (!std::isfinite(fm) || !std::isfinite(fc))
        return false;
    m_fitM = fm;
    m_fitC = fc;
    m_fitExactM = *m;
    m_fitExactC = *c;
    // Four places, more where a small slope or intercept shows fewer than
    // two figures at them, and no more than the samples hold: a computed
    // channel's rounding into floats moves the line, most of all its
    // intercept far from the x values.
    constexpr int kLabelPlaces = 4;
    const double error = docSampleError(m_samples, n, m_places);
    auto text = [error](double v, double perError) {
        const int held = docPlacesWithin(error * perError);
        return docFormatPlaces(v, std::min(docPlacesForFigures(std::fabs(v), kLabelPlaces, kDocTextMostPlaces), held));
    };
    m_fitLabel = wxS("y = ") + text(*m, mPerError) + wxS(" x + ") + text(*c, cPerError);
    return true;
}

float CdocField::MadeLineAt(float x, int xPlaces) const
{
    return docIsNoValue(x) ? DOC_NO_VALUE : docFiniteOrNoValue(docDecimal(x, xPlaces) * m_madeM + m_madeC);
}

bool CdocField::HoldsMadeLine(int n, const CdocField& x) const
{
    for (int i = 0; i < n; ++i)
        if (m_samples[i] != MadeLineAt(x.m_samples[i], x.m_places))
            return false;
    return true;
}

float CdocField::GetGradientAt(const CdocField* x, int i, int n) const
{
    n = ClampCount(n);
    if (!x || i < 0 || i >= n || !IsPair(*x, *this, i))
        return DOC_NO_VALUE;
    int left = i == 0 ? 0 : i - 1;
    if (!IsPair(*x, *this, left))
        left = i;
    int right = i + 1;
    if (i == DOC_MAX_SAMPLES - 1 || !IsPair(*x, *this, right))
        right = i;
    const double dx = docStepX(x->m_samples, left, right, x->GetRecordStep(), x->m_places);
    if (dx == 0.0)
        return DOC_NO_VALUE;
    return docFiniteOrNoValue((docDecimal(m_samples[right], m_places) - docDecimal(m_samples[left], m_places)) / dx);
}

void CdocField::GetFitLine(double* m, double* c) const
{
    const bool fitted = float(m_fitExactM) == m_fitM && float(m_fitExactC) == m_fitC;
    *m = fitted ? m_fitExactM : double(m_fitM);
    *c = fitted ? m_fitExactC : double(m_fitC);
}

int CdocField::GetGradientPlaces(const CdocField* x, int n) const
{
    constexpr int kMostPlaces = 5;
    const double step = x ? x->GetRecordStep() : 0.0;
    if (m_places < 0 || m_places >= kMostPlaces || !(step > 0.0) || !std::isfinite(step))
        return m_places;
    // The finest place at which the gradient moves: a unit of the readings'
    // last place over two steps.
    const double moves = std::pow(10.0, -m_places) / (2.0 * step);
    int finest = m_places;
    for (double unit = std::pow(10.0, -finest); finest < kMostPlaces && unit > moves * (1.0 + 1e-9); unit /= 10.0)
        ++finest;
    if (finest == m_places)
        return m_places;
    // Places are added only while the gradient's size shows fewer than two
    // figures, a slow change against a fine time unit, and not past that.
    n = ClampCount(n);
    std::vector<float> gradients(size_t(n), DOC_NO_VALUE);
    for (int i = 0; i < n; ++i)
        gradients[size_t(i)] = GetGradientAt(x, i, n);
    return docPlacesForFigures(docMeanSize(gradients.data(), n), m_places, finest);
}

int docPlacesForFigures(double size, int places, int most)
{
    // Zero shows no figure at any places.
    if (!std::isfinite(size) || size <= 0.0)
        return places;
    for (double unit = std::pow(10.0, -places); places < most && size < 10.0 * unit; unit /= 10.0)
        ++places;
    return places;
}

double docMeanSize(const float* values, int n)
{
    double sum = 0.0;
    int count = 0;
    for (int i = 0; i < n; ++i)
        if (!docIsNoValue(values[i])) {
            sum += std::fabs(double(values[i]));
            ++count;
        }
    return count > 0 ? sum / count : 0.0;
}

double CdocField::GetArea(const CdocField* x, int a, int b, int n, CdocField* out) const
{
    n = ClampCount(n);
    if (!x || a < 0 || b < 0 || a >= n || b >= n)
        return DOC_NO_VALUE;
    const int start = x->m_samples[b] < x->m_samples[a] ? b : a;
    const int end = start == a ? b : a;
    const double area = docArea(x->m_samples, m_samples, start, end, x->GetRecordStep(), x->m_places, m_places,
                                out ? out->m_samples : nullptr);
    return docIsNoValue(docFiniteOrNoValue(area)) ? double(DOC_NO_VALUE) : area;
}
