/*
 * Works out how many readings are due by host time. m_last moves on by whole periods, not to the
 * time of asking, so a late call causes no drift. After Start, the caller's time alone decides
 * through Due; after StartAnswered, NoteAnswer records the logger's answers and DueByAnswer counts
 * only up to the latest one.
 */
#include "devices/buffers/xhwHostClock.h"

#include "transport/zxTime.h"

#include <cmath>

void CxhwHostClock::Start(int64_t nowMs)
{
    m_last = zxWrapTime(nowMs);
}

int CxhwHostClock::Due(int64_t nowMs, double period)
{
    if (!(period > 0.0))
        return 0;
    const int64_t t = zxWrapTime(nowMs);
    // A time below m_last is taken as past the ten-day wrap.
    int64_t d = t - m_last;
    if (t < m_last)
        d += kZxTimePeriodMs;
    const double periods = double(d) / 1000.0 / period;
    if (periods < 1.0)
        return 0;
    // A clock stopped for days would owe more than any run can take.
    const int n = periods > 1.0e6 ? 1000000 : int(periods);
    // With m_last 1000, a period of 0.5 s and a time of 2300, 2.6 periods have passed: n is 2 and
    // m_last becomes 2000, leaving 300 ms towards the next reading.
    m_last = zxWrapTime(m_last + int64_t(std::floor(period * n * 1000.0 + 0.5)));
    return n;
}

int64_t CxhwHostClock::UntilDue(int64_t nowMs, double period) const
{
    if (!(period > 0.0))
        return -1;
    const int64_t t = zxWrapTime(nowMs);
    int64_t d = t - m_last;
    if (t < m_last)
        d += kZxTimePeriodMs;
    const double left = period * 1000.0 - double(d);
    return left > 0.0 ? int64_t(std::ceil(left)) : 0;
}

void CxhwHostClock::StartAnswered(int64_t nowMs)
{
    Start(nowMs);
    m_startDue = true;
    m_answered = false;
}

void CxhwHostClock::NoteAnswer(int64_t ms)
{
    m_answer = zxWrapTime(ms);
    m_answered = true;
}

// The sign test must precede Due, which would read an answer older than m_last as a wrap of nearly
// ten days.
int CxhwHostClock::DueByAnswer(double period, bool& first)
{
    first = false;
    // An answer before the time of the next reading covers none.
    if (!m_answered || zxTimeDiff(m_answer, m_last) < 0)
        return 0;
    first = m_startDue;
    m_startDue = false;
    return Due(m_answer, period);
}

int64_t CxhwHostClock::UntilAnsweredDue(int64_t nowMs, double period) const
{
    if (!(period > 0.0))
        return -1;
    return m_startDue ? 0 : UntilDue(nowMs, period);
}

int64_t CxhwHostClock::UntilUncovered(int64_t nowMs, double period) const
{
    if (!(period > 0.0))
        return -1;
    // Times counted from the last reading's.
    const double periodMs = period * 1000.0;
    double next = m_startDue ? 0.0 : periodMs;
    // With a period of 1000 ms, an answer 2300 ms after m_last covers the grid up to 2000, so the
    // next uncovered time is 3000.
    if (m_answered) {
        const double answer = double(zxTimeDiff(m_answer, m_last));
        if (answer >= next)
            next = (std::floor(answer / periodMs) + 1.0) * periodMs;
    }
    const double left = next - double(zxTimeDiff(zxWrapTime(nowMs), m_last));
    return left > 0.0 ? int64_t(std::ceil(left)) : 0;
}
