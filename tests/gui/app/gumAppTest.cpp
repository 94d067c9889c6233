/*
 * Runs the application object inside the test process and checks its start, its exit and some
 * helpers around it. The RunningApp tests go through CallOnInit() without entering the main loop,
 * so events move only when a test pumps them. Those tests close the program themselves through
 * CloseAndExit(), because several of them check what is left afterwards. The plain tests only
 * create the application object and call the one part they are about.
 */
#include "app/gumApp.h"
#include "common/gumCommands.h"
#include "app/gumDocManager.h"
#include "app/gumFrame.h"
#include "app/gumWindowHelpers.h"
#include "docview/gumDoc.h"
#include "support/guiSupport.h"
#include "support/testBoxes.h"
#include "support/testEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <wx/display.h>
#include <wx/stdpaths.h>

namespace {

// Starts the whole application in this process, as the program does.
class RunningApp : public testing::Test
{
protected:
    // CallOnInit() returns without a main loop having run, so the events queued during the start
    // are handled here before a test looks at the result.
    void SetUp() override
    {
        m_app = &qvtest::CreateApp();
        ASSERT_TRUE(m_app->CallOnInit());
        qvtest::HandlePending();
    }

    // The frame closes first and OnExit() follows, as in a normal end of the program. No TearDown
    // does this, so a test of this fixture has to call it; m_app can still be read afterwards.
    void CloseAndExit()
    {
        EXPECT_TRUE(qvtest::CloseMainFrame(*m_app));
        m_app->OnExit();
    }

    // Built with the fixture and so in place before SetUp() starts the application: a box shown
    // during the start is recorded too.
    qvtest::CtestBoxes m_boxes;
    CgumApp* m_app = nullptr;
};

TEST_F(RunningApp, StartsMaximisedWithEmptyDocumentAndExitsCleanly)
{
    CgumFrame* frame = m_app->m_frame;
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsShown());
    // The window manager tells when it has maximised the window.
    EXPECT_TRUE(qvtest::PumpUntil([frame] { return frame->IsMaximized(); }));
    EXPECT_EQ(m_app->GetTopWindow(), frame);
    EXPECT_EQ(m_app->GetAppName(), "Quorvanti");
    EXPECT_EQ(m_app->GetVendorName(), "Corvath");

    // Six templates, only the first visible.
    ASSERT_EQ(m_app->m_docManager->GetTemplates().GetCount(), 6u);
    int visible = 0;
    for (wxDocTemplate* t : m_app->m_templates)
        visible += t->IsVisible() ? 1 : 0;
    EXPECT_EQ(visible, 1);
    EXPECT_TRUE(m_app->m_templates[0]->IsVisible());
    EXPECT_EQ(m_app->m_templates[3]->GetDefaultExtension(), "qvt");

    ASSERT_NE(m_app->GetCurrentDocument(), nullptr);
    ASSERT_NE(m_app->GetCurrentDocDoc(), nullptr);
    EXPECT_EQ(m_app->GetCurrentDocDoc()->m_state, DOC_STATE_READY);
    EXPECT_EQ(m_app->m_docManager->GetMaxDocsOpen(), 1);
    EXPECT_EQ(m_app->m_docManager->m_dataDir, wxStandardPaths::Get().GetDocumentsDir());
    EXPECT_NE(m_app->m_docManager->GetPrintData(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(qvtest::TempHome() + "/.config/Quorvanti"));

    // There are two threads, one of m_boxes and one of the m_box inside it. Both are checked again
    // after the exit.
    EXPECT_TRUE(m_app->m_boxes->ThreadsStarted());
    EXPECT_TRUE(m_app->m_boxes->HasThread());
    EXPECT_TRUE(m_app->m_boxes->m_box.HasThread());
    EXPECT_FALSE(qvtest::SaveScreenshot(frame, "startup").empty());
    EXPECT_TRUE(m_boxes.m_calls.empty());

    CloseAndExit();
    // The application object outlives its exit: the frame and document manager pointers are null
    // by then, while m_boxes is still there without its threads.
    EXPECT_EQ(m_app->m_frame, nullptr);
    EXPECT_FALSE(m_app->m_boxes->HasThread());
    EXPECT_FALSE(m_app->m_boxes->m_box.HasThread());
    EXPECT_EQ(m_app->m_docManager, nullptr);
    EXPECT_TRUE(std::filesystem::exists(qvtest::TempHome() + "/.config/Quorvanti/Config.txt"));
}

TEST_F(RunningApp, CommandFromWorkerThreadArrivesOnceOnMainThread)
{
    // A command that only the frame receives (the document handles 6094 to
    // 6097 itself).
    constexpr int kProbeId = 6098;
    // Plain variables are enough, as the worker only posts and the handler that changes them runs
    // on the main thread.
    int calls = 0;
    bool onMain = false;
    m_app->m_frame->Bind(wxEVT_MENU, [&](wxCommandEvent& event) {
        ++calls;
        onMain = wxThread::IsMain();
    }, kProbeId);
    std::thread worker([] { gumPostCommand(kProbeId, 42); });
    worker.join();
    EXPECT_EQ(calls, 0); // queued, not run on the worker
    EXPECT_TRUE(qvtest::PumpUntil([&] { return calls == 1; }));
    EXPECT_TRUE(onMain);
    // This returns only once the command has been handled, so the count is already 2 without
    // pumping.
    qvtest::PostCommandAndWait(kProbeId, 42);
    EXPECT_EQ(calls, 2);
    CloseAndExit();
    gumPostCommand(kProbeId, 42); // no frame: dropped
    EXPECT_EQ(calls, 2);
}

TEST_F(RunningApp, KeyFilterAndAppState)
{
    wxKeyEvent up(wxEVT_KEY_UP);
    // For wxWidgets, -1 means that the event is processed as usual.
    EXPECT_EQ(m_app->FilterEvent(up), -1);
    CgumAppState state;
    EXPECT_EQ(state.m_state, 0);
    state.Save();
    EXPECT_EQ(state.m_state, DOC_STATE_READY);
    EXPECT_EQ(state.m_activity, 1);
    EXPECT_FALSE(state.Changed());
    m_app->GetCurrentDocDoc()->SetState(DOC_STATE_STOPPED);
    // Changed() also takes over the state it finds: the first call after the move from READY to
    // STOPPED returns true, the second false.
    EXPECT_TRUE(state.Changed());
    EXPECT_FALSE(state.Changed());
    CloseAndExit();
    wxKeyEvent down(wxEVT_KEY_DOWN);
    EXPECT_EQ(m_app->FilterEvent(down), -1);
    // After the exit Save() gives state 1 and activity 0, unlike the 0 of a fresh state and the
    // activity 1 of a running program.
    state.Save();
    EXPECT_EQ(state.m_state, 1);
    EXPECT_EQ(state.m_activity, 0);
}

TEST(AppStart, FailedStartStopsLoggerThreads)
{
    // CallOnInit() is not run here. Only the threads are started, so EndFailedStart() has to end
    // both in an application that is not fully built.
    CgumApp& app = qvtest::CreateApp();
    ASSERT_TRUE(app.m_boxes->StartThreads());
    app.EndFailedStart();
    EXPECT_FALSE(app.m_boxes->HasThread());
    EXPECT_FALSE(app.m_boxes->m_box.HasThread());
}

TEST(WindowHelpers, KeepOnDisplay)
{
    qvtest::CreateApp();
    wxRect area;
    gumGetDisplayArea(nullptr, area);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "wide");
    frame->SetSize(area.width + 300, 200);
    const wxPoint at(area.x + 50, area.y + 40);
    // The frame is 300 wider than the display and cannot fit at x + 50, so it moves to the left
    // edge. Its height of 200 fits at y + 40, so that stays as asked.
    gumKeepOnDisplay(frame, &at, false);
    EXPECT_EQ(frame->GetPosition().x, area.x);
    EXPECT_EQ(frame->GetPosition().y, area.y + 40);
    frame->SetSize(area.width + 300, area.height + 300);
    // With true as the last argument the frame is also shrunk to the display.
    gumKeepOnDisplay(frame, &at, true);
    EXPECT_LE(frame->GetSize().x, area.width);
    EXPECT_LE(frame->GetSize().y, area.height);
    frame->Destroy();
}

TEST(WindowHelpers, MinimumSizeByLinesCharsOrShareOfDisplay)
{
    qvtest::CreateApp();
    wxRect area;
    gumGetDisplayArea(nullptr, area);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "sizes");
    auto* control = new wxWindow(frame, wxID_ANY);
    // Odd starting values show that each helper changes one dimension only: setting the height
    // must leave the 7 alone.
    control->SetMinSize(wxSize(7, 9));
    gumSetHeightInLines(control, 3, 50);
    EXPECT_EQ(control->GetMinSize(), wxSize(7, 3 * control->GetCharHeight()));
    // The last argument is a limit in percent of the display, cut to a whole number: 10 percent of
    // a height of 1085 gives 108.
    gumSetHeightInLines(control, 100000, 10);
    EXPECT_EQ(control->GetMinSize().y, int(10 * 0.01 * area.height));
    gumSetWidthInChars(control, 4, 50);
    EXPECT_EQ(control->GetMinSize().x, 4 * control->GetCharWidth());
    // The same limit applies to the width: 33 percent of 1024 is 337.92, so 337.
    gumSetWidthInChars(control, 100000, 33);
    EXPECT_EQ(control->GetMinSize().x, int(33 * 0.01 * area.width));
    frame->Destroy();
}

TEST(AppStart, UnknownLanguageIsReportedWithoutABox)
{
    ::setenv("LC_ALL", "qq_QQ.UTF-8", 1);
    ::setenv("LANG", "qq_QQ.UTF-8", 1);
    // The made-up locale has to be in the environment before OnInitLocale() looks for the
    // language.
    CgumApp& app = qvtest::CreateApp();
    qvtest::CtestBoxes boxes;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app.OnInitLocale());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("This language is not supported by the system."), std::string::npos);
    // A box queued for later would open here and be recorded, so the empty list covers that case
    // too.
    qvtest::HandlePending();
    EXPECT_TRUE(boxes.m_calls.empty());
}

} // namespace
