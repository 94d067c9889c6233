// Snapshot Stores in the whole program on the simulated logger, given through
// the command F9 gives, before and after the run's first reading: on a new
// document and on an opened snapshot file, with Overlay on and off.
#include "app/barSide.h"
#include "app/gumDocManager.h"
#include "app/gumFrame.h"
#include "app/gumWaitPresenter.h"
#include "app/gumWin.h"
#include "common/gumIds.h"
#include "devices/manager/xhwBoxes.h"
#include "docview/gumFileDialogs.h"
#include "support/simAppTest.h"
#include "support/testEnvironment.h"
#include "support/testPresses.h"
#include "support/testWait.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class SnapshotStores : public qvtest::CsimAppTest
{
protected:
    void SetUp() override
    {
        CsimAppTest::SetUp();
        if (HasFatalFailure())
            return;
        m_app->m_options.SetUserLevel(4);
        m_dir = qvtest::MakeTempDir("snapshot");
        gumSetSaveFileHook([this](const wxString&, const wxString&, const wxString&) { return m_choice; });
    }

    void TearDown() override
    {
        gumSetSaveFileHook(nullptr);
        CsimAppTest::TearDown();
    }

    // The command as the menu and its key give it, through the frame to the
    // document, and what it queued handled.
    void Command(int id)
    {
        Give(id);
        qvtest::HandlePending();
    }

    // The same, and nothing else handled: a second command given at once
    // comes before the next tick.
    void Give(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_app->m_frame);
        m_app->m_frame->GetEventHandler()->ProcessEvent(event);
    }

    wxString SaveAs(const std::string& name)
    {
        m_choice = m_dir + "/" + name;
        Command(wxID_SAVEAS);
        return m_choice + ".qvd";
    }

    // A new document that has found the logger and its sensors.
    void NewDocument()
    {
        Command(wxID_NEW);
        ASSERT_TRUE(qvtest::PumpUntil([this] { return !Run().m_waitingForFind && Run().m_boxInfo.HasSensors(); }));
    }

    // Every sensor channel shows a reading of the run.
    bool ShowsAReading()
    {
        if (!Run().m_runReadingTaken)
            return false;
        const CdocFieldV& fields = Run().m_data.m_fields;
        int sensors = 0;
        for (int i = 0; i < fields.GetCount(); ++i) {
            const CdocField& field = *fields.GetAt(i);
            if (field.m_content != CONTENT_SENSOR)
                continue;
            if (docIsNoValue(field.m_current))
                return false;
            ++sensors;
        }
        return sensors > 0;
    }

    // A snapshot file of four Stores, a tick or two apart.
    wxString RecordFile(const std::string& name)
    {
        NewDocument();
        Run().SetActivity(ACTIVITY_SNAPSHOT);
        Command(ID_START);
        EXPECT_EQ(Run().m_state, DOC_STATE_RUNNING);
        for (int store = 0; store < 4; ++store) {
            EXPECT_TRUE(qvtest::PumpUntil([this] { return ShowsAReading(); }));
            Command(ID_STORE);
            EXPECT_TRUE(qvtest::WaitForTicks(*Doc(), 2));
        }
        Command(ID_STOP);
        EXPECT_EQ(Run().m_data.m_records, 4);
        return SaveAs(name);
    }

    // The first rows of every channel of the content, in channel order.
    std::vector<std::vector<float>> Samples(int content, int rows)
    {
        std::vector<std::vector<float>> samples;
        const CdocFieldV& fields = Run().m_data.m_fields;
        for (int i = 0; i < fields.GetCount(); ++i)
            if (fields.GetAt(i)->m_content == content)
                samples.emplace_back(fields.GetAt(i)->m_samples, fields.GetAt(i)->m_samples + rows);
        return samples;
    }

    std::string m_dir;
    wxString m_choice;
};

// Whether two channel lists hold the same bytes.
bool SameBytes(const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].size() != b[i].size() || std::memcmp(a[i].data(), b[i].data(), a[i].size() * sizeof(float)) != 0)
            return false;
    return true;
}

// Stores given at once after Start, while the logger's first reading is still
// held back (at 0, 12 and 50 ms), each store that reading once it comes, and
// the Stop given after them waits for them; Stores given after it (at
// 300 ms), two at once between two readings, each store a row of its own,
// with its own number and the reading. An opened file's rows stay byte for
// byte: in the kept copies with Overlay on, and with Overlay off as opened
// when the run stored nothing.
TEST_F(SnapshotStores, BeforeTheFirstReadingEachStoresItAndAfterItEachStoresItsOwnRow)
{
    struct Case
    {
        const char* name;
        int held;  // Stores while the first reading is held back
        int after; // Stores at once, one after the other, after it came
    };
    const Case cases[] = {
        {"a Store at 0 ms", 1, 0},
        {"Stores at 0 and 12 ms, two later", 2, 2},
        {"Stores at 0, 12 and 50 ms, two later", 3, 2},
        {"two Stores at 300 ms", 0, 2},
        {"no Store", 0, 0},
    };

    const wxString file = RecordFile("four");
    ASSERT_FALSE(HasFailure());

    for (const bool opened : {true, false})
        for (const bool overlay : {true, false})
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(opened ? "opened file, " : "new document, ") +
                             (overlay ? "Overlay on, " : "Overlay off, ") + c.name);
                ASSERT_NO_FATAL_FAILURE(NewDocument());
                if (opened) {
                    const wxDocument* doc = m_app->m_docManager->CreateDocument(file, wxDOC_SILENT);
                    ASSERT_NE(doc, nullptr);
                    ASSERT_TRUE(qvtest::PumpUntil([&] { return Doc() == doc && Run().m_boxInfo.HasSensors(); }));
                } else {
                    Run().SetActivity(ACTIVITY_SNAPSHOT);
                }
                Run().m_overlay = overlay;
                const int earlierRows = Run().m_data.m_records;
                const std::vector<std::vector<float>> earlier = Samples(CONTENT_SENSOR, earlierRows);
                m_boxes->m_calls.clear();
                {
                    // The logger answers the start, but its readings are held
                    // back from the run. Shared with the hook: the sampling
                    // thread may still be in it after it is taken away.
                    const auto held = std::make_shared<std::atomic<bool>>(true);
                    xhwGetBoxes()->SetSamplingHook([held] { qvtest::WaitUntil([held] { return !*held; }); });
                    Command(ID_START);
                    const bool running = Run().m_state == DOC_STATE_RUNNING;
                    for (int store = 0; running && store < c.held; ++store)
                        Command(ID_STORE);
                    *held = false;
                    xhwGetBoxes()->SetSamplingHook(nullptr);
                    ASSERT_TRUE(running);
                }
                if (c.after > 0) {
                    ASSERT_TRUE(qvtest::PumpUntil([this] { return ShowsAReading(); }));
                    for (int store = 0; store < c.after; ++store)
                        Give(ID_STORE);
                    qvtest::HandlePending();
                }
                Command(ID_STOP);
                ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_state == DOC_STATE_STOPPED; }));
                EXPECT_TRUE(m_boxes->m_calls.empty());

                const CdocData& data = Run().m_data;
                const int rows = c.held + c.after;
                // The held Stores took one reading, the first.
                for (const std::vector<float>& sensor : Samples(CONTENT_SENSOR, c.held))
                    for (int row = 1; row < c.held; ++row)
                        EXPECT_EQ(sensor[size_t(row)], sensor[0]) << row;
                if (rows > 0) {
                    EXPECT_EQ(data.m_logNext, rows);
                    const std::vector<std::vector<float>> numbers = Samples(CONTENT_READING, rows);
                    ASSERT_EQ(numbers.size(), 1u);
                    for (int row = 0; row < rows; ++row) {
                        EXPECT_EQ(numbers[0][size_t(row)], float(row + 1)) << row;
                        for (const std::vector<float>& sensor : Samples(CONTENT_SENSOR, rows))
                            EXPECT_FALSE(docIsNoValue(sensor[size_t(row)])) << row;
                    }
                }
                if (!opened) {
                    EXPECT_EQ(data.m_records, rows);
                } else if (rows == 0) {
                    // Nothing recorded: the document as opened.
                    EXPECT_EQ(data.m_records, earlierRows);
                    EXPECT_TRUE(SameBytes(Samples(CONTENT_SENSOR, earlierRows), earlier));
                    EXPECT_FALSE(Doc()->IsModified());
                } else if (overlay) {
                    EXPECT_EQ(data.m_records, std::max(earlierRows, rows));
                    EXPECT_TRUE(SameBytes(Samples(CONTENT_STORED_SENSOR, earlierRows), earlier));
                } else {
                    EXPECT_EQ(data.m_records, rows);
                }
                Doc()->Modify(false);
            }
}

// A stopped snapshot run opened again: Start on the side bar, then the same
// button, Store by then, 100 ms later, as a double click would come, then F9
// and F12 typed, all while the run waits for its first reading: the two
// Stores take that reading and the Stop ends the run behind them.
TEST_F(SnapshotStores, TheSideBarAndTheKeysWhileTheFirstReadingIsAwaited)
{
    const wxString file = RecordFile("four");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(NewDocument());
    const wxDocument* doc = m_app->m_docManager->CreateDocument(file, wxDOC_SILENT);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return Doc() == doc && Run().m_boxInfo.HasSensors(); }));
    CgumFrame& frame = *m_app->m_frame;
    ASSERT_TRUE(qvtest::Activate(frame));
    m_boxes->m_calls.clear();
    qvtest::CtestCommandCount stores(ID_STORE);
    qvtest::CtestCommandCount stops(ID_STOP);
    CbarSide& side = *frame.m_content->m_sideBar;
    const auto held = std::make_shared<std::atomic<bool>>(true);
    xhwGetBoxes()->SetSamplingHook([held] { qvtest::WaitUntil([held] { return !*held; }); });
    const long clicked = 1000000;
    ASSERT_TRUE(qvtest::ClickTool(side, ID_START, clicked));
    ASSERT_EQ(Run().m_state, DOC_STATE_RUNNING);
    ASSERT_TRUE(qvtest::ClickTool(side, ID_STORE, clicked + 100));
    qvtest::TypeKey(WXK_F9);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return stores.m_count == 2; }));
    qvtest::TypeKey(WXK_F12);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return stops.m_count == 1; }));
    EXPECT_EQ(Run().m_state, DOC_STATE_RUNNING);
    *held = false;
    xhwGetBoxes()->SetSamplingHook(nullptr);
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_state == DOC_STATE_STOPPED; }));
    EXPECT_EQ(Run().m_data.m_logNext, 2);
    for (const std::vector<float>& sensor : Samples(CONTENT_SENSOR, 2)) {
        EXPECT_FALSE(docIsNoValue(sensor[0]));
        EXPECT_EQ(sensor[1], sensor[0]);
    }
    EXPECT_TRUE(m_boxes->m_calls.empty());
    Doc()->Modify(false);
}

// Once a start's wait has shown its window, which takes the focus, a key
// typed there is still a press for the run: F12 is held for it.
TEST_F(SnapshotStores, AKeyTypedInTheWaitsWindowIsHeldForTheRun)
{
    ASSERT_NO_FATAL_FAILURE(NewDocument());
    CgumFrame& frame = *m_app->m_frame;
    ASSERT_TRUE(qvtest::Activate(frame));
    CgumWaitPresenter& wait = *m_app->m_waitPresenter;
    Run().m_startUnderWay = true;
    wait.Begin("Waiting for the logger...");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return wait.Step() && wait.GetWindow() && wait.GetWindow()->IsActive(); }));
    qvtest::TypeKey(WXK_F12);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return wait.Step() && !Run().m_heldPresses.empty(); }));
    EXPECT_EQ(Run().m_heldPresses, std::vector<int>{DOC_PRESS_STOP});
    wait.End();
    Run().m_heldPresses.clear();
    Run().m_startUnderWay = false;
}

// The wait's window is modal, so the side bar under it gets no click: the
// window offers the run's Store and Stop itself, beside Cancel, and a click on
// them is held for the run as their keys are. Real clicks.
TEST_F(SnapshotStores, TheWaitsWindowOffersTheRunsPressesAndHoldsThem)
{
    ASSERT_NO_FATAL_FAILURE(NewDocument());
    Run().SetActivity(ACTIVITY_SNAPSHOT);
    CgumWaitPresenter& wait = *m_app->m_waitPresenter;
    Run().m_startUnderWay = true;
    wait.Begin("Waiting for the logger...");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return wait.Step() && wait.GetWindow() && wait.GetWindow()->IsActive(); }));
    wxWindow* store = wait.GetWindow()->FindWindow(ID_STORE);
    wxWindow* stop = wait.GetWindow()->FindWindow(ID_STOP);
    ASSERT_NE(store, nullptr);
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(store->GetLabel(), "Store");
    EXPECT_EQ(stop->GetLabel(), "Stop");
    EXPECT_EQ(wait.GetWindow()->FindWindow(ID_START), nullptr);
    EXPECT_FALSE(qvtest::SaveScreenshot(wait.GetWindow(), "wait-window-presses").empty());
    wxUIActionSimulator mouse;
    std::vector<int> pressed;
    for (const auto& [button, press] : {std::pair{store, DOC_PRESS_STORE}, std::pair{stop, DOC_PRESS_STOP}}) {
        const wxRect rect = button->GetScreenRect();
        mouse.MouseMove(rect.GetPosition() + rect.GetSize() / 2);
        mouse.MouseClick();
        pressed.push_back(press);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return wait.Step() && Run().m_heldPresses.size() == pressed.size(); }));
    }
    EXPECT_EQ(Run().m_heldPresses, pressed);
    EXPECT_TRUE(wait.Step()) << "the wait goes on";
    wait.End();
    Run().m_heldPresses.clear();
    Run().m_startUnderWay = false;
}

} // namespace
