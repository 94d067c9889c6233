#include "transport/zxUSBDeviceIO.h"

#include "transport/zxTime.h"
#include "transport/zxUSBPort.h"
#include "transport/zxUSBReadWriteThread.h"

#include <cstring>
#include <wx/utils.h>

namespace {

// A read looks for at most this long, so a stop is seen soon.
constexpr int kReadSliceMs = 20;
constexpr int kReportBuffer = 320;

} // namespace

CzxUSBDeviceIO::CzxUSBDeviceIO(std::unique_ptr<CzxUSBHandle> handle, int reportLength, CzxUSBPort* port)
    : m_handle(std::move(handle)), m_reportLength(reportLength), m_port(port)
{
}

int CzxUSBDeviceIO::Write(const uint8_t* report)
{
    return m_handle->Write(report, size_t(m_reportLength));
}

int64_t CzxUSBDeviceIO::GetNow() const
{
    return zxWatchTime(m_watch);
}

int64_t CzxUSBDeviceIO::GetLastRX() const
{
    std::lock_guard<std::mutex> lock(m_rxTimeLock);
    return m_lastRX;
}

void CzxUSBDeviceIO::StampRX()
{
    const int64_t now = GetNow();
    std::lock_guard<std::mutex> lock(m_rxTimeLock);
    m_lastRX = now;
}

void CzxUSBDeviceIO::SetPort(CzxUSBPort* port)
{
    std::lock_guard<std::mutex> lock(m_portLock);
    m_port = port;
}

void CzxUSBDeviceIO::HandOn(const uint8_t* payload)
{
    std::lock_guard<std::mutex> lock(m_portLock);
    if (m_port)
        m_port->PutRXReport(payload, uint32_t(m_reportLength - 1));
}

void CzxUSBDeviceIO::Run(CzxUSBReadWriteThread& thread)
{
    uint8_t report[kReportBuffer];
    bool skip = true;
    while (thread.CheckState(&skip)) {
        if (skip)
            continue; // CheckState has waited
        if (!m_present) {
            // Gone: nothing more will come until the owner starts again.
            wxMilliSleep(5);
            continue;
        }
        // Exactly one report's payload whatever the device sent, so the
        // reports that follow keep their place: a short one is padded with
        // zeros, a long one cut.
        std::memset(report, 0, sizeof report);
        const int got = m_handle->Read(report, sizeof report, kReadSliceMs);
        if (got < 0) {
            m_present = false;
            continue;
        }
        if (got == 0)
            continue;
        StampRX();
        HandOn(report);
    }
}
