// Stored files kept in numbered slots (box types 4, 5 and 8; box type 6
// uses the slot query and the block reader).
#include "devices/box/xhwBox.h"
#include "devices/serial/xhwSerialFiles.h"
#include "devices/serial/xhwSerialModels.h"
#include "devices/links/xutCom.h"
#include "devices/box/xutFetchHeader.h"

#include <algorithm>

namespace {

constexpr int kSlots = 4;
// A slot state of 0 means empty and 255 busy; other values count as a stored file.
constexpr int kBusy = 255;
constexpr int kRecord = 8;

bool IsFetching(CxhwBox& box)
{
    return box.GetState() == BOX_STATE_FETCH;
}

} // namespace

bool xutComRequestStatus(CxhwBox& box)
{
    int status = 0;
    return box.m_com.RequestStatus(&status);
}

bool xutComQueryStoredFile(CxhwBox& box, int slot, int& state)
{
    box.m_command[0] = 30;
    box.m_command[1] = uint8_t(slot);
    box.m_com.Write(2, box.m_command);
    // A negative state means that nothing came within half a second, so callers must test the
    // result before they use state.
    state = box.m_com.ReadByte(0.5f);
    return state >= 0;
}

bool xutComReadBlocks(CxhwBox& box, uint8_t* data, int length, int blockSize)
{
    // Whole blocks are read even when length is no multiple: 20 bytes in blocks of 8 take three
    // requests and fill 24 bytes of data.
    for (int at = 0; at < length; at += blockSize) {
        box.m_com.WriteByte(22);
        if (!box.m_com.Read(blockSize, data + at, 1.0f))
            return false;
    }
    return true;
}

int xutComCountStoredFiles(CxhwBox& box)
{
    if (!xutComRequestStatus(box))
        return 1;
    for (int slot = 0; slot < kSlots; ++slot) {
        int state = 0;
        // The count is a run from slot 0 that ends at the first empty or silent slot: states 5, 7,
        // 0, 9 give 2.
        if (!xutComQueryStoredFile(box, slot, state) || state == 0)
            return slot;
        if (state == kBusy)
            return -2;
    }
    return kSlots;
}

int xutComGetFileMask(CxhwBox& box, int count)
{
    int mask = 0;
    for (int slot = 0; slot < count; ++slot) {
        int state = 0;
        // A silent slot just leaves its bit clear, while a busy one voids the entire mask. States
        // 5, 0, 7, 0 give 1 + 4 = 5.
        if (!xutComQueryStoredFile(box, slot, state))
            continue;
        if (state == kBusy)
            return -1;
        if (state != 0)
            mask |= 1 << slot;
    }
    return mask;
}

int xutComGetStoredFileMask(CxhwBox& box)
{
    return xutComGetFileMask(box, kSlots);
}

int xutComReadFileHeader(CxhwBox& box, CxutFetchFile& file, uint8_t block[16], int slot, bool anyState)
{
    file.SetNumber(slot);
    int state = 0;
    // The query must come before the blocks: command 22 carries no slot number, so what it returns
    // belongs to the slot asked for last.
    if (!xutComQueryStoredFile(box, slot, state))
        return 1;
    // With anyState the header is read even from an empty or busy slot; a fetch passes false and
    // stops here.
    if (!anyState && (state == 0 || state == kBusy))
        return 1;
    if (!xutComReadBlocks(box, block, 16, kRecord))
        return 1;
    // Date and time are packed as decimal digits with a two-digit year: bytes 24, 3 and 7 become
    // 240307.
    file.SetDateTime(block[7] * 10000 + block[6] * 100 + block[5],
                     block[4] * 10000 + block[3] * 100 + block[2]);
    file.m_kind = xutComFileKind(block[8]);
    return 0;
}

int xutComReadFileInfo(CxhwBox& box, CxutFetchFile& file, int slot)
{
    if (!xutComRequestStatus(box))
        return 1;
    uint8_t block[16];
    return xutComReadFileHeader(box, file, block, slot, true);
}

int xutComFetchFile(CxhwBox& box, int slot)
{
    if (!xutComRequestStatus(box))
        return 1;
    CxutFetchHeader header;
    uint8_t block[16] = {};
    const int read = xutComReadFileHeader(box, header, block, slot, false);
    if (read != 0)
        return read;
    const int readings = xutComFileReadings(block);
    // 12 reports a slot with nothing to fetch and 13 a file refused for its mode bit, apart from
    // the 1 of a failed transfer.
    if (block[0] == 0 || readings == 0)
        return 12;
    if (block[8] & 0x80)
        return 13;
    header.m_readings = readings;
    if (header.m_kind != 3) {
        header.m_interval = xutComPeriodSeconds(block[8], block[9]);
        // The duration spans the gaps between readings: 10 readings at 0.5 s last 4.5 s. Kind 3
        // has no fixed period, so both fields are left alone.
        header.m_duration = (readings - 1) * header.m_interval;
    }
    for (int i = 0; i < CxhwSensorV::kCount; ++i) {
        CxhwSensor& s = header.m_sensors[i];
        // The header names three sensors, in bytes 13 to 15; the remaining inputs are set to 0 so
        // that no earlier sensor stays assigned.
        const int code = i < 3 ? block[13 + i] : 0;
        const int type = i < 3 ? 7 : 0;
        if (s.m_idCode != code || s.m_idType != type)
            s.m_changedId = true;
        s.m_idCode = code;
        s.m_idType = type;
    }
    header.m_sensors.AssignAll();
    box.m_samples.Clear();
    box.m_stored.Clear();
    box.m_fetch.SetHeader(header);
    for (int i = 0; i < readings; ++i) {
        // Checked before each reading, so leaving the fetch state ends the transfer with 1;
        // readings already put stay in the box.
        if (!IsFetching(box))
            return 1;
        uint8_t record[kRecord];
        if (!xutComReadBlocks(box, record, kRecord, kRecord))
            return 1;
        float values[CxhwSensorV::kCount];
        // Each value is a low-first word from byte 2 on, so input 2 uses bytes 6 and 7. Byte 1
        // holds the flags.
        for (int k = 0; k < CxhwSensorV::kCount; ++k)
            values[k] = k < 3 ? header.m_sensors[k].Convert(record[2 + 2 * k] | (record[3 + 2 * k] << 8))
                              : XHW_NO_VALUE;
        box.PutStoredData(values, CxhwSensorV::kCount);
        if (header.m_kind != 3 && (record[1] & 0x80))
            box.PutSamples(&i, 1);
    }
    return 0;
}
