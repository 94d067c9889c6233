// Test label: threads
// The logger search on the default options (the USB bus, then serial ports 1
// and 2) beside another program that holds a port, as a terminal program
// holds it: that port is left alone, and a port the search probes in vain
// gets back the settings it was found with.
#include "common/gumCommands.h"
#include "common/gumResCore.h"
#include "core/document/testLoggers.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/manager/xhwBoxes.h"
#include "devices/sensors/xhwSenFile.h"
#include "document/appOptions.h"
#include "emulators/emuPtyLogger.h"
#include "emulators/emuSerialPty.h"
#include "support/testEnvironment.h"
#include "support/testTerminal.h"
#include "support/testWait.h"
#include "transport/zxUSBSimHost.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr float kWaitSeconds = qvtest::kWaitBoundMs / 1000.0f;

struct SearchCase
{
    const char* name;
    // A logger on port 2, else a device there that answers nothing.
    bool loggerOnPort2;
};

void PrintTo(const SearchCase& c, std::ostream* out) { *out << c.name; }

class PortSearch : public testing::TestWithParam<SearchCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_res.LoadStrings());
        ASSERT_TRUE(m_db.Load());
        gumSetCommandPoster([](int, int) {});
        m_dir = qvtest::MakeTempDir("port-search");
        ::setenv("QUORVANTI_SERIAL_PREFIX", (m_dir + "/tty").c_str(), 1);
        ASSERT_TRUE(m_held.IsOpen());
        ASSERT_TRUE(m_silent.IsOpen());
        ASSERT_TRUE(m_logger.IsOpen());
        m_held.Configure([](CemuLoggerConfig& c) { c.answering = false; });
        m_silent.Configure([](CemuLoggerConfig& c) { c.answering = false; });
        m_logger.With([](CemuSerialLogger& l) { qvtest::SerialIdentity(l); });
        Plug(1, m_held.SlavePath());
        Plug(2, GetParam().loggerOnPort2 ? m_logger.SlavePath() : m_silent.SlavePath());
    }

    void TearDown() override
    {
        m_boxes.StopThreads();
        gumSetCommandPoster(nullptr);
        ::unsetenv("QUORVANTI_SERIAL_PREFIX");
    }

    void Plug(int port, const std::string& device)
    {
        ASSERT_EQ(::symlink(device.c_str(), (m_dir + "/tty" + std::to_string(port)).c_str()), 0);
    }

    CgumResCore m_res;
    CxhwSenFile m_db;
    CappOptions m_options;
    CzxUSBSimHost m_noUsb;
    CzxUSBHostScope m_usb{m_noUsb};
    std::string m_dir;
    CemuPtyLogger m_held;
    CemuPtyLogger m_silent;
    CemuSerialPty m_logger;
    CxhwBoxes m_boxes;
};

} // namespace

// Port 1 is held, under its lock, by another process that has set it up its
// own way: the search sends it nothing and leaves its settings as they were.
// Port 2 is free: a logger there is found; a device there that does not
// answer is probed, and its settings given back after each probe.
TEST_P(PortSearch, APortAnotherProgramHoldsIsLeftAlone)
{
    ASSERT_TRUE(qvtest::SetTerminalProgramSettings(m_held.SlaveFd()));
    ASSERT_TRUE(qvtest::SetTerminalProgramSettings(m_silent.SlaveFd()));
    const std::string heldSettings = qvtest::TerminalSettings(m_held.SlaveFd());
    const std::string silentSettings = qvtest::TerminalSettings(m_silent.SlaveFd());
    qvtest::CtestPortHolder holder(m_held.SlavePath());
    ASSERT_TRUE(holder.IsHolding());

    ASSERT_TRUE(m_boxes.StartThreads());
    m_boxes.Connect();
    CxutBoxPublicInfo info;
    if (GetParam().loggerOnPort2) {
        ASSERT_TRUE(m_boxes.m_box.WaitAckState(BOX_STATE_MONITOR, kWaitSeconds));
        m_boxes.GetPublicInfo(info);
        EXPECT_EQ(info.m_info.m_hardware, BOX_TYPE_ZEMBROW);
        int port = 0;
        wxString name;
        ASSERT_TRUE(m_boxes.GetLoggerLink(port, name));
        EXPECT_EQ(port, 2);
    } else {
        // Every link tried twice, and the search then given up.
        ASSERT_TRUE(qvtest::WaitUntil([this] { return m_boxes.GetRoundsEnded() >= m_boxes.GetAnswerBase() + 2; }));
        m_boxes.RequestIdle();
        ASSERT_TRUE(m_boxes.WaitAckState(BOXES_STATE_IDLE, kWaitSeconds));
        EXPECT_FALSE(m_silent.Received().empty()) << "the free port is probed";
        EXPECT_EQ(qvtest::TerminalSettings(m_silent.SlaveFd()), silentSettings);
        EXPECT_FALSE(qvtest::IsExclusive(m_silent.SlaveFd()));
    }
    EXPECT_TRUE(m_held.Received().empty());
    EXPECT_EQ(qvtest::TerminalSettings(m_held.SlaveFd()), heldSettings);
    EXPECT_FALSE(qvtest::IsExclusive(m_held.SlaveFd()));
}

INSTANTIATE_TEST_SUITE_P(Ports, PortSearch,
                         testing::Values(SearchCase{"NoLogger", false}, SearchCase{"LoggerOnTheOtherPort", true}),
                         [](const testing::TestParamInfo<SearchCase>& info) { return info.param.name; });
