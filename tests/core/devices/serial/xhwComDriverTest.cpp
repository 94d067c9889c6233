// The serial family's request and reply exchanges against a logger played
// from chunks: a byte the logger sent late, after the reply it belonged to
// was given up (a clock check), waits in the receive buffer, comes with a
// reply or between the two requests of one read.
#include "common/gumResCore.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/identity/xutBoxInfo.h"
#include "devices/manager/xhwBoxes.h"
#include "devices/sensors/xhwSenFile.h"
#include "devices/serial/xhwComDriver.h"
#include "support/testComLink.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace {

constexpr uint8_t kLate = 0x5A;
constexpr int kFailed = -1;

enum Form
{
    FORM_MULTI_INPUT, // 0x1C, six bytes; 0x1F, six more, from input 3 on
    FORM_PER_INPUT,   // 0x10 for input 0, two bytes
    FORM_SET_UP,      // the inputs set up (0x10 for input 0), then 0x1C
    FORM_MONITOR,     // the monitor step, which reads each input with 0x10
    FORM_IDENTIFY,    // the monitor's first step: identification, then as above
    FORM_STREAM,      // 0x06 0x86, then 5-byte frames
    FORM_TIMING,      // 0x06 0x84 for the mask, 0x06 0x85, then 2-byte records
    FORM_STATES,      // box type 6: 6 130, six bytes a state
};

struct Row
{
    const char* name;
    Form form;
    qvtest::ChunkLink::Chunks chunks;
    // Chunks that come before each read, unasked (time passing).
    std::vector<int> arrivals;
    // Each read's reading of the input, the first timing event's ticks, or
    // the state read; kFailed for a read that fails (the box thread's lost
    // link).
    std::vector<int> expected;
    int input = 0;
    // A chunk that comes unasked just as the host looks, for the n-th time
    // in the row, at what has come (0: none): between two requests of one
    // read.
    int arrivalAtLook = 0;
    // The sensor codes of inputs 0 to 2 once the row is read (none: not
    // looked at).
    std::vector<int> idCodes = {};
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

const std::vector<uint8_t> kReply1 = {0x12, 0x34, 0x20, 0x00, 0x30, 0x00};
const std::vector<uint8_t> kReply2 = {0x56, 0x78, 0x20, 0x00, 0x30, 0x00};

std::vector<uint8_t> Joined(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

qvtest::ChunkLink::Chunks Joined(qvtest::ChunkLink::Chunks a, const qvtest::ChunkLink::Chunks& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The replies of a later monitor step of box type 8 (three inputs): the
// status and busy flags, sensor ids, the timing mask (the sensors changed),
// battery and the readings 0x1234, 0 and 0.
qvtest::ChunkLink::Chunks MonitorReplies(const std::vector<uint8_t>& battery)
{
    return {{36}, {0}, {2, 2}, {0, 0}, {0, 0}, {7}, battery, {0x12, 0x34}, {0, 0}, {0, 0}};
}

// The first monitor step of box type 8: the drain's silence, status, ID,
// version and flags; the clock check's year given up, which comes late, as
// the sensors are asked; the logger quiet again, the sensors and readings.
qvtest::ChunkLink::Chunks IdentifyReplies()
{
    return Joined({{}, {36}, {40}, {'1', '.', '5', '0'}, {0}, {}, {24}, {}},
                  {{2, 2}, {0, 0}, {0, 0}, {7}, {8}, {0x12, 0x34}, {0, 0}, {0, 0}});
}

const Row kRows[] = {
    {"LateByteBeforeThePoll", FORM_MULTI_INPUT, {{kLate}, kReply1, kReply2}, {1, 0}, {0x1234, 0x5678}},
    {"LateByteBetweenPolls", FORM_MULTI_INPUT, {kReply1, {kLate}, kReply2}, {0, 1}, {0x1234, 0x5678}},
    {"LateByteAheadOfTheReply", FORM_MULTI_INPUT, {Joined({kLate}, kReply1), kReply2}, {0}, {kFailed}},
    {"LateByteBehindTheReply", FORM_MULTI_INPUT, {Joined(kReply1, {kLate}), kReply2}, {0}, {kFailed}},
    {"LateByteBeforeAnInputPoll", FORM_PER_INPUT, {{kLate}, {0x12, 0x34}, {0x56, 0x78}}, {1, 0},
     {0x1234, 0x5678}},
    {"LateByteBeforeTheStream", FORM_STREAM, {{kLate}, {0x00, 0x80, 0x40, 0xFF, 0x1B}, {0x00, 0x40, 0, 0, 0}},
     {1, 0}, {0x80C0, 0x4000}},
    {"LateByteBeforeTheTimingMask", FORM_TIMING, {{kLate}, {7}, {0x35, 0x00}}, {1}, {6}},
    {"LateByteBehindTheTimingMask", FORM_TIMING, {{7, kLate}, {0x35, 0x00}}, {0}, {6}},
    {"LateByteBeforeAStateRead", FORM_STATES, {{kLate}, {1, 0, 0x10, 0, 0, 0}, {2, 0, 0x20, 0, 0, 0}}, {1, 0},
     {1, 2}},
    {"LateByteBehindAStateReply", FORM_STATES, {Joined({1, 0, 0x10, 0, 0, 0}, {kLate}), {2, 0, 0x20, 0, 0, 0}}, {0},
     {kFailed}},
    {"LateByteBeforeTheSecondRequest", FORM_MULTI_INPUT, {kReply1, {kLate}, kReply2}, {0}, {0x5678}, 3, 3},
    {"LateByteBeforeAnInputSetUp", FORM_SET_UP, {{kLate}, {0x00, 0x00}, kReply1}, {1}, {0x1234}},
    {"LateByteBeforeAMonitorRead", FORM_MONITOR, MonitorReplies({8, kLate}), {0}, {0x1234}},
    // A reply that comes after it was given up (a silence), while the host
    // waits for the next: in identification, in the sensor reads after a
    // clock check, and in sampling.
    {"LateStatusBeforeTheNextRequest", FORM_MONITOR, {{}, {36}, {}, {0x12, 0x34}, {0, 0}, {0, 0}}, {0, 0},
     {kFailed, 0x1234}},
    {"LateSensorTypeBeforeTheNextRequest", FORM_MONITOR,
     {{36}, {0}, {2}, {}, {2}, {}, {0x12, 0x34}, {0, 0}, {0, 0}}, {0, 0}, {kFailed, 0x1234}},
    {"LateClockYearBeforeTheSensorReads", FORM_IDENTIFY, IdentifyReplies(), {0}, {0x1234}, 0, 0, {2, 0, 0}},
    {"LateInputReadingAfterItWasGivenUp", FORM_PER_INPUT, {{}, {0x12, 0x34}, {}, {0x56, 0x78}}, {0, 0},
     {kFailed, 0x5678}},
    {"LateReadingsAfterTheyWereGivenUp", FORM_MULTI_INPUT, {{}, kReply1, {}, kReply2}, {0, 0}, {kFailed, 0x5678}},
};

class ComExchange : public testing::TestWithParam<Row>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_res.LoadStrings());
        ASSERT_TRUE(m_db.Load());
        CxutBoxInfo info;
        info.m_hardware = GetParam().form == FORM_STATES ? BOX_TYPE_LUMIVASTA : BOX_TYPE_ZEMBROW;
        info.m_firmware = 1.5f;
        info.m_maxSensors = xutGetMaxSensors(info.m_hardware);
        Box().SetIdentity(info);
        Box().m_com.SetLink(&m_link);
        const Form form = GetParam().form;
        if (form == FORM_MULTI_INPUT || form == FORM_PER_INPUT || form == FORM_SET_UP) {
            Box().m_sensors[0].m_idCode = 2;
            Box().m_sensors[0].m_enable = true;
            Box().m_run.m_multiInput = form == FORM_MULTI_INPUT;
            Box().m_run.m_lastInput = GetParam().input;
        }
        // Read in a calibration other than its own, the input is set up.
        if (form == FORM_SET_UP) {
            Box().m_sensors[0].m_idType = 2;
            Box().m_sensors[0].m_calType = 3;
        }
        Box().Publish();
    }

    void TearDown() override { Box().m_com.SetLink(nullptr); }

    CxhwBox& Box() { return m_boxes.m_box; }

    // Read k of the row's form, as the box thread reads it.
    int Read(size_t k)
    {
        int values[CxhwBox::kInputs] = {};
        switch (GetParam().form) {
        case FORM_STREAM:
            if (k == 0) {
                m_boxes.StartSampling(0.02);
                return Box().StartPolling(values) && Box().m_run.m_fastPolling ? values[0] : kFailed;
            }
            return Box().Poll(values) ? values[0] : kFailed;
        case FORM_SET_UP:
            return (k == 0 ? Box().StartPolling(values) : Box().Poll(values)) ? values[0] : kFailed;
        case FORM_MONITOR:
        case FORM_IDENTIFY: {
            wxString stamp;
            int power = 0;
            const bool first = GetParam().form == FORM_IDENTIFY;
            return xhwComMonitor(Box(), first, stamp, power, values) ? values[0] : kFailed;
        }
        case FORM_TIMING:
        case FORM_STATES: {
            if (k == 0 && !Box().StartTiming())
                return kFailed;
            if (!Box().ReadTiming())
                return kFailed;
            CxutTimerStatus status;
            CxutTimerEvent events[4];
            if (Box().m_timing.Take(status, events, 4) == 0)
                return 0;
            return GetParam().form == FORM_TIMING ? int(events[0].Ticks) : events[0].States;
        }
        default:
            return Box().Poll(values) ? values[GetParam().input] : kFailed;
        }
    }

    // The row's link, which lets a chunk come as the host looks at the count
    // of what has come.
    class CtimedLink : public qvtest::ChunkLink
    {
    public:
        explicit CtimedLink(const Row& row) : ChunkLink(row.chunks), m_arrivalAtLook(row.arrivalAtLook) {}

        uint32_t GetRXCount() override
        {
            if (++m_looks == m_arrivalAtLook)
                Arrive();
            return ChunkLink::GetRXCount();
        }

    private:
        int m_arrivalAtLook;
        int m_looks = 0;
    };

    CgumResCore m_res;
    CxhwSenFile m_db;
    CxhwBoxes m_boxes;
    CtimedLink m_link{GetParam()};
};

// What the logger answers late never becomes part of a later reply: it goes
// before the next request, and a reply found with a byte behind it is no
// reply.
TEST_P(ComExchange, EveryReadingIsItsOwnRequestsReply)
{
    const Row& row = GetParam();
    std::vector<int> got;
    for (size_t k = 0; k < row.expected.size(); ++k) {
        for (int i = 0; i < row.arrivals[k]; ++i)
            ASSERT_TRUE(m_link.Arrive());
        got.push_back(Read(k));
        if (got.back() == kFailed && row.expected[k] != kFailed)
            break;
    }
    EXPECT_EQ(got, row.expected);
    if (!row.idCodes.empty()) {
        std::vector<int> codes;
        for (size_t i = 0; i < row.idCodes.size(); ++i)
            codes.push_back(Box().m_sensors[int(i)].m_idCode);
        EXPECT_EQ(codes, row.idCodes);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ComExchange, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

} // namespace
