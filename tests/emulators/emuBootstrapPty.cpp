/*
 * Plays a serial logger from a background thread: a turn polls the terminal's master side for up
 * to 2 ms, hands arriving bytes to the logger, adds what its tick yields and writes the lot out.
 * Tests reach the same logger through With and WaitFor, whose callbacks run under the lock the
 * thread takes, so a callback must not call either again. Reads and writes on the terminal happen
 * with the lock free.
 */
#include "emulators/emuBootstrapPty.h"

#include "support/testWait.h"

#include <chrono>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kPollMs = 2;
} // namespace

CemuBootstrapPty::CemuBootstrapPty()
{
    // Started in the body, when the members Run uses are already built.
    m_thread = std::thread([this] { Run(); });
}

CemuBootstrapPty::~CemuBootstrapPty()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void CemuBootstrapPty::With(const std::function<void(CemuBootstrapLogger&)>& use)
{
    std::lock_guard<std::mutex> lock(m_lock);
    use(m_logger);
}

bool CemuBootstrapPty::WaitFor(const std::function<bool(CemuBootstrapLogger&)>& test)
{
    return qvtest::WaitUntil([&] {
        std::lock_guard<std::mutex> lock(m_lock);
        return test(m_logger);
    });
}

void CemuBootstrapPty::Run()
{
    while (!m_stop) {
        std::vector<uint8_t> out;
        pollfd p{m_pty.Master(), POLLIN, 0};
        if (::poll(&p, 1, kPollMs) > 0 && (p.revents & POLLIN)) {
            uint8_t bytes[512];
            const ssize_t got = ::read(m_pty.Master(), bytes, sizeof bytes);
            if (got > 0) {
                std::lock_guard<std::mutex> lock(m_lock);
                out = m_logger.Receive(bytes, size_t(got), m_clock.Now());
            }
        } else if (p.revents & (POLLHUP | POLLERR)) {
            // After a hang-up poll returns at once, so without this sleep the loop would spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        }
        {
            std::lock_guard<std::mutex> lock(m_lock);
            const std::vector<uint8_t> more = m_logger.Tick(m_clock.Now());
            out.insert(out.end(), more.begin(), more.end());
        }
        if (!out.empty())
            m_pty.WriteAll(out.data(), out.size(), m_stop);
    }
}
