#include "transport/zxSerialReadWriteThread.h"

#include <atomic>
#include <cerrno>
#include <poll.h>
#include <unistd.h>
#include <wx/utils.h>

namespace {
// An idle step waits this long for the device, so that the thread neither
// spins nor is slow to notice queued bytes or a stop.
constexpr int kIdleWaitMs = 1;

std::atomic<void (*)()> g_stepHook{nullptr};
} // namespace

void zxSetSerialStepHook(void (*hook)())
{
    g_stepHook = hook;
}

CzxSerialReadWriteThread::CzxSerialReadWriteThread(std::shared_ptr<CzxSerialLine> line)
    : m_line(std::move(line))
{
}

CzxSerialReadWriteThread::~CzxSerialReadWriteThread() = default;

wxThread::ExitCode CzxSerialReadWriteThread::Entry()
{
    const ExitCode code = CzxThread::Entry();
    // A thread that was let go of closes the terminal here when its port has
    // let go of it too.
    m_line.reset();
    return code;
}

bool CzxSerialReadWriteThread::Step()
{
    if (void (*hook)() = g_stepHook)
        hook();
    if (!Transfer()) {
        const int fd = m_line->GetFd();
        pollfd p{fd, short(m_line->GetTX().GetCount() > 0 ? POLLOUT : POLLIN), 0};
        // A hung-up device answers at once: it must not make the thread spin.
        if (fd < 0 || ::poll(&p, 1, kIdleWaitMs) != 0)
            wxMilliSleep(kIdleWaitMs);
    }
    return true;
}

bool CzxSerialReadWriteThread::Transfer()
{
    if (m_line->GetTX().GetCount() > 0)
        return Send();
    return Receive();
}

bool CzxSerialReadWriteThread::Send()
{
    const int fd = m_line->GetFd();
    CzxByteFIFO& tx = m_line->GetTX();
    uint32_t n = tx.GetCount();
    bool moved = false;
    while (n > 0) {
        uint8_t chunk[kChunk];
        const uint32_t size = tx.Peek(chunk, n < kChunk ? n : kChunk);
        if (size == 0 || fd < 0)
            break;
        const ssize_t written = ::write(fd, chunk, size);
        if (written > 0) {
            // What the device did not take waits for the next step.
            tx.Discard(uint32_t(written));
            moved = true;
            n -= uint32_t(written);
            if (uint32_t(written) < size)
                break;
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            // The device is gone or refuses: these bytes can never go.
            tx.Discard(size);
            moved = true;
        }
        break;
    }
    return moved;
}

bool CzxSerialReadWriteThread::Receive()
{
    const int fd = m_line->GetFd();
    CzxByteFIFO& rx = m_line->GetRX();
    bool moved = false;
    for (;;) {
        if (!rx.Reserve(kChunk) || fd < 0)
            break;
        uint8_t chunk[kChunk];
        const ssize_t got = ::read(fd, chunk, kChunk);
        if (got <= 0)
            break;
        rx.Put(chunk, uint32_t(got));
        moved = true;
        if (got != ssize_t(kChunk))
            break;
    }
    return moved;
}
