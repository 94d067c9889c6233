// Writes the seeds of the fuzz targets of the newer loggers, the
// multi-device logger, the firmware files and the smart-sensor definition
// block, from the tests' emulated devices and builders:
//
//   qv_fuzz_seeds_usb <the tests/fuzz folder>
//
// Each logger seed is recorded while the target's own run talks to an
// emulated device, then played back as the fuzz target plays it; the two
// runs must end alike.
#include "common/gumCommands.h"
#include "common/gumResCore.h"
#include "core/devices/install/xhwSystemTestFiles.h"
#include "core/devices/sensors/xutSmartBlock.h"
#include "devices/install/xhwSystemImageFiles.h"
#include "devices/sensors/xhwSenFile.h"
#include "emulators/emuBootLoader.h"
#include "emulators/emuPktDevice.h"
#include "emulators/emuXLogger.h"
#include "transport/zxMessageBox.h"
#include "xhwFirmwareFuzzPort.h"
#include "xutPktFuzzRun.h"
#include "xutXLoggerFuzzRun.h"
#include "devices/manager/xhwDriverChoice.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include <wx/init.h>

namespace {

std::string g_folder;
// Counts the seeds whose play-back ended differently; main turns it into the exit code.
int g_failures = 0;

// The stream creates the file but no folder, so corpus-<corpus> must already exist under the
// folder given on the command line.
void Save(const std::string& corpus, const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(g_folder + "/corpus-" + corpus + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::printf("%-9s %-24s %6zu bytes\n", corpus.c_str(), name.c_str(), bytes.size());
}

// A mismatch is counted and reported but stops nothing: the remaining seeds are still made and
// written.
void Expect(bool ok, const std::string& what)
{
    if (!ok) {
        std::fprintf(stderr, "seed %s does not play back as recorded\n", what.c_str());
        ++g_failures;
    }
}

// ---- Newer loggers ---------------------------------------------------------

struct XScript
{
    // op and param become the first two bytes of the seed, so recording and play-back choose the
    // same run.
    uint8_t op = 0;
    uint8_t param = 0;
    std::function<void(CemuXLoggerConfig&)> configure;
    // Replies the emulated logger does not give, by the command's first bytes.
    std::map<std::vector<uint8_t>, std::vector<uint8_t>> replies;
    // What the logger sends on its own once the replies are done.
    std::vector<std::vector<uint8_t>> later;
    // An upper bound: stream packets are sent only while the emulated logger says it is streaming.
    int streamPackets = 0;
};

// The emulated logger behind the target's port; everything it sends is kept.
class CseedXLoggerPort : public CfuzzXLoggerPort
{
public:
    // The script and the list of sent chunks are held by reference and must outlive the port. The
    // later chunks are copied into a queue, so sending them leaves the script whole for the next
    // seed.
    CseedXLoggerPort(bool usb, int32_t vendor, int32_t product, const XScript& script,
                     std::vector<std::vector<uint8_t>>& sent)
        : CfuzzXLoggerPort(usb, vendor, product), m_usb(usb), m_script(script), m_sent(sent),
          m_later(script.later.begin(), script.later.end())
    {
        m_logger.Config().usb = usb;
        if (script.configure)
            script.configure(m_logger.Config());
    }

protected:
    void Answer(const uint8_t* bytes, uint32_t n) override
    {
        // A command matches when it begins with the bytes of an entry, so {0x06, 0x89} also
        // answers longer commands starting that way. The emulated logger never sees a command
        // answered here.
        for (const auto& [command, reply] : m_script.replies)
            if (n >= command.size() && std::equal(command.begin(), command.end(), bytes)) {
                Send(reply);
                return;
            }
        Send(m_logger.Receive(bytes, n));
    }
    bool More(bool reading) override
    {
        // Stream packets go first, the script's own chunks wait until those have run out, and a
        // pause is sent only when neither is left.
        if (m_logger.IsStreaming() && m_streamed < m_script.streamPackets) {
            ++m_streamed;
            Send(m_logger.NextStream());
            return true;
        }
        if (!m_later.empty()) {
            Send(m_later.front());
            m_later.pop_front();
            return true;
        }
        // A read that waits in vain: the logger's pause.
        if (!reading)
            return false;
        Send({});
        return true;
    }

private:
    // A reply that says nothing still answers its command: on USB a report
    // the link drops.
    void Send(const std::vector<uint8_t>& out)
    {
        // Bluetooth chunks keep the length they have, even zero. USB output is cut into reports of
        // 64 bytes, and only whole ones are sent.
        if (!m_usb) {
            Keep(out);
            return;
        }
        if (out.empty())
            Keep(std::vector<uint8_t>(64, 0));
        for (size_t at = 0; at + 64 <= out.size(); at += 64)
            Keep(std::vector<uint8_t>(out.begin() + long(at), out.begin() + long(at) + 64));
    }
    void Keep(std::vector<uint8_t> chunk)
    {
        // The record takes a copy before the chunk is moved into the queue; in the other order an
        // emptied chunk could be recorded.
        m_sent.push_back(chunk);
        Queue(std::move(chunk));
    }

    bool m_usb;
    const XScript& m_script;
    std::vector<std::vector<uint8_t>>& m_sent;
    std::deque<std::vector<uint8_t>> m_later;
    CemuXLogger m_logger;
    int m_streamed = 0;
};

// Runs the target's code once against the emulated logger, keeps what that logger sent, and runs
// it again from the finished seed alone. The seed is saved whether or not the two outcomes agree.
void XSeed(const std::string& name, const XScript& script)
{
    const uint8_t header[2] = {script.op, script.param};
    std::vector<std::vector<uint8_t>> sent;
    bool usb = true;
    // The first run gets only the two header bytes, so what it reads comes from the port made
    // here. The factory also notes the link kind, which the trimming and joining below depend on.
    const int live = xfuzzRun(header, 2, [&](bool u, int32_t vendor, int32_t product) {
        usb = u;
        return std::make_unique<CseedXLoggerPort>(u, vendor, product, script, sent);
    });
    // The answers to what is sent after the run's end would be read by the
    // play-back's last loop.
    while (!sent.empty() && (sent.back().empty() || (usb && sent.back()[0] == 0)))
        sent.pop_back();
    std::vector<uint8_t> seed(header, header + 2);
    const std::vector<uint8_t> output = CfuzzXLoggerPort::Join(usb, sent);
    seed.insert(seed.end(), output.begin(), output.end());
    // A plain port without an emulator serves the play-back, so a reply that failed to reach the
    // seed shows up as a different outcome.
    const int played = xfuzzRun(seed.data(), seed.size(), [](bool u, int32_t vendor, int32_t product) {
        return std::make_unique<CfuzzXLoggerPort>(u, vendor, product);
    });
    Expect(live == played, name);
    std::printf("  outcome %d (recorded %d)\n", played, live);
    Save("xlogger", name, seed);
}

// Puts the counts behind the time and the ids, high byte first: 40 readings at interval 5 with
// unit 4 and 3 marks end the header with 00 28 00 05 04 03.
std::vector<uint8_t> Header(std::vector<uint8_t> when, std::vector<uint8_t> ids, int readings, int interval,
                            uint8_t unit, uint8_t marks)
{
    std::vector<uint8_t> h = when;
    h.insert(h.end(), ids.begin(), ids.end());
    for (int v : {readings >> 8, readings, interval >> 8, interval, int(unit), int(marks)})
        h.push_back(uint8_t(v));
    return h;
}

// Stores 40 rows of two 16-bit values, high byte first, 160 bytes in all; row 1 is 1000 and 30001,
// or 03 E8 75 31. The 40 and the 3 in the header must follow the rows and marks set here. The mark
// at 120 lies beyond the last reading.
void StoredFile(CemuXLoggerConfig& c)
{
    c.fileHeader = Header({0x15, 0x07, 0x09, 0x13, 0x45, 0x30}, {2, 0, 5, 0}, 40, 5, 4, 3);
    c.marks = {10, 25, 120};
    for (int i = 0; i < 40; ++i)
        for (int v : {1000 * i, 30000 + i}) {
            c.fileData.push_back(uint8_t(v >> 8));
            c.fileData.push_back(uint8_t(v));
        }
}

// Bytes that the body does not fill stay zero, and a body too long for the report is cut: from
// position 1 there is room for 63 bytes.
std::vector<uint8_t> UsbReport(uint8_t code, const std::vector<uint8_t>& body, size_t at = 1)
{
    std::vector<uint8_t> report(64, 0);
    report[0] = code;
    std::copy(body.begin(), body.begin() + long(std::min(body.size(), 64 - at)), report.begin() + long(at));
    return report;
}

void XLoggerSeeds()
{
    auto sensors = [](CemuXLoggerConfig& c) {
        c.sensorCode[0] = 21;
        c.sensorCode[2] = 7;
        c.reading[0] = 0x1234;
    };
    // One script serves several seeds, and what is not set again carries over: the fetch seeds
    // still use the StoredFile given for the list. Assigning a new XScript drops all of it,
    // including replies and later chunks.
    XScript s;
    s.op = XFUZZ_IDENTIFY;
    s.configure = sensors;
    XSeed("identify-usb", s);
    s.op = XFUZZ_IDENTIFY | kXFuzzBtle;
    XSeed("identify-btle", s);
    s.configure = [](CemuXLoggerConfig& c) { c.status = 38; };
    XSeed("identify-btle-boot", s);

    s = XScript();
    s.op = XFUZZ_LIST;
    s.configure = StoredFile;
    XSeed("list-usb", s);
    s.op = XFUZZ_FETCH;
    XSeed("fetch-usb", s);
    s.op = XFUZZ_FETCH | kXFuzzBtle;
    XSeed("fetch-btle", s);
    s.op = XFUZZ_FETCH | kXFuzzBtle | kXFuzzTundrane2;
    // A setup function replaces the earlier one, so this one has to call StoredFile itself to keep
    // the stored readings.
    s.configure = [](CemuXLoggerConfig& c) {
        StoredFile(c);
        c.badChunks = 1;
    };
    XSeed("fetch-btle-damaged", s);
    s.op = XFUZZ_HEADER;
    s.configure = StoredFile;
    XSeed("header-usb", s);

    s = XScript();
    s.op = XFUZZ_STREAM;
    s.streamPackets = 12;
    XSeed("stream-usb", s);
    s.op = XFUZZ_STREAM | kXFuzzBtle;
    s.param = 2;
    XSeed("stream-btle", s);

    // Timing records: a 16-bit tick and the inputs' states, three bytes each.
    std::vector<uint8_t> records;
    // Ticks rise by 700 a record, high byte first: record 5 has tick 3500 and state 2, so its
    // bytes are 0D AC 02. Twelve records make 36 bytes.
    for (int r = 0; r < 12; ++r)
        for (int v : {(r * 700) >> 8, r * 700, r % 3})
            records.push_back(uint8_t(v));
    s = XScript();
    s.op = XFUZZ_TIMING;
    s.param = 0x0F;
    // The cut at 18 bytes falls between records, so each report holds six of them, followed by
    // zeros up to 64 bytes.
    s.later = {UsbReport('2', std::vector<uint8_t>(records.begin(), records.begin() + 18)),
               UsbReport('2', std::vector<uint8_t>(records.begin() + 18, records.end()))};
    XSeed("timing-usb", s);
    s.op = XFUZZ_TIMING | kXFuzzBtle;
    s.param = 0x13;
    // The chunks differ in length, 15 and 21 bytes, but again hold whole records, five and then
    // seven.
    s.later = {std::vector<uint8_t>(records.begin(), records.begin() + 15),
               std::vector<uint8_t>(records.begin() + 15, records.end())};
    XSeed("timing-btle", s);

    // A capture of one input: its header, groups of two 12-bit samples in
    // three bytes, padded to whole chunks of 20.
    std::vector<uint8_t> capture = {0xFF, 21};
    for (int g = 0; g < 52; ++g)
        for (int v : {g, g + 100, g & 0x0F})
            capture.push_back(uint8_t(v));
    // Two header bytes and 52 groups of three make 158 bytes, so two bytes of 0xEE fill the eighth
    // chunk. The loop below relies on a multiple of 20, since it copies 20 bytes each time.
    capture.resize(160, 0xEE);
    std::vector<std::vector<uint8_t>> chunks;
    for (size_t at = 0; at < capture.size(); at += 20)
        chunks.emplace_back(capture.begin() + long(at), capture.begin() + long(at) + 20);
    s = XScript();
    s.op = XFUZZ_SCOPE | kXFuzzBtle;
    s.param = 2;
    // The scripted reply only answers the command; the capture itself follows through the later
    // chunks.
    s.replies[{0x06, 0x89}] = {0x53, 0x63};
    s.later = chunks;
    XSeed("scope-btle", s);
    // Old firmware: 0xFF 0x00, then one byte a sample.
    s.param = 3;
    // The key is the one used for the seed before, so this reply replaces the earlier one. The op
    // is also carried over.
    s.replies[{0x06, 0x89}] = {0x53, 0xFF, 0x00};
    std::vector<uint8_t> old(120);
    for (size_t i = 0; i < old.size(); ++i)
        old[i] = uint8_t(i * 3);
    s.later = {old};
    XSeed("scope-btle-old", s);

    std::vector<uint8_t> frames = {0xFF, 21};
    for (int i = 0; i < 30; ++i) {
        frames.push_back(uint8_t(i));
        frames.push_back(uint8_t(200 - i));
    }
    s = XScript();
    s.op = XFUZZ_SETUP | kXFuzzBtle;
    s.param = 2;
    s.replies[{0x06, 0x8A}] = {0x54, 0x72};
    // After the two leading bytes come 30 pairs. The cut at 20 leaves nine whole pairs in the
    // first chunk and 21 in the second.
    s.later = {std::vector<uint8_t>(frames.begin(), frames.begin() + 20),
               std::vector<uint8_t>(frames.begin() + 20, frames.end())};
    XSeed("setup-btle", s);

    // The reply framing: one report of each code, on a logger and a boot loader.
    std::vector<uint8_t> framing = {XFUZZ_FRAME, 0};
    for (uint8_t code : {uint8_t('P'), uint8_t('d'), uint8_t('<'), uint8_t('1'), uint8_t(6), uint8_t('A'),
                         uint8_t('e'), uint8_t('8'), uint8_t('2'), uint8_t('>'), uint8_t('x'), uint8_t(0x20)}) {
        // The bytes count up from 0 to 63 before the code takes the first place, so a reply cut at
        // a wrong position or length shows in its contents.
        std::vector<uint8_t> report(64);
        for (int i = 0; i < 64; ++i)
            report[size_t(i)] = uint8_t(i);
        report[0] = code;
        framing.insert(framing.end(), report.begin(), report.end());
    }
    // This seed is built by hand rather than recorded, so no play-back is compared. The second one
    // holds the same twelve reports and differs only in its parameter byte.
    Save("xlogger", "framing-logger", framing);
    framing[1] = 2;
    Save("xlogger", "framing-boot", framing);
}

// ---- Multi-device logger ---------------------------------------------------

CemuPktDevice* g_emulated[2] = {};

// Hands the frames that the port sends to the emulated device of the same index. Answers do not
// come back from here: they enter the run when the script polls.
class CseedPktDevice : public CfuzzPktDevice
{
public:
    CseedPktDevice(bool shortReport, int release, int index)
        : CfuzzPktDevice(shortReport, release, index), m_index(index)
    {
    }

protected:
    // The pointer is used without a test, so g_emulated must be set before the run sends this
    // device a frame.
    void OnFrame(const uint8_t* payload, size_t n) override { g_emulated[m_index]->Receive(payload, n); }

private:
    int m_index;
};

// Records what is done to the run while doing it.
class CpktScript
{
public:
    // The two bytes are kept as the head of the seed, because a play-back has to build its run
    // from the same values.
    CpktScript(uint8_t devices, uint8_t release)
        : m_header{devices, release},
          m_run(devices, release, [](bool shortReport, int release, int index) -> std::unique_ptr<CfuzzPktDevice> {
              return std::make_unique<CseedPktDevice>(shortReport, release, index);
          })
    {
    }

    CfuzzPktRun& Run() { return m_run; }

    // The record is played and then stored unchanged. One step has to use up the whole record: in
    // a play-back the next step begins where the last one stopped, and bytes left over would be
    // taken for a new record.
    void Do(std::vector<uint8_t> record)
    {
        const uint8_t* p = record.data();
        m_run.Step(p, p + record.size());
        m_bytes.insert(m_bytes.end(), record.begin(), record.end());
    }
    // Packs the first byte of a record: the action in the low four bits, the device in bit 4 and a
    // in the top three. Device 1 with a = 3 adds 0x70 to the action, so device must be 0 or 1 and
    // a at most 7.
    void Do(int action, int device = 0, int a = 0, std::vector<uint8_t> bytes = {})
    {
        bytes.insert(bytes.begin(), uint8_t(action | device << 4 | a << 5));
        Do(bytes);
    }
    // The device's reports of n polls.
    void Poll(int device, int n = 1)
    {
        // A poll that yields no report leaves nothing in the seed. Changes made directly on the
        // emulated device are not recorded either; they reach the seed only through the reports
        // polled afterwards.
        for (int i = 0; i < n; ++i) {
            uint8_t report[64];
            const int size = g_emulated[device]->NextReport(report);
            if (size > 0)
                Do(PFUZZ_REPORT, device, 0, std::vector<uint8_t>(report, report + size));
        }
    }
    // Polls until the device's port has read its definition and is running.
    void Settle(int device)
    {
        // State 0 ends the wait. The limit of 600 polls keeps a device that never gets there from
        // holding up the tool, and the script then goes on as it is.
        for (int i = 0; i < 600 && m_run.Port(device).GetState() != 0; ++i)
            Poll(device);
    }

    std::vector<uint8_t> Seed() const
    {
        std::vector<uint8_t> seed(m_header, m_header + 2);
        seed.insert(seed.end(), m_bytes.begin(), m_bytes.end());
        return seed;
    }
    // The state the ports end in, to compare with a play-back.
    std::vector<uint32_t> State(CfuzzPktRun& run, int devices)
    {
        // Three numbers for each port: its state, its data counter and its slot count. The
        // readings themselves are not compared.
        std::vector<uint32_t> state;
        for (int i = 0; i < devices; ++i)
            state.insert(state.end(), {uint32_t(run.Port(i).GetState()), run.Port(i).GetDataCounter(),
                                       uint32_t(run.Port(i).GetSlotCount())});
        return state;
    }

    // Plays the stored bytes on a second run whose devices have no emulator behind them, then
    // compares the end states of the first devices ports. That count must not exceed the devices
    // the header sets up.
    void Save(const std::string& name, int devices)
    {
        const std::vector<uint32_t> live = State(m_run, devices);
        const std::vector<uint8_t> seed = Seed();
        CfuzzPktRun replay(seed[0], seed[1], [](bool shortReport, int release, int index) {
            return std::make_unique<CfuzzPktDevice>(shortReport, release, index);
        });
        const uint8_t* p = seed.data() + 2;
        const uint8_t* end = seed.data() + seed.size();
        // Each step moves p on to the next record, and the first one that returns false ends the
        // play-back.
        while (replay.Step(p, end)) {
        }
        Expect(State(replay, devices) == live, name);
        std::printf("  port 0 state %u, %u reports\n", live[0], live[1]);
        ::Save("packet", name, seed);
    }

private:
    uint8_t m_header[2];
    std::vector<uint8_t> m_bytes;
    CfuzzPktRun m_run;
};

// Builds a definition block whose contents follow from the counts alone, so the same arguments
// give the same seed. References to ranges, tables and strings count from 1 and wrap round;
// std::max keeps the remainder from dividing by zero when a count is 0.
std::vector<unsigned char> Block(int slots, int ranges, int tables, int points, int strings, int length)
{
    qvtest::SmartBlock block;
    for (int s = 0; s < slots; ++s) {
        qvtest::SmartSub sub;
        sub.indicator = s % 9;
        // With 12 ranges slot 0 lists ranges 1 and 2, and slot 1 lists range 2 twice. With one or
        // two ranges the second entry is 1.
        sub.list = {1 + s % std::max(ranges, 1), ranges > 2 ? 2 : 1, 0, 0, 0, 0, 0, 0};
        block.subs.push_back(sub);
    }
    for (int r = 0; r < ranges; ++r) {
        qvtest::SmartRange range;
        range.description = 1 + r % std::max(strings, 1);
        range.name = 1 + (r + 1) % std::max(strings, 1);
        range.units = 1 + (r + 2) % std::max(strings, 1);
        // Zero stands here when the block has no tables. With four tables range 5 refers to table
        // 2.
        range.table = tables > 0 ? 1 + r % tables : 0;
        range.decimal = r % 4;
        range.calMax = 1000 + 100 * r;
        range.calMin = -r;
        range.defMax = 500;
        range.places = r % 3;
        range.postProc = r % 3 == 2 ? 1 : 0;
        range.use = 0x1E | (r % 2 ? 0x40 : 0);
        range.icon = r;
        block.ranges.push_back(range);
    }
    for (int t = 0; t < tables; ++t) {
        qvtest::SmartTable table;
        table.decimal = t % 4;
        // The first column spreads evenly over 0 to 65535: with 60 points the second is 1110 and
        // the last 65535. The second column rises by 111 a point in the first table and starts
        // again from low values past 30000. A table of one point divides by 1 instead of 0.
        for (int i = 0; i < points; ++i)
            table.points.push_back({i * 65535 / std::max(points - 1, 1), (i * (t + 3) * 37) % 30000});
        block.tables.push_back(table);
    }
    for (int s = 0; s < strings; ++s) {
        std::u16string text;
        // Lengths vary from string to string: 8 characters for the first, 21 for the second, and
        // every fifth character is a space.
        for (int i = 0; i < 8 + (s * 13) % 120; ++i)
            text += char16_t(i % 5 == 4 ? ' ' : 'a' + (s + i) % 26);
        block.strings.push_back(text);
    }
    block.nameString = 1;
    block.version = 2;
    std::vector<unsigned char> bytes = block.Build();
    // Up to the length asked for, more strings take up the room left.
    while (int(bytes.size()) + 4 <= length && block.strings.size() < 255) {
        // Counts two bytes a character and keeps two more back: with 1000 bytes free that is 499
        // characters, cut to 255. The loop asks for four free bytes, so at least one character
        // fits. The block is built again after each string to learn its new length.
        const int room = (length - int(bytes.size()) - 2) / 2;
        block.strings.push_back(std::u16string(size_t(std::min(room, 255)), u'z'));
        bytes = block.Build();
    }
    return bytes;
}

// Each seed has its own scope, with the emulated device declared before the script. The script is
// therefore destroyed first, and its ports never outlive the device that g_emulated points to.
void PacketSeeds()
{
    {
        CemuPktDevice device(false);
        device.SetBlock(Block(2, 1, 0, 0, 0, 0));
        device.SetRangeCode(0, 1);
        device.SetRangeCode(1, 1);
        device.SetValue(0, 0x1234);
        device.SetValue(1, 0x0421);
        g_emulated[0] = &device;
        CpktScript s(0, 0x10);
        s.Settle(0);
        s.Do(PFUZZ_SENSORS, 0, 1);
        s.Do(PFUZZ_SETTINGS, 0, 1);
        s.Poll(0, 2);
        s.Do(PFUZZ_LIVE);
        s.Do(PFUZZ_CLOCK, 0, 1);
        // Time moves on before each poll, so the four reports fall at different times instead of
        // all at once.
        for (int i = 0; i < 4; ++i) {
            s.Do(PFUZZ_TIME, 0, 0, {8, 0});
            s.Poll(0);
        }
        s.Do(PFUZZ_SAMPLES, 0, 0, {1, 20});
        s.Do(PFUZZ_INFO);
        s.Save("packet-live", 1);
    }
    {
        CemuPktDevice device(false);
        device.SetBlock(Block(8, 12, 4, 60, 12, 0));
        // Odd and even ranges get different second codes: range 3 gets 33059 and 0x30, range 4
        // gets 33156 and 0xFFF0.
        for (int r = 1; r <= 12; ++r)
            device.SetCalibrationCodes(r, 0x8000 + 97 * r, r % 2 ? 0x0010 * r : 0xFFF0);
        for (int slot = 0; slot < 8; ++slot)
            device.SetRangeCode(slot, 1 + slot % 2);
        g_emulated[0] = &device;
        CpktScript s(0, 0x21);
        s.Settle(0);
        s.Do(PFUZZ_SENSORS, 0, 1);
        s.Do(PFUZZ_INFO, 0, 3);
        s.Do(PFUZZ_AUTO, 0, 1, std::vector<uint8_t>(64, 0));
        s.Do(PFUZZ_CALIBRATE, 0, 0, {100, 10});
        s.Do(PFUZZ_CALIBRATE, 0, 1, {250, 0});
        s.Save("packet-calibration", 1);
    }
    {
        CemuPktDevice device(false);
        device.SetBlock(Block(1, 1, 0, 0, 0, 0));
        device.SetRangeCode(0, 1);
        g_emulated[0] = &device;
        CpktScript s(0, 0x10);
        s.Settle(0);
        s.Do(PFUZZ_SENSORS, 0, 0);
        s.Do(PFUZZ_CAPTURE, 0, 1, {40, 0, 100, 0});
        s.Poll(0, 4);
        s.Do(PFUZZ_CAPTURED);
        // The second capture runs on the port the first one used, with a = 0 in place of 1, so the
        // seed also covers starting again after a capture.
        s.Do(PFUZZ_CAPTURE, 0, 0, {10, 0, 50, 0});
        s.Poll(0, 2);
        s.Do(PFUZZ_CAPTURED);
        s.Save("packet-capture", 1);
    }
    {
        CemuPktDevice device(false);
        device.SetBlock(Block(2, 1, 0, 0, 0, 0));
        g_emulated[0] = &device;
        CpktScript s(0, 0x10);
        s.Settle(0);
        s.Do(PFUZZ_SENSORS, 0, 0);
        s.Do(PFUZZ_SETTINGS, 0, 2 | 4);
        // Times run from 3000 to 18000 and the states repeat after four; the last event has state
        // 1 and number 6. They are added after the settings step, and the polls below carry them
        // into the seed.
        for (int e = 0; e < 6; ++e)
            device.AddEvent(uint32_t(3000 * (e + 1)), e % 4, e + 1);
        s.Poll(0, 3);
        for (int i = 0; i < 4; ++i)
            s.Do(PFUZZ_TIMING);
        s.Save("packet-timing", 1);
    }
    {
        CemuPktDevice device(true);
        device.SetIdentity(0, 21, 2);
        device.SetValue(0, 0x0345);
        g_emulated[0] = &device;
        CpktScript s(1, 0x12);
        s.Poll(0, 3);
        s.Do(PFUZZ_SENSORS, 0, 1);
        s.Do(PFUZZ_SETTINGS, 0, 1 | 4);
        s.Poll(0, 3);
        s.Do(PFUZZ_LIVE);
        s.Do(PFUZZ_CLOCK, 0, 1);
        s.Poll(0, 3);
        s.Do(PFUZZ_SAMPLES, 0, 0, {8, 20});
        s.Do(PFUZZ_SETTINGS, 0, 2 | 4);
        device.AddEvent(300, 1, 1);
        device.AddEvent(900, 0, 2);
        s.Poll(0, 4);
        s.Do(PFUZZ_TIMING);
        s.Do(PFUZZ_TIMING);
        s.Do(PFUZZ_MASK, 0, 1, {0x3F});
        s.Save("short-report", 1);
    }
    {
        CemuPktDevice packet(false);
        packet.SetBlock(Block(3, 2, 1, 20, 3, 0));
        packet.SetRangeCode(0, 1);
        CemuPktDevice shortReport(true);
        shortReport.SetIdentity(0, 7, 4);
        g_emulated[0] = &packet;
        g_emulated[1] = &shortReport;
        // The first byte has to fit the emulated devices: 0 goes with one packet device, 1 with
        // one short-report device, and 2 | 4 with one of each, in this order.
        CpktScript s(2 | 4, 0x10);
        s.Settle(0);
        s.Poll(1, 3);
        s.Do(PFUZZ_SENSORS, 0, 1);
        s.Do(PFUZZ_INFO);
        s.Do(PFUZZ_SETTINGS, 0, 1);
        s.Poll(0, 2);
        s.Poll(1, 2);
        s.Do(PFUZZ_LIVE);
        s.Save("two-devices", 2);
    }
}

// ---- Firmware files --------------------------------------------------------

std::vector<uint8_t> Lines(const std::vector<std::string>& lines)
{
    std::vector<uint8_t> text;
    for (const std::string& line : lines) {
        text.insert(text.end(), line.begin(), line.end());
        text.push_back('\n');
    }
    return text;
}

// The op is the loader's number in the firmware target, 0 for single records up to 5 for the
// flash, and has to follow the enum there. The target strips both bytes before it uses the body.
std::vector<uint8_t> With(uint8_t op, uint8_t param, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> seed = {op, param};
    seed.insert(seed.end(), body.begin(), body.end());
    return seed;
}

// A type-4 file: text around the marker and 4096 nibble-coded values with
// their checksum in the first two.
std::vector<uint8_t> Box4File()
{
    std::vector<int> values(4096);
    for (size_t j = 0; j < values.size(); ++j)
        values[j] = int((j * 7) % 256);
    int64_t sum = 0;
    for (size_t j = 2; j < values.size(); ++j)
        sum += values[j];
    // Chosen so that the sum of the other values plus v ends in 0x002A. Here the sum modulo
    // 0x10000 is 0xF7F9, so v is 0x0831 and the first two values become 0x31 and 0x08, low byte
    // first.
    const int v = int(0x1002A - sum % 0x10000);
    values[0] = v % 256;
    values[1] = (v / 256) % 256;
    std::vector<uint8_t> file(21000, '.');
    const uint8_t mark[7] = {0x5B, 0x4A, 0x40, 0x40, 0x40, 0x40, 0x40};
    std::copy(mark, mark + 7, file.begin() + 50);
    for (size_t j = 0; j < values.size(); ++j) {
        // The values start right after the seven marker bytes at 50, eight to a row of 40 bytes:
        // value 9 lies at 57 + 40 + 2 = 99. The last one ends at 20512, within the 21000 bytes.
        const size_t p = 57 + 40 * (j / 8) + 2 * (j % 8);
        // The high half goes first, each half added to 0x40, so 0x31 is written as 0x43 0x41.
        file[p] = uint8_t(0x40 + values[j] / 16);
        file[p + 1] = uint8_t(0x40 + values[j] % 16);
    }
    return file;
}

// The boot loader's replies to a whole installation, recorded from the
// emulated one.
class CseedBootPort : public CfuzzBootPort
{
public:
    // Both references must outlive the port. FlashSeed declares the loader and the list before the
    // box that owns the port, so they are destroyed after it.
    CseedBootPort(CemuBootLoader& loader, std::vector<uint8_t>& sent) : m_loader(loader), m_sent(sent) {}

protected:
    void Answer(const uint8_t* bytes, uint32_t n) override
    {
        if (n < 64)
            return;
        const std::vector<uint8_t> reply = m_loader.Answer(bytes);
        // Only whole reports are kept, so the recorded replies can stand end to end without
        // lengths between them.
        if (reply.size() != 64)
            return;
        m_sent.insert(m_sent.end(), reply.begin(), reply.end());
        Queue(reply);
    }

private:
    CemuBootLoader& m_loader;
    std::vector<uint8_t>& m_sent;
};

// Flashes the lines through the emulated boot loader and returns the seed's body: the length of
// the file text, the text, and the replies recorded on the way. The result is printed but not
// compared with a play-back.
std::vector<uint8_t> FlashSeed(const std::vector<std::string>& firmware)
{
    CemuBootLoader loader;
    std::vector<uint8_t> sent;
    // Only the port's writes count: the box and its link are the target's.
    CxhwBox box{xhwGetFamilies()};
    box.m_linkKind = BOX_LINK_USB;
    box.m_xlogger.SetLinkKind(BOX_LINK_USB);
    auto port = std::make_unique<CseedBootPort>(loader, sent);
    CxutXLFlash flash(box);
    box.m_xlogger.SetUSBPort(std::move(port));
    box.m_xlogger.Open();
    box.SetState(BOX_STATE_CONNECT);
    wxArrayString lines;
    for (const std::string& line : firmware)
        lines.Add(line);
    flash.Flash(lines);
    const std::vector<uint8_t> text = Lines(firmware);
    // The length takes two bytes, low one first, as the target reads it: 300 bytes give 2C 01. The
    // text must therefore stay below 65536 bytes.
    std::vector<uint8_t> body = {uint8_t(text.size()), uint8_t(text.size() >> 8)};
    body.insert(body.end(), text.begin(), text.end());
    body.insert(body.end(), sent.begin(), sent.end());
    std::printf("  flash ends with %d\n", flash.GetResult());
    return body;
}

void FirmwareSeeds()
{
    // The record typed out here is the first one in lower case, since the target compares without
    // regard to case. Its checksum is 31, because the other bytes add up to CF.
    const std::vector<std::string> records = {HexRecord(0, 0x0010, {0x12, 0xAB}), HexRecord(4, 0, {0x00, 0x01}),
                                              HexRecord(2, 0, {0x12, 0x00}), HexRecord(0, 0xE000, {1, 2, 3, 4}),
                                              ":0200100012ab31", HexEnd()};
    Save("firmware", "records", With(0, 0, Lines(records)));

    // Word images of 14-bit words from word 4, with the checksums a raw file carries.
    std::vector<uint16_t> image = Image14(2050 - 4, 7);
    // The file begins at word 4, so its words are copied to index 4 of a full image filled with
    // 0x3FFF. The checksums are computed there, over the first 2050 words.
    std::vector<int32_t> check(kSystemWords, 0x3FFF);
    std::copy(image.begin(), image.end(), check.begin() + 4);
    xutComputeWordChecksums(check.data(), 2050, 0x4000);
    // Words 2047 and 2049 receive the checksums. In the file they stand four places earlier, at
    // 2043 and 2045.
    image[2047 - 4] = uint16_t(check[2047]);
    image[2049 - 4] = uint16_t(check[2049]);
    Save("firmware", "words-raw", With(2, 1, RawWords(image)));
    // The target takes the parameter modulo 3: 0 sets the text tables and patches, 1 patches
    // without setting them, and 2 leaves the patch out, as the next seed does.
    Save("firmware", "words-hex", With(1, 0, Lines(HexWords(4, Image14(300, 3)))));
    Save("firmware", "words-hex-unpatched", With(1, 2, Lines(HexWords(4, Image14(40, 9)))));
    // A type-4 record gives the upper 16 bits of the addresses after it, so it must come first;
    // with 0x0001 the words lie above 0x10000.
    std::vector<std::string> high = HexWords(0x7000, {0x1111, 0x2222, 0x3333});
    high.insert(high.begin(), HexRecord(4, 0, {0x00, 0x01}));
    Save("firmware", "words-hex-high", With(1, 0, Lines(high)));

    std::vector<uint16_t> box6(30);
    for (size_t i = 0; i < box6.size(); ++i)
        box6[i] = uint16_t(i * 1111);
    Save("firmware", "box6-raw", With(3, 1, RawWords(box6)));
    // The words start at 8192, the offset the target adds to the count when it checks that the
    // image fits. For this loader the lowest bit of the parameter chooses between the raw file and
    // the HEX file.
    Save("firmware", "box6-hex", With(3, 0, Lines(HexWords(8192, box6))));
    Save("firmware", "box4", With(4, 0, Box4File()));

    std::vector<std::string> firmware = {HexRecord(4, 0, {0x00, 0x00})};
    for (int address = 0; address < 0x100; address += 16) {
        std::vector<uint8_t> data;
        for (int i = 0; i < 16; ++i)
            data.push_back(uint8_t((address + i) * 3 + 1));
        firmware.push_back(HexRecord(0, address, data));
    }
    // After 256 bytes from address 0 the upper half of the address changes to 0x0030, so the two
    // bytes that follow belong at 0x300000, far from the rest.
    firmware.push_back(HexRecord(4, 0, {0x00, 0x30}));
    firmware.push_back(HexRecord(0, 0, {0xAA, 0xBB}));
    firmware.push_back(HexEnd());
    Save("firmware", "flash", With(5, 0, FlashSeed(firmware)));
}

// ---- Smart-sensor definition blocks ------------------------------------------

void SmartSeeds()
{
    // Each block puts its weight on a different part, such as many points in the tables or many
    // strings. A length other than 0 makes Block fill up with strings towards it, and 0 leaves the
    // block as built.
    struct Full
    {
        const char* name;
        std::vector<unsigned char> block;
    } blocks[] = {
        {"full-15920", Block(8, 15, 12, 200, 24, CxutSmartSenDef::kMaxLength)},
        {"tables-8k", Block(4, 15, 15, 130, 4, 0)},
        {"strings-6k", Block(6, 8, 2, 30, 40, 6000)},
        {"ranges-3k", Block(8, 15, 15, 40, 15, 3000)},
    };
    for (const Full& f : blocks) {
        std::vector<uint8_t> seed = {61, uint8_t(f.block.size() % 8)};
        seed.insert(seed.end(), f.block.begin(), f.block.end());
        Save("smartdef", f.name, seed);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <the tests/fuzz folder>\n", argv[0]);
        return 2;
    }
    g_folder = argv[1];
    wxInitializer init;
    zxSetBoxPresenter([](const CzxBoxCall&) { return 0; });
    gumSetCommandPoster([](int, int) {});
    ::setenv("QUORVANTI_RESOURCES_DIR", QV_RESOURCES_DIR, 1);
    // The strings and the sensor database are loaded only after the resource folder has been put
    // into the environment above, and before the first seed is made.
    CgumResCore res;
    res.LoadStrings();
    CxhwSenFile database;
    database.Load();
    XLoggerSeeds();
    PacketSeeds();
    FirmwareSeeds();
    SmartSeeds();
    // Returns 1 if a recorded run and its play-back ended differently, so a build step that calls
    // the tool can notice it; the seed files are written in either case.
    return g_failures == 0 ? 0 : 1;
}
