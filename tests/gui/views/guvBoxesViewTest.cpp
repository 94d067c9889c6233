// The boxes panel's view: clicks on a box, its hints and its window, on a
// window of its own; and the boxes panel of the running program before,
// during and after an AutoLog run.
#include "document/appOptions.h"
#include "app/barActivity.h"
#include "app/gumApp.h"
#include "app/gumFrame.h"
#include "app/gumWin.h"
#include "docview/gumDoc.h"
#include "devices/identity/xhwBoxTypes.h"
#include "support/appTest.h"
#include "support/guiSupport.h"
#include "views/guvBoxesPanel.h"
#include "views/guvBoxesView.h"
#include "views/guvBoxesWin.h"
#include "gui/views/testViewOnWindow.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <wx/frame.h>
#include <wx/image.h>

namespace {

// The boxes view on a window of the fixture, with the document's answers to
// clicks recorded instead of carried out.
class TestBoxesView : public qvtest::CtestViewOnWindow<CguvBoxesView>
{
public:
    void ShowChannelDetails(const CdocFieldKey& key) override { m_details.push_back(key.m_key); }
    void ShowChannelOpsMenu(const CdocFieldKey& key) override { m_menus.push_back(key.m_key); }

    // Keys in the order of the clicks, so a test can check both which channel was asked for and
    // when. A refused click adds nothing.
    std::vector<int> m_details;
    std::vector<int> m_menus;
};

// Three boxes in a fixed order, which the tests address by index: 0 is the elapsed time, 1 the
// time and date, 2 the sensor. Only 0 and 2 have a field behind them.
class BoxesView : public qvtest::CtestViewFrame<TestBoxesView, CguvBoxesWin>
{
protected:
    void SetUp() override
    {
        OpenFrame("Boxes", wxSize(300, 400));
        // A fatal assertion inside a helper returns from that helper only, so SetUp has to stop by
        // itself before using a view that was not made.
        if (HasFatalFailure())
            return;
        // Set again for each test, because one of them lowers the level on the application's
        // options.
        qvtest::CreateApp().m_options.SetUserLevel(4);
        CdocDoc& doc = Doc();
        doc.m_state = DOC_STATE_STOPPED;
        doc.m_boxInfo.m_info.m_hardware = BOX_TYPE_SIMULATED;
        CdocFieldV& fields = doc.m_data.m_fields;
        // The pointer is kept beyond the second Add below, so the tests count on the field staying
        // in place when the list grows.
        m_time = fields.GetAt(fields.Add(1));
        m_time->InitElapsedTime();
        CxhwSensor sensor;
        sensor.m_idCode = 20;
        sensor.m_calib.m_ident = 20;
        sensor.m_calib.m_name = "Voltage";
        sensor.m_calib.m_units = "V";
        m_sensor = fields.GetAt(fields.Add(1));
        m_sensor->InitSensor(0, sensor);
        m_sensor->m_show = true;
        m_sensor->m_colour = CdocColour(0, 0, 200);
        // Adds the middle box, which makes three boxes out of two fields.
        doc.m_viewTimeAndDate = true;
        doc.m_data.m_startDate = 20240305;
        doc.m_data.m_startTime = 93005;
        // Comes after the document is filled, so that the count checked below is taken from a
        // layout with all three boxes.
        ShowView();
        if (HasFatalFailure())
            return;
        // Elapsed time, time and date, the sensor.
        ASSERT_EQ(m_view->m_renderer.m_count, 3);
    }

    const CgrnBoxes& R() { return m_view->m_renderer; }

    // Sends press and release at the same point, so a test holds whichever of the two the view
    // acts on.
    void Click(wxEventType down, wxEventType up, const wxPoint& p)
    {
        Mouse(down, p);
        Mouse(up, p);
    }
    // Two pixels inside the symbol column, at half the height of box i. The position comes from
    // the renderer's layout, so that has to be made first.
    wxPoint Square(int i) { return wxPoint(R().m_symbolLeft + 2, R().GetBoxTop(i) + R().m_boxHeight / 2); }
    // One pixel below the top of the upper text of box i. With a pitch of 40, Text(2) lies 81
    // pixels below m_upperTop.
    wxPoint Text(int i) { return wxPoint(R().m_textLeft + 5, R().m_upperTop + i * R().m_pitch + 1); }

    CdocField* m_time = nullptr;
    CdocField* m_sensor = nullptr;
};

TEST_F(BoxesView, TheSquareShowsAndHidesTheChannel)
{
    ASSERT_FALSE(m_doc->IsModified());
    Click(wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, Square(2));
    EXPECT_FALSE(m_sensor->m_show);
    EXPECT_TRUE(m_doc->IsModified());
    EXPECT_FALSE(m_view->m_renderer.m_layoutValid) << "laid out again for the grey texts";
    // The first click left the layout invalid, and Square reads its coordinates from it, so it is
    // made anew before the second click.
    ASSERT_TRUE(m_view->EnsureLayout());
    Click(wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, Square(2));
    EXPECT_TRUE(m_sensor->m_show);
    EXPECT_TRUE(m_view->m_details.empty());
    // A modified wxDocument asks about saving when it is closed, so the mark left by the clicks is
    // cleared.
    m_doc->Modify(false);
}

TEST_F(BoxesView, TheTextsOpenTheChannelDetails)
{
    // The elapsed-time box has no square: its left edge counts as text.
    Click(wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, Square(0));
    Click(wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, Text(2));
    EXPECT_EQ(m_view->m_details, (std::vector<int>{m_time->m_key, m_sensor->m_key}));
    // Not the time and date, nor a level without the feature.
    Click(wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, Text(1));
    // The same click on Text(2) opened the details above, so the level is the only thing that
    // differs now.
    wxGetApp().m_options.SetUserLevel(1);
    // Without this check, a level that still had the feature would make the next click fail for no
    // visible reason.
    ASSERT_FALSE(appIsAllowed(FEATURE_CHANNEL_DETAILS));
    Click(wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, Text(2));
    // Still the two entries from before: neither the time and date nor the lower level added a
    // third.
    EXPECT_EQ(m_view->m_details.size(), 2u);
    EXPECT_TRUE(m_view->m_menus.empty());
}

TEST_F(BoxesView, TheRightButtonOpensTheOperationsMenu)
{
    Click(wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, Text(1));
    EXPECT_TRUE(m_view->m_menus.empty()) << "time and date";
    // With the right button the square counts like the text: it opens the menu and, as the last
    // check shows, does not hide the channel.
    Click(wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, Square(2));
    Click(wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, Text(0));
    EXPECT_EQ(m_view->m_menus, (std::vector<int>{m_sensor->m_key, m_time->m_key}));
    EXPECT_TRUE(m_sensor->m_show);
}

// Calls OnUpdate directly and reads the renderer's m_layoutValid, so no repaint is needed to see
// the effect.
TEST_F(BoxesView, HintsThatLayTheBoxesOutAgain)
{
    // Both messages travel under the same hint code, so the view has to look into the data to tell
    // them apart.
    CdocTableMessage rows{TABLE_ROWS_APPENDED, 0, 0};
    CdocTableMessage columns{TABLE_COLS_APPENDED, 0, 0};
    struct Case
    {
        const char* name;
        int code;
        void* data;
        bool again;
    } cases[] = {
        {"new data", HINT_NEW_DATA, nullptr, false},
        {"values edited", HINT_VALUE_EDITED, nullptr, false},
        {"rows appended", HINT_TABLE_MESSAGE, &rows, false},
        {"columns appended", HINT_TABLE_MESSAGE, &columns, true},
        {"channel added", HINT_CHANNEL_ADDED, nullptr, true},
        {"run started", HINT_RUN_STARTED, nullptr, true},
        {"time and date", HINT_VIEW_TIME_AND_DATE, nullptr, true},
        {"graph title", HINT_TITLE, nullptr, false},
    };
    for (const Case& c : cases) {
        // Each case starts from a valid layout; otherwise an earlier case that dropped it would
        // make the next one look as if it had done so.
        ASSERT_TRUE(m_view->EnsureLayout());
        CdocHint hint(c.code, c.data);
        m_view->OnUpdate(nullptr, &hint);
        EXPECT_EQ(!m_view->m_renderer.m_layoutValid, c.again) << c.name;
    }

    // The tool: placing the cursor lays out, moving it only redraws.
    ASSERT_TRUE(m_view->EnsureLayout());
    // This hint carries no data. The view has to take the message from the document's tool, which
    // is why one hint object serves both calls.
    CdocHint tool(HINT_TOOL, nullptr);
    Doc().m_tool.m_now.m_msg = TOOL_MSG_MOVED;
    m_view->OnUpdate(nullptr, &tool);
    EXPECT_TRUE(m_view->m_renderer.m_layoutValid);
    Doc().m_tool.m_now.m_msg = TOOL_MSG_PLACED;
    m_view->OnUpdate(nullptr, &tool);
    EXPECT_FALSE(m_view->m_renderer.m_layoutValid);
}

TEST_F(BoxesView, TheWindowAsksForRoomForItsTexts)
{
    const wxSize min = m_window->GetMinSize();
    // The size follows the window's font: with characters 7 wide and 15 high it is 147 by 60.
    EXPECT_EQ(min, wxSize(21 * m_window->GetCharWidth(), 4 * m_window->GetCharHeight()));
}

// The boxes panel of the running program, with the simulated logger.
class BoxesInProgram : public qvtest::CappTest
{
protected:
    void SetUp() override
    {
        ::setenv("QUORVANTI_SIMULATE", "1", 1);
        // Runs after the variable is set, so that it is in place when the program starts.
        CappTest::SetUp();
    }
    void TearDown() override
    {
        // The variable goes only after the program has ended, and does not carry over into later
        // tests of the same process.
        CappTest::TearDown();
        ::unsetenv("QUORVANTI_SIMULATE");
    }

    CdocDoc& Run() { return m_app->GetCurrentDocument()->m_doc; }

    bool Key(int code) { return qvtest::PressKey(*m_app, code); }
};

TEST_F(BoxesInProgram, ShowTheReadingsOfAnAutoLogRun)
{
    // The search for the logger takes a while, so the test waits for the simulated box before
    // looking at the panel.
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_boxInfo.m_info.m_hardware == BOX_TYPE_SIMULATED; }));
    CguvBoxesPanel* panel = m_frame->m_content->m_boxesPanel;
    CguvBoxesWin* window = panel->m_window;
    auto* view = dynamic_cast<CguvBoxesView*>(window->m_view);
    ASSERT_TRUE(view);

    // Ready: the activity bar in place of the boxes.
    ASSERT_TRUE(qvtest::PumpUntil([panel] { return panel->IsShownOnScreen(); }));
    EXPECT_TRUE(panel->m_activityBar->IsShown());
    EXPECT_FALSE(window->IsShown());
    EXPECT_FALSE(qvtest::SaveScreenshot(m_frame, "meter-ready-simulated").empty());

    ASSERT_EQ(Run().m_activity, ACTIVITY_AUTOLOG);
    // The key press is itself the condition waited for: it is repeated until PressKey reports
    // success, then the state is awaited separately.
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Key('L'); }));
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_state == DOC_STATE_RUNNING; }));
    ASSERT_TRUE(qvtest::PumpUntil([window] { return window->IsShownOnScreen(); }));
    EXPECT_FALSE(panel->m_activityBar->IsShown());
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_data.m_records >= 20; }));
    ASSERT_TRUE(qvtest::PumpUntil([view] { return view->EnsureLayout(); }));
    // Only a lower bound, the elapsed time and at least one more box, as the test does not fix the
    // number of channels.
    EXPECT_GE(view->m_renderer.m_count, 2);
    // The elapsed time leads, with its current value.
    CdocFieldKey first = view->m_renderer.m_boxes[0];
    const CdocField* time = Run().m_data.m_fields.Find(first);
    ASSERT_TRUE(time);
    EXPECT_EQ(time->m_content, CONTENT_ELAPSED_TIME);
    // Between two ticks the box shows the time's current value.
    ASSERT_TRUE(qvtest::PumpUntil([&] {
        // The run goes on meanwhile, so a single comparison could fall between a new time and its
        // drawing. Both texts are read afresh at each try.
        wxString current;
        const_cast<CdocField*>(time)->GetCurrentText(current);
        return view->m_renderer.m_upperTexts[0] == current;
    }));
    // Two empty texts would also have been equal above.
    EXPECT_FALSE(view->m_renderer.m_upperTexts[0].empty());
    EXPECT_FALSE(qvtest::SaveScreenshot(m_frame, "boxes-autolog-running").empty());

    ASSERT_TRUE(qvtest::PumpUntil([this] { return Key('P'); }));
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_state == DOC_STATE_STOPPED; }));
    ASSERT_TRUE(qvtest::PumpUntil([view] { return view->EnsureLayout(); }));
    // Stopped: the names and units.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return view->m_renderer.m_upperTexts[0] == time->m_name; }));
    EXPECT_TRUE(window->IsShown());
    EXPECT_FALSE(qvtest::SaveScreenshot(m_frame, "boxes-autolog-stopped").empty());

    // A long name, for a look: cut beside its square.
    const int last = view->m_renderer.m_count - 1;
    // The last box leads back to its field through its key: with three boxes, index 2.
    CdocField* named = Run().m_data.m_fields.Find(view->m_renderer.m_boxes[size_t(last)]);
    ASSERT_TRUE(named);
    named->m_name = "Water temperature in the large beaker";
    // The name is changed on the field directly, with no hint sent, so the repaint has to be asked
    // for.
    window->Refresh();
    // The renderer keeps the whole name; the cut shows only in the picture, hence the screenshot.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return view->m_renderer.m_upperTexts[size_t(last)] == named->m_name; }));
    EXPECT_FALSE(qvtest::SaveScreenshot(m_frame, "boxes-long-name").empty());
}

} // namespace
