#include "devices/manager/xhwBoxes.h"

#include "devices/manager/xhwBoxThread.h"
#include "devices/manager/xhwDriverChoice.h"
#include "devices/manager/xhwLink.h"
#include "transport/zxWaitBox.h"

#include <algorithm>
#include <wx/intl.h>
#include <wx/utils.h>

namespace {

std::atomic<CxhwBoxes*> g_boxes{nullptr};

} // namespace

CxhwBoxes* xhwGetBoxes() { return g_boxes; }

CxhwBoxes::CxhwBoxes() : m_box(xhwGetFamilies())
{
    m_box.SetManager(this);
    g_boxes = this;
}

CxhwBoxes::~CxhwBoxes()
{
    CxhwBoxes* self = this;
    g_boxes.compare_exchange_strong(self, nullptr);
}

bool CxhwBoxes::Start(CzxThread* thread, int priority)
{
    if (!thread)
        thread = new CxhwBoxesThread; // joined and freed by the manager once it ends
    return CzxThreadMgr::Start(thread, priority);
}

bool CxhwBoxes::StartThreads()
{
    if (m_threadsStarted)
        return true;
    if (!Start(nullptr, 50))
        return false;
    if (!m_box.Start(new CxhwBoxThread, 50)) {
        Stop();
        return false;
    }
    m_threadsStarted = true;
    return true;
}

bool CxhwBoxes::StopThreads()
{
    return StopAll(1);
}

bool CxhwBoxes::StopAll(int resetFlag)
{
    if (!m_threadsStarted)
        return true;
    if (m_box.IsRfcommLink()) {
        // The RFCOMM link needs the main thread to serve its close while the
        // threads end.
        SetState(zxTHREAD_STOP);
        m_box.SetState(zxTHREAD_STOP);
        ServeBluetoothUntil([this] { return !HasThread() && !m_box.HasThread(); }, 2999999);
    }
    // Threads that have already ended cannot acknowledge the reset: they are
    // only joined, without waiting 5 s for an answer that cannot come.
    const bool ended = !HasThread() && !m_box.HasThread();
    SetState(BOXES_STATE_IDLE - resetFlag);
    if (ended || WaitAckState(BOXES_STATE_IDLE - resetFlag, float(zxScaleStopWait(5.0)))) {
        Stop();
        m_box.Stop();
    } else {
        // A thread stuck in a driver call is cancelled where it can be and
        // let go of. It may still be inside the links, so they are neither
        // closed nor freed here; the program ends before it frees the
        // manager while such a thread runs (zxEndProcessIfLetGoThreadsRun).
        m_box.Kill();
        Kill();
    }
    m_threadsStarted = false;
    return true;
}

void CxhwBoxes::PumpBluetooth()
{
    if (m_pumpGuard)
        return;
    m_pumpGuard = true;
    m_box.PumpBluetooth();
    m_pumpGuard = false;
}

bool CxhwBoxes::ServeBluetoothUntil(const std::function<bool()>& done, long micro)
{
    CzxStopWatch watch;
    for (;;) {
        PumpBluetooth();
        if (done())
            return true;
        if (watch.TimeInMicro() > micro)
            return false;
        // Not a spin: the threads need the locks to answer.
        wxMilliSleep(1);
    }
}

CxhwBoxes::WaitEnd CxhwBoxes::ServeBluetoothShown(const std::function<bool()>& done, long micro)
{
    constexpr long kStepMicro = 10000;
    CzxWaitBox box(_("Waiting for the logger..."));
    CzxStopWatch watch;
    long stepped = 0;
    for (;;) {
        PumpBluetooth();
        if (done())
            return WAIT_ANSWERED;
        const long now = long(watch.TimeInMicro().GetValue());
        if (now > micro)
            return WAIT_TIMED_OUT;
        // The windows are served less often than the link is looked at.
        if (now - stepped >= kStepMicro) {
            stepped = now;
            if (!box.Step())
                return WAIT_CANCELLED;
        }
        wxMilliSleep(1);
    }
}

CxhwBoxes::WaitEnd CxhwBoxes::WaitAckStateServing(int state, float seconds)
{
    return ServeBluetoothShown([this, state] { return GetAckState() == state; }, long(seconds * 1e6f));
}

// ---- State requests ------------------------------------------------------

bool CxhwBoxes::Connect()
{
    // Asked again while connecting or monitoring, a new request would reset
    // the link and identify the logger afresh, dropping what the user chose
    // meanwhile (an input switched off).
    if (GetState() != BOXES_STATE_CONNECT)
        SetState(BOXES_STATE_CONNECT);
    WaitAckState(BOXES_STATE_CONNECT, 0.1f);
    return true;
}

void CxhwBoxes::ResetConnectRounds()
{
    // A round the last request left part-way counts as ended, not as tried.
    const uint64_t begun = m_roundsBegun;
    m_roundsEnded = begun;
    m_answerBase = begun;
    m_roundsBegun = begun + 1;
}

void CxhwBoxes::NoteConnectRound()
{
    ++m_roundsEnded;
    ++m_roundsBegun;
}

bool CxhwBoxes::IsSoughtAnswered(uint64_t since)
{
    // The rounds first: a link opened after them may be identifying a
    // logger, which the box then tells.
    const bool tried = m_roundsEnded > since;
    const int box = m_box.GetAckState();
    return box == BOX_STATE_MONITOR || (tried && box != BOX_STATE_CONNECT);
}

void CxhwBoxes::NoteLoggerLost(int port, const wxString& name)
{
    // The round under way may have tried the links before it: the search
    // for the lost logger is answered by a whole round after it.
    m_answerBase = m_roundsBegun.load();
    wxMutexLocker lock(m_lostMutex);
    m_lostPort = port;
    m_lostName = name;
    m_lostLinkOpened = false;
}

void CxhwBoxes::NoteLinkOpened(int port, const wxString& name)
{
    wxMutexLocker lock(m_lostMutex);
    if (m_lostPort != 0 && port == m_lostPort && name == m_lostName)
        m_lostLinkOpened = true;
}

void CxhwBoxes::ForgetLostLogger()
{
    wxMutexLocker lock(m_lostMutex);
    m_lostPort = 0;
    m_lostName.clear();
    m_lostLinkOpened = false;
}

void CxhwBoxes::NotePortHolder(int port, const wxString& path, long holder, const wxString& lockFile)
{
    wxMutexLocker lock(m_lostMutex);
    if (holder != 0) {
        m_heldPort = port;
        m_heldPath = path;
        m_holder = holder;
        m_holderLock = lockFile;
    } else if (port == m_heldPort) {
        m_heldPort = 0;
        m_heldPath.clear();
        m_holder = 0;
        m_holderLock.clear();
    }
}

void CxhwBoxes::NoteRefusals(int port, const std::vector<CzxRefusal>& refused)
{
    const uint64_t round = m_roundsBegun;
    wxMutexLocker lock(m_lostMutex);
    // A link tried again says anew what it was refused; one not tried in the
    // last whole round is no longer sought (the options changed).
    m_refused.erase(std::remove_if(m_refused.begin(), m_refused.end(),
                                   [&](const CxhwRefusedNote& note) {
                                       return note.m_refused.m_port == port || note.m_round + 1 < round;
                                   }),
                    m_refused.end());
    for (const CzxRefusal& refusal : refused)
        m_refused.push_back({{port, refusal}, round});
    std::stable_sort(m_refused.begin(), m_refused.end(), [](const CxhwRefusedNote& a, const CxhwRefusedNote& b) {
        return a.m_refused.m_port < b.m_refused.m_port;
    });
}

std::vector<CxhwBoxes::CxhwRefusedPort> CxhwBoxes::GetRefusals()
{
    const uint64_t round = m_roundsBegun;
    wxMutexLocker lock(m_lostMutex);
    std::vector<CxhwRefusedPort> refused;
    for (const CxhwRefusedNote& note : m_refused)
        if (note.m_round + 1 >= round)
            refused.push_back(note.m_refused);
    return refused;
}

bool CxhwBoxes::GetHeldPort(int& port, wxString& path, long& holder, wxString& lockFile)
{
    wxMutexLocker lock(m_lostMutex);
    port = m_heldPort;
    path = m_heldPath;
    holder = m_holder;
    lockFile = m_holderLock;
    return m_heldPort != 0;
}

bool CxhwBoxes::IsLostLoggerLinkThere()
{
    wxMutexLocker lock(m_lostMutex);
    return m_lostPort != 0 && m_lostLinkOpened;
}

bool CxhwBoxes::IsConnectAnswered()
{
    if (GetState() != BOXES_STATE_CONNECT || GetAckState() != BOXES_STATE_CONNECT)
        return false;
    return IsSoughtAnswered(m_answerBase);
}

bool CxhwBoxes::IsConnectUnanswered()
{
    return ThreadsStarted() && GetState() == BOXES_STATE_CONNECT && !IsConnectAnswered();
}

bool CxhwBoxes::IsLoggerUnanswered()
{
    if (!ThreadsStarted())
        return false;
    const int state = GetState();
    if (state == BOXES_STATE_CONNECT)
        return !IsConnectAnswered();
    return state == BOXES_STATE_SEARCH && GetAckState() != BOXES_STATE_SEARCH;
}

CxhwBoxes::WaitEnd CxhwBoxes::WaitConnectAnsweredServing()
{
    return ServeBluetoothShown([this] { return IsConnectAnswered(); }, long(kIdentifySeconds * 1e6f));
}

CxhwBoxes::WaitEnd CxhwBoxes::WaitForLoggerServing()
{
    if (!ThreadsStarted() || GetState() != BOXES_STATE_CONNECT)
        return WAIT_ANSWERED;
    // A round begun before the start may have passed the link the logger is
    // on before it was there.
    const uint64_t since = m_roundsBegun;
    auto answered = [this, since] { return GetAckState() == BOXES_STATE_CONNECT && IsSoughtAnswered(since); };
    if (GetAckState() == BOXES_STATE_CONNECT && m_box.GetAckState() == BOX_STATE_MONITOR)
        return WAIT_ANSWERED;
    return ServeBluetoothShown(answered, long(kIdentifySeconds * 1e6f));
}

bool CxhwBoxes::IsLoggerMonitored()
{
    const int state = GetState();
    return ThreadsStarted() && (state == BOXES_STATE_CONNECT || state == BOXES_STATE_SEARCH)
           && m_box.GetAckState() == BOX_STATE_MONITOR;
}

void CxhwBoxes::MonitorAgain()
{
    if (ThreadsStarted() && GetState() == BOXES_STATE_SEARCH)
        Connect();
}

CxhwBoxes::WaitEnd CxhwBoxes::AskLoggerServing()
{
    if (GetState() == BOXES_STATE_IDLE) {
        Connect();
        return WaitConnectAnsweredServing();
    }
    StartSearch();
    return WaitAckStateServing(BOXES_STATE_SEARCH, kIdentifySeconds);
}

bool CxhwBoxes::RequestIdle()
{
    SetState(BOXES_STATE_IDLE);
    return true;
}

bool CxhwBoxes::RequestIdleOnClose()
{
    SetState(BOXES_STATE_IDLE);
    return true;
}

bool CxhwBoxes::RequestIdleAfterFetch()
{
    SetState(BOXES_STATE_IDLE);
    return true;
}

bool CxhwBoxes::IsRunUnanswered()
{
    const int state = GetState();
    return ThreadsStarted() && state >= BOXES_STATE_SAMPLING && state <= BOXES_STATE_FETCH
           && GetAckState() != state;
}

void CxhwBoxes::StartRun(int state)
{
    const uint32_t run = ++m_lastRun;
    m_box.ClearQueues(run);
    SetState(state, run);
}

void CxhwBoxes::SetSamplingHook(std::function<void()> hook)
{
    wxMutexLocker lock(GetMutex());
    m_samplingHook = std::move(hook);
}

void CxhwBoxes::RunSamplingHook()
{
    std::function<void()> hook;
    {
        wxMutexLocker lock(GetMutex());
        hook = m_samplingHook;
    }
    if (hook)
        hook();
}

bool CxhwBoxes::StartSampling(double period)
{
    m_samplePeriod = period;
    m_slowPolling = false;
    StartRun(BOXES_STATE_SAMPLING);
    return true;
}

bool CxhwBoxes::StartSamplingFlagged(double period)
{
    m_samplePeriod = period;
    m_slowPolling = true;
    StartRun(BOXES_STATE_SAMPLING);
    return true;
}

bool CxhwBoxes::StartSetupLogging(double period)
{
    m_samplePeriod = period;
    m_slowPolling = false;
    StartRun(BOXES_STATE_SETUP_LOGGING);
    return true;
}

bool CxhwBoxes::StartScope(int rateIndex)
{
    m_scopeSetting = rateIndex;
    m_slowPolling = false;
    // The start serves the captures asked for so far and arms a fresh trace.
    m_box.AddScopeRequest();
    StartRun(BOXES_STATE_SCOPE);
    return true;
}

bool CxhwBoxes::StartTiming()
{
    StartRun(BOXES_STATE_TIMING);
    return true;
}

bool CxhwBoxes::StartFetch()
{
    StartRun(BOXES_STATE_FETCH);
    return true;
}

bool CxhwBoxes::StartSearch()
{
    SetState(BOXES_STATE_SEARCH);
    return true;
}

void CxhwBoxes::SearchAgain()
{
    if (m_simulated)
        return;
    const int state = GetState();
    if (state != BOXES_STATE_CONNECT && state != BOXES_STATE_SEARCH)
        return;
    if (IsInstallingSystem()) {
        m_searchAfterInstall = true;
        return;
    }
    // A new request, even of the state already asked for, resets the link
    // and searches from the first link. Its acknowledgement comes once the
    // old link is closed: a run asked for next cannot overtake the request
    // and reach the logger the user has just deselected.
    SetState(BOXES_STATE_CONNECT);
    WaitAckStateServing(BOXES_STATE_CONNECT, 3.0f);
}

void CxhwBoxes::SearchAgainAfterInstall()
{
    if (!m_searchAfterInstall)
        return;
    m_searchAfterInstall = false;
    SearchAgain();
}

// ---- Published state and values ------------------------------------------

void CxhwBoxes::GetPublicInfo(CxutBoxPublicInfo& info)
{
    wxMutexLocker lock(GetMutex());
    m_box.GetPublicInfo(info);
}

bool CxhwBoxes::GetLoggerLink(int& port, wxString& name)
{
    wxMutexLocker lock(GetMutex());
    return m_box.GetFoundLink(port, name);
}

bool CxhwBoxes::IsInstallingSystem()
{
    wxMutexLocker lock(GetMutex());
    return m_box.IsInstalling();
}

void CxhwBoxes::SetSensorCalibration(int input, int calibIndex, int calType)
{
    wxMutexLocker lock(GetMutex());
    m_box.SetSensorCalibration(input, calibIndex, calType);
}

void CxhwBoxes::SetSensorEnable(int input, bool enable)
{
    wxMutexLocker lock(GetMutex());
    m_box.SetSensorEnable(input, enable);
}

void CxhwBoxes::SetOutputs(int mask)
{
    wxMutexLocker lock(GetMutex());
    m_box.SetRequestedOutputs(mask);
}

int CxhwBoxes::GetRequestedOutputs()
{
    wxMutexLocker lock(GetMutex());
    return m_box.GetRequestedOutputs();
}

void CxhwBoxes::SetActivity(int activity)
{
    wxMutexLocker lock(GetMutex());
    m_box.SetActivity(activity);
}

int CxhwBoxes::GetSampleCount()
{
    wxMutexLocker lock(GetMutex());
    return m_box.GetSampleCount();
}

bool CxhwBoxes::GetSamples(int* destination, int n)
{
    if (n < 0)
        return false;
    wxMutexLocker lock(GetMutex());
    return m_box.GetSamples(destination, uint32_t(n));
}

int CxhwBoxes::GetSamplesUpTo(int* destination, int n)
{
    if (n <= 0)
        return 0;
    wxMutexLocker lock(GetMutex());
    return m_box.GetSamplesUpTo(destination, uint32_t(n));
}

bool CxhwBoxes::GetStoredData(float* destination, int n)
{
    if (n < 0)
        return false;
    wxMutexLocker lock(GetMutex());
    return m_box.GetStoredData(destination, uint32_t(n));
}

int CxhwBoxes::GetTimingEvents(CxutTimerStatus& status, CxutTimerEvent* events, int max)
{
    return int(m_box.GetTimingEvents(status, events, max > 0 ? uint32_t(max) : 0));
}

void CxhwBoxes::TriggerScope(int rateIndex)
{
    m_scopeSetting = rateIndex;
    m_box.AddScopeRequest();
}

bool CxhwBoxes::IsScopePending()
{
    return m_box.IsScopePending();
}

// ---- Posted requests -----------------------------------------------------

void CxhwBoxes::PostRequest(CxutBoxRequest& request)
{
    request.m_answer = BOX_ANSWER_PENDING;
    const uint64_t serial = m_box.SetRequest(request);
    CxutBoxRequest slot;
    const bool answered = ServeBluetoothUntil(
        [this, &slot] {
            m_box.GetRequest(slot);
            return slot.m_answer >= BOX_ANSWER_DONE;
        },
        1999999);
    if (answered) {
        request = slot;
        return;
    }
    // Whatever the user is now told failed must not happen later: a request
    // the box thread has not begun is taken back.
    m_box.WithdrawRequest(serial);
    request.m_answer = BOX_ANSWER_FAILED;
}
