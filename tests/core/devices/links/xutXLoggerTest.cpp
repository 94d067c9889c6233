// The command link of the newer loggers: USB report framing,
// identification on both transports, stream commands and keep-alive, and
// stream records turned into stamped queue entries.
#include "devices/identity/xutBoxInfo.h"
#include "devices/links/xutXLogger.h"
#include "core/devices/links/xutXLoggerTestPort.h"
#include "support/testWait.h"

#include <gtest/gtest.h>
#include <numeric>
#include <vector>
#include <wx/stopwatch.h>

namespace {

// One logger link on a test port that stands in for USB or Bluetooth LE. Tests set up the emulated
// logger through Config(), feed records with port->Emit, act on link, and compare the outgoing
// bytes taken with Sent(). The link takes ownership of the port, so the raw pointer is good only
// while the link holds it.
struct Link
{
    explicit Link(bool usb, int32_t product = kXLoggerProductKestilon)
    {
        auto owned = std::make_unique<CtestXLoggerPort>(product);
        // The raw pointer has to be taken before the move below, which leaves owned empty.
        port = owned.get();
        port->Logger().Config().usb = usb;
        if (usb)
            link.SetUSBPort(std::move(owned));
        else
            link.SetBtlePort(std::move(owned));
        link.SetLinkKind(usb ? XLOGGER_LINK_USB : XLOGGER_LINK_BTLE);
        // The result is not checked here, so a case meant to be refused, such as product 0x0030,
        // still gets as far as its own ReadBoxInfo check.
        link.Open();
    }

    CemuXLoggerConfig& Config() { return port->Logger().Config(); }
    // Hands over the bytes received since the last call and clears them, so successive checks
    // don't see each other's commands: after a start has been checked, the next call holds just
    // the 27 of the stop.
    std::vector<uint8_t> Sent()
    {
        std::vector<uint8_t> sent = port->Logger().Received();
        port->Logger().ClearReceived();
        return sent;
    }

    CxutXLogger link;
    CtestXLoggerPort* port = nullptr;
};

// Byte i of each report holds i, so the kept bytes show which offsets survived: range(1, 58) means
// the code was dropped and the 58 bytes after it were kept.
TEST(XLoggerFraming, ReplyCodeDecidesWhatIsKept)
{
    struct Case
    {
        uint8_t code;
        int32_t product;
        std::vector<uint8_t> kept;
    };
    auto range = [](int from, int to) {
        std::vector<uint8_t> v;
        for (int i = from; i <= to; ++i)
            v.push_back(uint8_t(i));
        return v;
    };
    // For replies kept from offset 0, where the report holds the code instead of the value 0. The
    // range must not be empty, since front() is written.
    auto withCode = [&range](uint8_t code, int from, int to) {
        std::vector<uint8_t> v = range(from, to);
        v.front() = code;
        return v;
    };
    // The product matters as well as the code: 0x20 keeps nothing for product 0x0010 but all 64
    // bytes for 0x0011. The '<' reply loses two leading bytes, not one.
    const Case cases[] = {
        {'P', 0x0010, range(1, 58)},
        {'d', 0x0010, withCode('d', 0, 2)},
        {'x', 0x0020, withCode('x', 0, 2)},
        {'<', 0x0010, range(2, 17)},
        {'1', 0x0010, range(1, 12)},
        {6, 0x0010, range(1, 16)},
        {'A', 0x0010, range(1, 61)},
        {'e', 0x0010, range(1, 63)},
        {0x20, 0x0010, {}},
        {0x20, 0x0011, withCode(0x20, 0, 63)},
    };
    for (const Case& c : cases) {
        uint8_t report[64];
        for (int i = 0; i < 64; ++i)
            report[i] = uint8_t(i);
        // Set after the fill loop, which would otherwise overwrite the code with 0.
        report[0] = c.code;
        CzxByteFIFO received;
        xutFrameXLoggerReport(kXLoggerVendor, c.product, report, received);
        std::vector<uint8_t> kept(received.GetCount());
        received.Get(kept.data(), uint32_t(kept.size()));
        EXPECT_EQ(kept, c.kept) << "code " << int(c.code);
    }
}

TEST(XLoggerIdentity, BoxTypeFromId)
{
    // Id 69 is an exception inside the group 64 to 71, whose other ids give type 10. Groups are
    // eight ids wide, so 72 and 79, and 88 and 95, test both ends of a group. For id 9 the
    // firmware decides: 1.99 gives 3 and 2.0 gives 4.
    EXPECT_EQ(xutXLoggerBoxTypeFromId(69, 1.0), 12);
    for (int id : {64, 65, 66, 67, 68, 70, 71})
        EXPECT_EQ(xutXLoggerBoxTypeFromId(id, 1.0), 10) << id;
    EXPECT_EQ(xutXLoggerBoxTypeFromId(72, 0.0), 11);
    EXPECT_EQ(xutXLoggerBoxTypeFromId(79, 0.0), 11);
    EXPECT_EQ(xutXLoggerBoxTypeFromId(88, 0.0), 13);
    EXPECT_EQ(xutXLoggerBoxTypeFromId(95, 0.0), 13);
    EXPECT_EQ(xutXLoggerBoxTypeFromId(80, 1.0), 12);
    EXPECT_EQ(xutXLoggerBoxTypeFromId(9, 1.99), 3);
    EXPECT_EQ(xutXLoggerBoxTypeFromId(9, 2.0), 4);
    EXPECT_EQ(xutXLoggerBoxTypeFromId(16, 1.0), 1);
}

TEST(XLoggerIdentity, UsbByDeviceIds)
{
    struct Case
    {
        int32_t product;
        bool ok;
        int type;
    };
    for (const Case c : {Case{0x0010, true, 10}, Case{0x0020, true, 12}, Case{0x0030, false, 0}}) {
        Link l(true, c.product);
        l.Config().version = "1.05";
        CxutBoxInfo info;
        ASSERT_EQ(l.link.ReadBoxInfo(info, false, false), c.ok) << c.product;
        if (!c.ok)
            continue;
        EXPECT_EQ(info.m_hardware, c.type);
        // The family and revision together rebuild the id, eight revisions to a family: 64 is
        // family 8 revision 0, and 80 is family 10 revision 0.
        EXPECT_EQ(info.m_bootstrapFamily * 8 + info.m_bootstrapRevision, c.type == 10 ? 64 : 80);
        EXPECT_FLOAT_EQ(info.m_firmware, 1.05f);
        EXPECT_FALSE(info.m_compatible);
        EXPECT_FALSE(info.m_bootstrapFlag);
        EXPECT_EQ(info.m_maxSensors, 4);
        // Over USB just the version is asked for; no id command goes out, unlike the 13, 1, 2 sent
        // over Bluetooth LE.
        EXPECT_EQ(l.Sent(), std::vector<uint8_t>{'1'});
    }
}

TEST(XLoggerIdentity, VersionLimits)
{
    struct Case
    {
        const char* version;
        bool ok;
        bool compatible;
    };
    // 1.30 is the lowest version here that counts as compatible. 1.29 is still identified but
    // flagged as not compatible, while 2.00 makes the whole read fail, so its compatible flag is
    // not checked.
    for (const Case c : {Case{"1.99", true, true}, Case{"1.30", true, true}, Case{"1.29", true, false},
                         Case{"2.00", false, false}}) {
        for (bool usb : {true, false}) {
            Link l(usb);
            l.Config().version = c.version;
            CxutBoxInfo info;
            EXPECT_EQ(l.link.ReadBoxInfo(info, false, false), c.ok) << c.version;
            if (c.ok) {
                EXPECT_EQ(info.m_compatible, c.compatible) << c.version;
            }
        }
    }
}

TEST(XLoggerIdentity, BtleBootLoader)
{
    // The type follows from the boot id by its group of eight: 73 is 9 * 8 + 1 and gives 11, 90 is
    // 11 * 8 + 2 and gives 13.
    for (const auto& [bootId, type] : {std::pair<int, int>{73, 11}, {90, 13}}) {
        Link l(false);
        // This status makes ReadBoxInfo send 3 after the 13, in place of the 1 and 2 sent to a
        // running logger, and report firmware 0.
        l.Config().status = 38;
        l.Config().bootId = uint8_t(bootId);
        CxutBoxInfo info;
        ASSERT_TRUE(l.link.ReadBoxInfo(info, false, false));
        EXPECT_TRUE(info.m_bootstrapFlag);
        EXPECT_FLOAT_EQ(info.m_firmware, 0.0f);
        EXPECT_EQ(info.m_hardware, type);
        EXPECT_EQ(l.Sent(), (std::vector<uint8_t>{13, 3}));
    }
}

TEST(XLoggerIdentity, BtleLoggerAndWrongForms)
{
    Link l(false);
    l.Config().id = 69;
    CxutBoxInfo info;
    ASSERT_TRUE(l.link.ReadBoxInfo(info, false, false));
    EXPECT_EQ(info.m_hardware, 12);
    EXPECT_EQ(l.Sent(), (std::vector<uint8_t>{13, 1, 2}));
    l.Config().version = "1x05";
    EXPECT_FALSE(l.link.ReadBoxInfo(info, false, false));
    // The good version is put back first, so that the next failure can come from the id alone.
    l.Config().version = "1.05";
    l.Config().id = 130;
    EXPECT_FALSE(l.link.ReadBoxInfo(info, false, false)) << "an unknown family";
    l.Config().answering = false;
    EXPECT_FALSE(l.link.ReadBoxInfo(info, false, false));
}

TEST(XLoggerLink, OtherKindsAndClosedLinksDoNothing)
{
    CxutXLogger none;
    uint8_t b = 0;
    EXPECT_FALSE(none.IsOpen());
    EXPECT_FALSE(none.StartStream(0.1));
    EXPECT_FALSE(none.Open());
    EXPECT_FALSE(none.SendByte(1));
    // Starts at a nonzero value to show that a failed ReadStream still resets the count, so a
    // caller never walks over old readings.
    int count = 5;
    int values[6];
    EXPECT_FALSE(none.ReadStream(values, count, 0, 100));
    EXPECT_EQ(count, 0);
    Link l(true);
    l.link.Close();
    EXPECT_FALSE(l.link.Read(1, &b, 0.01));
    // Stopping a closed link counts as success, yet no byte is sent. The check below covers
    // opening and closing too, as nothing was taken from Sent() before.
    EXPECT_TRUE(l.link.StopStream());
    EXPECT_TRUE(l.Sent().empty());
    EXPECT_FALSE(l.link.ReadStream(values, count, 0, 100));
}

TEST(XLoggerStream, UsbStepFromPeriod)
{
    struct Case
    {
        double period;
        uint8_t step;
    };
    // In these cases the step is the largest of 1, 10 and 100 ms that divides the period: 250 ms
    // is no multiple of 100, so it gets 10, while 2500 ms gets 100.
    for (const Case c : {Case{0.1, 100}, Case{0.05, 10}, Case{0.002, 1}, Case{0.25, 10},
                         Case{1.0, 100}, Case{2.5, 100}}) {
        Link l(true);
        ASSERT_TRUE(l.link.StartStream(c.period));
        // A start first sends the stop command 27, then asks for the version, and only then sends
        // 'P' with the step.
        EXPECT_EQ(l.Sent(), (std::vector<uint8_t>{27, '1', 'P', c.step})) << c.period;
        EXPECT_EQ(l.link.GetQueue().GetStep(), c.step);
    }
    Link b(false);
    ASSERT_TRUE(b.link.StartStream(0.1));
    EXPECT_EQ(b.Sent(), (std::vector<uint8_t>{27, 2, 0x06, 0x20, 0}));
    EXPECT_EQ(b.link.GetQueue().GetStep(), 10u);
    EXPECT_TRUE(b.link.StopStream());
    EXPECT_EQ(b.Sent(), std::vector<uint8_t>{27});
}

TEST(XLoggerStream, KeepAliveAtMostOncePerSecond)
{
    Link l(false);
    // Started before the reset, so the time it shows at the end cannot be shorter than the gap
    // between the two keep-alive bytes.
    CzxStopWatch watch;
    l.link.ResetKeepAlive();
    EXPECT_EQ(l.Sent(), std::vector<uint8_t>{0});
    l.link.KeepAlive();
    EXPECT_TRUE(l.Sent().empty());
    std::vector<uint8_t> sent;
    ASSERT_TRUE(qvtest::WaitUntil([&] {
        l.link.KeepAlive();
        // Sent() empties the record, so the bytes are kept outside the lambda for the check after
        // the wait.
        sent = l.Sent();
        return !sent.empty();
    }));
    EXPECT_EQ(sent, std::vector<uint8_t>{0});
    EXPECT_GE(watch.Time(), 1000);
}

// Collects the first of the six values of each reading, which is the low part of the record
// number. It moves t on by the readings returned, so the next call continues the grid; a call that
// returns none leaves t alone.
std::vector<int> FirstValues(CxutXLogger& link, int64_t& t, int64_t s, int calls)
{
    std::vector<int> got;
    for (int i = 0; i < calls; ++i) {
        int values[CxutXLogger::kMaxStreamReadings * 6];
        int count = 0;
        EXPECT_TRUE(link.ReadStream(values, count, t, s));
        for (int j = 0; j < count; ++j)
            got.push_back(values[6 * j]);
        t += count * s;
    }
    return got;
}

TEST(XLoggerStream, UsbPacketCounterJumpMovesTheTimeBase)
{
    Link l(true);
    ASSERT_TRUE(l.link.StartStream(0.01));
    l.port->Emit(1);
    // Loses the packet with records 7 to 13.
    l.port->Logger().DropNext();
    l.port->Emit(1);
    int64_t t = 0;
    const std::vector<int> got = FirstValues(l.link, t, 10, 2);
    // Records 0 to 6 at 0 to 60 ms; the next packet comes two counters on,
    // so its first record (14) is 80 ms after record 6.
    std::vector<int> want = {0, 1, 2, 3, 4, 5, 6, 6, 6, 6, 6, 6, 6, 6, 14, 15, 16, 17, 18, 19, 20};
    // The seven grid times from 70 to 130 ms have no record and repeat record 6; record 14 then
    // falls on 140 ms.
    EXPECT_EQ(got, want);
}

// The caller's grid begins as the run starts, but the first record is
// stamped when it is read: the readings begin at that record all the same,
// and the next call goes on from where the last one stopped.
TEST(XLoggerStream, ReadingsBeginAtTheFirstRecord)
{
    struct Case
    {
        const char* name;
        long clockMs; // the run clock as the first record is read; -1 none (0)
        double period;
        int64_t step;
    };
    const Case cases[] = {
        {"records read 5 s into the run", 5000, 0.01, 10},
        {"the grid a millisecond past the first record", -1, 0.001, 1},
    };
    for (const Case& c : cases) {
        Link l(true);
        wxStopWatch clock;
        // wxStopWatch::Start takes the time to count from, so the clock shows 5 s at once without
        // a wait.
        clock.Start(c.clockMs);
        l.link.SetRunClock(c.clockMs >= 0 ? &clock : nullptr);
        ASSERT_TRUE(l.link.StartStream(c.period));
        l.port->Emit(2);
        // In both cases the grid misses the first record: it starts about 5 s before it in the
        // first, and 1 ms after it in the second.
        int64_t t = 1;
        std::vector<int> got = FirstValues(l.link, t, c.step, 1);
        l.port->Emit(1);
        const std::vector<int> more = FirstValues(l.link, t, c.step, 1);
        got.insert(got.end(), more.begin(), more.end());
        // Three packets of seven records: 14 from the first read and 7 from the second, with no
        // gap or repeat where the two meet.
        std::vector<int> want(21);
        std::iota(want.begin(), want.end(), 0);
        EXPECT_EQ(got, want) << c.name;
    }
}

TEST(XLoggerStream, UsbNextPacketFollowsOnStep)
{
    Link l(true);
    ASSERT_TRUE(l.link.StartStream(0.01));
    l.port->Emit(2);
    int values[6 * CxutXLogger::kMaxStreamReadings];
    int count = 0;
    ASSERT_TRUE(l.link.ReadStream(values, count, 0, 10));
    ASSERT_EQ(count, 14);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(values[6 * i], i);
    // The high part of the record number, 0 for small numbers.
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(values[2], 0x1234);
    // The top bit of the 16 is set, so a sign-extended value would fail here.
    EXPECT_EQ(values[3], 0xABCD);
    EXPECT_EQ(values[4], 0x20000) << "values 4 and 5 carry no reading";
}

TEST(XLoggerStream, AStartDropsWhatTheLastStreamLeftOnItsWay)
{
    struct Case
    {
        bool usb;
        double period;
        int64_t step;
        std::vector<uint8_t> sent; // from the stop on
        // The first run's packets hold records 0 to 20, so over USB the new run starts at 21. Over
        // Bluetooth LE records 0 to 2 are used up and it starts at 3.
        int firstNew;
    };
    // A packet holds seven records, a Bluetooth LE record one.
    const Case cases[] = {
        {true, 0.1, 100, {27, 27, '1', 'P', 100}, 21},
        {false, 0.1, 49, {27, 27, 2, 0x06, 0x20, 0}, 3},
    };
    for (const Case& c : cases) {
        Link l(c.usb);
        ASSERT_TRUE(l.link.StartStream(c.usb ? 0.05 : 0.1));
        l.port->Emit(1);
        int64_t t = 0;
        ASSERT_FALSE(FirstValues(l.link, t, c.usb ? 10 : 49, 1).empty());
        // Two the host has not read yet when the run changes.
        l.port->Emit(2);
        // Clears the first start's commands. Of the two 27s expected next, one comes from
        // StopStream and one from the start itself.
        l.Sent();
        l.link.StopStream();
        ASSERT_TRUE(l.link.StartStream(c.period));
        EXPECT_EQ(l.Sent(), c.sent) << c.usb;
        l.port->Emit(1);
        t = 0;
        const std::vector<int> got = FirstValues(l.link, t, c.step, 1);
        ASSERT_FALSE(got.empty()) << c.usb;
        EXPECT_EQ(got.front(), c.firstNew) << c.usb << ": the new run starts at its own first record";
    }
}

TEST(XLoggerStream, BtleTickGapEndsTheStream)
{
    Link l(false);
    ASSERT_TRUE(l.link.StartStream(0.1));
    l.port->Emit(2);
    int64_t t = 0;
    // The records are 50 ms apart; the queue's 10 ms step pulls each one
    // 1 ms back.
    EXPECT_EQ(FirstValues(l.link, t, 49, 1), (std::vector<int>{0, 1}));
    // Record 2 is lost, so record 3 follows record 1. Unlike USB, where a lost packet only moves
    // the time base, this makes the read fail.
    l.port->Logger().DropNext();
    l.port->Emit(1);
    int values[6 * CxutXLogger::kMaxStreamReadings];
    int count = 0;
    EXPECT_FALSE(l.link.ReadStream(values, count, t, 49));
}

TEST(XLoggerStream, RecordsAreQueuedOnlyWhileStreaming)
{
    Link l(true);
    ASSERT_TRUE(l.link.StartStream(0.01));
    l.port->Emit(1);
    l.link.StopStream();
    // Given straight to the emulated logger, past the link, so the logger streams at 10 ms while
    // the link still holds the stream to be stopped.
    l.port->Logger().Receive(reinterpret_cast<const uint8_t*>("P\x0a"), 2);
    l.port->Emit(1);
    int values[6 * CxutXLogger::kMaxStreamReadings];
    int count = 0;
    // Reading while stopped succeeds with no readings; false would mean a broken link.
    ASSERT_TRUE(l.link.ReadStream(values, count, 0, 10));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(l.link.GetInputCount(), 0u) << "the packet was read and dropped";
}

TEST(XLoggerVersion, WaitSkipsStaleBytes)
{
    for (bool usb : {false, true}) {
        Link l(usb);
        l.Config().version = "1.07";
        // The second stale byte equals the first character of "1.07", so the wait must not settle
        // on it as the start of the reply.
        const uint8_t stale[2] = {0x12, '1'};
        l.port->Inject(stale, 2);
        EXPECT_TRUE(l.link.WaitForVersion(1.07)) << usb;
        l.port->Inject(stale, 2);
        // A negative version asks for no particular one: 1.07 satisfies it, though it fails the
        // 1.08 asked for next.
        EXPECT_TRUE(l.link.WaitForVersion(-1.0)) << usb;
        EXPECT_FALSE(l.link.WaitForVersion(1.08)) << usb;
    }
}

} // namespace
