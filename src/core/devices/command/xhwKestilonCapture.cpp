/*
 * Runs triggered capture, oscilloscope and timing over USB or Bluetooth LE. A start function sets
 * the mode up and sends the command; the read function is then called repeatedly, takes what has
 * arrived and returns true with nothing delivered while too little is waiting. For captures
 * m_run.m_received counts the bytes taken, header included, and decides whether a header, readings
 * or the end comes next, so a read must add exactly what it took. Timing instead keeps the last
 * tick and a status in the box and turns three-byte records into events.
 */
#include "devices/box/xhwBox.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/box/xhwBoxOwner.h"
#include "devices/command/xhwKestilonDriver.h"
#include "devices/identity/xutRateTable.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Triggered fast capture, oscilloscope and timing of box types 10 and 12.

namespace {

// In units of 50 us, so 200 makes 10 ms the longest interval; it also fits the single step byte of
// the commands.
constexpr int kMaxStep = 200;

int Word(const uint8_t* b) { return b[0] << 8 | b[1]; }

bool ReadByte(CxutXLogger& link, uint8_t& byte) { return link.Read(1, &byte, 1.0); }

// The capture's opening bytes on new firmware: 0xFF and input 0's IdCode
// for one value a frame, 0xFE, both IdCodes and 0 for two. -1 a wrong
// header or a failed read, 0 more bytes needed, 1 done.
int ReadFrameHeader(CxhwBox& box, int& n)
{
    CxutXLogger& link = box.m_xlogger;
    while (box.m_run.m_received < 2) {
        // Nothing is taken here, so m_received stays 0 and the next call starts the header afresh.
        if (n < 2)
            return 0;
        uint8_t kind = 0;
        if (!ReadByte(link, kind))
            return -1;
        box.m_run.m_received += 1;
        if (kind == 0xFE) {
            uint8_t ids[3];
            if (!link.Read(3, ids, 1.0))
                return -1;
            box.m_run.m_received += 3;
            if (ids[0] != box.m_sensors[0].m_idCode || ids[1] != box.m_sensors[1].m_idCode
                || ids[2] != 0)
                return -1;
            box.m_run.m_samplesPerFrame = 2;
            // n goes negative when just two of the four bytes were waiting; the callers' divisions
            // then give no whole frame and they wait for the next call.
            n -= 4;
        } else if (kind == 0xFF) {
            uint8_t id = 0;
            if (!ReadByte(link, id))
                return -1;
            box.m_run.m_received += 1;
            if (id != box.m_sensors[0].m_idCode)
                return -1;
            box.m_run.m_samplesPerFrame = 1;
            n -= 2;
        } else {
            return -1;
        }
    }
    return 1;
}

// Old firmware opens every capture with 0xFF 0x00.
int ReadOldHeader(CxhwBox& box, int& n)
{
    // Skipped when the start function already took these two bytes with its reply and counted
    // them.
    while (box.m_run.m_received < 2) {
        if (n < 2)
            return 0;
        uint8_t b[2];
        if (!box.m_xlogger.Read(2, b, 1.0) || b[0] != 0xFF || b[1] != 0x00)
            return -1;
        box.m_run.m_received += 2;
        n -= 2;
    }
    return 1;
}

// Anything but 2 counts as one value, so the readers can divide by the frame size without meeting
// zero.
int FrameValues(const CxhwBox& box)
{
    return box.m_run.m_samplesPerFrame == 2 ? 2 : 1;
}

bool Fail(CxhwBox& box, int& count)
{
    count = 0;
    xhwKestilonStopAndIdentify(box);
    return false;
}

bool StartScopeCapture(CxhwBox& box)
{
    CxutXLogger& link = box.m_xlogger;
    CxutBoxPublicInfo info;
    box.GetPublicInfo(info);
    info.m_info = box.m_info;
    CxutRateTable table;
    info.GetScopeRates(table);
    // An empty table gives an upper bound of 0, not -1, since std::clamp needs its bounds in
    // order.
    const int row = std::clamp(box.m_scopeRateIndex, 0, std::max(table.m_count - 1, 0));
    const int period = table.m_rows[row].m_period;
    int step = 0;
    box.m_run.m_deviceInterval = 0.00002;
    box.m_run.m_deviceIntervalUs = 20;
    // The period is in microseconds. 20 is sent as step 0, others as 50 us steps, rounded down but
    // at least 1: 100 gives step 2, while 25 gives step 1 and runs at 50 us. The interval comes
    // from the step, so it matches what the box was told.
    if (period != 20) {
        step = std::clamp(period / 50, 1, kMaxStep);
        box.m_run.m_deviceInterval = step * 0.00005;
        box.m_run.m_deviceIntervalUs = step * 50;
    }
    box.m_run.m_readingsToTake = table.m_rows[row].m_readings;
    box.m_run.m_received = 0;
    link.Flush();
    const uint8_t input = uint8_t(box.m_run.m_scopeInput);
    if (link.IsUSBLink()) {
        const uint8_t command[3] = {0x64, input, uint8_t(step)};
        uint8_t echo[3];
        return link.Write(3, command) && link.Read(3, echo, 1.0)
               && std::equal(echo, echo + 3, command);
    }
    if (!link.IsBtleLink())
        return false;
    uint8_t b = 0;
    if (xhwKestilonNewFirmware(box)) {
        const uint8_t command[5] = {0x06, 0x89, 0x00, 0x00, uint8_t(step)};
        link.Write(5, command);
        link.ResetKeepAlive();
        if (!ReadByte(link, b) || b != 0x53 || !ReadByte(link, b))
            return false;
        if (b == 0x63)
            return true;
        link.ResetKeepAlive();
        return false;
    }
    const uint8_t command[5] = {0x06, 0x89, input, 0x00, uint8_t(step)};
    if (!link.Write(5, command) || !ReadByte(link, b) || b != 0x53 || !ReadByte(link, b))
        return false;
    if (b == 0x63)
        return true;
    // The 0xFF 0x00 header may follow 0x53 directly. It is counted as received, so that
    // ReadOldHeader does not look for it again.
    if (b == 0xFF && ReadByte(link, b) && b == 0x00) {
        box.m_run.m_received += 2;
        return true;
    }
    return false;
}

// The stop is repeated after the second failure too, because the box may have taken the command
// although its reply was not the expected one.
bool StartScopeCaptureTwice(CxhwBox& box)
{
    if (StartScopeCapture(box))
        return true;
    xhwKestilonStopAndIdentify(box);
    if (StartScopeCapture(box))
        return true;
    xhwKestilonStopAndIdentify(box);
    return false;
}

} // namespace

void xhwKestilonUnpack12(const uint8_t* bytes, int samples, int k, int* out)
{
    // Three bytes carry two 12-bit samples of one input; with two inputs the
    // groups alternate A, B.
    const int groups = samples / 2;
    // The third byte holds the low four bits of both samples, the first one's in its upper half.
    // Results are left-aligned in 16 bits: 0x12 0x34 0x56 gives 0x1250 and 0x3460. With k 2, group
    // 0 fills out[0] and out[2], group 1 out[1] and out[3], so samples, which counts both inputs
    // together, must be a multiple of 4 to fill out without gaps.
    for (int g = 0; g < groups; ++g) {
        const uint8_t* b = bytes + 3 * g;
        const int first = ((b[0] << 8) | b[2]) & 0xFFF0;
        const int second = (b[1] << 8) | ((b[2] & 0x0F) << 4);
        if (k == 2) {
            const int pair = g / 2;
            const int input = g % 2;
            out[4 * pair + input] = first;
            out[4 * pair + 2 + input] = second;
        } else {
            out[2 * g] = first;
            out[2 * g + 1] = second;
        }
    }
}

// A negative lastTick marks the first record, which has nothing to be measured from. Otherwise the
// difference is taken modulo 65536: from 65530 to 5 is 11.
int64_t xhwKestilonTimingDelta(int tick, int lastTick)
{
    if (lastTick < 0)
        return 0;
    // The counter wraps at 65536; a record straddling the wrap still moves
    // the time on.
    const int64_t d = (tick - lastTick) & 0xFFFF;
    // Two records in a row at tick 0 count as a full turn; a repeat of another tick counts as 0.
    return d == 0 && tick == 0 ? 65536 : d;
}

// Inputs outside the mask read as 1, so a change on them makes no event. The inversion must come
// first, or it would clear those forced bits. With mask 1 and s 0 the state is 0xE, or 0xF for
// BOX_TYPE_TUNDRANE2.
int xhwKestilonTimingState(int boxType, int mask, uint8_t s)
{
    int state = s & 0x0F;
    if (boxType == BOX_TYPE_TUNDRANE2)
        state ^= 0x0F;
    return state | (~mask & 0x0F);
}

// ---- Triggered fast capture ----------------------------------------------

bool xhwKestilonStartSetupLogging(CxhwBox& box)
{
    CxutXLogger& link = box.m_xlogger;
    box.m_run.m_setupLogging = true;
    box.m_run.m_multiInput = false;
    const CxhwBoxOwner* manager = box.GetManager();
    const double requested = manager ? manager->GetSamplePeriod() : 0.0;
    int step = 0;
    // Below 40 us, and without a manager, step 0 stands for 25 us. Longer periods are rounded down
    // to 50 us steps, at least one: 120 us gives 2.4, so 2 steps and 100 us. The cap is applied as
    // a double, since a very long period would not fit an int.
    if (requested >= 0.00004) {
        const double steps = std::floor(requested / 0.00005);
        step = steps <= 0.0 ? 1 : int(std::min(steps, double(kMaxStep)));
    }
    box.m_run.m_deviceInterval = step == 0 ? 0.000025 : step * 0.00005;
    box.m_run.m_deviceIntervalUs = step == 0 ? 25 : step * 50;
    // The result serves as the number of readings, from which xhwKestilonReadSetupLogging works
    // out the capture's length in bytes.
    box.m_run.m_readingsToTake = xutGetDefaultRateCode(box.m_info.m_hardware);
    CxutBoxPublicInfo info;
    box.GetPublicInfo(info);
    box.m_run.m_scopeInput = info.FindTriggerInput(false, 0);
    box.m_run.m_received = 0;
    link.Flush();
    const bool newFirmware = xhwKestilonNewFirmware(box);
    const uint8_t trigger = uint8_t(box.m_run.m_scopeInput);
    bool ok = false;
    if (link.IsUSBLink()) {
        const uint8_t command[3] = {0x78, trigger, uint8_t(step)};
        uint8_t echo[3];
        ok = link.Write(3, command) && link.Read(3, echo, 1.0) && std::equal(echo, echo + 3, command);
    } else if (link.IsBtleLink()) {
        const uint8_t command[5] = {0x06, 0x8A, uint8_t(newFirmware ? 0 : trigger), 0x00,
                                    uint8_t(step)};
        uint8_t b = 0;
        ok = link.Write(5, command) && ReadByte(link, b) && b == 0x54 && ReadByte(link, b);
        // Instead of 0x72 the 0xFF 0x00 header may come at once; counting its two bytes makes the
        // reader skip the header.
        if (ok && b != 0x72) {
            ok = b == 0xFF && ReadByte(link, b) && b == 0x00;
            if (ok)
                box.m_run.m_received += 2;
        }
    }
    if (!ok)
        xhwKestilonStopAndIdentify(box);
    return ok;
}

bool xhwKestilonReadSetupLogging(CxhwBox& box, int values[6], int& count)
{
    count = 0;
    CxutXLogger& link = box.m_xlogger;
    if (!link.IsReady())
        return false;
    int n = int(link.GetInputCount());
    if (xhwKestilonNewFirmware(box)) {
        const int header = ReadFrameHeader(box, n);
        if (header < 0)
            return Fail(box, count);
        if (header == 0)
            return true;
        const int k = FrameValues(box);
        // For 1000 readings of two inputs this is 1000 * 4 + 4 = 4004 bytes. Once they have come,
        // remaining is 0 and further calls return true with count 0.
        const double total = box.m_run.m_readingsToTake * 2 * k + (k == 1 ? 2 : 4);
        const int remaining = int((total - box.m_run.m_received) / (2 * k));
        const int waiting = n / (2 * k);
        if (std::min(remaining, waiting) <= 0)
            return true;
        uint8_t frame[4];
        if (!link.Read(2 * k, frame, 1.0))
            return Fail(box, count);
        for (int i = 0; i < k; ++i)
            values[i] = Word(frame + 2 * i);
        count = k;
        box.m_run.m_received += 2 * k;
        return true;
    }
    const int header = ReadOldHeader(box, n);
    if (header < 0)
        return Fail(box, count);
    if (header == 0 || n < 2)
        return true;
    const int input = box.m_run.m_scopeInput;
    uint8_t b[2];
    // Without a trigger input there is no slot for the reading.
    if (input < 0 || input >= CxhwBox::kInputs || !link.Read(2, b, 0.1))
        return Fail(box, count);
    box.m_run.m_received += 2;
    // The reading goes into its input's slot, while the new firmware's frame fills values from
    // slot 0 on.
    values[input] = Word(b);
    count = 1;
    return true;
}

bool xhwKestilonStopSetupLogging(CxhwBox& box)
{
    xhwKestilonStopAndIdentify(box);
    return true;
}

// ---- Oscilloscope ---------------------------------------------------------

bool xhwKestilonStartScope(CxhwBox& box)
{
    box.m_run.m_scopeMode = true;
    box.m_run.m_multiInput = false;
    CxutBoxPublicInfo info;
    box.GetPublicInfo(info);
    box.m_run.m_scopeInput = info.FindScopeInput(false, 0);
    if (box.GetManager())
        box.m_scopeRateIndex = box.GetManager()->GetScopeSetting();
    return StartScopeCaptureTwice(box);
}

bool xhwKestilonCaptureScope(CxhwBox& box)
{
    // Identification is tried just when the stop fails. The rate setting is taken again below, so
    // a change since the last capture counts, while m_scopeInput stays as it was.
    if (!xhwKestilonStopMode(box) && !xhwKestilonIdentify(box, true, true))
        return false;
    if (box.GetManager())
        box.m_scopeRateIndex = box.GetManager()->GetScopeSetting();
    return StartScopeCaptureTwice(box);
}

bool xhwKestilonStopScope(CxhwBox& box)
{
    xhwKestilonStopMode(box);
    return xhwKestilonIdentify(box, true, false);
}

bool xhwKestilonReadScope(CxhwBox& box, int* values, int& count)
{
    count = 0;
    CxutXLogger& link = box.m_xlogger;
    if (!link.IsReady())
        return false;
    const bool newFirmware = xhwKestilonNewFirmware(box);
    const int readings = int(box.m_run.m_readingsToTake);
    // A reference, so the count lasts between calls. Each branch subtracts the length of a
    // completed capture, which brings it back to 0 and makes the next call look for a new header.
    double& counted = box.m_run.m_received;
    if (link.IsBtleLink() && newFirmware) {
        link.KeepAlive();
        int n = int(link.GetInputCount());
        const int header = ReadFrameHeader(box, n);
        if (header < 0)
            return Fail(box, count);
        if (header == 0)
            return true;
        const int k = FrameValues(box);
        const int multiple = k == 1 ? 2 : 4;
        // Two samples share three bytes, so the readings per input are rounded up to 2, or to 4
        // with two inputs. 501 readings of one input become 502 samples and 2 + 753 = 755 bytes.
        const int rounded = (readings + multiple - 1) / multiple * multiple;
        const int length = (k == 1 ? 2 : 4) + rounded * 3 * k / 2;
        if (counted < length) {
            const int remaining = int(2 * (length - counted) / (3 * k));
            // Worked from left to right: 20 bytes with two inputs are 3 whole frames, 6 samples,
            // rounded down to 4 per input. So 12 bytes are read and 8 stay for the next call.
            const int waiting = n / (3 * k) * 2 / (2 * k) * (2 * k);
            const int m = std::min({remaining, waiting, CxhwBox::kScopeValues / k});
            if (m <= 0)
                return true;
            const int bytes = 3 * k * m / 2;
            std::vector<uint8_t> buffer(static_cast<size_t>(bytes));
            if (!link.Read(bytes, buffer.data(), 1.0))
                return Fail(box, count);
            counted += bytes;
            count = m * k;
            xhwKestilonUnpack12(buffer.data(), count, k, values);
            // The capture is sent in whole groups; the surplus samples of the
            // last group are not readings.
            if (counted >= length && rounded > readings)
                count -= k * (rounded - readings);
            return true;
        }
        // The capture is filled up to a multiple of 20 bytes, so 755 become 760. The 5 extra bytes
        // are dropped, if need be over several calls, or they would be taken for the next header.
        const int padded = (length + 19) / 20 * 20;
        const int drop = std::min(n, int(padded - counted));
        if (drop > 0) {
            std::vector<uint8_t> buffer(static_cast<size_t>(drop));
            if (!link.Read(drop, buffer.data(), 1.0))
                return Fail(box, count);
            counted += drop;
        }
        if (counted >= padded)
            counted -= padded;
        return true;
    }
    int n = int(link.GetInputCount());
    if (link.IsBtleLink()) {
        const int header = ReadOldHeader(box, n);
        if (header < 0)
            return Fail(box, count);
        if (header == 0)
            return true;
        const int c = std::min({n, int(readings + 2 - counted), CxhwBox::kScopeValues});
        if (c <= 0)
            return true;
        std::vector<uint8_t> buffer(static_cast<size_t>(c));
        if (!link.Read(c, buffer.data(), 1.0))
            return Fail(box, count);
        // A reading is one byte here and goes into the high byte, the scale of 16-bit values: 0x80
        // becomes 0x8000.
        for (int i = 0; i < c; ++i)
            values[i] = buffer[size_t(i)] * 256;
        count = c;
        counted += c;
        if (counted >= readings + 2)
            counted -= readings + 2;
        return true;
    }
    if (!link.IsUSBLink())
        return false;
    if (newFirmware) {
        const int header = ReadFrameHeader(box, n);
        if (header < 0)
            return Fail(box, count);
        if (header == 0)
            return true;
        const int k = FrameValues(box);
        const int total = readings * 2 * k + (k == 1 ? 2 : 4);
        const int m = std::min({n / (2 * k), int((total - counted) / (2 * k)), CxhwBox::kScopeValues / k});
        if (m <= 0)
            return true;
        std::vector<uint8_t> buffer(static_cast<size_t>(2 * k * m));
        if (!link.Read(2 * k * m, buffer.data(), 1.0))
            return Fail(box, count);
        for (int i = 0; i < m * k; ++i)
            values[i] = Word(&buffer[size_t(2 * i)]);
        count = m * k;
        counted += 2 * k * m;
        if (counted >= total)
            counted -= total;
        return true;
    }
    const int header = ReadOldHeader(box, n);
    if (header < 0)
        return Fail(box, count);
    if (header == 0)
        return true;
    // The header counts as one word, hence the + 1: with 500 readings and just the header taken,
    // 501 - 1 = 500 are left.
    const int c = std::min({readings + 1 - int(counted) / 2, n / 2, CxhwBox::kScopeValues});
    if (c <= 0)
        return true;
    std::vector<uint8_t> buffer(static_cast<size_t>(2 * c));
    if (!link.Read(2 * c, buffer.data(), 1.0))
        return Fail(box, count);
    for (int i = 0; i < c; ++i)
        values[i] = Word(&buffer[size_t(2 * i)]);
    count = c;
    counted += 2 * c;
    if (counted >= 2 * readings + 2)
        counted -= 2 * readings + 2;
    return true;
}

// ---- Timing ---------------------------------------------------------------

bool xhwKestilonStartTiming(CxhwBox& box)
{
    CxutXLogger& link = box.m_xlogger;
    if (link.IsBtleLink()) {
        std::vector<uint8_t> request;
        int asked = 0;
        for (int i = 0; i < box.m_info.m_maxSensors && i < CxhwBox::kInputs; ++i) {
            if (box.m_timingIdentify & (1 << i)) {
                request.push_back(0x04);
                request.push_back(uint8_t(i));
                ++asked;
            }
        }
        if (!request.empty())
            link.Write(int(request.size()), request.data());
        // The replies are read and dropped before timing starts, or they would be mixed up with
        // the three-byte records.
        for (int i = 0; i < asked; ++i) {
            uint8_t reply[2];
            if (!link.Read(2, reply, 1.0))
                break;
        }
        box.m_lastTimingTick = -1;
        const uint8_t start[2] = {0x06, 0x85};
        link.Write(2, start);
    } else if (link.IsUSBLink()) {
        uint8_t reply[16];
        link.SendByte(0x06);
        link.Read(16, reply, 1.0);
        box.m_lastTimingTick = -1;
        const uint8_t start[2] = {0x32, 0x01};
        link.Write(2, start);
    } else {
        return false;
    }
    link.ResetKeepAlive();
    link.BeginBlock();
    return true;
}

bool xhwKestilonReadTiming(CxhwBox& box)
{
    CxutXLogger& link = box.m_xlogger;
    if (!link.IsReady())
        return false;
    link.KeepAlive();
    // Rounds down to whole records: with 7 bytes waiting 6 are taken.
    int a = int(link.WaitForInput(3, 5)) / 3 * 3;
    if (a < 1)
        return link.EndBlock();
    link.BeginBlock();
    // The ticks since the last event carry over from the previous call, as a gap between changes
    // may span many reads.
    CxutTimerStatus status = box.m_timing.GetStatus();
    while (a > 0) {
        // Both a and 255 are multiples of 3, so a block ends on a record: 300 bytes go as 255 and
        // 45.
        const int c = a < 256 ? a : 255;
        uint8_t buffer[255];
        if (!link.Read(c, buffer, 1.0))
            return false;
        std::vector<CxutTimerEvent> events;
        for (int r = 0; r + 3 <= c; r += 3) {
            const int tick = buffer[r] << 8 | buffer[r + 1];
            status.Ticks += uint64_t(xhwKestilonTimingDelta(tick, box.m_lastTimingTick));
            box.m_lastTimingTick = tick;
            const int state = xhwKestilonTimingState(box.m_info.m_hardware, box.m_timingMask,
                                                     buffer[r + 2]);
            // Records without a change just add ticks: 100 with the same state, then 50 with a new
            // one, make one event of 150.
            if (state != status.States) {
                events.push_back(CxutTimerEvent{status.Ticks, state});
                status.States = state;
                status.Ticks = 0;
            }
        }
        // Called even without events, so that the ticks gathered so far are handed over.
        if (!box.PutTiming(status, events.data(), uint32_t(events.size())))
            return false;
        a -= c;
    }
    return true;
}

// Each link has its own stop command, the USB one being the start's 0x32 with 0 in place of 1. The
// result is that of the identification.
bool xhwKestilonStopTiming(CxhwBox& box)
{
    CxutXLogger& link = box.m_xlogger;
    if (link.IsBtleLink()) {
        link.SendByte(0x1B);
    } else if (link.IsUSBLink()) {
        const uint8_t stop[2] = {0x32, 0x00};
        link.Write(2, stop);
    }
    link.WaitForVersion(box.m_info.m_firmware);
    return xhwKestilonIdentify(box, true, false);
}
