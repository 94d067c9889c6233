/*
 * Passes the link's reads, writes and device hand-over to the owned report port, and looks up the
 * ids afresh on each call from the device it holds.
 */
#include "devices/links/xutXLoggerUSBPort.h"

bool CxutXLoggerUSBPort::Read(uint32_t n, uint8_t* buffer, uint32_t ms, bool)
{
    // The strict flag is ignored: both kinds of read get the same ms.
    return m_port.Read(buffer, n, long(ms));
}

bool CxutXLoggerUSBPort::Write(uint32_t n, const uint8_t* bytes)
{
    return m_port.Write(bytes, n);
}

int32_t CxutXLoggerUSBPort::GetVendorId()
{
    const CzxUSBDevice* device = m_port.GetDevice();
    return device ? device->GetVendorId() : 0;
}

int32_t CxutXLoggerUSBPort::GetProductId()
{
    const CzxUSBDevice* device = m_port.GetDevice();
    return device ? device->GetProductId() : 0;
}

bool CxutXLoggerUSBPort::SetDevice(std::unique_ptr<CzxUSBDevice> device)
{
    // Null is refused here; Detach() is the call that passes null on.
    if (!device)
        return false;
    m_port.SetDevice(std::move(device));
    return true;
}
