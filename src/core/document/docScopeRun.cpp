// The oscilloscope run: its start routines, the tick that takes the logger's
// traces, converts them at a pace the eye can follow and tells the view what
// to draw, and the storing of a trace as the document's data.
#include "document/docScope.h"

#include "document/appOptions.h"
#include "common/gumResCore.h"
#include "common/gumStringIds.h"
#include "data/docCalcs.h"
#include "data/docNoValue.h"
#include "document/docDoc.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/manager/xhwBoxes.h"
#include "devices/sensors/xhwSenCalibChoice.h"
#include "document/xhwSetup.h"
#include "transport/zxMessageBox.h"

#include <algorithm>
#include <wx/intl.h>

namespace {

// Called by CheckScopeInput and AdjustScopeSensor, so the user reads the same text whether no
// input was found or an adjusted sensor still does not fit.
void ShowNoScopeSensor()
{
    zxMessageBox(_("No suitable sensor connected"));
}

} // namespace

// ---- Capture state -------------------------------------------------------

void CdocScope::ResetCapture()
{
    // Capture, conversion, drawing and store requests all go back to their start together. Leaving
    // one behind would pair counters of the old trace with samples of the new one.
    m_triggerIndicator = false;
    m_triggered = false;
    m_reset = false;
    m_logNext = 0;
    m_dataNext = 0;
    m_timeOut = 0;
    m_drawStart = 0;
    m_drawNext = 0;
    // The view has to wipe the old trace and redraw the trigger mark, because both may still be on
    // screen from the run before.
    m_drawClear = true;
    m_drawTrigger = true;
    m_storeRequested = false;
    m_enableStore = false;
    m_convertWatch.Start(0);
    m_traceWatch.Start(0);
}

// Only the raw side starts again: m_dataNext is left alone, so a whole converted trace stays on
// screen and can still be stored while the next one is captured.
void CdocScope::RestartTrace()
{
    m_logNext = 0;
    m_timeOut = 0;
    // ConvertDue measures its waiting times from here, so the pacing of the next trace counts from
    // the end of this one.
    m_convertWatch.Start(0);
}

void CdocScope::RedrawAll()
{
    // Marks every converted sample, from 0 up to m_dataNext, as still to be drawn on a cleared
    // view. No sample is converted again.
    m_drawStart = 0;
    m_drawNext = m_dataNext;
    m_drawClear = true;
}

long long CdocScope::ConvertMicros() const
{
    return m_convertClock ? m_convertClock(*this) : m_convertWatch.TimeInMicro().GetValue();
}

int CdocScope::SelectedSamples()
{
    // The clamp keeps a trace inside the fixed buffers and never empty: 0 readings become 1, and
    // 5000 become 1001. Later code relies on the lower bound when it reads sample s - 1.
    return std::clamp(GetTimebaseSamples(m_timebase), 1, kMaxSamples);
}

// ---- The scope input -----------------------------------------------------

int CdocScope::CheckScopeInput(bool ask)
{
    // Tries the least intrusive choice first: an input usable as it stands, then one needing a
    // range change, then one needing a change of units too. The first that is found decides, and
    // AdjustScopeSensor does the rest.
    const CxutBoxPublicInfo& info = m_doc->m_boxInfo;
    if (info.FindScopeInput(false, 0) >= 0)
        return DOC_RESULT_DONE;
    int input = info.FindScopeInput(true, 0);
    if (input >= 0)
        return AdjustScopeSensor(input, false, ask);
    input = info.FindScopeInput(true, 1);
    if (input >= 0)
        return AdjustScopeSensor(input, true, ask);
    ShowNoScopeSensor();
    return DOC_RESULT_NO_SENSOR;
}

// Returns DOC_RESULT_DONE only once the refreshed sensor information shows a usable input. Having
// attempted the change is not enough.
int CdocScope::AdjustScopeSensor(int input, bool units, bool ask)
{
    if (input < 0 || input >= CxhwSensorV::kCount)
        return DOC_RESULT_NO_SENSOR;
    // With the option present the change is made without a question. Otherwise a caller that may
    // not ask gets the code naming the change needed, and nothing is altered.
    if (!xhwHasMivaOption(*m_doc)) {
        if (!ask)
            return units ? DOC_RESULT_SCALE_UNITS : DOC_RESULT_SCALE_RANGE;
        const wxString text = units ? _("The sensor scale and units will be automatically adjusted.")
                                    : _("The sensor scale will be automatically adjusted.");
        if (!zxQuestionBox(text + zxNewLine() + _("Would you like to continue?")))
            return DOC_RESULT_NOT_ALLOWED;
    }
    CxutBoxPublicInfo& info = m_doc->m_boxInfo;
    CxhwSenCalibChoice choice;
    if (info.m_sensors[input].GetCalibChoice(&choice, info.m_info, units, true)) {
        if (CxhwBoxes* boxes = xhwGetBoxes()) {
            boxes->SetSensorCalibration(input, choice.m_index, choice.m_code);
            // The document's copy is read back after the calibration is set, because the check
            // that follows looks at this copy and not at the logger.
            boxes->GetPublicInfo(info);
        }
    }
    if (info.FindScopeInput(false, 0) < 0) {
        ShowNoScopeSensor();
        return DOC_RESULT_NO_SENSOR;
    }
    return DOC_RESULT_DONE;
}

// ---- Start routines ------------------------------------------------------

int CdocScope::StartNew()
{
    const int r = CheckScopeInput(true);
    if (r != DOC_RESULT_DONE)
        return r;
    // Stored records send the start to the overlaying or replacing routine. Those come back here
    // only with no records, so the calls cannot circle, and their own sensor check finds the input
    // already usable.
    if (m_doc->m_data.m_records > 0)
        return m_doc->IsOverlayActive() ? StartOverlaid() : StartReplacing();
    // A store that cannot be prepared ends the start before the log type, channels and capture
    // state are touched.
    if (!PrepareTraceStore())
        return DOC_RESULT_NOT_PREPARED;
    CdocData& data = m_doc->m_data;
    m_doc->SetLogType(ACTIVITY_SCOPE);
    data.SyncSensorFields(false, true, GetInput(), GetSecondInput());
    data.AssignColours();
    data.InitCurrentValues();
    ResetCapture();
    UseLineGraph();
    return StartChecked();
}

bool CdocScope::PrepareTraceStore()
{
    UpdateDefaultGain();
    // This must come before the sizes are read: it can map m_timebase onto the connected logger's
    // list, and both the sample count and the period below depend on that index.
    KeepTimebase();
    // The period is kept in microseconds and the store takes seconds, so a period of 500 gives an
    // interval of 0.0005.
    return m_doc->PrepareStore(SelectedSamples(), false, true, GetTimebasePeriodSeconds(m_timebase));
}

void CdocScope::UseLineGraph()
{
    CdocGraph& graph = m_doc->m_graph;
    graph.m_best = false;
    graph.m_lines = true;
    graph.m_points = false;
    graph.m_bars = false;
    graph.ChooseRunAxes();
}

int CdocScope::StartOnStoredTraces()
{
    CdocData& data = m_doc->m_data;
    data.AssignColours();
    data.InitCurrentValues();
    ResetCapture();
    // Unlike UseLineGraph, this turns off only the best fit and completes the axes already chosen,
    // so the graph settings used for the stored traces carry on.
    m_doc->m_graph.m_best = false;
    m_doc->m_graph.CompleteAxes();
    return StartChecked();
}

// Steps shared by every start once the store and channels are ready.
int CdocScope::StartChecked()
{
    m_doc->SetState(DOC_STATE_RUNNING);
    if (CxhwBoxes* boxes = xhwGetBoxes()) {
        boxes->StartScope(m_timebase);
        // The document notes which run it asked the logger for, directly after asking, so the
        // number belongs to this start.
        m_doc->m_boxRun = boxes->GetRequestedRun();
    }
    m_doc->UpdateViews(HINT_RUN_STARTED, nullptr);
    m_doc->SetAutoScroll(m_doc->m_data.m_logNext);
    // A start that only prepares goes through the whole sequence and is then stopped. The views
    // have heard of the run by now, so they see an ordinary start and stop.
    if (m_doc->m_matchCode == START_CODE_PREPARE)
        m_doc->StopRun();
    return DOC_RESULT_DONE;
}

// Readies the document for a run without starting one. It passes false to CheckScopeInput, so a
// sensor needing adjustment gives a result code and no question, unless the option allows the
// change outright.
int CdocScope::ResetRun()
{
    const int r = CheckScopeInput(false);
    if (r != DOC_RESULT_DONE)
        return r;
    // Stored traces are left as they are. Only an empty document has its channels and graph set up
    // again.
    if (m_doc->m_data.m_records > 0)
        return DOC_RESULT_DONE;
    if (!PrepareTraceStore())
        return DOC_RESULT_NOT_PREPARED;
    m_doc->m_data.SyncSensorFields(false, true, GetInput(), GetSecondInput());
    m_doc->m_data.AssignColours();
    UseLineGraph();
    m_doc->UpdateViews(HINT_RUN_RESET, nullptr);
    return DOC_RESULT_DONE;
}

int CdocScope::StartOverlaid()
{
    const int r = CheckScopeInput(true);
    if (r != DOC_RESULT_DONE)
        return r;
    if (m_doc->m_data.m_records < 1)
        return StartNew();
    CdocData& data = m_doc->m_data;
    // Refused before the store changes: the earlier run keeps its start.
    if (!data.CanKeepSensorData()) {
        zxMessageBox(gumGetString(STR_NO_ROOM_FOR_EARLIER_READINGS));
        return DOC_RESULT_CANNOT_KEEP;
    }
    if (!PrepareTraceStore())
        return DOC_RESULT_NOT_PREPARED;
    // The order matters: the earlier readings are kept first, and only then are the sensor
    // channels matched to the inputs for the new trace.
    m_doc->ResetOverlayStore();
    data.KeepSensorData(); // the room was looked at above
    data.SyncSensorFields(false, true, GetInput(), GetSecondInput());
    return StartOnStoredTraces();
}

int CdocScope::StartReplacing()
{
    const int r = CheckScopeInput(true);
    if (r != DOC_RESULT_DONE)
        return r;
    if (m_doc->m_data.m_records < 1)
        return StartNew();
    if (!PrepareTraceStore())
        return DOC_RESULT_NOT_PREPARED;
    // The question comes before ResetReplaceStore and before the channels are cleared, so a
    // refusal skips both steps.
    if (!m_doc->ConfirmDiscard(wxString(), false))
        return DOC_RESULT_REFUSED;
    m_doc->ResetReplaceStore();
    CdocData& data = m_doc->m_data;
    data.SyncSensorFieldsAndClear(GetInput(), GetSecondInput());
    return StartOnStoredTraces();
}

int CdocScope::StartContinue()
{
    const int r = CheckScopeInput(true);
    if (r != DOC_RESULT_DONE)
        return r;
    if (m_doc->m_data.m_records < 1)
        return StartNew();
    return m_doc->IsOverlayActive() ? StartOverlaid() : StartReplacing();
}

// ---- The tick ------------------------------------------------------------

bool CdocScope::TickTriggerIndicator()
{
    if (!m_triggerIndicator)
        return false;
    // The old count is compared, then raised. After a trigger sets it to 0, three calls leave the
    // mark on and the fourth turns it off. A trigger in between starts the count again.
    if (m_triggerTimeOut++ < 3)
        return false;
    m_triggerIndicator = false;
    m_drawTrigger = true;
    m_redrawPending = true;
    return true;
}

bool CdocScope::CheckTraceTimeOut()
{
    // Nothing can time out between traces: waiting for a trigger may last as long as it likes.
    if (m_logNext <= 0)
        return false;
    ++m_timeOut;
    // A started trace gets its sweep time plus one second. With a sweep of 50 ms it is abandoned
    // once the watch, started at its first samples, passes 1050 ms.
    const double limitMs = GetTimebaseSweepMs(m_timebase) + 1000.0;
    if (double(m_traceWatch.Time()) <= limitMs)
        return false;
    RestartTrace();
    // The part already converted goes too: the next trace is converted from
    // its own first sample, so no stored or drawn trace begins with the
    // abandoned one's. A whole earlier trace stays for Store.
    if (m_dataNext < SelectedSamples()) {
        m_dataNext = 0;
        RedrawAll();
    }
    m_redrawPending = true;
    return true;
}

// Moves samples from the logger's queue to the raw buffer, never past the end of the trace. The
// count in waiting is per input and is lowered by what was taken.
void CdocScope::TakeSamples(int& waiting)
{
    const int k = GetInputCount();
    const int s = std::clamp(m_traceSamples, 1, kMaxSamples);
    // With s at 1001, 990 samples already held and 40 waiting, m is 11. The other 29 belong to the
    // next trace and stay queued.
    const int m = std::min(waiting, s - m_logNext);
    if (m <= 0) {
        waiting = 0;
        return;
    }
    CxhwBoxes* boxes = xhwGetBoxes();
    // With two inputs the samples alternate, so both the position and the count are multiplied by
    // k. The buffer holds 2 * kMaxSamples for this reason.
    if (!boxes || !boxes->GetSamples(&m_rawSamples[m_logNext * k], m * k)) {
        waiting = 0;
        return;
    }
    if (m_logNext == 0) {
        // The logger triggered: a new trace begins.
        m_triggerIndicator = true;
        m_triggered = true;
        m_triggerTimeOut = 0;
        m_drawTrigger = true;
        m_redrawPending = true;
        m_traceWatch.Start(0);
    }
    m_logNext += m;
    waiting -= m;
}

bool CdocScope::ConvertDue()
{
    const int s = m_traceSamples;
    // A complete trace is always converted, and so is the first part of a trace when nothing is on
    // show, since waiting would only leave the view empty.
    if (m_logNext >= s || m_dataNext == 0)
        return true;
    const bool previousDone = m_dataNext == s;
    const long long t = ConvertMicros();
    // A finished trace that has been on show for half a second gives way to the new one, however
    // little of that has arrived.
    if (t >= 500000 && previousDone)
        return true;
    const double period = GetTimebasePeriod(m_timebase);
    const double sweep = double(s - 1) * period / 1000000.0;
    // While the old trace is still shown, none of the new one has been converted, so all of
    // m_logNext is fresh. Later only the samples beyond m_dataNext count.
    const int fresh = previousDone ? m_logNext : m_logNext - m_dataNext;
    // With a period of 500 microseconds it takes 200 fresh samples to span the 0.1 s needed.
    const bool spanEnough = double(fresh) * period / 1000000.0 >= 0.1;
    // With 1001 samples at 500 microseconds the sweep is 0.5 s, so this branch applies. The old
    // trace then stays for 0.2 s, or 0.1 s if enough is fresh, and the new one grows in steps of
    // at least 0.1 s.
    if (sweep > 0.45) {
        if (previousDone)
            return t >= 200000 || (t >= 100000 && spanEnough);
        return spanEnough;
    }
    if (sweep > 0.15)
        return spanEnough;
    // A sweep of 0.15 s or less is too short to be worth drawing in parts, so it waits until it is
    // complete or the half second above has passed.
    return false;
}

void CdocScope::Tick()
{
    m_redrawPending = false;
    m_reset = false;
    TickTriggerIndicator();
    CheckTraceTimeOut();
    CxhwBoxes* boxes = xhwGetBoxes();
    // Until the logger thread has served the capture asked for by a new
    // timebase or a new run, the queue may still hold samples of the trace
    // it abandons, queued before or while it was asked: none is taken.
    if (boxes && boxes->IsScopePending())
        boxes = nullptr;
    const int k = GetInputCount();
    // The length is fixed once for the whole tick, so taking, pacing, converting and storing all
    // agree on where the trace ends.
    m_traceSamples = SelectedSamples();
    const int s = m_traceSamples;
    int n = boxes ? boxes->GetSampleCount() / k : 0;
    // Whole traces may be dropped only while none is partly taken. Dropping in the middle would
    // join the start of one trace to the end of another.
    if (m_logNext == 0 && boxes) {
        // The queue ran ahead of the display: keep less than two traces.
        int drop[2 * kMaxSamples];
        // With s at 1000 and 2500 waiting, one trace is thrown away and 1500 remain: a whole trace
        // to show and part of the next.
        while (n >= 2 * s && boxes->GetSamples(drop, s * k))
            n -= s;
    }
    while (n > 0) {
        TakeSamples(n);
        if (ConvertDue())
            ConvertNew();
        // ConvertDue has just accepted the full trace, so its values are converted before the raw
        // position goes back to 0. Leaving the loop here limits a tick to finishing one trace.
        if (m_logNext >= s) {
            RestartTrace();
            break;
        }
        n = boxes ? boxes->GetSampleCount() / k : 0;
    }
    if (m_redrawPending && m_doc)
        m_doc->UpdateViews(HINT_SCOPE_SETTINGS, nullptr);
    // Serves a press of Store made while the trace was still incomplete.
    if (m_storeRequested && m_dataNext == s)
        StoreTrace();
}

void CdocScope::ConvertNew()
{
    const int s = std::clamp(m_traceSamples, 1, kMaxSamples);
    // Either nothing is converted or the trace on show is whole. In both cases these samples open
    // a new trace, which overwrites the old values from index 0 and needs a cleared view.
    if (m_dataNext == 0 || m_dataNext == s) {
        m_dataNext = 0;
        m_drawStart = 0;
        m_drawNext = 0;
        m_drawClear = true;
    }
    const int k = GetInputCount();
    const CxhwSensor& first = GetInputInfo();
    const CxhwSensor& second = GetSecondInfo();
    const int end = std::clamp(m_logNext, 0, s);
    for (int i = std::max(m_dataNext, 0); i < end; ++i) {
        // With two inputs, sample 3 has its first reading at raw index 6 and its second at 7.
        m_inputValues[i] = first.Convert(m_rawSamples[i * k]);
        if (k == 2)
            m_secondValues[i] = second.Convert(m_rawSamples[i * k + 1]);
    }
    m_dataNext = end;
    m_drawNext = end;
    m_redrawPending = true;
    // Fresh values make storing possible again. StoreTrace clears this flag, so one trace cannot
    // be stored twice by pressing again.
    m_enableStore = true;
}

// ---- Storing a trace -----------------------------------------------------

int CdocScope::Store()
{
    // Only a trace drawn since the last store, or since the start, can be
    // stored: a press before it says so, not nothing.
    if (!m_enableStore) {
        zxMessageBox(_("There is no new trace to store yet: press Store again once the next trace has been drawn."));
        return DOC_RESULT_DONE;
    }
    // A whole trace is stored at once. Otherwise the request waits for the tick in which
    // m_dataNext reaches the trace length.
    if (m_dataNext == std::clamp(m_traceSamples, 1, kMaxSamples))
        StoreTrace();
    else
        m_storeRequested = true;
    return DOC_RESULT_DONE;
}

namespace {

// The connected-sensor channel n, or none.
CdocField* SensorChannel(CdocData& data, int n)
{
    CdocFieldKey key;
    return data.m_fields.GetSensor(key, n) ? key.m_field : nullptr;
}

// Needs a count of at least 1, which the clamp in StoreTrace provides, because the last sample
// becomes the current value.
void StoreSamples(CdocField& field, const float* values, int count)
{
    for (int i = 0; i < count; ++i) {
        const float v = values[i];
        // The marker for a missing value goes through unscaled, or it would turn into an ordinary
        // number. A value of 2 with gain 1000 and offset 0 is stored as 2000.
        const float x = docIsNoValue(v) ? DOC_NO_VALUE : v * field.m_gain + field.m_offset;
        field.m_samples[i] = x;
        field.m_unsmoothed[i] = x;
    }
    field.m_current = field.m_samples[count - 1];
    field.UpdateDataRange();
}

} // namespace

void CdocScope::StoreTrace()
{
    // Cleared before anything can fail, so a store that is refused is not tried again at each
    // tick.
    m_storeRequested = false;
    const int s = std::clamp(m_traceSamples, 1, kMaxSamples);
    const bool two = GetSecondInput() >= 0;
    // The steps below work from these copies, since ConvertNew writes the next trace over the live
    // arrays.
    std::copy(m_inputValues, m_inputValues + s, m_storeValues);
    if (two)
        std::copy(m_secondValues, m_secondValues + s, m_storeSecondValues);
    const double interval = GetTimebasePeriodSeconds(m_timebase);
    if (!m_doc->PrepareStore(s, false, false, interval))
        return;
    CdocData& data = m_doc->m_data;
    CdocField* c1 = SensorChannel(data, 0);
    CdocField* c2 = two ? SensorChannel(data, 1) : nullptr;
    // Missing channels are created, channels holding an earlier trace have it kept before new ones
    // are made, and empty channels are used as they are.
    if (!c1 || (two && !c2)) {
        data.SyncSensorFields(false, true, GetInput(), GetSecondInput());
    } else if (c1->HasData() || (c2 && c2->HasData())) {
        if (!data.KeepSensorData()) {
            m_doc->UpdateViews(HINT_CHANNELS_RESET, nullptr);
            zxMessageBox(gumGetString(STR_NO_ROOM_FOR_EARLIER_READINGS));
            // m_enableStore is still set on this path, so the user can make room and press Store
            // again for the trace.
            return;
        }
        data.SyncSensorFields(false, true, GetInput(), GetSecondInput());
    }
    data.AssignColours();
    // Looked up again because the synchronising above may have changed the channel list, and the
    // earlier pointers must not be relied on.
    c1 = SensorChannel(data, 0);
    c2 = two ? SensorChannel(data, 1) : nullptr;
    if (!c1 || (two && !c2)) {
        m_doc->UpdateViews(HINT_CHANNELS_RESET, nullptr);
        return;
    }
    m_enableStore = false;
    data.m_logType = ACTIVITY_SCOPE;
    data.m_logNext = 0;
    data.SetStartNow();
    data.m_dataSource =
        m_doc->m_boxInfo.m_info.m_hardware == BOX_TYPE_SIMULATED ? DATA_SOURCE_SIMULATOR : DATA_SOURCE_LIVE;
    data.SetRecords(s);
    data.m_maxRecords = s;
    data.m_interval = interval;
    data.AddTimeField(true, false);
    CdocFieldKey timeKey;
    if (data.m_fields.FindContent(timeKey, 0, CONTENT_ELAPSED_TIME)) {
        CdocField& time = *timeKey.m_field;
        // In the channel's own unit, as the run's readings would be.
        for (int i = 0; i < s; ++i) {
            // Time starts at 0 with the first sample. With an interval of 0.0005 s and a gain of
            // 1000, sample 3 gets 1.5.
            time.m_samples[i] = float(interval * i) * time.m_gain + time.m_offset;
            time.m_unsmoothed[i] = time.m_samples[i];
        }
        time.m_current = time.m_samples[s - 1];
        time.UpdateDataRange();
    }
    data.m_logNext = s;
    StoreSamples(*c1, m_storeValues, s);
    if (c2)
        StoreSamples(*c2, m_storeSecondValues, s);
    CdocGraph& graph = m_doc->m_graph;
    CdocField* x = graph.GetFieldX();
    const bool recalculated = m_doc->m_calcs.RecalculateIfUses(c1);
    if (recalculated || (c2 && m_doc->m_calcs.RecalculateIfUses(c2))) {
        data.UpdateFits();
    } else {
        // No formula uses the stored channels here, so only their own lines are fitted afresh.
        c1->FitStraightLine(data.m_records, x);
        if (c2)
            c2->FitStraightLine(data.m_records, x);
    }
    graph.ShareScales();
    graph.CompleteAxes();
    m_doc->m_unsavedData = true;
    m_doc->ModifyAndUpdateViews(HINT_SCOPE_STORED, nullptr);
    // Without this feature a run ends with its first stored trace.
    if (!appIsAllowed(FEATURE_SCOPE_CONTINUE))
        m_doc->StopRun();
}
