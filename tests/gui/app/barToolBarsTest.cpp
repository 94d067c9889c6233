// The four tool bars of the running program with the simulated logger: what
// each holds by user level, document state and icon size, how they rebuild,
// and screenshots of them.
#include "app/barActivity.h"
#include "app/barBase.h"
#include "app/barHelp.h"
#include "app/barSide.h"
#include "app/barTool.h"
#include "app/gumApp.h"
#include "app/gumDocManager.h"
#include "app/gumFrame.h"
#include "app/gumWin.h"
#include "common/gumIds.h"
#include "docview/gumDoc.h"
#include "devices/identity/xhwBoxTypes.h"
#include "support/guiSupport.h"
#include "support/testBoxes.h"
#include "support/testPointer.h"
#include "support/testPresses.h"
#include "views/guvBoxesPanel.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <tuple>
#include <vector>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/popupwin.h>
#include <wx/textctrl.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

namespace {

using Ids = std::vector<int>;
constexpr int SEP = -1;

const Ids kMainTools[5] = {
    {},
    {ID_VIEW_GAUGE, ID_VIEW_DIGITS, SEP, ID_AUTO_ZOOM, ID_DEFAULT_ZOOM},
    {ID_VIEW_GAUGE, ID_VIEW_TABLE, ID_VIEW_DIGITS, SEP, ID_NOTES, SEP, ID_AUTO_ZOOM, ID_DEFAULT_ZOOM, ID_ANNOTATE,
     SEP, ID_COPY_GRAPH, ID_COPY_TABLE},
    {ID_VIEW_GAUGE, ID_VIEW_TABLE, ID_VIEW_DIGITS, SEP, ID_NOTES, ID_INFORMATION, SEP, ID_AUTO_ZOOM,
     ID_DEFAULT_ZOOM, ID_ANNOTATE, SEP, ID_COPY_GRAPH, ID_COPY_TABLE, SEP, ID_DELETE_LAST},
    {ID_VIEW_GAUGE, ID_VIEW_TABLE, ID_VIEW_DIGITS, SEP, ID_NOTES, ID_INFORMATION, SEP, ID_AUTO_ZOOM,
     ID_DEFAULT_ZOOM, ID_ANNOTATE, SEP, ID_COPY_GRAPH, ID_COPY_TABLE, SEP, ID_DELETE_LAST},
};

const Ids kActivityTools[5] = {
    {},
    {ID_MODE_AUTOLOG, ID_MODE_SNAPSHOT},
    {ID_MODE_AUTOLOG, ID_MODE_SNAPSHOT, ID_MODE_SETUP},
    {ID_MODE_AUTOLOG, ID_MODE_SNAPSHOT, ID_MODE_SCOPE, ID_MODE_SETUP},
    {ID_MODE_AUTOLOG, ID_MODE_SNAPSHOT, ID_MODE_SCOPE, ID_MODE_SETUP},
};

const Ids kHelpTools = {ID_USER_LEVEL, wxID_HELP};
const Ids kSideNoDocument = {wxID_NEW, wxID_EXIT};
const Ids kSideReady = {ID_START, wxID_CLOSE, SEP, wxID_OPEN, ID_FETCH};
const Ids kSideAutoLogRun = {ID_MARK, ID_STOP, SEP, wxID_SAVE, wxID_PRINT};

Ids Tools(wxToolBar* bar)
{
    Ids ids;
    for (size_t i = 0; i < bar->GetToolsCount(); ++i) {
        const wxToolBarToolBase* tool = bar->GetToolByPos(int(i));
        ids.push_back(tool->IsSeparator() ? SEP : tool->GetId());
    }
    return ids;
}

bool SamePicture(const wxBitmap& a, const wxBitmap& b)
{
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize())
        return false;
    const wxImage x = a.ConvertToImage();
    const wxImage y = b.ConvertToImage();
    const size_t bytes = size_t(x.GetWidth()) * size_t(x.GetHeight()) * 3;
    return std::equal(x.GetData(), x.GetData() + bytes, y.GetData());
}

class Bars : public testing::Test
{
protected:
    void SetUp() override
    {
        ::setenv("QUORVANTI_SIMULATE", "1", 1);
        m_app = &qvtest::CreateApp();
        ASSERT_TRUE(m_app->CallOnInit());
        m_boxes = std::make_unique<qvtest::CtestBoxes>();
        ASSERT_TRUE(qvtest::PumpUntil(
            [this] { return Doc() && Doc()->m_boxInfo.m_info.m_hardware == BOX_TYPE_SIMULATED; }));
        ASSERT_TRUE(qvtest::WaitForMainFrame(*m_app));
        m_frame = m_app->m_frame;
        m_side = m_frame->m_content->m_sideBar;
        m_activity = m_frame->m_content->m_boxesPanel->m_activityBar;
        m_help = m_frame->m_content->m_boxesPanel->m_helpBar;
    }

    void TearDown() override
    {
        if (CgumDoc* doc = m_app->GetCurrentDocument()) {
            if (doc->m_doc.m_state == DOC_STATE_RUNNING)
                Command(ID_STOP);
            doc->Modify(false);
        }
        EXPECT_TRUE(qvtest::CloseMainFrame(*m_app));
        m_app->OnExit();
        m_boxes.reset();
        ::unsetenv("QUORVANTI_SIMULATE");
    }

    CdocDoc* Doc() { return m_app->GetCurrentDocDoc(); }

    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        m_frame->GetEventHandler()->ProcessEvent(event);
        qvtest::HandlePending();
    }

    // A click on a tool: the bar sends its command, which climbs to the frame.
    void Click(wxToolBar* bar, int id)
    {
        ASSERT_NE(bar->FindById(id), nullptr) << id;
        wxCommandEvent event(wxEVT_TOOL, id);
        event.SetEventObject(bar);
        bar->GetEventHandler()->ProcessEvent(event);
        qvtest::HandlePending();
    }

    // The level as the Options dialog's OK applies it.
    void SetLevel(int level)
    {
        CappOptionsFile record = m_app->m_options.GetCurrentCopy();
        record.UserLevel = level;
        m_app->m_options.Set(record, false);
    }

    bool BarsHold(int level, const Ids& side, bool boxes)
    {
        return Tools(m_frame->m_toolBar) == kMainTools[level] && Tools(m_side) == side &&
               (!boxes || (Tools(m_activity) == kActivityTools[level] && Tools(m_help) == kHelpTools));
    }

    const wxBitmap& LevelPicture(int level, int large)
    {
        return m_app->m_res.m_sideBitmaps[size_t(BMP_LEVEL1 + level - 1)].Get(large);
    }

    std::unique_ptr<qvtest::CtestBoxes> m_boxes;
    CgumApp* m_app = nullptr;
    CgumFrame* m_frame = nullptr;
    CbarSide* m_side = nullptr;
    CbarActivity* m_activity = nullptr;
    CbarHelp* m_help = nullptr;
};

enum Situation
{
    NO_DOCUMENT,
    READY,
    RUNNING,
};

struct Shot
{
    const char* name;
    int level;
    bool large;
    Situation situation;
};

void PrintTo(const Shot& shot, std::ostream* out)
{
    *out << shot.name;
}

class BarShots : public Bars, public testing::WithParamInterface<Shot>
{
};

} // namespace

// After a screen capture the display stops showing later repaints of this
// process, so each case is a test of its own with one screenshot at its end.
TEST_P(BarShots, ToolsOfTheLevelStateAndSize)
{
    const Shot& shot = GetParam();
    SetLevel(shot.level);
    Command(shot.large ? ID_BARS_FLAG_ON : ID_BARS_FLAG_OFF);
    Ids side = kSideReady;
    if (shot.situation == NO_DOCUMENT) {
        m_app->m_docManager->CloseDocuments(false);
        side = kSideNoDocument;
    } else if (shot.situation == RUNNING) {
        Click(m_activity, ID_MODE_AUTOLOG);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return Doc() && Doc()->m_state == DOC_STATE_RUNNING; }));
        side = kSideAutoLogRun;
    }
    const bool boxes = shot.situation != NO_DOCUMENT;
    EXPECT_TRUE(qvtest::PumpUntil([&] { return BarsHold(shot.level, side, boxes); }))
        << "level " << shot.level;
    EXPECT_EQ(Tools(m_frame->m_toolBar), kMainTools[shot.level]);
    EXPECT_EQ(Tools(m_side), side);
    if (boxes) {
        EXPECT_EQ(Tools(m_activity), kActivityTools[shot.level]);
        EXPECT_EQ(Tools(m_help), kHelpTools);
        // The activity bar stands in for the boxes only while the document is ready.
        EXPECT_EQ(m_activity->IsShown(), shot.situation == READY);
        EXPECT_TRUE(m_help->IsShown());
        EXPECT_TRUE(SamePicture(m_help->FindById(ID_USER_LEVEL)->GetNormalBitmap(),
                                LevelPicture(shot.level, shot.large)));
    }
    // The main bar shows from level 3 on.
    EXPECT_TRUE(qvtest::PumpUntil([&] { return m_frame->m_toolBar->IsShown() == (shot.level >= 3); }));

    const int mainSize = shot.large ? 32 : 16;
    const int sideSize = shot.large ? 48 : 32;
    EXPECT_EQ(m_frame->m_toolBar->GetToolBitmapSize(), wxSize(mainSize, mainSize));
    EXPECT_EQ(m_side->GetToolBitmapSize(), wxSize(sideSize, sideSize));
    EXPECT_EQ(m_activity->GetToolBitmapSize(), wxSize(sideSize, sideSize));
    EXPECT_EQ(m_help->GetToolBitmapSize(), wxSize(sideSize, sideSize));
    EXPECT_EQ(m_side->FindById(side[0])->GetNormalBitmap().GetSize(), wxSize(sideSize, sideSize));

    m_frame->Refresh();
    m_frame->Update();
    EXPECT_FALSE(qvtest::SaveScreenshot(m_frame, std::string("bars-") + shot.name).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Bars, BarShots,
    testing::Values(Shot{"level1-ready-large", 1, true, READY}, Shot{"level1-ready-small", 1, false, READY},
                    Shot{"level2-ready-large", 2, true, READY}, Shot{"level2-ready-small", 2, false, READY},
                    Shot{"level3-ready-large", 3, true, READY}, Shot{"level3-ready-small", 3, false, READY},
                    Shot{"level4-ready-large", 4, true, READY}, Shot{"level4-ready-small", 4, false, READY},
                    Shot{"level4-none-large", 4, true, NO_DOCUMENT},
                    Shot{"level1-none-small", 1, false, NO_DOCUMENT},
                    Shot{"level4-running-large", 4, true, RUNNING},
                    Shot{"level2-running-small", 2, false, RUNNING}),
    [](const testing::TestParamInfo<Shot>& info) {
        std::string name = info.param.name;
        for (char& c : name) {
            if (c == '-')
                c = '_';
        }
        return name;
    });

TEST_F(Bars, LevelToolCyclesTheLevelAndEveryBarFollows)
{
    ASSERT_EQ(m_app->m_options.GetUserLevel(), 4);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return BarsHold(4, kSideReady, true); }));
    for (int level : {1, 2, 3, 4}) {
        Click(m_help, ID_USER_LEVEL);
        ASSERT_EQ(m_app->m_options.GetUserLevel(), level);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return BarsHold(level, kSideReady, true); })) << level;
        EXPECT_TRUE(SamePicture(m_help->FindById(ID_USER_LEVEL)->GetNormalBitmap(), LevelPicture(level, 0)))
            << level;
    }
}

TEST_F(Bars, SideBarOffersTheNextStep)
{
    const struct
    {
        int state;
        int activity;
        Ids tools;
    } cases[] = {
        {DOC_STATE_FETCHING, ACTIVITY_AUTOLOG, {ID_START, ID_STOP, SEP, wxID_SAVE, wxID_PRINT}},
        {DOC_STATE_RUNNING, ACTIVITY_AUTOLOG, kSideAutoLogRun},
        {DOC_STATE_RUNNING, ACTIVITY_PERIODIC, kSideAutoLogRun},
        {DOC_STATE_RUNNING, ACTIVITY_SNAPSHOT, {ID_STORE, ID_STOP, SEP, wxID_SAVE, wxID_PRINT}},
        {DOC_STATE_RUNNING, ACTIVITY_SCOPE, {ID_STORE, ID_STOP, SEP, wxID_SAVE, wxID_PRINT}},
        {DOC_STATE_RUNNING, ACTIVITY_TIMING, {ID_START, ID_STOP, SEP, wxID_SAVE, wxID_PRINT}},
        {DOC_STATE_RUNNING, ACTIVITY_FAST, {ID_START, ID_STOP, SEP, wxID_SAVE, wxID_PRINT}},
        {DOC_STATE_STOPPED, ACTIVITY_AUTOLOG, {ID_START, wxID_NEW, SEP, wxID_SAVE, wxID_PRINT}},
        {DOC_STATE_READY, ACTIVITY_AUTOLOG, kSideReady},
    };
    for (const auto& c : cases) {
        Doc()->m_activity = c.activity;
        Doc()->m_state = c.state;
        EXPECT_TRUE(qvtest::PumpUntil([&] { return Tools(m_side) == c.tools; }))
            << "state " << c.state << ", activity " << c.activity;
    }
    // After a run, New carries the Stop picture.
    Doc()->m_state = DOC_STATE_STOPPED;
    ASSERT_TRUE(qvtest::PumpUntil([&] { return Tools(m_side)[1] == wxID_NEW; }));
    EXPECT_TRUE(SamePicture(m_side->GetToolByPos(1)->GetNormalBitmap(),
                            m_app->m_res.m_sideBitmaps[BMP_STOP].Get(m_side->m_largeIcons)));
    Doc()->m_state = DOC_STATE_READY;
    ASSERT_TRUE(qvtest::PumpUntil([&] { return Tools(m_side) == kSideReady; }));

    // Stop closes the document; New and Quit remain, and New makes one again.
    Click(m_side, wxID_CLOSE);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return !Doc() && Tools(m_side) == kSideNoDocument; }));
    Click(m_side, wxID_NEW);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return Doc() && Tools(m_side) == kSideReady; }));
    Click(m_side, wxID_CLOSE);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !Doc(); }));
    Click(m_side, wxID_EXIT);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return m_app->m_frame == nullptr; }));
}

using qvtest::ScopedDoubleClickTime;

// Where a tool of the bar is on the screen; empty when not laid out.
wxRect ToolOnScreen(wxToolBar* bar, int id)
{
    return barToolOnScreen(*bar, bar->GetToolPos(id));
}

// A double click on Stop: the first click stops the run; the second lands on
// New, which has taken Stop's place, and is dropped within the system's
// double-click time, so nothing asks to save or discards the run. Real clicks.
TEST_F(Bars, TheSecondClickOfADoubleClickOnStopIsDropped)
{
    auto runThenStop = [&](const std::function<void()>& stop) {
        Command(ID_START);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return Tools(m_side) == kSideAutoLogRun && Doc()->m_data.m_records > 0; }));
        stop();
        ASSERT_EQ(Doc()->m_state, DOC_STATE_STOPPED);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return Tools(m_side)[1] == wxID_NEW; }));
    };
    CdocDoc* run = Doc();

    // Real clicks, the second within a double-click time longer than any
    // wait of the test.
    ScopedDoubleClickTime longer(600000);
    // The clicks on the bar's tools.
    struct Clicks : wxEventFilter
    {
        explicit Clicks(wxToolBar* bar) : m_bar(bar) {}
        int FilterEvent(wxEvent& event) override
        {
            m_count += event.GetEventType() == wxEVT_TOOL && event.GetEventObject() == m_bar;
            return Event_Skip;
        }
        wxToolBar* m_bar;
        int m_count = 0;
    } clicks(m_side);
    m_boxes->AnswerCancel();
    struct Filtered
    {
        explicit Filtered(wxEventFilter& filter) : m_filter(filter) { wxEvtHandler::AddFilter(&m_filter); }
        ~Filtered() { wxEvtHandler::RemoveFilter(&m_filter); }
        wxEventFilter& m_filter;
    } filtered(clicks);
    wxUIActionSimulator mouse;
    wxPoint stop;
    ASSERT_NO_FATAL_FAILURE(runThenStop([&] {
        ASSERT_TRUE(qvtest::PumpUntil([&] {
            const wxRect tool = ToolOnScreen(m_side, ID_STOP);
            stop = tool.GetPosition() + tool.GetSize() / 2;
            return !tool.IsEmpty();
        }));
        mouse.MouseMove(stop);
        mouse.MouseClick();
        EXPECT_TRUE(qvtest::PumpUntil([&] { return clicks.m_count >= 1; }));
    }));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return ToolOnScreen(m_side, wxID_NEW).Contains(stop); }))
        << "New stands where Stop was";
    qvtest::CtestPointer pointer;
    pointer.Press(qvtest::CtestPointer::INSIDE, 0);
    pointer.Release(10);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return pointer.Arrived(); }));
    qvtest::HandlePending();
    EXPECT_EQ(clicks.m_count, 1);
    EXPECT_EQ(Doc(), run);
    EXPECT_EQ(Doc()->m_state, DOC_STATE_STOPPED);
    EXPECT_TRUE(m_boxes->m_calls.empty()) << "the second click asks nothing";
}

// Start clicked, then Stop, in another place, within the double-click time
// of the first click: the run stops. Only a second click in the same place
// is a double click's.
TEST_F(Bars, StopClickedJustAfterStartStopsTheRun)
{
    constexpr int kDoubleClickMs = 400;
    ScopedDoubleClickTime doubleClick(kDoubleClickMs);
    constexpr unsigned long kFirst = 100000;
    ASSERT_TRUE(qvtest::ClickTool(*m_side, ID_START, kFirst));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return Tools(m_side) == kSideAutoLogRun; }));
    ASSERT_TRUE(qvtest::ClickTool(*m_side, ID_STOP, kFirst + 100));
    EXPECT_TRUE(qvtest::PumpUntil([&] { return Doc()->m_state == DOC_STATE_STOPPED; }));
}

// A double click on Snapshot: the first click starts the run, and the second
// lands on the channel's box that took the tool's place. It is dropped: no
// details open over the run, and the next key is the run's Store. A click
// there after the double-click time opens the channel's details. Real clicks.
TEST_F(Bars, TheSecondClickOfADoubleClickOnTheActivityBarOpensNothing)
{
    ScopedDoubleClickTime longer(600000);
    wxPoint snapshot;
    ASSERT_TRUE(qvtest::PumpUntil([&] {
        const wxRect tool = ToolOnScreen(m_activity, ID_MODE_SNAPSHOT);
        snapshot = tool.GetPosition() + tool.GetSize() / 2;
        return m_activity->IsShownOnScreen() && !tool.IsEmpty();
    }));
    qvtest::CtestDialogsShown dialogs;
    qvtest::CtestLeftReleases releases;
    wxUIActionSimulator mouse;
    mouse.MouseMove(snapshot);
    mouse.MouseClick();
    wxWindow* under = nullptr;
    ASSERT_TRUE(qvtest::PumpUntil([&] {
        under = wxFindWindowAtPoint(snapshot);
        return Doc()->m_state == DOC_STATE_RUNNING && Doc()->m_activity == ACTIVITY_SNAPSHOT && !m_activity->IsShown()
               && under && qvtest::IsOnDisplay(under);
    }));
    ASSERT_TRUE(qvtest::WaitForFrame(m_frame));
    {
        qvtest::CtestPressesReaching presses(*under);
        const int before = releases.m_count;
        mouse.MouseClick();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return releases.m_count > before; }));
        qvtest::HandlePending();
        EXPECT_EQ(presses.m_count, 0) << "the second click reaches nothing";
        EXPECT_TRUE(dialogs.m_titles.empty()) << dialogs.m_titles.front();
    }
    ASSERT_TRUE(qvtest::Activate(*m_frame));
    qvtest::TypeKey('s');
    EXPECT_TRUE(qvtest::PumpUntil([&] { return Doc()->m_data.m_logNext == 1; })) << "S stores";
    EXPECT_EQ(Doc()->m_state, DOC_STATE_RUNNING);

    // Past the double-click time, a click on the box is meant.
    ScopedDoubleClickTime instant(1);
    mouse.MouseClick();
    EXPECT_TRUE(qvtest::PumpUntil([&] { return !dialogs.m_titles.empty(); }));
    EXPECT_TRUE(dialogs.m_titles.empty() || dialogs.m_titles.front().StartsWith("Channel Details"))
        << dialogs.m_titles.front();
}

// A hurried double or triple click on a tool, through the display server:
// within the double-click time of the press before (30 ms after its release,
// or just within that time) the second and third press act on nothing, once
// the first click has done its work, whether the tool is still there or
// another took its place (Quit or New where Stop was, Mark or Store where
// Start was); just outside that time each is a click of its own. Checked by
// what the clicks leave.
TEST_F(Bars, TheSecondAndThirdPressOfADoubleOrTripleClickActOnNothing)
{
    using qvtest::CtestPointer;
    auto ready = [&] {
        if (Doc() && Doc()->m_state == DOC_STATE_RUNNING)
            Command(ID_STOP);
        if (Doc()) {
            m_app->GetCurrentDocument()->Modify(false);
            Command(wxID_CLOSE);
        }
        SetLevel(4);
        Command(wxID_NEW);
        ASSERT_TRUE(qvtest::PumpUntil([&] {
            return Doc() && Doc()->m_boxInfo.m_info.m_hardware == BOX_TYPE_SIMULATED && BarsHold(4, kSideReady, true);
        }));
    };
    auto running = [&] {
        ready();
        Command(ID_START);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return Tools(m_side) == kSideAutoLogRun && Doc()->m_data.m_records > 1; }));
    };
    auto stopped = [&] {
        running();
        Command(ID_STOP);
        ASSERT_EQ(Doc()->m_state, DOC_STATE_STOPPED);
    };
    auto marks = [&] { return std::count(Doc()->m_data.m_marks.begin(), Doc()->m_data.m_marks.end(), 1); };
    auto title = [&] { return Doc() ? m_app->GetCurrentDocument()->GetTitle() : wxString(); };
    // What the first click left, and each further click acting on its own.
    int records = 0;
    bool table = false;
    wxString made;
    const struct
    {
        const char* what;
        std::function<void()> prepare;
        wxToolBar* bar;
        int tool;
        int clicks;
        // Whether the first click's work is done, and what took its place laid out.
        std::function<bool()> settled;
        // Whether the clicks left what they should, within the double-click
        // time or outside it.
        std::function<bool(bool inside)> left;
        bool outside;
    } rows[] = {
        {"Start when ready", ready, m_side, ID_START, 3,
         [&] { return Tools(m_side) == kSideAutoLogRun && m_side->GetToolEnabled(ID_MARK); },
         [&](bool) { return Doc()->m_state == DOC_STATE_RUNNING && marks() == 0; }, false},
        // A question from New, its Cancel answered.
        {"Stop in a run", running, m_side, ID_STOP, 3, [&] { return Tools(m_side)[1] == wxID_NEW; },
         [&](bool) { return Doc()->m_state == DOC_STATE_STOPPED && m_boxes->m_calls.empty(); }, false},
        {"Stop when ready", ready, m_side, wxID_CLOSE, 3, [&] { return Tools(m_side) == kSideNoDocument; },
         [&](bool) { return m_app->m_frame && !Doc() && m_boxes->m_calls.empty(); }, false},
        // Start takes New's place.
        {"New on the start page",
         [&] {
             ready();
             m_app->GetCurrentDocument()->Modify(false);
             Command(wxID_CLOSE);
             ASSERT_TRUE(qvtest::PumpUntil([&] { return Tools(m_side) == kSideNoDocument; }));
         },
         m_side, wxID_NEW, 2,
         [&] {
             made = title();
             return Doc() && Tools(m_side) == kSideReady;
         },
         [&](bool) { return title() == made && Doc()->m_state != DOC_STATE_RUNNING && m_boxes->m_calls.empty(); },
         false},
        {"Delete Last", [&] { stopped(); records = Doc()->m_data.m_records; }, m_frame->m_toolBar, ID_DELETE_LAST, 2,
         [&] { return Doc()->m_data.m_records < records; },
         [&](bool inside) { return Doc()->m_data.m_records == records - (inside ? 1 : 2); }, true},
        // Store takes Start's place.
        {"Start of a second Snapshot run",
         [&] {
             ready();
             Command(ID_MODE_SNAPSHOT);
             ASSERT_EQ(Doc()->m_state, DOC_STATE_RUNNING);
             Command(ID_STORE);
             ASSERT_TRUE(qvtest::PumpUntil([&] { return Doc()->m_data.m_logNext == 1; }));
             Command(ID_STOP);
             ASSERT_EQ(Doc()->m_state, DOC_STATE_STOPPED);
         },
         m_side, ID_START, 2,
         [&] {
             records = Doc()->m_data.m_logNext;
             return Doc()->m_state == DOC_STATE_RUNNING && Tools(m_side)[0] == ID_STORE;
         },
         [&](bool) { return Doc()->m_data.m_logNext == records; }, false},
        {"Table", [&] { stopped(); table = Doc()->m_viewTable; }, m_frame->m_toolBar, ID_VIEW_TABLE, 2,
         [&] { return Doc()->m_viewTable != table; },
         [&](bool inside) { return Doc()->m_viewTable == (table != inside); }, true},
        {"Level", ready, m_help, ID_USER_LEVEL, 2, [&] { return m_app->m_options.GetUserLevel() == 1; },
         [&](bool inside) { return m_app->m_options.GetUserLevel() == (inside ? 1 : 2); }, true},
    };
    m_boxes->AnswerCancel();
    for (const auto& row : rows) {
        for (const auto& [timing, gap] : {std::pair{CtestPointer::INSIDE, 30}, std::pair{CtestPointer::INSIDE, 250},
                                          std::pair{CtestPointer::OUTSIDE, 250}}) {
            const bool inside = timing == CtestPointer::INSIDE;
            if (!inside && !row.outside)
                continue;
            const std::string name =
                std::string(row.what) + (inside ? " within the time, " : " outside it, ") + std::to_string(gap) + " ms";
            ASSERT_NO_FATAL_FAILURE(row.prepare()) << name;
            wxPoint at;
            ASSERT_TRUE(qvtest::PumpUntil([&] {
                const wxRect tool = ToolOnScreen(row.bar, row.tool);
                at = tool.GetPosition() + tool.GetSize() / 2;
                return !tool.IsEmpty() && row.bar->GetToolEnabled(row.tool);
            })) << name;
            ASSERT_TRUE(qvtest::WaitForFrame(m_frame));
            m_boxes->m_calls.clear();
            {
                CtestPointer pointer;
                pointer.MoveTo(at);
                pointer.Clicks(1, timing, gap);
                ASSERT_TRUE(qvtest::PumpUntil([&] { return pointer.Arrived() && row.settled(); })) << name;
                ASSERT_TRUE(qvtest::WaitForFrame(m_frame));
                pointer.Clicks(row.clicks - 1, timing, gap, false);
                ASSERT_TRUE(qvtest::PumpUntil([&] { return pointer.Arrived(); })) << name;
                qvtest::HandlePending();
            }
            ASSERT_NE(m_app->m_frame, nullptr) << name;
            EXPECT_TRUE(row.left(inside)) << name;
        }
    }
}

// A double click's second press on a button, dropped and held while the
// window under it goes, its release made where the program has no window:
// the next press, after the double-click time, on the window put up in its
// stead, is judged afresh and reaches its button, and so does its release. A double
// click on a field or a list is kept. Through the display server, and
// through the application's filter at the window system's times.
TEST_F(Bars, APressAfterADroppedOneWhoseReleaseNeverCameIsJudgedAfresh)
{
    using qvtest::CtestPointer;
    // Room on the screen beside the program's windows.
    m_frame->SetMinSize(wxSize(300, 200));
    m_frame->Maximize(false);
    m_frame->SetSize(700, 600);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return m_frame->GetSize() == wxSize(700, 600); }));
    const wxPoint away(1500, 900);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !qvtest::ServerRect(m_frame).Contains(away); }));
    int clicks[2] = {0, 0};
    auto window = [&](int which) {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "OK", wxPoint(1000, 200), wxSize(200, 120));
        auto* button = new wxButton(frame, wxID_ANY, "OK");
        button->Bind(wxEVT_BUTTON, [&clicks, which](wxCommandEvent&) { ++clicks[which]; });
        frame->Show();
        return frame;
    };
    wxFrame* first = window(0);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return qvtest::IsOnDisplay(first); }));
    ASSERT_TRUE(qvtest::WaitForFrame(first));
    const wxRect was = first->GetChildren().front()->GetScreenRect();
    const wxPoint at = was.GetPosition() + was.GetSize() / 2;
    {
        CtestPointer pointer;
        pointer.MoveTo(at);
        pointer.Clicks(1, CtestPointer::ALONE, 0);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return pointer.Arrived() && clicks[0] == 1; }));
        pointer.Press(CtestPointer::INSIDE, 30);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return pointer.m_presses == 2; }));
        EXPECT_TRUE(qvtest::DestroyWindow(first));
        wxFrame* second = window(1);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return qvtest::IsOnDisplay(second); }));
        ASSERT_TRUE(qvtest::WaitForFrame(second));
        pointer.MoveTo(away);
        pointer.Release();
        pointer.Handled();
        EXPECT_EQ(pointer.m_releases, 1) << "the held press's release reaches no window of the program";
        const wxRect put = second->GetChildren().front()->GetScreenRect();
        pointer.MoveTo(put.GetPosition() + put.GetSize() / 2);
        pointer.Press(CtestPointer::OUTSIDE, 0);
        pointer.Release(10);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return pointer.m_presses == 3 && pointer.m_releases == 2; }))
            << pointer.m_presses << " presses, " << pointer.m_releases << " releases";
        qvtest::HandlePending();
        EXPECT_EQ(clicks[1], 1) << "the press after the double-click time is judged afresh";
        EXPECT_EQ(clicks[0], 1);
        EXPECT_TRUE(qvtest::DestroyWindow(second));
    }

    ScopedDoubleClickTime doubleClick(400);
    constexpr long kFirst = 100000;
    // Where a double click means something (a field, a list) it is kept.
    for (wxControl* control : std::initializer_list<wxControl*>{new wxTextCtrl(m_frame, wxID_ANY),
                                                               new wxListBox(m_frame, wxID_ANY)}) {
        auto on = [&](wxEventType type, long time) {
            wxMouseEvent event(type);
            event.SetEventObject(control);
            event.SetTimestamp(time);
            return m_app->FilterEvent(event);
        };
        EXPECT_EQ(on(wxEVT_LEFT_DOWN, kFirst + 20000), -1);
        EXPECT_EQ(on(wxEVT_LEFT_UP, kFirst + 20010), -1);
        EXPECT_EQ(on(wxEVT_LEFT_DOWN, kFirst + 20100), -1) << control->GetClassInfo()->GetClassName();
        EXPECT_EQ(on(wxEVT_LEFT_DCLICK, kFirst + 20100), -1) << control->GetClassInfo()->GetClassName();
        EXPECT_EQ(on(wxEVT_LEFT_UP, kFirst + 20110), -1);
        EXPECT_TRUE(qvtest::DestroyWindow(control));
    }
}

// A popup of ours lies outside the program's top-level windows, as a box of
// the toolkit's own does: a click on its button still acts, once.
TEST_F(Bars, AClickInAPopupActs)
{
    auto* popup = new wxPopupWindow(m_frame);
    auto* button = new wxButton(popup, wxID_ANY, "OK");
    int clicks = 0;
    button->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; });
    popup->SetClientSize(button->GetBestSize());
    popup->Position(m_frame->ClientToScreen(wxPoint(200, 200)), wxSize());
    popup->Show();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return qvtest::IsOnDisplay(popup); }));
    ASSERT_TRUE(qvtest::WaitForFrame(popup));
    const wxRect rect = button->GetScreenRect();
    qvtest::CtestPointer pointer;
    pointer.MoveTo(rect.GetPosition() + rect.GetSize() / 2);
    pointer.Clicks(1, qvtest::CtestPointer::ALONE, 0);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return pointer.Arrived(); }));
    qvtest::HandlePending();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(qvtest::DestroyWindow(popup));
}

TEST_F(Bars, IconSizeFollowsTheFrameUntilOneIsChosen)
{
    auto sizes = [&] {
        return std::vector<int>{m_frame->m_toolBar->GetToolBitmapSize().x, m_side->GetToolBitmapSize().x,
                                m_activity->GetToolBitmapSize().x, m_help->GetToolBitmapSize().x};
    };
    // Maximised on a large display: large side and activity pictures, small help pictures.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return sizes() == std::vector<int>{32, 48, 48, 32}; }));
    m_frame->SetMinSize(wxSize(300, 200));
    m_frame->Maximize(false);
    // The window manager sizes the frame in its own time. (A frame lower than
    // 480 pixels is out of reach here: the toolkit keeps the frame as high as
    // its tools need.)
    auto resize = [&](int width, int height) {
        m_frame->SetSize(width, height);
        return qvtest::PumpUntil([&] { return m_frame->GetSize() == wxSize(width, height); });
    };
    ASSERT_TRUE(resize(700, 600));
    EXPECT_TRUE(qvtest::PumpUntil([&] { return sizes() == std::vector<int>{32, 32, 32, 32}; }));
    ASSERT_TRUE(resize(900, 600));
    EXPECT_TRUE(qvtest::PumpUntil([&] { return sizes() == std::vector<int>{32, 48, 48, 32}; }));

    // Chosen sizes hold whatever the frame's size.
    Command(ID_BARS_FLAG_OFF);
    EXPECT_EQ(sizes(), (std::vector<int>{16, 32, 32, 32}));
    ASSERT_TRUE(resize(1000, 700));
    qvtest::HandlePending();
    EXPECT_EQ(sizes(), (std::vector<int>{16, 32, 32, 32}));
    Command(ID_BARS_FLAG_ON);
    EXPECT_EQ(sizes(), (std::vector<int>{32, 48, 48, 48}));
    ASSERT_TRUE(resize(700, 600));
    qvtest::HandlePending();
    EXPECT_EQ(sizes(), (std::vector<int>{32, 48, 48, 48}));
    // The commands have no key: the frame keeps them disabled.
    wxUpdateUIEvent update(ID_BARS_FLAG_ON);
    m_frame->GetEventHandler()->ProcessEvent(update);
    EXPECT_FALSE(update.GetEnabled());
}
