// The box thread: performs the box state that the manager thread requests,
// through the link operations and the box's per-type operations, publishes
// what it learns and tells the main frame about changes.
#include "devices/manager/xhwBoxThread.h"

#include "devices/box/xhwBox.h"
#include "devices/box/xhwBoxLink.h"
#include "common/gumCommands.h"
#include "common/gumIds.h"
#include "devices/manager/xhwBoxes.h"
#include "devices/manager/xhwLink.h"
#include "transport/zxTime.h"

#include <algorithm>
#include <cmath>
#include <pthread.h>
#include <wx/utils.h>

namespace {

constexpr int kNoReading = 0x20000;
// A pass of a driver that answered within this many microseconds is followed
// by a short sleep, so that the loop does not spin (the simulated logger
// answers at once).
constexpr long kQuickPassMicro = 1000;
constexpr int kQuickPassSleepMs = 5;
constexpr int kMonitorMs = 100;
constexpr int kSearchPeriodMs = 1000;
constexpr int kSearchLimitMs = 120000;

class BoxStates
{
public:
    BoxStates(CxhwBoxThread& thread, CxhwBox& box) : m_thread(thread), m_box(box) {}

    void Run(int state);

private:
    bool Is(int state) { return m_thread.IsState(state, nullptr); }
    void Hold(int state) { m_thread.SleepWhileState(state); }
    void Ack(int state)
    {
        m_box.AckState(state);
        if (CxhwBoxOwner* owner = m_box.GetManager())
            owner->OnBoxAcknowledged();
    }
    // Ends a run or a search that failed: ready (4), the event naming the
    // run, and hold.
    void Fail(int state, int event)
    {
        Ack(BOX_STATE_READY);
        gumPostCommand(event, int(m_box.GetThreadRun()));
        Hold(state);
    }
    // The logger on this link has stopped answering: the manager hears of
    // it before anyone sees the box ready again.
    void NoteLost(int port, const wxString& name)
    {
        if (CxhwBoxOwner* manager = m_box.GetManager(); manager && port != 0)
            manager->NoteLoggerLost(port, name);
    }
    // Waits ms milliseconds while the state stays asked for; the next
    // request ends it at once.
    void WaitFor(int64_t ms, int state);
    void PacePass(const CzxStopWatch& watch);
    // A host-clocked run: waits for the next poll the host clock needs, but
    // polls at least as often as the monitor does (watch runs from the last
    // poll), for the link's check and the live values.
    void WaitForHostPoll(const CzxStopWatch& watch);
    double SamplePeriod() const;
    void StoreAll(int value);

    void Reset();
    void Close();
    void Fetch();
    void Search();
    void Monitor();
    void Sampling();
    void PolledSampling();
    void StreamedSampling();
    void SetupLogging();
    void Scope();
    void Timing();

    CxhwBoxThread& m_thread;
    CxhwBox& m_box;
};

void BoxStates::WaitFor(int64_t ms, int state)
{
    CzxStopWatch watch;
    for (;;) {
        const int64_t left = ms - zxWatchTime(watch);
        if (left <= 0 || !Is(state))
            return;
        m_thread.WaitForRequest(long(left));
    }
}

void BoxStates::PacePass(const CzxStopWatch& watch)
{
    if (watch.TimeInMicro().GetValue() < kQuickPassMicro)
        wxMilliSleep(kQuickPassSleepMs);
}

void BoxStates::WaitForHostPoll(const CzxStopWatch& watch)
{
    bool first = true;
    while (Is(BOX_STATE_SAMPLING)) {
        const int64_t due = m_box.UntilHostPollDue(m_box.GetThreadRun());
        const int64_t left = kMonitorMs - zxWatchTime(watch);
        if (due == 0 || left <= 0) {
            // A rate faster than the logger answers: polls back to back, but
            // never spinning on a logger that answers at once.
            if (first)
                PacePass(watch);
            return;
        }
        first = false;
        // Before the host clock has started (-1) its start wakes this thread.
        m_thread.WaitForRequest(long(due > 0 ? std::min(due, left) : left));
    }
}

double BoxStates::SamplePeriod() const
{
    const CxhwBoxOwner* manager = m_box.GetManager();
    return manager ? manager->GetSamplePeriod() : 0.1;
}

void BoxStates::StoreAll(int value)
{
    int values[CxhwBox::kInputs];
    std::fill(values, values + CxhwBox::kInputs, value);
    m_box.SetRawValues(values);
    m_box.Publish();
}

void BoxStates::Run(int state)
{
    // The number of the run the request belongs to (0 for the other states):
    // what the state puts and the failure it reports are that run's.
    m_box.SetThreadRun(m_box.GetTakenTag());
    switch (state) {
    case BOX_STATE_RESET: Reset(); break;
    case BOX_STATE_SEARCH: Search(); break;
    case BOX_STATE_CONNECT: Monitor(); break;
    case BOX_STATE_SAMPLING: Sampling(); break;
    case BOX_STATE_SETUP_LOGGING: SetupLogging(); break;
    case BOX_STATE_TIMING: Timing(); break;
    case BOX_STATE_SCOPE: Scope(); break;
    case BOX_STATE_FETCH: Fetch(); break;
    case BOX_STATE_CLOSE: Close(); break;
    default:
        // No handler (4, 7 or an unknown state): wait for another request
        // rather than asking again at once.
        Hold(state);
        break;
    }
}

void BoxStates::Reset()
{
    xhwResetAndClose(m_box);
    Ack(BOX_STATE_RESET);
    Hold(BOX_STATE_RESET);
}

void BoxStates::Close()
{
    xhwCloseLink(m_box);
    Ack(BOX_STATE_CLOSE);
    Hold(BOX_STATE_CLOSE);
}

void BoxStates::Fetch()
{
    // Before the acknowledgement, as every run: the request closed them.
    m_box.OpenQueuesForRun();
    Ack(BOX_STATE_FETCH);
    m_box.FetchFile(m_box.m_fetch.GetFetchNumber());
    Hold(BOX_STATE_FETCH);
}

void BoxStates::Search()
{
    // The sensors plugged in now are read and published before the search
    // is acknowledged: a run on stopped readings waits for it, and takes
    // what it finds. A logger that does not answer publishes nothing (its
    // identity would go out without the sensors a reset cleared, and the run
    // would pair with none): it is given up, and the manager searches every
    // link for it again, where it may have been plugged back.
    const int port = m_box.m_linkKind;
    const wxString name = m_box.m_linkName;
    if (!xhwRecheckSensors(m_box)) {
        NoteLost(port, name);
        Fail(BOX_STATE_SEARCH, ID_EVT_BOX_CHANGED);
        return;
    }
    m_box.Publish();
    Ack(BOX_STATE_SEARCH);
    CzxStopWatch watch;
    int64_t lastCheck = 0;
    while (Is(BOX_STATE_SEARCH)) {
        const int64_t now = zxWatchTime(watch);
        if (zxTimeDiff(now, lastCheck) > kSearchPeriodMs) {
            lastCheck = now;
            if (!xhwIsLinkOpen(m_box, true, true)) {
                NoteLost(port, name);
                Fail(BOX_STATE_SEARCH, ID_EVT_BOX_CHANGED);
                return;
            }
        }
        if (zxTimeDiff(zxWatchTime(watch), 0) > kSearchLimitMs) {
            xhwCloseLink(m_box);
            Hold(BOX_STATE_SEARCH);
            return;
        }
        // Asleep until the next check, or the next request.
        WaitFor(kSearchPeriodMs + 1 - zxTimeDiff(zxWatchTime(watch), lastCheck), BOX_STATE_SEARCH);
    }
}

void BoxStates::Monitor()
{
    Ack(BOX_STATE_CONNECT);
    const bool identified = xhwConnect(m_box);
    m_box.NoteFoundLink(identified);
    m_box.Publish();
    if (!identified) {
        Ack(BOX_STATE_READY);
        gumPostCommand(ID_EVT_BOX_CHANGED, 0);
        Hold(BOX_STATE_CONNECT);
        return;
    }
    Ack(BOX_STATE_MONITOR);
    gumPostCommand(ID_EVT_BOX_CHANGED, 0);
    const int port = m_box.m_linkKind;
    const wxString name = m_box.m_linkName;

    bool firstPass = true;
    while (Is(BOX_STATE_CONNECT)) {
        if (!firstPass) {
            // One wait, not many short ones: the monitor runs all the time a
            // logger is attached and idle.
            WaitFor(kMonitorMs, BOX_STATE_CONNECT);
            if (!Is(BOX_STATE_CONNECT))
                break;
        }
        firstPass = false;
        {
            wxMutexLocker lock(m_box.m_sampleMutex);
            m_box.m_info.m_changed = false;
            for (int i = 0; i < CxhwBox::kInputs; ++i) {
                CxhwSensor& sensor = m_box.m_sensors[i];
                sensor.m_changedId = false;
                sensor.m_changedCal = false;
                sensor.m_changedEnable = false;
                sensor.m_changedRaw = false;
            }
        }
        // The reset publishes the empty description: only once the manager
        // no longer counts the logger as answering, else a match taken
        // meanwhile pairs with no sensors instead of waiting for the logger
        // sought.
        if (!xhwRecheckLink(m_box, [&] {
                NoteLost(port, name);
                Ack(BOX_STATE_READY);
            })) {
            gumPostCommand(ID_EVT_BOX_CHANGED, 0);
            Hold(BOX_STATE_CONNECT);
            return;
        }
        bool changed = m_box.Publish();
        {
            wxMutexLocker lock(m_box.m_sampleMutex);
            changed = changed || m_box.m_info.m_changed;
            for (int i = 0; i < CxhwBox::kInputs; ++i) {
                const CxhwSensor& sensor = m_box.m_sensors[i];
                changed = changed || sensor.m_changedId || sensor.m_changedCal
                          || sensor.m_changedEnable || sensor.m_changedRaw;
            }
        }
        if (changed)
            gumPostCommand(ID_EVT_BOX_CHANGED, 0);
    }
    m_box.SwitchOutputsOff();
}

void BoxStates::Sampling()
{
    if (xhwStreamsOwnReadings(m_box.m_info, m_box.m_linkKind))
        StreamedSampling();
    else
        PolledSampling();
}

void BoxStates::PolledSampling()
{
    int values[CxhwBox::kInputs] = {0, 0, 0, 0, 0, 0};
    StoreAll(0);
    bool ok = xhwIsLinkOpen(m_box, true, false) && m_box.StartPolling(values);
    m_box.SetRawValues(values);
    m_box.Publish();
    m_box.OpenQueuesForRun();
    if (!ok) {
        m_box.StopPolling();
        Fail(BOX_STATE_SAMPLING, ID_EVT_LINK_BROKEN);
        return;
    }
    // A logger that samples on its own is paced here by its polls; the host
    // clock of the manager thread paces the others.
    const bool paced = m_box.AnyModeFlag();
    m_box.AckSampling(paced);

    int64_t polls = 0;
    int64_t pushed = 0;
    if (paced) {
        polls = pushed = 1;
        m_box.PushHostSample(1, true);
    }
    while (Is(BOX_STATE_SAMPLING)) {
        CzxStopWatch watch;
        ok = m_box.Poll(values);
        if (!ok) {
            // The cleared values of a failed poll are no reading: the host
            // clock must not queue them. What the logger's last answer
            // covers is queued before the failure is told, so that the
            // document takes it before it stops the run.
            if (!paced)
                m_box.PushAnsweredSamples(m_box.GetThreadRun());
            m_box.StopPolling();
            Fail(BOX_STATE_SAMPLING, ID_EVT_LINK_BROKEN);
            return;
        }
        m_box.SetRawValues(values);
        m_box.Publish();
        // Once published: the host clock this wakes takes the box lock at
        // once, which the publication holds.
        if (!paced)
            m_box.NoteAnswer();
        if (paced) {
            const float ratio = float(SamplePeriod()) / float(m_box.m_run.m_deviceInterval);
            // A ratio that is not positive would never stop pushing.
            if (ratio > 0.0f && std::isfinite(ratio)) {
                while (float(polls) >= std::floor(float(pushed) * ratio + 0.5f)) {
                    m_box.PushHostSample(1, false);
                    ++pushed;
                }
            }
            ++polls;
            PacePass(watch);
        } else {
            // Each reading needs one answer at or after its time: polling
            // faster only wakes the threads and the logger's link.
            WaitForHostPoll(watch);
        }
    }
    m_box.StopPolling();
}

void BoxStates::StreamedSampling()
{
    constexpr int kMaxReadings = 20;
    int buffer[kMaxReadings * CxhwBox::kInputs];
    std::fill(std::begin(buffer), std::end(buffer), kNoReading);
    m_box.Publish();
    const double period = SamplePeriod();
    bool ok = xhwIsLinkOpen(m_box, true, false) && m_box.StartStream(period);
    m_box.SetRawValues(buffer);
    m_box.Publish();
    m_box.OpenQueuesForRun();

    const int step = std::max(1, int(std::floor(period * 1000.0 + 0.5)));
    const CxhwBoxOwner* manager = m_box.GetManager();
    int64_t t = zxWrapTime((manager ? zxWatchTime(manager->GetClock()) : 0) + 1);
    if (!ok) {
        m_box.StopStream();
        Fail(BOX_STATE_SAMPLING, ID_EVT_LINK_BROKEN);
        return;
    }
    m_box.AckSampling(true);
    bool first = true;
    while (Is(BOX_STATE_SAMPLING)) {
        int count = 0;
        if (!m_box.ReadStream(buffer, count, kMaxReadings, int(t), step)) {
            m_box.StopStream();
            Fail(BOX_STATE_SAMPLING, ID_EVT_LINK_BROKEN);
            return;
        }
        if (count <= 0) {
            wxMilliSleep(30);
            continue;
        }
        for (int i = 0; i < count; ++i) {
            m_box.SetRawValues(buffer + i * CxhwBox::kInputs);
            m_box.PushHostSample(1, first);
            first = false;
            t = zxWrapTime(t + step);
        }
        m_box.Publish();
        wxMilliSleep(std::max(1, 20 / count));
    }
    m_box.StopStream();
}

void BoxStates::SetupLogging()
{
    int values[CxhwBox::kInputs];
    std::fill(values, values + CxhwBox::kInputs, kNoReading);
    StoreAll(kNoReading);
    bool ok = xhwIsLinkOpen(m_box, true, false) && m_box.StartSetupLogging();
    m_box.SetRawValues(values);
    m_box.Publish();
    m_box.OpenQueuesForRun();
    if (!ok) {
        m_box.StopSetupLogging();
        xhwCloseLink(m_box);
        Fail(BOX_STATE_SETUP_LOGGING, ID_EVT_LINK_BROKEN);
        return;
    }
    Ack(BOX_STATE_SETUP_LOGGING);
    int64_t received = 0;
    int64_t pushed = 0;
    bool first = true;
    while (Is(BOX_STATE_SETUP_LOGGING)) {
        CzxStopWatch watch;
        bool got = false;
        if (!m_box.ReadSetupLogging(values, got)) {
            m_box.StopSetupLogging();
            xhwCloseLink(m_box);
            Fail(BOX_STATE_SETUP_LOGGING, ID_EVT_LINK_BROKEN);
            return;
        }
        if (got) {
            m_box.SetRawValues(values);
            m_box.Publish();
            if (m_box.AnyModeFlag() && m_box.m_run.m_deviceIntervalUs > 0) {
                const double p = std::floor(SamplePeriod() * 1000000.0 + 0.5);
                const double interval = double(m_box.m_run.m_deviceIntervalUs);
                while (double(received) >= std::floor(double(pushed) * p / interval + 0.5)) {
                    m_box.PushHostSample(1, first);
                    first = false;
                    ++pushed;
                }
            }
            ++received;
            if (double(received) >= m_box.m_run.m_readingsToTake) {
                // The run is complete: no event, no ready state.
                m_box.StopSetupLogging();
                Hold(BOX_STATE_SETUP_LOGGING);
                return;
            }
        }
        PacePass(watch);
    }
    m_box.StopSetupLogging();
}

void BoxStates::Scope()
{
    StoreAll(kNoReading);
    // The start serves the captures asked for so far: it reads the newest
    // setting and arms a fresh trace. Later ones are served by the loop.
    const int served = m_box.GetScopeRequests();
    bool ok = xhwIsLinkOpen(m_box, true, false) && m_box.StartScope();
    StoreAll(kNoReading);
    m_box.OpenQueuesForRun();
    if (!ok) {
        m_box.StopScope();
        Fail(BOX_STATE_SCOPE, ID_EVT_LINK_BROKEN);
        return;
    }
    m_box.TakeScopeRequests(served);
    Ack(BOX_STATE_SCOPE);
    int values[CxhwBox::kScopeValues];
    while (Is(BOX_STATE_SCOPE)) {
        if (m_box.IsScopePending()) {
            // Each capture is a run of its own: the trace before is dropped.
            m_box.OpenQueuesForRun();
            ok = m_box.CaptureScope();
            m_box.TakeScopeRequest();
            if (ok)
                wxMilliSleep(3);
        } else {
            int count = 0;
            ok = m_box.ReadScope(values, count);
            if (ok) {
                m_box.PutSamples(values, uint32_t(count));
                if (count < 100)
                    wxMilliSleep(3);
            }
        }
        if (!ok) {
            m_box.StopScope();
            Fail(BOX_STATE_SCOPE, ID_EVT_LINK_BROKEN);
            return;
        }
    }
    m_box.StopScope();
}

void BoxStates::Timing()
{
    StoreAll(kNoReading);
    m_box.OpenQueuesForRun();
    if (xhwIsLinkOpen(m_box, true, true) && m_box.StartTiming()) {
        Ack(BOX_STATE_TIMING);
        while (Is(BOX_STATE_TIMING)) {
            CzxStopWatch watch;
            if (!m_box.ReadTiming()) {
                m_box.StopTiming();
                Fail(BOX_STATE_TIMING, ID_EVT_LINK_BROKEN);
                return;
            }
            PacePass(watch);
        }
        m_box.StopTiming();
        return;
    }
    m_box.StopTiming();
    Fail(BOX_STATE_TIMING, ID_EVT_LINK_BROKEN);
}

} // namespace

wxThread::ExitCode CxhwBoxThread::Entry()
{
    // Named for the system's tools (top, perf) and the tests.
    ::pthread_setname_np(::pthread_self(), kName);
    CxhwBox& box = static_cast<CxhwBox&>(*GetManager());
    BoxStates states(*this, box);
    bool skip = true;
    if (CheckState(&skip)) {
        for (;;) {
            if (!skip)
                states.Run(box.GetTakenState());
            if (!CheckState(&skip))
                break;
        }
    }
    box.AckState(zxTHREAD_STOP);
    return nullptr;
}
