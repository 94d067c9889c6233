#pragma once
#include "devices/box/xhwBox.h"
#include "devices/box/xhwBoxOwner.h"
#include "devices/box/xutBoxPublicInfo.h"
#include "devices/box/xutBoxRequest.h"
#include "transport/zxRefusals.h"
#include "transport/zxStopWatch.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

// Manager states of the logger manager (0 to 2 are the thread base's own).
enum
{
    BOXES_STATE_RESET = 3,
    BOXES_STATE_IDLE = 4,
    BOXES_STATE_CONNECT = 5,
    BOXES_STATE_SAMPLING = 6,
    BOXES_STATE_SETUP_LOGGING = 7,
    BOXES_STATE_TIMING = 8,
    BOXES_STATE_SCOPE = 9,
    BOXES_STATE_FETCH = 10,
    BOXES_STATE_SEARCH = 11,
};

// The application's single logger manager: every request of the user
// interface to the connected logger goes through it. It owns the logger
// record and the two worker threads; its own operations run on the main
// thread. Lock order: manager mutex, box mutex, then the queues' gate, then
// a queue's; or the sample mutex.
class CxhwBoxes : public CzxThreadMgr, public CxhwBoxOwner
{
public:
    CxhwBoxes();
    ~CxhwBoxes() override;

    bool Start(CzxThread* thread, int priority) override;
    bool StartThreads();
    bool StopThreads();
    bool StopAll(int resetFlag);
    bool ThreadsStarted() const { return m_threadsStarted; }
    void PumpBluetooth();
    // How a wait shown to the user ended.
    enum WaitEnd
    {
        WAIT_ANSWERED,
        WAIT_TIMED_OUT,
        // The user gave it up.
        WAIT_CANCELLED,
    };
    // The manager thread's acknowledgement of state, waited for up to seconds
    // on the main thread while serving the RFCOMM link's turns: going idle
    // closes that link, and the close waits for them. The user sees the
    // wait (CzxWaitBox) and may give it up.
    WaitEnd WaitAckStateServing(int state, float seconds);

    // State requests: they return at once, except Connect (up to 0.1 s).
    bool Connect();
    // Whether the logger Connect asked for has been identified, or every link
    // has been tried since without one and none is being identified: until
    // then the description published is the one from before the link was
    // reset. A logger lost from its link is asked for afresh.
    bool IsConnectAnswered();
    // A connect request the threads serve, not answered yet.
    bool IsConnectUnanswered();
    // A connect or search still under way: neither has a logger been found
    // nor every link been tried without one, as when a slow logger is still
    // being identified.
    bool IsLoggerUnanswered();
    // A logger stopped answering, and the link it was on has opened again
    // since: it may still be there, silent or slow.
    bool IsLostLoggerLinkThere();
    // Longer than a Bluetooth logger takes to answer its first check.
    static constexpr float kIdentifySeconds = 10.0f;
    // The same, waited for up to kIdentifySeconds on the main thread while
    // serving the RFCOMM link's turns, shown to the user as
    // WaitAckStateServing's waits are.
    WaitEnd WaitConnectAnsweredServing();
    // A start on no readings: while the connect loop seeks a logger (trying
    // a link, or identifying one), waits until one is monitored or every
    // link has been tried once more, up to kIdentifySeconds, shown.
    WaitEnd WaitForLoggerServing();
    // A logger identified and monitored on its link (the meters show it).
    bool IsLoggerMonitored();
    // A start that asked the logger again and began no run: the meters'
    // monitor is asked for again, the search having stopped it.
    void MonitorAgain();
    // Asks the logger for what is connected now and waits for the answer,
    // up to kIdentifySeconds, shown: where the link is held, a search, whose
    // first step reads the sensors again and which, should the logger be
    // gone, tries every link for it; where the link was let go, a new
    // identification.
    WaitEnd AskLoggerServing();
    bool RequestIdle();
    bool RequestIdleOnClose();
    bool RequestIdleAfterFetch();
    bool StartSampling(double period);
    bool StartSamplingFlagged(double period);
    bool StartSetupLogging(double period);
    bool StartScope(int rateIndex);
    bool StartTiming();
    bool StartFetch();
    bool StartSearch();
    // The options now choose other links: the logger found on the old one is
    // let go and the search begins again by the options. Nothing happens
    // while the manager is idle (its next search reads the options) or in a
    // run (which its caller ends first).
    // An installation under way is not cut: the search begins again once it
    // has ended, when this is called.
    void SearchAgain();
    void SearchAgainAfterInstall();
    // The number of the run asked for last (0: none yet). The document keeps
    // it to tell its own run's failure from an earlier one's.
    uint32_t GetRequestedRun() const { return m_lastRun; }
    // The run asked for last was never acknowledged: it failed as it began.
    bool IsRunUnanswered();

    // The published logger description; the marks in info tell what changed
    // since the caller's previous copy.
    void GetPublicInfo(CxutBoxPublicInfo& info);
    // The link the connected logger was identified on: its port (a serial
    // port's number or a BOX_LINK_ kind) and name; false while none is.
    bool GetLoggerLink(int& port, wxString& name);
    // Whether the logger's system is being installed.
    bool IsInstallingSystem();
    void SetSensorCalibration(int input, int calibIndex, int calType);
    void SetSensorEnable(int input, bool enable);
    void SetOutputs(int mask);
    int GetRequestedOutputs();
    // The document's Activity, for the drivers that present sensors by it.
    void SetActivity(int activity);

    int GetSampleCount();
    bool GetSamples(int* destination, int n);
    int GetSamplesUpTo(int* destination, int n);
    bool GetStoredData(float* destination, int n);
    int GetTimingEvents(CxutTimerStatus& status, CxutTimerEvent* events, int max);
    void TriggerScope(int rateIndex);
    bool IsScopePending();
    void OnPacketReceived() {}

    // Hands the request to the box thread and waits up to 2 s for its answer;
    // see the definition for what happens to a request that is not answered.
    void PostRequest(CxutBoxRequest& request);

    // Read by the box thread and the drivers.
    double GetSamplePeriod() const override { return m_samplePeriod; }
    bool IsSlowPolling() const override { return m_slowPolling; }
    int GetScopeSetting() const override { return m_scopeSetting; }
    const CzxStopWatch& GetClock() const override { return m_clock; }
    void OnBoxAcknowledged() override { WakeThread(); }
    // The connect loop opens the simulated logger (link 101) instead of
    // searching the ports of the options.
    void SetSimulated(bool simulated) { m_simulated = simulated; }
    bool IsSimulated() const { return m_simulated; }
    // Tests hold the manager thread here: once the box has acknowledged
    // sampling, before the manager's own acknowledgement.
    void SetSamplingHook(std::function<void()> hook);
    void RunSamplingHook();
    // The manager thread, as it begins to seek a logger for a request, at the
    // first link, and each time it is back there, every link tried once more.
    void ResetConnectRounds();
    void NoteConnectRound();
    // Whether the logger sought was monitored, or every link has been tried
    // in a round begun after the given one and no logger is being identified.
    bool IsSoughtAnswered(uint64_t since);
    uint64_t GetAnswerBase() const { return m_answerBase; }
    // Rounds of the links ended over the manager's life.
    uint64_t GetRoundsEnded() const { return m_roundsEnded; }
    // The manager thread: a link it opened, and a logger monitored.
    void NoteLinkOpened(int port, const wxString& name);
    void ForgetLostLogger();
    void NoteLoggerLost(int port, const wxString& name) override;
    // The manager thread, as it tries a serial port: the process holding it
    // (CzxSerialPort::GetHolder), 0 where none did, and the lock file that
    // named it.
    void NotePortHolder(int port, const wxString& path, long holder, const wxString& lock);
    // A serial port the search found held by another program: its number,
    // path, holder and the lock file naming it (empty for none); false where
    // none was.
    bool GetHeldPort(int& port, wxString& path, long& holder, wxString& lock);
    // The manager thread, as it tries a link: the devices under it that this
    // user may not open (none where it opened them all).
    void NoteRefusals(int port, const std::vector<CzxRefusal>& refused);
    // A device of a link tried in this round or the last whole one that
    // this user may not open.
    struct CxhwRefusedPort
    {
        int m_port = 0;
        CzxRefusal m_refusal;
    };
    // In the order of the links' numbers; empty where none was refused.
    std::vector<CxhwRefusedPort> GetRefusals();

    CxhwBox m_box;

private:
    // Asks for a new run: its number goes with the request, and the queues
    // take only its readings.
    void StartRun(int state);
    // Serves the RFCOMM link's turns, sleeping 1 ms between polls, until done
    // holds or micro microseconds have passed; whether it held.
    bool ServeBluetoothUntil(const std::function<bool()>& done, long micro);
    // The same, shown to the user, who may give it up.
    WaitEnd ServeBluetoothShown(const std::function<bool()>& done, long micro);

    std::atomic<double> m_samplePeriod{0.1};
    std::atomic<bool> m_slowPolling{false};
    std::atomic<int> m_scopeSetting{0};
    std::atomic<bool> m_simulated{false};
    // The rounds of the links begun and ended over the manager's life, and
    // the last round begun before the one that answers a request (or follows
    // a logger's loss).
    std::atomic<uint64_t> m_roundsBegun{0};
    std::atomic<uint64_t> m_roundsEnded{0};
    std::atomic<uint64_t> m_answerBase{0};
    // The link a logger was lost from, and whether it has opened again since.
    wxMutex m_lostMutex;
    int m_lostPort = 0;
    wxString m_lostName;
    bool m_lostLinkOpened = false;
    // Under the same lock: the serial port last found held, 0 for none.
    int m_heldPort = 0;
    wxString m_heldPath;
    long m_holder = 0;
    wxString m_holderLock;
    // Under the same lock: the refused devices, each with the round it was
    // noted in.
    struct CxhwRefusedNote
    {
        CxhwRefusedPort m_refused;
        uint64_t m_round = 0;
    };
    std::vector<CxhwRefusedNote> m_refused;
    bool m_pumpGuard = false;
    // Main thread.
    uint32_t m_lastRun = 0;
    CzxStopWatch m_clock;
    bool m_threadsStarted = false;
    bool m_searchAfterInstall = false;
    std::function<void()> m_samplingHook;
};

class CxhwBoxesThread : public CzxThread
{
public:
    static constexpr const char* kName = "qv-manager";
    ExitCode Entry() override;
};

// The application's logger manager: the one constructed last and still alive,
// or null (code without an application, such as the document's, asks it).
CxhwBoxes* xhwGetBoxes();
