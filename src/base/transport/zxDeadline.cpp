#include "transport/zxDeadline.h"

#include "transport/zxStopWatch.h"

#include <algorithm>

namespace {
// A look this much later than its wait allowed means the process was held.
constexpr long kHeldMs = 20;
// Long enough for the other threads of a process let go again to run.
constexpr long kGraceMs = 100;
constexpr int kMaxGraces = 5;
// Waits are cut into slices so that a hold near the end is seen.
constexpr long kSliceMs = 50;
} // namespace

CzxDeadline::CzxDeadline(long ms)
    : m_end(Clock::now() + std::chrono::milliseconds(std::max(0L, ms) * zxGetTimeOutStretch())), m_lastLook(Clock::now())
{
}

long CzxDeadline::Left()
{
    const Clock::time_point now = Clock::now();
    if (m_graces < kMaxGraces) {
        const auto held = std::chrono::milliseconds(m_given + kHeldMs);
        const Clock::time_point grace = now + std::chrono::milliseconds(kGraceMs);
        if (now - m_lastLook > held && grace > m_end) {
            m_end = grace;
            ++m_graces;
        }
    }
    m_lastLook = now;
    if (now >= m_end) {
        m_given = 0;
        return 0;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_end - now).count() + 1;
    m_given = std::min<long>(long(left), kSliceMs);
    return m_given;
}
