/*
 * Carries bytes between a waiting worker thread and a Bluetooth link that is driven from the main
 * thread. The worker stores a request, asks for a turn through the poster and then polls flags and
 * FIFOs; ServiceRequests runs in that turn, acts on the request and lets the platform deliver its
 * events. Outgoing bytes go through m_txFIFO, incoming ones through the platform's receive FIFO.
 * The request must be stored before the turn is asked for, and the main thread must not call the
 * waiting methods, since it would hold up the turns they wait for.
 */
#include "transport/zxBTDevice.h"

#include "common/gumCommands.h"
#include "common/gumIds.h"
#include "transport/zxStopWatch.h"

#include <cmath>
#include <vector>
#include <wx/tokenzr.h>
#include <wx/utils.h>

namespace {

constexpr long kOpenWaitMs = 3000;
constexpr long kQueueSpaceWaitMicro = 1001000;
constexpr long kCloseWaitMs = 3000;
constexpr long kWriteWaitMs = 49;
constexpr long kReadAllMs = 2999;
constexpr uint32_t kChunk = 256;
// While the box thread waits on the main thread it asks again for a turn at
// this pace, as long as none is pending.
constexpr long kTurnPaceMs = 100;
// Shorter than the pace for opening and closing, because a read gets its bytes a turn at a time.
constexpr long kReadTurnPaceMs = 10;

std::mutex g_chooserLock;
zxBTChooser g_chooser;

} // namespace

CzxBTDevice::CzxBTDevice() : m_poster([] { gumPostCommand(ID_EVT_BT_DATA, 0); }) {}

CzxBTDevice::~CzxBTDevice() = default;

CzxBTPlatform& CzxBTDevice::GetPlatform()
{
    // The platform is made on first use, by whichever thread comes first; the lock keeps two
    // threads from making one each.
    std::lock_guard<std::mutex> lock(m_platformLock);
    if (!m_btDevice)
        m_btDevice = zxMakeBTPlatform();
    return *m_btDevice;
}

void CzxBTDevice::SetPoster(zxBTPoster poster)
{
    std::lock_guard<std::mutex> lock(m_posterLock);
    m_poster = std::move(poster);
}

void CzxBTDevice::SetChooser(zxBTChooser chooser)
{
    std::lock_guard<std::mutex> lock(g_chooserLock);
    g_chooser = std::move(chooser);
}

bool CzxBTDevice::ChooseDevice(wxString& name, wxString& address)
{
    zxBTChooser chooser;
    {
        // The chooser is copied and then called without the lock, so a long choice does not block
        // SetChooser.
        std::lock_guard<std::mutex> lock(g_chooserLock);
        chooser = g_chooser;
    }
    return chooser && chooser(name, address);
}

void CzxBTDevice::Post()
{
    // A failure left from an earlier request must be cleared before the new turn, or the wait that
    // follows would end at once.
    GetPlatform().SetRequestFailed(false);
    m_turnAsked = true;
    // The poster runs with this lock held, so it must not call SetPoster or ask for a turn itself
    // on the same thread.
    std::lock_guard<std::mutex> lock(m_posterLock);
    if (m_poster)
        m_poster();
}

void CzxBTDevice::PostIfIdle()
{
    if (m_turnAsked)
        return;
    // ServiceRequests clears this flag as its turn begins, so a slow main thread gets one queued
    // turn here and not one per poll.
    m_turnAsked = true;
    std::lock_guard<std::mutex> lock(m_posterLock);
    if (m_poster)
        m_poster();
}

bool CzxBTDevice::SetAddress(const wxString& text)
{
    CzxBTAddress address;
    if (!zxBdaFromText(text, address) || GetPlatform().CheckAddress(address))
        return false;
    // The old link is closed before the address changes, so an open link and the stored address do
    // not disagree.
    Close();
    GetPlatform().SetAddress(address);
    return true;
}

bool CzxBTDevice::WaitForOpen(long ms)
{
    CzxBTPlatform& platform = GetPlatform();
    CzxStopWatch watch;
    long asked = 0;
    while (!platform.HasRequestFailed() && !platform.IsChannelOpen() && watch.Time() <= ms) {
        if (watch.Time() - asked >= kTurnPaceMs) {
            asked = watch.Time();
            PostIfIdle();
        }
        wxMilliSleep(1);
    }
    // The second wait has a clock of its own: an open may take about 3 s for the channel and 1 s
    // more for room. Lack of room alone does not fail it; the channel flag decides.
    CzxStopWatch room;
    asked = 0;
    while (!platform.HasRequestFailed() && !platform.HasQueueSpace() &&
           room.TimeInMicro().GetValue() < kQueueSpaceWaitMicro) {
        if (room.Time() - asked >= kTurnPaceMs) {
            asked = room.Time();
            PostIfIdle();
        }
        wxMilliSleep(1);
    }
    return platform.IsChannelOpen();
}

void CzxBTDevice::WaitForClose(long ms)
{
    CzxBTPlatform& platform = GetPlatform();
    CzxStopWatch watch;
    long asked = 0;
    while (!platform.HasRequestFailed() && platform.HasDevice() && watch.Time() <= ms) {
        if (watch.Time() - asked >= kTurnPaceMs) {
            asked = watch.Time();
            PostIfIdle();
        }
        wxMilliSleep(1);
    }
}

bool CzxBTDevice::Open()
{
    m_request = kRequestOpen;
    Post();
    if (WaitForOpen(kOpenWaitMs)) {
        m_open = true;
        m_linkOK = true;
        return true;
    }
    // A late or half-finished open is undone here, so that the next Open starts without a device
    // held.
    m_request = kRequestClose;
    Post();
    WaitForClose(kCloseWaitMs);
    return false;
}

void CzxBTDevice::Close()
{
    if (!m_open)
        return;
    m_request = kRequestClose;
    Post();
    WaitForClose(kCloseWaitMs);
    m_open = false;
}

bool CzxBTDevice::Write(const void* bytes, uint32_t n)
{
    if (!m_open || !m_linkOK)
        return false;
    // The result tells whether the bytes were queued, not whether they were sent. The wait below
    // gives the main thread up to 49 ms to empty the FIFO.
    const bool queued = m_txFIFO.Put(bytes, n);
    m_request = kRequestWrite;
    Post();
    CzxStopWatch watch;
    while (m_txFIFO.GetCount() > 0 && watch.Time() <= kWriteWaitMs)
        wxMilliSleep(1);
    return queued;
}

bool CzxBTDevice::Read(void* buffer, uint32_t n)
{
    if (!m_open || !m_linkOK)
        return false;
    CzxByteFIFO& rx = GetPlatform().GetRXFIFO();
    // Rounds seconds to the nearest millisecond: 0.25 gives floor(250.5), so 250.
    const long limit = long(std::floor(double(m_timeout) * 1000.0 + 0.5));
    CzxStopWatch watch;
    // Starting one pace in the past makes the first poll ask for a turn straight away.
    long asked = -kReadTurnPaceMs;
    const auto wait = [&](auto more) {
        while (rx.GetCount() < n && more()) {
            // The bytes reach the buffer only in the main thread's turns.
            if (watch.Time() - asked >= kReadTurnPaceMs) {
                asked = watch.Time();
                PostIfIdle();
            }
            wxMilliSleep(1);
        }
    };
    // Both waits share one clock, so the second ends 3 s after the start; with a time-out of 5 s
    // it ends at once.
    wait([&] { return watch.Time() < limit; });
    if (!m_strict)
        wait([&] { return watch.Time() <= kReadAllMs; });
    return rx.Get(buffer, n);
}

bool CzxBTDevice::ReadStrict(void* buffer, uint32_t n)
{
    m_strict = true;
    const bool taken = Read(buffer, n);
    m_strict = false;
    return taken;
}

uint32_t CzxBTDevice::WaitRXCount(uint32_t n, long ms)
{
    CzxByteFIFO& rx = GetPlatform().GetRXFIFO();
    CzxStopWatch watch;
    long asked = -kReadTurnPaceMs;
    while (rx.GetCount() < n && watch.Time() < ms) {
        if (m_open && watch.Time() - asked >= kReadTurnPaceMs) {
            asked = watch.Time();
            PostIfIdle();
        }
        wxMilliSleep(1);
    }
    return rx.GetCount();
}

uint32_t CzxBTDevice::GetRXCount()
{
    return IsConnected() ? GetPlatform().GetRXFIFO().GetCount() : 0;
}

uint32_t CzxBTDevice::GetTXCount()
{
    return IsConnected() ? m_txFIFO.GetCount() : 0;
}

void CzxBTDevice::Flush()
{
    if (!IsConnected())
        return;
    m_txFIFO.Clear();
    GetPlatform().GetRXFIFO().Clear();
}

void CzxBTDevice::FinishRequest(int request)
{
    // A request made meanwhile stays for the next turn.
    m_request.compare_exchange_strong(request, kRequestNone);
}

void CzxBTDevice::ServiceRequests()
{
    // Cleared before the work, so that a turn asked for during it is posted and not lost.
    m_turnAsked = false;
    CzxBTPlatform& platform = GetPlatform();
    switch (m_request.load()) {
    case kRequestOpen:
        m_open = false;
        m_linkOK = false;
        m_txFIFO.Clear();
        platform.GetRXFIFO().Clear();
        platform.CloseAndRelease();
        if (!platform.CreateWithAddressAndOpen()) {
            platform.CloseAndRelease();
            // Ends the wait in WaitForOpen early instead of letting it run out.
            platform.SetRequestFailed(true);
        }
        FinishRequest(kRequestOpen);
        break;
    case kRequestClose:
        m_open = false;
        m_linkOK = false;
        m_txFIFO.Clear();
        platform.GetRXFIFO().Clear();
        platform.CloseAndRelease();
        FinishRequest(kRequestClose);
        break;
    case kRequestWrite: {
        // Stays the request, so that later turns send what is queued since.
        uint32_t count = m_txFIFO.GetCount();
        // Sends the count seen at the start in pieces: 600 bytes go out as 256, 256 and 88. After
        // a refused piece the rest is still taken out, so Write does not wait on a dead link.
        while (count > 0) {
            uint8_t chunk[kChunk];
            const uint32_t size = count < kChunk ? count : kChunk;
            if (!m_txFIFO.Get(chunk, size))
                break;
            count -= size;
            if (!m_linkOK)
                continue; // dropped
            if (!m_open || !platform.HasDevice() || !platform.WriteChannel(chunk, uint16_t(size)))
                m_linkOK = false;
        }
        break;
    }
    default:
        break;
    }
    // What the system has for the link (the channel opened, data, room to
    // write) is taken in on every turn, not only while a read waits: there
    // is no run loop of the system's own that would deliver it meanwhile.
    if (platform.HasDevice())
        platform.DeliverEvents();
}

bool zxBdaFromText(const wxString& text, CzxBTAddress& out)
{
    // Empty fields are kept, so a doubled "-" is refused further down rather than moving the later
    // fields up. Fields after the sixth are ignored.
    const wxArrayString fields = wxStringTokenize(text, "-", wxTOKEN_RET_EMPTY_ALL);
    if (fields.size() < 6)
        return false;
    CzxBTAddress address;
    for (int i = 0; i < 6; ++i) {
        unsigned long value = 0;
        if (fields[i].empty() || !fields[i].ToULong(&value, 16))
            return false;
        // "1ff" is stored as ff. The result is built in a local, so a bad field leaves the
        // caller's address untouched.
        address.m_bytes[i] = uint8_t(value & 0xFF);
    }
    out = address;
    return true;
}

wxString zxBdaToText(const CzxBTAddress& address)
{
    const uint8_t* b = address.m_bytes;
    return wxString::Format("%02x-%02x-%02x-%02x-%02x-%02x", b[0], b[1], b[2], b[3], b[4], b[5]);
}
