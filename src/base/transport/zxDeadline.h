#pragma once
#include <chrono>

// The end of a wait on a device, counted as time-outs count it (with
// CzxStopWatch's stretch). A process that was not run for a moment (a loaded
// machine, a stopped process) wakes past the end of its wait before the
// thread that takes in the device's bytes has run: what came meanwhile would
// count as never come. A wait that finds it was held so looks again after a
// moment's grace, a few times at most, so that it stays bounded.
class CzxDeadline
{
public:
    explicit CzxDeadline(long ms);

    // Milliseconds the waiter may wait before it looks again, at most a short
    // slice; 0 once the wait has run out. Called at each look.
    long Left();

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point m_end;
    Clock::time_point m_lastLook;
    long m_given = 0; // what the last look allowed the waiter
    int m_graces = 0;
};
