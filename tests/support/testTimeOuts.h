#pragma once
#include "transport/zxStopWatch.h"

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

} // namespace qvtest
