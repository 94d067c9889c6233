// Test label: threads
#include "emulators/emuBTPeer.h"
#include "emulators/emuBTRemote.h"
#include "emulators/emuPtyLogger.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/identity/xutBoxInfo.h"
#include "devices/links/xutCom.h"
#include "support/testTimeOuts.h"
#include "support/testWait.h"
#include "transport/zxStopWatch.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <string>
#include <vector>

namespace {

// The emulated logger on the far side of a pseudo-terminal, opened by name
// as serial port 2 (no opening pause).
class XutComTest : public ::testing::Test
{
protected:
    // The emulator must be open first, because the port is opened by the path of its slave side. A
    // failed assertion here skips the test body.
    void SetUp() override
    {
        ASSERT_TRUE(m_emu.IsOpen());
        m_com.SetPort(2, m_emu.SlavePath());
        ASSERT_TRUE(m_com.Open());
    }
    void TearDown() override { m_com.Close(false); }

    // Starts a new exchange on the same link. The change works on the settings already there, so
    // whatever it leaves alone carries over from the Configure before; an empty change only clears
    // the traffic. The host's input is flushed and the emulator's record emptied after the change,
    // so that Sent() shows only what the test sends next.
    void Configure(const std::function<void(CemuLoggerConfig&)>& change)
    {
        m_emu.Configure(change);
        m_com.Flush();
        m_emu.ClearReceived();
    }

    // What the host sent since the last Configure, once it has all come.
    std::vector<uint8_t> Sent(size_t atLeast)
    {
        // The result of the wait is not looked at: if too few bytes come, the caller's comparison
        // with the expected bytes fails and shows what did arrive.
        m_emu.WaitReceived(atLeast);
        return m_emu.Received();
    }

    // Works on the time-outs for the whole life of the fixture. Tests that measure a time-out put
    // a StretchTimeOuts of factor 1 over it, so that the real limit applies.
    qvtest::StretchTimeOuts m_stretch;
    CemuPtyLogger m_emu;
    CxutCom m_com;
};

// A status reply is accepted in all four framings when its value is 36, 37 or 38 and nothing
// follows it. The neighbours 35 and 39 are refused even in a correct frame, and one extra byte
// spoils a good status.
TEST_F(XutComTest, StatusInEachFraming)
{
    const struct
    {
        int framing;
        uint8_t status;
        std::vector<uint8_t> trail;
        bool ok;
    } cases[] = {
        {CemuLoggerConfig::kPlain, 36, {}, true},
        {CemuLoggerConfig::kCrLf, 36, {}, true},
        {CemuLoggerConfig::kCrLfCrLf, 37, {}, true},
        {CemuLoggerConfig::kNulCrLf, 38, {}, true},
        {CemuLoggerConfig::kPlain, 36, {0x41}, false}, // something already behind it
        {CemuLoggerConfig::kCrLf, 37, {13}, false},
        {CemuLoggerConfig::kPlain, 39, {}, false},     // not a status
        {CemuLoggerConfig::kCrLf, 12, {}, false},
        {CemuLoggerConfig::kNulCrLf, 35, {}, false},
    };
    for (const auto& c : cases) {
        // Each case on a logger and link of its own: nothing of a broken
        // reply can reach the next case.
        CemuPtyLogger emu;
        ASSERT_TRUE(emu.IsOpen());
        emu.Configure([&c](CemuLoggerConfig& config) {
            config.framing = c.framing;
            config.status = c.status;
            config.statusTrail = c.trail;
        });
        CxutCom com;
        com.SetPort(2, emu.SlavePath());
        ASSERT_TRUE(com.Open());
        // Starts at -1 so that a failed request which still wrote a status would be noticed.
        int status = -1;
        EXPECT_EQ(com.RequestStatus(&status), c.ok) << c.framing << " " << int(c.status);
        EXPECT_EQ(status, c.ok ? int(c.status) : -1) << "a failed reply gives no status";
        com.Close(false);
    }

    // Silence: the first byte is awaited 0.3 s.
    Configure([](CemuLoggerConfig& c) { c.answering = false; });
    const qvtest::StretchTimeOuts limits(1); // the limit is what is checked
    CzxStopWatch watch;
    EXPECT_FALSE(m_com.RequestStatus(nullptr));
    // Only the lower bound is checked: a busy machine may take longer, but giving up earlier would
    // cut off a slow logger.
    EXPECT_GE(watch.Time(), 300);
}

// Each family from its ID byte and version text, with the failures.
TEST_F(XutComTest, IdentifiesEachFamilyByIdAndVersion)
{
    // The ID byte holds the family in its upper five bits and the revision in its lower three: 37
    // is family 4, revision 5. The version can decide the type within a family: ID 9 is type 3
    // with 1.99 but BOX_TYPE_PARDOVINE with 2.30. A usable version may still be incompatible, as
    // 2.49 is for ID 3, so ok and compatible are separate columns.
    const struct
    {
        uint8_t id;
        const char* version;
        bool ok;
        int type;
        const char* model;
        bool compatible;
    } cases[] = {
        {3, "1.50", true, BOX_TYPE_2, "", true},
        {3, "2.49", true, BOX_TYPE_2, "", false},
        {3, "0.99", false, BOX_TYPE_2, "", false},
        {9, "1.99", true, BOX_TYPE_3, "", true},
        {9, "1.29", true, BOX_TYPE_3, "", false},
        {9, "2.30", true, BOX_TYPE_PARDOVINE, "1000", true},
        {15, "2.29", true, BOX_TYPE_PARDOVINE, "1000", false},
        {9, "3.00", false, BOX_TYPE_PARDOVINE, "", false},
        {26, "1.30", true, BOX_TYPE_TUNDRANE, "", true},
        {26, "2.00", false, BOX_TYPE_TUNDRANE, "", false},
        {32, "1.30", true, BOX_TYPE_LUMIVASTA, "CX", true},
        {33, "1.29", true, BOX_TYPE_LUMIVASTA, "BX", false},
        {37, "1.50", true, BOX_TYPE_LUMIVASTA, "xx", true},
        {32, "0.00", false, BOX_TYPE_LUMIVASTA, "CX", false},
        {40, "0.00", true, BOX_TYPE_ZEMBROW, "SX", false},
        {47, "1.30", true, BOX_TYPE_ZEMBROW, "SX", true},
        {48, "1.99", true, BOX_TYPE_CINDRALLY, "", true},
        {48, "2.00", false, BOX_TYPE_CINDRALLY, "", false},
        {64, "1.30", true, BOX_TYPE_KESTILON, "", true},
        {68, "1.00", true, BOX_TYPE_KESTILON, "", false},
        {69, "1.30", true, BOX_TYPE_TUNDRANE2, "", true},
        {72, "1.30", true, BOX_TYPE_TUNDRANE2, "", true},
        {16, "1.30", false, BOX_TYPE_UNKNOWN, "", false},
        {80, "1.30", false, BOX_TYPE_UNKNOWN, "", false},
        {255, "1.30", false, BOX_TYPE_UNKNOWN, "", false},
    };
    for (const auto& c : cases) {
        Configure([&c](CemuLoggerConfig& config) {
            config.id = c.id;
            config.version = c.version;
            // The first families are probed for an accessory and fail if nothing answers, so a
            // reply is needed. It must not be 0, which would set m_varnok.
            config.switchReply = 1;
        });
        CxutBoxInfo info;
        info.m_changed = false;
        const bool ok = m_com.ReadBoxInfo(info, false, false, 0);
        const std::string label = std::to_string(c.id) + " " + c.version;
        EXPECT_EQ(ok, c.ok) << label;
        // Checked for failed cases too: with ID 3 and version 0.99 the call fails, yet the type
        // found from the ID stays in the record.
        EXPECT_EQ(info.m_hardware, c.type) << label;
        EXPECT_EQ(info.m_model, c.model) << label;
        EXPECT_EQ(info.m_compatible, c.compatible) << label;
        EXPECT_EQ(info.m_maxSensors, xutGetMaxSensors(c.type)) << label;
        EXPECT_EQ(info.m_bootstrapFamily, c.id / 8) << label;
        EXPECT_EQ(info.m_bootstrapRevision, c.id % 8) << label;
        EXPECT_FALSE(info.m_bootstrapFlag) << label;
        EXPECT_FALSE(info.m_varnok) << label;
        EXPECT_FALSE(info.m_changed) << "identification leaves the change mark alone";
        if (c.ok) {
            // Drops the point, so "1.50" becomes 150. This relies on a one-digit major version.
            // Whole hundredths avoid comparing a float with a decimal text.
            const int hundredths = std::stoi(std::string(c.version).erase(1, 1));
            EXPECT_EQ(xhwFirmwareHundredths(info.m_firmware), hundredths) << label;
        }
    }
}

TEST_F(XutComTest, EmulatorPresetsIdentifyAsTheirTypes)
{
    for (int type : {2, 3, 4, 5, 6, 8, 9, 10, 12}) {
        // Replaces the whole configuration, so that no setting of the type before is left in the
        // next one.
        Configure([type](CemuLoggerConfig& c) { c = CemuLoggerConfig::ForBoxType(type); });
        CxutBoxInfo info;
        EXPECT_TRUE(m_com.ReadBoxInfo(info, false, false, 0)) << type;
        EXPECT_EQ(info.m_hardware, type);
        EXPECT_TRUE(info.m_compatible) << type;
        EXPECT_FALSE(info.m_varnok) << type;
    }
}

// The first five texts have the full four characters, so the read completes and it is the form
// that is refused: a comma for the point, a point in the wrong place, or something other than a
// digit. The ID 26 alone would be accepted.
TEST_F(XutComTest, MalformedVersionTextsFailIdentification)
{
    for (const char* version : {"1,30", "130.", "a.30", "1.3x", " .30"}) {
        Configure([version](CemuLoggerConfig& c) {
            c.id = 26;
            c.version = version;
        });
        CxutBoxInfo info;
        EXPECT_FALSE(m_com.ReadBoxInfo(info, false, false, 0)) << version;
        // Differs from a well-formed version out of range, which fails but leaves the type set:
        // here no type is entered at all.
        EXPECT_EQ(info.m_hardware, 0) << version;
    }
    // Three characters only: the version read times out after 1 s.
    Configure([](CemuLoggerConfig& c) { c.version = "1.3"; });
    CxutBoxInfo info;
    const qvtest::StretchTimeOuts limits(1); // the limit is what is checked
    CzxStopWatch watch;
    EXPECT_FALSE(m_com.ReadBoxInfo(info, false, false, 0));
    // A short text cannot be told from a slow one, so the read has to use up its full second
    // before it fails.
    EXPECT_GE(watch.Time(), 1000);
}

// With status 38 and an ID from the loader, identification takes a short path: two requests, then
// family and type from the loader's ID. 37 gives 37 / 8 = 4 and 37 % 8 = 5, the same type as that
// ID gives in ordinary operation. Firmware stays 0 and the logger counts as not compatible, as no
// version is asked for.
TEST_F(XutComTest, BootstrapLoaderGivesItsIdOnly)
{
    // The loader's extra byte may be there or not; both must lead to the same result.
    for (int extra : {0x99, -1}) {
        Configure([extra](CemuLoggerConfig& c) {
            c.status = 38;
            c.bootExtra = extra;
            c.bootId = 37;
            c.id = 9; // the ordinary ID must not be asked for
            // A probe would be answered with 0 and set m_varnok, so the false checked below also
            // shows that none was made.
            c.switchReply = 0;
        });
        CxutBoxInfo info;
        // A leftover model name, to show that the short path clears it instead of leaving the name
        // from an earlier logger.
        info.m_model = "old";
        ASSERT_TRUE(m_com.ReadBoxInfo(info, false, false, 0)) << extra;
        EXPECT_TRUE(info.m_bootstrapFlag);
        EXPECT_EQ(info.m_hardware, BOX_TYPE_LUMIVASTA);
        EXPECT_EQ(info.m_maxSensors, 6);
        EXPECT_EQ(info.m_bootstrapFamily, 4);
        EXPECT_EQ(info.m_bootstrapRevision, 5);
        EXPECT_EQ(info.m_firmware, 0.0f);
        EXPECT_FALSE(info.m_compatible);
        EXPECT_TRUE(info.m_model.empty());
        EXPECT_FALSE(info.m_varnok);
        // No accessory probe and no flag request.
        EXPECT_EQ(Sent(2), (std::vector<uint8_t>{LOGGER_CMD_STATUS, LOGGER_CMD_GET_BOOT_ID}));
    }
    // A loader that gives no ID fails after its 1.9 s.
    Configure([](CemuLoggerConfig& c) {
        c.status = 38;
        c.bootExtra = 0x99;
        c.bootId = -1;
    });
    CxutBoxInfo info;
    const qvtest::StretchTimeOuts limits(1); // the limit is what is checked
    CzxStopWatch watch;
    EXPECT_FALSE(m_com.ReadBoxInfo(info, false, false, 0));
    EXPECT_GE(watch.Time(), 1900);
}

TEST(XutComSwitch, MaskToSwitchByte)
{
    // The byte is active low. Mask bits 0 to 2 each clear the same bit of 0xFF, so 3 gives 0xFC.
    // Mask bit 3 clears bits 3 and 4 together, so 8 gives 0xE7 and 9 gives 0xE6. Higher mask bits
    // change nothing, as 0x1F gives the same as 15, and -1 counts as no switch rather than as all
    // bits set.
    const struct
    {
        int mask;
        uint8_t byte;
    } cases[] = {{0, 0xFF}, {3, 0xFC}, {7, 0xF8}, {8, 0xE7}, {9, 0xE6}, {15, 0xE0}, {0x1F, 0xE0}, {-1, 0xFF}};
    for (const auto& c : cases)
        EXPECT_EQ(xutComSwitchByte(c.mask), c.byte) << c.mask;
}

TEST_F(XutComTest, AccessoryProbeOfTheFirstFamilies)
{
    // A reply of 0 sets varnok, another value leaves it false without failing, and silence fails
    // the identification. In the last row the emulator would answer 0, but the probe is never
    // sent, so varnok stays false.
    const struct
    {
        uint8_t id;
        const char* version;
        int reply;
        bool ok;
        bool varnok;
        bool probed;
    } cases[] = {
        {3, "1.50", 0, true, true, true},       // type 2, accessory answers
        {3, "1.50", 5, true, false, true},      // something else answers
        {3, "1.50", -1, false, false, true},    // nothing answers
        {9, "1.30", 0, true, true, true},       // type 3
        {9, "2.30", 0, true, true, true},       // type 4
        {26, "1.30", 0, true, false, false},    // type 5 has none
    };
    for (const auto& c : cases) {
        Configure([&c](CemuLoggerConfig& config) {
            config.id = c.id;
            config.version = c.version;
            config.switchReply = c.reply;
        });
        CxutBoxInfo info;
        const std::string label = std::to_string(c.id) + " " + std::to_string(c.reply);
        // The last argument is the switch mask of the probe: 9 becomes the 0xE6 that ends the
        // expected bytes.
        EXPECT_EQ(m_com.ReadBoxInfo(info, false, false, 9), c.ok) << label;
        EXPECT_EQ(info.m_varnok, c.varnok) << label;
        std::vector<uint8_t> expected = {LOGGER_CMD_STATUS, LOGGER_CMD_GET_ID, LOGGER_CMD_GET_VERSION};
        if (c.probed)
            expected.insert(expected.end(), {0x17, 0x40, 0xE6});
        EXPECT_EQ(Sent(expected.size()), expected) << label;
    }

    Configure([](CemuLoggerConfig& c) { c.switchReply = 0; });
    // Sent directly, the switch command does not depend on the type: the logger identified last is
    // of type 5, which gets no probe. The result is the reply byte itself, or -1 when none comes.
    EXPECT_EQ(m_com.SendSwitch(8), 0);
    EXPECT_EQ(Sent(3), (std::vector<uint8_t>{0x17, 0x40, 0xE7}));
    Configure([](CemuLoggerConfig& c) { c.switchReply = -1; });
    EXPECT_EQ(m_com.SendSwitch(3), -1);
}

TEST_F(XutComTest, BusyFlagOfZembrowAndLumivasta)
{
    // Bit 0x08 means busy, and bits 0x01 and 0x02 are the two ready bits. Busy ends the matter at
    // once: version 1.05 with 0x08 is not reset although neither ready bit is set. In the row that
    // starts with 0x00 the reset sends 14 and 1, and then there is one request 9 for each scripted
    // reply: 0x00 and 0x01 are not enough, 0x03 ends the wait. No reply to the first flag request
    // is a failure, but no reply after a reset is not.
    const struct
    {
        uint8_t id;
        const char* version;
        int flags;
        std::vector<int> afterReset;
        bool ok;
        bool busy;
        std::vector<uint8_t> flagBytes; // what follows the version request
    } cases[] = {
        {40, "1.30", 0x08, {}, true, true, {9}},
        {40, "1.30", 0x03, {}, true, false, {9}},
        {40, "1.30", -1, {}, false, false, {9}},
        {32, "1.04", 0x08, {}, true, false, {}},   // no flag request in 1.00 to 1.04
        {32, "1.05", 0x08, {}, true, true, {9}},
        {32, "0.99", 0x01, {}, true, false, {9}},
        {32, "1.30", -1, {}, false, false, {9}},
        // Not ready: reset, then asked until both ready bits are set.
        {32, "1.30", 0x00, {0x00, 0x01, 0x03}, true, false, {9, 14, 1, 9, 9, 9}},
        // A flag reply that never comes after the reset ends the wait well.
        {32, "1.30", 0x02, {-1}, true, false, {9, 14, 1, 9}},
    };
    for (const auto& c : cases) {
        Configure([&c](CemuLoggerConfig& config) {
            config.id = c.id;
            config.version = c.version;
            config.flags = c.flags;
            config.flagsAfterReset = c.afterReset;
        });
        CxutBoxInfo info;
        const std::string label = std::to_string(c.id) + " " + c.version + " " + std::to_string(c.flags);
        EXPECT_EQ(m_com.ReadBoxInfo(info, false, false, 0), c.ok) << label;
        EXPECT_EQ(info.m_loggerBusy, c.busy) << label;
        std::vector<uint8_t> expected = {LOGGER_CMD_STATUS, LOGGER_CMD_GET_ID, LOGGER_CMD_GET_VERSION};
        expected.insert(expected.end(), c.flagBytes.begin(), c.flagBytes.end());
        // The whole byte sequence is compared, so a reset too many or a flag request to a version
        // that must not get one fails here even when the result is right.
        EXPECT_EQ(Sent(expected.size()), expected) << label;
    }
}

TEST_F(XutComTest, LumivastaThatNeverGetsReadyIsWaitedForWithinABound)
{
    Configure([](CemuLoggerConfig& c) {
        c.id = 32;
        c.version = "1.30";
        c.flags = 0x00;
        c.flagsAfterReset = {0x01}; // answers at once, one ready bit only
    });
    CxutBoxInfo info;
    const qvtest::StretchTimeOuts limits(1); // the limit is what is checked
    CzxStopWatch watch;
    // Running out of time is no failure: after at least 5 s of incomplete ready bits the logger
    // still counts as identified, and as not busy.
    EXPECT_TRUE(m_com.ReadBoxInfo(info, false, false, 0));
    EXPECT_GE(watch.Time(), 5000);
    EXPECT_FALSE(info.m_loggerBusy);
}

TEST_F(XutComTest, SensorIdentitiesOfUpToSixInputs)
{
    Configure([](CemuLoggerConfig& c) {
        for (int i = 0; i < 6; ++i) {
            c.sensorCode[i] = uint8_t(10 + i);
            c.sensorType[i] = uint8_t(20 + i);
        }
    });
    int32_t codes[6];
    int32_t types[6];
    // A count of 8 is cut to the six inputs there are; the arrays have room for no more. Each
    // input costs a request of two bytes, 4 and the input's index, which makes the 12 bytes
    // expected below.
    ASSERT_TRUE(m_com.ReadSensorIds(8, codes, types));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(codes[i], 10 + i);
        EXPECT_EQ(types[i], 20 + i);
    }
    EXPECT_EQ(Sent(12), (std::vector<uint8_t>{4, 0, 4, 1, 4, 2, 4, 3, 4, 4, 4, 5}));

    // Keeps the sensor codes set above and only empties the record of requests, which the last
    // check of this test counts from here.
    Configure([](CemuLoggerConfig&) {});
    ASSERT_TRUE(m_com.ReadSensorIds(2, codes, types));
    EXPECT_EQ(codes[1], 11);
    // Held 12 after the first read, so the zero shows that inputs beyond the count are cleared and
    // not left as they were.
    EXPECT_EQ(codes[2], 0) << "inputs beyond the count are zero";
    ASSERT_TRUE(m_com.ReadSensorIds(0, codes, types));
    EXPECT_EQ(codes[0], 0);

    int32_t code = -1;
    int32_t type = -1;
    // Inputs outside 0 to count - 1 succeed with zeros: -1 and 6 lie outside the six inputs, 3 is
    // just past the count of 3.
    for (int input : {-1, 6, 3}) {
        EXPECT_TRUE(m_com.ReadSensorId(input, 3, code, type)) << input;
        EXPECT_EQ(code, 0) << input;
        EXPECT_EQ(type, 0) << input;
    }
    EXPECT_TRUE(m_com.ReadSensorId(2, 3, code, type));
    EXPECT_EQ(code, 12);
    EXPECT_EQ(type, 22);
    // Two requests from the read of two inputs and one for input 2. The read with count 0 and the
    // three inputs out of range sent nothing.
    EXPECT_EQ(Sent(6), (std::vector<uint8_t>{4, 0, 4, 1, 4, 2}));
}

TEST_F(XutComTest, SensorRequestWithoutAnswerFailsAndZeroesThatInput)
{
    Configure([](CemuLoggerConfig& c) {
        for (int i = 0; i < 6; ++i)
            c.sensorCode[i] = c.sensorType[i] = uint8_t(30 + i);
        // Inputs 0 and 1 answer, the others stay silent.
        c.sensorInputs = 2;
    });
    // Filled with -1 so that the zeros below must have been written by the call.
    int32_t codes[6] = {-1, -1, -1, -1, -1, -1};
    int32_t types[6] = {-1, -1, -1, -1, -1, -1};
    const qvtest::StretchTimeOuts limits(1); // the limit is what is checked
    CzxStopWatch watch;
    EXPECT_FALSE(m_com.ReadSensorIds(6, codes, types));
    EXPECT_GE(watch.Time(), 1100);
    // What was read before the failure is kept, so a false result does not mean that the arrays
    // are empty.
    EXPECT_EQ(codes[0], 30);
    EXPECT_EQ(codes[1], 31);
    for (int i = 2; i < 6; ++i) {
        EXPECT_EQ(codes[i], 0) << i;
        EXPECT_EQ(types[i], 0) << i;
    }
    int32_t code = -1;
    int32_t type = -1;
    // Input 4 lies within the count of 6, so it is asked and its silence is a failure, unlike an
    // input out of range, which succeeds with zeros.
    EXPECT_FALSE(m_com.ReadSensorId(4, 6, code, type));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(type, 0);
}

TEST_F(XutComTest, DrainDiscardsWhatIsLeft)
{
    Configure([](CemuLoggerConfig&) {});
    ASSERT_TRUE(m_emu.Send({1, 2, 3, 4, 5}));
    // The bytes cross the pseudo-terminal in their own time. Draining before they have arrived
    // would leave them to turn up afterwards.
    ASSERT_TRUE(qvtest::WaitUntil([&] { return m_com.GetRXCount() >= 5; }));
    ASSERT_EQ(m_com.GetRXCount(), 5u);
    EXPECT_TRUE(m_com.DrainInput(false));
    EXPECT_EQ(m_com.GetRXCount(), 0u);
    const qvtest::StretchTimeOuts limits(1); // the limit is what is checked
    CzxStopWatch watch;
    // With true the drain also waits for silence, so it takes 0.3 s even when there is nothing to
    // discard.
    EXPECT_TRUE(m_com.DrainInput(true));
    EXPECT_GE(watch.Time(), 300);
}

TEST_F(XutComTest, LoggerThatNeverStopsSendingIsDrainedWithinItsBound)
{
    Configure([](CemuLoggerConfig&) {});
    m_emu.SetChattering(true);
    // A backlog first, so that a busy machine's pauses leave no gap.
    ASSERT_TRUE(qvtest::WaitUntil([&] { return m_com.GetRXCount() >= 8192; }));
    const qvtest::StretchTimeOuts limits(1); // the limit is what is checked
    CzxStopWatch watch;
    // The silence never comes, so the drain gives up after 3 s and says so with false; without
    // that bound it would never return.
    EXPECT_FALSE(m_com.DrainInput(true));
    EXPECT_GE(watch.Time(), 3000);

    // Identification goes on after the drain gives up, and fails on the
    // bytes that still come: a chattered byte may pass for the status, and
    // then the ID's reply fails.
    m_emu.ClearReceived();
    CxutBoxInfo info;
    watch.Start(0);
    EXPECT_FALSE(m_com.ReadBoxInfo(info, true, true, 0));
    // The drain inside the identification uses up its 3 s again before the first request goes out.
    EXPECT_GE(watch.Time(), 3000);
    // The emulator may still be busy with the flood in front of the request:
    // quieten the logger, then look at what reached it.
    m_emu.SetChattering(false);
    const std::vector<uint8_t> sent = Sent(1);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], LOGGER_CMD_STATUS);
    // The status request and at most the ID request. A third byte would mean that identification
    // went on after a reply it should have refused.
    EXPECT_LE(sent.size(), 2u);
}

TEST_F(XutComTest, DrainThenIdentifyALoggerThatStopped)
{
    Configure([](CemuLoggerConfig& c) {
        c.id = 40;
        c.version = "1.30";
        // The value may be 0, but there must be a flag reply: this family fails identification
        // without one.
        c.flags = 0;
    });
    ASSERT_TRUE(m_emu.Send(std::vector<uint8_t>(50, 0x55)));
    // All 50 stale bytes must be waiting before the call. They are what its drain has to remove,
    // as the first of them would otherwise be read as the status.
    ASSERT_TRUE(qvtest::WaitUntil([&] { return m_com.GetRXCount() >= 50; }));
    CxutBoxInfo info;
    ASSERT_TRUE(m_com.ReadBoxInfo(info, true, false, 0));
    EXPECT_EQ(info.m_hardware, BOX_TYPE_ZEMBROW);
    EXPECT_EQ(info.m_model, "SX");
}

// The same identification over a simulated RFCOMM link: the box thread's
// work on a thread of its own while this one serves the link's main-thread part.
TEST(XutComBluetooth, IdentifiesOverRfcomm)
{
    // Held here as well as by the installed peer, so that what was written can still be read after
    // Uninstall.
    auto remote = std::make_shared<CemuBTRemote>();
    CemuBTPeer::Install(remote);
    remote->Configure([](CemuBTRemote::Setup& s) { s.answering = true; });
    remote->ConfigureLogger([](CemuLoggerConfig& c) {
        c = CemuLoggerConfig::ForBoxType(BOX_TYPE_ZEMBROW);
        c.flags = 0x08;
    });
    CxutCom com;
    // No poster is set, so nothing calls for the main-thread part of the link; the loop below
    // serves it instead.
    com.GetBTDevice().SetPoster(nullptr);
    com.SetPort(zxCOM_RFCOMM, "00-1a-7d-da-71-13");
    CxutBoxInfo info;
    // Tells the serving loop when to stop. The plain ok and info need no lock, because they are
    // read only after the join.
    std::atomic<bool> done{false};
    bool ok = false;
    std::thread box([&] {
        ok = com.Open() && com.ReadBoxInfo(info, true, true, 0);
        // Closing comes before done is set, so that this thread still serves the link while it
        // closes.
        com.Close(false);
        done = true;
    });
    // This thread serves the link until the box thread's work is done.
    EXPECT_TRUE(qvtest::WaitUntil([&] {
        // Must be called over and over while the box thread works: its link requests are carried
        // out here, and opening would otherwise wait for them in vain.
        com.GetBTDevice().ServiceRequests();
        return done.load();
    }));
    box.join();
    CemuBTPeer::Uninstall();
    EXPECT_TRUE(ok);
    EXPECT_EQ(info.m_hardware, BOX_TYPE_ZEMBROW);
    EXPECT_EQ(info.m_model, "SX");
    EXPECT_TRUE(info.m_loggerBusy);
    EXPECT_FALSE(info.m_comIsPortSlow) << "the caller marks the link";
    // Status, ID, version and flag requests, the same sequence as on the serial link, with no
    // reset since the logger reported busy.
    EXPECT_EQ(remote->Written(), (std::vector<uint8_t>{13, 1, 2, 9}));
}

} // namespace
