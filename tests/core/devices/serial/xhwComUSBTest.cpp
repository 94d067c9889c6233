// Test label: threads
// A serial-family logger behind a serial-type USB interface: the driver
// finds the device on a simulated USB bus, hands it to the COM port and
// speaks the byte commands over counted reports.
#include "common/gumCommands.h"
#include "common/gumIds.h"
#include "common/gumResCore.h"
#include "emulators/emuSerialUSB.h"
#include "devices/box/xhwBox.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/manager/xhwBoxes.h"
#include "devices/serial/xhwComDriver.h"
#include "devices/manager/xhwLink.h"
#include "devices/sensors/xhwSenFile.h"
#include "support/testWait.h"
#include "transport/zxUSBSimHost.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr int kClock = 0xA1;

class ComDriverUsb : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_res.LoadStrings());
        ASSERT_TRUE(m_db.Load());
        m_logger->With([](CemuSerialLogger& logger) {
            logger.Config().boxType = 8;
            logger.Identity().id = 40;
            logger.Identity().version = "1.02";
            logger.Identity().switchReply = 1; // no output accessory
            logger.Memory()[kClock + 5] = 26;  // a year the checks accept
            logger.Identity().sensorCode[0] = 2;
            logger.Identity().sensorType[0] = 1;
        });
    }

    void TearDown() override { xhwResetLink(Box()); }

    CxhwBox& Box() { return m_boxes.m_box; }

    CgumResCore m_res;
    CxhwSenFile m_db;
    CzxUSBSimHost m_host;
    CzxUSBHostScope m_scope{m_host};
    std::shared_ptr<CemuSerialUSB> m_logger = std::make_shared<CemuSerialUSB>();
    CxhwBoxes m_boxes;
};

TEST_F(ComDriverUsb, LoggerIsFoundOpenedAndIdentified)
{
    m_host.Add(m_logger);
    ASSERT_TRUE(xhwOpenLink(Box(), BOX_LINK_USB, wxString(), nullptr));
    EXPECT_TRUE(Box().m_com.IsUSB());
    ASSERT_TRUE(xhwConnect(Box()));
    EXPECT_EQ(Box().m_info.m_hardware, 8);
    EXPECT_TRUE(Box().m_info.m_comIsPortUsb);
    EXPECT_EQ(Box().m_sensors[0].m_idCode, 2);
    EXPECT_EQ(Box().m_sensors[0].m_idType, 1);

    // Resetting the link lets the device go.
    xhwResetLink(Box());
    EXPECT_EQ(Box().m_com.GetUSBPort().GetDevice(), nullptr);
    EXPECT_FALSE(Box().m_com.IsOpen());
}

TEST_F(ComDriverUsb, NoSerialDeviceOnTheBus)
{
    EXPECT_FALSE(xhwOpenLink(Box(), BOX_LINK_USB, wxString(), nullptr));
    // A device of another kind is not taken for one.
    m_host.Add(std::make_shared<CzxUSBSimDevice>(0x3A7C, 0x0011));
    EXPECT_FALSE(xhwComOpen(Box(), BOX_LINK_USB, wxString(), nullptr));
    EXPECT_EQ(Box().m_com.GetUSBPort().GetDevice(), nullptr);
}

// A stop and a new start made while the box thread waits inside a poll of the
// old run: the box leaves the old run and starts the new one with its period
// (a short one, at which the logger streams its frames), and the new run's
// first reading is of the new run, not the old run's last.
TEST_F(ComDriverUsb, AStopAndAStartWhileThePollWaitsStartTheNewRun)
{
    // No sensor whose calibration would keep the logger from streaming.
    m_logger->With([](CemuSerialLogger& logger) {
        logger.Identity().sensorCode[0] = 0;
        logger.Identity().sensorType[0] = 0;
    });
    m_host.Add(m_logger);
    ASSERT_TRUE(m_boxes.StartThreads());
    m_boxes.Connect();
    ASSERT_TRUE(qvtest::WaitUntil([&] { return m_boxes.m_box.GetAckState() == BOX_STATE_MONITOR; }));
    m_boxes.StartSampling(5.0);
    ASSERT_TRUE(qvtest::WaitUntil([&] { return m_boxes.GetAckState() == BOXES_STATE_SAMPLING; }));

    // Type 8 reads its inputs in one request.
    m_logger->HoldNextReplyTo(0x1C);
    ASSERT_TRUE(qvtest::WaitUntil([&] { return m_logger->IsHoldingAReply(); }));
    m_logger->With([](CemuSerialLogger& logger) { logger.ClearReceived(); });
    m_boxes.StartSearch();
    m_boxes.StartSampling(0.02);
    m_logger->ReleaseHeld();

    ASSERT_TRUE(qvtest::WaitUntil([&] { return m_boxes.GetSampleCount() >= 6; }));
    int reading[6] = {};
    ASSERT_TRUE(m_boxes.GetSamples(reading, 6));
    EXPECT_EQ(reading[0], 0x80C0);
    bool started = false;
    m_logger->With([&](CemuSerialLogger& logger) {
        const std::vector<uint8_t>& got = logger.Received();
        const std::vector<uint8_t> stream{0x06, 0x86, 0x00, 0x27};
        started = std::search(got.begin(), got.end(), stream.begin(), stream.end()) != got.end();
    });
    EXPECT_TRUE(started);
    m_boxes.StopThreads();
}

// A search the logger leaves unanswered never publishes it without the
// sensors the failed check cleared, which a run on stopped readings would
// pair with: each description published as the box tells of a change holds
// the logger with its sensors, or no logger, as once every link has been
// tried in vain.
TEST_F(ComDriverUsb, AnUnansweredSearchNeverPublishesTheLoggerWithoutItsSensors)
{
    m_host.Add(m_logger);
    ASSERT_TRUE(m_boxes.StartThreads());
    m_boxes.Connect();
    ASSERT_TRUE(qvtest::WaitUntil([&] { return m_boxes.m_box.GetAckState() == BOX_STATE_MONITOR; }));
    // The search that follows a run: the logger answers its first step.
    m_boxes.StartSearch();
    ASSERT_TRUE(qvtest::WaitUntil([&] { return m_boxes.GetAckState() == BOXES_STATE_SEARCH; }));
    m_logger->With([](CemuSerialLogger& logger) { logger.Identity().answering = false; });
    // Posted by the box thread, which goes on only once the poster returns.
    std::mutex lock;
    std::vector<CxutBoxPublicInfo> told;
    gumSetCommandPoster([&](int id, int) {
        if (id != ID_EVT_BOX_CHANGED)
            return;
        CxutBoxPublicInfo info;
        m_boxes.GetPublicInfo(info);
        std::lock_guard<std::mutex> guard(lock);
        told.push_back(info);
    });
    m_boxes.StartSearch();
    const bool answered = qvtest::WaitUntil([&] { return m_boxes.GetAckState() == BOXES_STATE_SEARCH; });
    gumSetCommandPoster(nullptr);
    ASSERT_TRUE(answered);
    // Taken out, not held across the stop, whose own locks come after.
    std::vector<CxutBoxPublicInfo> taken;
    {
        std::lock_guard<std::mutex> guard(lock);
        taken.swap(told);
    }
    ASSERT_FALSE(taken.empty());
    for (const CxutBoxPublicInfo& info : taken) {
        if (info.m_info.m_hardware == BOX_TYPE_NONE)
            continue;
        EXPECT_EQ(info.m_info.m_hardware, 8);
        EXPECT_EQ(info.m_sensors[0].m_idCode, 2);
        EXPECT_EQ(info.m_sensors[0].m_idType, 1);
    }
    CxutBoxPublicInfo info;
    m_boxes.GetPublicInfo(info);
    EXPECT_EQ(info.m_info.m_hardware, BOX_TYPE_NONE) << "the logger is gone";
    m_boxes.StopThreads();
}

} // namespace
