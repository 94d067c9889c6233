#pragma once
#include "transport/zxStopWatch.h"
#include "transport/zxThread.h"

#include <atomic>

namespace qvtest {

// How much longer the device time-outs run in a test of what a device says:
// its emulator answers from a thread of its own, which a loaded machine or a
// sanitizer may hold back past a reply's limit.
constexpr int kTimeOutStretch = 10;

// Stretches every device time-out while it lives; a test of a time-out
// itself makes one with factor 1 around what it measures.
class StretchTimeOuts
{
public:
    explicit StretchTimeOuts(int factor = kTimeOutStretch) : m_was(zxGetTimeOutStretch())
    {
        zxSetTimeOutStretch(factor);
    }
    ~StretchTimeOuts() { zxSetTimeOutStretch(m_was); }
    StretchTimeOuts(const StretchTimeOuts&) = delete;
    StretchTimeOuts& operator=(const StretchTimeOuts&) = delete;

private:
    int m_was;
};

// Shortens the waits of every stop while it lives, for the tests of a thread
// that does not stop: they need not wait the seconds the program gives it.
class ShortStopWaits
{
public:
    ShortStopWaits() { zxSetStopWaitScale(0.01); }
    ~ShortStopWaits() { zxSetStopWaitScale(1.0); }
    ShortStopWaits(const ShortStopWaits&) = delete;
    ShortStopWaits& operator=(const ShortStopWaits&) = delete;
};

// Sets the flag when the scope ends, however it ends: a test releases what it
// holds stuck, so that the stuck thread ends with the test.
class SetAtEnd
{
public:
    explicit SetAtEnd(std::atomic<bool>& flag) : m_flag(flag) {}
    ~SetAtEnd() { m_flag = true; }
    SetAtEnd(const SetAtEnd&) = delete;
    SetAtEnd& operator=(const SetAtEnd&) = delete;

private:
    std::atomic<bool>& m_flag;
};

} // namespace qvtest
