// The pH calibration dialog in the running program with a serial-family
// logger on a pseudo-terminal: a sensor that goes away while the dialog is
// open, pulled from its input or gone with its logger, ends the dialog.
#include "core/document/testLoggers.h"
#include "devices/identity/xhwBoxTypes.h"
#include "dialogs/gudSensorPH.h"
#include "emulators/emuSerialPty.h"
#include "support/appTest.h"
#include "support/dialogDriver.h"
#include "support/testEnvironment.h"

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>
#include <wx/textctrl.h>

namespace {

using qvtest::DialogDriver;

// The first port the automatic search tries.
constexpr int kPort = 1;
// The pH electrode's ident in the sensor database.
constexpr uint8_t kPhSensor = 11;

struct Gone
{
    const char* name;
    bool linkLost; // the logger goes, else only its sensor
};

void PrintTo(const Gone& gone, std::ostream* out)
{
    *out << gone.name;
}

class SensorPHGone : public qvtest::CappTest, public testing::WithParamInterface<Gone>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_emu->IsOpen());
        m_emu->With([](CemuSerialLogger& l) {
            qvtest::SerialIdentity(l);
            l.Memory()[0xA6] = 26; // a year the clock check accepts
            l.Identity().sensorCode[0] = kPhSensor;
        });
        const std::string folder = qvtest::MakeTempDir("ph");
        ASSERT_EQ(::symlink(m_emu->SlavePath().c_str(), (folder + "/tty" + std::to_string(kPort)).c_str()), 0);
        ::setenv("QUORVANTI_SERIAL_PREFIX", (folder + "/tty").c_str(), 1);
        CappTest::SetUp();
        ASSERT_TRUE(qvtest::PumpUntil([this] {
            CdocDoc* doc = m_app->GetCurrentDocDoc();
            return doc && doc->m_boxInfo.m_info.m_hardware == BOX_TYPE_ZEMBROW &&
                   doc->m_data.m_fields.FindSensor(m_sensor, 0) && gudCanCalibratePH(doc, m_sensor) &&
                   !docIsNoValue(m_sensor.m_field->m_current);
        }));
    }

    void TearDown() override
    {
        CappTest::TearDown();
        ::unsetenv("QUORVANTI_SERIAL_PREFIX");
    }

    CzxUSBSimHost m_noUsb;
    CzxUSBHostScope m_scope{m_noUsb};
    std::unique_ptr<CemuSerialPty> m_emu = std::make_unique<CemuSerialPty>();
    CdocFieldKey m_sensor;
};

TEST_P(SensorPHGone, TheDialogSaysSoAndEndsCancelled)
{
    bool ended = false;
    size_t before = 0; // the messages of the logger's start-up
    DialogDriver<CgudSensorPH> driver([&](CgudSensorPH& dialog) {
        auto* monitor = static_cast<wxTextCtrl*>(dialog.FindWindow(ID_SENSOR_PH_MONITOR));
        ASSERT_TRUE(qvtest::PumpUntil([&] { return !monitor->IsEmpty(); }));
        before = m_boxes->m_calls.size();
        if (GetParam().linkLost)
            m_emu.reset();
        else
            m_emu->With([](CemuSerialLogger& l) { l.Identity().sensorCode[0] = 0; });
        ended = qvtest::PumpUntil([&] { return !dialog.IsModal(); });
        if (!ended)
            dialog.EndModal(wxID_CANCEL);
    });
    EXPECT_FALSE(gudCalibratePH(m_app->GetCurrentDocDoc(), m_sensor));
    ASSERT_TRUE(driver.m_done);
    EXPECT_TRUE(ended) << "the dialog stayed open";
    // Told once, and nothing asked of the logger after it.
    ASSERT_EQ(m_boxes->m_calls.size(), before + 1);
    EXPECT_EQ(m_boxes->m_calls.back().kind, zxBOX_ERROR);
    EXPECT_EQ(m_boxes->m_calls.back().text, "The sensor has been disconnected.");
}

INSTANTIATE_TEST_SUITE_P(Ways, SensorPHGone,
                         testing::Values(Gone{"SensorRemoved", false}, Gone{"LinkLost", true}),
                         [](const testing::TestParamInfo<Gone>& info) { return std::string(info.param.name); });

} // namespace
