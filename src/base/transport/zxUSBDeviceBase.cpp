/*
 * Tells device models apart by vendor id, product id and release number, starts the I/O thread of
 * an opening, and works out how long a write waits to keep clear of the device's poll. The
 * identity tests and the report length go through the virtual id getters, which return 0 in this
 * class, so a derived class has to supply the ids before a test can match.
 */
#include "transport/zxUSBDeviceBase.h"

#include "transport/zxUSBReadWriteThread.h"

namespace {

constexpr int32_t kVendor2F1A = 0x2F1A;
constexpr int32_t kVendor3A7C = 0x3A7C;
constexpr int32_t kVendor04D8 = 0x04D8;

} // namespace

int zxUSBReportLength(int32_t vendor, int32_t product)
{
    const bool wide = (vendor == kVendor3A7C && product >= 0x0101 && product <= 0x010F)
                      || (vendor == kVendor2F1A && product >= 0x0400 && product <= 0x040F)
                      || (vendor == kVendor3A7C
                          && (product == 0x0010 || product == 0x0020 || product == 0x0011 || product == 0x0021))
                      || (vendor == kVendor04D8 && product == 0x003C);
    return wide ? 65 : 9;
}

CzxUSBDeviceBase::CzxUSBDeviceBase() : m_ioThreadMgr(this) {}

CzxUSBDeviceBase::~CzxUSBDeviceBase() = default;

bool CzxUSBDeviceBase::IsProduct0301() const
{
    return GetVendorId() == kVendor2F1A && GetProductId() == 0x0301;
}

bool CzxUSBDeviceBase::IsProduct0301Old() const
{
    return IsProduct0301() && GetReleaseNumber() < 110;
}

bool CzxUSBDeviceBase::IsProduct0301New() const
{
    return IsProduct0301() && GetReleaseNumber() >= 110;
}

// Starts at 0x0401 for vendor 0x2F1A: product 0x0400 has the 65-byte report but is not in this
// range.
bool CzxUSBDeviceBase::IsProductRange0400() const
{
    const int32_t vendor = GetVendorId();
    const int32_t product = GetProductId();
    return (vendor == kVendor3A7C && product >= 0x0101 && product <= 0x010F)
           || (vendor == kVendor2F1A && product >= 0x0401 && product <= 0x040F);
}

bool CzxUSBDeviceBase::IsProduct0010() const
{
    return GetVendorId() == kVendor3A7C && GetProductId() == 0x0010;
}

bool CzxUSBDeviceBase::IsProduct0020() const
{
    return GetVendorId() == kVendor3A7C && GetProductId() == 0x0020;
}

bool CzxUSBDeviceBase::IsProduct0011() const
{
    return (GetVendorId() == kVendor3A7C && GetProductId() == 0x0011)
           || (GetVendorId() == kVendor04D8 && GetProductId() == 0x003C);
}

bool CzxUSBDeviceBase::IsProduct0021() const
{
    return GetVendorId() == kVendor3A7C && GetProductId() == 0x0021;
}

bool CzxUSBDeviceBase::IsProduct0011Or0021() const
{
    return IsProduct0011() || IsProduct0021();
}

int CzxUSBDeviceBase::GetReleaseNumber() const
{
    const int32_t r = GetReleaseBCD();
    // One decimal digit per nibble, so BCD 0x0110 gives 0 + 10 + 100 = 110, the first release that
    // counts as new. The top nibble is dropped.
    return (r & 0xF) + 10 * ((r >> 4) & 0xF) + 100 * ((r >> 8) & 0xF);
}

int CzxUSBDeviceBase::GetReportLength() const
{
    return zxUSBReportLength(GetVendorId(), GetProductId());
}

bool CzxUSBDeviceBase::StartIO(std::shared_ptr<CzxUSBDeviceIO> io, int priority)
{
    if (!m_ioThreadMgr.Start(new CzxUSBReadWriteThread(std::move(io)), priority))
        return false;
    // Asked for only after a successful start; a failed one leaves the state alone.
    m_ioThreadMgr.SetState(zxTHREAD_RUN);
    return true;
}

int CzxUSBDeviceBase::GetPaceDelay(int64_t sinceRX) const
{
    const int64_t interval = m_interval;
    if (interval == 0)
        return 0; // no poll period to keep to
    int64_t phase = sinceRX % interval;
    // The remainder keeps the sign of a negative sinceRX: with interval 8, -3 gives phase -3,
    // which becomes 5.
    if (phase < 0)
        phase += interval;
    // With interval 8, 19 ms since the last report is phase 3 and waits 6 ms, ending at 25, one
    // past the poll at 24. Phase 7 goes at once. With an interval of 7 or less, each phase waits.
    return phase <= 6 ? int(interval - phase + 1) : 0;
}
