/*
 * Numbers an emulated logger's readings and notes its starts, so that a test can tell which run a
 * reading came from. The counter, the notes and the hooks share one lock. The run and poll hooks
 * are copied under it and called after it is released, so they may call back in here; the delay
 * hook runs with it held and must not.
 */
#include "emulators/emuMarks.h"

#include <algorithm>
#include <wx/utils.h>

namespace {

constexpr int kLongestDelayMs = 1000;
constexpr int kDelayStepMs = 5;

} // namespace

void CemuMarks::SetDelay(std::function<int()> delay)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_delay = std::move(delay);
}

void CemuMarks::Delay()
{
    int ms = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_delay)
            ms = std::clamp(m_delay(), 0, kLongestDelayMs);
    }
    // Sleeps without the lock, so other threads can take marks meanwhile; 12 ms goes as 5, 5 and
    // 2.
    for (; ms > 0; ms -= kDelayStepMs)
        wxMilliSleep(unsigned(std::min(ms, kDelayStepMs)));
}

int64_t CemuMarks::MarkOf(int raw, int64_t near)
{
    const int64_t low = ((raw >> 8) & 0xFF) * 4 + ((raw >> 6) & 3);
    // Packing the bits again catches a value no mark produces, such as one with any of its six
    // lowest bits set.
    if (Raw(low) != raw)
        return -1;
    constexpr int64_t kSpan = 1024;
    const int64_t from = near - kSpan / 2;
    // The inner remainder can be negative, hence the second one. For low 5 and near 1030, from is
    // 518, -513 becomes 511, and the mark is 1029.
    const int64_t mark = from + ((low - from) % kSpan + kSpan) % kSpan;
    return mark >= 1 ? mark : -1;
}

void CemuMarks::SetRunHook(std::function<int64_t()> run)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_run = std::move(run);
}

int64_t CemuMarks::RunNow()
{
    std::function<int64_t()> run;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        run = m_run;
    }
    return run ? run() : 0;
}

int64_t CemuMarks::NextMark()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return ++m_mark;
}

int64_t CemuMarks::NextPolledMark()
{
    const int64_t run = RunNow();
    int64_t mark = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_polled[++m_mark] = run;
        mark = m_mark;
    }
    // Comes after the mark is stored, so the hook can already look it up with PolledRun.
    NotePoll(true);
    return mark;
}

int64_t CemuMarks::PolledRun(int64_t mark) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto at = m_polled.find(mark);
    return at == m_polled.end() ? -1 : at->second;
}

int64_t CemuMarks::LastMark() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_mark;
}

void CemuMarks::NoteStart(double period, int setup)
{
    NoteStartIn(period, setup, RunNow());
}

void CemuMarks::NoteStartIn(double period, int setup, int64_t run)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The next mark to be given out is the start's first, so a start must be noted before its
    // readings take theirs.
    m_starts.push_back({m_mark + 1, period, setup, run});
}

std::vector<CemuMarks::Start> CemuMarks::Starts() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_starts;
}

void CemuMarks::SetPollHook(std::function<void(bool answered)> hook)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_poll = std::move(hook);
}

void CemuMarks::NoteUnanswered()
{
    NotePoll(false);
}

void CemuMarks::NotePoll(bool answered)
{
    std::function<void(bool)> hook;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        hook = m_poll;
    }
    if (hook)
        hook(answered);
}
