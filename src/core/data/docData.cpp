/*
 * Holds the document's records and works out the live value of each channel. A measuring step
 * enters through SetCurrentValues: sensor channels are converted from raw counts, the other
 * channels are filled for row m_logNext, and the formulas are calculated last from those values.
 * StoreCurrentValues then writes the live values into that row and moves m_logNext on.
 * InitCurrentValues prepares counters, manual channels and formulas before such steps begin.
 * Changes in table size are announced to the views as they happen.
 */
#include "data/docData.h"

#include "data/docCalcs.h"
#include "document/docDoc.h"
#include "document/docHint.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The interval of a new store: 0.1 as a single-precision value.
constexpr double kDefaultInterval = double(0.1f);

// A sample of a channel, or no value for an index outside the arrays.
float SampleAt(const CdocField& field, int i)
{
    // The limit is the array size, not the record count, so callers compare the index with
    // m_records themselves.
    return i >= 0 && i < DOC_MAX_SAMPLES ? field.m_samples[i] : DOC_NO_VALUE;
}

float Scaled(const CdocField& field, float value)
{
    // Gain and offset would turn the no-value mark into an ordinary number, so it bypasses them.
    if (docIsNoValue(value))
        return DOC_NO_VALUE;
    return docFiniteOrNoValue(value * field.m_gain + field.m_offset);
}

} // namespace

CdocData::CdocData()
    : m_interval(kDefaultInterval), m_startMoment(wxDateTime::Now()), m_logPeriod(kDefaultInterval)
{
}

CdocData::~CdocData() = default;

void CdocData::UpdateViews(int hint, void* data)
{
    if (m_doc)
        m_doc->UpdateViews(hint, data);
}

void CdocData::ModifyAndUpdateViews(int hint, void* data)
{
    if (m_doc)
        m_doc->ModifyAndUpdateViews(hint, data);
}

void CdocData::PostChange(int id, int a, int b)
{
    // The message lives on the stack: a view must read it during the call and not keep the
    // pointer.
    CdocTableMessage message{id, a, b};
    UpdateViews(HINT_TABLE_MESSAGE, &message);
}

void CdocData::Clear()
{
    m_maxRecords = 1001;
    m_interval = kDefaultInterval;
    m_marks.fill(0);
    if (m_records != 0) {
        // The count is set to 0 before the message goes out, so a view that asks for it sees the
        // new size.
        const int old = m_records;
        m_records = 0;
        PostChange(TABLE_ROWS_DELETED, 0, old);
    }
    if (m_fields.m_count > 0) {
        const int old = m_fields.m_count;
        // Formulas are released while the channels can still be reached through the list.
        for (int i = 0; i < old; ++i)
            ReleaseFormula(*m_fields.GetAt(i));
        m_fields.Clear();
        PostChange(TABLE_COLS_DELETED, 0, old);
    }
}

void CdocData::UpdateLogSkip()
{
    // An interval that is not a positive number is read as none.
    if (!(m_interval > 0.0) || !std::isfinite(m_interval)) {
        // NaN arrives here too, since it fails the comparison with 0.
        m_logSkip = 1;
        m_logPeriod = 0.1;
    } else if (m_interval < 0.5) {
        m_logSkip = 1;
        m_logPeriod = m_interval;
    } else {
        // Rounds the interval to whole steps of 0.1 s: 2.0 s gives 20.5 before the floor, so a
        // skip of 20.
        const double skip = std::floor(double(float(m_interval) / 0.1f + 0.5f));
        // The clamp comes before the cast because converting a double beyond int's range is
        // undefined.
        m_logSkip = int(std::clamp(skip, 1.0, double(INT_MAX / 2)));
        m_logPeriod = 0.1;
    }
}

// Changes the count and tells the views, without clearing samples. Going from 100 to 40 reports 60
// rows deleted at row 40.
void CdocData::SetRecords(int n)
{
    n = std::clamp(n, 0, DOC_MAX_SAMPLES);
    const int old = m_records;
    if (n == old)
        return;
    m_records = n;
    if (n < old)
        PostChange(TABLE_ROWS_DELETED, n, old - n);
    else
        PostChange(TABLE_ROWS_APPENDED, n - old, 0);
}

bool CdocData::HasMarks() const
{
    const int records = std::clamp(m_records, 0, DOC_MAX_SAMPLES);
    return std::any_of(m_marks.begin(), m_marks.begin() + records, [](uint8_t mark) { return mark != 0; });
}

bool CdocData::IsDocReady() const
{
    return m_doc && m_doc->m_state == DOC_STATE_READY;
}

float CdocData::TimeValue(const CdocField& field, int n) const
{
    if (field.m_content == CONTENT_READING) {
        // Readings are numbered from 1, so row 0 shows 1 before scaling; until the run starts they
        // show 0.
        const bool counting = m_doc && m_doc->m_state > DOC_STATE_READY;
        return Scaled(field, counting ? float(double(n) + 1.0) : 0.0f);
    }
    double seconds = 0.0;
    // A nonzero m_logCount places the time between two records: interval 2 s, n = 3, count 5 and
    // period 0.1 s give 4 + 0.5 = 4.5 s, where a count of 0 gives 6 s. Row 0 is at time 0.
    if (n != 0)
        seconds = m_logCount != 0 ? m_interval * (n - 1) + m_logCount * m_logPeriod : m_interval * n;
    return field.GetTimeValue(seconds);
}

void CdocData::SetSensorCurrent(CdocField& field, const int raw[DOC_RAW_VALUES], bool restartCounters)
{
    const int input = field.m_socket;
    if (input < 0 || input >= DOC_RAW_VALUES) {
        field.m_current = DOC_NO_VALUE;
        return;
    }
    const int r = raw[input];
    const CxhwSensor& sensor = field.m_fieldSensor;
    if (!sensor.IsCounter()) {
        field.m_current = Scaled(field, sensor.Convert(r));
        return;
    }
    // A raw count outside 0..0xFFFF is no new count.
    if (r >= 0 && r < 0x10000) {
        if (IsDocReady()) {
            // While ready the count is shown modulo the calibration maximum;
            // a maximum that rounds below 1 gives no modulus.
            const double top = std::floor(double(sensor.m_calib.m_calMax) + 0.5);
            // With a maximum of 1000, a raw count of 1234 shows as 234.
            field.m_counter = top >= 1.0 && top <= double(INT_MAX) ? r % int(top) : r;
        } else if (restartCounters || field.m_counter < 0 || field.m_counter >= 0x10000) {
            // A total outside 16 bits is replaced, not added to. This is how the start mark from
            // InitCurrentValues gives way to the first count.
            field.m_counter = r;
        } else {
            // Raw counts are increments here: 5 and then 3 give 8.
            field.m_counter += r;
        }
    }
    const int counter = field.m_counter;
    // A total above 65535 shows no value: 65000 + 600 does, and the next valid count starts a new
    // total.
    field.m_current = counter >= 0 && counter <= 0xFFFF ? Scaled(field, float(counter)) : DOC_NO_VALUE;
}

bool CdocData::SetCurrentValues(const int raw[DOC_RAW_VALUES], bool store, bool restartCounters)
{
    // Sensors come first because SetRowValues ends by calculating the formulas, which read their
    // current values.
    for (int i = 0; i < m_fields.m_count; ++i) {
        CdocField& field = *m_fields.GetAt(i);
        if (field.m_content == CONTENT_SENSOR)
            SetSensorCurrent(field, raw, restartCounters);
    }
    SetRowValues();
    // False means that storing was asked for and failed; the live values are updated either way.
    return !store || StoreCurrentValues();
}

void CdocData::SetRowValues()
{
    const int n = m_logNext;
    const int records = std::clamp(m_records, 0, DOC_MAX_SAMPLES);
    for (int i = 0; i < m_fields.m_count; ++i) {
        CdocField& field = *m_fields.GetAt(i);
        switch (field.m_content) {
        case CONTENT_READING:
        case CONTENT_ELAPSED_TIME:
            field.m_current = TimeValue(field, n);
            break;
        case CONTENT_SENSOR:
        case CONTENT_TIMING:
            // Sensor values were set from the raw counts before this call, and timing channels
            // keep the value they have.
            break;
        case CONTENT_MANUAL:
            if (n >= records) {
                field.m_current = field.m_manual;
            } else {
                const float x = SampleAt(field, n);
                if (!docIsNoValue(x))
                    field.m_current = x;
                else
                    field.m_current = field.m_manualLogOverNull ? field.m_manual : DOC_NO_VALUE;
            }
            break;
        default:
            // Relies on the order of the content constants: those above CONTENT_STORED_TIMING are
            // formula channels.
            if (field.m_content > CONTENT_STORED_TIMING)
                break; // formula channels: set by the formulas below
            field.m_current = n < records ? SampleAt(field, n) : DOC_NO_VALUE;
            break;
        }
    }
    if (m_doc)
        m_doc->m_calcs.CalculateLatest();
}

bool CdocData::StoreCurrentValues()
{
    const int n = m_logNext;
    // Past the 20001 samples of a channel nothing is written: the caller is told.
    if (n < 0 || n >= DOC_MAX_SAMPLES)
        return false;
    m_records = std::clamp(m_records, 0, DOC_MAX_SAMPLES);
    // Only a stored step becomes the "previous" one for formulas. A formula adding 1 to its own
    // channel thus grows once per record, however often the live values are refreshed in between.
    if (m_doc)
        m_doc->m_calcs.KeepPrevious();
    for (int i = 0; i < m_fields.m_count; ++i) {
        CdocField& field = *m_fields.GetAt(i);
        const float x = docFiniteOrNoValue(field.m_current);
        field.m_samples[n] = x;
        field.m_unsmoothed[n] = x;
        field.m_dataRange.Extend(x);
    }
    // Overwriting an existing row sends no message; otherwise the count grows until it covers row
    // n, with one message per row.
    while (n >= m_records) {
        ++m_records;
        PostChange(TABLE_ROWS_APPENDED, 1, 0);
    }
    m_logNext = n + 1;
    int row = n;
    ModifyAndUpdateViews(HINT_SAMPLE_UPDATED, &row);
    if (m_doc)
        m_doc->RequestAutoScroll(n);
    return true;
}

// The row stored last, or the last record when m_logNext does not follow a stored row. With 10
// records, m_logNext 4 gives row 3, while 0 or 12 gives row 9; an empty store gives -1.
int CdocData::GetCurrentRow() const
{
    const int records = std::clamp(m_records, 0, DOC_MAX_SAMPLES);
    return m_logNext > 0 && m_logNext <= records ? m_logNext - 1 : records - 1;
}

void CdocData::TakeCurrentRowIfStopped(CdocField& field) const
{
    if (m_doc && m_doc->m_state == DOC_STATE_STOPPED)
        field.TakeSampleAsCurrent(GetCurrentRow());
}

void CdocData::TakeCurrentRow()
{
    const int row = GetCurrentRow();
    for (int i = 0; i < m_fields.m_count; ++i)
        m_fields.GetAt(i)->TakeSampleAsCurrent(row);
}

void CdocData::InitCurrentValues()
{
    const int n = m_logNext;
    const int records = std::clamp(m_records, 0, DOC_MAX_SAMPLES);
    for (int i = 0; i < m_fields.m_count; ++i) {
        CdocField& field = *m_fields.GetAt(i);
        switch (field.m_content) {
        case CONTENT_READING:
        case CONTENT_ELAPSED_TIME:
            field.m_current = TimeValue(field, n);
            break;
        case CONTENT_SENSOR:
            // Lies outside the 16-bit range, so the channel has no total until its first count
            // arrives.
            field.m_counter = 0x20000;
            field.m_current = DOC_NO_VALUE;
            break;
        case CONTENT_MANUAL: {
            const bool hasData = field.HasData();
            field.m_manualLogOverNull = !hasData;
            const float x = SampleAt(field, n);
            // A channel that holds data shows a blank row as blank; one without data starts from
            // its manual value.
            field.m_current = n < records && (!docIsNoValue(x) || hasData) ? x : field.m_manual;
            break;
        }
        case CONTENT_TIMING:
            break;
        default:
            if (field.m_content > CONTENT_STORED_TIMING)
                break;
            field.m_current = n < records ? SampleAt(field, n) : DOC_NO_VALUE;
            break;
        }
    }
    // Runs last because StartRun copies the current values set above and calculates the formulas
    // from them.
    if (m_doc)
        m_doc->m_calcs.StartRun();
}
