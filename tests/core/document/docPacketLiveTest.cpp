// Test label: threads
// The multi-device packet logger end to end, without a display: the logger
// threads find two packet devices on the simulated USB bus and the document
// shows their sensors.
#include "core/document/testLiveDoc.h"
#include "core/devices/sensors/xutSmartBlock.h"
#include "data/docPalette.h"
#include "emulators/emuPktUSBDevice.h"
#include "transport/zxUSBSimHost.h"

#include <memory>

namespace {

class PacketLive : public qvtest::CtestLiveDoc<>
{
protected:
    void PrepareLogger() override
    {
        m_host.Add(m_first);
        m_host.Add(m_second);
    }
    int ExpectedHardware() const override { return BOX_TYPE_MIVA; }

    CzxUSBSimHost m_host;
    CzxUSBHostScope m_scope{m_host};
    std::shared_ptr<CemuPktUSBDevice> m_first = CemuPktUSBDevice::Packet(qvtest::OneSlotBlock());
    std::shared_ptr<CemuPktUSBDevice> m_second = CemuPktUSBDevice::Packet(qvtest::OneSlotBlock());
};

// Each device is given a colour family, which it shows; the channel of its
// sensor is drawn in the same family: 5 (palette 52 to 55) for the first
// device, 6 (56 to 59) for the second.
TEST_F(PacketLive, ChannelsTakeTheColoursOfTheirDevices)
{
    CdocFieldKey first, second;
    ASSERT_TRUE(RunUntil([&] {
        return m_doc.m_data.m_fields.FindSensor(first, 0) && m_doc.m_data.m_fields.FindSensor(second, 1);
    }));
    EXPECT_EQ(first.m_field->m_colour, docPaletteColour(52));
    EXPECT_EQ(second.m_field->m_colour, docPaletteColour(56));
}

} // namespace
