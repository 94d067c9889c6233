// Test label: threads
// The hand-over of box types 10 and 12 to their USB boot loader for a
// system installation, against the emulated logger on a simulated USB bus.
#include "common/gumResCore.h"
#include "emulators/emuBootLoader.h"
#include "emulators/emuXLoggerFar.h"
#include "devices/box/xhwBox.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/manager/xhwBoxes.h"
#include "devices/command/xhwKestilonDriver.h"
#include "devices/manager/xhwLink.h"
#include "devices/sensors/xhwSenFile.h"
#include "devices/identity/xhwUSBDeviceV.h"
#include "devices/identity/xhwSystemImage.h"
#include "core/devices/install/xhwSystemTestFiles.h"
#include "devices/install/xutXLFlash.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Holds both ends of the link: the box under test and the emulated logger with its boot loader. A
// test connects, clears or sets the install result, calls the driver, and then looks at the box,
// the bus and the bytes received.
class KestilonBoot : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_res.LoadStrings());
        ASSERT_TRUE(m_db.Load());
    }

    // Runs before the members are destroyed, so the link is reset while the emulated logger still
    // exists.
    void TearDown() override { xhwResetLink(Box()); }

    // Opens the link and identifies the logger, for either kind of link. An ASSERT that fails here
    // leaves this helper, and the test body still goes on.
    void Connect(bool usb)
    {
        m_far = std::make_unique<CemuXLoggerFar>(usb);
        if (usb) {
            // The boot loader comes on the bus once the logger restarts.
            m_bootLoader = std::make_shared<CemuBootLoader>(0x3A7C, 0x0011);
            // Taken off the bus before it is added to the host, so that a scan before the restart
            // does not find it.
            m_bootLoader->Unplug();
            m_far->Host().Add(m_bootLoader);
            m_far->Device().SetBootLoader(m_bootLoader);
        }
        ASSERT_TRUE(xhwKestilonOpen(Box(), usb ? BOX_LINK_USB : BOX_LINK_BTLE, wxString(), nullptr));
        ASSERT_TRUE(xhwKestilonIdentify(Box(), false, false));
        // Forgets the bytes of the opening exchange, so Sent shows what the test itself caused.
        m_far->With([](CemuXLogger& logger) { logger.ClearReceived(); });
    }

    // Copies the bytes received since Connect. Reading does not clear them, so a later call
    // returns the earlier bytes again.
    std::vector<uint8_t> Sent()
    {
        std::vector<uint8_t> sent;
        m_far->With([&](CemuXLogger& logger) { sent = logger.Received(); });
        return sent;
    }

    CxhwBox& Box() { return m_boxes.m_box; }

    CtestSystemFolder m_system;
    CgumResCore m_res;
    CxhwSenFile m_db;
    std::unique_ptr<CemuXLoggerFar> m_far;
    std::shared_ptr<CemuBootLoader> m_bootLoader;
    CxhwBoxes m_boxes;
};

TEST_F(KestilonBoot, RestartsTheLoggerInItsBootLoaderAndLetsTheDeviceGo)
{
    Connect(true);
    ASSERT_TRUE(xhwKestilonRestartInBootLoader(Box()));
    // One output report: the command, padded.
    std::vector<uint8_t> report(64, 0);
    report[0] = 'F';
    EXPECT_EQ(Sent(), report);
    EXPECT_FALSE(Box().m_xlogger.IsOpen());
    // The port object remains after closing but must hold no device, or the installer could not
    // have the bus to itself.
    EXPECT_EQ(Box().m_xlogger.GetUSBPort()->GetDevice(), nullptr);
    // Only the boot loader is left on the bus, free for its installer.
    CxhwUSBDeviceV list;
    list.ScanAll();
    EXPECT_EQ(list.CountCommandDevices(), 0);
    EXPECT_EQ(list.CountBootLoaders(), 1);
}

TEST_F(KestilonBoot, NeedsAReadyUsbLink)
{
    // Over Bluetooth LE nothing is sent and the cable is asked for.
    Connect(false);
    // Starts from the opposite result, so the refusal must have been written by the call. This is
    // set again before each further call.
    Box().m_install.m_result = SYSTEM_RESULT_DONE;
    EXPECT_FALSE(xhwKestilonRestartInBootLoader(Box()));
    EXPECT_EQ(Box().m_install.m_result, SYSTEM_RESULT_NEEDS_USB);
    Box().m_install.m_result = SYSTEM_RESULT_DONE;
    xhwKestilonInstallSystem(Box());
    EXPECT_EQ(Box().m_install.m_result, SYSTEM_RESULT_NEEDS_USB);
    EXPECT_TRUE(Box().m_xlogger.IsOpen()) << "the link stays";
    const std::vector<uint8_t> sent = Sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), uint8_t('F')), 0);

    // A USB logger whose link has closed.
    xhwResetLink(Box());
    m_far.reset();
    Connect(true);
    // The cable is in place but the link is closed, which counts the same as having no USB link.
    // The logger must not restart, so it stays plugged.
    Box().m_xlogger.Close();
    Box().m_install.m_result = SYSTEM_RESULT_DONE;
    EXPECT_FALSE(xhwKestilonRestartInBootLoader(Box()));
    EXPECT_EQ(Box().m_install.m_result, SYSTEM_RESULT_NEEDS_USB);
    EXPECT_TRUE(m_far->Device().IsPlugged());
}

TEST_F(KestilonBoot, TheBootLoaderInstallsTheFirmwareOnceTheLoggerHasRestarted)
{
    std::vector<uint8_t> code;
    for (int i = 0; i < 16; ++i)
        code.push_back(uint8_t(0x40 + i));
    // Intel HEX records: type 4 sets the upper address half to zero, type 0 puts the 16 bytes 0x40
    // to 0x4F at 0x20, and the end record closes the file.
    m_system.WriteText("Kestilon.hex", {HexRecord(4, 0, {0x00, 0x00}), HexRecord(0, 0x20, code), HexEnd()});
    Connect(true);
    Box().SetState(BOX_STATE_CONNECT);
    // A failure result goes in first, so SYSTEM_RESULT_DONE can't be left over from an earlier
    // step.
    Box().m_install.m_result = SYSTEM_RESULT_NO_ANSWER;
    EXPECT_TRUE(xhwKestilonInstallSystem(Box()));
    EXPECT_EQ(Box().m_install.m_result, SYSTEM_RESULT_DONE);
    for (uint32_t a = 0; a < 16; ++a)
        EXPECT_EQ(m_bootLoader->ByteAt(0x20 + a), 0x40 + int(a)) << a;
    EXPECT_EQ(m_bootLoader->Count(BOOT_CMD_RESET), 1);
}

// The file is read before the logger is touched: one that cannot be given
// leaves the logger running on its link, nothing sent.
TEST_F(KestilonBoot, AFirmwareFileThatCannotBeGivenSendsTheLoggerNothing)
{
    // The bad line announces four data bytes but has one after its type. The cut file has whole
    // records but no end record, so it must be refused although each line reads well.
    const struct
    {
        const char* name;
        std::vector<std::string> lines; // none: no file
        int result;
    } cases[] = {
        {"missing", {}, SYSTEM_RESULT_FILE_MISSING},
        {"bad line", {HexRecord(0, 0x20, {1, 2}), ":0400200001"}, SYSTEM_RESULT_FILE_CORRUPT},
        {"no data", {HexRecord(4, 0, {0x00, 0x00}), HexEnd()}, SYSTEM_RESULT_FILE_CORRUPT},
        {"cut at a line's end", {HexRecord(4, 0, {0x00, 0x00}), HexRecord(0, 0x20, std::vector<uint8_t>(16, 0x40))},
         SYSTEM_RESULT_FILE_CORRUPT},
    };
    // One connection serves all the cases, because a refused file leaves the link open and the
    // logger running for the next.
    Connect(true);
    Box().SetState(BOX_STATE_CONNECT);
    for (const auto& c : cases) {
        // The case without a file has to come first, since a file written here stays for the cases
        // after it.
        if (!c.lines.empty())
            m_system.WriteText("Kestilon.hex", c.lines);
        Box().m_install.m_result = SYSTEM_RESULT_DONE;
        EXPECT_FALSE(xhwKestilonInstallSystem(Box())) << c.name;
        EXPECT_EQ(Box().m_install.m_result, c.result) << c.name;
        // The name is filled in even when the file is missing, so the user can be told which one
        // is needed.
        EXPECT_EQ(Box().m_install.m_fileName.GetFullName(), "Kestilon.hex") << c.name;
        EXPECT_TRUE(Sent().empty()) << c.name;
        EXPECT_TRUE(Box().m_xlogger.IsOpen()) << c.name;
        EXPECT_TRUE(m_far->Device().IsPlugged()) << c.name;
        // A boot loader on the bus would mean that the logger had restarted.
        EXPECT_FALSE(m_bootLoader->IsPlugged()) << c.name;
    }
}

TEST_F(KestilonBoot, ALoggerWhoseBootLoaderNeverComesIsReportedLost)
{
    m_system.WriteText("Kestilon.hex", {HexRecord(0, 0x20, {1, 2}), HexEnd()});
    Connect(true);
    // The file is good and the link is ready, so the install gets as far as the restart. With no
    // boot loader to plug in, the wait ends without an answer.
    m_far->Device().SetBootLoader(nullptr);
    Box().SetState(BOX_STATE_CONNECT);
    EXPECT_FALSE(xhwKestilonInstallSystem(Box()));
    EXPECT_EQ(Box().m_install.m_result, SYSTEM_RESULT_NO_ANSWER);
}

} // namespace
