// Taking channels into use and out of use: the reading-number and elapsed-time
// channels, one channel per connected sensor, stored copies of sensor data,
// the standard order, manual and formula channels, and removals.
#include "common/gumResCore.h"
#include "common/gumStringIds.h"
#include "data/docCalcs.h"
#include "data/docData.h"
#include "document/docDoc.h"
#include "document/docHint.h"
#include "transport/zxMessageBox.h"
#include "document/gudMatchTemplate.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

enum
{
    DIALOG_NEW_CHANNEL,
    DIALOG_CALC_CHANNEL,
    DIALOG_CALC_RESULT,
};

// An input counts as occupied only when it is enabled and its sensor has an identity code.
bool HasSensor(const CxhwSensor& sensor)
{
    return sensor.m_enable && sensor.m_idCode != 0;
}

} // namespace

// Loops until no formula names the channel. It looks the formula up by the channel's address, so
// it must run while the channel is still in use.
void CdocData::ReleaseFormula(const CdocField& field)
{
    if (!m_doc)
        return;
    CdocCalcs& calcs = m_doc->m_calcs;
    while (CdocCalc* calc = calcs.FindByChannel(&field))
        calcs.RemoveAt(calcs.IndexOf(calc));
}

// The formula is released first, while the channel still stands at this position; the message
// follows once the channel is gone. A position out of range is ignored.
void CdocData::RemoveAtPosition(int position)
{
    if (position < 0 || position >= m_fields.m_count)
        return;
    ReleaseFormula(*m_fields.GetAt(position));
    m_fields.RemoveAt(position);
    PostChange(TABLE_COLS_DELETED, position, 1);
}

bool CdocData::AddFields(int n)
{
    if (m_fields.Add(n) < 0)
        return false;
    // This message carries the count first, unlike the inserted and deleted ones, which carry the
    // position and then the count.
    PostChange(TABLE_COLS_APPENDED, n, 0);
    return true;
}

// An existing channel keeps its set-up unless reinitialise is set, but is moved to the front
// either way. Answers false only when no channel is free.
bool CdocData::AddReadingField(bool reinitialise, bool shortRange)
{
    CdocFieldKey key;
    bool added = false;
    if (!m_fields.FindContent(key, 0, CONTENT_READING)) {
        const int position = m_fields.Add(1);
        if (position < 0)
            return false;
        key = CdocFieldKey(m_fields.GetAt(position)->m_key, position, m_fields.GetAt(position));
        added = true;
    }
    if (added || reinitialise) {
        const float top = shortRange ? 5.0f : 10.0f;
        key.m_field->InitReading(top, top, top);
    }
    // Posted before the move, as the index is still the position where the channel was taken into
    // use.
    if (added)
        PostChange(TABLE_COLS_INSERTED, key.m_index, 1);
    m_fields.Move(key.m_index, 0);
    UpdateViews(HINT_DATA_RESET, nullptr);
    return true;
}

bool CdocData::AddTimeField(bool reinitialise, bool shortAxis)
{
    CdocFieldKey key;
    bool added = false;
    if (!m_fields.FindContent(key, 0, CONTENT_ELAPSED_TIME)) {
        const int position = m_fields.Add(1);
        if (position < 0)
            return false;
        key = CdocFieldKey(m_fields.GetAt(position)->m_key, position, m_fields.GetAt(position));
        added = true;
    }
    if (added || reinitialise) {
        key.m_field->InitElapsedTime();
        // The full axis reaches from the first to the last record: 1001 records at 0.1 s make 1000
        // steps, or 100 s. Callers that change the limit or interval do so before this call.
        const double duration = shortAxis ? 10.0 : (m_maxRecords - 1) * m_interval;
        key.m_field->SetTimeAxis(m_interval, duration);
    }
    if (added)
        PostChange(TABLE_COLS_INSERTED, key.m_index, 1);
    m_fields.Move(key.m_index, 0);
    UpdateViews(HINT_DATA_RESET, nullptr);
    return true;
}

// Changes only the ranges of the axis channels, not their samples, and does nothing for a channel
// that is missing.
void CdocData::StartNewRunAxis(bool shortAxis)
{
    CdocFieldKey key;
    const int records = std::clamp(m_records, 0, DOC_MAX_SAMPLES);
    if (m_fields.FindContent(key, 0, CONTENT_ELAPSED_TIME)) {
        CdocField& field = *key.m_field;
        const double duration = shortAxis ? 10.0 : (m_maxRecords - 1) * m_interval;
        const float low = field.GetTimeValue(0.0);
        const float high = field.GetTimeValue(duration);
        // When either end cannot be expressed in the channel's unit, the old axis stays.
        if (!docIsNoValue(low) && !docIsNoValue(high)) {
            // The length is rounded up to whole units: an axis shown in minutes for 100 s would
            // need 1.67 and gets 2.
            CxhwMinMax axis(float(double(low) + std::ceil(double(high) - double(low))), low);
            axis.Normalise();
            field.m_cal = field.m_def = field.m_now = axis;
        }
        if (records > 0)
            field.GrowRangeToSample(records - 1);
    }
    if (m_fields.FindContent(key, 0, CONTENT_READING)) {
        CdocField& field = *key.m_field;
        const float top = shortAxis ? 5.0f : 10.0f;
        // Reading numbers start at 1, so the axis runs from 1 to 5 or 10, scaled. A negative gain
        // would swap the ends, hence the Normalise.
        CxhwMinMax axis(field.m_gain * top + field.m_offset, field.m_gain + field.m_offset);
        axis.Normalise();
        field.m_cal = field.m_def = field.m_now = axis;
        if (records > 0)
            field.GrowRangeToSample(records - 1);
    }
}

bool CdocData::SyncSensorFields(bool force, bool presentOnly, int socketA, int socketB)
{
    if (!m_doc)
        return true;
    const CxutBoxPublicInfo& info = m_doc->m_boxInfo;
    return MatchSensorFields(force, presentOnly, &info.m_sensors[0], info.m_info.m_maxSensors, socketA, socketB);
}

// Goes through the inputs one by one: an unwanted input loses its channel when presentOnly is set,
// an existing channel is set up again if it no longer fits, and a missing one is added. Answers
// true even when an input was passed over for want of a free channel.
bool CdocData::MatchSensorFields(bool force, bool presentOnly, const CxhwSensor* sensors, int count, int socketA,
                                 int socketB)
{
    // The input count comes from the logger: never more than the six inputs.
    count = sensors ? std::clamp(count, 0, DOC_RAW_VALUES) : 0;
    const bool matching = m_doc && m_doc->m_matchCode != 0;
    // Comes before the loop, while the channels of the previous sensors are still in place.
    if (matching)
        gudRefreshSensorChannels(*this, sensors, count);
    for (int i = 0; i < count; ++i) {
        const CxhwSensor& sensor = sensors[i];
        CdocFieldKey key;
        const bool exists = m_fields.FindSensor(key, i);
        // A negative socketA selects all inputs, and socketB is then ignored; otherwise only the
        // two given inputs are wanted.
        const bool wanted = HasSensor(sensor) && (socketA < 0 || i == socketA || i == socketB);
        if (presentOnly && !wanted) {
            if (exists)
                RemoveAtPosition(key.m_index);
            continue;
        }
        if (exists) {
            if (force || !key.m_field->IsSensorFor(i, sensor, 0)) {
                key.m_field->InitSensor(i, sensor);
                UpdateViews(HINT_CHANNEL_LAYOUT, nullptr);
            }
            continue;
        }
        const int position = m_fields.Add(1);
        if (position < 0)
            continue; // no free channel: the input is passed over
        m_fields.GetAt(position)->InitSensor(i, sensor);
        PostChange(TABLE_COLS_INSERTED, position, 1);
    }
    // Inputs beyond the count lose their channels. With no sensor list this covers all six.
    for (int i = count; i < DOC_RAW_VALUES; ++i) {
        CdocFieldKey key;
        while (m_fields.FindSensor(key, i))
            RemoveAtPosition(key.m_index);
    }
    if (matching)
        SortFields();
    return true;
}

void CdocData::SyncSensorFieldsAndClear(int socketA, int socketB)
{
    SyncSensorFields(false, true, socketA, socketB);
    // Also reaches channels that were already there and still fit, not just those the call above
    // set up.
    for (int i = m_fields.m_count - 1; i >= 0; --i)
        if (m_fields.GetAt(i)->m_content == CONTENT_SENSOR)
            m_fields.GetAt(i)->ClearProcessing();
}

void CdocData::MatchSensorFieldsAndClear(const CxhwSensor* sensors, int count, int socketA, int socketB)
{
    MatchSensorFields(false, true, sensors, count, socketA, socketB);
    for (int i = m_fields.m_count - 1; i >= 0; --i)
        if (m_fields.GetAt(i)->m_content == CONTENT_SENSOR)
            m_fields.GetAt(i)->ClearProcessing();
}

// Each sensor channel with data needs one more channel for its copy. KeepSensorData makes the same
// count itself before it changes anything.
bool CdocData::CanKeepSensorData() const
{
    int withData = 0;
    for (int i = 0; i < m_fields.m_count; ++i) {
        const CdocField& field = *m_fields.GetAt(i);
        if (field.m_content == CONTENT_SENSOR && field.HasData())
            ++withData;
    }
    return m_fields.m_count + withData <= DOC_MAX_FIELDS;
}

bool CdocData::KeepSensorData()
{
    const int count = m_fields.m_count;
    // Keys are gathered first, because adding and moving channels shifts positions while a key
    // still finds its channel.
    std::vector<int> keys;
    int first = -1;
    for (int i = 0; i < count; ++i) {
        const CdocField& field = *m_fields.GetAt(i);
        if (field.m_content != CONTENT_SENSOR)
            continue;
        if (first < 0)
            first = i;
        if (field.HasData())
            keys.push_back(field.m_key);
    }
    // Checked before the first copy, so that a lack of channels leaves the store unchanged.
    if (count + int(keys.size()) > DOC_MAX_FIELDS)
        return false;
    // The copies go in front of the live sensor channels, in the same order. With number, time, A
    // and B, where A and B hold data, the first copy goes to position 2 and the second to 3, and A
    // and B end at 4 and 5.
    int insertAt = count == 0 ? 0 : std::clamp(first < 0 ? 1 : first, 0, count - 1);
    for (int key : keys) {
        CdocFieldKey sourceKey(key, -1, nullptr);
        // Found before Add but used after it, so taking a channel into use must not move the
        // others in memory.
        CdocField* source = m_fields.Find(sourceKey);
        const int position = m_fields.Add(1);
        if (!source || position < 0)
            continue;
        CdocField* copy = m_fields.GetAt(position);
        source->CopyTo(*copy);
        copy->m_content = CONTENT_STORED_SENSOR;
        // Leaves the live channel without a colour, to be given a new one at the next assignment.
        docSetDefaultColour(*source);
        PostChange(TABLE_COLS_INSERTED, position, 1);
        m_fields.Move(position, insertAt);
        ++insertAt;
        // Only after the copy is made, so that the copy is taken from the channel with its
        // processing intact.
        source->ClearProcessing();
    }
    UpdateViews(HINT_DATA_RESET, nullptr);
    return true;
}

// Puts the reading number first, elapsed time next, and the sensor channels in input order from
// where the first of them stands. If the sensors of inputs 3 and 1 stand at positions 2 and 3,
// input 1 moves to 2 and input 3 follows at 3.
bool CdocData::SortFields()
{
    int moved = 0;
    CdocFieldKey key;
    if (m_fields.FindContent(key, 0, CONTENT_READING))
        m_fields.Move(key.m_index, moved++);
    if (m_fields.FindContent(key, 0, CONTENT_ELAPSED_TIME))
        m_fields.Move(key.m_index, moved++);
    const int count = m_fields.m_count;
    // Looked up after the two moves above, as they may have shifted the sensor channels.
    int at = m_fields.FindContent(key, 0, CONTENT_SENSOR) ? key.m_index : moved;
    at = count == 0 ? 0 : std::clamp(at, 0, count - 1);
    for (int input = 0; input < DOC_RAW_VALUES; ++input) {
        if (!m_fields.FindSensor(key, input))
            continue;
        m_fields.Move(key.m_index, at);
        at = std::min(at + 1, std::max(count - 1, 0));
    }
    UpdateViews(HINT_DATA_RESET, nullptr);
    return true;
}

// Only takes the channel into use; colour, current value and dialog are left to NewManualField.
bool CdocData::AddManualField(CdocFieldKey* out)
{
    const int position = m_fields.Add(1);
    if (position < 0)
        return false;
    CdocField* field = m_fields.GetAt(position);
    field->InitManual();
    PostChange(TABLE_COLS_INSERTED, position, 1);
    if (out)
        *out = CdocFieldKey(field->m_key, position, field);
    return true;
}

// Needs a document, since the formula set belongs to it. Takes a channel and a formula together,
// or neither.
bool CdocData::AddFormulaField(CdocFieldKey* out)
{
    if (!m_doc)
        return false;
    const int position = m_fields.Add(1);
    if (position < 0)
        return false;
    CdocField* field = m_fields.GetAt(position);
    field->InitFormula();
    PostChange(TABLE_COLS_INSERTED, position, 1);
    CdocCalcs& calcs = m_doc->m_calcs;
    const int index = calcs.Add(1);
    if (index < 0) {
        // The insertion was already announced, so the channel goes out through the method that
        // posts the matching deletion.
        RemoveAtPosition(position);
        return false;
    }
    // The formula taken into use is the channel's own, so that each formula
    // channel holds one formula of the set.
    calcs.GetAt(index)->m_field = CdocFieldKey(field->m_key, position, field);
    calcs.RenumberOrder();
    if (out)
        *out = CdocFieldKey(field->m_key, position, field);
    return true;
}

// Without a document no dialog is shown and the channel is accepted.
bool CdocData::ConfirmNewField(CdocFieldKey& key, CdocFieldKey* out, int dialog)
{
    bool ok = true;
    if (m_doc) {
        if (dialog == DIALOG_NEW_CHANNEL)
            ok = m_doc->ShowNewChannelDetails(key, 0);
        else if (dialog == DIALOG_CALC_CHANNEL)
            ok = m_doc->ShowCalcChannelDetails(key, 0);
        else
            ok = m_doc->ShowCalcResultDetails(key, 0);
    }
    // Looked up again after the dialog, which may have changed the channel set; the removal below
    // depends on the key's index.
    CdocField* field = m_fields.Find(key);
    if (ok && field) {
        field->ResetZoom();
        if (out)
            *out = key;
        return true;
    }
    if (field) {
        // The formula of a cancelled formula channel goes back to the set.
        RemoveAtPosition(key.m_index);
        ModifyAndUpdateViews(HINT_CHANNEL_REMOVED, nullptr);
    }
    return false;
}

bool CdocData::NewManualField(CdocFieldKey* out)
{
    CdocFieldKey key;
    if (!AddManualField(&key)) {
        zxMessageBox(gumGetString(STR_CANNOT_ADD_CHANNEL));
        return false;
    }
    // Colour and current value are set before the views are told, and the dialog comes last, so
    // the views already know the channel while its details are entered.
    AssignColours();
    TakeCurrentRowIfStopped(*key.m_field);
    ModifyAndUpdateViews(HINT_CHANNEL_ADDED, nullptr);
    return ConfirmNewField(key, out, DIALOG_NEW_CHANNEL);
}

bool CdocData::NewFormulaField(CdocFieldKey* out, bool lastStep)
{
    CdocFieldKey key;
    if (!AddFormulaField(&key)) {
        zxMessageBox(gumGetString(STR_CANNOT_ADD_CHANNEL));
        return false;
    }
    AssignColours();
    TakeCurrentRowIfStopped(*key.m_field);
    ModifyAndUpdateViews(HINT_CHANNEL_ADDED, nullptr);
    // The last step of a calculation shows the result dialog, otherwise the calculated-channel
    // dialog opens. Cancelling either one removes both channel and formula.
    return ConfirmNewField(key, out, lastStep ? DIALOG_CALC_RESULT : DIALOG_CALC_CHANNEL);
}

void CdocData::RemoveField(CdocFieldKey key)
{
    if (m_fields.Find(key))
        RemoveAtPosition(key.m_index);
}

bool CdocData::DeleteField(CdocFieldKey key)
{
    CdocField* field = m_fields.Find(key);
    if (!field)
        return false;
    // Asked before the removal, while the channel's address still stands for it.
    const bool used = m_doc && m_doc->m_calcs.IsFieldUsed(field);
    ReleaseFormula(*field);
    m_fields.RemoveAt(key.m_index);
    if (m_doc)
        m_doc->m_annotations.RemoveOrphans();
    // Recalculated before the scales are shared, so that the scales follow the new formula values.
    // A used channel implies that there is a document.
    if (used)
        m_doc->m_calcs.RecalculateAll();
    if (m_doc)
        m_doc->m_graph.ShareScales();
    ModifyAndUpdateViews(HINT_CHANNEL_REMOVED, nullptr);
    return true;
}

void CdocData::RemoveReadingField()
{
    CdocFieldKey key;
    if (m_fields.FindContent(key, 0, CONTENT_READING))
        RemoveAtPosition(key.m_index);
}

void CdocData::RemoveTimeField()
{
    CdocFieldKey key;
    if (m_fields.FindContent(key, 0, CONTENT_ELAPSED_TIME))
        RemoveAtPosition(key.m_index);
}

void CdocData::RemoveFieldsOfContent(int content)
{
    // Runs from the back, so that a removal does not shift the positions still to be visited.
    for (int i = m_fields.m_count - 1; i >= 0; --i)
        if (m_fields.GetAt(i)->m_content == content)
            RemoveAtPosition(i);
}

// Keeps reading numbers, elapsed time, live sensors and timing. Stored sensor copies go, along
// with manual and formula channels.
void CdocData::RemoveDerivedFields()
{
    for (int i = m_fields.m_count - 1; i >= 0; --i) {
        const int content = m_fields.GetAt(i)->m_content;
        if (content != CONTENT_READING && content != CONTENT_ELAPSED_TIME && content != CONTENT_SENSOR &&
            content != CONTENT_TIMING)
            RemoveAtPosition(i);
    }
}

void CdocData::RemoveAllFields()
{
    const int old = m_fields.m_count;
    if (old == 0)
        return;
    // Formulas are released while the channels are still in use. One message then covers all
    // columns, with the count taken before Clear.
    for (int i = 0; i < old; ++i)
        ReleaseFormula(*m_fields.GetAt(i));
    m_fields.Clear();
    PostChange(TABLE_COLS_DELETED, 0, old);
}
