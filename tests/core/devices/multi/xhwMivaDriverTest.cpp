// Test label: threads
#include "devices/box/xhwBox.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/manager/xhwBoxes.h"
#include "devices/manager/xhwLink.h"
#include "devices/multi/xhwMivaDriver.h"
#include "devices/identity/xhwUSBDeviceV.h"
#include "core/devices/sensors/xutSmartBlock.h"
#include "devices/links/xutPktCombo.h"
#include "core/devices/links/xutPktSimDevice.h"
#include "emulators/emuPktUSBDevice.h"
#include "support/testWait.h"
#include "transport/zxUSBSimHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using qvtest::SimPktDevice;
using qvtest::OneSlotBlock;

// Runs the driver on simulated packet devices with no USB bus: the box takes its devices from
// m_source, which SetUp hands over before a test connects.
class MivaDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_box.GetPktCombo().SetDefinitions(m_defs.get());
        xhwMivaSetDeviceSource(m_box, &m_source);
    }
    // Also runs after the test whose connect fails, so closing has to cope with a box that has no
    // logger.
    void TearDown() override { xhwMivaClose(m_box); }

    bool Connect(std::vector<SimPktDevice*> devices)
    {
        for (SimPktDevice* d : devices)
            m_source.Plug(d);
        // Left empty on purpose: the devices come from the source, not from a USB scan.
        CxhwUSBDeviceV list;
        return xhwMivaConnect(m_box, list);
    }

    // The box is given pointers to m_defs and m_source, so both stand before m_boxes and are
    // destroyed after it. m_box refers into m_boxes and must follow it.
    std::unique_ptr<CxutSmartSenDefs> m_defs = std::make_unique<CxutSmartSenDefs>();
    qvtest::SimPktSource m_source;
    CxhwBoxes m_boxes;
    CxhwBox& m_box = m_boxes.m_box;
};

TEST_F(MivaDriverTest, IdentityIsComposedFromTheDevices)
{
    // The firmware expected below, 1.05, is the 0x0105 of the first device, which is also the
    // lowest of the three versions.
    ASSERT_TRUE(Connect({SimPktDevice::Short("a", 0x0105), SimPktDevice::Short("b", 0x0112),
                         SimPktDevice::Packet("c", OneSlotBlock(), 0x0200)}));
    const CxutBoxInfo& info = m_box.m_info;
    EXPECT_EQ(info.m_hardware, BOX_TYPE_MIVA);
    EXPECT_FLOAT_EQ(info.m_firmware, 1.05f);
    EXPECT_EQ(info.m_maxSensors, 3);
    EXPECT_TRUE(info.m_comIsPortUsb);
    EXPECT_TRUE(info.m_mivaOldShort);
    EXPECT_TRUE(info.m_mivaNewShort);
    EXPECT_EQ(info.m_mivaOption, 1);
    EXPECT_EQ(info.m_commonVersion, -1);
    EXPECT_TRUE(m_box.m_packetLink);
    EXPECT_TRUE(m_box.HasFeature(22));
    EXPECT_TRUE(m_box.HasFeature(23));
    int mask = 0;
    ASSERT_TRUE(m_box.GetTimingMask(mask));
    // One bit for each of the three devices: 1 + 2 + 4 = 7.
    EXPECT_EQ(mask, 7);
}

// Features 22 and 23, present above where a packet device is plugged in, must be missing when
// short-report devices are alone; 205 does not depend on one.
TEST_F(MivaDriverTest, ShortReportDevicesAloneHaveNoScope)
{
    ASSERT_TRUE(Connect({SimPktDevice::Short("a", 0x0112)}));
    EXPECT_FALSE(m_box.HasFeature(22));
    EXPECT_FALSE(m_box.HasFeature(23));
    EXPECT_TRUE(m_box.HasFeature(205));
    EXPECT_FALSE(m_box.HasFeature(207));
}

TEST_F(MivaDriverTest, NoDeviceNoLogger)
{
    CxhwUSBDeviceV list;
    EXPECT_FALSE(xhwMivaConnect(m_box, list));
}

// An emulated packet device on a simulated USB bus, and the box that finds it.
struct CpacketOnBus
{
    // The definitions have to be in place before Open connects a device.
    CpacketOnBus() { box.GetPktCombo().SetDefinitions(defs.get()); }
    bool Open()
    {
        // The packet device joins the bus only here, so a test can put other devices ahead of it.
        host.Add(device);
        return xhwOpenLink(box, BOX_LINK_USB, "", nullptr);
    }

    // Members are destroyed in reverse order: the boxes go first, while the device and the bus
    // still exist, and the scope ends before the host it refers to.
    CzxUSBSimHost host;
    CzxUSBHostScope scope{host};
    std::shared_ptr<CemuPktUSBDevice> device = CemuPktUSBDevice::Packet(OneSlotBlock(), 0x0200);
    std::unique_ptr<CxutSmartSenDefs> defs = std::make_unique<CxutSmartSenDefs>();
    CxhwBoxes boxes;
    CxhwBox& box = boxes.m_box;
};

TEST(MivaDriver, FindsItsDevicesOnTheUSBBus)
{
    CpacketOnBus bus;
    // Added ahead of the packet device, so the search has to pass over it; the single sensor input
    // expected below shows that it is not counted.
    bus.host.Add(std::make_shared<CzxUSBSimDevice>(0x3A7C, 0x0010)); // another logger kind
    ASSERT_TRUE(bus.Open());
    CxhwBox& box = bus.box;
    const auto& device = bus.device;
    EXPECT_EQ(box.m_info.m_hardware, BOX_TYPE_MIVA);
    EXPECT_FLOAT_EQ(box.m_info.m_firmware, 2.0f);
    EXPECT_EQ(box.m_info.m_maxSensors, 1);
    EXPECT_EQ(box.m_info.m_mivaOption, 1);
    EXPECT_EQ(device->GetOpenCount(), 1);
    // There is no fixture to close the link here, so the test does it while the bus still stands.
    xhwMivaClose(box);
}

TEST(MivaDriver, FastRunPeriodInWholeMicroseconds)
{
    // 0.02 s would be 20000 us but is held at 10000; 0.4 us gives 1 rather than 0; 1.51 us gives
    // 2, not a truncated 1.
    const struct
    {
        double seconds;
        int us;
    } cases[] = {{0.02, 10000}, {0.0000004, 1}, {0.0001, 100}, {0.00000151, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(xhwMivaFastPeriodUs(c.seconds), c.us) << c.seconds;
}

TEST_F(MivaDriverTest, OutputsGoOnlyToInputsWithOutputAccessories)
{
    SimPktDevice* outputs = SimPktDevice::Short("a");
    SimPktDevice* sensor = SimPktDevice::Short("b");
    outputs->SetIdentity(0, 136, 1);
    sensor->SetIdentity(0, 23, 2);
    ASSERT_TRUE(Connect({outputs, sensor}));
    int values[6];
    ASSERT_TRUE(xhwMivaCheckLink(m_box, false, values));
    // Bit 0 stands for the device with ident 136; the one with ident 23 gets no bit.
    ASSERT_EQ(m_box.GetOutputDeviceMask(), 1);

    // Asks for both outputs (bits 0 and 1). After the link check, byte 7 of the last report
    // written is 1 for the output device and stays 0 for the sensor.
    m_box.SetRequestedOutputs(3);
    ASSERT_TRUE(xhwMivaCheckLink(m_box, false, values));
    EXPECT_EQ(outputs->Written().back()[7], 1);
    EXPECT_EQ(sensor->Written().back()[7], 0);
    const size_t sent = outputs->Written().size();
    ASSERT_TRUE(xhwMivaSetOutputs(m_box, 3, false)); // unchanged: nothing sent
    EXPECT_EQ(outputs->Written().size(), sent);
    ASSERT_TRUE(xhwMivaSetOutputs(m_box, 0, false));
    EXPECT_EQ(outputs->Written().back()[7], 0);
}

TEST_F(MivaDriverTest, TimingRunGoesOnThroughQuietSpells)
{
    SimPktDevice* gate = SimPktDevice::Packet("a", OneSlotBlock());
    ASSERT_TRUE(Connect({gate}));
    m_box.m_timing.Clear();
    ASSERT_TRUE(xhwMivaStartTiming(m_box));
    ASSERT_TRUE(xhwMivaReadTiming(m_box)); // the inputs' state at the start
    CxutTimerStatus status;
    CxutTimerEvent events[4];
    // The first read yields exactly one record, holding the state at the start; it is taken here
    // so that later counts cover gate events alone.
    ASSERT_EQ(m_box.m_timing.Take(status, events, 4), 1u);
    EXPECT_EQ(events[0].Ticks, 1u);
    EXPECT_EQ(events[0].States, 0);

    // Nothing happens at the gate: the run goes on.
    ASSERT_TRUE(xhwMivaReadTiming(m_box));
    ASSERT_TRUE(xhwMivaReadTiming(m_box));
    EXPECT_EQ(m_box.m_timing.Take(status, events, 4), 0u);

    // Times are given to the device in units three times finer than the records' ticks: 3 * 700
    // comes back as 700, with nothing added from the 4000 of the event that made no record.
    gate->AddEvent(3 * 2500, 1, 1);
    gate->AddEvent(3 * 4000, 1, 2); // the same state: status only
    gate->AddEvent(3 * 700, 0, 3);
    std::vector<CxutTimerEvent> got;
    // Events may arrive over several reads, so they are gathered until two are there. A failed
    // read also ends the wait, and the size check below then reports it.
    ASSERT_TRUE(qvtest::WaitUntil([&] {
        if (!xhwMivaReadTiming(m_box))
            return true;
        const uint32_t n = m_box.m_timing.Take(status, events, 4);
        got.insert(got.end(), events, events + n);
        return got.size() >= 2;
    }));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].States, 1);
    EXPECT_EQ(got[1].States, 0);
    EXPECT_EQ(got[1].Ticks, 700u);
    EXPECT_EQ(status.States, 0);
    EXPECT_TRUE(xhwMivaStopTiming(m_box));
}

// A fast capture stopped with samples still unread, then a timing run on
// the same device: what the capture left is no part of the timing records,
// whether it fills whole records (a wrong state at the start) or not (every
// record out of line).
TEST(MivaDriver, TimingAfterAnUnreadCaptureReadsOnlyItsOwnEvents)
{
    // The capture takes left + 1 samples and one is read, so 3 or 4 remain unread. Each count gets
    // a fresh bus and box, so the second pass inherits nothing from the first.
    for (int left : {3, 4}) {
        CpacketOnBus bus;
        ASSERT_TRUE(bus.Open());
        CxhwBox& box = bus.box;
        const auto& device = bus.device;
        CxutPktCombo& combo = box.GetPktCombo();
        ASSERT_TRUE(combo.StartFastSampling(0, left + 1, 100, 1));
        int values[6] = {};
        bool got = false;
        // Stops at the first sample or at a failed read; the check on got tells the two apart.
        ASSERT_TRUE(qvtest::WaitUntil([&] { return !combo.ReadFastSample(0, values, got) || got; }));
        ASSERT_TRUE(got) << left;
        ASSERT_TRUE(xhwMivaStopSetupLogging(box));

        box.m_timing.Clear();
        ASSERT_TRUE(xhwMivaStartTiming(box)) << left;
        ASSERT_TRUE(xhwMivaReadTiming(box));
        CxutTimerStatus status;
        CxutTimerEvent events[4];
        // Exactly one record with state 0 is due before any event is added; a leftover sample
        // taken for a record would show up here.
        ASSERT_EQ(box.m_timing.Take(status, events, 4), 1u) << left;
        EXPECT_EQ(events[0].States, 0) << left;
        device->With([](CemuPktDevice& d) {
            d.AddEvent(3 * 2500, 1, 1);
            d.AddEvent(3 * 700, 0, 2);
        });
        std::vector<CxutTimerEvent> seen;
        ASSERT_TRUE(qvtest::WaitUntil([&] {
            if (!xhwMivaReadTiming(box))
                return true;
            const uint32_t n = box.m_timing.Take(status, events, 4);
            seen.insert(seen.end(), events, events + n);
            return seen.size() >= 2;
        }));
        ASSERT_EQ(seen.size(), 2u) << left;
        EXPECT_EQ(seen[0].States, 1) << left;
        EXPECT_EQ(seen[1].States, 0) << left;
        // The ticks must be right as well as the states, since records read out of line would
        // garble both.
        EXPECT_EQ(seen[1].Ticks, 700u) << left;
        EXPECT_TRUE(xhwMivaStopTiming(box));
        xhwMivaClose(box);
    }
}

} // namespace
