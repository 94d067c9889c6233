/*
 * Connects a CemuSerialLogger to a pseudo-terminal through one thread. Each pass reads what the
 * program wrote, lets the logger answer it, adds what Tick sends unasked, and puts the result in a
 * queue with the time it may leave. Replies can thus be delayed, or held back after a chosen
 * command, while reading goes on. m_lock guards the logger and the hold pattern, and is not held
 * during writes.
 */
#include "emulators/emuSerialPty.h"

#include "support/testWait.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {
constexpr int kPollMs = 2;

void SleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
} // namespace

CemuSerialPty::CemuSerialPty()
{
    m_thread = std::thread([this] { Run(); });
}

CemuSerialPty::~CemuSerialPty()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void CemuSerialPty::With(const std::function<void(CemuSerialLogger&)>& use)
{
    std::lock_guard<std::mutex> lock(m_lock);
    use(m_logger);
}

std::vector<uint8_t> CemuSerialPty::Received()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_logger.Received();
}

// Replies stop at the nth command from now that begins with these bytes. The pattern is used once;
// an empty one matches nothing.
void CemuSerialPty::HoldAt(const std::vector<uint8_t>& start, int n)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_holdAt = start;
    m_holdCount = n;
}

void CemuSerialPty::ClearReceived()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_logger.ClearReceived();
}

// The lock is taken afresh for each try, so the thread can work in between. The test runs under it
// and must use the logger it is given, since calling Received or With would lock m_lock twice.
bool CemuSerialPty::WaitFor(const std::function<bool(CemuSerialLogger&)>& test)
{
    return qvtest::WaitUntil([&] {
        std::lock_guard<std::mutex> lock(m_lock);
        return test(m_logger);
    });
}

bool CemuSerialPty::WriteAll(const uint8_t* bytes, size_t n)
{
    return m_pty.WriteAll(bytes, n, m_stop);
}

void CemuSerialPty::Run()
{
    using Clock = std::chrono::steady_clock;
    // What the logger has sent, each with the time it may go.
    std::deque<std::pair<Clock::time_point, std::vector<uint8_t>>> late;
    while (!m_stop) {
        m_parking.Checkpoint();
        std::vector<uint8_t> out;
        pollfd p{m_pty.Master(), POLLIN, 0};
        if (::poll(&p, 1, kPollMs) > 0 && (p.revents & POLLIN)) {
            uint8_t bytes[512];
            const ssize_t got = ::read(m_pty.Master(), bytes, sizeof bytes);
            if (got > 0) {
                std::lock_guard<std::mutex> lock(m_lock);
                // Only commands completed by this read are compared with the pattern, so none is
                // counted twice.
                const size_t before = m_logger.Commands().size();
                out = m_logger.Receive(bytes, size_t(got), m_clock.Now());
                const auto& commands = m_logger.Commands();
                for (size_t i = before; i < commands.size() && !m_holdAt.empty(); ++i) {
                    const auto& c = commands[i];
                    if (c.size() >= m_holdAt.size() && std::equal(m_holdAt.begin(), m_holdAt.end(), c.begin())
                        && --m_holdCount <= 0) {
                        m_held = true;
                        m_holdAt.clear();
                    }
                }
            }
        } else if (p.revents & (POLLHUP | POLLERR)) {
            SleepMs(kPollMs); // hung up: nothing to read until a new open
        }
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // Runs on every pass, with or without input, since streaming and the watchdog depend
            // on time alone.
            const std::vector<uint8_t> more = m_logger.Tick(m_clock.Now());
            out.insert(out.end(), more.begin(), more.end());
        }
        const Clock::time_point now = m_clock.Now();
        if (!out.empty())
            late.emplace_back(now + std::chrono::milliseconds(m_lagMs.load()), std::move(out));
        // Only the front is looked at, so replies keep their order even if the lag is shortened
        // meanwhile. The hold was set before this point, so the answer to the matching command
        // stays queued too.
        while (!late.empty() && !m_held && late.front().first <= now) {
            WriteAll(late.front().second.data(), late.front().second.size());
            late.pop_front();
        }
    }
    m_parking.Leave();
}
