// Smoothing, rescaling by a gain and an offset, and halving the time
// resolution of a channel's samples. Each new value is worked out in double
// and rounded once into its float.
#include "data/docField.h"

#include "data/docConversion.h"
#include "data/docData.h"
#include "data/docSums.h"
#include "document/docDoc.h"

#include <algorithm>
#include <cmath>

namespace {

int ClampCount(int n)
{
    return std::clamp(n, 0, DOC_MAX_SAMPLES);
}

// One three-point pass over the first n samples, read at the places given,
// from the values before the pass; it stops at the first no-value sample.
void ThreePointPass(float* samples, int n, int places)
{
    int stop = 0;
    while (stop < n && !docIsNoValue(samples[stop]))
        ++stop;
    double before = stop > 0 ? docDecimal(samples[0], places) : 0.0;
    double now = stop > 1 ? docDecimal(samples[1], places) : 0.0;
    for (int i = 1; i + 1 < stop; ++i) {
        const double next = docDecimal(samples[i + 1], places);
        samples[i] = docFiniteOrNoValue((before + now + next) / 3.0);
        before = now;
        now = next;
    }
}

// A value rescaled as the samples and the current value are: the decimal it
// stands for at its places, times the exact gain, plus the offset.
float ScaleValue(float x, int places, double g, double o)
{
    return docFiniteOrNoValue(docDecimal(x, places) * g + o);
}

} // namespace

int32_t docGetPlacesForStep(float step)
{
    const float a = std::fabs(step);
    if (!std::isfinite(a))
        return 0;
    if (a < 0.005f)
        return 3;
    if (a < 0.05f)
        return 2;
    if (a < 0.5f)
        return 1;
    if (a < 5.0f)
        return 0;
    if (a < 50.0f)
        return -1;
    if (a < 500.0f)
        return -2;
    return -3;
}

void CdocField::SmoothPass()
{
    const int n = GetRecordCount();
    if (n < 3)
        return;
    const int passes = m_smoothTimes == 0 ? 1 : 3;
    for (int p = 0; p < passes; ++p)
        ThreePointPass(m_samples, n, m_places);
    ++m_smoothTimes;
}

void CdocField::SmoothMovingAverage(int w)
{
    w = std::max(w, 0);
    m_smoothEpsilon = w;
    const int n = GetRecordCount();
    if (w == 0) {
        std::copy(m_unsmoothed, m_unsmoothed + n, m_samples);
        return;
    }
    docMovingAverage(m_unsmoothed, m_samples, n, w, m_places);
}

void CdocField::SaveUnprocessed()
{
    std::copy(std::begin(m_samples), std::end(m_samples), std::begin(m_unsmoothed));
}

void CdocField::RestoreUnprocessed()
{
    std::copy(std::begin(m_unsmoothed), std::end(m_unsmoothed), std::begin(m_samples));
}

bool CdocField::CanApplyGainOffset(float g, float o) const
{
    if (!std::isfinite(g) || !std::isfinite(o))
        return false;
    const double eg = docConversionFactor(g, true);
    const double eo = docConversionFactor(o, false);
    // A value that would leave single precision would become no value.
    const auto fits = [this, eg, eo](float x) {
        return docIsNoValue(x) || !docIsNoValue(ScaleValue(x, m_places, eg, eo));
    };
    for (const float* samples : {m_samples, m_unsmoothed})
        if (!std::all_of(samples, samples + DOC_MAX_SAMPLES, fits))
            return false;
    for (const CxhwMinMax* range : {&m_cal, &m_def, &m_now, &m_dataRange})
        if (!fits(range->m_max) || !fits(range->m_min))
            return false;
    return fits(m_current) && std::isfinite(float(docExactGain(m_gain) * eg)) &&
           std::isfinite(float(double(m_offset) * eg + eo));
}

int CdocField::GetConvertedPlaces(double eg, double eo, double newGain, int* readingPlaces) const
{
    constexpr int kMost = 5;
    // The places the readings had before the channel's own gain and offset:
    // its places, less those its offset's or gain's digits brought. Where the
    // values need every place they have, those are the places at which the
    // readings they stand for are decimals.
    const double gain = docConversionFactor(m_gain, true);
    const double offset = docConversionFactor(m_offset, false);
    const int beforeGain = std::clamp(m_places - docGetPlacesForStep(m_gain), 0, kMost);
    int needed = -1, readings = -1;
    for (int i = 0; i < DOC_MAX_SAMPLES; ++i) {
        const float x = m_samples[i];
        if (docIsNoValue(x))
            continue;
        const double d = docDecimal(x, m_places);
        const int p = docDecimalPlaces(d, m_places);
        needed = std::max(needed, p < 0 ? m_places : p);
        const int r = gain != 0.0 ? docDecimalPlaces((d - offset) / gain, kMost) : -1;
        readings = r < 0 || readings == -2 ? -2 : std::max(readings, r);
    }
    // Only an offset with decimals, or a gain other than a power of ten,
    // brings digits the readings did not have.
    const double tens = std::log10(std::fabs(gain));
    const bool brought = !docIsDecimalAt(offset, 0) || !(std::fabs(tens - std::round(tens)) < 1e-9);
    const bool remembered = m_scaled.readings >= 0 && m_scaled.places == m_places && m_scaled.gain == m_gain &&
                            m_scaled.offset == m_offset;
    const int before = remembered ? m_scaled.readings
                       : brought && needed >= m_places && readings >= 0 ? std::min(readings, beforeGain)
                                                                         : beforeGain;
    *readingPlaces = before;
    // The places the gain's size gives those readings, and more where the
    // results are decimals at more: every digit the gain and offset give.
    const int places = std::clamp(before + docGetPlacesForStep(float(newGain)), 0, kMost);
    int results = -1;
    for (int i = 0; i < DOC_MAX_SAMPLES && results != -2; ++i) {
        const float x = m_samples[i];
        if (docIsNoValue(x))
            continue;
        const int p = docDecimalPlaces(docDecimal(x, m_places) * eg + eo, kMost);
        results = p < 0 ? -2 : std::max(results, p);
    }
    return results >= 0 ? std::max(places, results) : places;
}

bool CdocField::ApplyGainOffset(const wxString* name, const wxString* units, float g, float o)
{
    // Refused whole: a value beyond single precision would empty its cell.
    if (!CanApplyGainOffset(g, o))
        return false;
    const double eg = docConversionFactor(g, true);
    const double eo = docConversionFactor(o, false);
    const double newGain = docConversionFactor(m_gain, true) * eg;
    const bool rescaled = g != 1.0f || o != 0.0f;
    if (rescaled && TakeBackConversion(units ? *units : m_unit, eg, eo, g, o)) {
        if (name)
            m_name = *name;
        return true;
    }
    if (rescaled)
        BeginConversion();
    int readings = -1;
    const int places = rescaled ? GetConvertedPlaces(eg, eo, newGain, &readings) : m_places;
    // A run's own time stays the reading's number times the exact interval,
    // now in the new unit, rather than each float time rescaled: 25 us in ms
    // is 0.025, not the 0.024999999 that its float in seconds would give.
    const double step = GetRunTimeStep();
    const double offset = m_offset;
    const bool runTime = step > 0.0 && HoldsRunTime(step, offset);
    if (rescaled) {
        // A conversion's factor is what it stands for (1/60, not 0.0166667;
        // 5/9, not 0.555556), so that a conversion and its reverse cancel.
        m_gain = docFiniteOrNoValue(newGain);
        m_offset = docFiniteOrNoValue(docConversionFactor(m_offset, false) * eg + eo);
        // The step in the new unit as every later use of the clock takes it.
        const double newStep = runTime ? m_doc->m_data.m_interval * docExactGain(m_gain) : 0.0;
        const double timeOffset = offset * eg + eo;
        // A result that is a decimal at the new places is that decimal's
        // float, not what double arithmetic leaves of it (3 x 0.1 - 0.3 is
        // 5.6e-17, not 0): the samples stay decimals at their places.
        const auto rescale = [&](float x, int record) {
            if (runTime && record >= 0)
                return docFiniteOrNoValue(record * newStep + timeOffset);
            const double y = docDecimal(x, m_places) * eg + eo;
            return docFiniteOrNoValue(!runTime && docIsDecimalAt(y, places) ? docRoundDecimal(y, places) : y);
        };
        for (float* samples : {m_samples, m_unsmoothed})
            for (int i = 0; i < DOC_MAX_SAMPLES; ++i)
                if (!docIsNoValue(samples[i]))
                    samples[i] = rescale(samples[i], i);
        // The gauges, digits and meters show the current value: rescaled
        // with the samples, they agree with the table until the next reading.
        if (!docIsNoValue(m_current)) {
            const double record = runTime ? std::round((double(m_current) - offset) / step) : -1.0;
            const bool onClock = record >= 0.0 && record < DOC_MAX_SAMPLES &&
                                 docIsRoundedTime(m_current, record * step + offset);
            m_current = rescale(m_current, onClock ? int(record) : -1);
        }
        // Limits as the readings at them: a reading at its sensor's limit
        // stays there, not an over- or under-range mark a float apart.
        for (CxhwMinMax* range : {&m_cal, &m_def, &m_now, &m_dataRange}) {
            if (range->IsMaxSet())
                range->m_max = rescale(range->m_max, -1);
            if (range->IsMinSet())
                range->m_min = rescale(range->m_min, -1);
            range->Normalise();
        }
    }
    if (name)
        m_name = *name;
    if (units)
        m_unit = *units;
    // A run's own time in a new unit shows each reading apart from the next,
    // as a run recorded in that unit does.
    m_places = runTime && g != 1.0f ? GetTimePlaces(m_doc->m_data.m_interval, places) : places;
    if (rescaled) {
        m_scaled = CscaledPlaces{readings, m_places, m_gain, m_offset};
        EndConversion(eg, eo);
    }
    return true;
}

bool CdocField::HoldsRunTime(double step, double offset) const
{
    for (const float* samples : {m_samples, m_unsmoothed})
        for (int i = 0; i < DOC_MAX_SAMPLES; ++i)
            if (!docIsNoValue(samples[i]) && !docIsRoundedTime(samples[i], i * step + offset))
                return false;
    return true;
}

void CdocField::HalveSamples(int n)
{
    n = ClampCount(n);
    if (n <= 0)
        return;
    const bool counting = IsCounterSensor();
    int next = 1; // the first sample not written
    if (n >= 3) {
        for (int j = 1; 2 * j < n; ++j) {
            for (float* samples : {m_samples, m_unsmoothed}) {
                const float a = samples[2 * j - 1];
                const float b = samples[2 * j];
                float value = b;
                if (counting)
                    value = docIsNoValue(a) ? b : docIsNoValue(b) ? a : docFiniteOrNoValue(double(a) + b);
                samples[j] = value;
            }
            next = j + 1;
        }
    }
    for (int i = next; i < n; ++i)
        m_samples[i] = m_unsmoothed[i] = DOC_NO_VALUE;
    m_dataRange.Set(m_samples[0], m_samples[0]);
    for (int j = 1; j < next; ++j)
        m_dataRange.Extend(m_samples[j]);
    m_dataRange.Normalise();
}
