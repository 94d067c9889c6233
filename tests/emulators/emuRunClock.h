#pragma once
#include <algorithm>
#include <chrono>
#include <mutex>

// The time of an emulated logger, which lives in the test's own process: it
// runs only while that process runs. A process not run for a moment (a loaded
// machine, a stopped process) holds its logger too, where a wall clock would
// have the logger send a burst or give up on the program's silence.
class CemuRunClock
{
public:
    using Clock = std::chrono::steady_clock;

    // The logger's time: what passed since the last look, a moment at most.
    // The logger looks every few milliseconds.
    Clock::time_point Now()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const Clock::time_point real = Clock::now();
        m_now += std::min<Clock::duration>(real - m_real, kLongestStep);
        m_real = real;
        return m_now;
    }

private:
    static constexpr std::chrono::milliseconds kLongestStep{20};
    std::mutex m_lock;
    Clock::time_point m_real = Clock::now();
    Clock::time_point m_now = m_real;
};
