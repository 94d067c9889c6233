/*
 * Turns a byte stream into HID output reports and input reports back into a byte stream. Writes go
 * straight to the device or wait in the transmit buffer until GetTXReport packs them. On the way
 * in, PutRXReport runs on the I/O thread and fills the receive buffer, while Read and WaitRXCount
 * poll that buffer from the caller's side. Without a device the queries answer false or 0, so the
 * write paths check IsReady before they use the report length.
 */
#include "transport/zxUSBPort.h"

#include "transport/zxDeadline.h"

#include <algorithm>
#include <cstring>
#include <wx/utils.h>

namespace {

// Data bytes in an 8-byte payload; the remaining byte is the count.
constexpr uint32_t kCountedData = 7;
constexpr uint32_t kMaxPayload = 64;
constexpr uint8_t kMessageStart = 0x80;
constexpr uint8_t kLostByte = 0xFF;

} // namespace

CzxUSBPort::CzxUSBPort(bool direct, bool framed) : m_direct(direct), m_framed(framed) {}

CzxUSBPort::~CzxUSBPort()
{
    if (m_device) {
        m_device->Close();
        m_device->SetPort(nullptr);
        m_device->Release();
    }
}

void CzxUSBPort::SetDevice(std::unique_ptr<CzxUSBDevice> device)
{
    // An I/O thread that the close lets go of holds its own share of what it
    // uses: the device may go.
    if (m_device) {
        // The old device is closed and loses its port before it is destroyed by the assignment
        // below.
        m_device->Close();
        m_device->SetPort(nullptr);
    }
    m_device = std::move(device);
    if (m_device)
        m_device->SetPort(this);
}

bool CzxUSBPort::Open()
{
    if (!m_device)
        return false;
    // The I/O thread must be still before the count is reset.
    m_device->Close();
    // -1 means no count seen yet; the first framed report then sets the starting point.
    m_lastRXCount = -1;
    m_txFIFO.Clear();
    m_rxFIFO.Clear();
    return m_device->Open();
}

void CzxUSBPort::Close()
{
    if (m_device)
        m_device->Close();
}

void CzxUSBPort::Reset()
{
    if (m_device)
        m_device->Reset();
}

void CzxUSBPort::Flush()
{
    m_txFIFO.Clear();
    m_rxFIFO.Clear();
}

bool CzxUSBPort::IsOpen() const
{
    return m_device && m_device->IsOpen();
}

bool CzxUSBPort::IsReady() const
{
    return m_device && m_device->IsReady();
}

bool CzxUSBPort::SendReport(const uint8_t* payload, uint32_t size)
{
    // Byte 0 is the report id, left at 0. The buffer has room for the longest report because
    // WriteReport gets no length; size must not exceed 64, and the caller has checked that a
    // device is there.
    uint8_t report[kMaxPayload + 1] = {0};
    std::memcpy(report + 1, payload, size);
    return m_device->WriteReport(report);
}

// Ten bytes with flag 0x80 go out as 0x87 and seven bytes, then 0x03, three bytes and four zeros.
// Zero bytes send nothing and succeed. After a failure the earlier reports have already gone.
bool CzxUSBPort::WriteCounted(const uint8_t* bytes, uint32_t n, uint8_t firstFlag)
{
    uint8_t flag = firstFlag;
    while (n > 0) {
        const uint32_t k = std::min(n, kCountedData);
        uint8_t payload[kCountedData + 1] = {0};
        payload[0] = uint8_t(k | flag);
        std::memcpy(payload + 1, bytes, k);
        if (!SendReport(payload, sizeof payload))
            return false;
        flag = 0;
        bytes += k;
        n -= k;
    }
    return true;
}

bool CzxUSBPort::Write(const void* bytes, uint32_t n)
{
    if (!IsReady())
        return false;
    if (!m_direct)
        return m_txFIFO.Put(bytes, n);
    if (n == 0)
        return true;
    const uint32_t size = uint32_t(GetReportLength() - 1);
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    if (size == kCountedData + 1)
        return WriteCounted(data, n, 0);
    // Raw reports carry no count: 100 bytes with size 64 become one full report and one of 36
    // bytes plus 28 zeros, which the receiver gets as data.
    while (n > 0) {
        const uint32_t k = std::min(n, size);
        uint8_t payload[kMaxPayload] = {0};
        std::memcpy(payload, data, k);
        if (!SendReport(payload, size))
            return false;
        data += k;
        n -= k;
    }
    return true;
}

bool CzxUSBPort::WriteMessage(const void* bytes, uint32_t n)
{
    if (!IsReady())
        return false;
    // Goes out at once even on a port that buffers its writes, so it overtakes bytes still in the
    // transmit buffer.
    return WriteCounted(static_cast<const uint8_t*>(bytes), n, kMessageStart);
}

bool CzxUSBPort::WriteReportData(const void* payload)
{
    if (!IsReady())
        return false;
    const uint32_t size = uint32_t(GetReportLength() - 1);
    if (!m_direct)
        return m_txFIFO.Put(payload, size);
    return SendReport(static_cast<const uint8_t*>(payload), size);
}

uint32_t CzxUSBPort::WaitRXCount(uint32_t n, long ms)
{
    CzxDeadline deadline(ms);
    uint32_t held = m_rxFIFO.GetCount();
    while (held < n && deadline.Left() > 0) {
        wxMilliSleep(1);
        held = m_rxFIFO.GetCount();
    }
    return held;
}

bool CzxUSBPort::Read(void* buffer, uint32_t n, long ms)
{
    // Nothing is taken until all n bytes are held, so a time-out leaves the partial data for the
    // next read.
    if (WaitRXCount(n, ms) < n)
        return false;
    return n == 0 || m_rxFIFO.Get(buffer, n);
}

bool CzxUSBPort::GetTXReport(uint8_t* payload)
{
    if (m_direct || !m_device || m_txFIFO.GetCount() == 0)
        return false;
    const uint32_t size = uint32_t(GetReportLength() - 1);
    if (m_framed) {
        // A framed port may send a partly filled report, since the count byte says how much is
        // valid. An unframed one waits below for a full payload.
        const uint32_t k = std::min(m_txFIFO.GetCount(), kCountedData);
        std::memset(payload, 0, kCountedData + 1);
        payload[0] = uint8_t(k);
        return m_txFIFO.Get(payload + 1, k);
    }
    if (m_txFIFO.GetCount() < size)
        return false;
    return m_txFIFO.Get(payload, size);
}

bool CzxUSBPort::PutRXReport(const uint8_t* payload, uint32_t n)
{
    if (!m_framed)
        return m_rxFIFO.Put(payload, n);
    if (n < kCountedData + 1)
        return false; // no count byte: nothing to place it by
    const int32_t count = payload[kCountedData];
    if (m_lastRXCount < 0)
        m_lastRXCount = count;
    // The mask handles the wrap of the one-byte count: from 250 to 3 gives 9 new bytes. A loss of
    // exactly 256 bytes would look like none.
    const uint32_t d = uint32_t((count - m_lastRXCount) & 0xFF);
    m_lastRXCount = count;
    if (d == 0)
        return true;
    // The payload holds the latest seven stream bytes, oldest first, so with d = 3 only the last
    // three, from offset 4, are new.
    if (d <= kCountedData)
        return m_rxFIFO.Put(payload + kCountedData - d, d);
    // Reports were missed: the stream keeps its length, the lost bytes marked.
    uint8_t lost[256];
    // For d = 9 two lost bytes are marked, then all seven are stored. At most 255 - 7 = 248 marks
    // are needed, which fits the buffer.
    std::memset(lost, kLostByte, d - kCountedData);
    return m_rxFIFO.Put(lost, d - kCountedData) && m_rxFIFO.Put(payload, kCountedData);
}

int CzxUSBPort::GetReleaseNumber() const
{
    return m_device ? m_device->GetReleaseNumber() : 0;
}

int CzxUSBPort::GetReportLength() const
{
    return m_device ? m_device->GetReportLength() : 0;
}

bool CzxUSBPort::IsProduct0301() const
{
    return m_device && m_device->IsProduct0301();
}

bool CzxUSBPort::IsProduct0301Old() const
{
    return m_device && m_device->IsProduct0301Old();
}

bool CzxUSBPort::IsProduct0301New() const
{
    return m_device && m_device->IsProduct0301New();
}

bool CzxUSBPort::IsProductRange0400() const
{
    return m_device && m_device->IsProductRange0400();
}

bool CzxUSBPort::IsProduct0010() const
{
    return m_device && m_device->IsProduct0010();
}

bool CzxUSBPort::IsProduct0011() const
{
    return m_device && m_device->IsProduct0011();
}

bool CzxUSBPort::IsProduct0020() const
{
    return m_device && m_device->IsProduct0020();
}

bool CzxUSBPort::IsProduct0021() const
{
    return m_device && m_device->IsProduct0021();
}
