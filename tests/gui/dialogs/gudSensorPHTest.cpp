// The pH calibration dialog: the new gain and offset from one or two
// buffers, when Calibrate is allowed, the remembered buffer and a sensor that
// goes away.
#include "dialogs/gudSensorPH.h"
#include "gui/docview/docCommandFixture.h"
#include "devices/manager/xhwBoxes.h"

#include <wx/radiobut.h>
#include <wx/textctrl.h>

namespace {

using qvtest::DialogDriver;

// The tests work in two ways: some build the dialog themselves, fill it with Attach and never show
// it, the others run it modally through gudCalibratePH with a DialogDriver.
class SensorPH : public qvtest::DocCommandTest
{
protected:
    // A sensor channel whose calibration has the given gain and offset,
    // reading `current` now, shown with two places.
    CdocField& Sensor(float gain, float offset, float current)
    {
        Make("TS");
        // Index 0 is the elapsed time; the sensor channel comes after it.
        CdocField& field = *At(1);
        field.m_fieldSensor.m_calib.m_gain = gain;
        field.m_fieldSensor.m_calib.m_offset = offset;
        // The reading has the present calibration already applied, so the raw input behind it is
        // (current - offset) / gain.
        field.m_current = current;
        field.m_places = 2;
        return field;
    }

    // Document and key have to be set before TransferDataToWindow, which fills the controls.
    // wxWidgets makes that call when a dialog is shown; these are not, so it is made here.
    void Attach(CgudSensorPH& dialog, CdocField& field)
    {
        dialog.m_doc = &Doc();
        dialog.m_field = KeyOf(&field);
        dialog.TransferDataToWindow();
    }

    // SetValue selects the button but raises no event; without the event sent by hand the dialog
    // would not learn of the choice.
    static void Choose(wxDialog& dialog, int id)
    {
        auto* radio = static_cast<wxRadioButton*>(dialog.FindWindow(id));
        radio->SetValue(true);
        wxCommandEvent click(wxEVT_RADIOBUTTON, id);
        click.SetEventObject(radio);
        click.SetInt(1);
        dialog.GetEventHandler()->ProcessEvent(click);
    }

    // wxWidgets normally updates the enabled state in idle time. No event loop runs for these
    // dialogs, so the update is forced first, or the answer could be out of date.
    static bool Enabled(wxDialog& dialog, int id)
    {
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return dialog.FindWindow(id)->IsEnabled();
    }

    // The text as last refreshed. After a change made outside the dialog's handlers, call
    // RefreshMonitor first.
    static wxString Monitor(wxDialog& dialog)
    {
        return static_cast<wxTextCtrl*>(dialog.FindWindow(ID_SENSOR_PH_MONITOR))->GetValue();
    }

    // Reads the manager's request slot; a code other than BOX_REQUEST_NONE means that a
    // calibration was sent off.
    bool RequestPosted()
    {
        CxutBoxRequest slot;
        xhwGetBoxes()->m_box.GetRequest(slot);
        return slot.m_code != BOX_REQUEST_NONE;
    }
};

TEST_F(SensorPH, OneBufferShiftsTheOffsetAndKeepsTheGain)
{
    CdocField& field = Sensor(1.2f, 0.3f, 6.8f);
    CgudSensorPH dialog(nullptr, ID_SENSOR_PH_DIALOG, "pH Calibration");
    Attach(dialog, field);
    // No point has been taken yet, so there is nothing to calibrate with.
    EXPECT_FALSE(Enabled(dialog, wxID_OK));
    Press(dialog, ID_SENSOR_PH_FIRST);
    EXPECT_TRUE(dialog.m_firstTaken);
    EXPECT_EQ(dialog.m_g, 1.2f);
    // (7.0 + 0.3) - 6.8, in single precision.
    EXPECT_NEAR(dialog.m_o, 0.5f, 1e-6f);
    // The reading that gave the point now reads as the buffer.
    EXPECT_EQ(Monitor(dialog), "7.00");
    EXPECT_TRUE(Enabled(dialog, wxID_OK));
    EXPECT_TRUE(m_boxes.m_calls.empty());
}

TEST_F(SensorPH, TwoBuffersSetGainAndOffset)
{
    // With gain 1 and offset 0 the reading equals the raw input, so the new calibration is the
    // line through (6.9, 7.00) and (4.2, 4.01).
    CdocField& field = Sensor(1.0f, 0.0f, 6.9f);
    CgudSensorPH dialog(nullptr, ID_SENSOR_PH_DIALOG, "pH Calibration");
    Attach(dialog, field);
    Choose(dialog, ID_SENSOR_PH_TWO);
    EXPECT_TRUE(Enabled(dialog, ID_SENSOR_PH_SECOND));
    EXPECT_FALSE(Enabled(dialog, ID_SENSOR_PH_BUFFER)); // pH 4.01 chosen, not the typed buffer
    Press(dialog, ID_SENSOR_PH_FIRST);
    EXPECT_FALSE(Enabled(dialog, wxID_OK)); // the second point is still missing
    field.m_current = 4.2f;
    Press(dialog, ID_SENSOR_PH_SECOND);
    EXPECT_TRUE(Enabled(dialog, wxID_OK));
    // Gain (7.00 - 4.01) / (6.9 - 4.2) = 1.1074074; offset 7.0 - 6.9 x gain.
    EXPECT_NEAR(dialog.m_g, 1.1074074f, 2e-6f);
    // 7.0 - 6.9 x 1.1074074 = -0.6411111.
    EXPECT_NEAR(dialog.m_o, -0.6411111f, 4e-6f);
    // The present reading through the new calibration: 4.2 x 1.1074074 - 0.6411111 = 4.01.
    EXPECT_EQ(Monitor(dialog), "4.01");
    EXPECT_TRUE(m_boxes.m_calls.empty());

    // Back to one point: the second is dropped, the first kept.
    Choose(dialog, ID_SENSOR_PH_SINGLE);
    dialog.RefreshMonitor();
    EXPECT_FALSE(dialog.m_secondTaken);
    EXPECT_TRUE(dialog.m_firstTaken);
    // With only the first point left, the gain is the sensor's own 1.0 again.
    EXPECT_EQ(dialog.m_g, 1.0f);
}

TEST_F(SensorPH, TwoPointsWithoutADifferenceAreNoCalibration)
{
    struct Case
    {
        const char* name;
        float second;   // the reading at the second point
        int buffer;     // the second buffer's radio button
        const char* typed;
    };
    // Each row spoils one part of the gain: 6.9 - 6.9 leaves a divisor of 0, 7.00 - 7.00 gives a
    // gain of 0, and the last has no buffer value at all.
    const Case cases[] = {
        {"equal readings", 6.9f, ID_SENSOR_PH_401, ""},
        {"a typed buffer of 7.00", 4.2f, ID_SENSOR_PH_CUSTOM, "7.00"},
        {"a typed buffer that is no number", 4.2f, ID_SENSOR_PH_CUSTOM, "1-2"},
    };
    CdocField& field = Sensor(1.0f, 0.0f, 6.9f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.m_calls.clear();
        field.m_current = 6.9f;
        // A new dialog for each row, so no point carries over from the one before.
        CgudSensorPH dialog(nullptr, ID_SENSOR_PH_DIALOG, "pH Calibration");
        Attach(dialog, field);
        Choose(dialog, ID_SENSOR_PH_TWO);
        Choose(dialog, c.buffer);
        // ChangeValue sends no text event, so the dialog cannot depend on such an event to learn
        // the typed buffer.
        static_cast<wxTextCtrl*>(dialog.FindWindow(ID_SENSOR_PH_BUFFER))->ChangeValue(c.typed);
        Press(dialog, ID_SENSOR_PH_FIRST);
        field.m_current = c.second;
        Press(dialog, ID_SENSOR_PH_SECOND);
        ASSERT_TRUE(m_boxes.m_calls.empty()); // the first point still counts
        // The monitor follows the one-point shift from the first point.
        EXPECT_EQ(dialog.m_g, 1.0f);
        EXPECT_NEAR(dialog.m_o, 7.0f - 6.9f, 1e-6f);
        // The unusable pair is refused only here, when the calibration would be sent, and nothing
        // is posted.
        Press(dialog, wxID_OK);
        ASSERT_EQ(m_boxes.m_calls.size(), 1u);
        EXPECT_EQ(m_boxes.m_calls[0].text, "Invalid calibration.");
        EXPECT_FALSE(RequestPosted());
    }
}

// A sensor record with gain 0 cannot be rescaled: the dialog must neither
// divide by it nor send a gain of 0 to the logger.
TEST_F(SensorPH, APresentGainOfZeroIsAnInvalidCalibration)
{
    CdocField& field = Sensor(0.0f, 0.3f, 6.8f);
    CgudSensorPH dialog(nullptr, ID_SENSOR_PH_DIALOG, "pH Calibration");
    Attach(dialog, field);
    dialog.RefreshMonitor();
    // With no point taken the reading is shown as it is, whatever the gain.
    EXPECT_EQ(Monitor(dialog), "6.80");
    Press(dialog, ID_SENSOR_PH_FIRST);
    ASSERT_EQ(m_boxes.m_calls.size(), 1u);
    EXPECT_EQ(m_boxes.m_calls[0].text, "Invalid calibration.");
    EXPECT_EQ(Monitor(dialog), "6.80");
    // OK checks again for itself and does not rely on the earlier message: a second box, and still
    // no request.
    Press(dialog, wxID_OK);
    ASSERT_EQ(m_boxes.m_calls.size(), 2u);
    EXPECT_EQ(m_boxes.m_calls[1].text, "Invalid calibration.");
    EXPECT_FALSE(RequestPosted());
}

TEST_F(SensorPH, APointWithoutAReadingIsReported)
{
    CdocField& field = Sensor(1.0f, 0.0f, DOC_NO_VALUE);
    CgudSensorPH dialog(nullptr, ID_SENSOR_PH_DIALOG, "pH Calibration");
    Attach(dialog, field);
    Press(dialog, ID_SENSOR_PH_FIRST);
    ASSERT_EQ(m_boxes.m_calls.size(), 1u);
    EXPECT_EQ(m_boxes.m_calls[0].text, "Invalid calibration.");
    // A missing reading leaves the monitor empty rather than showing the DOC_NO_VALUE marker as a
    // number.
    EXPECT_EQ(Monitor(dialog), "");
}

TEST_F(SensorPH, TheFirstOpeningOffersFiveAndACancelRemembersNothing)
{
    CdocField& field = Sensor(1.0f, 0.0f, 6.9f);
    // The first pass chooses the typed buffer, enters 6.5 and cancels. The second pass has to find
    // 5.00 and the typed buffer unselected, just as the first did.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        wxString shown;
        // Starts as the opposite of the expected value, so the check below depends on what the
        // dialog showed.
        bool custom = true;
        DialogDriver<CgudSensorPH> driver([&](CgudSensorPH& dialog) {
            shown = static_cast<wxTextCtrl*>(dialog.FindWindow(ID_SENSOR_PH_BUFFER))->GetValue();
            custom = static_cast<wxRadioButton*>(dialog.FindWindow(ID_SENSOR_PH_CUSTOM))->GetValue();
            qvtest::SaveScreenshot(&dialog, "SensorPH");
            Choose(dialog, ID_SENSOR_PH_TWO);
            Choose(dialog, ID_SENSOR_PH_CUSTOM);
            static_cast<wxTextCtrl*>(dialog.FindWindow(ID_SENSOR_PH_BUFFER))->SetValue("6.5");
            dialog.EndModal(wxID_CANCEL);
        });
        EXPECT_FALSE(gudCalibratePH(&Doc(), KeyOf(&field)));
        ASSERT_TRUE(driver.m_done);
        EXPECT_EQ(shown, "5.00");
        EXPECT_FALSE(custom);
    }
}

TEST_F(SensorPH, ASensorThatGoesAwayEndsTheDialog)
{
    CdocField& field = Sensor(1.0f, 0.0f, 6.9f);
    // Taken while the field still exists. The callback deletes the field, so `field` must not be
    // used after that.
    const CdocFieldKey key = KeyOf(&field);
    // The callback leaves the dialog open on purpose: the dialog has to notice the loss and end by
    // itself, or the call below would not return.
    DialogDriver<CgudSensorPH> driver([&](CgudSensorPH& dialog) { Doc().m_data.DeleteField(key); });
    EXPECT_FALSE(gudCalibratePH(&Doc(), key));
    ASSERT_TRUE(driver.m_done);
    ASSERT_EQ(m_boxes.m_calls.size(), 1u);
    EXPECT_EQ(m_boxes.m_calls[0].text, "The sensor has been disconnected.");
}

TEST_F(SensorPH, TheRunnerRefusesWhatItCannotCalibrate)
{
    CdocField& field = Sensor(1.0f, 0.0f, 6.9f);
    // Not expected to run. Should a dialog open after all, the cancel closes it, and the test
    // fails on m_done instead of hanging.
    DialogDriver<CgudSensorPH> driver([](CgudSensorPH& dialog) { dialog.EndModal(wxID_CANCEL); });
    Doc().SetState(DOC_STATE_STOPPED);
    EXPECT_FALSE(gudCalibratePH(&Doc(), KeyOf(&field)));
    // Back to ready, so that the next refusal comes from the cleared flag and not from the state.
    Doc().SetState(DOC_STATE_READY);
    field.m_fieldSensor.m_calib.m_fDlgPH = false;
    EXPECT_FALSE(gudCalibratePH(&Doc(), KeyOf(&field)));
    EXPECT_FALSE(gudCalibratePH(&Doc(), KeyOf(At(0)))); // elapsed time
    // A cancelled dialog would give false as well; this is what shows that none was opened.
    EXPECT_FALSE(driver.m_done);
    // The refusals are silent: the user gets no message.
    EXPECT_TRUE(m_boxes.m_calls.empty());
}

} // namespace
