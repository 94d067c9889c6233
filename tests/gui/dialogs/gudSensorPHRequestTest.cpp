// The pH calibration written into the logger: what the logger is sent, its
// refusals, and the simulated logger, which cannot take one.
#include "dialogs/gudSensorPH.h"
#include "gui/docview/docCommandFixture.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/manager/xhwBoxes.h"
#include "support/appTest.h"
#include "support/testWait.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

namespace {

using qvtest::DialogDriver;

// Serves the first request posted to the logger manager as a logger that
// gives the driver result `result` would, on a thread of its own as the box
// thread does.
class CphLogger
{
public:
    // Serving starts at once in the background, since the dialog keeps the test's own thread busy
    // while it waits for the answer.
    explicit CphLogger(int result) : m_thread([this, result] { Serve(result); }) {}
    // Covers a test that leaves before calling Join: m_stop releases a waiting Serve, and the
    // joinable check skips a thread that Join has already finished. Destroying a std::thread that
    // is still joinable would end the program.
    ~CphLogger()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    // The request as the logger got it (code 0 when none came).
    CxutBoxRequest Join()
    {
        // Joining before the read means m_got needs no lock. Call this once: a second join on the
        // same thread throws.
        m_thread.join();
        return m_got;
    }

private:
    void Serve(int result)
    {
        CxhwBox& box = xhwGetBoxes()->m_box;
        CxutBoxRequest request;
        bool taken = false;
        // `taken` is set inside the condition, so afterwards it tells a taken request from a wait
        // that ended without one. m_stop is tested first, so no request is taken once it is set.
        qvtest::WaitUntil([&] { return m_stop || (taken = box.BeginRequest(request)); });
        if (!taken)
            return;
        // Copied before the result and answer are filled in, so the test sees the request as it
        // was posted.
        m_got = request;
        request.m_result = result;
        // Codes 1, 14 and 15 all go out as BOX_ANSWER_FAILED; only m_result tells the dialog which
        // message to show.
        request.m_answer = result == 0   ? BOX_ANSWER_DONE
                           : result == 2 ? BOX_ANSWER_UNSUPPORTED
                                         : BOX_ANSWER_FAILED;
        box.EndRequest(request);
    }

    // Set by the test's thread and polled by the serving one, hence atomic.
    std::atomic<bool> m_stop{false};
    CxutBoxRequest m_got;
    // Declared last so that m_stop and m_got are initialised before the thread that uses them
    // starts.
    std::thread m_thread;
};

// wxRadioButton::SetValue raises no event, so the click is built and sent by hand for the dialog's
// handler to run. The id must exist in the dialog, as the pointer is used unchecked.
void Choose(wxDialog& dialog, int id)
{
    auto* radio = static_cast<wxRadioButton*>(dialog.FindWindow(id));
    radio->SetValue(true);
    wxCommandEvent click(wxEVT_RADIOBUTTON, id);
    click.SetEventObject(radio);
    click.SetInt(1);
    dialog.GetEventHandler()->ProcessEvent(click);
}

class SensorPHRequest : public qvtest::DocCommandTest
{
protected:
    // The sums in the tests start from this channel: gain 1.2, offset 0.3 and a reading of 6.8,
    // which is a raw input of (6.8 - 0.3) / 1.2, about 5.417.
    CdocField& Sensor()
    {
        Make("TS");
        CdocField& field = *At(1);
        field.m_fieldSensor.m_calib.m_gain = 1.2f;
        field.m_fieldSensor.m_calib.m_offset = 0.3f;
        // The two-point test expects this number back as the request's m_input.
        field.m_socket = 2;
        field.m_places = 2;
        field.m_current = 6.8f;
        Doc().m_boxInfo.m_info.m_hardware = BOX_TYPE_MIVA;
        return field;
    }
};

TEST_F(SensorPHRequest, ATwoPointCalibrationWithATypedBufferIsWrittenAndItsBufferRemembered)
{
    CdocField& field = Sensor();
    // Made before the dialog opens, so that somebody is there to answer when OK posts the request.
    CphLogger logger(0);
    DialogDriver<CgudSensorPH> driver([&](CgudSensorPH& dialog) {
        Choose(dialog, ID_SENSOR_PH_TWO);
        Choose(dialog, ID_SENSOR_PH_CUSTOM);
        static_cast<wxTextCtrl*>(dialog.FindWindow(ID_SENSOR_PH_BUFFER))->SetValue("6.50");
        Press(dialog, ID_SENSOR_PH_FIRST);
        // Each press takes the reading of that moment: 6.8 for the 7.00 buffer, then 6.55 for the
        // typed 6.50.
        field.m_current = 6.55f;
        Press(dialog, ID_SENSOR_PH_SECOND);
        Press(dialog, wxID_OK);
        // OK should have ended the dialog. If it did not, this cancel makes the call below return
        // false, so the test fails instead of hanging.
        if (dialog.IsModal())
            dialog.EndModal(wxID_CANCEL);
    });
    EXPECT_TRUE(gudCalibratePH(&Doc(), KeyOf(&field)));
    ASSERT_TRUE(driver.m_done);
    const CxutBoxRequest sent = logger.Join();
    EXPECT_EQ(sent.m_code, BOX_REQUEST_PH_CALIBRATE);
    EXPECT_EQ(sent.m_input, 2);
    // Gain (7.0 - 6.5) x 1.2 / (6.8 - 6.55) = 2.4; offset 7.0 - (6.8 - 0.3) x 2.4 / 1.2 = -6.
    EXPECT_NEAR(sent.m_gain, 2.4f, 1e-5f);
    // The tolerance is wider than for the gain, because an error in the gain enters the offset
    // multiplied by the raw input of about 5.417.
    EXPECT_NEAR(sent.m_offset, -6.0f, 1e-4f);
    EXPECT_TRUE(m_boxes.m_calls.empty());

    // The next opening offers the typed buffer again.
    wxString shown;
    bool custom = false;
    DialogDriver<CgudSensorPH> again([&](CgudSensorPH& dialog) {
        shown = static_cast<wxTextCtrl*>(dialog.FindWindow(ID_SENSOR_PH_BUFFER))->GetValue();
        custom = static_cast<wxRadioButton*>(dialog.FindWindow(ID_SENSOR_PH_CUSTOM))->GetValue();
        dialog.EndModal(wxID_CANCEL);
    });
    // The dialog is only read and then cancelled, so false is the right result here.
    EXPECT_FALSE(gudCalibratePH(&Doc(), KeyOf(&field)));
    ASSERT_TRUE(again.m_done);
    EXPECT_EQ(shown, "6.50");
    EXPECT_TRUE(custom);
}

TEST_F(SensorPHRequest, ARefusedCalibrationKeepsTheDialogOpen)
{
    struct Case
    {
        // The driver result to answer with. Below 0 no CphLogger is started, so the request stays
        // unanswered.
        int result;
        const char* message;
    };
    const Case cases[] = {
        {14, "Calibration out of range."},
        {15, "Calibration out of range."},
        // A logger type without pH calibration.
        {2, "Unable to set sensor calibration.\n\nThis logger cannot store a calibration in the sensor."},
        {1, "Unable to set sensor calibration.\n\nThe logger did not accept the calibration (error 1)."},
        // Nobody answers within the 2 s.
        {-1, "Unable to set sensor calibration.\n\nThe logger did not answer. Check that it is still connected, "
             "then try again."},
    };
    CdocField& field = Sensor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // The boxes add up over the whole test, and each row expects exactly one.
        m_boxes.m_calls.clear();
        field.m_current = 6.8f;
        std::unique_ptr<CphLogger> logger;
        if (c.result >= 0)
            logger = std::make_unique<CphLogger>(c.result);
        bool stayed = false;
        DialogDriver<CgudSensorPH> driver([&](CgudSensorPH& dialog) {
            Press(dialog, ID_SENSOR_PH_FIRST);
            Press(dialog, wxID_OK);
            // Noted before the cancel, because gudCalibratePH returns false for a dialog that
            // closed by itself as cancelled too.
            stayed = dialog.IsModal();
            dialog.EndModal(wxID_CANCEL);
        });
        EXPECT_FALSE(gudCalibratePH(&Doc(), KeyOf(&field)));
        ASSERT_TRUE(driver.m_done);
        EXPECT_TRUE(stayed);
        if (logger) {
            const CxutBoxRequest sent = logger->Join();
            // One point leaves the gain as it was, so it is compared exactly. The offset moves to
            // 7.0 + 0.3 - 6.8 = 0.5.
            EXPECT_EQ(sent.m_gain, 1.2f);
            EXPECT_NEAR(sent.m_offset, 0.5f, 1e-6f);
        }
        ASSERT_EQ(m_boxes.m_calls.size(), 1u);
        EXPECT_EQ(m_boxes.m_calls[0].text, c.message);
    }
}

// The simulated logger serves no pH calibration: the request goes unanswered
// and the user is told after the 2 s wait.
class SimulatedPH : public qvtest::CappTest
{
protected:
    // The variable has to be set before the base class brings the program up.
    void SetUp() override
    {
        ::setenv("QUORVANTI_SIMULATE", "1", 1);
        CappTest::SetUp();
    }

    // The reverse order of SetUp: the program goes first, then the variable, so later tests in
    // this process do not inherit it.
    void TearDown() override
    {
        CappTest::TearDown();
        ::unsetenv("QUORVANTI_SIMULATE");
    }
};

TEST_F(SimulatedPH, TheSimulatedLoggerDoesNotTakeACalibration)
{
    CgumDoc* doc = nullptr;
    CdocField* field = nullptr;
    ASSERT_TRUE(qvtest::PumpUntil([&] {
        doc = m_app->GetCurrentDocument();
        CdocFieldKey sensor;
        // Cleared on each poll, so a pointer from an earlier pass is not kept when the sensor is
        // no longer found.
        field = nullptr;
        if (doc && doc->m_doc.m_boxInfo.m_info.m_hardware == BOX_TYPE_SIMULATED &&
            doc->m_doc.m_data.m_fields.GetSensor(sensor, 0))
            field = doc->m_doc.m_data.m_fields.Find(sensor);
        // The field alone is not enough, since a point taken without a reading is reported as an
        // invalid calibration.
        return field && !docIsNoValue(field->m_current);
    }));
    // The simulated logger has no pH electrode: its first sensor stands in for one.
    EXPECT_FALSE(gudCanCalibratePH(&doc->m_doc, CdocFieldKey(field->m_key, -1, nullptr)));
    // This flag decides it: the same question is answered with no just before and with yes just
    // after.
    field->m_fieldSensor.m_calib.m_fDlgPH = true;
    ASSERT_TRUE(gudCanCalibratePH(&doc->m_doc, CdocFieldKey(field->m_key, -1, nullptr)));
    bool stayed = false;
    wxString monitor;
    DialogDriver<CgudSensorPH> driver([&](CgudSensorPH& dialog) {
        // The result of this wait is not looked at here; the text it leaves in `monitor` is
        // checked once the dialog has closed.
        qvtest::PumpUntil([&] {
            monitor = static_cast<wxTextCtrl*>(dialog.FindWindow(ID_SENSOR_PH_MONITOR))->GetValue();
            return !monitor.empty();
        });
        Press(dialog, ID_SENSOR_PH_FIRST);
        qvtest::SaveScreenshot(&dialog, "SensorPHSimulated");
        Press(dialog, wxID_OK);
        stayed = dialog.IsModal();
        dialog.EndModal(wxID_CANCEL);
    });
    EXPECT_FALSE(gudCalibratePH(&doc->m_doc, CdocFieldKey(field->m_key, -1, nullptr)));
    ASSERT_TRUE(driver.m_done);
    EXPECT_FALSE(monitor.empty());
    EXPECT_TRUE(stayed);
    // A single box also shows that the first point was taken without complaint.
    ASSERT_EQ(m_boxes->m_calls.size(), 1u);
    // The same text as for result 2 in the refusal cases, not the one for a logger that stays
    // silent.
    EXPECT_EQ(m_boxes->m_calls[0].text,
              "Unable to set sensor calibration.\n\nThis logger cannot store a calibration in the sensor.");
}

} // namespace
