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
#include <utility>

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
        CopyValues(m_unsmoothed, m_unsmoothedReadings, n, m_samples, m_readings);
        return;
    }
    docMovingAverage(m_unsmoothed, m_samples, n, w, m_places);
}

void CdocField::SaveUnprocessed()
{
    CopyValues(m_samples, m_readings, DOC_MAX_SAMPLES, m_unsmoothed, m_unsmoothedReadings);
}

void CdocField::RestoreUnprocessed()
{
    CopyValues(m_unsmoothed, m_unsmoothedReadings, DOC_MAX_SAMPLES, m_samples, m_readings);
}

void CdocField::CopyValues(const float* values, const double* readings, int n, float* to, double* toReadings)
{
    std::copy(values, values + n, to);
    std::copy(readings, readings + n, toReadings);
}

bool CdocField::CanApplyGainOffset(double g, double o) const
{
    if (!std::isfinite(g) || !std::isfinite(o) || g == 0.0)
        return false;
    // A value that would leave single precision would become no value.
    const auto fits = [this, g, o](float x) {
        return docIsNoValue(x) || !docIsNoValue(ScaleValue(x, m_places, g, o));
    };
    for (const float* samples : {m_samples, m_unsmoothed})
        if (!std::all_of(samples, samples + DOC_MAX_SAMPLES, fits))
            return false;
    for (const CxhwMinMax* range : {&m_cal, &m_def, &m_now, &m_dataRange})
        if (!fits(range->m_max) || !fits(range->m_min))
            return false;
    const CdocReadingMap next = docMapThen(GetReadingMap(), g, o);
    return fits(m_current) && std::isfinite(float(next.gain)) && float(next.gain) != 0.0f &&
           std::isfinite(float(next.offset));
}

CdocReadingMap CdocField::GetReadingMap() const
{
    const CdocReadingMap& kept = m_readingMap;
    // The map kept, while the gain and offset are still its floats: the
    // places shown are no part of it.
    if (kept.places >= -15 && kept.places <= 15 && kept.gain != 0.0 && float(kept.gain) == m_gain &&
        float(kept.offset) == m_offset)
        return kept;
    return GetPlainReadingMap();
}

CdocReadingMap CdocField::GetPlainReadingMap() const
{
    // The readings are the channel's values under the factors its floats
    // stand for, at the places those show.
    CdocReadingMap map;
    map.gain = docConversionFactor(m_gain, true);
    map.offset = docConversionFactor(m_offset, false);
    if (map.gain == 0.0 || !std::isfinite(map.gain))
        map.gain = 1.0;
    map.places = m_places + docDecade(map.gain);
    return map;
}

bool CdocField::IsReadingMapPlain() const
{
    const CdocReadingMap map = GetReadingMap();
    const CdocReadingMap plain = GetPlainReadingMap();
    return map.gain == plain.gain && map.offset == plain.offset && map.places == plain.places;
}

int CdocField::GetValuePlaces(const CdocReadingMap& map) const
{
    return std::max(docMapPlaces(map), m_places);
}

void CdocField::RemakeValues(const CdocReadingMap& from, const CdocReadingMap& to, int toPlaces, bool ranges)
{
    const int fromPlaces = GetValuePlaces(from);
    const auto remake = [&](float& value, double& kept) {
        if (docIsNoValue(value))
            return;
        if (!(docValueOfReading(kept, from, fromPlaces) == value))
            kept = docReadingOfValue(value, from, fromPlaces);
        value = docValueOfReading(kept, to, toPlaces);
    };
    for (int i = 0; i < DOC_MAX_SAMPLES; ++i) {
        remake(m_samples[i], m_readings[i]);
        remake(m_unsmoothed[i], m_unsmoothedReadings[i]);
    }
    // The gauges, digits and meters show the current value: made with the
    // samples, they agree with the table until the next reading.
    double current = NAN;
    remake(m_current, current);
    if (!ranges)
        return;
    // Limits as the readings at them: a reading at its sensor's limit stays
    // there, not an over- or under-range mark a float apart.
    for (CxhwMinMax* range : {&m_cal, &m_def, &m_now, &m_dataRange}) {
        double reading = NAN;
        if (range->IsMaxSet())
            remake(range->m_max, reading);
        reading = NAN;
        if (range->IsMinSet())
            remake(range->m_min, reading);
        range->Normalise();
    }
}

void CdocField::SetPlaces(int places)
{
    const CdocReadingMap map = GetReadingMap();
    const double step = GetRunTimeStep();
    // The values are the readings themselves, or a run's own clock.
    if ((map.gain == 1.0 && map.offset == 0.0) || (step > 0.0 && HoldsRunTime(step, m_offset))) {
        m_places = places;
        return;
    }
    m_readingMap = map;
    const int before = m_places;
    m_places = places;
    const int after = GetValuePlaces(map);
    m_places = before;
    RemakeValues(map, map, after, false);
    m_places = places;
}

bool CdocField::ApplyGainOffset(const wxString* name, const wxString* units, double g, double o)
{
    // Refused whole: a value beyond single precision would empty its cell.
    if (!CanApplyGainOffset(g, o))
        return false;
    const bool rescaled = g != 1.0 || o != 0.0;
    const CdocReadingMap from = GetReadingMap();
    const CdocReadingMap to = docMapThen(from, g, o);
    const int places = rescaled ? docMapPlaces(to) : m_places;
    // A run's own time stays the reading's number times the exact interval,
    // now in the new unit, rather than each float time rescaled: 25 us in ms
    // is 0.025, not the 0.024999999 that its float in seconds would give.
    const double step = GetRunTimeStep();
    const double offset = m_offset;
    const bool runTime = step > 0.0 && HoldsRunTime(step, offset);
    if (rescaled && runTime) {
        // The step in the new unit as every later use of the clock takes it.
        const double newStep = m_doc->m_data.m_interval * to.gain;
        const double timeOffset = offset * g + o;
        const auto rescale = [&](float x, int record) {
            if (record >= 0)
                return docFiniteOrNoValue(record * newStep + timeOffset);
            return ScaleValue(x, m_places, g, o);
        };
        for (float* samples : {m_samples, m_unsmoothed})
            for (int i = 0; i < DOC_MAX_SAMPLES; ++i)
                if (!docIsNoValue(samples[i]))
                    samples[i] = rescale(samples[i], i);
        if (!docIsNoValue(m_current)) {
            const double record = std::round((double(m_current) - offset) / step);
            const bool onClock = record >= 0.0 && record < DOC_MAX_SAMPLES &&
                                 docIsRoundedTime(m_current, record * step + offset);
            m_current = rescale(m_current, onClock ? int(record) : -1);
        }
        for (CxhwMinMax* range : {&m_cal, &m_def, &m_now, &m_dataRange}) {
            if (range->IsMaxSet())
                range->m_max = rescale(range->m_max, -1);
            if (range->IsMinSet())
                range->m_min = rescale(range->m_min, -1);
            range->Normalise();
        }
    } else if (rescaled) {
        // Each value made again from the reading it stands for.
        RemakeValues(from, to, places, true);
    }
    if (rescaled) {
        m_gain = docFiniteOrNoValue(to.gain);
        m_offset = docFiniteOrNoValue(to.offset);
    }
    if (name)
        m_name = *name;
    if (units)
        m_unit = *units;
    // A run's own time in a new unit shows each reading apart from the next,
    // as a run recorded in that unit does.
    m_places = runTime && g != 1.0 ? GetTimePlaces(m_doc->m_data.m_interval, places) : places;
    if (rescaled)
        m_readingMap = to;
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
    const std::pair<float*, double*> arrays[] = {{m_samples, m_readings}, {m_unsmoothed, m_unsmoothedReadings}};
    int next = 1; // the first sample not written
    if (n >= 3) {
        for (int j = 1; 2 * j < n; ++j) {
            for (const auto& [samples, readings] : arrays) {
                const float a = samples[2 * j - 1];
                const float b = samples[2 * j];
                const int from = counting && docIsNoValue(b) ? 2 * j - 1 : 2 * j;
                CopyValues(samples + from, readings + from, 1, samples + j, readings + j);
                // A counter's two counts are one new count, of no reading.
                if (counting && !docIsNoValue(a) && !docIsNoValue(b)) {
                    samples[j] = docFiniteOrNoValue(double(a) + b);
                    readings[j] = NAN;
                }
            }
            next = j + 1;
        }
    }
    for (int i = next; i < n; ++i) {
        m_samples[i] = m_unsmoothed[i] = DOC_NO_VALUE;
        m_readings[i] = m_unsmoothedReadings[i] = NAN;
    }
    m_dataRange.Set(m_samples[0], m_samples[0]);
    for (int j = 1; j < next; ++j)
        m_dataRange.Extend(m_samples[j]);
    m_dataRange.Normalise();
}
