/*
 * Lists the files stored in the logger and fetches one of them into the box's sample store. A
 * header block is read and decoded first; its sensor ids, reading count and mark count then
 * determine how many marks and bytes to ask for. The commands for marks and chunks carry no slot
 * number, so they must follow the header request for the wanted slot. Listing gathers files in a
 * local list and copies them to the box's mailbox at the end, while fetching writes rows to the
 * box as chunks arrive.
 */
#include "devices/box/xhwBox.h"
#include "devices/command/xhwKestilonDriver.h"
#include "devices/box/xhwStoredFileList.h"
#include "devices/box/xutFetchHeader.h"
#include "transport/zxByteFIFO.h"

#include <algorithm>
#include <vector>

// Stored files of box types 10 and 12: 16-byte headers with BCD date and
// time, the list of marks, and the readings in checksummed chunks.

namespace {

constexpr int kSlots = 8;
// A header that claims more readings than this is rejected as damaged.
constexpr int kMaxReadings = 60001;
// A fetch stops after this many readings: a file of 30000 is listed normally but yields its first
// 20001.
constexpr int kMaxFetched = 20001;
// Fills the columns of inputs without a sensor, so that stored rows keep their full width.
constexpr float kNoValue = -987654.0f;

// These leave the file as plain ints through the public functions, so their numbers must stay as
// they are for callers.
enum
{
    STORED_DONE = 0,
    STORED_FAILED = 1,
    STORED_EMPTY = 12,
    STORED_BAD_HEADER = 13,
};

// Turns two packed decimal digits into a number: 0x27 gives 2 * 10 + 7 = 27.
int Bcd(uint8_t b) { return 10 * (b >> 4) + (b & 0x0F); }

bool Present(CxhwBox& box)
{
    // The status itself is not used; what counts is that the logger answers the request.
    int status = 0;
    return box.m_xlogger.RequestStatus(status);
}

} // namespace

uint8_t xhwKestilonXor(const uint8_t* bytes, int n)
{
    // Starting from zero makes the checksum of no bytes 0; the bytes 12 34 (hex) give 26.
    uint8_t x = 0;
    for (int i = 0; i < n; ++i)
        x ^= bytes[i];
    return x;
}

int xhwKestilonDecodeHeader(int slot, const uint8_t block[16], CxutFetchHeader& header,
                            CxutFetchFile& file)
{
    // Packed decimal bytes sort like the numbers they stand for, so the limits can be compared
    // directly, 0x31 being day 31. The order is day, month, year, hour, minute, second.
    if (block[0] > 0x31 || block[1] > 0x12 || block[3] > 0x23 || block[4] > 0x59 || block[5] > 0x59)
        return STORED_BAD_HEADER;
    // Builds the date as YYMMDD and the time as HHMMSS: the bytes 05 11 23 become 231105, and 14
    // 30 09 become 143009.
    const int date = Bcd(block[0]) + 100 * Bcd(block[1]) + 10000 * Bcd(block[2]);
    const int time = Bcd(block[5]) + 100 * Bcd(block[4]) + 10000 * Bcd(block[3]);
    static const double kUnits[] = {1e-9, 1e-6, 0.001, 1.0, 60.0, 3600.0, 86400.0, 604800.0};
    const int unit = block[14];
    double interval = 0.0;
    int kind = 2;
    // Units 1 to 8 select a factor in seconds for the 16-bit length: bytes 01 F4 with unit 3 are
    // 500 * 0.001 = 0.5 s. Unit 128 has no fixed interval; it gives kind 3 and an interval of 0.
    if (unit >= 1 && unit <= 8)
        interval = (block[12] << 8 | block[13]) * kUnits[unit - 1];
    else if (unit == 128)
        kind = 3;
    else
        return STORED_BAD_HEADER;
    const int readings = block[10] << 8 | block[11];
    if (readings > kMaxReadings)
        return STORED_BAD_HEADER;
    // All range checks are done by now, so a rejected block leaves both objects untouched. The
    // header is itself a file entry and gets the same number, name and time as the separate one.
    for (CxutFetchFile* f : {static_cast<CxutFetchFile*>(&header), &file}) {
        f->SetNumber(slot);
        f->MakeName();
        f->SetDateTime(date, time);
        f->m_kind = kind;
    }
    header.m_interval = interval;
    header.m_readings = readings;
    // Measured from the first reading to the last: 11 readings at 0.5 s last 5 s.
    header.m_duration = (readings - 1) * interval;
    header.m_indexFlag = false;
    for (int i = 0; i < CxhwSensorV::kCount; ++i) {
        CxhwSensor& sensor = header.m_sensors[i];
        // Bytes 6 to 9 hold the sensor ids of the four inputs; further sensors are reset to id 0
        // and type 0.
        const int code = i < 4 ? block[6 + i] : 0;
        const int type = i < 4 ? 3 : 0;
        if (sensor.m_idCode != code || sensor.m_idType != type)
            sensor.m_changedId = true;
        sensor.m_idCode = code;
        sensor.m_idType = type;
    }
    header.m_sensors.AssignAll();
    header.m_count = block[15];
    return STORED_DONE;
}

bool xhwKestilonReadHeaderBlock(CxhwBox& box, int slot, uint8_t block[16])
{
    CxutXLogger& link = box.m_xlogger;
    if (link.IsBtleLink()) {
        // Slots count from 0 here but not in the commands: slots 0 to 7 are sent as 0x31 to 0x38
        // over Bluetooth LE and as 1 to 8 over USB.
        const uint8_t command[2] = {0x06, uint8_t(0x31 + slot)};
        if (!link.Write(2, command))
            return false;
    } else if (link.IsUSBLink()) {
        const uint8_t command[2] = {0x3C, uint8_t(slot + 1)};
        if (!link.Write(2, command))
            return false;
    } else {
        return false;
    }
    return link.Read(16, block, 1.0);
}

int xhwKestilonParseHeader(CxhwBox& box, int slot, CxutFetchHeader& header, CxutFetchFile& file)
{
    uint8_t block[16];
    if (!xhwKestilonReadHeaderBlock(box, slot, block))
        return STORED_FAILED;
    return xhwKestilonDecodeHeader(slot, block, header, file);
}

bool xhwKestilonReadMarks(CxhwBox& box, int count, uint32_t* marks)
{
    CxutXLogger& link = box.m_xlogger;
    const bool usb = link.IsUSBLink();
    if (!usb && !link.IsBtleLink())
        return count == 0;
    int taken = 0;
    // Marks arrive in whole replies of 15 on USB or 5 on Bluetooth LE, and unused places in the
    // last one are dropped. Seventeen marks take two USB replies or four over Bluetooth LE; a
    // count of 0 sends nothing.
    while (taken < count) {
        uint8_t reply[61];
        const uint8_t* words = reply;
        int per = 5;
        if (usb) {
            if (!link.SendByte(0x3E) || !link.Read(61, reply, 1.0))
                return false;
            // The first byte is not part of a mark: 1 + 15 * 4 makes the 61 bytes read.
            words = reply + 1;
            per = 15;
        } else {
            const uint8_t command[2] = {0x06, 0x55};
            if (!link.Write(2, command) || !link.Read(20, reply, 1.0))
                return false;
        }
        for (int i = 0; i < per && taken < count; ++i, ++taken) {
            const uint8_t* w = words + 4 * i;
            // High byte first. The casts keep the shifts unsigned, since a top byte of 0x80 or
            // more does not fit an int after a shift by 24.
            marks[taken] = uint32_t(w[0]) << 24 | uint32_t(w[1]) << 16 | uint32_t(w[2]) << 8 | w[3];
        }
    }
    return true;
}

int xhwKestilonReadChunk(CxhwBox& box, uint8_t* buffer)
{
    CxutXLogger& link = box.m_xlogger;
    if (link.IsUSBLink()) {
        uint8_t reply[61];
        // On USB the checksum leads the reply, and a mismatch fails the chunk at once, without a
        // retry. The caller's buffer is written after the check has passed.
        if (!link.SendByte(0x41) || !link.Read(61, reply, 1.0)
            || reply[0] != xhwKestilonXor(reply + 1, 60))
            return 0;
        std::copy(reply + 1, reply + 61, buffer);
        return 60;
    }
    if (!link.IsBtleLink())
        return 0;
    const uint8_t first[2] = {0x06, 0x52};
    const uint8_t again[2] = {0x06, 0x51};
    // The checksum byte is read into the buffer behind the 250 data bytes, which is why the buffer
    // needs room for 251.
    if (!link.Write(2, first) || !link.Read(251, buffer, 1.0))
        return 0;
    // A damaged chunk is asked for again, twice at most.
    for (int retry = 0; retry < 2 && buffer[250] != xhwKestilonXor(buffer, 250); ++retry) {
        if (!link.Write(2, again) || !link.Read(251, buffer, 1.0))
            return 0;
    }
    // Tested once more because the loop also ends when the second repeat is still damaged.
    return buffer[250] == xhwKestilonXor(buffer, 250) ? 250 : 0;
}

int xhwKestilonGetStoredFileSlots() { return kSlots; }

int xhwKestilonGetStoredFileCount(CxhwBox& box)
{
    if (!Present(box))
        return 1;
    int n = 0;
    uint8_t block[16];
    for (int slot = 0; slot < kSlots; ++slot)
        if (xhwKestilonReadHeaderBlock(box, slot, block))
            ++n;
    return n;
}

int xhwKestilonGetStoredFileMask(CxhwBox& box)
{
    if (!Present(box))
        return 1;
    int mask = 0;
    uint8_t block[16];
    for (int slot = 0; slot < kSlots; ++slot)
        if (xhwKestilonReadHeaderBlock(box, slot, block))
            mask |= 1 << slot;
    return mask;
}

int xhwKestilonReadStoredFileHeader(CxhwBox& box, CxutFetchFile& file, int slot)
{
    if (!Present(box))
        return STORED_FAILED;
    CxutFetchHeader header;
    const int status = xhwKestilonParseHeader(box, slot, header, file);
    // The reading count is looked at after a successful decode, since a rejected block does not
    // set it. For an empty file the entry has been filled in all the same.
    return status == STORED_DONE && header.m_readings == 0 ? STORED_EMPTY : status;
}

void xhwKestilonListStoredFiles(CxhwBox& box)
{
    // Emptied at the start, so a listing that is stopped or finds no logger leaves no old files
    // behind.
    box.m_fetch.ClearFiles();
    CxutFetch list;
    list.ClearFiles();
    list.SetListResult(0);
    if (!Present(box))
        return;
    for (int slot = 0; slot < kSlots; ++slot) {
        if (zxBoxIsFetchStopped(box))
            return;
        CxutFetchHeader header;
        CxutFetchFile file;
        // A slot that cannot be read, has a bad header or holds no readings is passed over, and
        // the listing goes on.
        if (xhwKestilonParseHeader(box, slot, header, file) == STORED_DONE && header.m_readings > 0)
            list.AddFile(file);
    }
    if (list.GetCount() > 1)
        list.SortNewestFirst();
    // Done after the sort, so the numbering sees the files in their final order.
    list.NumberFileNames();
    for (int i = 0; i < list.GetCount(); ++i) {
        CxutFetchFile file;
        if (list.GetFile(i, file))
            box.m_fetch.AddFile(file);
    }
    // Set once the files are in the mailbox, so the count does not run ahead of them.
    box.m_fetch.SetListResult(list.GetCount());
}

int xhwKestilonFetchFile(CxhwBox& box, int slot)
{
    if (!Present(box))
        return STORED_FAILED;
    CxutFetchHeader header;
    CxutFetchFile file;
    const int status = xhwKestilonParseHeader(box, slot, header, file);
    if (status != STORED_DONE)
        return status;
    const int readings = std::min(header.m_readings, kMaxFetched);
    // Maps the packed columns of a record to input numbers: sensors on inputs 0 and 2 give {0, 2},
    // p = 2 and records of 4 bytes.
    int inputs[4];
    int p = 0;
    for (int i = 0; i < 4; ++i)
        if (header.m_sensors[i].m_idCode != 0)
            inputs[p++] = i;
    if (readings <= 0 || p == 0)
        return STORED_EMPTY;
    const int markCount = header.m_count;
    // The mark count comes from a single header byte, so it is at most 255 and fits.
    uint32_t marks[256];
    if (!xhwKestilonReadMarks(box, markCount, marks))
        return STORED_FAILED;
    const int record = 2 * p;
    int64_t wanted = int64_t(readings) * record;
    // The old data goes once the header and marks have been read; a failure before this point
    // leaves it in place.
    box.m_samples.Clear();
    box.m_stored.Clear();
    box.m_fetch.SetHeader(header);
    const bool usb = box.m_xlogger.IsUSBLink();
    CzxByteFIFO bytes;
    int m = 0;
    for (int i = 0; i < readings;) {
        // Tested before each chunk, so leaving the fetch state ends the transfer. Rows stored up
        // to then remain.
        if (box.GetState() != BOX_STATE_FETCH)
            return STORED_FAILED;
        if (wanted > 0) {
            uint8_t chunk[251];
            const int got = xhwKestilonReadChunk(box, chunk);
            if (got == 0)
                return STORED_FAILED;
            // Cuts the last chunk to the bytes still needed: 100 records of 4 bytes over Bluetooth
            // LE take 250 and then 150.
            const int take = int(std::min<int64_t>(wanted, usb ? 60 : 250));
            bytes.Put(chunk, uint32_t(take));
            wanted -= take;
        } else if (bytes.GetCount() < uint32_t(record)) {
            // Everything wanted has been read and no full record is left, so going round again
            // could make no progress.
            return STORED_FAILED;
        }
        // Records may straddle chunks: 250 bytes hold 62 records of 4, and the 2 bytes left over
        // wait in the FIFO for the next chunk.
        while (i < readings && bytes.GetCount() >= uint32_t(record)) {
            uint8_t raw[8];
            bytes.Get(raw, uint32_t(record));
            float row[CxhwBox::kInputs];
            std::fill(row, row + CxhwBox::kInputs, kNoValue);
            for (int k = 0; k < p; ++k)
                row[inputs[k]] = header.m_sensors[inputs[k]].Convert(raw[2 * k] << 8 | raw[2 * k + 1]);
            box.PutStoredData(row, CxhwBox::kInputs);
            const double end = (i + 1) * header.m_interval;
            // A mark goes to the first reading whose interval ends after it: at 0.5 s, mark 3
            // falls on index 6, which ends at 3.5. Several marks within one interval give one
            // sample. Marks are expected in rising order, as m does not step back.
            if (m < markCount && end > marks[m]) {
                const int index = i;
                box.PutSamples(&index, 1);
                while (m < markCount && end > marks[m])
                    ++m;
            }
            ++i;
        }
    }
    return STORED_DONE;
}
