/*
 * Hands out channel keys and keeps the sample arrays of a channel: filling, clearing, ranging and
 * copying them. Most of the set-up methods let CdocFieldHdr set the descriptive part and then
 * reset the samples here. The smoothed samples, their unsmoothed twins and the two arrays of
 * readings belong together, so both copy methods pass them on through CopySamplesTo. The number of
 * records in use belongs to the document, so a channel without one counts as having no records.
 */
#include "data/docField.h"

#include "data/docData.h"
#include "data/docSums.h"
#include "document/docDoc.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

int g_nextFieldKey = 1;

} // namespace

int docTakeFieldKey()
{
    if (g_nextFieldKey == 0)
        g_nextFieldKey = 1;
    const int key = g_nextFieldKey;
    // Wraps from the largest int to the smallest without signed overflow, and
    // passes from -1 to 1: 0 is never given.
    if (key == INT_MAX)
        g_nextFieldKey = INT_MIN;
    else if (key == -1)
        g_nextFieldKey = 1;
    else
        g_nextFieldKey = key + 1;
    return key;
}

// Tells which key comes next without using it up. Passing the result to docSetFieldKeyCounter
// later makes the numbering go on from the same place.
int docPeekFieldKey()
{
    return g_nextFieldKey == 0 ? 1 : g_nextFieldKey;
}

// Keys are handed out from here on with no check for duplicates, so next must lie beyond the keys
// still in use.
void docSetFieldKeyCounter(int next)
{
    g_nextFieldKey = next == 0 ? 1 : next;
}

CdocField::CdocField()
{
    CdocFieldHdr::Clear();
    ClearSampleData();
}

// One count serves all channels of the document. The clamp lets callers use it directly as a loop
// bound over the sample arrays.
int CdocField::GetRecordCount() const
{
    if (!m_doc)
        return 0;
    return std::clamp(m_doc->m_data.m_records, 0, DOC_MAX_SAMPLES);
}

// Two different marks for empty are used: DOC_NO_VALUE in the samples and NAN in the readings. NAN
// never compares equal, not even to itself, so the readings need a different test.
void CdocField::ClearSampleData()
{
    m_counter = 0x20000;
    m_current = 0.0f;
    std::fill(std::begin(m_samples), std::end(m_samples), DOC_NO_VALUE);
    std::fill(std::begin(m_unsmoothed), std::end(m_unsmoothed), DOC_NO_VALUE);
    std::fill(std::begin(m_readings), std::end(m_readings), NAN);
    std::fill(std::begin(m_unsmoothedReadings), std::end(m_unsmoothedReadings), NAN);
    m_dataRange.Unset();
    m_madeLine = false;
}

void CdocField::Clear()
{
    CdocFieldHdr::Clear();
    ClearSampleData();
}

void CdocField::InitEmpty()
{
    CdocFieldHdr::InitEmpty();
    m_show = true;
    m_content = CONTENT_NONE;
    m_colour = CdocColour();
    ClearSampleData();
}

void CdocField::InitReading(float calMax, float defMax, float nowMax)
{
    CdocFieldHdr::InitReading(calMax, defMax, nowMax);
    m_counter = 0x20000;
    m_current = 0.0f;
    // Numbers the whole array from 1, so index 0 holds 1, whatever the record count is at this
    // moment.
    for (int i = 0; i < DOC_MAX_SAMPLES; ++i)
        m_samples[i] = m_unsmoothed[i] = float(i + 1);
    m_dataRange.Unset();
}

void CdocField::InitElapsedTime()
{
    CdocFieldHdr::InitElapsedTime();
    m_counter = 0x20000;
    m_current = 0.0f;
    // Each time is multiplied out in double and rounded once, so index 3 gives 0.3 and no error
    // builds up along the array.
    for (int i = 0; i < DOC_MAX_SAMPLES; ++i)
        m_samples[i] = m_unsmoothed[i] = float(i * 0.1);
    m_dataRange.Unset();
}

void CdocField::InitSensorNone()
{
    Clear();
    m_show = true;
    m_content = CONTENT_SENSOR;
    m_colour = CdocColour();
    ClearSampleData();
}

void CdocField::InitSensor(int input, const CxhwSensor& sensor)
{
    CdocFieldHdr::InitSensor(input, sensor);
    ClearSampleData();
}

void CdocField::InitSensorSpecial(int input, const CxhwSensor& sensor, int kind)
{
    CdocFieldHdr::InitSensorSpecial(input, sensor, kind);
    ClearSampleData();
}

void CdocField::InitManual()
{
    CdocFieldHdr::InitManual();
    ClearSampleData();
}

void CdocField::InitFormula()
{
    CdocFieldHdr::InitFormula();
    ClearSampleData();
}

// Wipes the samples too, not only the processing settings.
void CdocField::ClearProcessing()
{
    CdocFieldHdr::ClearProcessing();
    ClearSampleData();
}

void CdocField::InitTiming(int result)
{
    CdocFieldHdr::InitTiming(result);
    ClearSampleData();
}

// The samples are cleared even when keep is true; that flag reaches only the header.
void CdocField::RefreshSensor(int input, const CxhwSensor& sensor, bool special, bool keep)
{
    CdocFieldHdr::RefreshSensor(input, sensor, special, keep);
    ClearSampleData();
}

// The header goes first, since the times below are converted to the channel's unit. The step
// returned is the header's, not the interval the samples are built from.
double CdocField::SetTimeAxis(double interval, double duration)
{
    const double step = CdocFieldHdr::SetTimeAxis(interval, duration);
    // Each time from the reading's number and the whole interval, not from
    // the step the unit rounded: 0.1 s is no whole number of minutes.
    for (int i = 0; i < DOC_MAX_SAMPLES; ++i)
        m_samples[i] = m_unsmoothed[i] = GetTimeValue(i * interval);
    UpdateDataRange();
    return step;
}

// Returns how many values the range rests on. With none, a reading channel gets 1 to 2 and a count
// of 1, and the others get 0 to 1 and a count of 0, so the range always has some width in that
// case.
int CdocField::UpdateDataRange()
{
    float lo = 0.0f;
    float hi = 0.0f;
    int count = docRange(m_samples, GetRecordCount(), &lo, &hi);
    if (count == 0) {
        const bool reading = m_content == CONTENT_READING;
        hi = reading ? 2.0f : 1.0f;
        lo = reading ? 1.0f : 0.0f;
        count = reading ? 1 : 0;
    }
    // Set is given the high end first, SetIfUnset the low end first. The three ranges below change
    // only where unset, so ranges already chosen survive new data.
    m_dataRange.Set(hi, lo);
    m_now.SetIfUnset(lo, hi);
    m_def.SetIfUnset(lo, hi);
    m_cal.SetIfUnset(lo, hi);
    return count;
}

// Fills both arrays to their full length, so smoothed and unsmoothed values agree. The data range
// is not touched; a caller that needs it must call UpdateDataRange.
void CdocField::FillAllSamples(float x)
{
    const float value = docFiniteOrNoValue(x);
    std::fill(std::begin(m_samples), std::end(m_samples), value);
    std::fill(std::begin(m_unsmoothed), std::end(m_unsmoothed), value);
}

// An unsmoothed value alone is enough. Entries past the record count are ignored, even if they are
// filled.
bool CdocField::HasData() const
{
    const int records = GetRecordCount();
    for (int i = 0; i < records; ++i)
        if (!docIsNoValue(m_samples[i]) || !docIsNoValue(m_unsmoothed[i]))
            return true;
    return false;
}

// Copies the arrays whole, so the result does not depend on the record count of either channel.
// The made line goes along because it describes these samples.
void CdocField::CopySamplesTo(CdocField& dest) const
{
    dest.m_current = m_current;
    dest.m_counter = m_counter;
    dest.m_dataRange = m_dataRange;
    dest.m_madeLine = m_madeLine;
    dest.m_madeM = m_madeM;
    dest.m_madeC = m_madeC;
    std::copy(std::begin(m_samples), std::end(m_samples), std::begin(dest.m_samples));
    std::copy(std::begin(m_unsmoothed), std::end(m_unsmoothed), std::begin(dest.m_unsmoothed));
    std::copy(std::begin(m_readings), std::end(m_readings), std::begin(dest.m_readings));
    std::copy(std::begin(m_unsmoothedReadings), std::end(m_unsmoothedReadings), std::begin(dest.m_unsmoothedReadings));
}

// Takes over everything listed, including content, socket, sensor identity and colour. m_doc is
// not copied, so dest stays with its own document, and it ends up enabled and shown even if the
// source was hidden.
void CdocField::CopyTo(CdocField& dest) const
{
    if (&dest == this)
        return;
    dest.m_content = m_content;
    dest.m_name = m_name;
    dest.m_unit = m_unit;
    dest.m_descript = m_descript;
    dest.m_places = m_places;
    dest.m_socket = m_socket;
    dest.m_hardware = m_hardware;
    dest.m_firmware = m_firmware;
    dest.m_fieldSensor = m_fieldSensor;
    dest.m_ident = m_ident;
    dest.m_type = m_type;
    dest.m_cal = m_cal;
    dest.m_def = m_def;
    dest.m_now = m_now;
    dest.m_gain = m_gain;
    dest.m_offset = m_offset;
    dest.m_readingMap = m_readingMap;
    dest.m_colour = m_colour;
    dest.m_manualS = m_manualS;
    dest.m_manual = m_manual;
    dest.m_fitM = m_fitM;
    dest.m_fitC = m_fitC;
    dest.m_fitLabel = m_fitLabel;
    dest.m_smoothTimes = m_smoothTimes;
    dest.m_smoothEpsilon = m_smoothEpsilon;
    dest.m_smoothEpsilonWas = m_smoothEpsilonWas;
    dest.m_measurement = m_measurement;
    dest.m_manualLogOverNull = m_manualLogOverNull;
    CopySamplesTo(dest);
    dest.m_fieldEnable = true;
    dest.m_show = true;
}

// Unlike CopyTo, leaves dest its own content and colour and resets its links to the hardware, so
// the copy stands apart from the sensor.
void CdocField::CopyForDuplicate(CdocField& dest) const
{
    if (&dest == this)
        return;
    // Each duplication adds one more mark: Temp becomes 'Temp, and a copy of that ''Temp.
    dest.m_name = "'" + m_name;
    dest.m_unit = m_unit;
    dest.m_descript = m_descript;
    dest.m_places = m_places;
    dest.m_cal = m_cal;
    dest.m_def = m_def;
    dest.m_now = m_now;
    dest.m_gain = m_gain;
    dest.m_offset = m_offset;
    dest.m_readingMap = m_readingMap;
    dest.m_manualS = m_manualS;
    dest.m_manual = m_manual;
    dest.m_smoothTimes = m_smoothTimes;
    dest.m_smoothEpsilon = m_smoothEpsilon;
    dest.m_fitM = m_fitM;
    dest.m_fitC = m_fitC;
    dest.m_fitLabel = m_fitLabel;
    dest.m_socket = 0;
    dest.m_hardware = 0;
    dest.m_firmware = 0.0f;
    dest.m_ident = 0;
    dest.m_type = 0;
    dest.m_measurement = 0;
    dest.m_fieldEnable = true;
    dest.m_show = true;
    CopySamplesTo(dest);
    // Must follow CopySamplesTo, as HasData looks at the samples just copied, within dest's own
    // record count.
    dest.m_manualLogOverNull = !dest.HasData();
}
