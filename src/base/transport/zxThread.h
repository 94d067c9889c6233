#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <wx/thread.h>

// Requested and acknowledged states of a worker thread. The logger threads give
// 3 and the values above it meanings of their own.
enum CzxThreadState : int
{
    zxTHREAD_IDLE = 0,
    zxTHREAD_STOP = 1,
    zxTHREAD_PAUSE = 2,
    zxTHREAD_RUN = 3,
};

// What GetAckState gives while the thread has not yet answered the latest
// request.
constexpr int zxTHREAD_UNANSWERED = -1;

class CzxThread;

// Owns a worker thread's start and end and publishes the state it asks for;
// the thread publishes the state it reached. A thread with nothing to do
// waits for the next request, which wakes it. Every
// request is a new one, even of the state already asked for: the thread
// leaves the old one's loop and runs it again, and an acknowledgement counts
// only for the request it answers, never for an earlier one of the same
// state.
class CzxThreadMgr
{
public:
    CzxThreadMgr();
    virtual ~CzxThreadMgr();
    CzxThreadMgr(const CzxThreadMgr&) = delete;
    CzxThreadMgr& operator=(const CzxThreadMgr&) = delete;

    virtual bool Start(CzxThread* thread, int priority);
    virtual bool StopWait(long ms);
    virtual void Stop();
    virtual void OnThreadExit(CzxThread* thread);
    virtual void Kill();

    // tag: a number the caller carries with the request (the logger threads
    // carry the number of the run asked for); the thread reads it with the
    // request it takes.
    void SetState(int state, uint32_t tag = 0);
    // Thread: acknowledges the request it took last.
    void AckState(int state);
    int GetState();
    // The state the thread acknowledged for the latest request, or
    // zxTHREAD_UNANSWERED.
    int GetAckState();
    // Thread: takes the latest request for running and returns its state.
    int TakeState();
    // Thread: the state of the request it took last, and its tag.
    int GetTakenState();
    uint32_t GetTakenTag();
    // Thread: whether the latest request is the one it took, of this state.
    bool IsTaken(int state);
    bool GetHold();
    bool HasThread();
    // Ends the thread's wait for a request, as a request does: a port's
    // thread is given bytes to send.
    void WakeThread();
    bool WaitAckState(int state, float seconds);

    wxMutex& GetMutex() { return m_mutex; }

private:
    // Joins and frees a thread that has announced its end.
    void ReapEnded();
    CzxThread* GetThread();
    // Polls every 10 ms, for at most micro microseconds, until the thread is
    // gone; true when it is.
    bool WaitForEnd(long micro);
    // Cancels the thread and lets go of it: it no longer reaches this manager.
    // One that has ended within waitMicro is joined and freed here; one that
    // runs on is kept and freed once it ends (zxReapThreadsLetGo).
    void EndByForce(CzxThread* thread, long waitMicro);

    wxMutex m_mutex;
    CzxThread* m_thread = nullptr;
    // A thread that has left its body but may still be inside the toolkit's
    // own ending: joined before it is freed, so that nothing of it runs on
    // after its owner, or the program, is gone.
    CzxThread* m_ended = nullptr;
    bool m_hold = false;
    int m_requested = zxTHREAD_IDLE;
    uint32_t m_requestedTag = 0;
    uint64_t m_requestSerial = 0;
    int m_taken = zxTHREAD_IDLE;
    uint32_t m_takenTag = 0;
    uint64_t m_takenSerial = 0;
    int m_acknowledged = zxTHREAD_IDLE;
    uint64_t m_ackSerial = 0;
};

// A worker thread driven by a CzxThreadMgr, which joins and frees it once it
// has ended.
class CzxThread : public wxThread
{
public:
    CzxThread();

    ExitCode Entry() override;
    void OnExit() override;
    // Also true once the manager has asked for a forced end.
    bool TestDestroy() override;

    virtual bool CheckState(bool* skip);
    virtual bool IsState(int state, bool* skip);
    virtual bool Step();
    // Waits, woken by each request, while the state asked for stays the same.
    void SleepWhileState(int state);
    // Waits until a request comes (or the thread is woken otherwise, or is
    // to end), at most ms milliseconds.
    void WaitForRequest(long ms);
    // Manager, under its lock: ends a wait for a request. A thread that waits
    // on something else as well (a port's thread on its device) ends that
    // wait too.
    virtual void Wake();

    // The longest a thread waits for a request before it looks again by
    // itself.
    static constexpr long kRequestWaitMs = 1000;

    // None once the manager has let go of this thread.
    CzxThreadMgr* GetManager() const;
    void SetManager(CzxThreadMgr* manager);

private:
    friend class CzxThreadMgr;

    // Runs call on the manager while it still holds on to this thread; the
    // manager cannot let go in the middle of it. False when it has let go.
    template <class Call>
    bool WithManager(Call call);
    void CutManager();

    // The manager lets go of a thread that would not end, and may then be
    // destroyed while the thread runs on: every use of it by this class goes
    // through this lock.
    mutable std::mutex m_managerLock;
    CzxThreadMgr* m_manager = nullptr;
    std::atomic<bool> m_forcedEnd{false};
    // Set by Wake, taken by WaitForRequest; the lock is taken last of all.
    std::mutex m_wakeLock;
    std::condition_variable m_wakeCondition;
    bool m_woken = false;
};

// Threads whose managers let go of them (a stop that timed out, a kill) are
// kept here until they end. Joins and frees those that have ended; returns
// how many still run.
int zxReapThreadsLetGo();

// Ends the process at once, with the code, while a thread that was let go of
// still runs: the toolkit's clean-up would wait for it for ever, and nothing
// such a thread may still be inside of is freed. Returns otherwise.
void zxEndProcessIfLetGoThreadsRun(int code);

// Test hook: every bounded wait of a stop (a thread manager's, the logger
// manager's) is scaled by this (1 in the program), so that a test of a thread
// that does not stop need not wait the seconds the program gives it.
void zxSetStopWaitScale(double scale);
// A stop's wait, in any unit, scaled.
double zxScaleStopWait(double wait);
