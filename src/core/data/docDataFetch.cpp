// The data store's part of a fetch: the store prepared for a logger's stored
// file, set up from the file's header, and the file's readings stored.
#include "data/docCalcs.h"
#include "data/docData.h"
#include "document/docDoc.h"
#include "document/docHint.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/box/xutFetchHeader.h"

#include <algorithm>

namespace {

// The interval of a store without a header yet: 0.1 as a single-precision value.
constexpr double kFetchInterval = double(0.1f);

// Puts a value into the channel's own unit. No value is answered before the arithmetic, so that
// gain and offset cannot turn it into something that looks like a reading.
float Scaled(const CdocField& field, float value)
{
    if (docIsNoValue(value))
        return DOC_NO_VALUE;
    return docFiniteOrNoValue(value * field.m_gain + field.m_offset);
}

// A stored sample, or no value outside what the store holds.
float StoredAt(const CdocField& field, int n, int records)
{
    return n < records ? field.m_samples[n] : DOC_NO_VALUE;
}

} // namespace

int CdocData::FetchDataSource() const
{
    const bool simulated = m_doc && m_doc->m_boxInfo.m_info.m_hardware == BOX_TYPE_SIMULATED;
    return simulated ? DATA_SOURCE_SIMULATOR : DATA_SOURCE_FETCHED;
}

bool CdocData::ResetForFetch()
{
    m_logNext = 0;
    m_logType = 0;
    SetStartNow();
    m_dataSource = FetchDataSource();
    m_marks.fill(0);
    SetRecords(0);
    m_maxRecords = 1001;
    m_interval = kFetchInterval;
    UpdateLogSkip();
    m_logCount = 0;
    RemoveTimeField();
    AddReadingField(true, true);
    // Without a sensor list the count becomes 0, so this call adds no channel and removes the
    // sensor channels of all six inputs.
    MatchSensorFields(false, true, nullptr, 0, -1, -1);
    AssignColours();
    UpdateViews(HINT_CHANNELS_RESET, nullptr);
    return true;
}

// The header's kind of run chooses the axis: AutoLog and periodic runs get elapsed time, snapshot
// and timing runs get reading numbers and an interval of 0. For another kind the interval, the
// record limit and the axis channels stay as they are.
bool CdocData::SetupFromFetchHeader(const CxutFetchHeader& header)
{
    m_logNext = 0;
    m_logType = header.m_kind;
    SetStartDateTime(header.m_date, header.m_time);
    m_dataSource = FetchDataSource();
    SetRecords(0);
    // A file never holds more readings than a channel, nor none at all.
    const int records = std::clamp(int(header.m_readings), 1, DOC_MAX_SAMPLES);
    const CxhwSenCalib& index = header.m_indexSensor.m_calib;
    CdocFieldKey key;
    switch (m_logType) {
    case ACTIVITY_AUTOLOG:
    case ACTIVITY_PERIODIC:
        m_interval = header.m_interval;
        m_maxRecords = records;
        UpdateLogSkip();
        RemoveReadingField();
        // The interval and record limit must be set by now, since the length of the axis comes
        // from them.
        AddTimeField(true, false);
        if (header.m_indexFlag && m_fields.FindContent(key, 0, CONTENT_ELAPSED_TIME))
            key.m_field->m_name = index.m_name;
        break;
    case ACTIVITY_SNAPSHOT:
    case ACTIVITY_TIMING:
        m_interval = 0.0;
        m_maxRecords = records;
        UpdateLogSkip();
        RemoveTimeField();
        AddReadingField(true, m_logType == ACTIVITY_SNAPSHOT);
        if (header.m_indexFlag && m_fields.FindContent(key, 0, CONTENT_READING)) {
            key.m_field->m_name = index.m_name;
            key.m_field->m_unit = index.m_units;
            key.m_field->m_places = index.m_places;
        }
        break;
    default:
        break;
    }
    const int inputs = m_doc ? m_doc->m_boxInfo.m_info.m_maxSensors : CxhwSensorV::kCount;
    // Forced, so that a channel which already fits its sensor is still set up afresh from the
    // header.
    MatchSensorFields(true, true, &header.m_sensors[0], inputs, -1, -1);
    AssignColours();
    UpdateViews(HINT_CHANNELS_RESET, nullptr);
    return true;
}

// Gives each channel its current value for row LogNext, lets the formulas work on these, then
// stores the row. A full store is refused before a current value changes.
bool CdocData::AddFetchedReading(const float values[DOC_RAW_VALUES])
{
    const int n = m_logNext;
    if (n < 0 || n >= DOC_MAX_SAMPLES)
        return false;
    const int records = std::clamp(m_records, 0, DOC_MAX_SAMPLES);
    for (int i = 0; i < m_fields.m_count; ++i) {
        CdocField& field = *m_fields.GetAt(i);
        switch (field.m_content) {
        case CONTENT_READING:
            // Reading numbers count from 1, so row 0 holds reading 1 before scaling.
            field.m_current = Scaled(field, float(n + 1));
            break;
        case CONTENT_ELAPSED_TIME:
            // Time counts from 0: at an interval of 0.1, row 25 gives 2.5 before scaling.
            field.m_current = Scaled(field, float(m_interval * n));
            break;
        case CONTENT_SENSOR: {
            const int input = field.m_socket;
            const bool valid = input >= 0 && input < DOC_RAW_VALUES;
            field.m_current = valid ? Scaled(field, values[input]) : DOC_NO_VALUE;
            break;
        }
        case CONTENT_MANUAL:
            // A row already stored keeps its typed value; a row beyond the records takes the
            // channel's manual value.
            field.m_current = n < records ? field.m_samples[n] : field.m_manual;
            break;
        case CONTENT_TIMING:
        case CONTENT_NONE:
            break;
        default:
            if (field.m_content >= CONTENT_FORMULA)
                break; // set by the formulas below
            field.m_current = StoredAt(field, n, records);
            break;
        }
    }
    // The formulas come after the loop, when the channels they may read have their new values, and
    // before the row is stored.
    if (m_doc)
        m_doc->m_calcs.CalculateLatest();
    return StoreCurrentValues();
}
