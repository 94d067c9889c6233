// The manager thread: turns the manager state that the user interface asks
// for into box states, keeps trying the links until a logger answers, and is
// the host sample clock of the loggers that the host polls.
#include "devices/manager/xhwBoxes.h"

#include "common/appPortSearch.h"
#include "common/gumCommands.h"
#include "common/gumIds.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/manager/xhwLink.h"

#include <pthread.h>
#include <wx/utils.h>

namespace {

constexpr float kBoxWait = 0.1f;
constexpr int kConnectSleepMs = 100;

class ManagerStates
{
public:
    ManagerStates(CxhwBoxesThread& thread, CxhwBoxes& boxes)
        : m_thread(thread), m_boxes(boxes), m_box(boxes.m_box)
    {
    }

    void Run(int state);

private:
    bool Is(int state) { return m_thread.IsState(state, nullptr); }
    // Requests the box state, acknowledges the own state once the box has,
    // and holds until another state is requested.
    void Follow(int state, int boxState);
    void Connect();
    // Resets the link, opens the first one, then tries the links in the
    // options' order for as long as the state is asked for. A connect is
    // acknowledged once the first link is open; a search not yet answered,
    // once a logger is monitored or every link has been tried in vain.
    void SeekLogger(int state, bool acknowledged);
    void Search();
    void Sampling();
    // Opens the link and asks the box to identify the logger there; a serial
    // port another program holds, and the devices this user may not open,
    // are noted, so that the start page and a start can say so.
    bool OpenLink(int port, const wxString& name);
    void NextPort(int& port, wxString& name);

    CxhwBoxesThread& m_thread;
    CxhwBoxes& m_boxes;
    CxhwBox& m_box;
};

void ManagerStates::Run(int state)
{
    switch (state) {
    case BOXES_STATE_RESET: Follow(state, BOX_STATE_RESET); break;
    case BOXES_STATE_IDLE: Follow(state, BOX_STATE_CLOSE); break;
    case BOXES_STATE_CONNECT: Connect(); break;
    case BOXES_STATE_SAMPLING: Sampling(); break;
    case BOXES_STATE_SETUP_LOGGING: Follow(state, BOX_STATE_SETUP_LOGGING); break;
    case BOXES_STATE_TIMING: Follow(state, BOX_STATE_TIMING); break;
    case BOXES_STATE_SCOPE: Follow(state, BOX_STATE_SCOPE); break;
    case BOXES_STATE_FETCH: Follow(state, BOX_STATE_FETCH); break;
    case BOXES_STATE_SEARCH: Search(); break;
    default:
        // No handler: wait for another request rather than asking again.
        m_thread.SleepWhileState(state);
        break;
    }
}

void ManagerStates::Follow(int state, int boxState)
{
    // A run's number goes on with it.
    m_box.SetState(boxState, m_boxes.GetTakenTag());
    while (Is(state)) {
        if (m_box.WaitAckState(boxState, kBoxWait)) {
            m_boxes.AckState(state);
            m_thread.SleepWhileState(state);
            return;
        }
    }
}

void ManagerStates::NextPort(int& port, wxString& name)
{
    if (m_boxes.IsSimulated()) {
        port = BOX_LINK_SIMULATED;
        name.clear();
        return;
    }
    // The box thread is held: its command link's Bluetooth LE port may be
    // asked whether a logger is selected. The options may be replaced or
    // ended on the main thread meanwhile: the search runs under the seam's
    // lock.
    const bool btleLogger = m_box.m_xlogger.HasBtleLogger();
    if (!appGetNextPort(port, name, btleLogger))
        port = BOX_LINK_USB;
}

bool ManagerStates::OpenLink(int port, const wxString& name)
{
    CzxRefusals refused;
    const bool opened = xhwOpenLink(m_box, port, name, nullptr);
    if (port != BOX_LINK_SIMULATED)
        m_boxes.NoteRefusals(port, refused.Get());
    if (port >= 1 && port <= 99) {
        CzxSerialPort& serial = m_box.m_com.GetSerialPort();
        m_boxes.NotePortHolder(port, serial.GetPath(), opened ? 0 : serial.GetHolder(),
                               opened ? wxString() : wxString::FromUTF8(serial.GetHolderLock()));
    }
    if (!opened)
        return false;
    m_boxes.NoteLinkOpened(port, name);
    m_box.SetState(BOX_STATE_CONNECT);
    return true;
}

void ManagerStates::Connect()
{
    SeekLogger(BOXES_STATE_CONNECT, false);
}

void ManagerStates::SeekLogger(int state, bool acknowledged)
{
    // One frame owns the link's name and sleeps between tries: a thread
    // cancelled by a forced stop unwinds from here alone.
    int port = m_boxes.IsSimulated() ? BOX_LINK_SIMULATED : BOX_LINK_USB;
    wxString name;
    // Counted for this request alone: its acknowledgement comes after.
    m_boxes.ResetConnectRounds();
    m_box.SetState(BOX_STATE_RESET);
    while (Is(state)) {
        if (m_box.WaitAckState(BOX_STATE_RESET, kBoxWait)) {
            OpenLink(port, name);
            break;
        }
    }
    if (state == BOXES_STATE_CONNECT) {
        m_boxes.AckState(state);
        acknowledged = true;
    }

    while (Is(state)) {
        int requested = 0;
        int boxAck = 0;
        {
            wxMutexLocker lock(m_box.GetMutex());
            requested = m_box.GetState();
            boxAck = m_box.GetAckState();
        }
        if (boxAck == BOX_STATE_MONITOR)
            m_boxes.ForgetLostLogger();
        if (!acknowledged && m_boxes.IsSoughtAnswered(m_boxes.GetAnswerBase())) {
            m_boxes.AckState(state);
            acknowledged = true;
        }
        if (requested == BOX_STATE_CONNECT && boxAck != BOX_STATE_READY) {
            // Connecting or monitoring, for as long as the logger answers:
            // woken when the box gives up, or by the next request.
            m_thread.WaitForRequest(CzxThread::kRequestWaitMs);
            continue;
        }
        m_box.SetState(zxTHREAD_PAUSE);
        if (!m_box.WaitAckState(zxTHREAD_PAUSE, kBoxWait))
            continue;
        NextPort(port, name);
        // Back at the first link, or the simulated logger's only one.
        if (port == BOX_LINK_USB || port == BOX_LINK_SIMULATED)
            m_boxes.NoteConnectRound();
        if (port == BOX_LINK_USB)
            gumPostCommand(ID_EVT_BOX_CHANGED, 0);
        if (!OpenLink(port, name))
            wxMilliSleep(kConnectSleepMs);
    }
}

void ManagerStates::Search()
{
    m_box.SetState(BOX_STATE_SEARCH, m_boxes.GetTakenTag());
    // The box's acknowledgements wake this thread, as the next request does:
    // it waits for them, not in short sleeps.
    int boxAck = m_box.GetAckState();
    while (Is(BOXES_STATE_SEARCH) && boxAck != BOX_STATE_SEARCH && boxAck != BOX_STATE_READY) {
        m_thread.WaitForRequest(CzxThread::kRequestWaitMs);
        boxAck = m_box.GetAckState();
    }
    // The logger answered where it was: the search is answered, and goes
    // on until the logger is gone from there.
    const bool answered = boxAck == BOX_STATE_SEARCH;
    if (answered)
        m_boxes.AckState(BOXES_STATE_SEARCH);
    while (Is(BOXES_STATE_SEARCH) && m_box.GetAckState() != BOX_STATE_READY)
        m_thread.WaitForRequest(CzxThread::kRequestWaitMs);
    if (!Is(BOXES_STATE_SEARCH))
        return;
    // Gone: every link the options allow is tried again, as a connect
    // request does, so that a logger plugged back on any of them is found.
    // Not answered yet, the search is answered once a logger is monitored
    // or every link has been tried in vain.
    SeekLogger(BOXES_STATE_SEARCH, answered);
}

void ManagerStates::Sampling()
{
    // The box opens the queues for the run as it starts it, before it
    // acknowledges; nothing is pushed for the run before that, and the host
    // clock's readings count only while the run is the one asked for.
    const uint32_t run = m_boxes.GetTakenTag();
    m_box.SetState(BOX_STATE_SAMPLING, run);
    while (Is(BOXES_STATE_SAMPLING)) {
        if (m_box.WaitAckState(BOX_STATE_SAMPLING, kBoxWait))
            break;
    }
    if (!Is(BOXES_STATE_SAMPLING))
        return;
    m_boxes.RunSamplingHook();
    m_boxes.AckState(BOXES_STATE_SAMPLING);
    if (m_box.IsPacedByBox()) {
        m_thread.SleepWhileState(BOXES_STATE_SAMPLING);
        return;
    }
    // The host clock: whole periods since the last reading are pushed as
    // copies of the current reading, so the readings stay on the period grid,
    // but only periods begun by the logger's latest answer (the box thread
    // notes each): while a poll goes unanswered nothing is made up, and a
    // logger that never answers again gives no copy of its last reading.
    m_box.StartHostClock(run, m_boxes.GetSamplePeriod());
    while (Is(BOXES_STATE_SAMPLING)) {
        const bool answering = m_box.GetAckState() == BOX_STATE_SAMPLING;
        m_box.PushAnsweredSamples(run);
        if (!answering) {
            m_thread.SleepWhileState(BOXES_STATE_SAMPLING);
            return;
        }
        // A reading is queued only once an answer covers it: the box wakes
        // this thread when it notes such an answer, or gives the logger up,
        // as the next request does; waking at the reading's time as well
        // would find nothing to queue.
        m_thread.WaitForRequest(CzxThread::kRequestWaitMs);
    }
}

} // namespace

wxThread::ExitCode CxhwBoxesThread::Entry()
{
    // Named for the system's tools (top, perf) and the tests.
    ::pthread_setname_np(::pthread_self(), kName);
    CxhwBoxes& boxes = static_cast<CxhwBoxes&>(*GetManager());
    ManagerStates states(*this, boxes);
    bool skip = true;
    if (CheckState(&skip)) {
        for (;;) {
            if (!skip)
                states.Run(boxes.GetTakenState());
            if (!CheckState(&skip))
                break;
        }
    }
    boxes.AckState(zxTHREAD_STOP);
    return nullptr;
}
