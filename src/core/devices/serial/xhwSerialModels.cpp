/*
 * Reads the battery, checks and sets the clock and starts timing for the different box types, as
 * free functions over a CxhwBox. Commands are mostly built in box.m_command and go out through
 * box.m_com, and a reply is read before the next command is sent. Types 4, 5 and 8 reach their
 * clock through a memory pointer: set the address, let the logger settle, then read or write one
 * byte. Their clock checks look only at the year register and rewrite the entire clock from local
 * time when the year is out of range, while type 2 has clock commands of its own.
 */
#include "devices/serial/xhwSerialModels.h"

#include "devices/box/xhwBox.h"
#include "devices/serial/xhwComFrames.h"
#include "devices/links/xutCom.h"

#include <algorithm>
#include <array>
#include <wx/datetime.h>
#include <wx/utils.h>

namespace {

// The 76 bytes of the small program that box type 2 runs for timing.
constexpr uint8_t kType2TimingProgram[] = {
    0x11, 0x08, 0x00, 0xcf, 0x04, 0x3e, 0x07, 0x11, 0x04, 0x00, 0xcf, 0x03, 0xf3, 0x0e, 0x55, 0x21,
    0x00, 0x02, 0x06, 0x04, 0x10, 0xfe, 0xed, 0x5f, 0xdb, 0xc0, 0xe6, 0xb0, 0xb9, 0xc2, 0x26, 0x7c,
    0x11, 0x08, 0x00, 0x19, 0x30, 0xec, 0x4f, 0xcb, 0x67, 0x20, 0x02, 0xcb, 0xc7, 0xcb, 0x6f, 0x20,
    0x02, 0xcb, 0xcf, 0xcb, 0x7f, 0x20, 0x02, 0xcb, 0xd7, 0xe6, 0x07, 0xb5, 0xcd, 0x45, 0x7c, 0x7c,
    0xcd, 0x45, 0x7c, 0x18, 0xca, 0xc5, 0xcd, 0x9e, 0x7f, 0xc1, 0xc9, 0x00};
static_assert(sizeof kType2TimingProgram == 76, "the timing program has 76 bytes");

constexpr uint16_t kClockAddress = 0x00A1;
// The six clock registers follow one another from the seconds at 0x00A1, so the year, the sixth
// part, is at 0x00A6.
constexpr uint16_t kYearAddress = 0x00A6;

// The clock takes at most 55 seconds: a later second would roll the minute
// while the other registers are written.
wxDateTime::Tm LocalParts(const wxDateTime& time)
{
    return time.GetTm(wxDateTime::Local);
}

int ClockSeconds(const wxDateTime::Tm& tm)
{
    return std::min<int>(tm.sec, 55);
}

// Second, minute, hour, day, month 1 to 12, year within the century.
std::array<int, 6> ClockParts(const wxDateTime::Tm& tm)
{
    // The order is that of the registers. wxDateTime counts months from 0, hence the + 1: 7 March
    // 2024, 10:20:58 gives 55, 20, 10, 7, 3, 24.
    return {ClockSeconds(tm), int(tm.min), int(tm.hour), int(tm.mday), int(tm.mon) + 1, tm.year % 100};
}

void Send(CxhwBox& box, std::initializer_list<uint8_t> bytes)
{
    // The list must fit box.m_command, as every byte is copied; the longest one here has seven.
    std::copy(bytes.begin(), bytes.end(), box.m_command);
    box.m_com.Write(int(bytes.size()), box.m_command);
}

// Pointer and register commands are followed by the time the logger needs.
void SendAndSettle(CxhwBox& box, std::initializer_list<uint8_t> bytes)
{
    Send(box, bytes);
    // Waiting for the transmitter first makes the 50 ms count from the moment the last byte has
    // left, not from when it was queued.
    box.m_com.WaitTXEmpty();
    wxMilliSleep(50);
}

void ReadSingles(CxhwBox& box, int n, float seconds)
{
    // The replies are read to take them off the line before the next command; their values are
    // dropped.
    for (int i = 0; i < n; ++i)
        box.m_com.ReadReplyByte(seconds);
}

// A command whose reply is read next (CxutCom::Ask).
void Ask(CxhwBox& box, std::initializer_list<uint8_t> bytes)
{
    std::copy(bytes.begin(), bytes.end(), box.m_command);
    box.m_com.Ask(int(bytes.size()), box.m_command);
}

int PowerWord(CxhwBox& box)
{
    Ask(box, {0x10, 0x03, 0x07});
    // The high byte arrives first. Separate statements fix the order of the two reads, which C++
    // would leave open if both stood as arguments of one call.
    const int high = box.m_com.ReadReplyByte(0.5f);
    const int low = box.m_com.ReadReplyByte(0.5f);
    return xhwComWordToPower(high, low);
}

int ReadYearRegister(CxhwBox& box)
{
    xutComSetPointer(box, kYearAddress);
    return xutComReadAtPointer(box);
}

} // namespace

// ---- Memory pointer of types 4, 5 and 8 -----------------------------------

void xutComSetPointer(CxhwBox& box, int address)
{
    // The address goes out high byte first: 0x00A6 is sent as 21, 0x00, 0xA6.
    SendAndSettle(box, {21, uint8_t(address >> 8), uint8_t(address & 0xFF)});
}

void xutComWriteAtPointer(CxhwBox& box, int value)
{
    SendAndSettle(box, {25, uint8_t(value)});
}

int xutComReadAtPointer(CxhwBox& box)
{
    const uint8_t command = 24;
    box.m_com.Ask(1, &command);
    return box.m_com.ReadReplyByte(0.5f);
}

void xutComDrain(CxhwBox& box)
{
    // Stops at the first 50 ms without a byte, or after 1000 bytes so that a logger that keeps
    // sending cannot hold the caller.
    for (int i = 0; i < 1000 && box.m_com.ReadByte(0.05f) >= 0; ++i) {
    }
}

// ---- Box type 2 -----------------------------------------------------------

int xhwType2GetPower(CxhwBox& box)
{
    return PowerWord(box);
}

int xhwType2CheckClock(CxhwBox& box)
{
    Ask(box, {0x1A, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x00});
    uint8_t reply[6];
    if (!box.m_com.Read(6, reply, 0.5f)) {
        box.m_com.GiveUpReply();
        return 3;
    }
    // A fifth byte of 20 or more leaves the clock alone; a lower one sets it to the computer's
    // local time.
    if (reply[4] >= 20)
        return 0;
    return xhwType2SetClock(box, wxDateTime::Now());
}

int xhwType2SetClock(CxhwBox& box, const wxDateTime& time)
{
    const wxDateTime::Tm tm = LocalParts(time);
    // The date and the time travel in two commands, each with six reply bytes to take in. The year
    // is split, so 2024 goes out as 20 and 24.
    Send(box, {0x1A, 0x1F, 0x00, uint8_t(tm.mon + 1), uint8_t(tm.mday), uint8_t(tm.year / 100),
               uint8_t(tm.year % 100)});
    ReadSingles(box, 6, 0.5f);
    Send(box, {0x1A, 0x1E, 0x00, uint8_t(tm.sec), 0x00, uint8_t(tm.hour), uint8_t(tm.min)});
    ReadSingles(box, 6, 0.5f);
    return 0;
}

bool xhwType2StartTiming(CxhwBox& box)
{
    // The program is loaded at 0x7C00, the address that the text "G7C00" names below, so the two
    // must change together.
    Send(box, {0x15, 0x7C, 0x00});
    box.m_com.ReadByte(0.1f);
    for (uint8_t byte : kType2TimingProgram) {
        Send(box, {0x19, byte, 0x01});
        box.m_com.ReadByte(0.1f);
    }
    for (char c : wxString("G7C00")) {
        box.m_com.WriteByte(uint8_t(c));
        box.m_com.ReadByte(0.5f);
    }
    box.m_com.WriteByte(0x0D);
    // Reads on to the line feed and gives up after a timeout or 100 bytes. The true that follows
    // says only that the sequence was sent, since no echo is compared.
    for (int i = 0; i < 100; ++i) {
        const int c = box.m_com.ReadByte(0.5f);
        if (c < 0 || c == 0x0A)
            break;
    }
    return true;
}

// ---- Box type 3 -----------------------------------------------------------

int xhwType3GetPower(CxhwBox& box)
{
    return PowerWord(box);
}

// ---- Box type 4 -----------------------------------------------------------

int xhwPardovineGetPower(CxhwBox& box)
{
    const int p = PowerWord(box);
    // A compatible logger is not asked for its supply byte, and its level is returned without the
    // cap below.
    if (box.m_info.m_compatible)
        return p;
    xutComSetPointer(box, 0x0005);
    const int supply = xutComReadAtPointer(box);
    if (supply >= 0 && (supply & 0x20))
        return 102; // on an external supply
    // The cap keeps a battery level from being mistaken for the code 102.
    return std::min(p, 100);
}

int xhwPardovineGetPowerState(CxhwBox& box, int kind)
{
    if (kind == 1)
        return xhwPardovineGetPower(box);
    // Kind 2 reports bit 2 of the byte at 0x002C as 1 or 0; a failed read also gives 0.
    if (kind == 2 && !box.m_info.m_compatible) {
        xutComSetPointer(box, 0x002C);
        const int status = xutComReadAtPointer(box);
        return status >= 0 && (status & 0x04) ? 1 : 0;
    }
    return 0;
}

int xhwPardovineSetClock(CxhwBox& box, const wxDateTime& time)
{
    const wxDateTime::Tm tm = LocalParts(time);
    const std::array<int, 6> parts = ClockParts(tm);
    for (int i = 0; i < 6; ++i) {
        // The pointer is set anew for each register, so one clock setting takes twelve commands
        // and at least 600 ms of settling.
        xutComSetPointer(box, kClockAddress + i);
        xutComWriteAtPointer(box, parts[i]);
    }
    return 0;
}

int xhwPardovineCheckClock(CxhwBox& box)
{
    const int year = ReadYearRegister(box);
    // A failed read gives a negative year, which is below 5 and therefore sets the clock too.
    if (year < 5 || year > 85)
        xhwPardovineSetClock(box, wxDateTime::Now());
    return 0;
}

// ---- Box type 5 -----------------------------------------------------------

int xhwTundraneGetPower(CxhwBox& box)
{
    Ask(box, {29});
    return xhwComByteToPower(box.m_com.ReadReplyByte(0.5f));
}

int xhwTundraneGetPowerState(CxhwBox& box, int kind)
{
    return kind == 1 ? xhwTundraneGetPower(box) : 0;
}

int xhwTundraneSetClock(CxhwBox& box, const wxDateTime& time)
{
    const wxDateTime::Tm tm = LocalParts(time);
    // One pointer command serves all six writes, so this relies on the logger moving the pointer
    // on after each byte.
    xutComSetPointer(box, kClockAddress);
    for (int part : ClockParts(tm))
        xutComWriteAtPointer(box, part);
    return 0;
}

int xhwTundraneCheckClock(CxhwBox& box)
{
    const int year = ReadYearRegister(box);
    if (year < 5 || year > 99)
        xhwTundraneSetClock(box, wxDateTime::Now());
    return 0;
}

// ---- Box type 8 -----------------------------------------------------------

int xhwZembrowGetPower(CxhwBox& box)
{
    Ask(box, {0x1D});
    return xhwComByteToPower(box.m_com.ReadReplyByte(0.5f));
}

int xhwZembrowSetClock(CxhwBox& box, const wxDateTime& time)
{
    const wxDateTime::Tm tm = LocalParts(time);
    // 0x15, 0x18 and 0x19 are the 21, 24 and 25 of the pointer routines written in hex, and the
    // addresses repeat kClockAddress and kYearAddress, so a change there must be made here as
    // well.
    SendAndSettle(box, {0x15, 0x00, 0xA1});
    for (int part : ClockParts(tm))
        SendAndSettle(box, {0x19, uint8_t(part)});
    return 0;
}

int xhwZembrowCheckClock(CxhwBox& box)
{
    SendAndSettle(box, {0x15, 0x00, 0xA6});
    Ask(box, {0x18});
    const int year = box.m_com.ReadReplyByte(0.5f);
    if (year < 5 || year > 99)
        xhwZembrowSetClock(box, wxDateTime::Now());
    return 0;
}

// ---- Box type 9 -----------------------------------------------------------

int xhwCindrallyGetPower(CxhwBox&)
{
    // Nothing is asked over the port; 103 is a fixed code above the 100 of a full battery, as 102
    // is for type 4.
    return 103;
}
