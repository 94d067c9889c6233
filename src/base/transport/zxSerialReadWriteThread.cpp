#include "transport/zxSerialReadWriteThread.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {
std::atomic<void (*)()> g_stepHook{nullptr};
} // namespace

void zxSetSerialStepHook(void (*hook)())
{
    g_stepHook = hook;
}

CzxSerialReadWriteThread::CzxSerialReadWriteThread(std::shared_ptr<CzxSerialLine> line)
    : m_line(std::move(line)), m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

CzxSerialReadWriteThread::~CzxSerialReadWriteThread()
{
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void CzxSerialReadWriteThread::Wake()
{
    CzxThread::Wake();
    const uint64_t one = 1;
    if (m_wakeFd >= 0)
        (void)!::write(m_wakeFd, &one, sizeof one);
}

wxThread::ExitCode CzxSerialReadWriteThread::Entry()
{
    ::pthread_setname_np(::pthread_self(), kName);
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
    if (!Transfer())
        WaitForWork();
    return true;
}

void CzxSerialReadWriteThread::WaitForWork()
{
    const int fd = m_line->GetFd();
    const short events = short(m_line->GetTX().GetCount() > 0 ? POLLIN | POLLOUT : POLLIN);
    // A negative descriptor is left out of the wait.
    pollfd p[2] = {{m_hungUp ? -1 : fd, events, 0}, {m_wakeFd, POLLIN, 0}};
    const int ready = ::poll(p, 2, int(kRequestWaitMs));
    m_hungUp = ready > 0 && (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    if (ready > 0 && (p[1].revents & POLLIN)) {
        uint64_t wakes = 0;
        (void)!::read(m_wakeFd, &wakes, sizeof wakes);
    }
}

bool CzxSerialReadWriteThread::Transfer()
{
    // Bytes the device will not take now must not keep it from being read.
    if (m_line->GetTX().GetCount() > 0 && Send())
        return true;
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
        m_line->NoteReceived();
        moved = true;
        if (got != ssize_t(kChunk))
            break;
    }
    return moved;
}
