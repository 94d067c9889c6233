// The smoothing and tare dialogs on a recorded document: smoothing shows at
// once and Cancel undoes it; a tare shifts a channel from one value to
// another.
#include "dialogs/gudSmooth.h"
#include "dialogs/gudTare.h"
#include "gui/docview/docCommandFixture.h"
#include "views/gucChannel.h"

#include <wx/slider.h>
#include <wx/textctrl.h>

namespace {

using qvtest::DialogDriver;

// Fixture for tests that work the two dialogs while they are modal. A test builds a DialogDriver
// with a lambda, then calls the command that opens the dialog, so the driver has to exist before
// that call. What the lambda learns goes into locals captured by reference, and m_done shows
// afterwards that the lambda ran at all.
class SmoothTare : public qvtest::DocCommandTest
{
protected:
    // wxSlider::SetValue sends no event, so the dialog would not notice the move. The event is
    // sent by hand with the same position, which serves a handler that reads either the control or
    // the event.
    static void Slide(CgudSmooth& dialog, int position)
    {
        auto* slider = static_cast<wxSlider*>(dialog.FindWindow(ID_SMOOTH_SLIDER));
        slider->SetValue(position);
        wxCommandEvent moved(wxEVT_SLIDER, ID_SMOOTH_SLIDER);
        moved.SetInt(position);
        dialog.GetEventHandler()->ProcessEvent(moved);
    }

    // As with the slider, the selection made in code is followed by its event. ProcessEvent runs
    // the handlers before it returns, so callers can check the dialog on the next line.
    static void Pick(wxDialog& dialog, CgucChannel* picker, CdocField* field)
    {
        picker->SelectChannel(field);
        wxCommandEvent picked(wxEVT_COMBOBOX, picker->GetId());
        picked.SetEventObject(picker);
        dialog.GetEventHandler()->ProcessEvent(picked);
    }

    static int SliderAt(CgudSmooth& dialog)
    {
        return static_cast<wxSlider*>(dialog.FindWindow(ID_SMOOTH_SLIDER))->GetValue();
    }
};

TEST_F(SmoothTare, SmoothingStaysOnOkAndReselectingMakesItTheOneToRestore)
{
    Make("TMM", 9);
    // Both channels get the same value at row 4, so the one number in spike serves as the
    // unsmoothed value of both.
    At(1)->SetSample(4, 40.0f);
    At(2)->SetSample(4, 40.0f);
    const float spike = At(1)->m_samples[4];
    struct Case
    {
        const char* name;
        int answer;
        bool reselect; // choose the other channel and then the first again
        bool keptSmoothed;
    };
    // The last case is the subtle one: leaving channel 1 and coming back makes its smoothed state
    // the one Cancel returns to, so position 4 outlives wxID_CANCEL.
    const Case cases[] = {
        {"OK keeps", wxID_OK, false, true},
        {"Cancel restores", wxID_CANCEL, false, false},
        {"Cancel after choosing it again keeps", wxID_CANCEL, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogDriver<CgudSmooth> driver([&](CgudSmooth& dialog) {
            Slide(dialog, 4);
            // Checked with the dialog still open: the samples change with the slider, before any
            // OK.
            EXPECT_LT(At(1)->m_samples[4], spike);
            if (c.reselect) {
                // Channel 2 has no smoothing, so the slider drops to 0. Back on channel 1 it must
                // read 4 again, which shows that the switch did not undo the smoothing.
                Pick(dialog, dialog.m_channelCtrl, At(2));
                EXPECT_EQ(SliderAt(dialog), 0);
                Pick(dialog, dialog.m_channelCtrl, At(1));
                EXPECT_EQ(SliderAt(dialog), 4);
            }
            qvtest::SaveScreenshot(&dialog, "Smooth");
            if (c.answer == wxID_OK)
                Press(dialog, wxID_OK);
            else
                dialog.EndModal(wxID_CANCEL);
        });
        m_gumDoc->SmoothChannel();
        ASSERT_TRUE(driver.m_done);
        EXPECT_EQ(At(1)->m_smoothEpsilon, c.keptSmoothed ? 4 : 0);
        EXPECT_EQ(At(1)->m_samples[4] < spike, c.keptSmoothed);
        EXPECT_EQ(At(2)->m_samples[4], spike); // chosen, never moved
        // Back to the unsmoothed values for the next case: position 0.
        Doc().m_data.SetFieldSmoothing(KeyOf(At(1)), 0);
        // Exact equality: smoothing must keep the raw values somewhere, or position 0 could not
        // bring the spike back and the next case would start from a wrong baseline.
        EXPECT_EQ(At(1)->m_samples[4], spike);
    }
}

TEST_F(SmoothTare, ACountAboveTheSliderShowsAtTheEndUntouched)
{
    Make("TM", 9);
    // The count is set directly, without smoothing the samples. A dialog that applied its own end
    // position of 20 on opening or closing would change the count, the samples or both.
    At(1)->m_smoothEpsilon = 25;
    const float kept = At(1)->m_samples[3];
    int shown = -1;
    DialogDriver<CgudSmooth> driver([&](CgudSmooth& dialog) {
        shown = SliderAt(dialog);
        dialog.EndModal(wxID_OK);
    });
    m_gumDoc->SmoothChannel();
    ASSERT_TRUE(driver.m_done);
    EXPECT_EQ(shown, 20);
    EXPECT_EQ(At(1)->m_smoothEpsilon, 25);
    EXPECT_EQ(At(1)->m_samples[3], kept);
}

TEST_F(SmoothTare, TareShiftsFromOneValueToAnother)
{
    Make("TM");
    At(1)->m_places = 2;
    const float before = At(1)->m_samples[3];
    struct Case
    {
        int answer;
        // Null leaves both fields as the dialog filled them.
        const char* from;
        const char* to;
        // The expected return of gudTareChannel. It tells that the tare was accepted, not that
        // values moved: the prefilled row returns true with a shift of 0.
        bool applied;
        // The to value less the from value, so 2.5 to 0 gives -2.5.
        float shift;
    };
    const Case cases[] = {
        {wxID_CANCEL, "2.5", "0", false, 0.0f},
        {wxID_OK, nullptr, nullptr, true, 0.0f}, // the prefilled values: no shift
        {wxID_OK, "2.5", "0", true, -2.5f},
        {wxID_OK, "1-2", "0", false, 0.0f},      // no number: nothing applied
    };
    // The channel is not reset between cases, so the shifts add up: the first two rows leave
    // before, the third makes it before - 2.5, and the fourth must stay there.
    float expected = before;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        wxString from;
        wxString to;
        bool focused = false;
        DialogDriver<CgudTare> driver([&](CgudTare& dialog) {
            from = dialog.m_fromCtrl->GetValue();
            to = dialog.m_toCtrl->GetValue();
            // The dialog gives its field the focus once the window manager
            // has given the dialog the focus.
            qvtest::PumpUntil([&] { return wxWindow::FindFocus() == dialog.m_toCtrl; });
            long start = 0;
            long end = 0;
            // The whole text must be selected, so that typing replaces it: for "0.00" that is 0 to
            // 4.
            dialog.m_toCtrl->GetSelection(&start, &end);
            focused = wxWindow::FindFocus() == dialog.m_toCtrl && start == 0 && end == long(to.length());
            if (c.from) {
                dialog.m_fromCtrl->SetValue(c.from);
                dialog.m_toCtrl->SetValue(c.to);
            }
            qvtest::SaveScreenshot(&dialog, "Tare");
            if (c.answer == wxID_OK)
                Press(dialog, wxID_OK);
            else
                dialog.EndModal(wxID_CANCEL);
        });
        CdocFieldKey key = KeyOf(At(1));
        EXPECT_EQ(gudTareChannel(&Doc(), key, true), c.applied);
        ASSERT_TRUE(driver.m_done);
        // No tool and a stopped run: both fields offer 0 in the channel's places.
        EXPECT_EQ(from, "0.00");
        EXPECT_EQ(to, "0.00");
        EXPECT_TRUE(focused);
        expected += c.shift;
        // Compared with a few units of float rounding allowed, since expected is summed here on
        // its own.
        EXPECT_FLOAT_EQ(At(1)->m_samples[3], expected);
    }
}

TEST_F(SmoothTare, TareOffersTheReadingAtTheReadingToolsCursor)
{
    Make("TM");
    // The tool's fraction runs along the X axis, so the time channel has to be that axis for the
    // fraction to lead to a row.
    Doc().m_graph.m_axisX = KeyOf(At(0));
    At(0)->m_now = CxhwMinMax{5.0f, 1.0f}; // the graph shows every sample
    CdocToolState& tool = Doc().m_tool.m_now;
    tool.m_tool = TOOL_READING;
    tool.m_active = true;
    tool.m_fracX = 1.0f; // the last sample
    wxString from;
    DialogDriver<CgudTare> driver([&](CgudTare& dialog) {
        from = dialog.m_fromCtrl->GetValue();
        dialog.EndModal(wxID_CANCEL);
    });
    CdocFieldKey key = KeyOf(At(1));
    EXPECT_FALSE(gudTareChannel(&Doc(), key, false));
    ASSERT_TRUE(driver.m_done);
    // The expected text goes through the channel's own formatting, so the test does not depend on
    // its number of places. Row 4 is the last one.
    EXPECT_EQ(from, At(1)->GetValueText(-1, At(1)->m_samples[4]));
}

TEST_F(SmoothTare, TareOfAMissingChannelShowsNothing)
{
    Make("TM");
    // The lambda is here only so that a dialog opened by mistake would close instead of holding up
    // the test. It must not run, as m_done shows below.
    DialogDriver<CgudTare> driver([](CgudTare& dialog) { dialog.EndModal(wxID_OK); });
    CdocFieldKey missing(9999, -1, nullptr);
    EXPECT_FALSE(gudTareChannel(&Doc(), missing, true));
    EXPECT_FALSE(driver.m_done);
}

// A tare of a thousandth is taken: 101.325 to 0, then 0 to 101.326, moves
// every reading up by 0.001.
TEST_F(SmoothTare, ATareOfAThousandthIsTaken)
{
    Make("TM");
    CdocField* pressure = At(1);
    pressure->m_places = 3;
    // Rows 0 to 3 hold 101.261 to 101.264, each divided in double and rounded once to float.
    for (int i = 0; i < 4; ++i)
        pressure->SetSample(i, float((101261 + i) / 1000.0));
    // The shifts are -101.325 and +101.326. Floats near 101 lie about 0.000008 apart, so a net
    // thousandth is well within their reach.
    for (const auto& [from, to] : {std::pair{"101.325", "0"}, std::pair{"0", "101.326"}}) {
        DialogDriver<CgudTare> driver([&](CgudTare& dialog) {
            dialog.m_fromCtrl->SetValue(from);
            dialog.m_toCtrl->SetValue(to);
            Press(dialog, wxID_OK);
        });
        CdocFieldKey key = KeyOf(pressure);
        EXPECT_TRUE(gudTareChannel(&Doc(), key, true));
        ASSERT_TRUE(driver.m_done);
    }
    // The shown texts are compared, not the floats, which need not match to the last bit after two
    // shifts. Row 0 must read 101.262.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pressure->GetDisplayText(-1, pressure->m_samples[i]),
                  wxString::Format("%.3f", (101262 + i) / 1000.0));
}

} // namespace
