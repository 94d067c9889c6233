// Box type 2's stored files, read through its echoed "MSAVE" text command.
#include "devices/box/xhwBox.h"
#include "devices/serial/xhwSerialFiles.h"
#include "devices/serial/xhwSerialModels.h"
#include "devices/links/xutCom.h"
#include "devices/box/xutFetchHeader.h"

#include <algorithm>

namespace {

// The longest record: seven 2-byte values and a closing flags byte, 15 bytes.
constexpr int kMaxRecord = 2 * kType2Entries + 1;

// The slot query: m = 0xFF for the mask, else the slot's bit.
bool QuerySlot(CxhwBox& box, int m, uint8_t reply[6])
{
    // In the reply, byte 1 holds the slot bits and bytes 2 and 3 the file's start address, high
    // byte first.
    const uint8_t command[7] = {0x1A, 0x77, uint8_t(m), 0, 0, 0, 0};
    std::copy(command, command + 7, box.m_command);
    box.m_com.Write(7, box.m_command);
    return box.m_com.Read(6, reply, 1.0f);
}

bool SendMsave(CxhwBox& box, int address, int count)
{
    // Both numbers are written in hex without a prefix: 64 bytes from 0x2000 is "MSAVE 2000 40".
    // The logger must then answer "OK".
    if (!xhwType2SendCommandText(box, wxString::Format("MSAVE %X %X", address, count)))
        return false;
    return box.m_com.ReadByte(0.5f) == 0x4F && box.m_com.ReadByte(0.5f) == 0x4B;
}

// Sets the sensor records of the used entries; the rest carry nothing.
void AssignChannels(CxutFetchHeader& header, const uint8_t* h, const int* used, int count)
{
    for (int k = 0; k < CxhwSensorV::kCount; ++k) {
        CxhwSensor& s = header.m_sensors[k];
        // An entry keeps its type in its second byte and its sensor code in the third, so entry 2
        // uses h[31] and h[32].
        const int code = k < count ? h[22 + 4 * used[k] + 2] : 0;
        const int type = k < count ? h[22 + 4 * used[k] + 1] : 0;
        // The comparison has to come before the new values are stored, or a change would never be
        // noticed.
        if (s.m_idCode != code || s.m_idType != type)
            s.m_changedId = true;
        s.m_idCode = code;
        s.m_idType = type;
    }
    header.m_sensors.AssignAll();
}

} // namespace

bool xhwType2SendCommandText(CxhwBox& box, const wxString& text)
{
    for (wxUniChar c : text) {
        const uint8_t byte = uint8_t(c.GetValue());
        box.m_com.WriteByte(byte);
        // A timeout gives a negative value, which equals no byte, so silence and a wrong echo both
        // end the command.
        if (box.m_com.ReadByte(0.5f) != byte)
            return false;
    }
    box.m_com.WriteByte(0x0D);
    return box.m_com.ReadByte(0.5f) == 0x0D && box.m_com.ReadByte(0.5f) == 0x0A;
}

bool xhwType2ReadChecksum(CxhwBox& box, int& sum)
{
    uint8_t bytes[2];
    if (!box.m_com.Read(2, bytes, 1.0f))
        return false;
    sum = bytes[0] | (bytes[1] << 8);
    box.m_com.ReadByte(0.5f); // the closing '$'
    return true;
}

int xhwType2GetStoredFileMask(CxhwBox& box)
{
    uint8_t reply[6];
    // -1 keeps a missing reply apart from a mask of 0, which means no stored files.
    if (!QuerySlot(box, 0xFF, reply))
        return -1;
    return reply[1];
}

int xhwType2FetchFile(CxhwBox& box, int slot)
{
    if (!xutComRequestStatus(box))
        return 1;
    // The slot becomes one bit of a single command byte, so only 0 to 7 can be asked for.
    if (slot < 0 || slot > 7)
        return 12;
    uint8_t reply[6];
    if (!QuerySlot(box, 1 << slot, reply))
        return 1;
    if (reply[1] == 0)
        return 12;
    const int start = reply[2] * 256 + reply[3];

    if (!SendMsave(box, start, kType2HeaderSize))
        return 1;
    uint8_t h[kType2HeaderSize];
    uint16_t sum = 0;
    for (int i = 0; i < kType2HeaderSize; ++i) {
        const int c = box.m_com.ReadByte(0.5f);
        if (c < 0)
            return 1;
        h[i] = uint8_t(c);
        // The sum is kept to 16 bits because the logger sends it as two bytes; over a long run of
        // readings it wraps.
        sum = uint16_t(sum + c);
    }
    int check = 0;
    if (!xhwType2ReadChecksum(box, check) || check != sum)
        return 1;

    const int refusal = xhwType2CheckHeader(h);
    if (refusal != 0) {
        // The detail code travels through the progress value, as the result itself only says 13.
        box.m_fetch.SetProgress(refusal);
        return 13;
    }
    CxutFetchHeader header;
    header.SetNumber(slot);
    // The century has its own byte: 20, 24, 3, 7 become 20240307.
    const int date = h[61] * 1000000 + h[60] * 10000 + h[59] * 100 + h[58];
    const int time = h[57] * 10000 + h[56] * 100 + h[55];
    if (date >= 19900001 && date <= 19909999)
        header.SetDateTime(0, 0); // the logger's clock was never set
    else
        header.SetDateTime(date, time);
    // The interval counts 1/64 s, so 32 is 0.5 s; 0 means there is no fixed interval and makes the
    // file kind 3.
    const int interval = h[20] | (h[21] << 8);
    header.m_kind = interval != 0 ? 2 : 3;
    header.m_interval = interval / 64.0;

    const int entries = xhwType2CountEntries(h);
    int used[CxhwSensorV::kCount] = {};
    const int count = xhwType2UsedEntries(h, used);
    if (count == 0)
        return 12;
    AssignChannels(header, h, used, count);

    const uint8_t endCommand[7] = {0x1A, 0x0C, 0, 0, 0, 0, 0};
    std::copy(endCommand, endCommand + 7, box.m_command);
    box.m_com.Write(7, box.m_command);
    // This overwrites reply, so start had to be taken from it before.
    if (!box.m_com.Read(6, reply, 1.0f))
        return 1;
    const int end = reply[2] * 256 + reply[3];
    // Entries without a sensor still take up two bytes in each record: three entries make 7 bytes,
    // however many are used.
    const int recordSize = 2 * entries + 1;
    // Without an interval the first record is passed over, and the reading count shrinks with it.
    const int first = (h[16] | (h[17] << 8)) + (interval == 0 ? recordSize : 0);
    const int readings = xhwType2CountReadings(h[18] | (h[19] << 8), start, end, first, recordSize);
    if (readings <= 0)
        return 12;
    header.m_readings = readings;
    header.m_duration = interval != 0 ? (readings - 1) * header.m_interval : 0.0;

    box.m_samples.Clear();
    box.m_fetch.SetHeader(header);
    // Exactly this many bytes are asked for, and the loop must read them all before the checksum
    // can follow.
    if (!SendMsave(box, start + first, recordSize * readings))
        return 1;

    sum = 0;
    for (int i = 0; i < readings; ++i) {
        if (box.GetState() != BOX_STATE_FETCH)
            return 1;
        uint8_t record[kMaxRecord];
        for (int b = 0; b < recordSize; ++b) {
            const int c = box.m_com.ReadByte(0.5f);
            if (c < 0)
                return 1;
            record[b] = uint8_t(c);
            sum = uint16_t(sum + c);
        }
        float values[CxhwSensorV::kCount];
        std::fill(values, values + CxhwSensorV::kCount, XHW_NO_VALUE);
        // used leads from a column to its place in the record: with used = {0, 2}, column 1 reads
        // bytes 4 and 5.
        for (int k = 0; k < count; ++k)
            values[k] = header.m_sensors[k].Convert(record[2 * used[k]] | (record[2 * used[k] + 1] << 8));
        box.PutStoredData(values, CxhwSensorV::kCount);
        // The flags byte follows the last entry; its bit 6 marks the reading as a sample.
        if (interval != 0 && (record[2 * entries] & 0x40))
            box.PutSamples(&i, 1);
    }
    if (!xhwType2ReadChecksum(box, check))
        return 1;
    // The sum is known only after the readings have been put in the box, so on a result of 1 the
    // caller must not take them as complete.
    return check == sum ? 0 : 1;
}
