/*
 * Carries a USB device from identification through opening to release. ReadProperties records the
 * host and path that Open needs; Open builds the I/O object shared with the reading thread, and
 * reports are written through that same object. Close stops the thread before detaching the port
 * but keeps the identity, so the device can be opened again; Release and Reset forget that too.
 */
#include "transport/zxUSBDevice.h"

#include "transport/zxRefusals.h"
#include "transport/zxTime.h"

#include <wx/utils.h>

namespace {

constexpr int kIOPriority = 100;
constexpr int kPacedTries = 3;

} // namespace

CzxUSBDevice::CzxUSBDevice() = default;

CzxUSBDevice::~CzxUSBDevice()
{
    Release();
}

bool CzxUSBDevice::ReadProperties(CzxUSBHost& host, const CzxUSBHostInfo& info)
{
    // Cleared before the check, so a refused listing leaves no old path for Open to use.
    m_path.clear();
    m_vendorId = m_productId = m_releaseBCD = 0;
    if (info.m_path.empty())
        return false;
    m_host = &host;
    m_path = info.m_path;
    m_vendorId = info.m_vendorId;
    m_productId = info.m_productId;
    m_releaseBCD = info.m_releaseBCD;
    return true;
}

bool CzxUSBDevice::Open()
{
    Close();
    if (!m_host || m_path.empty())
        return false;
    int error = 0;
    std::unique_ptr<CzxUSBHandle> handle = m_host->Open(m_path, error);
    if (!handle) {
        // A device this user may not open is told of, with the reason.
        CzxRefusals::Note(m_path, error);
        return false;
    }
    m_io = std::make_shared<CzxUSBDeviceIO>(std::move(handle), GetReportLength(), m_port);
    if (!StartIO(m_io, kIOPriority)) {
        m_ioThreadMgr.Stop();
        DropIO();
        return false;
    }
    return true;
}

void CzxUSBDevice::DropIO()
{
    // A thread that outlived its stop may still hold the object, so the port is cut off before
    // this share goes.
    if (m_io)
        m_io->SetPort(nullptr);
    m_io.reset();
}

void CzxUSBDevice::Close()
{
    m_ioThreadMgr.Stop();
    DropIO();
}

void CzxUSBDevice::Forget()
{
    DropIO();
    m_host = nullptr;
    m_path.clear();
    m_vendorId = m_productId = m_releaseBCD = 0;
}

void CzxUSBDevice::Release()
{
    Close();
    Forget();
}

void CzxUSBDevice::Reset()
{
    // Ended the ordinary way: the thread sees the request within one read
    // slice, while a thread cancelled outright could still be inside the
    // device as it is deleted.
    m_ioThreadMgr.Stop();
    Forget();
}

bool CzxUSBDevice::IsOpen() const
{
    return m_io != nullptr;
}

bool CzxUSBDevice::IsReady() const
{
    return m_io && m_io->IsPresent();
}

void CzxUSBDevice::SetPort(CzxUSBPort* port)
{
    // Kept while closed too: the next Open passes it on.
    m_port = port;
    if (m_io)
        m_io->SetPort(port);
}

bool CzxUSBDevice::WriteReport(const uint8_t* report)
{
    if (!report || !IsReady())
        return false;
    if (IsProduct0301())
        return WritePaced(report);
    return m_io->Write(report) == m_io->GetReportLength();
}

bool CzxUSBDevice::WritePaced(const uint8_t* report)
{
    for (int attempt = 0; attempt < kPacedTries; ++attempt) {
        // Worked out afresh for each try, as a report may have come in meanwhile. The difference
        // survives the clock's wrap: 5 after 863999990 gives 15.
        const int wait = GetPaceDelay(zxTimeDiff(m_io->GetNow(), m_io->GetLastRX()));
        if (wait > 0) {
            CzxStopWatch watch;
            while (watch.Time() < wait)
                wxMilliSleep(1);
        }
        if (m_io->Write(report) == m_io->GetReportLength())
            return true;
        // A short write is tried again only while the device is present.
        if (!m_io->IsPresent())
            return false;
    }
    return false;
}
