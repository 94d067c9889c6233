/*
 * Runs one driver operation per input and traps as soon as a result breaks a rule that holds for
 * whatever bytes the logger sends. xfuzzRun decodes the first two bytes, queues the rest in a
 * port, and either checks the report framing on the bare port or hands the port to a new box and
 * calls the operation on it. The box then owns the port, while the capture and stream loops keep a
 * reference to it to release one delivery per pass. Each operation is boiled down to one number,
 * so two runs of the same input can be compared.
 */
#pragma once
// One run of the newer loggers' driver against a logger that sends the given
// bytes (see xutXLoggerFuzzPort.h): byte 0 picks the operation (low four
// bits), Bluetooth LE (0x10) and box type 12 (0x20); byte 1 is the
// operation's parameter; the rest is what the logger sends. Shared by the
// fuzz target and the program that writes its seeds, which gives its own
// port with an emulated logger behind it.
#include "devices/box/xhwBox.h"
#include "devices/command/xhwKestilonDriver.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/box/xutFetchHeader.h"
#include "devices/manager/xhwDriverChoice.h"
#include "xutXLoggerFuzzPort.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// The low four bits are taken modulo XFUZZ_OPS, so 9 to 15 wrap round to 0 to 6: 11 lists files.
// Adding an operation therefore changes what existing inputs with such values run.
enum
{
    XFUZZ_FRAME = 0,
    XFUZZ_IDENTIFY = 1,
    XFUZZ_LIST = 2,
    XFUZZ_FETCH = 3,
    XFUZZ_HEADER = 4,
    XFUZZ_STREAM = 5,
    XFUZZ_TIMING = 6,
    XFUZZ_SCOPE = 7,
    XFUZZ_SETUP = 8,
    XFUZZ_OPS = 9,
};

constexpr uint8_t kXFuzzBtle = 0x10;
constexpr uint8_t kXFuzzTundrane2 = 0x20;

using XFuzzPortMaker = std::function<std::unique_ptr<CfuzzXLoggerPort>(bool usb, int32_t vendor, int32_t product)>;

namespace xfuzz {

// A property of the readers broke: stop where it happened.
inline void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// The device's ids for the framing: the two loggers and two boot loaders.
inline void FrameIds(int param, int32_t& vendor, int32_t& product)
{
    static const int32_t ids[4][2] = {{0x3A7C, 0x0010}, {0x3A7C, 0x0020}, {0x3A7C, 0x0011}, {0x04D8, 0x003C}};
    vendor = ids[param % 4][0];
    product = ids[param % 4][1];
}

// Each report keeps exactly the part its code names, and nothing else.
inline int RunFrame(CfuzzXLoggerPort& port, int32_t vendor, int32_t product)
{
    int total = 0;
    while (const std::vector<uint8_t>* next = port.Next()) {
        // A copy, because Arrive removes the delivery from the queue and next would dangle.
        const std::vector<uint8_t> report = *next;
        uint32_t from = 0;
        const uint32_t n = xutXLoggerReportPart(vendor, product, report[0], from);
        Check(from + n <= report.size());
        port.Arrive();
        // Holds only because each pass reads back all that was kept, which leaves the receive
        // buffer empty for the next report.
        Check(port.GetInputCount() == n);
        std::vector<uint8_t> kept(n);
        // The read is strict, so it can't pull in the following report.
        Check(port.Read(n, kept.data(), 0, true));
        Check(std::equal(kept.begin(), kept.end(), report.begin() + from));
        total += int(n);
    }
    return total;
}

inline void Connect(CxhwBox& box, std::unique_ptr<CfuzzXLoggerPort> port, bool usb, bool tundrane2)
{
    const int link = usb ? BOX_LINK_USB : BOX_LINK_BTLE;
    box.m_linkKind = link;
    box.m_commandLink = true;
    box.m_xlogger.SetLinkKind(link);
    if (usb)
        box.m_xlogger.SetUSBPort(std::move(port));
    else
        box.m_xlogger.SetBtlePort(std::move(port));
    // The identity is set by hand, so operations other than XFUZZ_IDENTIFY need no identification
    // reply at the head of the input.
    CxutBoxInfo info;
    info.m_hardware = tundrane2 ? BOX_TYPE_TUNDRANE2 : BOX_TYPE_KESTILON;
    info.m_firmware = 1.05f;
    info.m_maxSensors = xutGetMaxSensors(info.m_hardware);
    info.m_comIsPortSlow = !usb;
    info.m_comIsPortUsb = usb;
    box.SetIdentity(info);
    box.m_xlogger.Open();
}

inline int RunFetch(CxhwBox& box, int slot)
{
    box.SetState(BOX_STATE_FETCH);
    const int status = xhwKestilonFetchFile(box, slot);
    CxutFetchHeader header;
    box.m_fetch.TakeHeader(header);
    // m_stored holds kInputs values for each reading.
    const int rows = int(box.m_stored.GetCount() / CxhwBox::kInputs);
    Check(rows <= 20001);
    // Marked readings come in order, each a reading that was stored.
    int last = -1;
    // Takes the marks one by one until none is left. Starting from -1 lets reading 0 be marked,
    // and the strict comparison also rules out the same reading twice.
    while (box.GetSampleCount() > 0) {
        int marked = 0;
        box.GetSamples(&marked, 1);
        Check(marked > last && marked < rows);
        last = marked;
    }
    // A failed fetch may keep fewer rows, but status 0 promises all that the header announced, up
    // to the cap: 500 readings give 500 rows, 30000 give 20001.
    Check(status != 0 || rows == std::min(header.m_readings, 20001));
    // Rows stay below 100000, so both parts can be read back: status 2 with 150 rows gives 200150.
    return status * 100000 + rows;
}

inline int RunStream(CxhwBox& box, CfuzzXLoggerPort& port, int param)
{
    // The low three bits of param pick the period and the rest the start time. With param 19 the
    // period is 0.25, the step 250 and the start 2 * 7 = 14; four readings later t is 1014.
    static const double periods[] = {0.1, 0.05, 0.002, 0.25, 1.0, 0.01, 0.005, 2.0};
    const double period = periods[param % 8];
    xhwKestilonStartStream(box, period);
    const int step = std::max(1, int(period * 1000.0));
    int64_t t = param / 8 * 7;
    int values[6 * CxutXLogger::kMaxStreamReadings];
    int readings = 0;
    // The guard ends the run when a port with an emulated logger behind it never runs out of
    // deliveries.
    for (int guard = 0; guard < 5000 && port.Arrive(); ++guard) {
        // Starts out of range, so a successful read that leaves the count unset fails the check
        // below.
        int count = -1;
        if (!xhwKestilonReadStream(box, values, count, CxutXLogger::kMaxStreamReadings, int(t), step))
            break;
        Check(count >= 0 && count <= CxutXLogger::kMaxStreamReadings);
        t += int64_t(count) * step;
        readings += count;
    }
    xhwKestilonStopStream(box);
    return readings;
}

inline int RunTiming(CxhwBox& box, CfuzzXLoggerPort& port, int param)
{
    box.m_timingMask = param & 0x0F;
    box.m_timingIdentify = param >> 4;
    xhwKestilonStartTiming(box);
    CxutTimerStatus status;
    CxutTimerEvent events[64];
    int taken = 0;
    for (int guard = 0; guard < 5000 && port.Arrive(); ++guard) {
        // With fewer than one record waiting the reader would wait for one.
        if (port.GetInputCount() >= 3 && !xhwKestilonReadTiming(box))
            break;
        // Repeats until Take gives 0, since more than 64 events may be waiting.
        while (const uint32_t n = box.m_timing.Take(status, events, 64))
            taken += int(n);
    }
    return taken;
}

inline int RunCapture(CxhwBox& box, CfuzzXLoggerPort& port, int op, int param)
{
    // Bit 0 of param picks the firmware, bits 1 and 2 the two sensors, the rest the rate. Param 43
    // gives 1.02, codes 21 and 0, and rate index 5.
    box.m_info.m_firmware = param & 1 ? 1.02f : 1.05f;
    box.m_sensors[0].m_idCode = param & 2 ? 21 : 22;
    box.m_sensors[1].m_idCode = param & 4 ? 22 : 0;
    box.m_sensors[0].m_enable = box.m_sensors[1].m_enable = true;
    box.m_scopeRateIndex = param >> 3;
    box.Publish();
    if (op == XFUZZ_SCOPE) {
        if (!xhwKestilonStartScope(box))
            return -1;
    } else if (!xhwKestilonStartSetupLogging(box)) {
        // Sets a refused start apart from a capture that brought no samples, which returns 0.
        return -1;
    }
    std::vector<int> values(CxhwBox::kScopeValues);
    int samples = 0;
    for (int guard = 0; guard < 5000 && port.Arrive(); ++guard) {
        int count = -1;
        bool ok = false;
        if (op == XFUZZ_SCOPE) {
            ok = xhwKestilonReadScope(box, values.data(), count);
            // Checked before ok is looked at: the reader must set a valid count even when it
            // fails.
            Check(count >= 0 && count <= CxhwBox::kScopeValues);
        } else {
            ok = xhwKestilonReadSetupLogging(box, values.data(), count);
            Check(count >= 0 && count <= 2);
        }
        if (!ok)
            break;
        samples += count;
    }
    return samples;
}

} // namespace xfuzz

// What the run came to, for the seeds' play-back to compare.
inline int xfuzzRun(const uint8_t* data, size_t size, const XFuzzPortMaker& makePort)
{
    if (size < 2)
        return 0;
    const int op = (data[0] & 0x0F) % XFUZZ_OPS;
    const int param = data[1];
    // Captures on USB rest 80 ms at each failure: only Bluetooth LE runs them.
    const bool usb = !(data[0] & kXFuzzBtle) && op != XFUZZ_SCOPE && op != XFUZZ_SETUP;
    const bool tundrane2 = data[0] & kXFuzzTundrane2;
    int32_t vendor = kXLoggerVendor;
    int32_t product = tundrane2 ? kXLoggerProductTundrane2 : kXLoggerProductKestilon;
    if (op == XFUZZ_FRAME)
        xfuzz::FrameIds(param, vendor, product);
    // Framing exists only on USB, so that operation gets a USB port even when the Bluetooth LE bit
    // is set.
    std::unique_ptr<CfuzzXLoggerPort> owned = makePort(usb || op == XFUZZ_FRAME, vendor, product);
    // Moving the pointer into the box later leaves the port itself in place, so this reference
    // stays good as long as the box holds it.
    CfuzzXLoggerPort& port = *owned;
    port.Load(data + 2, size - 2);
    if (op == XFUZZ_FRAME)
        return xfuzz::RunFrame(port, vendor, product);

    CxhwBox box{xhwGetFamilies()};
    xfuzz::Connect(box, std::move(owned), usb, tundrane2);
    int outcome = 0;
    switch (op) {
    case XFUZZ_IDENTIFY:
        if (xhwKestilonIdentify(box, param & 1, param & 2)) {
            CxhwSensorV ids;
            // Packs the answers into one number, 0 meaning not identified. On Bluetooth LE, with
            // ids and values both read (1 each) and a first code of 21, it is 1 + 2 + 2100 + 4 =
            // 2107.
            outcome = 1 + 2 * xhwKestilonReadSensorIds(box, ids) + 100 * ids[0].m_idCode;
            int values[6];
            outcome += 4 * xhwKestilonReadValues(box, values);
            if (usb) {
                wxString name;
                int kind = 0;
                xhwKestilonReadName(box, name, kind);
                xfuzz::Check(name.length() <= 15);
                outcome += 8 * int(name.length());
            }
        }
        break;
    case XFUZZ_LIST: {
        box.SetState(BOX_STATE_CONNECT);
        CxutBoxRequest request;
        request.m_code = BOX_REQUEST_LIST_FILES;
        box.SetRequest(request);
        xhwKestilonListStoredFiles(box);
        outcome = box.m_fetch.GetCount();
        xfuzz::Check(outcome <= xhwKestilonGetStoredFileSlots());
        break;
    }
    case XFUZZ_FETCH:
        // The remainder keeps the slot within those the driver has.
        outcome = xfuzz::RunFetch(box, param % xhwKestilonGetStoredFileSlots());
        break;
    case XFUZZ_HEADER: {
        CxutFetchFile file;
        outcome = xhwKestilonReadStoredFileHeader(box, file, param % xhwKestilonGetStoredFileSlots());
        outcome += 100 * xhwKestilonGetStoredFileMask(box);
        outcome += 100000 * xhwKestilonGetStoredFileCount(box);
        break;
    }
    case XFUZZ_STREAM:
        outcome = xfuzz::RunStream(box, port, param);
        break;
    case XFUZZ_TIMING:
        outcome = xfuzz::RunTiming(box, port, param);
        break;
    // Only XFUZZ_SCOPE and XFUZZ_SETUP get here, as framing has already returned.
    default:
        outcome = xfuzz::RunCapture(box, port, op, param);
        break;
    }
    box.m_xlogger.Close();
    return outcome;
}
