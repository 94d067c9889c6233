// Box type 6: battery, clock, timing and its stored memory images.
#include "common/gumResCore.h"
#include "devices/box/xhwBox.h"
#include "devices/serial/xhwComFrames.h"
#include "devices/serial/xhwLumivastaWindow.h"
#include "devices/serial/xhwSerialFiles.h"
#include "devices/serial/xhwSerialModels.h"
#include "devices/links/xutCom.h"
#include "devices/box/xutFetchHeader.h"
#include "common/gumStringIds.h"

#include <algorithm>
#include <wx/datetime.h>

namespace {

constexpr int kSlotMaskCount = 6;
// Bytes 0 to 34 of the image, five whole 7-byte blocks, hold what a file listing needs: kind,
// date, time and name.
constexpr int kFirstPart = 35;
// Notes that never end are read no further than this.
constexpr int kMaxNotes = 4096;
// An event word of 65535 is no event itself but adds 65535 to the words after it, so later
// positions can pass 16 bits: a wrap and then 100 gives 65635.
constexpr uint16_t kEventWrap = 0xFFFF;
constexpr int kNoValueWord = 0x7FFF;

void Send(CxhwBox& box, std::initializer_list<uint8_t> bytes)
{
    std::copy(bytes.begin(), bytes.end(), box.m_command);
    box.m_com.Write(int(bytes.size()), box.m_command);
}

// Takes the replies to a command off the line so that they are not read as the answer to the next
// one; their values, and missing ones, are ignored.
void ReadSingles(CxhwBox& box, int n)
{
    for (int i = 0; i < n; ++i)
        box.m_com.ReadReplyByte(0.5f);
}

// Asked before each window request in the section loops, so that leaving the fetch state ends a
// long transfer with result 1.
bool IsFetching(CxhwBox& box)
{
    return box.GetState() == BOX_STATE_FETCH;
}

// The offset of the section that follows one in the stream, or -1.
int NextOffset(int offset, const int offsets[3])
{
    int next = -1;
    for (int i = 0; i < 3; ++i)
        if (offsets[i] > offset && (next < 0 || offsets[i] < next))
            next = offsets[i];
    return next;
}

// Raises m_changedId when either id differs and otherwise leaves it as it was. The comparison has
// to come before the assignment.
void SetIds(CxhwSensor& s, int code, int type)
{
    if (s.m_idCode != code || s.m_idType != type)
        s.m_changedId = true;
    s.m_idCode = code;
    s.m_idType = type;
}

// Channel 0 is the index sensor and channel i + 1 is input i. A places byte above 6 is replaced by
// 0.
void TakeChannelTexts(CxhwSenCalib& calib, const uint8_t* h, int channel)
{
    calib.m_name = xhwLumivastaChannelName(h, channel);
    calib.m_units = xhwLumivastaChannelUnits(h, channel);
    const int places = h[312 + channel];
    calib.m_places = places > 6 ? 0 : places;
}

} // namespace

// A missing reply counts as 0, and below 128 each unit is worth 12 up to a limit of 100: 8 gives
// 96, 9 gives 100.
int xhwLumivastaGetPower(CxhwBox& box)
{
    const uint8_t command = 29;
    box.m_com.Ask(1, &command);
    const int reply = box.m_com.ReadReplyByte(0.5f);
    if (reply < 0)
        return 0;
    if (reply >= 128)
        return 102; // on an external supply
    return std::min(reply * 12, 100);
}

int xhwLumivastaGetPowerState(CxhwBox& box, int kind)
{
    return kind == 1 ? xhwLumivastaGetPower(box) : 0;
}

// The date goes first, then the time, and six reply bytes are taken after each. The month is sent
// counted from 0, as wxDateTime holds it and as the file header has it; the year goes high byte
// first, so 2024 is sent as 7 and 232. The result is 0 even when nothing answers.
int xhwLumivastaSetClock(CxhwBox& box, const wxDateTime& time)
{
    const wxDateTime::Tm tm = time.GetTm(wxDateTime::Local);
    Send(box, {26, 31, 0, uint8_t(tm.mon), uint8_t(tm.mday), uint8_t(tm.year >> 8), uint8_t(tm.year & 0xFF)});
    ReadSingles(box, 6);
    Send(box, {26, 30, 0, uint8_t(tm.sec), 0, uint8_t(tm.hour), uint8_t(tm.min)});
    ReadSingles(box, 6);
    return 0;
}

int xhwLumivastaCheckClock(CxhwBox& box)
{
    const uint8_t command = 9;
    box.m_com.Ask(1, &command);
    const int flags = box.m_com.ReadReplyByte(0.5f);
    // No answer is treated like a set 0x20 bit: both set the clock to the computer's time.
    if (flags < 0 || (flags & 0x20))
        xhwLumivastaSetClock(box, wxDateTime::Now());
    return 0;
}

bool xhwLumivastaStartTiming(CxhwBox& box)
{
    Send(box, {6, 129});
    // The watch supplies the time since the last change while no new event comes, so it restarts
    // here and at each event.
    box.m_watch1.Start(0);
    return true;
}

bool xhwLumivastaReadTiming(CxhwBox& box)
{
    // Each state is asked for: what waits came before the asking (a late
    // answer to the clock check) and is no part of the reply, and a reply
    // with a byte behind it is out of step.
    box.m_com.DropInput();
    Send(box, {6, 130});
    uint8_t reply[6];
    if (!box.m_com.Read(6, reply, 1.0f) || box.m_com.GetRXCount() > 0)
        return false;
    const int state = reply[0] & 0x3F;
    const uint64_t ticks = uint64_t(reply[2]) | (uint64_t(reply[3]) << 8) | (uint64_t(reply[4]) << 16)
                           | (uint64_t(reply[5] & 0x7F) << 24);
    CxutTimerStatus status = box.m_timing.GetStatus();
    if (ticks != 0 && state != status.States) {
        box.m_watch1.Start(0);
        CxutTimerEvent event;
        event.Ticks = ticks;
        event.States = state;
        status.Ticks = 0;
        status.States = state;
        return box.PutTiming(status, &event, 1);
    }
    // Without an event the status keeps its state and gets the watch time cut to whole thousands,
    // so 4730 becomes 4000.
    status.Ticks = uint64_t(box.m_watch1.Time() / 1000) * 1000;
    return box.PutTiming(status, nullptr, 0);
}

bool xhwLumivastaStopTiming(CxhwBox& box)
{
    Send(box, {6, 162});
    return true;
}

int xhwLumivastaCountStoredFiles(CxhwBox& box)
{
    box.m_com.WriteByte(15);
    return box.m_com.ReadByte(0.5f);
}

int xhwLumivastaGetStoredFileMask(CxhwBox& box)
{
    return xutComGetFileMask(box, kSlotMaskCount);
}

int xhwLumivastaGetFileSlots()
{
    return 127;
}

// Queries the slot, then reads the first blocks through the caller's window, so that a fetch can
// read on in the same image. Returns 1 when the query or the read fails, or when the slot's state
// is 0 or 255 and anyState is false.
int xhwLumivastaReadFileHeader(CxhwBox& box, CxutFetchFile& file, CxhwLumivastaWindow& window, int slot,
                               bool anyState)
{
    file.SetNumber(slot);
    int state = 0;
    if (!xutComQueryStoredFile(box, slot, state))
        return 1;
    if (!anyState && (state == 0 || state == 255))
        return 1;
    if (!window.Request(0, kFirstPart, 0))
        return 1;
    const uint8_t* h = window.At(0);
    // The date is packed as yyyymmdd, with 1 added to the month counted from 0, and the time as
    // hhmmss: 17 May 2024 at 14:05:09 becomes 20240517 and 140509.
    file.SetDateTime((h[12] | (h[13] << 8)) * 10000 + (h[11] + 1) * 100 + h[10],
                     h[9] * 10000 + h[8] * 100 + h[7]);
    file.m_name = xhwLumivastaText(h, 20, kFirstPart - 20);
    if (file.m_name.empty())
        file.m_name = gumGetString(STR_UNTITLED);
    file.m_kind = xhwLumivastaFileKind(h[6]);
    return 0;
}

// The callback keeps a reference to the box, so the window must not outlive it. Offsets count from
// where the stream stands when the window is made, so each file needs a new one.
CxhwLumivastaWindow xhwLumivastaMakeWindow(CxhwBox& box)
{
    return CxhwLumivastaWindow([&box](uint8_t block[kLumivastaBlock]) {
        return xutComReadBlocks(box, block, kLumivastaBlock, kLumivastaBlock);
    });
}

int xhwLumivastaReadFileInfo(CxhwBox& box, CxutFetchFile& file, int slot)
{
    if (!xutComRequestStatus(box))
        return 1;
    CxhwLumivastaWindow window = xhwLumivastaMakeWindow(box);
    return xhwLumivastaReadFileHeader(box, file, window, slot, true);
}

// Returns 0 when done, 1 for a failed read or a stopped fetch, 12 when the file has no readings or
// channels, and 13 for a header it does not handle.
int xhwLumivastaFetchFile(CxhwBox& box, int slot)
{
    if (!xutComRequestStatus(box))
        return 1;
    CxutFetchHeader header;
    CxhwLumivastaWindow window = xhwLumivastaMakeWindow(box);
    const int read = xhwLumivastaReadFileHeader(box, header, window, slot, false);
    if (read != 0)
        return read;
    {
        const uint8_t* h = window.At(0);
        if ((h[0] >> 4) != 1 || h[1] != 60 || h[5] != 0)
            return 13;
        if (xhwLumivastaReadingCount(h) == 0)
            return 12;
    }
    if (!window.Request(0, kLumivastaHeaderSize, 0))
        return 1;
    // A copy, because later requests shift or overwrite the window while the header's offsets, ids
    // and scales are still needed.
    uint8_t h[kLumivastaHeaderSize];
    std::copy(window.At(0), window.At(0) + kLumivastaHeaderSize, h);

    // A leading word, when the records have one, carries the extra channel:
    // the inputs' words follow it.
    const int leading = h[4] >> 7;
    // The low four bits count the inputs and the top bit marks the leading word: 0x83 means one
    // leading word and three inputs. The count must match the inputs present, or the record words
    // could not be assigned.
    const int channels = h[4] & 0x0F;
    const int present = xhwLumivastaInputsPresent(h);
    if (present != channels)
        return 13;
    if (channels + leading == 0)
        return 12;
    const int recordSize = xhwLumivastaRecordSize(h);

    header.m_docName = header.m_name;
    SetIds(header.m_indexSensor, h[32], h[39]);
    header.m_indexSensor.UseDefaultCalibration();
    TakeChannelTexts(header.m_indexSensor.m_calib, h, 0);

    const int kind = header.m_kind;
    int readings = xhwLumivastaReadingCount(h);
    double period = 0.0;
    bool ranges = kind != 4;
    if (kind == 1 || kind == 2)
        period = xhwLumivastaWord(h, 16) * xhwLumivastaPeriodUnit(h[15]);
    header.m_indexFlag = true;

    for (int i = 0; i < CxhwSensorV::kCount; ++i)
        SetIds(header.m_sensors[i], h[33 + i], h[40 + i]);
    header.m_sensors.AssignAll();
    for (int i = 0; i < CxhwSensorV::kCount; ++i) {
        // The header tables begin with the index sensor, so input 0 uses entry 1: its m_defMax
        // comes from bytes 272 and 273, its scale from byte 320.
        const int c = i + 1;
        CxhwSenCalib& calib = header.m_sensors[i].m_calib;
        TakeChannelTexts(calib, h, c);
        const float scale = xhwLumivastaScale(h[319 + c]);
        calib.m_defMax = scale * xhwLumivastaSigned(h[270 + 2 * c], h[271 + 2 * c]);
        calib.m_defMin = scale * xhwLumivastaSigned(h[256 + 2 * c], h[257 + 2 * c]);
        calib.m_nowMax = scale * xhwLumivastaSigned(h[298 + 2 * c], h[299 + 2 * c]);
        calib.m_nowMin = scale * xhwLumivastaSigned(h[284 + 2 * c], h[285 + 2 * c]);
        calib.m_calMax = ranges ? calib.m_defMax : XHW_NO_VALUE;
        calib.m_calMin = ranges ? calib.m_defMin : XHW_NO_VALUE;
    }

    const int offsets[3] = {xhwLumivastaWord(h, 210), xhwLumivastaWord(h, 212), xhwLumivastaWord(h, 214)};
    const int p = offsets[0];
    const int e = offsets[1];
    const int n = offsets[2];
    // Readings that would run into the next section are not in the file.
    const int afterReadings = NextOffset(p, offsets);
    // With readings at 518, the next section at 718 and 4-byte records, at most 50 readings are
    // kept. When no section follows, NextOffset gives -1 and the count stands.
    if (p != 0 && afterReadings > p)
        readings = std::min(readings, (afterReadings - p) / recordSize);
    if (readings == 0)
        return 12;
    header.m_readings = readings;
    header.m_interval = period;
    header.m_duration = period > 0.0 ? (readings - 1) * period : 0.0;

    box.m_samples.Clear();
    box.m_fetch.SetHeader(header);

    // The inputs present, in input order, and the channel scales.
    int inputOf[CxhwSensorV::kCount] = {};
    // Records hold only the inputs present, packed together: with inputs 0 and 2, inputOf starts
    // 0, 2 and the second word belongs to input 2.
    for (int i = 0, k = 0; i < CxhwSensorV::kCount; ++i)
        if (h[33 + i] != 0)
            inputOf[k++] = i;
    float scale[CxhwSensorV::kCount];
    for (int i = 0; i < CxhwSensorV::kCount; ++i)
        scale[i] = xhwLumivastaScale(h[319 + i + 1]);

    const int readAhead = 20 * present;
    // The window cannot go back, so the sections have to be handled in the order in which they
    // come in the stream.
    const wxString order = xhwLumivastaSectionOrder(p, e, n);
    for (wxUniChar section : order) {
        if (section == 'N' && n != 0) {
            const int next = NextOffset(n, offsets);
            const int limit = next > n ? std::min(next, n + kMaxNotes) : n + kMaxNotes;
            wxString notes;
            for (int at = n; at < limit; at += kLumivastaBlock) {
                if (!IsFetching(box))
                    return 1;
                const int upTo = std::min(at + kLumivastaBlock, limit);
                if (!window.Request(at, upTo, kLumivastaBlock))
                    return 1;
                if (!xhwLumivastaAppendText(notes, window.At(at), upTo - at))
                    break;
            }
        } else if (section == 'E' && e != 0 && h[209] == 1 && kind != 3) {
            const int events = xhwLumivastaWord(h, 18);
            int64_t carry = 0;
            const float periodF = float(period);
            for (int j = 0; j < events; ++j) {
                if (!IsFetching(box))
                    return 1;
                // Event words lie a whole record apart, starting 2 bytes into the section, so only
                // two bytes of each record are requested.
                const int at = e + 2 + j * recordSize;
                if (!window.Request(at, at + 2, readAhead + 20))
                    return 1;
                const int word = xhwLumivastaWord(window.At(at), 0);
                if (word == kEventWrap) {
                    carry += kEventWrap;
                    continue;
                }
                const int64_t index = xhwLumivastaEventIndex(word + carry, periodF);
                if (index >= 0 && index < readings) {
                    const int mark = int(index);
                    box.PutSamples(&mark, 1);
                }
            }
        } else if (section == 'P' && p != 0) {
            for (int i = 0; i < readings; ++i) {
                if (!IsFetching(box))
                    return 1;
                const int at = p + i * recordSize;
                if (!window.Request(at, at + recordSize, readAhead))
                    return 1;
                const uint8_t* record = window.At(at) + 2 * leading;
                float values[CxhwSensorV::kCount];
                std::fill(values, values + CxhwSensorV::kCount, XHW_NO_VALUE);
                for (int k = 0; k < present; ++k) {
                    const int word = record[2 * k] | (record[2 * k + 1] << 8);
                    // A word of 0x7FFF leaves the input at XHW_NO_VALUE, as do inputs that are not
                    // present; the row passed on still has a place for every input.
                    if (word != kNoValueWord)
                        values[inputOf[k]] = scale[inputOf[k]] * xhwLumivastaSigned(record[2 * k], record[2 * k + 1]);
                }
                box.PutStoredData(values, CxhwSensorV::kCount);
            }
        }
    }
    return 0;
}
