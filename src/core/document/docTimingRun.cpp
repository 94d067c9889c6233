// Timing runs: their start routines, the channels that show the results,
// the copies an overlaid run keeps of the earlier results, and the running
// value texts of timing channels.
#include "document/docTiming.h"

#include "common/gumResCore.h"
#include "common/gumStringIds.h"
#include "data/docNoValue.h"
#include "document/docDoc.h"
#include "devices/manager/xhwBoxes.h"
#include "transport/zxMessageBox.h"
#include "document/gudMatchTemplate.h"

#include <algorithm>
#include <vector>
#include <wx/intl.h>

namespace {

bool ManualTimes(const CxhwSetup& setup)
{
    return setup.m_manualCalculation && setup.m_measurement != MEASUREMENT_TIME_DIFFERENCE &&
           setup.m_measurement != MEASUREMENT_SHM_PERIOD;
}

bool IsResultContent(int content)
{
    return content == CONTENT_SENSOR || content == CONTENT_TIMING;
}

} // namespace

// ---- Channels ------------------------------------------------------------

bool CdocTiming::PrepareChannels(bool force)
{
    // Two layouts of result channels exist. Where ManualTimes holds, the measured times go into
    // timing channels, otherwise each identified input gets a sensor channel. False means there
    // was no document or a channel could not be added.
    if (!m_doc)
        return false;
    const CxhwSetup& setup = m_doc->m_setup;
    if (!ManualTimes(setup))
        return PrepareSensorChannels(force);
    // Sensor channels go first, so that the list does not show them next to the timing channels
    // made below.
    m_doc->m_data.RemoveFieldsOfContent(CONTENT_SENSOR);
    switch (setup.m_measurement) {
    case MEASUREMENT_SPEED:
    case MEASUREMENT_VELOCITY:
    case MEASUREMENT_KINETIC_ENERGY:
    case MEASUREMENT_MOMENTUM: return PrepareTimingChannel(0, force);
    case MEASUREMENT_ACCELERATION:
        // Acceleration needs three times, results 0 to 2. A failed one ends the loop, and the
        // channels made before it stay.
        for (int n = 0; n < 3; ++n)
            if (!PrepareTimingChannel(n, force))
                return false;
        return true;
    default: return true;
    }
}

bool CdocTiming::PrepareTimingChannel(int result, bool force)
{
    if (!m_doc)
        return false;
    CdocData& data = m_doc->m_data;
    CdocFieldKey key;
    // A channel that is there already is kept, so repeated calls add no duplicates. Its settings
    // are put back to the defaults only with force.
    if (data.m_fields.FindTiming(key, result)) {
        if (force)
            key.m_field->InitTiming(result);
        return true;
    }
    const int position = data.m_fields.Add(1);
    if (position < 0)
        return false;
    data.m_fields.GetAt(position)->InitTiming(result);
    // Posted after InitTiming, so whoever hears of the new column finds it set up.
    data.PostChange(TABLE_COLS_INSERTED, position, 1);
    return true;
}

bool CdocTiming::PrepareSensorChannels(bool force)
{
    if (!m_doc)
        return false;
    CdocDoc& doc = *m_doc;
    CdocData& data = doc.m_data;
    const CxutBoxPublicInfo& info = doc.m_boxInfo;
    // The input count comes from the logger.
    const int inputs = std::clamp(int(info.m_info.m_maxSensors), 0, 6);
    // The clamp to 6 matches the six entries of the per-input arrays and keeps the reads of
    // info.m_sensors bounded whatever count was reported.
    if (doc.m_matchCode != 0)
        gudRefreshSensorChannels(data, &info.m_sensors[0], inputs);
    const int measurement = doc.m_setup.m_measurement;
    // Declared outside the loop because the clean-up loop further down carries on from where this
    // one stops.
    int i = 0;
    for (; i < inputs; ++i) {
        const int bit = 1 << i;
        const CxhwSensor& sensor = info.m_sensors[i];
        CdocFieldKey key;
        const bool exists = data.m_fields.FindSensor(key, i);
        // An input whose identify bit is clear loses its channel, for instance after its sensor
        // was unplugged.
        if ((info.m_boxTimingIdentify & bit) == 0) {
            if (exists)
                data.RemoveField(key);
            continue;
        }
        if (exists) {
            // Without force, a channel that still suits its input, sensor and measurement is left
            // alone, which keeps its settings.
            if (force || !key.m_field->IsSensorFor(i, sensor, measurement)) {
                key.m_field->InitSensorSpecial(i, sensor, measurement);
                doc.UpdateViews(HINT_CHANNEL_LAYOUT, nullptr);
            }
        } else {
            const int position = data.m_fields.Add(1);
            if (position < 0)
                return false;
            data.m_fields.GetAt(position)->InitSensorSpecial(i, sensor, measurement);
            data.PostChange(TABLE_COLS_INSERTED, position, 1);
        }
        // The last identified input wins, or the first one with TIMING_SENSOR_FROM_TO, because
        // that case breaks out. With inputs 1 and 2 identified, the socket ends as 2 and the bit
        // as 4; in the from-to case they end as 1 and 2.
        m_singleSocket = i;
        m_singleBit = bit;
        if (doc.m_setup.m_timingSensor == TIMING_SENSOR_FROM_TO) {
            // The break skips the loop's own increment. Without this step the clean-up loop would
            // start at the input just prepared and remove its channel again.
            ++i;
            break;
        }
    }
    // Removes the channels of the inputs not reached above. The inner loop repeats until no
    // channel is found, so several for one input go too.
    for (; i < 6; ++i) {
        CdocFieldKey key;
        while (data.m_fields.FindSensor(key, i))
            data.RemoveField(key);
    }
    if (doc.m_matchCode != 0)
        data.SortFields();
    return true;
}

bool CdocTiming::CanKeepResultData() const
{
    if (!m_doc)
        return false;
    // Counts one extra place for each result channel that holds data, since KeepResultData makes
    // one copy of each. Five channels of which two hold results need seven places.
    const CdocFieldV& fields = m_doc->m_data.m_fields;
    int k = 0;
    for (int i = 0; i < fields.GetCount(); ++i)
        k += IsResultContent(fields.GetAt(i)->m_content) && fields.GetAt(i)->HasData() ? 1 : 0;
    return fields.GetCount() + k <= DOC_MAX_FIELDS;
}

bool CdocTiming::KeepResultData()
{
    // This check also covers a null m_doc, which is why m_doc is used unchecked below.
    if (!CanKeepResultData())
        return false;
    CdocData& data = m_doc->m_data;
    CdocFieldV& fields = data.m_fields;
    const int n = fields.GetCount();
    int p = -1;
    // Finds the first result channel; the copies are put in from that position on, ahead of the
    // live channels.
    for (int i = 0; i < n && p < 0; ++i)
        if (IsResultContent(fields.GetAt(i)->m_content))
            p = i;
    // Without a result channel the copies go in from position 1, or 0 when the list has a single
    // channel. An empty list is handled apart, because its upper bound of -1 would lie below the
    // lower one.
    p = n == 0 ? 0 : std::clamp(p < 0 ? 1 : p, 0, n - 1);
    // The sources by key: copies move the positions.
    std::vector<int> sources;
    // Sources are gathered by input and then by timing result, so the copies follow that order and
    // not the order of the list.
    const int inputs = std::clamp(int(m_doc->m_boxInfo.m_info.m_maxSensors), 0, 6);
    for (int i = 0; i < inputs; ++i) {
        CdocFieldKey key;
        if (fields.FindSensor(key, i) && key.m_field->HasData())
            sources.push_back(key.m_field->m_key);
    }
    for (int r = 0; r < 3; ++r) {
        CdocFieldKey key;
        if (fields.FindTiming(key, r) && key.m_field->HasData())
            sources.push_back(key.m_field->m_key);
    }
    for (int sourceKey : sources) {
        CdocFieldKey key(sourceKey, -1, nullptr);
        CdocField* source = fields.Find(key);
        const int position = fields.Add(1);
        if (!source || position < 0)
            continue;
        CdocField* copy = fields.GetAt(position);
        source->CopyTo(*copy);
        // The stored kinds fail IsResultContent, so a later overlaid run does not copy these
        // channels again and RefreshChannels does not clear them.
        copy->m_content = source->m_content == CONTENT_SENSOR ? CONTENT_STORED_SENSOR : CONTENT_STORED_TIMING;
        docSetDefaultColour(*source);
        data.PostChange(TABLE_COLS_INSERTED, position, 1);
        fields.Move(position, p);
        // Moves on behind the copy just placed, which keeps the copies in the order of the
        // sources: 2, 3, 4 and so on.
        ++p;
        // Comes after CopyTo, so the copy takes over the source as it was before the clearing.
        source->ClearProcessing();
    }
    m_doc->UpdateViews(HINT_DATA_RESET, nullptr);
    return true;
}

void CdocTiming::InitCurrentValues()
{
    if (!m_doc)
        return;
    CdocData& data = m_doc->m_data;
    // The row to be written next. It can already exist when a run goes over stored rows, and then
    // manual and other stored values are taken from it.
    const int n = data.m_logNext;
    const int records = std::clamp(data.m_records, 0, DOC_MAX_SAMPLES);
    const bool stored = n >= 0 && n < records;
    for (int i = 0; i < data.m_fields.GetCount(); ++i) {
        CdocField& field = *data.m_fields.GetAt(i);
        switch (field.m_content) {
        // Readings count from 1: row 0 with gain 1 and offset 0 gives 1.
        case CONTENT_READING: field.m_current = field.m_gain * float(n + 1) + field.m_offset; break;
        case CONTENT_ELAPSED_TIME: field.m_current = field.GetTimeValue(m_elapsedTime); break;
        case CONTENT_MANUAL: {
            const bool hasData = field.HasData();
            field.m_manualLogOverNull = !hasData;
            // A manual channel with data shows what the row holds, even a missing value. One
            // without data falls back to the typed-in value unless the row has something.
            if (stored && (hasData || !docIsNoValue(field.m_samples[n])))
                field.m_current = field.m_samples[n];
            else
                field.m_current = field.m_manual;
            break;
        }
        // Results have no value until a measurement delivers one.
        case CONTENT_SENSOR:
        case CONTENT_TIMING: field.m_current = DOC_NO_VALUE; break;
        default: field.m_current = stored ? field.m_samples[n] : DOC_NO_VALUE; break;
        }
    }
    // Called last, once the channels have their current values.
    m_doc->m_calcs.StartRun();
}

bool CdocTiming::RefreshChannels()
{
    // The return value is not passed on: RefreshChannels reports true even if a channel could not
    // be made.
    PrepareChannels(false);
    if (!m_doc)
        return true;
    CdocFieldV& fields = m_doc->m_data.m_fields;
    for (int i = fields.GetCount() - 1; i >= 0; --i)
        if (IsResultContent(fields.GetAt(i)->m_content))
            fields.GetAt(i)->ClearProcessing();
    return true;
}

// ---- Start routines ------------------------------------------------------

void CdocTiming::PrepareStore()
{
    // Uses m_doc unchecked, so the caller tests it first.
    m_doc->PrepareIndexStore(kRecords, true, true);
}

int CdocTiming::ResetRun()
{
    // A document with records is left as it is, and the call still reports DOC_RESULT_DONE.
    if (!m_doc || m_doc->m_data.m_records > 0)
        return DOC_RESULT_DONE;
    CdocDoc& doc = *m_doc;
    Reset();
    PrepareStore();
    PrepareChannels(false);
    doc.m_data.AssignColours();
    doc.m_graph.m_lines = false;
    doc.m_graph.m_points = false;
    doc.m_graph.m_bars = true;
    doc.m_graph.m_best = false;
    doc.m_graph.ChooseRunAxes();
    doc.m_graph.DoDefaultZoom();
    doc.UpdateViews(HINT_RUN_RESET, nullptr);
    return DOC_RESULT_DONE;
}

int CdocTiming::StartNew()
{
    if (!m_doc)
        return DOC_RESULT_DONE;
    CdocDoc& doc = *m_doc;
    // StartOverlaid and StartReplacing hand back to StartNew when there are fewer than one record.
    // The two tests exclude each other, so the calls cannot go round in circles.
    if (doc.m_data.m_records > 0)
        return doc.IsOverlayActive() ? StartOverlaid() : StartReplacing();
    Reset();
    PrepareStore();
    doc.SetLogType(ACTIVITY_TIMING);
    PrepareChannels(false);
    doc.m_data.AssignColours();
    InitCurrentValues();
    doc.m_graph.m_best = false;
    doc.m_graph.m_bars = true;
    doc.m_graph.m_lines = false;
    doc.m_graph.m_points = false;
    doc.m_graph.ChooseRunAxes();
    doc.m_graph.DoDefaultZoom();
    return FinishStart();
}

int CdocTiming::StartOverlaid()
{
    if (!m_doc)
        return DOC_RESULT_DONE;
    CdocDoc& doc = *m_doc;
    if (doc.m_data.m_records < 1)
        return StartNew();
    // Refused before the store changes: the earlier run keeps its start.
    if (!CanKeepResultData()) {
        zxMessageBox(gumGetString(STR_NO_ROOM_FOR_EARLIER_READINGS));
        return DOC_RESULT_CANNOT_KEEP;
    }
    Reset();
    doc.PrepareIndexStore(kRecords, false, true);
    doc.ResetOverlayStore();
    KeepResultData(); // the room was looked at above
    // Has to follow the copying: PrepareChannels can remove a sensor channel outright, and its
    // earlier results would go with it.
    PrepareChannels(false);
    doc.m_data.AssignColours();
    InitCurrentValues();
    // Unlike StartNew, this leaves the choice of bars, lines and points and the zoom as they were
    // for the earlier run.
    doc.m_graph.m_best = false;
    doc.m_graph.CompleteAxes();
    return FinishStart();
}

int CdocTiming::StartReplacing()
{
    if (!m_doc)
        return DOC_RESULT_DONE;
    CdocDoc& doc = *m_doc;
    if (doc.m_data.m_records < 1)
        return StartNew();
    // Asked before anything is changed, so a refusal leaves the document and its state untouched.
    if (!doc.ConfirmDiscard(wxString(), false))
        return DOC_RESULT_REFUSED;
    Reset();
    doc.PrepareIndexStore(kRecords, false, true);
    doc.ResetReplaceStore();
    RefreshChannels();
    PrepareChannels(false);
    doc.DropRowsPastRun();
    doc.m_data.StartNewRunAxis(true);
    doc.m_data.AssignColours();
    InitCurrentValues();
    doc.m_graph.m_best = false;
    doc.m_graph.CompleteAxes();
    doc.m_graph.DoDefaultZoom();
    return FinishStart();
}

int CdocTiming::StartContinue()
{
    if (!m_doc)
        return DOC_RESULT_DONE;
    // The earlier run is not carried on row by row. The choice is the same as in StartNew.
    if (m_doc->m_data.m_records < 1)
        return StartNew();
    return m_doc->IsOverlayActive() ? StartOverlaid() : StartReplacing();
}

int CdocTiming::FinishStart()
{
    CdocDoc& doc = *m_doc;
    doc.SetState(DOC_STATE_RUNNING);
    // Without a box manager the run still starts, and m_boxRun keeps its former value. The run
    // number is fetched after StartTiming, which makes the request.
    if (CxhwBoxes* boxes = xhwGetBoxes()) {
        boxes->StartTiming();
        doc.m_boxRun = boxes->GetRequestedRun();
    }
    doc.UpdateViews(HINT_RUN_STARTED, nullptr);
    doc.SetAutoScroll(doc.m_data.m_logNext);
    // For START_CODE_PREPARE the complete start is gone through first and then stopped, and the
    // result is still DOC_RESULT_DONE.
    if (doc.m_matchCode == START_CODE_PREPARE)
        doc.StopRun();
    return DOC_RESULT_DONE;
}

// ---- Value texts ---------------------------------------------------------

bool CdocTiming::GetValueText(const CdocFieldHdr& channel, float& value, wxString& text, wxString& unit) const
{
    if (channel.m_content == CONTENT_TIMING) {
        const CdocTimer* timer = m_timers.FindLastUnfinished();
        if (!timer)
            return false;
        double times[3];
        GetTimes(timer, times[0], times[1], times[2]);
        // The socket of a timing channel is its result number, 0 to 2. Another number counts as a
        // time not given.
        const int n = channel.m_socket;
        const double t = n >= 0 && n < 3 ? times[n] : -1.0;
        if (t >= 0.0) {
            value = float(t);
            text = wxString::Format("%.2f", t);
        } else {
            // Waiting is something to show, so this case returns true as well.
            value = DOC_NO_VALUE;
            text = gumGetString(STR_WAITING);
        }
        unit = channel.m_unit;
        return true;
    }
    if (channel.m_content != CONTENT_SENSOR)
        return false;
    // In the from-to case one sensor channel stands for the whole measurement, so its timer is
    // looked up without regard to the input.
    const bool fromTo = m_doc && m_doc->m_setup.m_timingSensor == TIMING_SENSOR_FROM_TO;
    const CdocTimer* timer =
        fromTo ? m_timers.FindLastUnfinished() : m_timers.FindLastUnfinishedForKey(channel.m_socket);
    if (!timer)
        return false;
    // Complete but not yet finished: the result is shown in the channel's own unit and places.
    if (timer->IsComplete(*this)) {
        // The text from the result before it is rounded into the float.
        const double result = CalculateResult(timer);
        value = float(result);
        text = docIsNoValue(value) ? channel.GetValueText(-1, value)
                                   : wxString::Format("%.*f", channel.m_places, result);
        unit = channel.m_unit;
        return true;
    }
    // Until then the channel shows the running time in seconds, whatever its own unit is. 1.234 s
    // reads "1.23".
    const double running = TicksToSeconds(timer->m_elapsedTicks + timer->m_pendingTicks);
    value = float(running);
    text = wxString::Format("%.2f", running);
    unit = _("s");
    return true;
}
