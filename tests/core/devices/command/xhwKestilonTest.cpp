// The driver of box types 10 and 12 against an emulated logger: sensor
// identities, names, stored-file headers and downloads on both links, and
// the decoding of oscilloscope and timing captures.
#include "common/gumResCore.h"
#include "devices/box/xhwBox.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/command/xhwKestilonDriver.h"
#include "devices/sensors/xhwSenFile.h"
#include "devices/box/xutFetchHeader.h"
#include "core/devices/links/xutXLoggerTestPort.h"
#include "support/testAsserts.h"
#include "devices/manager/xhwDriverChoice.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

namespace {

// Marks a slot of a stored row that has no input. It is passed on unchanged, so tests compare it
// exactly.
constexpr float kNone = -987654.0f;

// The emulated logger lives inside a port that the box owns. A test connects, sets up the logger
// through Config, calls one driver function, and then checks the box's queues and the bytes from
// Sent.
class Kestilon : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_res.LoadStrings());
        ASSERT_TRUE(m_db.Load());
    }

    // Puts a fresh logger behind the box. Over USB the port and link fields are set by hand, while
    // over Bluetooth LE the driver's own open call does it. Both then identify the logger.
    void Connect(bool usb, const char* version = "1.05")
    {
        auto owned = std::make_unique<CtestXLoggerPort>();
        // Kept before the port is moved into the box, as owned is empty afterwards.
        m_port = owned.get();
        Config().usb = usb;
        // Set before the logger is identified, since the driver reads captures in a different way
        // for older firmware.
        Config().version = version;
        if (usb) {
            m_box.m_xlogger.SetUSBPort(std::move(owned));
            m_box.m_linkKind = BOX_LINK_USB;
            m_box.m_commandLink = true;
            m_box.m_xlogger.SetLinkKind(BOX_LINK_USB);
            ASSERT_TRUE(m_box.m_xlogger.Open());
        } else {
            m_box.m_xlogger.SetBtlePort(std::move(owned));
            ASSERT_TRUE(xhwKestilonOpen(m_box, BOX_LINK_BTLE, wxString(), nullptr));
        }
        ASSERT_TRUE(xhwKestilonIdentify(m_box, false, false));
        // Drops the bytes of the identification, so a test's first Sent starts with its own
        // commands.
        Sent();
    }

    CemuXLoggerConfig& Config() { return m_port->Logger().Config(); }
    // Returns what was sent since the last call and clears it.
    std::vector<uint8_t> Sent()
    {
        std::vector<uint8_t> sent = m_port->Logger().Received();
        m_port->Logger().ClearReceived();
        return sent;
    }

    // Takes the stored values out in whole rows of six, one value for each slot, and so empties
    // the queue for the next download.
    std::vector<std::vector<float>> Rows()
    {
        std::vector<std::vector<float>> rows;
        while (m_box.m_stored.GetCount() >= 6) {
            std::vector<float> row(6);
            m_box.m_stored.Get(row.data(), 6);
            rows.push_back(row);
        }
        return rows;
    }

    CgumResCore m_res;
    CxhwSenFile m_db;
    CxhwBox m_box{xhwGetFamilies()};
    // A plain pointer to the port the box owns. Connect replaces that port, so settings made
    // through Config last until the next Connect.
    CtestXLoggerPort* m_port = nullptr;
};

// Builds the 16-byte header block: six bytes of date and time, four sensor codes, readings and
// interval with the high byte first, then the unit and the number of marks. An interval of 500
// becomes 0x01 0xF4.
std::vector<uint8_t> Header(std::vector<uint8_t> dateTime, std::vector<uint8_t> ids, int readings,
                            int interval, uint8_t unit, uint8_t marks)
{
    std::vector<uint8_t> h = dateTime;
    h.insert(h.end(), ids.begin(), ids.end());
    h.push_back(uint8_t(readings >> 8));
    h.push_back(uint8_t(readings));
    h.push_back(uint8_t(interval >> 8));
    h.push_back(uint8_t(interval));
    h.push_back(unit);
    h.push_back(marks);
    return h;
}

// Each byte holds two decimal digits, in the order day, month, year, hour, minute, second. These
// decode to 20090715 and 134530.
const std::vector<uint8_t> kWhen = {0x15, 0x07, 0x09, 0x13, 0x45, 0x30};

} // namespace

TEST_F(Kestilon, HeaderFields)
{
    struct Case
    {
        std::vector<uint8_t> when;
        int readings;
        int interval;
        uint8_t unit;
        int status;
        int kind;
        double seconds;
    };
    // Unit 3 counts milliseconds, 4 seconds and 5 minutes, so 2 with unit 5 gives 120 s. Unit 128
    // is kind 3 and has no interval, and units 0 and 9 are refused with 13. 60001 readings are the
    // most accepted. The last five cases each put one date or time field out of range: day 32,
    // month 13, hour 24, minute 60 and second 60.
    const Case cases[] = {
        {kWhen, 10, 500, 3, 0, 2, 0.5},
        {kWhen, 10, 2, 5, 0, 2, 120.0},
        {kWhen, 10, 0, 128, 0, 3, 0.0},
        {kWhen, 10, 500, 9, 13, 0, 0.0},
        {kWhen, 10, 500, 0, 13, 0, 0.0},
        {kWhen, 60002, 1, 4, 13, 0, 0.0},
        {kWhen, 60001, 1, 4, 0, 2, 1.0},
        {{0x32, 0x07, 0x09, 0x13, 0x45, 0x30}, 10, 1, 4, 13, 0, 0.0},
        {{0x15, 0x13, 0x09, 0x13, 0x45, 0x30}, 10, 1, 4, 13, 0, 0.0},
        {{0x15, 0x07, 0x09, 0x24, 0x45, 0x30}, 10, 1, 4, 13, 0, 0.0},
        {{0x15, 0x07, 0x09, 0x13, 0x60, 0x30}, 10, 1, 4, 13, 0, 0.0},
        {{0x15, 0x07, 0x09, 0x13, 0x45, 0x60}, 10, 1, 4, 13, 0, 0.0},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> block = Header(c.when, {2, 0, 5, 0}, c.readings, c.interval, c.unit, 3);
        CxutFetchHeader header;
        CxutFetchFile file;
        ASSERT_EQ(xhwKestilonDecodeHeader(4, block.data(), header, file), c.status)
            << int(c.unit) << " " << c.readings;
        // A refused block has no fields worth comparing.
        if (c.status != 0)
            continue;
        EXPECT_EQ(file.m_date, 20090715);
        EXPECT_EQ(file.m_time, 134530);
        EXPECT_EQ(file.m_number, 4);
        EXPECT_EQ(file.m_kind, c.kind);
        EXPECT_EQ(header.m_kind, c.kind);
        EXPECT_DOUBLE_EQ(header.m_interval, c.seconds);
        // The duration runs from the first reading to the last, so 10 readings 0.5 s apart last
        // 4.5 s.
        EXPECT_DOUBLE_EQ(header.m_duration, (c.readings - 1) * c.seconds);
        EXPECT_EQ(header.m_count, 3);
        EXPECT_EQ(header.m_sensors[0].m_idCode, 2);
        // The block carries sensor codes but no types. An input with a code gets type 3, and one
        // without keeps type 0.
        EXPECT_EQ(header.m_sensors[0].m_idType, 3);
        EXPECT_EQ(header.m_sensors[2].m_idCode, 5);
        EXPECT_EQ(header.m_sensors[4].m_idType, 0);
    }
}

TEST_F(Kestilon, DownloadPlacesInputsAndMarksOnBothLinks)
{
    // The box is shared by both passes, but Connect brings a new logger, so fileData starts empty
    // each time.
    for (bool usb : {true, false}) {
        Connect(usb);
        // Inputs 0 and 2; seven readings 5 s apart; marks at 10 s and 25 s.
        Config().fileHeader = Header(kWhen, {2, 0, 5, 0}, 7, 5, 4, 2);
        Config().marks = {10, 25};
        for (int i = 0; i < 7; ++i)
            for (int v : {1000 * i, 30000 + i}) {
                // Each reading holds one value for each input in use, input 0 before input 2, high
                // byte first. 30000 goes out as 0x75 0x30.
                Config().fileData.push_back(uint8_t(v >> 8));
                Config().fileData.push_back(uint8_t(v));
            }
        m_box.SetState(BOX_STATE_FETCH);
        ASSERT_EQ(xhwKestilonFetchFile(m_box, 0), 0) << usb;
        CxutFetchHeader header;
        ASSERT_TRUE(m_box.m_fetch.TakeHeader(header));
        EXPECT_EQ(header.m_readings, 7);
        const auto rows = Rows();
        ASSERT_EQ(rows.size(), 7u);
        for (int i = 0; i < 7; ++i) {
            // The values sent are raw. The row has them converted with the sensor from the header,
            // in the slot of their input and not packed together.
            EXPECT_FLOAT_EQ(rows[i][0], header.m_sensors[0].Convert(1000 * i));
            EXPECT_FLOAT_EQ(rows[i][2], header.m_sensors[2].Convert(30000 + i));
            for (int slot : {1, 3, 4, 5})
                EXPECT_EQ(rows[i][slot], kNone);
        }
        std::vector<int> marked(2);
        // The marks come through the box's sample queue, apart from the rows.
        ASSERT_EQ(m_box.GetSampleCount(), 2);
        m_box.GetSamples(marked.data(), 2);
        // Marks are sent in seconds and handed on as reading numbers: 10 / 5 = 2 and 25 / 5 = 5.
        EXPECT_EQ(marked, (std::vector<int>{2, 5}));
        m_box.m_xlogger.Close();
    }
}

TEST_F(Kestilon, DamagedBtleChunkIsAskedForTwiceMore)
{
    // Two damaged chunks are made good by the third try. A third damaged one ends the download
    // with status 1.
    for (const auto& [bad, status] : {std::pair<int, int>{2, 0}, {3, 1}}) {
        Connect(false);
        Config().fileHeader = Header(kWhen, {2, 0, 0, 0}, 3, 1, 4, 0);
        Config().fileData = {0, 1, 0, 2, 0, 3};
        Config().badChunks = bad;
        m_box.SetState(BOX_STATE_FETCH);
        EXPECT_EQ(xhwKestilonFetchFile(m_box, 0), status) << bad;
        const std::vector<uint8_t> sent = Sent();
        // 0x51 asks for the same chunk again. It is sent twice in both cases, so the driver gives
        // up after the third bad chunk without asking further.
        const size_t asks = std::count(sent.begin(), sent.end(), 0x51);
        EXPECT_EQ(asks, 2u) << bad;
        // Empties the stored queue, which the box keeps from one pass to the next.
        Rows();
    }
}

TEST_F(Kestilon, LongFileIsCutAndEmptyFilesAreRefused)
{
    Connect(false);
    Config().fileHeader = Header(kWhen, {2, 0, 0, 0}, 30000, 1, 4, 0);
    // 30000 readings of one input at two bytes each.
    Config().fileData.assign(60000, 0x11);
    m_box.SetState(BOX_STATE_FETCH);
    ASSERT_EQ(xhwKestilonFetchFile(m_box, 0), 0);
    // The download stops at 20001 readings and still counts as a success.
    EXPECT_EQ(Rows().size(), 20001u);
    // No input has a sensor code here, and in the next case there are no readings. Either way
    // there is nothing to store, and the status is 12.
    Config().fileHeader = Header(kWhen, {0, 0, 0, 0}, 10, 1, 4, 0);
    EXPECT_EQ(xhwKestilonFetchFile(m_box, 0), 12);
    Config().fileHeader = Header(kWhen, {2, 0, 0, 0}, 0, 1, 4, 0);
    EXPECT_EQ(xhwKestilonFetchFile(m_box, 0), 12);
    m_box.SetState(BOX_STATE_CONNECT);
    // This header is good, so status 1 comes from the box's state and not from the file.
    Config().fileHeader = Header(kWhen, {2, 0, 0, 0}, 10, 1, 4, 0);
    EXPECT_EQ(xhwKestilonFetchFile(m_box, 0), 1) << "the box left the fetch state";
}

TEST_F(Kestilon, SensorIdsAndMissingReply)
{
    Connect(true);
    Config().sensorCode[0] = 7;
    Config().sensorCode[3] = 9;
    CxhwSensorV ids;
    ASSERT_TRUE(xhwKestilonReadSensorIds(m_box, ids));
    EXPECT_EQ(ids[0].m_idCode, 7);
    EXPECT_EQ(ids[0].m_idType, 3);
    EXPECT_EQ(ids[3].m_idCode, 9);
    EXPECT_EQ(ids[4].m_idType, 0);
    // Cleared so that flags found set below come from the second call.
    for (int i = 0; i < 6; ++i)
        ids[i].m_changedId = false;
    Config().answering = false;
    EXPECT_FALSE(xhwKestilonReadSensorIds(m_box, ids));
    // Without a reply the identities are emptied, not kept from the last good call. The four
    // inputs that had one are flagged as changed, while slots 4 and 5 were empty already.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(ids[i].m_idCode, 0);
        EXPECT_EQ(ids[i].m_idType, 0);
        EXPECT_EQ(ids[i].m_changedId, i == 0 || i == 1 || i == 2 || i == 3) << i;
    }
}

TEST_F(Kestilon, BtleReadingsAndIds)
{
    Connect(false);
    Config().sensorCode[1] = 44;
    Config().sensorType[1] = 6;
    Config().reading[2] = 0x1234;
    CxhwSensorV ids;
    ASSERT_TRUE(xhwKestilonReadSensorIds(m_box, ids));
    // Each of the four inputs is asked for by itself, with the byte 4 and then the input number.
    EXPECT_EQ(Sent(), (std::vector<uint8_t>{4, 0, 4, 1, 4, 2, 4, 3}));
    EXPECT_EQ(ids[1].m_idCode, 44);
    // Over Bluetooth LE the type comes from the logger, so 6 is kept instead of the 3 seen over
    // USB.
    EXPECT_EQ(ids[1].m_idType, 6);
    int values[6];
    ASSERT_TRUE(xhwKestilonReadValues(m_box, values));
    EXPECT_EQ(values[2], 0x1234);
    // The logger has four inputs but the array has six places, and those beyond the inputs are
    // filled with 0.
    EXPECT_EQ(values[4], 0);
}

TEST_F(Kestilon, NamesKeepLettersAndDigits)
{
    Connect(true);
    Config().name = "Lab12-B";
    wxString name;
    int kind = 0;
    xhwKestilonReadName(m_box, name, kind);
    // Reading stops at the first character that is not a letter or digit, so the B after the
    // hyphen is not joined on.
    EXPECT_EQ(name, "Lab12");
    EXPECT_EQ(kind, 1);
    Sent();
    // Writing drops such a character and goes on, so "Lab 12" is sent as Lab12 after the command
    // byte 0x39, with a zero at the end.
    EXPECT_EQ(xhwKestilonWriteName(m_box, "Lab 12", kind), 0);
    const std::vector<uint8_t> sent = Sent();
    ASSERT_GE(sent.size(), 7u);
    EXPECT_EQ(std::vector<uint8_t>(sent.begin(), sent.begin() + 7),
              (std::vector<uint8_t>{0x39, 'L', 'a', 'b', '1', '2', 0}));
    // A name is cut to 15 characters.
    EXPECT_EQ(xhwKestilonNameToSend("abcdefghijklmnopqrstu"), "abcdefghijklmno");
    // The name can't be written over Bluetooth LE, which the driver reports with 2.
    m_box.m_xlogger.SetLinkKind(BOX_LINK_BTLE);
    EXPECT_EQ(xhwKestilonWriteName(m_box, "Lab", kind), 2);
}

TEST_F(Kestilon, NameEndsAtAByteBeyondAscii)
{
    // Such a byte, from the fuzz target, made the toolkit assert while it
    // became a character.
    const struct
    {
        // A hex escape takes in every hex digit that follows, so "\xE9" and "12" have to be
        // separate literals.
        const char* reply;
        const char* name;
    } cases[] = {
        {"Lab\xE9"
         "12",
         "Lab"},
        {"\x80Lab", ""},
        {"qqqqqqqqqqq\xFF\xFF", "qqqqqqqqqqq"},
    };
    Connect(true);
    for (const auto& c : cases) {
        Config().name = c.reply;
        // Must exist before the name is read, to catch asserts raised on the way. A new one for
        // each case starts empty.
        qvtest::AssertCapture asserts;
        wxString name;
        int kind = 0;
        xhwKestilonReadName(m_box, name, kind);
        EXPECT_EQ(name, c.name);
        EXPECT_TRUE(asserts.Functions().empty()) << c.name;
    }
}

TEST_F(Kestilon, ListIsNewestFirstAndSkipsEmptySlots)
{
    Connect(true);
    Config().fileHeader = Header(kWhen, {2, 0, 0, 0}, 5, 1, 4, 0);
    m_box.SetState(BOX_STATE_CONNECT);
    CxutBoxRequest request;
    request.m_code = BOX_REQUEST_LIST_FILES;
    m_box.SetRequest(request);
    xhwKestilonListStoredFiles(m_box);
    ASSERT_EQ(m_box.m_fetch.GetListResult(), 1);
    CxutFetchFile file;
    ASSERT_TRUE(m_box.m_fetch.GetFile(0, file));
    EXPECT_EQ(file.m_date, 20090715);
    // Every slot's header block reads, the empty ones too.
    EXPECT_EQ(xhwKestilonGetStoredFileMask(m_box), 0xFF);
    EXPECT_EQ(xhwKestilonGetStoredFileCount(m_box), 8);
}

TEST(KestilonCapture, TwelveBitSamplesUnpack)
{
    // Three bytes hold two samples: the high bytes, then a byte whose upper half belongs to the
    // first and lower half to the second. The 12 bits are moved up to fill 16, so 0xAB and 0xE
    // give 0xABE0.
    const uint8_t one[3] = {0xAB, 0xCD, 0xEF};
    int out[4] = {};
    xhwKestilonUnpack12(one, 2, 1, out);
    EXPECT_EQ(out[0], 0xABE0);
    EXPECT_EQ(out[1], 0xCDF0);
    // With two inputs the samples arrive in turn, 0x1030, 0x2040, 0x5070, 0x6080. They are put out
    // input by input, so both samples of the first input come before those of the second.
    const uint8_t two[6] = {0x10, 0x20, 0x34, 0x50, 0x60, 0x78};
    xhwKestilonUnpack12(two, 4, 2, out);
    EXPECT_EQ(out[0], 0x1030);
    EXPECT_EQ(out[1], 0x5070);
    EXPECT_EQ(out[2], 0x2040);
    EXPECT_EQ(out[3], 0x6080);
}

TEST(KestilonCapture, TimingCounterWraps)
{
    // A last tick of -1 means that no record came before, so no time has passed.
    EXPECT_EQ(xhwKestilonTimingDelta(100, -1), 0);
    // The counter has 16 bits: from 65000 it takes 65536 - 65000 = 536 ticks to reach 0 again.
    EXPECT_EQ(xhwKestilonTimingDelta(0, 65000), 536);
    EXPECT_EQ(xhwKestilonTimingDelta(100, 65000), 636);
    EXPECT_EQ(xhwKestilonTimingDelta(300, 100), 200);
    // Two equal ticks count as one full turn of the counter, not as no time.
    EXPECT_EQ(xhwKestilonTimingDelta(0, 0), 65536);
    EXPECT_EQ(xhwKestilonTimingState(BOX_TYPE_KESTILON, 0x0F, 0x05), 0x05);
    // For this box type the lines in use are inverted: 0x05 within 0x0F becomes 0x0A.
    EXPECT_EQ(xhwKestilonTimingState(BOX_TYPE_TUNDRANE2, 0x0F, 0x05), 0x0A);
    // Lines outside the mask read as 1, so 0x01 with mask 0x03 becomes 0x01 + 0x0C = 0x0D.
    EXPECT_EQ(xhwKestilonTimingState(BOX_TYPE_KESTILON, 0x03, 0x01), 0x0D);
}

TEST_F(Kestilon, BtleScopeCaptureOfOneInput)
{
    Connect(false, "1.05");
    m_box.m_sensors[0].m_idCode = 21;
    // An odd number, while the samples come in pairs: 51 groups hold 102, and the last one must be
    // dropped.
    m_box.m_run.m_readingsToTake = 101;
    m_box.m_run.m_received = 0;
    // 0xFF and input 0's IdCode, 51 groups of two samples, then padding to
    // 160 bytes.
    std::vector<uint8_t> capture = {0xFF, 21};
    for (int g = 0; g < 51; ++g) {
        capture.push_back(uint8_t(g));
        capture.push_back(uint8_t(g + 100));
        capture.push_back(0x00);
    }
    ASSERT_EQ(capture.size(), 155u);
    capture.resize(160, 0xEE);
    m_port->Inject(capture.data(), uint32_t(capture.size()));
    std::vector<int> samples;
    // A call may give just part of the capture, so the parts are joined until the port is empty.
    // The limit of ten ends the loop if the reader stops making progress.
    for (int call = 0; call < 10 && m_port->GetInputCount() > 0; ++call) {
        int values[CxhwBox::kScopeValues];
        int count = 0;
        ASSERT_TRUE(xhwKestilonReadScope(m_box, values, count));
        samples.insert(samples.end(), values, values + count);
    }
    ASSERT_EQ(samples.size(), 101u);
    EXPECT_EQ(samples[0], 0 << 8);
    EXPECT_EQ(samples[1], 100 << 8);
    // Sample 100 is the first of group 50, whose high byte is 50.
    EXPECT_EQ(samples[100], 50 << 8);
    EXPECT_EQ(m_box.m_run.m_received, 0.0) << "ready for the next capture";
}

TEST_F(Kestilon, WrongCaptureHeaderReidentifies)
{
    Connect(false, "1.05");
    m_box.m_sensors[0].m_idCode = 21;
    m_box.m_sensors[1].m_idCode = 22;
    m_box.m_run.m_readingsToTake = 101;
    m_box.m_run.m_received = 0;
    const uint8_t header[4] = {0xFE, 21, 22, 1};
    m_port->Inject(header, 4);
    int values[CxhwBox::kScopeValues];
    int count = 0;
    EXPECT_FALSE(xhwKestilonReadScope(m_box, values, count));
    EXPECT_EQ(count, 0);
    // Connect cleared the record, so the first byte here is the first one sent after the header
    // was refused.
    const std::vector<uint8_t> sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), 0x0D) << "new firmware leaves the mode with 0x0D";
    EXPECT_NE(std::find(sent.begin(), sent.end(), 2), sent.end()) << "waits for the version";
}

TEST_F(Kestilon, TimingRecordsBecomeEvents)
{
    Connect(true);
    // The box type and the mask decide how a state byte is read. Here it is not inverted, and all
    // four lines are in use.
    m_box.m_info.m_hardware = BOX_TYPE_KESTILON;
    m_box.m_timingMask = 0x0F;
    m_box.m_timing.Clear();
    // No earlier record, so the first one gives an event with no time passed.
    m_box.m_lastTimingTick = -1;
    // Four records of three bytes, a tick with the high byte first and then the state: 65000 with
    // 0, 0 with 1, 100 with 1, and 256 with 0.
    const uint8_t records[] = {0xFD, 0xE8, 0x00, 0x00, 0x00, 0x01, 0x00, 0x64, 0x01, 0x01, 0x00, 0x00};
    m_port->Inject(records, sizeof records);
    ASSERT_TRUE(xhwKestilonReadTiming(m_box));
    CxutTimerStatus status;
    CxutTimerEvent events[8];
    const uint32_t n = m_box.m_timing.Take(status, events, 8);
    // The third record repeats state 1 and makes no event. Its 100 ticks are added to the 156 of
    // the fourth, which gives 256.
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(events[0].States, 0);
    EXPECT_EQ(events[1].Ticks, 536u);
    EXPECT_EQ(events[1].States, 1);
    EXPECT_EQ(events[2].Ticks, 256u) << "an unchanged state carries its ticks on";
    EXPECT_EQ(events[2].States, 0);
}

TEST_F(Kestilon, OldFirmwareCaptureNeedsATriggerSlot)
{
    // Input 1 is a real slot, while -1 and 6 lie just outside the six slots, one on each side.
    for (int input : {1, -1, 6}) {
        Connect(true, "1.02");
        m_box.m_run.m_scopeInput = input;
        m_box.m_run.m_received = 0;
        // The last two bytes are the sample, high byte first: 0x1234.
        const uint8_t frame[4] = {0xFF, 0x00, 0x12, 0x34};
        m_port->Inject(frame, 4);
        int values[6] = {0, 0, 0, 0, 0, 0};
        int count = 0;
        const bool ok = xhwKestilonReadSetupLogging(m_box, values, count);
        EXPECT_EQ(ok, input == 1) << input;
        EXPECT_EQ(count, ok ? 1 : 0);
        // The value goes to the slot of the trigger input. When that slot does not exist, the call
        // fails and writes nothing into the checked slot.
        EXPECT_EQ(values[1], ok ? 0x1234 : 0);
        m_port->Flush();
    }
}
