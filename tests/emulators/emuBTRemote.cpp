/*
 * Keeps the far end's settings, byte queues and emulated loggers behind one lock. Written bytes go
 * to a logger, whose reply waits in the pending queue until TakePending empties it. The callbacks
 * given to Configure, ConfigureLogger and UseSerialLogger run with that non-recursive lock held,
 * so they must not call the remote's locking methods.
 */
#include "emulators/emuBTRemote.h"

void CemuBTRemote::Configure(const std::function<void(Setup&)>& change)
{
    std::lock_guard<std::mutex> lock(m_lock);
    change(m_setup);
}

CemuBTRemote::Setup CemuBTRemote::GetSetup()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_setup;
}

void CemuBTRemote::ConfigureLogger(const std::function<void(CemuLoggerConfig&)>& change)
{
    std::lock_guard<std::mutex> lock(m_lock);
    change(m_logger.Config());
}

void CemuBTRemote::UseSerialLogger(const std::function<void(CemuSerialLogger&)>& setup)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_serial = std::make_unique<CemuSerialLogger>();
    m_serial->SetMarks(&m_marks);
    setup(*m_serial);
}

void CemuBTRemote::Send(const std::vector<uint8_t>& bytes)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> CemuBTRemote::TakePending()
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<uint8_t> out;
    out.swap(m_pending);
    // What the serial logger sends by itself is timed by this call and follows the bytes already
    // queued; with answering off it is not ticked.
    if (m_serial && m_setup.answering) {
        const std::vector<uint8_t> more = m_serial->Tick(std::chrono::steady_clock::now());
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

std::vector<uint8_t> CemuBTRemote::Written()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_written;
}

void CemuBTRemote::OnWritten(const uint8_t* bytes, size_t n)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_written.insert(m_written.end(), bytes, bytes + n);
    // The logger takes the bytes even with answering off; only its reply is dropped then.
    const std::vector<uint8_t> reply = m_serial ? m_serial->Receive(bytes, n, std::chrono::steady_clock::now())
                                                : m_logger.Receive(bytes, n);
    if (m_setup.answering)
        m_pending.insert(m_pending.end(), reply.begin(), reply.end());
}

int CemuBTRemote::CountOpens()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_opens;
}

void CemuBTRemote::CountOpen()
{
    std::lock_guard<std::mutex> lock(m_lock);
    ++m_opens;
}
