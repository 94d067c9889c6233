// The clock and stamp dialogs against a published logger whose requests a
// stand-in box thread answers.
#include "common/gumStringIds.h"
#include "dialogs/gudClock.h"
#include "dialogs/gudStamp.h"
#include "gui/dialogs/fakeLogger.h"
#include "gui/docview/docCommandFixture.h"
#include "devices/identity/xhwBoxTypes.h"

#include <memory>
#include <wx/datetime.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

namespace {

using qvtest::DialogDriver;

// Checks the clock and stamp dialogs against a fake logger that a test connects, swaps or unplugs
// while the dialog is open. The fake logger's m_answer decides how a request ends, and Requests()
// lists what the dialogs sent. A test either builds the dialog itself, to check what ShowModal
// returns, or opens it through the document. In both cases the DialogDriver comes first, because
// its checks run while the modal dialog holds the test's own thread of control. Message boxes are
// recorded in m_boxes and compared afterwards or between presses.
class LoggerDialogs : public qvtest::DocCommandTest
{
protected:
    static bool OkEnabled(wxDialog& dialog)
    {
        // OK gets its state from update events, so they are run here before it is read; otherwise
        // a change just made could be missed.
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return dialog.FindWindow(wxID_OK)->IsEnabled();
    }

    // Returns the validator's message for the text, so an empty result means the text is accepted.
    // The field's own content is neither read nor changed.
    static wxString Refused(wxTextCtrl* field, const wxString& text)
    {
        return static_cast<wxTextValidator*>(field->GetValidator())->IsValid(text);
    }

    // The last message box and its text, or an empty text.
    wxString LastBox(zxBoxKind kind)
    {
        // Just the newest box counts: an older one of the wanted kind is not found once a box of
        // another kind has followed it.
        if (m_boxes.m_calls.empty() || m_boxes.m_calls.back().kind != kind)
            return {};
        return m_boxes.m_calls.back().text;
    }

    // Builds the expected label with the same naming function the program offers, so the tests do
    // not repeat its wording.
    static wxString BoxName(int type, float firmware)
    {
        CxutBoxInfo info;
        info.m_hardware = type;
        info.m_firmware = firmware;
        wxString name;
        xhwGetBoxName(name, 1, info);
        return name;
    }
};

TEST_F(LoggerDialogs, ClockWithoutLoggerSaysSoAtOnceAndSendsNothing)
{
    DialogDriver<CgudClock> driver([&](CgudClock& dialog) {
        // Shown from the first refresh at init, before any tick.
        EXPECT_EQ(dialog.m_statusLabel->GetLabel(), "No logger connected");
        EXPECT_EQ(dialog.m_loggerLabel->GetLabel(), BoxName(0, 0.0f));
        EXPECT_FALSE(OkEnabled(dialog));
        EXPECT_FALSE(qvtest::SaveScreenshot(&dialog, "clock-no-logger").empty());
        dialog.Close();
    });
    // Opening the dialog through the document covers the command's own path as well; the empty
    // list below shows that it raised no message box either.
    m_gumDoc->SetLoggerClock();
    ASSERT_TRUE(driver.m_done);
    EXPECT_TRUE(m_boxes.m_calls.empty());
}

TEST_F(LoggerDialogs, ClockFollowsTheLoggerAndReportsTheTimeWritten)
{
    qvtest::CfakeLogger logger;
    logger.Connect(BOX_TYPE_2, 1.0f, wxString());
    const wxDateTime written(2, wxDateTime::Mar, 2021, 10, 20, 30);
    // The inner value is the time in milliseconds since 1970, the form in which the fake logger
    // holds its time.
    logger.m_time = written.GetValue().GetValue();
    CgudClock dialog(nullptr, ID_CLOCK_DIALOG, "Set Logger's Clock");
    DialogDriver<CgudClock> driver([&](CgudClock& shown) {
        EXPECT_EQ(shown.m_statusLabel->GetLabel(), "Connected logger is");
        EXPECT_EQ(shown.m_loggerLabel->GetLabel(), BoxName(BOX_TYPE_2, 1.0f));
        EXPECT_TRUE(OkEnabled(shown));
        EXPECT_FALSE(qvtest::SaveScreenshot(&shown, "clock-ready").empty());

        // Unplugged and plugged back while open: within a tick each.
        logger.Connect(BOX_TYPE_NONE, 0.0f, wxString());
        // The dialog notices the change at a tick, so the event loop has to run until m_ready
        // turns; reading the label straight away would still find the old text.
        EXPECT_TRUE(qvtest::PumpUntil([&] { return !shown.m_ready; }));
        EXPECT_EQ(shown.m_statusLabel->GetLabel(), "No logger connected");
        EXPECT_FALSE(OkEnabled(shown));
        logger.Connect(BOX_TYPE_2, 1.0f, wxString());
        EXPECT_TRUE(qvtest::PumpUntil([&] { return shown.m_ready; }));

        // A failed or refused setting leaves the dialog open.
        for (const auto& [answer, entry] : {std::pair{BOX_ANSWER_FAILED, 895}, {BOX_ANSWER_UNSUPPORTED, 426}}) {
            logger.m_answer = answer;
            Press(shown, wxID_OK);
            EXPECT_EQ(LastBox(zxBOX_ERROR), gumGetString(entry));
            EXPECT_TRUE(shown.IsModal());
        }
        // This answer lets the next press end the dialog, which makes ShowModal below return
        // wxID_OK.
        logger.m_answer = BOX_ANSWER_DONE;
        Press(shown, wxID_OK);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    ASSERT_TRUE(driver.m_done);
    EXPECT_EQ(LastBox(zxBOX_INFO), gumGetString(STR_CLOCK_SET_TO) + " " + written.Format("%c"));
    const auto requests = logger.Requests();
    // One request for each press of OK: failed, unsupported and done. Unplugging and reconnecting
    // sent none.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests.back().m_code, BOX_REQUEST_SET_CLOCK);
}

TEST_F(LoggerDialogs, LinesOfAStampAndOfAName)
{
    struct Case
    {
        const char* stamp;
        bool name;
        const char* line1;
        const char* line2;
    };
    const Case cases[] = {
        {"ABC             DEF             ", false, "ABC", "DEF"},
        // A stamp of one short line has no second line to write back twice.
        {"ABC", false, "ABC", ""},
        {"0123456789ABCDEF", false, "0123456789ABCDEF", ""},
        {"0123456789ABCDEFG", false, "0123456789ABCDEF", "G"},
        {"", false, "", ""},
        {"Group2", true, "Group2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp);
        wxString line1, line2;
        // A stamp is cut after 16 characters and the padding is dropped from each part: 17
        // characters give a full first line and "G" on the second.
        gudSplitStamp(c.stamp, c.name, line1, line2);
        EXPECT_EQ(line1, c.line1);
        EXPECT_EQ(line2, c.line2);
    }
    // Each line is filled with spaces to 16, so "ABC" gets 13 and "DEF" gets 13, 32 characters in
    // all.
    EXPECT_EQ(gudJoinStamp("ABC", "DEF"), "ABC             DEF             ");
    EXPECT_EQ(gudJoinStamp("", ""), wxString(' ', 32));
    // A line that is too long is cut to 16 characters, so "XY" is lost and "Z" still begins the
    // second half.
    EXPECT_EQ(gudJoinStamp("0123456789ABCDEFXY", "Z"), "0123456789ABCDEFZ               ");
}

TEST_F(LoggerDialogs, StampShowsTheLoggersLinesKeepsEditsAndWritesBoth)
{
    qvtest::CfakeLogger logger;
    logger.Connect(BOX_TYPE_TUNDRANE, 1.0f, "ABC             DEF             ");
    CgudStamp dialog(nullptr, ID_STAMP_DIALOG, "Set Logger's Security Stamp");
    DialogDriver<CgudStamp> driver([&](CgudStamp& shown) {
        EXPECT_EQ(shown.m_line1Ctrl->GetValue(), "ABC");
        EXPECT_EQ(shown.m_line2Ctrl->GetValue(), "DEF");
        EXPECT_TRUE(shown.m_line2Ctrl->IsShown());
        EXPECT_FALSE(shown.m_warningLabel->GetLabel().empty());
        EXPECT_TRUE(OkEnabled(shown));
        // The sign and the space are a stamp's characters; 16 to a line.
        EXPECT_TRUE(Refused(shown.m_line1Ctrl, "A #$-+*/ 9").empty());
        EXPECT_FALSE(Refused(shown.m_line2Ctrl, "A_B").empty());
        shown.m_line2Ctrl->Clear();
        shown.m_line2Ctrl->WriteText("0123456789ABCDEF");
        // The line already holds 16 characters, so the seventeenth must be dropped as it is
        // entered.
        shown.m_line2Ctrl->WriteText("G");
        EXPECT_EQ(shown.m_line2Ctrl->GetValue(), "0123456789ABCDEF");
        // ChangeValue sets the text without a text event. It puts the logger's own second line
        // back, which the request at the end is compared with.
        shown.m_line2Ctrl->ChangeValue("DEF");
        EXPECT_FALSE(qvtest::SaveScreenshot(&shown, "stamp-stamp-mode").empty());

        // Typing survives the refreshes while the logger's text stays.
        shown.m_line1Ctrl->ChangeValue("XYZ");
        ASSERT_TRUE(qvtest::WaitForTicks(shown, 2));
        EXPECT_EQ(shown.m_line1Ctrl->GetValue(), "XYZ");
        Press(shown, wxID_OK);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    ASSERT_TRUE(driver.m_done);
    EXPECT_EQ(LastBox(zxBOX_INFO), gumGetString(STR_TEXT_WRITTEN));
    const auto requests = logger.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].m_code, BOX_REQUEST_SET_NAME);
    // Both lines travel in one request: the edited first line and the untouched second, each
    // padded to 16.
    EXPECT_EQ(requests[0].m_text, "XYZ             DEF             ");
}

TEST_F(LoggerDialogs, ShortStampIsWrittenBackOnce)
{
    qvtest::CfakeLogger logger;
    logger.Connect(BOX_TYPE_TUNDRANE, 1.0f, "ABC");
    CgudStamp dialog(nullptr, ID_STAMP_DIALOG, "Set Logger's Security Stamp");
    DialogDriver<CgudStamp> driver([&](CgudStamp& shown) {
        EXPECT_EQ(shown.m_line2Ctrl->GetValue(), "");
        Press(shown, wxID_OK);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    const auto requests = logger.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The 3 characters and 29 spaces make the full 32. Had the first line been repeated in the
    // second, "ABC" would appear again at position 16.
    EXPECT_EQ(requests[0].m_text, "ABC" + wxString(' ', 29));
}

TEST_F(LoggerDialogs, NameModeRefusesSignsAndAnEmptyNameThenFollowsAStampLogger)
{
    qvtest::CfakeLogger logger;
    logger.Connect(BOX_TYPE_KESTILON, 1.0f, "Group2");
    DialogDriver<CgudStamp> driver([&](CgudStamp& shown) {
        EXPECT_EQ(shown.m_line1Ctrl->GetValue(), "Group2");
        EXPECT_FALSE(shown.m_line2Ctrl->IsShown());
        EXPECT_TRUE(shown.m_warningLabel->GetLabel().empty());
        EXPECT_EQ(shown.m_hintLabel->GetLabel(), "Use only: A-Z a-z 0-9");
        EXPECT_FALSE(Refused(shown.m_line1Ctrl, "A#").empty());
        EXPECT_FALSE(Refused(shown.m_line1Ctrl, "A B").empty());
        EXPECT_TRUE(Refused(shown.m_line1Ctrl, "Group9").empty());
        shown.m_line1Ctrl->Clear();
        shown.m_line1Ctrl->WriteText("0123456789ABCDE");
        shown.m_line1Ctrl->WriteText("F");
        // A name holds 15 characters, one fewer than a line of a stamp, so the "F" is dropped.
        EXPECT_EQ(shown.m_line1Ctrl->GetValue(), "0123456789ABCDE");
        EXPECT_FALSE(qvtest::SaveScreenshot(&shown, "stamp-name-mode").empty());

        // An empty name is refused before anything is sent.
        shown.m_line1Ctrl->Clear();
        Press(shown, wxID_OK);
        EXPECT_EQ(LastBox(zxBOX_ERROR), gumGetString(STR_TEXT_NOT_WRITTEN));
        EXPECT_TRUE(logger.Requests().empty());
        // Failures keep the dialog open.
        shown.m_line1Ctrl->ChangeValue("Bench4");
        for (const auto& [answer, entry] : {std::pair{BOX_ANSWER_FAILED, 419}, {BOX_ANSWER_UNSUPPORTED, 426}}) {
            logger.m_answer = answer;
            Press(shown, wxID_OK);
            EXPECT_EQ(LastBox(zxBOX_ERROR), gumGetString(entry));
            EXPECT_TRUE(shown.IsModal());
        }
        // A name is sent as typed, without the padding a stamp gets.
        EXPECT_EQ(logger.Requests().back().m_text, "Bench4");

        // Another logger, with a stamp: the form follows at a tick.
        logger.Connect(BOX_TYPE_TUNDRANE, 1.0f, "LAB 1");
        // The second line becoming visible marks the change of mode. The new logger's text then
        // replaces "Bench4", so an edit lasts through refreshes of the same logger but not through
        // a change to this one.
        EXPECT_TRUE(qvtest::PumpUntil([&] { return shown.m_line2Ctrl->IsShown(); }));
        EXPECT_FALSE(shown.m_warningLabel->GetLabel().empty());
        EXPECT_EQ(shown.m_line1Ctrl->GetValue(), "LAB 1");
        shown.Close();
    });
    m_gumDoc->SetLoggerStamp();
    ASSERT_TRUE(driver.m_done);
    // The two requests are the failed and the unsupported one; neither the empty name nor closing
    // the dialog added any.
    EXPECT_EQ(logger.Requests().size(), 2u);
}

} // namespace
