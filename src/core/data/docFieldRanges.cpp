// The upkeep of a channel's axis ranges, its stored samples and its decimal
// places as its data changes.
#include "common/gumHelpers.h"
#include "data/docConversion.h"
#include "data/docData.h"
#include "data/docField.h"
#include "data/docSums.h"
#include "document/docDoc.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Fits the shown range to the data, or to the default range while no data range is set. The result
// is true only when m_now changed.
bool CdocField::ZoomToData()
{
    if (GetRecordCount() <= 0)
        return false;
    const CxhwMinMax target = m_dataRange.IsSet() ? m_dataRange : m_def;
    if (target == m_now)
        return false;
    m_now = target;
    return true;
}

// Moves m_now toward the data range by a hundredth of the default span, so both ranges must be
// set: a default of 0 to 50 gives a step of 0.5.
bool CdocField::StepZoomToData()
{
    if (GetRecordCount() <= 0 || !m_dataRange.IsSet() || !m_def.IsSet())
        return false;
    return m_now.StepToward(m_dataRange, (m_def.m_max - m_def.m_min) / 100.0f);
}

// Raises the top of the shown, calibration and default ranges together until it holds sample i;
// their bottoms stay. From a top of 10, a sample of 30 takes it through 15 and 22.5 to 33.75.
bool CdocField::GrowRangeToSample(int i)
{
    if (i < 0 || i >= DOC_MAX_SAMPLES)
        return false;
    const float sample = m_samples[i];
    if (docIsNoValue(sample))
        return false;
    float top = m_now.m_max;
    if (!docIsNoValue(top) && double(top) + 0.000001 >= double(sample))
        return false;
    if (docIsNoValue(top) || top <= 0.0f) {
        // Growing by half again never passes a sample from a top of zero or
        // below: the top goes to the sample itself.
        top = sample;
    } else {
        while (double(top) + 0.000001 < double(sample)) {
            top *= 1.5f;
            // Repeated growth can overflow a float; the sample itself is finite, having passed the
            // no-value test, so it becomes the top.
            if (!std::isfinite(top)) {
                top = sample;
                break;
            }
        }
    }
    m_now.m_max = top;
    m_cal.m_max = top;
    m_def.m_max = top;
    return true;
}

void CdocField::ClearSamples()
{
    std::fill(std::begin(m_samples), std::end(m_samples), DOC_NO_VALUE);
    std::fill(std::begin(m_unsmoothed), std::end(m_unsmoothed), DOC_NO_VALUE);
    m_dataRange.Unset();
}

void CdocField::EraseSamples()
{
    ClearSamples();
}

// Sets the data range from the recorded samples, skipping missing ones. The two arguments, top
// first, count only when no sample has a value.
void CdocField::RescanDataRange(float emptyMax, float emptyMin)
{
    const int records = GetRecordCount();
    bool found = false;
    float lo = emptyMin;
    float hi = emptyMax;
    for (int i = 0; i < records; ++i) {
        const float x = m_samples[i];
        if (docIsNoValue(x))
            continue;
        // The first value replaces both defaults, so a default of 0 to 1 can't widen data of 5 to
        // 7.
        if (!found || x < lo)
            lo = x;
        if (!found || x > hi)
            hi = x;
        found = true;
    }
    m_dataRange.Set(hi, lo);
}

void CdocField::ClearRunSamples()
{
    const int records = GetRecordCount();
    if (m_content == CONTENT_SENSOR && m_doc) {
        // The clamp keeps the start within the records, so neither fill runs backwards. With 100
        // records and m_logNext at 40, rows 40 to 99 are emptied.
        const int first = std::clamp(m_doc->m_data.m_logNext, 0, records);
        std::fill(m_samples + first, m_samples + records, DOC_NO_VALUE);
        std::fill(m_unsmoothed + first, m_unsmoothed + records, DOC_NO_VALUE);
    }
    RescanDataRange(1.0f, 0.0f);
}

void CdocField::ClearUnusedSamples()
{
    const int records = GetRecordCount();
    if (records <= 20000) {
        std::fill(m_samples + records, std::end(m_samples), DOC_NO_VALUE);
        std::fill(m_unsmoothed + records, std::end(m_unsmoothed), DOC_NO_VALUE);
    }
    RescanDataRange(1.0f, 0.0f);
}

void CdocField::TakeLastRecordAsCurrent()
{
    // An empty channel asks for row -1, which makes the current value no value.
    TakeSampleAsCurrent(GetRecordCount() - 1);
}

void CdocField::TakeSampleAsCurrent(int row)
{
    m_current = row >= 0 && row < DOC_MAX_SAMPLES ? m_samples[row] : DOC_NO_VALUE;
}

void CdocField::SetSample(int i, float x)
{
    // An index from outside the arrays stores nothing.
    if (i < 0 || i >= DOC_MAX_SAMPLES)
        return;
    const float value = docFiniteOrNoValue(x);
    // Both arrays take the value, so a later return to the unsmoothed samples keeps it.
    m_samples[i] = value;
    m_unsmoothed[i] = value;
    m_dataRange.Extend(value);
    if (m_content == CONTENT_READING)
        RescanDataRange(2.0f, 1.0f);
    else
        RescanDataRange(1.0f, 0.0f);
    // All three ranges follow the data, so an earlier zoom is lost.
    m_now = m_dataRange;
    m_def = m_dataRange;
    m_cal = m_dataRange;
}

namespace {

// Digits after the decimal point of a number written with "%g"; -1 when the
// text has no point.
int DecimalsOf(double x)
{
    wxString text;
    gumFormatDouble(text, x);
    const int point = text.Find('.');
    if (point == wxNOT_FOUND)
        return -1;
    // "12.25" has five characters and its point at 2, which gives 2.
    return int(text.length()) - point - 1;
}

} // namespace

// Only ever lowers the places. Samples 0 and 0.5 bring 3 places down to 1, while a whole-number
// interval has no point in its text and changes nothing.
void CdocField::FitPlacesToInterval()
{
    if (GetRecordCount() < 2 || docIsNoValue(m_samples[0]) || docIsNoValue(m_samples[1]))
        return;
    const int decimals = DecimalsOf(double(m_samples[1] - m_samples[0]));
    if (decimals >= 0 && decimals < m_places)
        m_places = decimals;
}

void CdocField::FitPlacesToData()
{
    if (m_places >= 0 && m_places < 5)
        return;
    const int records = GetRecordCount();
    int most = 0;
    for (int i = 0; i < records; ++i)
        most = std::max(most, DecimalsOf(double(m_samples[i])));
    // More than three decimals are shown as four; whole numbers leave the starting 0.
    m_places = most > 3 ? 4 : most;
}

void CdocField::RaisePlacesToFigures()
{
    if (m_places >= 0)
        m_places = docPlacesForFigures(docMeanSize(m_samples, GetRecordCount()), m_places, kDocMostPlaces);
}

// Finds the fewest places, from the present number up, at which different samples still round to
// different values. For 1.21 and 1.24, one place gives 1.2 twice, so two are taken.
void CdocField::RaisePlacesToKeepApart()
{
    if (m_places < 0 || m_places >= kDocMostPlaces)
        return;
    std::vector<double> values;
    const int n = GetRecordCount();
    values.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        if (!docIsNoValue(m_samples[i]))
            values.push_back(double(m_samples[i]));
    if (values.size() < 2)
        return;
    // Once sorted, only neighbours need comparing. Duplicates must go, since equal values never
    // round apart and would push the places to the limit.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    // No more places than a float of the largest size holds.
    const double largest = std::max(std::fabs(values.front()), std::fabs(values.back()));
    // The limit stops at m_places, so the search below runs at least once and the places never
    // fall.
    int most = kDocMostPlaces;
    while (most > m_places && largest >= kDocPlacesHeldBelow[most])
        --most;
    for (int p = m_places; p <= most; ++p) {
        bool apart = true;
        for (size_t k = 1; k < values.size() && apart; ++k)
            apart = docRoundDecimal(values[k - 1], p) != docRoundDecimal(values[k], p);
        // If even the limit can't part every pair, the limit is taken.
        if (apart || p == most) {
            m_places = p;
            return;
        }
    }
}

float CdocField::GetCurrentText(wxString& text) const
{
    text = GetValueText(-1, m_current);
    return m_current;
}

int CdocField::AssignNewKey()
{
    m_key = docTakeFieldKey();
    return m_key;
}
