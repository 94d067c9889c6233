/*
 * Divides the toolkit's elapsed time by one process-wide factor: at 4, 1000 real milliseconds read
 * as 250.
 */
#include "transport/zxStopWatch.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<int> g_stretch{1};
}

CzxStopWatch::~CzxStopWatch() = default;

long CzxStopWatch::Time() const
{
    return wxStopWatch::Time() / g_stretch.load(std::memory_order_relaxed);
}

wxLongLong CzxStopWatch::TimeInMicro() const
{
    return wxStopWatch::TimeInMicro() / g_stretch.load(std::memory_order_relaxed);
}

void zxSetTimeOutStretch(int factor)
{
    // Zero or less becomes 1, so neither reading divides by zero.
    g_stretch.store(std::max(1, factor), std::memory_order_relaxed);
}

int zxGetTimeOutStretch()
{
    return g_stretch.load(std::memory_order_relaxed);
}
