/*
 * Simulates one HID device with two sides. One side queues input reports, inspects what was
 * written and stages faults such as failed writes, refused opens and unplugging; the other opens,
 * reads and writes as a host would. An open returns a generation number that each later read or
 * write must present, so a handle from before a replug stays dead. The state is shared under one
 * lock.
 */
#include "transport/zxUSBSimDevice.h"

#include "transport/zxStopWatch.h"
#include "transport/zxUSBDeviceBase.h"

#include <algorithm>
#include <cerrno>
#include <wx/utils.h>

CzxUSBSimDevice::CzxUSBSimDevice(int32_t vendorId, int32_t productId, int32_t releaseBCD)
    : m_vendorId(vendorId), m_productId(productId), m_releaseBCD(releaseBCD),
      m_payload(size_t(zxUSBReportLength(vendorId, productId) - 1))
{
}

CzxUSBSimDevice::~CzxUSBSimDevice() = default;

bool CzxUSBSimDevice::SendReport(const uint8_t* payload, size_t n)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return QueueReport(payload, n);
}

// The caller holds the lock. A short payload is padded with zeros and a long one cut, so each
// queued report has the device's full size.
bool CzxUSBSimDevice::QueueReport(const uint8_t* payload, size_t n)
{
    if (!m_plugged)
        return false;
    std::vector<uint8_t> report(m_payload, 0);
    std::copy(payload, payload + std::min(n, m_payload), report.begin());
    m_input.push_back(std::move(report));
    return true;
}

void CzxUSBSimDevice::SendStream(const uint8_t* bytes, size_t n, bool deliver)
{
    // Each report is counted and queued in one hold of the lock: with a
    // second sender (replies beside the repeats) a report counted first and
    // queued after a newer one would step the count back.
    std::lock_guard<std::mutex> lock(m_lock);
    uint8_t report[8];
    // No new bytes: repeats the last seven with an unchanged count, which a framed port reads as
    // nothing new.
    if (n == 0 && deliver) {
        std::copy(m_streamLast, m_streamLast + 7, report);
        report[7] = m_streamCount;
        QueueReport(report, sizeof report);
        return;
    }
    while (n > 0) {
        const size_t k = std::min<size_t>(n, 7);
        // Slides the seven-byte window: after 1 to 7, sending 8 and 9 leaves 3 to 9, and the count
        // goes from 7 to 9.
        std::copy(m_streamLast + k, m_streamLast + 7, m_streamLast);
        std::copy(bytes, bytes + k, m_streamLast + 7 - k);
        m_streamCount = uint8_t(m_streamCount + k);
        std::copy(m_streamLast, m_streamLast + 7, report);
        report[7] = m_streamCount;
        // Without delivery the window and count still advance, so the next delivered report shows
        // a gap, as if reports had been lost.
        if (deliver)
            QueueReport(report, sizeof report);
        bytes += k;
        n -= k;
    }
}

size_t CzxUSBSimDevice::GetPendingCount()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_input.size();
}

size_t CzxUSBSimDevice::GetWrittenCount()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_written.size();
}

std::vector<uint8_t> CzxUSBSimDevice::GetWritten(size_t i)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return i < m_written.size() ? m_written[i].m_report : std::vector<uint8_t>();
}

bool CzxUSBSimDevice::WaitWritten(size_t n, long ms)
{
    CzxStopWatch watch;
    // Each look takes and frees the lock, so writers can get in between.
    while (GetWrittenCount() < n) {
        if (watch.Time() >= ms)
            return false;
        wxMilliSleep(1);
    }
    return true;
}

double CzxUSBSimDevice::GetWriteLagMs(size_t i)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return i < m_written.size() ? m_written[i].m_lagMs : -1.0;
}

void CzxUSBSimDevice::ClearWritten()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_written.clear();
}

// FailWrites(2, 3) lets three writes through, fails the next two, then lets writes succeed again.
void CzxUSBSimDevice::FailWrites(int n, int after)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_failWrites = n;
    m_failAfter = after;
}

void CzxUSBSimDevice::SetOpenable(bool openable)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_openable = openable;
}

void CzxUSBSimDevice::RefuseOpen(int error)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_refusal = error;
}

int CzxUSBSimDevice::GetOpenCount()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_openCount;
}

void CzxUSBSimDevice::Unplug()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_plugged = false;
    m_input.clear();
}

void CzxUSBSimDevice::Plug()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_plugged)
        return;
    m_plugged = true;
    // Makes handles opened before the unplug fail even though the device is back. The record of
    // written reports is kept.
    ++m_generation;
    m_input.clear();
    m_taken = false;
}

bool CzxUSBSimDevice::IsPlugged()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_plugged;
}

void CzxUSBSimDevice::OnWrite(const std::vector<uint8_t>&) {}

int CzxUSBSimDevice::HostOpen(int& error)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The first cause that applies wins: unplugged, then the set refusal, then not openable.
    error = !m_plugged ? ENODEV : m_refusal != 0 ? m_refusal : !m_openable ? EIO : 0;
    if (error != 0)
        return -1;
    ++m_openCount;
    return m_generation;
}

// The caller holds the lock.
bool CzxUSBSimDevice::IsGeneration(int generation)
{
    return m_plugged && generation == m_generation;
}

int CzxUSBSimDevice::HostWrite(int generation, const uint8_t* report, size_t n)
{
    std::vector<uint8_t> written(report, report + n);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!IsGeneration(generation))
            return -1;
        // Writes still to be let through are counted down before any failure is used up. A failed
        // write is not recorded and does not reach OnWrite.
        if (m_failAfter > 0) {
            --m_failAfter;
        } else if (m_failWrites > 0) {
            --m_failWrites;
            return -1;
        }
        const auto now = std::chrono::steady_clock::now();
        // Time since the host last took an input report, or -1 when it has taken none since the
        // device was plugged in.
        const double lag = m_taken ? std::chrono::duration<double, std::milli>(now - m_takenAt).count() : -1.0;
        m_written.push_back({written, lag});
    }
    // Called after the lock is released, so an override can answer with SendReport or SendStream,
    // which take the same lock.
    OnWrite(written);
    return int(n);
}

int CzxUSBSimDevice::HostRead(int generation, uint8_t* buffer, size_t n, int ms)
{
    CzxStopWatch watch;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (!IsGeneration(generation))
                return -1;
            if (!m_input.empty()) {
                const std::vector<uint8_t> report = std::move(m_input.front());
                m_input.pop_front();
                m_taken = true;
                m_takenAt = std::chrono::steady_clock::now();
                // A buffer smaller than the report gets only its start; the rest is lost, as the
                // report has left the queue.
                const size_t k = std::min(n, report.size());
                std::copy(report.begin(), report.begin() + long(k), buffer);
                return int(k);
            }
        }
        // Checked after the queue, so ms 0 still makes one look.
        if (watch.Time() >= ms)
            return 0;
        wxMilliSleep(1);
    }
}
