// The timing part's run: gate events, measurements, results and the rows
// they fill.
#include "document/docTiming.h"

#include "common/gumResCore.h"
#include "common/gumStringIds.h"
#include "data/docNoValue.h"
#include "document/docDoc.h"
#include "devices/manager/xhwBoxes.h"
#include "devices/buffers/xutTimerFIFO.h"

#include <algorithm>
#include <cmath>
#include <wx/intl.h>

namespace {

// Bounds the per-input arrays and the gate bits, where input i has bit 1 << i.
constexpr int kInputs = 6;

bool ValidInput(int input)
{
    return input >= 0 && input < kInputs;
}

// A result in the channel's terms, rounded once into its float.
float Scaled(const CdocFieldHdr& field, double x)
{
    // The marker must be caught before scaling, or gain and offset would turn it into a number
    // that looks like a result. Otherwise 0.25 with a gain of 1000 becomes 250.
    if (x == double(DOC_NO_VALUE))
        return DOC_NO_VALUE;
    return docFiniteOrNoValue(x * double(field.m_gain) + double(field.m_offset));
}

} // namespace

CdocTiming::CdocTiming()
{
    ClearState();
}

void CdocTiming::ClearState()
{
    // The first event after this gives only the resting state of the gates and is not timed.
    m_waitingForStart = true;
    m_eventsNeeded = 0;
    m_sameInput = false;
    m_detectLeading = false;
    m_distance = 1.0;
    m_stateStart = 0;
    m_stateLast = 0;
    m_elapsedTimeToLastEvent = 0;
    m_pendingTicks = 0;
    m_elapsedTime = 0.0;
    m_eventTicks = 0;
    m_eventState = 0;
    m_eventEdge = 0;
    m_eventDifferent = 0;
    m_eventLeading = m_entering = 0;
    m_eventTrailing = m_leaving = 0;
    m_event2ndEdge = m_closing = 0;
    m_unclaimed = 0;
    m_nextDelta = 0;
    m_input = 0;
    m_inputBit = 0;
    m_betweenTriggerSocket = 0;
    m_betweenTriggerBit = 0;
    // A negative time means not known: StoreRow writes no value for it, whereas 0 would pass as a
    // measured time.
    std::fill(std::begin(m_delta), std::end(m_delta), -1.0);
    m_singleSocket = 0;
    m_singleBit = 1;
    std::fill(std::begin(m_eachRow), std::end(m_eachRow), 0);
    ClearMeasurements();
    std::fill(std::begin(m_cardCount), std::end(m_cardCount), 0);
    m_stateText = gumGetString(STR_WAITING);
}

void CdocTiming::Reset()
{
    ClearState();
    // Timers go even when there is no document, so none can outlast the run that started it.
    m_timers.DeleteAll();
    if (!m_doc)
        return;
    float distance = 1.0f;
    // Replaces the defaults set by ClearState with those of the chosen setup, so it has to come
    // after that call.
    m_doc->m_setup.GetTimingGeometry(m_eventsNeeded, m_sameInput, m_detectLeading, distance);
    m_distance = distance;
}

// ---- Small operations ----------------------------------------------------

bool CdocTiming::HasGateInput(int mask) const
{
    return m_doc && (m_doc->m_boxInfo.m_boxTimingIdentify & mask) != 0;
}

bool CdocTiming::IsGateBit(int input) const
{
    // The range is tested first, which keeps the shift within the six gate bits.
    return ValidInput(input) && HasGateInput(1 << input);
}

void CdocTiming::SetPending(uint64_t ticks)
{
    // The file keeps the low 32 bits; the running times keep all 64, or a
    // fast logger's display would start again from 0 every hour or so.
    m_nextDelta = int32_t(uint32_t(ticks));
    m_pendingTicks = ticks;
    // The pending ticks are added to the total of the last event and never into it. Each tick can
    // therefore replace them with a newer count without counting time twice.
    m_elapsedTime = TicksToSeconds(m_elapsedTimeToLastEvent + m_pendingTicks);
    // The timers are handed this object, so its own pending fields have to be up to date first.
    m_timers.SetPendingAll(*this);
}

double CdocTiming::TicksToSeconds(uint64_t ticks) const
{
    // A description read from a file may carry no tick rate.
    const double perSecond = m_doc ? m_doc->m_boxInfo.m_boxTimingTicksPerSecond : 0.0;
    return perSecond > 0.0 ? double(ticks) / perSecond : 0.0;
}

void CdocTiming::ClearMeasurements()
{
    // The value and its ready flag are cleared together, since StoreRow uses the flag to tell a
    // new result from a cell to be kept.
    std::fill(std::begin(m_measurement), std::end(m_measurement), double(DOC_NO_VALUE));
    std::fill(std::begin(m_measurementReady), std::end(m_measurementReady), false);
}

bool CdocTiming::AllMeasurementsReady() const
{
    for (int i = 0; i < kInputs; ++i)
        if (IsGateBit(i) && !m_measurementReady[i])
            return false;
    return true;
}

bool CdocTiming::HasEventsFor(int input) const
{
    if (!m_doc || !ValidInput(input))
        return false;
    int needed = 0;
    // Asks the setup whether a measurement can still begin at this input's present card count. The
    // number of events it fills in is not needed here.
    return m_doc->m_setup.HasEventsFor(needed, m_cardCount[input], m_sameInput, m_detectLeading);
}

// ---- Tick and events -----------------------------------------------------

void CdocTiming::Tick()
{
    if (!m_doc)
        return;
    CdocDoc& doc = *m_doc;
    CxutTimerStatus status;
    CxutTimerEvent events[kEventsPerTick];
    int count = 0;
    // The count is held to the size of the local array, whatever the logger reports. Without a
    // logger it stays 0, and the display is still updated.
    if (CxhwBoxes* boxes = xhwGetBoxes())
        count = std::clamp(boxes->GetTimingEvents(status, events, kEventsPerTick), 0, kEventsPerTick);
    for (int i = 0; i < count; ++i)
        ProcessEvent(events[i]);
    // Comes after the events, because each event sets the pending ticks to 0 and would wipe a
    // count set earlier. Before the first event there is nothing to count from.
    if (!m_waitingForStart)
        SetPending(status.Ticks);
    m_stateText = m_timers.HasOpen(*this) ? wxString(_("Timing")) : gumGetString(STR_WAITING);

    CdocData& data = doc.m_data;
    if (data.m_records > 0) {
        bool changed = false;
        for (int i = 0; i < data.m_fields.GetCount(); ++i) {
            CdocField& field = *data.m_fields.GetAt(i);
            if (!field.m_dataRange.IsSet())
                continue;
            // The comparison has to be made before m_now is overwritten below. Channels without a
            // data range keep their scales.
            changed = changed || field.m_now != field.m_dataRange;
            field.m_cal = field.m_dataRange;
            field.m_def = field.m_dataRange;
            field.m_now = field.m_dataRange;
        }
        if (doc.m_graph.ShareScales())
            changed = true;
        if (changed)
            doc.UpdateViews(HINT_SCALES, nullptr);
    }
    doc.UpdateViews(HINT_NEW_DATA, nullptr);
    // StopRun, not Stop: Stop ticks the run once more itself.
    if (doc.m_state == DOC_STATE_RUNNING && data.m_logNext >= data.m_maxRecords)
        doc.StopRun();
}

void CdocTiming::ProcessEvent(const CxutTimerEvent& event)
{
    const int state = event.States;
    // The first event has no earlier state to compare with. It becomes both the resting state and
    // the last state, and its ticks are left out of the elapsed time.
    if (m_waitingForStart) {
        m_waitingForStart = false;
        m_stateStart = state;
        m_stateLast = state;
        return;
    }
    m_eventTicks = event.Ticks;
    m_eventState = state;
    m_elapsedTimeToLastEvent += event.Ticks;
    m_pendingTicks = 0;
    m_elapsedTime = TicksToSeconds(m_elapsedTimeToLastEvent);

    // Bits that differ from the resting state mark gates that are now blocked or cleared compared
    // with the start, so the code does not depend on which level means idle.
    m_eventDifferent = m_eventState ^ m_stateStart;
    m_eventEdge = m_eventState ^ m_stateLast;
    // A bit that has just changed and now differs from rest is entering; one that has just changed
    // back is leaving. With bit 0 resting at 1, the change to 0 is a leading edge and the return
    // to 1 a trailing one.
    m_eventLeading = m_entering = m_eventEdge & m_eventDifferent;
    m_eventTrailing = m_leaving = m_eventEdge & ~m_eventDifferent;
    m_event2ndEdge = m_closing = m_detectLeading ? m_eventLeading : m_eventTrailing;
    // All bits start as unclaimed for this event. One that is cleared while the timers advance
    // keeps the loop below from starting another timer on that input.
    m_unclaimed = ~0;

    // Running timers advance before new ones are added, so a timer is not advanced by the event
    // that starts it.
    const bool complete = m_timers.AdvanceAll(*this) != nullptr;
    m_stateLast = m_eventState;
    if (complete) {
        const int measurement = m_doc ? m_doc->m_setup.m_measurement : 0;
        const bool manual = m_doc && m_doc->m_setup.m_manualCalculation;
        // Manual calculation stores the bare times. Time difference and period are times already,
        // so they take the ordinary result path even then.
        if (manual && measurement != MEASUREMENT_TIME_DIFFERENCE && measurement != MEASUREMENT_SHM_PERIOD)
            StoreCompleteTimes();
        else
            StoreResults();
    }

    for (int i = 0; i < kInputs; ++i) {
        m_input = i;
        m_inputBit = 1 << i;
        if (!IsGateBit(i) || (m_eventLeading & m_inputBit) == 0)
            continue;
        // Asked before the card count moves on, so the answer is for the bar now entering. The
        // count then advances even if no timer starts, which keeps it in step with the card.
        const bool fits = HasEventsFor(i);
        const int modulus = m_doc ? std::max({m_doc->m_setup.m_barsTotal, m_doc->m_setup.m_bars, 1}) : 1;
        // The 1 guards against a remainder by zero. With a total of 4 bars the count runs 0, 1, 2,
        // 3 and back to 0, and the wider type keeps the addition from overflowing.
        m_cardCount[i] = int((int64_t(m_cardCount[i]) + 1) % modulus);
        if (!fits || (m_unclaimed & m_inputBit) == 0)
            continue;
        if (CdocTimer* timer = m_timers.AddTimer())
            timer->Start(*this);
    }
    // Leaves the current input one past the last, which ValidInput rejects, so nothing later
    // mistakes input 5 for the one being handled.
    m_input = kInputs;
    m_inputBit = 1 << kInputs;
}

// ---- Results -------------------------------------------------------------

void CdocTiming::GetTimes(const CdocTimer* timer, double& x, double& y, double& z) const
{
    // Stays at -1 for each interval that has not begun, which the callers can tell apart from a
    // time of 0.
    x = y = z = -1.0;
    if (!timer)
        return;
    const uint64_t* t = timer->m_times;
    const uint64_t p = timer->m_pendingTicks;
    const uint64_t s = timer->m_sinceLastTicks;
    const int n = timer->m_count;
    const int measurement = m_doc ? m_doc->m_setup.m_measurement : 0;
    // With passages of 3, 4 and 3 ticks and gaps of 10, the last case gives 3 + 2 * (10 + 4 + 10)
    // + 3 = 54 halves, or 27 ticks. Earlier cases count the open interval in, so the display grows
    // while timing.
    if (measurement == MEASUREMENT_SHM_PERIOD) {
        // From the middle of the first passage to the middle of the third,
        // counted in half ticks: a passage of an odd number of ticks has
        // its middle between two.
        uint64_t halves = 0;
        switch (n) {
        case 0: halves = p + s; break;
        case 1: halves = t[0] + 2 * (s + p); break;
        case 2: halves = t[0] + 2 * (t[1] + s + p); break;
        case 3: halves = t[0] + 2 * (t[1] + t[2] + s + p); break;
        case 4: halves = t[0] + 2 * (t[1] + t[2] + t[3]) + p + s; break;
        default: halves = t[0] + 2 * (t[1] + t[2] + t[3]) + t[4]; break;
        }
        x = TicksToSeconds(halves) / 2.0;
        return;
    }
    // The count says how many intervals are closed. The next one shows its running time, p + s, so
    // with one closed x is final and y still grows.
    switch (n) {
    case 0: x = TicksToSeconds(p + s); break;
    case 1:
        x = TicksToSeconds(t[0]);
        y = TicksToSeconds(p + s);
        break;
    case 2:
        x = TicksToSeconds(t[0]);
        y = TicksToSeconds(t[1]);
        z = TicksToSeconds(p + s);
        break;
    default:
        x = TicksToSeconds(t[0]);
        y = TicksToSeconds(t[1]);
        z = TicksToSeconds(t[2]);
        break;
    }
}

double CdocTiming::CalculateResult(const CdocTimer* timer) const
{
    if (!timer)
        return DOC_NO_VALUE;
    double x = 0.0, y = 0.0, z = 0.0;
    GetTimes(timer, x, y, z);
    const double d = m_distance;
    const int measurement = m_doc ? m_doc->m_setup.m_measurement : 0;
    switch (measurement) {
    case MEASUREMENT_SPEED:
    // A distance of 10 and a time of 0.5 give 0.2. A time of 0 or -1 gives no value, which also
    // avoids the division by zero.
    case MEASUREMENT_VELOCITY: return x > 0.0 ? float(d / x / 100.0) : DOC_NO_VALUE;
    case MEASUREMENT_ACCELERATION: {
        // An unfinished measurement has z at -1 and stops here.
        if (!(x > 0.0 && z > 0.0))
            return DOC_NO_VALUE;
        // The two speeds are averages over the first and third intervals, so the time between them
        // runs from middle to middle. With d 10, x 0.1, y 0.425 and z 0.05 the speeds are 1 and 2,
        // c is 0.5 and the result 2.
        const float c = float(0.5 * x + y + 0.5 * z);
        if (!(c > 0.0f))
            return DOC_NO_VALUE;
        const float u = float(d / x / 100.0);
        const float w = float(d / z / 100.0);
        return (w - u) / c;
    }
    case MEASUREMENT_KINETIC_ENERGY:
    case MEASUREMENT_MOMENTUM: {
        if (!(x > 0.0))
            return DOC_NO_VALUE;
        const float v = float(d / x / 100.0);
        // The mass is looked up by the input the timer ran on, so each gate can have its own.
        const float m = m_doc->m_setup.GetMass(timer->m_input);
        if (measurement == MEASUREMENT_MOMENTUM)
            return m * v;
        return float(0.5 * v * v * m);
    }
    // A time past about 128 s holds more places than a float: it stays in
    // double until it is stored or shown.
    default: return x >= 0.0 ? x : double(DOC_NO_VALUE);
    }
}

// ---- Rows ----------------------------------------------------------------

void CdocTiming::StoreMeasurement(bool store, bool advance)
{
    if (!m_doc)
        return;
    const int i = m_doc->m_data.m_logNext;
    // StoreRow runs in any case, as it also brings the current values up to date. The position
    // moves only when a row was really written.
    if (StoreRow(i, store, false) && store && advance)
        m_doc->m_data.m_logNext = i + 1;
}

// Fills the current value of each channel for row i, runs the formulas and, if store is set,
// writes the row. With keep set, sensor cells of an existing row stay unless their input has a new
// result.
bool CdocTiming::StoreRow(int i, bool store, bool keep)
{
    if (!m_doc)
        return false;
    CdocDoc& doc = *m_doc;
    CdocData& data = doc.m_data;
    // Never past the store, nor past a channel's samples.
    if (i < 0 || i >= data.m_maxRecords || i >= DOC_MAX_SAMPLES)
        return false;
    const int records = std::clamp(data.m_records, 0, DOC_MAX_SAMPLES);
    for (int k = 0; k < data.m_fields.GetCount(); ++k) {
        CdocField& field = *data.m_fields.GetAt(k);
        switch (field.m_content) {
        // Readings are numbered from 1, so row 0 shows 1 before gain and offset.
        case CONTENT_READING: field.m_current = field.m_gain * float(i + 1) + field.m_offset; break;
        case CONTENT_ELAPSED_TIME: field.m_current = field.GetTimeValue(m_elapsedTime); break;
        case CONTENT_SENSOR:
            if (keep && i < records && !(ValidInput(field.m_socket) && m_measurementReady[field.m_socket]))
                field.m_current = field.m_samples[i];
            else
                field.m_current =
                    ValidInput(field.m_socket) ? Scaled(field, m_measurement[field.m_socket]) : DOC_NO_VALUE;
            break;
        case CONTENT_TIMING: {
            const bool known = field.m_socket >= 0 && field.m_socket < 3 && m_delta[field.m_socket] >= 0.0;
            field.m_current = known ? Scaled(field, m_delta[field.m_socket]) : DOC_NO_VALUE;
            break;
        }
        case CONTENT_MANUAL:
            if (i < records) {
                const float x = field.m_samples[i];
                // A value already in the row wins. An empty cell takes the present manual value
                // only if the channel allows that.
                field.m_current = !docIsNoValue(x) ? x : field.m_manualLogOverNull ? field.m_manual : DOC_NO_VALUE;
            } else {
                field.m_current = field.m_manual;
            }
            break;
        default:
            // Relies on the order of the content codes: those above CONTENT_STORED_TIMING belong
            // to formulas, and the others not named here keep what the row already holds.
            if (field.m_content > CONTENT_STORED_TIMING)
                break; // formula channels: set by the formulas below
            field.m_current = i < records ? field.m_samples[i] : DOC_NO_VALUE;
            break;
        }
    }
    // Has to follow the loop, since formulas may use the current value of any channel set there.
    doc.m_calcs.CalculateLatest();
    if (!store)
        return true;
    doc.m_calcs.KeepPrevious();
    for (int k = 0; k < data.m_fields.GetCount(); ++k) {
        CdocField& field = *data.m_fields.GetAt(k);
        const float x = docFiniteOrNoValue(field.m_current);
        field.m_samples[i] = x;
        field.m_unsmoothed[i] = x;
        field.m_dataRange.Extend(x);
    }
    // Refilling an earlier row leaves the number of records as it is.
    if (i >= data.m_records)
        data.SetRecords(i + 1);
    int row = i;
    // The pointer is to a local variable, so a view may use the row number during this call but
    // must not keep the pointer.
    doc.ModifyAndUpdateViews(HINT_SAMPLE_UPDATED, &row);
    doc.RequestAutoScroll(i);
    return true;
}

// Collects at most one finished result per input for the row being built. A second result for the
// same input stays unfinished and goes into a later row.
bool CdocTiming::TakeRowResults()
{
    bool taken = false;
    for (int k = 0; k < m_timers.GetCount(); ++k) {
        CdocTimer* timer = m_timers.GetAt(k);
        if (timer->m_finished || !timer->IsComplete(*this) || !ValidInput(timer->m_input) ||
            m_measurementReady[timer->m_input])
            continue;
        m_measurementReady[timer->m_input] = true;
        m_measurement[timer->m_input] = CalculateResult(timer);
        timer->m_finished = true;
        taken = true;
    }
    return taken;
}

void CdocTiming::StoreResults()
{
    const int sensor = m_doc ? m_doc->m_setup.m_timingSensor : TIMING_SENSOR_ANY;
    if (sensor == TIMING_SENSOR_FROM_TO)
        StoreResultsBetween();
    else if (sensor == TIMING_SENSOR_EACH)
        StoreResultsAtEach();
    else
        StoreResultsAtAny();
}

void CdocTiming::StoreResultsBetween()
{
    // Each complete timer gets a row of its own, with the result in the one socket that stands for
    // the pair of gates.
    for (int k = 0; k < m_timers.GetCount(); ++k) {
        CdocTimer* timer = m_timers.GetAt(k);
        if (timer->m_finished || !timer->IsComplete(*this))
            continue;
        if (ValidInput(m_singleSocket))
            m_measurement[m_singleSocket] = CalculateResult(timer);
        timer->m_finished = true;
        StoreMeasurement(true, true);
    }
    // Removal waits until the loop is over, so that the index k keeps pointing at the right timer.
    m_timers.RemoveFinished();
}

void CdocTiming::StoreResultsAtEach()
{
    if (!m_doc)
        return;
    CdocData& data = m_doc->m_data;
    // Row n holds each input's n-th result, stored as it comes: an input that
    // reports less often, or never, holds back no other, and its cells wait
    // for it. A deleted row is filled again.
    for (int k = 0; k < m_timers.GetCount(); ++k) {
        CdocTimer* timer = m_timers.GetAt(k);
        const int input = timer->m_input;
        if (timer->m_finished || !timer->IsComplete(*this) || !ValidInput(input))
            continue;
        // An input's row number may lie past the end after rows were deleted. With m_eachRow at 5
        // and m_logNext at 3, the result goes into row 3.
        const int row = std::clamp(m_eachRow[input], 0, std::max(data.m_logNext, 0));
        // Only this input may be marked ready while its row is stored. A flag left from another
        // timer would make StoreRow overwrite that input's cell.
        ClearMeasurements();
        m_measurementReady[input] = true;
        m_measurement[input] = CalculateResult(timer);
        timer->m_finished = true;
        // When the row cannot be stored the input's position stays put, but the timer is already
        // finished and will be removed.
        if (!StoreRow(row, true, true))
            continue;
        m_eachRow[input] = row + 1;
        // An input that lags behind fills an earlier row, and the log position must not move back
        // for it. If input 0 has four rows, the first result of input 1 goes into row 0 and the
        // position stays at 4.
        data.m_logNext = std::max(data.m_logNext, row + 1);
    }
    ClearMeasurements();
    m_timers.RemoveFinished();
}

void CdocTiming::StoreResultsAtAny()
{
    // Each pass that stores a row finishes at least one timer, so the loop ends. Results from
    // inputs 0, 1 and 0 again make two rows: the first two together, then the last.
    for (;;) {
        ClearMeasurements();
        if (m_timers.GetCount() == 0 || !TakeRowResults())
            break;
        StoreMeasurement(true, true);
        m_timers.RemoveFinished();
    }
}

void CdocTiming::StoreCompleteTimes()
{
    for (int k = 0; k < m_timers.GetCount(); ++k) {
        CdocTimer* timer = m_timers.GetAt(k);
        // Goes by the number of closed intervals rather than by a result, because here the user
        // works the result out from the times.
        if (timer->m_finished || timer->m_count < m_eventsNeeded)
            continue;
        timer->m_finished = true;
        GetTimes(timer, m_delta[0], m_delta[1], m_delta[2]);
        // Past its own events a complete measurement measured nothing (the
        // result channels of an earlier kind of run stay): no value there,
        // not the time since its last event.
        for (int k = std::max(m_eventsNeeded, 0); k < 3; ++k)
            m_delta[k] = -1.0;
        // Stored inside the loop because the next complete timer reuses the same three m_delta
        // values.
        StoreMeasurement(true, true);
    }
    m_timers.RemoveFinished();
}
