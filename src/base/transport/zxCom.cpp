/*
 * Sends the work of a port to the RFCOMM, USB or serial link that m_port selects; reads, writes
 * and counts go first to a link given with SetLink(). Numbers other than RFCOMM and USB fall
 * through to the serial link, and without a given link Open() refuses those that IsValidPort()
 * does not accept. The usual order is SetPort(), Open(), transfers, Close(). Read() and
 * ReadStrict() meet in ReadRouted(), while Write() shares WriteMessage() for everything but USB.
 */
#include "transport/zxCom.h"

#include "transport/zxStopWatch.h"

#include <wx/utils.h>

namespace {
// Loggers on these links need a moment after the link opens.
constexpr unsigned long kOpenPauseMs = 500;
constexpr int kStatusOpen = -2;
constexpr int kStatusClosed = 8012;
} // namespace

CzxCom::CzxCom() = default;

// The links go in reverse order; a serial port still open stops its thread.
CzxCom::~CzxCom() = default;

void CzxCom::SetPort(int port, const wxString& name)
{
    m_port = port;
    if (port == zxCOM_USB)
        return;
    if (port == zxCOM_RFCOMM) {
        m_rfcomm.SetAddress(name);
        return;
    }
    m_serial.SetPort(port, name);
}

bool CzxCom::IsValidPort() const
{
    return (m_port >= 1 && m_port <= 99) || m_port == zxCOM_USB || m_port == zxCOM_RFCOMM ||
           m_port == zxCOM_BLUETOOTH_LE;
}

bool CzxCom::Open()
{
    if (m_link)
        return true;
    if (m_port == zxCOM_USB)
        return m_usb.Open(); // no pause: the logger is ready as soon as it is open
    if (m_port == zxCOM_RFCOMM) {
        if (!m_rfcomm.Open())
            return false;
        wxMilliSleep(kOpenPauseMs);
        return true;
    }
    // 103 passes here because it is opened through the serial link under its device name; 0 and
    // 101 are refused.
    if ((m_port < 1 || m_port > 99) && m_port != zxCOM_BLUETOOTH_LE)
        return false;
    if (!m_serial.Open())
        return false;
    // Ports 1 and 2 go without the pause; 103 gets it too.
    if (m_port >= 3)
        wxMilliSleep(kOpenPauseMs);
    return true;
}

// Polls every millisecond against a limit fixed from the count at the start: 500 queued bytes give
// 1.0 + 0.002 * 500 = 2 s. Bytes still queued at the limit are left to the caller, so Close() goes
// on regardless.
void CzxCom::WaitTXEmpty()
{
    CzxStopWatch watch;
    const uint32_t queued = GetTXCount();
    const float limit = float(1.0 + 0.002 * double(queued));
    const long limitMs = long(limit * 1000.0f);
    while (GetTXCount() > 0 && watch.Time() < limitMs)
        wxMilliSleep(1);
}

void CzxCom::Close(bool drain)
{
    if (drain)
        WaitTXEmpty();
    // All three are closed whatever m_port says, since SetPort() can change the number without
    // closing the link used before. A link given with SetLink() is not touched.
    m_rfcomm.Close();
    m_usb.Close();
    m_serial.Close();
}

void CzxCom::Abort()
{
    m_rfcomm.Close();
    m_usb.Reset();
    m_serial.Close();
}

void CzxCom::KeepSerialSettings()
{
    // Covers 103 as well, which IsSerial() does not count as a serial port.
    if (!m_link && m_port != zxCOM_USB && m_port != zxCOM_RFCOMM)
        m_serial.KeepSettings();
}

bool CzxCom::IsOpen() const
{
    if (m_link)
        return true;
    if (m_port == zxCOM_RFCOMM)
        return m_rfcomm.IsOpen();
    if (m_port == zxCOM_USB)
        return m_usb.IsOpen();
    return m_serial.IsOpen();
}

bool CzxCom::IsReady() const
{
    if (m_link)
        return true;
    // RFCOMM can be open before it is connected, so this asks a different question from IsOpen().
    if (m_port == zxCOM_RFCOMM)
        return m_rfcomm.IsConnected();
    if (m_port == zxCOM_USB)
        return m_usb.IsReady();
    return m_serial.IsOpen();
}

int CzxCom::GetStatus() const
{
    if (m_port == zxCOM_RFCOMM || m_port == zxCOM_USB)
        return IsOpen() ? kStatusOpen : kStatusClosed;
    // Other port numbers get this value without a look at the link's state.
    return kStatusOpen;
}

void CzxCom::Flush()
{
    if (m_link)
        m_link->Flush();
    else if (m_port == zxCOM_RFCOMM)
        m_rfcomm.Flush();
    else if (m_port == zxCOM_USB)
        m_usb.Flush();
    else
        m_serial.Flush();
}

void CzxCom::FlushSerial()
{
    if (IsSerial())
        m_serial.Flush();
}

uint32_t CzxCom::GetRXCount()
{
    if (m_link)
        return m_link->GetRXCount();
    if (m_port == zxCOM_RFCOMM)
        return m_rfcomm.GetRXCount();
    if (m_port == zxCOM_USB)
        return m_usb.GetRXCount();
    return m_serial.GetRXCount();
}

uint32_t CzxCom::GetTXCount()
{
    // Such a link has no transmit count, and 0 makes WaitTXEmpty() return at once.
    if (m_link)
        return 0;
    if (m_port == zxCOM_RFCOMM)
        return m_rfcomm.GetTXCount();
    if (m_port == zxCOM_USB)
        return m_usb.GetTXCount();
    return m_serial.GetTXCount();
}

uint32_t CzxCom::WaitRXCount(uint32_t n, long ms)
{
    if (m_link)
        return m_link->WaitRXCount(n);
    if (m_port == zxCOM_RFCOMM)
        return m_rfcomm.WaitRXCount(n, ms);
    if (m_port == zxCOM_USB)
        return m_usb.WaitRXCount(n, ms);
    return m_serial.WaitRXCount(n, ms);
}

// The open check comes first, so even a read of 0 bytes fails on a closed port. Only RFCOMM tells
// strict from plain; the other links read the same way for both.
bool CzxCom::ReadRouted(int n, void* buffer, float seconds, bool strict)
{
    if (!IsOpen())
        return false;
    if (n == 0)
        return true;
    if (n < 0)
        return false;
    if (m_link)
        return m_link->Read(buffer, uint32_t(n));
    if (m_port == zxCOM_RFCOMM) {
        m_rfcomm.SetTimeout(seconds);
        return strict ? m_rfcomm.ReadStrict(buffer, uint32_t(n)) : m_rfcomm.Read(buffer, uint32_t(n));
    }
    // Adding 0.5 rounds to the nearest millisecond: 0.0126 s becomes 13 ms, not 12.
    if (m_port == zxCOM_USB)
        return m_usb.Read(buffer, uint32_t(n), long(seconds * 1000.0f + 0.5f));
    m_serial.SetReadTimeout(seconds);
    return m_serial.Read(buffer, uint32_t(n));
}

bool CzxCom::Read(int n, void* buffer, float seconds)
{
    return ReadRouted(n, buffer, seconds, false);
}

bool CzxCom::ReadStrict(int n, void* buffer, float seconds)
{
    return ReadRouted(n, buffer, seconds, true);
}

int CzxCom::ReadByte(float seconds)
{
    uint8_t byte = 0;
    return Read(1, &byte, seconds) ? byte : -1;
}

int CzxCom::ReadByteStrict(float seconds)
{
    uint8_t byte = 0;
    return ReadStrict(1, &byte, seconds) ? byte : -1;
}

bool CzxCom::Write(int n, const void* bytes)
{
    if (!IsOpen() || n < 0)
        return false;
    if (m_link)
        return m_link->Write(bytes, uint32_t(n));
    // USB has separate calls for plain bytes and for messages, so it must not fall through to
    // WriteMessage().
    if (m_port == zxCOM_USB)
        return m_usb.Write(bytes, uint32_t(n));
    return WriteMessage(n, bytes);
}

bool CzxCom::WriteByte(uint8_t byte)
{
    return Write(1, &byte);
}

// Unlike Write(), makes no IsOpen() check of its own and leaves a closed port to the link's write.
bool CzxCom::WriteMessage(int n, const void* bytes)
{
    if (n < 0)
        return false;
    if (m_link)
        return m_link->Write(bytes, uint32_t(n));
    if (m_port == zxCOM_RFCOMM)
        return m_rfcomm.Write(bytes, uint32_t(n));
    if (m_port == zxCOM_USB)
        return m_usb.WriteMessage(bytes, uint32_t(n));
    return m_serial.Write(bytes, uint32_t(n));
}
