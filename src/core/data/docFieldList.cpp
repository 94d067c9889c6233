/*
 * Builds ordered lists of channel references, one Fill method for each kind of choice the document
 * offers. A Fill method empties the list, returns with it empty if there is no document, then
 * walks the document's channels and appends those that pass its tests. Append is the one place
 * that stores an entry and checks for room. The order of the Append calls is the order of the
 * list. An entry with an empty key takes the place of a time-and-date column or axis, which has no
 * channel. Entries made from a channel hold only its key, so GetField looks the channel up again
 * on each call.
 */
#include "data/docFieldList.h"

#include "data/docField.h"
#include "document/docDoc.h"

#include <algorithm>

namespace {

bool IsTime(const CdocField& field)
{
    return field.m_content == CONTENT_READING || field.m_content == CONTENT_ELAPSED_TIME;
}

// The elapsed-time channel, or else the reading-number channel.
CdocField* TimeOrReading(CdocDoc& doc)
{
    CdocFieldKey key;
    const CdocFieldV& fields = doc.m_data.m_fields;
    if (fields.FindContent(key, 0, CONTENT_ELAPSED_TIME) || fields.FindContent(key, 0, CONTENT_READING))
        return key.m_field;
    return nullptr;
}

// The logger inputs the document's copy of the logger description names.
int InputCount(const CdocDoc& doc)
{
    // The clamp keeps a count outside 0 to kCount from driving the loops over m_sensors.
    return std::clamp(int(doc.m_boxInfo.m_info.m_maxSensors), 0, CxhwSensorV::kCount);
}

} // namespace

// The Fill methods ignore the result, so once DOC_FIELD_LIST_SIZE entries are in, later channels
// are left out without notice.
bool CdocFieldList::Append(const CdocFieldKey& key)
{
    // A list that is full takes nothing more.
    if (m_count < 0 || m_count >= DOC_FIELD_LIST_SIZE)
        return false;
    m_keys[m_count++] = CdocFieldKey(key.m_key, key.m_index, key.m_field);
    return true;
}

// Null is accepted and adds nothing, so the result of TimeOrReading can be passed straight in.
// Index -1 and a null pointer leave only the key to identify the channel.
bool CdocFieldList::Append(const CdocField* field)
{
    if (!field)
        return false;
    return Append(CdocFieldKey(field->m_key, -1, nullptr));
}

CdocField* CdocFieldList::GetField(CdocDoc* doc, int i)
{
    if (!doc || i < 0 || i >= std::min(m_count, DOC_FIELD_LIST_SIZE))
        return nullptr;
    return doc->m_data.m_fields.Find(m_keys[i]);
}

int CdocFieldList::IndexOfKey(CdocFieldKey key) const
{
    // An empty key gives -1 even when the list holds a time-and-date entry.
    if (key.IsEmpty())
        return -1;
    const int count = std::clamp(m_count, 0, DOC_FIELD_LIST_SIZE);
    for (int i = 0; i < count; ++i)
        if (m_keys[i].m_key == key.m_key)
            return i;
    return -1;
}

void CdocFieldList::FillAll(CdocDoc* doc)
{
    m_count = 0;
    if (!doc)
        return;
    const CdocFieldV& fields = doc->m_data.m_fields;
    CdocFieldKey key;
    if (fields.FindContent(key, 0, CONTENT_READING))
        Append(key.m_field);
    if (fields.FindContent(key, 0, CONTENT_ELAPSED_TIME))
        Append(key.m_field);
    // Time channels are skipped here because they were put first: stored as sensor, elapsed time,
    // reading, the list becomes reading, elapsed time, sensor.
    for (int i = 0; i < fields.GetCount(); ++i)
        if (!IsTime(*fields.GetAt(i)))
            Append(fields.GetAt(i));
}

void CdocFieldList::FillAxisChoices(CdocDoc* doc)
{
    m_count = 0;
    if (!doc)
        return;
    Append(TimeOrReading(*doc));
    if (doc->CanShowTimeAndDate())
        Append(CdocFieldKey());
    CdocFieldKey key;
    for (int n = 0; doc->m_data.m_fields.GetNonTime(key, n); ++n)
        Append(key.m_field);
}

void CdocFieldList::FillShown(CdocDoc* doc)
{
    m_count = 0;
    if (!doc)
        return;
    const CdocFieldV& fields = doc->m_data.m_fields;
    const CdocField* x = doc->m_graph.GetFieldX();
    for (int i = 0; i < fields.GetCount(); ++i) {
        const CdocField* field = fields.GetAt(i);
        // The x channel is listed even when hidden, unless it is a time channel.
        if (!IsTime(*field) && (field->m_show || field == x))
            Append(field);
    }
}

void CdocFieldList::FillValueChoices(CdocDoc* doc)
{
    m_count = 0;
    if (!doc)
        return;
    const CdocFieldV& fields = doc->m_data.m_fields;
    CdocFieldKey key;
    // Before fetching, sensors follow the order of the logger inputs and need a sensor present in
    // the logger description; m_show plays no part.
    if (doc->m_state < DOC_STATE_FETCHING) {
        for (int input = 0; input < InputCount(*doc); ++input)
            if (fields.FindSensor(key, input) && !doc->m_boxInfo.m_sensors[input].IsEmpty())
                Append(key.m_field);
        for (int i = 0; i < fields.GetCount(); ++i) {
            const int content = fields.GetAt(i)->m_content;
            if (content == CONTENT_MANUAL || content == CONTENT_FORMULA)
                Append(fields.GetAt(i));
        }
        return;
    }
    const CdocField* x = doc->m_graph.GetFieldX();
    for (int i = 0; i < fields.GetCount(); ++i) {
        const CdocField* field = fields.GetAt(i);
        if (field->m_content == CONTENT_SENSOR && field->m_fieldEnable && (field->m_show || field == x))
            Append(field);
    }
    // A second pass puts the remaining channels after all the sensors, whatever their stored
    // order.
    for (int i = 0; i < fields.GetCount(); ++i) {
        const CdocField* field = fields.GetAt(i);
        if (!IsTime(*field) && field->m_content != CONTENT_SENSOR && (field->m_show || field == x))
            Append(field);
    }
}

void CdocFieldList::FillTableChoices(CdocDoc* doc, bool all)
{
    m_count = 0;
    if (!doc)
        return;
    const CdocFieldV& fields = doc->m_data.m_fields;
    const bool ready = doc->m_state == DOC_STATE_READY;
    if (all) {
        Append(TimeOrReading(*doc));
        if (doc->CanShowTableTimeAndDate())
            Append(CdocFieldKey());
        for (int i = 0; i < fields.GetCount(); ++i) {
            const CdocField* field = fields.GetAt(i);
            if (IsTime(*field))
                continue;
            // Only in the ready state do disabled channels and sensor channels without a sensor
            // drop out.
            if (ready &&
                (!field->m_fieldEnable || (field->m_content == CONTENT_SENSOR && field->m_fieldSensor.IsEmpty())))
                continue;
            Append(field);
        }
        return;
    }
    CdocFieldKey key;
    if (doc->m_state < DOC_STATE_FETCHING) {
        for (int input = 0; input < InputCount(*doc); ++input)
            if (fields.FindSensor(key, input) && !doc->m_boxInfo.m_sensors[input].IsEmpty())
                Append(key.m_field);
        return;
    }
    for (int i = 0; i < fields.GetCount(); ++i) {
        const CdocField* field = fields.GetAt(i);
        if (field->m_content == CONTENT_SENSOR && field->m_fieldEnable)
            Append(field);
    }
}

void CdocFieldList::FillTableShown(CdocDoc* doc)
{
    m_count = 0;
    if (!doc)
        return;
    const CdocFieldV& fields = doc->m_data.m_fields;
    const bool ready = doc->m_state == DOC_STATE_READY;
    // A hidden elapsed-time channel is not replaced by the reading-number channel, since
    // TimeOrReading chooses before m_show is tested.
    if (const CdocField* time = TimeOrReading(*doc); time && time->m_show)
        Append(time);
    if (doc->CanShowTableTimeAndDate())
        Append(CdocFieldKey());
    for (int i = 0; i < fields.GetCount(); ++i) {
        const CdocField* field = fields.GetAt(i);
        if (!IsTime(*field) && field->m_show && (!ready || field->m_fieldEnable))
            Append(field);
    }
}
