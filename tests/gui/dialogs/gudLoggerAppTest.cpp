// The logger dialogs in the running program with the simulated logger.
#include "common/gumIds.h"
#include "common/gumResCore.h"
#include "common/gumStringIds.h"
#include "dialogs/gudClock.h"
#include "dialogs/gudControl.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/manager/xhwBoxes.h"
#include "support/appTest.h"
#include "support/dialogDriver.h"
#include "views/gucChannel.h"

#include <algorithm>
#include <cstdlib>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

using qvtest::DialogDriver;

// Runs the clock and control dialogs inside the whole program with a simulated logger. The fixture
// sets the environment variable, starts the program and lets a test begin once the document
// reports the simulated box type. Each test prepares a DialogDriver with its checks, opens the
// dialog by a menu command, then reads m_done to learn that the checks ran to the end. The rule
// test takes its threshold from samples already recorded in the current run and then watches the
// outputs requested of the boxes.
class SimulatedLoggerDialogs : public qvtest::CappTest
{
protected:
    void SetUp() override
    {
        ::setenv("QUORVANTI_SIMULATE", "1", 1);
        // The variable has to be in the environment before this call, which brings the program up.
        CappTest::SetUp();
        ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_boxInfo.m_info.m_hardware == BOX_TYPE_SIMULATED; }));
    }

    void TearDown() override
    {
        // The program goes down first and the variable after it, so later tests in the same
        // process start without the simulation.
        CappTest::TearDown();
        ::unsetenv("QUORVANTI_SIMULATE");
    }

    CdocDoc& Run() { return m_app->GetCurrentDocument()->m_doc; }
};

TEST_F(SimulatedLoggerDialogs, ClockSaysTheSimulatedLoggerCannotTakeIt)
{
    wxString name;
    xhwGetBoxName(name, 1, Run().m_boxInfo.m_info);
    DialogDriver<CgudClock> driver([&](CgudClock& dialog) {
        EXPECT_EQ(dialog.m_statusLabel->GetLabel(), gumGetString(STR_SETTING_UNSUPPORTED));
        EXPECT_EQ(dialog.m_loggerLabel->GetLabel(), name);
        EXPECT_TRUE(name.Contains("Simulated logger")) << name;
        // Runs the update events now, children included, so the state of OK is current when it is
        // read.
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_FALSE(dialog.FindWindow(wxID_OK)->IsEnabled());
        EXPECT_FALSE(qvtest::SaveScreenshot(&dialog, "clock-simulated-logger").empty());
        Press(dialog, wxID_CANCEL);
    });
    Command(ID_SET_CLOCK);
    EXPECT_TRUE(driver.m_done);
    EXPECT_TRUE(m_boxes->m_calls.empty());
}

// A rule set in the dialog switches output 1 on and off as the channel
// passes its threshold during a run.
TEST_F(SimulatedLoggerDialogs, OutputRuleFollowsAChannelDuringARun)
{
    Command(ID_START);
    ASSERT_EQ(Run().m_state, DOC_STATE_RUNNING);
    // Waiting for 60 records gives each range below something to measure and keeps minmax_element
    // off an empty array, whose end must not be dereferenced.
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_data.m_records >= 60; }));

    // The sensor channel that moves most over its range, and its middle.
    CdocField* chosen = nullptr;
    float middle = 0.0f;
    double widest = 0.0;
    const CdocData& data = Run().m_data;
    for (int f = 0; f < data.m_fields.GetCount(); ++f) {
        CdocField* field = data.m_fields.GetAt(f);
        if (field->m_content != CONTENT_SENSOR)
            continue;
        const float* first = field->m_samples;
        const auto [low, high] = std::minmax_element(first, first + data.m_records);
        const CxhwSenCalib& calib = field->m_fieldSensor.m_calib;
        // The movement as a share of the calibrated range: samples from 2 to 6 on a calibration of
        // 0 to 20 give 4 / 20 = 0.2. The absolute value allows a calibration that runs downwards,
        // and the floor of 1e-6 prevents a division by zero.
        const double span = (*high - *low) / std::max(1e-6, std::abs(double(calib.m_calMax - calib.m_calMin)));
        // A flat channel has span 0 and is not chosen; of two equal spans the earlier field stays.
        if (span > widest) {
            widest = span;
            chosen = field;
            middle = (*low + *high) / 2.0f;
        }
    }
    ASSERT_NE(chosen, nullptr);
    ASSERT_GT(widest, 0.1);

    CxhwBoxes* boxes = xhwGetBoxes();
    ASSERT_NE(boxes, nullptr);
    DialogDriver<CgudControl> driver([&](CgudControl& dialog) {
        EXPECT_EQ(dialog.m_output, 0);
        const int item = dialog.m_channelCtrl->SelectChannel(chosen);
        ASSERT_GE(item, 0);
        // The event is sent by hand with the selected item, so the dialog handles the choice as it
        // would a user's pick.
        wxCommandEvent pick(wxEVT_COMBOBOX, ID_CONTROL_CHANNEL);
        pick.SetInt(item);
        dialog.GetEventHandler()->ProcessEvent(pick);
        // FromCDouble writes a point whatever the locale, here with four decimals: 4 becomes
        // "4.0000".
        static_cast<wxTextCtrl*>(dialog.FindWindow(ID_CONTROL_THRESHOLD))->SetValue(wxString::FromCDouble(middle, 4));
        EXPECT_TRUE(dialog.m_enableCtrl->GetValue());
        EXPECT_FALSE(qvtest::SaveScreenshot(&dialog, "control-simulated-logger").empty());
        Press(dialog, wxID_OK);
    });
    Command(ID_CONTROL);
    ASSERT_TRUE(driver.m_done);
    EXPECT_TRUE(Run().m_control.m_rules[0].m_enabled);

    // These flags remember what earlier polls saw. Readings of 0, 1, 0, 1 set on at the second,
    // offAfterOn at the third and onAfterOff at the fourth, which ends the wait. The initial off
    // does not count as a switch.
    bool on = false;
    bool offAfterOn = false;
    bool onAfterOff = false;
    EXPECT_TRUE(qvtest::PumpUntil([&] {
        const bool now = boxes->GetRequestedOutputs() & 1;
        offAfterOn = offAfterOn || (on && !now);
        onAfterOff = onAfterOff || (offAfterOn && now);
        on = on || now;
        return onAfterOff;
    }));
    // Bit 0 stands for output 1; no other output may be requested by this rule.
    EXPECT_EQ(boxes->GetRequestedOutputs() & ~1, 0);
    Command(ID_STOP);
}

} // namespace
