// The custom scale dialog: the scale from two points, its checks, the
// channel it loads and the unit labels.
#include "dialogs/gudCustomScale.h"
#include "core/files/docFileMemory.h"
#include "gui/docview/docCommandFixture.h"
#include "views/gucChannel.h"

#include <cmath>
#include <string>
#include <vector>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

using qvtest::DialogDriver;

class CustomScale : public qvtest::DocCommandTest
{
protected:
    static wxString Label(wxStaticText* label) { return label->GetLabel(); }

    // The dialog's check of two points as typed, with the messages it shows
    // counted afresh.
    bool Check(CgudCustomScale& dialog, const wxString& p1, const wxString& n1, const wxString& p2,
               const wxString& n2, double& gain, double& offset)
    {
        m_boxes.m_calls.clear();
        dialog.m_present1 = p1;
        dialog.m_new1 = n1;
        dialog.m_present2 = p2;
        dialog.m_new2 = n2;
        return dialog.GetGainOffset(gain, offset);
    }

    // Beside the time, a manual channel of 15, 2, 1, 7.
    CdocField* MakeFifteenTwoOneSeven()
    {
        Make("TM", 4);
        const float values[] = {15.0f, 2.0f, 1.0f, 7.0f};
        for (int i = 0; i < 4; ++i)
            At(1)->SetSample(i, values[i]);
        return At(1);
    }
};

TEST_F(CustomScale, TwoPointsGiveGainAndOffset)
{
    struct Case
    {
        const char* p1;
        const char* n1;
        const char* p2;
        const char* n2;
        float gain;
        float offset;
    };
    const Case cases[] = {
        {"100", "100", "0", "0", 1.0f, 0.0f},        // unchanged
        {"0", "32", "100", "212", 1.8f, 32.0f},      // Celsius to Fahrenheit
        {"10", "20", "40", "30", 1.0f / 3.0f, 50.0f / 3.0f},
        {"-2.5", "0", "2.5", "-10", -2.0f, -5.0f},
    };
    CgudCustomScale dialog(nullptr, ID_CUSTOM_SCALE_DIALOG, "Custom Scale");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n2);
        double gain = 0.0;
        double offset = 0.0;
        ASSERT_TRUE(Check(dialog, c.p1, c.n1, c.p2, c.n2, gain, offset));
        EXPECT_FLOAT_EQ(gain, c.gain);
        EXPECT_FLOAT_EQ(offset, c.offset);
        EXPECT_TRUE(m_boxes.m_calls.empty());
    }
}

TEST_F(CustomScale, OnlyTheFirstFailingCheckIsReported)
{
    struct Case
    {
        const char* p1;
        const char* n1;
        const char* p2;
        const char* n2;
        const char* message;
    };
    const Case cases[] = {
        {"", "1", "2", "", "Point 1 current value is not valid"},
        {"0", "1", "1-2", "3", "Point 2 current value is not valid"},
        {"0", "+", "2", "3", "Point 1 new value is not valid"},
        {"0", "1", "2", ".", "Point 2 new value is not valid"},
        {"2", "1", "2.0", "1", "Point 1 and Point 2 current values must be different"},
        {"0", "1", "2", "1", "Point 1 and Point 2 new values must be different"},
    };
    CgudCustomScale dialog(nullptr, ID_CUSTOM_SCALE_DIALOG, "Custom Scale");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        double gain = 7.0;
        double offset = 7.0;
        EXPECT_FALSE(Check(dialog, c.p1, c.n1, c.p2, c.n2, gain, offset));
        ASSERT_EQ(m_boxes.m_calls.size(), 1u);
        EXPECT_EQ(m_boxes.m_calls[0].text, c.message);
        EXPECT_EQ(m_boxes.m_calls[0].kind, zxBOX_ERROR);
    }
}

// The scale is kept in single precision, as the channel's values are: two
// points whose scale it, or a value of the channel, cannot hold fail as the
// other checks do.
TEST_F(CustomScale, AScaleMustFitASingleFloat)
{
    // The channel's Def range reaches 100 and its current value is 1000.
    CdocField* channel = MakeFifteenTwoOneSeven();
    channel->m_def.Set(100.0f, 0.0f);
    channel->m_current = 1000.0f;
    // Numbers as the field's filter lets them be typed, digit by digit.
    const wxString wide = "1" + wxString('0', 30);               // 1e30
    const wxString huge = "1" + wxString('0', 42);               // 1e42
    const wxString beyond = "1" + wxString('0', 39);             // 1e39
    const wxString beyondToo = "1000000001" + wxString('0', 30); // 1e39 + 1e30
    const wxString tiny = "0." + wxString('0', 39) + "1";        // 1e-40
    const wxString tinier = "0." + wxString('0', 49) + "1";      // 1e-50
    const wxString past15 = "1" + wxString('0', 38);             // 1e38: 15 and 7 go beyond a float
    const wxString past100 = "1" + wxString('0', 37);            // 1e37: the values fit, 100 not
    const wxString past1000 = "1" + wxString('0', 36);           // 1e36: only 1000 goes beyond
    struct Case
    {
        const char* what;
        wxString p1;
        wxString n1;
        wxString p2;
        wxString n2;
        bool holds;
    };
    const Case cases[] = {
        {"a large scale that a float holds", "0", "0", "1", wide, true},
        {"a scale too large", "0", huge, "1", "0", false},
        {"present values too close", "0", "0", tiny, "1", false},
        {"an offset too large", "0", beyond, "1", beyondToo, false},
        {"a gain too small to be told from zero", "0", "0", "1", tinier, false},
        {"values the scale takes beyond a float", "0", "0", "1", past15, false},
        {"a range the scale takes beyond a float", "0", "0", "1", past100, false},
        {"a current value the scale takes beyond a float", "0", "0", "1", past1000, false},
    };
    CgudCustomScale dialog(nullptr, ID_CUSTOM_SCALE_DIALOG, "Custom Scale");
    dialog.m_channelCtrl->AddChannels(&Doc());
    dialog.SetChannel(channel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double gain = 7.0;
        double offset = 7.0;
        EXPECT_EQ(Check(dialog, c.p1, c.n1, c.p2, c.n2, gain, offset), c.holds);
        if (c.holds) {
            EXPECT_TRUE(m_boxes.m_calls.empty());
            EXPECT_TRUE(std::isfinite(gain) && std::isfinite(offset)) << gain << " " << offset;
            continue;
        }
        EXPECT_EQ(m_boxes.m_calls.size(), 1u);
        if (m_boxes.m_calls.empty())
            continue;
        EXPECT_EQ(m_boxes.m_calls[0].text, "These points give a scale too large or too small for the channel's values");
        EXPECT_EQ(m_boxes.m_calls[0].kind, zxBOX_ERROR);
    }
}

TEST_F(CustomScale, PickingAChannelLoadsItsRangeAndUnitsFollowTyping)
{
    Make("TMM");
    At(1)->m_cal = CxhwMinMax{-5.0f, 20.0f}; // runs from high to low
    At(1)->m_places = 2;
    At(2)->m_unit = "g";
    At(2)->m_cal = CxhwMinMax{DOC_NO_VALUE, DOC_NO_VALUE};
    At(2)->m_def = CxhwMinMax{DOC_NO_VALUE, DOC_NO_VALUE};
    CgudCustomScale dialog(nullptr, ID_CUSTOM_SCALE_DIALOG, "Custom Scale");
    dialog.m_channelCtrl->AddChannels(&Doc());
    dialog.SetChannel(At(1));
    dialog.TransferDataToWindow();
    EXPECT_EQ(dialog.m_present1, "20.00");
    EXPECT_EQ(dialog.m_new1, "20.00");
    EXPECT_EQ(dialog.m_present2, "-5.00");
    EXPECT_EQ(Label(dialog.m_present1Label), "cm");
    EXPECT_EQ(Label(dialog.m_new2Label), "cm");

    // Typing new units relabels the new values only.
    dialog.m_unitsCtrl->SetValue("mm");
    EXPECT_EQ(Label(dialog.m_new1Label), "mm");
    EXPECT_EQ(Label(dialog.m_new2Label), "mm");
    EXPECT_EQ(Label(dialog.m_present1Label), "cm");
    EXPECT_EQ(Label(dialog.m_present2Label), "cm");

    // The other channel replaces everything; unset ranges give 100 and 0.
    dialog.m_present1Ctrl->SetValue("55");
    dialog.m_channelCtrl->SelectChannel(At(2));
    wxCommandEvent picked(wxEVT_COMBOBOX, ID_CUSTOM_SCALE_CHANNEL);
    picked.SetEventObject(dialog.m_channelCtrl);
    dialog.GetEventHandler()->ProcessEvent(picked);
    EXPECT_EQ(dialog.m_newName, At(2)->m_name);
    EXPECT_EQ(dialog.m_present1Ctrl->GetValue(), At(2)->GetValueText(-1, 100.0f));
    EXPECT_EQ(dialog.m_present2Ctrl->GetValue(), At(2)->GetValueText(-1, 0.0f));
    EXPECT_EQ(Label(dialog.m_new1Label), "g");
    EXPECT_EQ(Label(dialog.m_present2Label), "g");
}

TEST_F(CustomScale, OkWaitsForAChannel)
{
    Make("TM");
    CgudCustomScale dialog(nullptr, ID_CUSTOM_SCALE_DIALOG, "Custom Scale");
    dialog.m_channelCtrl->AddChannels(&Doc());
    dialog.SetChannel(nullptr);
    dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(dialog.FindWindow(wxID_OK)->IsEnabled());
    dialog.SetChannel(At(1));
    dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(dialog.FindWindow(wxID_OK)->IsEnabled());
}

// Through the command on a recorded channel: OK rescales its samples,
// Cancel leaves them.
TEST_F(CustomScale, TheCommandRescalesOnOkOnly)
{
    Make("TM");
    const float before = At(1)->m_samples[3];
    for (int answer : {wxID_CANCEL, wxID_OK}) {
        SCOPED_TRACE(answer);
        DialogDriver<CgudCustomScale> driver([&](CgudCustomScale& dialog) {
            dialog.m_present1Ctrl->SetValue("0");
            dialog.m_new1Ctrl->SetValue("1");
            dialog.m_present2Ctrl->SetValue("10");
            dialog.m_new2Ctrl->SetValue("-19");
            dialog.m_unitsCtrl->SetValue("mm");
            qvtest::SaveScreenshot(&dialog, "CustomScale");
            if (answer == wxID_OK)
                Press(dialog, wxID_OK);
            else
                dialog.EndModal(wxID_CANCEL);
        });
        m_gumDoc->CustomScaleChannel();
        ASSERT_TRUE(driver.m_done);
        // Gain -2, offset 1.
        EXPECT_FLOAT_EQ(At(1)->m_samples[3], answer == wxID_OK ? before * -2.0f + 1.0f : before);
        EXPECT_EQ(At(1)->m_unit, answer == wxID_OK ? "mm" : "cm");
    }
    EXPECT_TRUE(m_boxes.m_calls.empty());
}

// A scale too large for the channel, or for its values, is refused with its
// message and the dialog stays open with what was typed; nothing is applied.
TEST_F(CustomScale, TheCommandRefusesAScaleTooLarge)
{
    CdocField* channel = MakeFifteenTwoOneSeven();
    const std::vector<float> before(channel->m_samples, channel->m_samples + 4);
    struct Case
    {
        const char* what;
        wxString new1; // point 1: 0 becomes this
        wxString new2; // point 2: 1 becomes this
    };
    const Case cases[] = {
        {"a gain beyond a float", "1" + wxString('0', 42), "0"},
        {"1e38, which takes 15 and 7 beyond a float", "0", "1" + wxString('0', 38)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_boxes.m_calls.clear();
        bool stayed = false;
        DialogDriver<CgudCustomScale> driver([&](CgudCustomScale& dialog) {
            dialog.m_present1Ctrl->SetValue("0");
            dialog.m_new1Ctrl->SetValue(c.new1);
            dialog.m_present2Ctrl->SetValue("1");
            dialog.m_new2Ctrl->SetValue(c.new2);
            Press(dialog, wxID_OK);
            stayed = dialog.IsModal() && dialog.m_new1Ctrl->GetValue() == c.new1 &&
                     dialog.m_new2Ctrl->GetValue() == c.new2;
            if (dialog.IsModal())
                dialog.EndModal(wxID_CANCEL);
        });
        m_gumDoc->CustomScaleChannel();
        ASSERT_TRUE(driver.m_done);
        EXPECT_TRUE(stayed);
        ASSERT_EQ(m_boxes.m_calls.size(), 1u);
        EXPECT_EQ(m_boxes.m_calls[0].text,
                  "These points give a scale too large or too small for the channel's values");
        EXPECT_EQ(std::vector<float>(channel->m_samples, channel->m_samples + 4), before);
        EXPECT_EQ(channel->m_unit, "cm");
    }
}

// Temperatures at 1 place warming from -18.5 through 0, on a sensor's range
// of -20 to 40, scaled by 2.5x - 1.25 through the dialog and back as a
// teacher types the points: each reading comes back as it was, with no
// offset left over, in the table and the saved file.
TEST_F(CustomScale, AScaleAndItsReverseGiveBackEveryReadingInTheSavedFile)
{
    constexpr int kRows = 601;
    Make("TM", kRows);
    CdocField* channel = At(1);
    std::vector<wxString> readings;
    for (int i = 0; i < kRows; ++i) {
        const double reading = std::round((-18.5 + 19.5 * i / (kRows - 1)) * 10.0) / 10.0;
        readings.push_back(wxString::Format("%.1f", reading + 0.0));
        channel->m_samples[i] = channel->m_unsmoothed[i] = float(reading);
    }
    channel->UpdateDataRange();
    channel->m_places = 1;
    channel->m_cal.Set(40.0f, -20.0f);
    auto scale = [&](const char* new1, const char* new2) {
        DialogDriver<CgudCustomScale> driver([&](CgudCustomScale& dialog) {
            dialog.m_new1Ctrl->SetValue(new1);
            dialog.m_new2Ctrl->SetValue(new2);
            Press(dialog, wxID_OK);
        });
        m_gumDoc->CustomScaleChannel();
        ASSERT_TRUE(driver.m_done);
    };
    scale("98.75", "-51.25");
    EXPECT_EQ(channel->GetDisplayText(-1, channel->m_samples[0]), "-47.50");
    scale("40", "-20");
    EXPECT_TRUE(m_boxes.m_calls.empty());
    EXPECT_EQ(channel->m_gain, 1.0f);
    EXPECT_EQ(channel->m_offset, 0.0f);
    EXPECT_EQ(channel->m_places, 1);
    // The saved rows' second cells, against the readings.
    const std::string bytes = qvtest::WriteDocBytes(Doc());
    std::vector<std::string> cells;
    for (size_t end = bytes.size(); cells.size() < size_t(kRows) && end > 2;) {
        const size_t start = bytes.rfind("\r\n", end - 3) + 2;
        const std::string row = bytes.substr(start, end - 2 - start);
        const size_t comma = row.find(',');
        cells.insert(cells.begin(), row.substr(comma + 1, row.find(',', comma + 1) - comma - 1));
        end = start;
    }
    ASSERT_EQ(cells.size(), size_t(kRows));
    int wrong = 0;
    for (int i = 0; i < kRows; ++i) {
        const wxString shown = channel->GetDisplayText(-1, channel->m_samples[i]);
        if ((shown != readings[size_t(i)] || cells[size_t(i)] != readings[size_t(i)]) && ++wrong <= 3)
            ADD_FAILURE() << "row " << i << ": shown " << shown << ", saved " << cells[size_t(i)] << " for "
                          << readings[size_t(i)];
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace
