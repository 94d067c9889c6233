#pragma once
#include <condition_variable>
#include <mutex>

// An emulator's thread parks while the test process forks (a test acting as
// another user runs the program in a forked child). The address sanitizer's
// allocator takes no part in fork: a thread caught inside it at the fork
// leaves the child waiting on the allocator's lock for good. The thread calls
// Checkpoint where it holds nothing; a fork waits until each living parking's
// thread has reached its checkpoint.
class CemuForkParking
{
public:
    CemuForkParking();
    ~CemuForkParking();
    CemuForkParking(const CemuForkParking&) = delete;
    CemuForkParking& operator=(const CemuForkParking&) = delete;

    // By the thread, in its loop: waits here while a fork is under way.
    void Checkpoint();
    // By the thread, as it leaves its loop: no fork waits for it any more.
    void Leave();

    // The fork's side, for every parking alive.
    static void ParkAll();
    static void ResumeAll();
    static void AfterForkInChild();

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_wanted = false;
    bool m_parked = false;
    bool m_left = false;
};
