// The running program with the simulated logger: runs started and stopped
// through the Logging menu, the side buttons and the keyboard, the real 100 ms
// tick, and a document saved after a run.
#include "app/barSide.h"
#include "app/gumApp.h"
#include "app/gumDocManager.h"
#include "app/gumFrame.h"
#include "app/gumWin.h"
#include "app/gumWindowHelpers.h"
#include "app/zxMessageDialog.h"
#include "common/gumIds.h"
#include "dialogs/gucListChannel.h"
#include "dialogs/gudChannel.h"
#include "dialogs/gudFieldDetails.h"
#include "files/gumFile.h"
#include "docview/gumDoc.h"
#include "docview/gumFileDialogs.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/manager/xhwBoxes.h"
#include "devices/simulated/xhwSimulatedDriver.h"
#include "support/dialogDriver.h"
#include "support/simAppTest.h"
#include "support/testPointer.h"
#include "support/testEnvironment.h"
#include "views/guvBoxesPanel.h"
#include "views/guvBoxesView.h"
#include "views/guvBoxesWin.h"
#include "views/guvGraphPanel.h"
#include "views/guvGraphView.h"
#include "views/guvGraphWin.h"
#include "views/guvMeterPanel.h"
#include "views/guvTablePanel.h"
#include "views/guvTableView.h"
#include "views/guvTableWin.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/wfstream.h>

namespace {

class LiveApp : public qvtest::CsimAppTest
{
protected:
    void SetUp() override
    {
        CsimAppTest::SetUp();
        if (HasFatalFailure())
            return;
        m_dir = qvtest::MakeTempDir("live");
        gumSetSaveFileHook([this](const wxString&, const wxString&, const wxString&) { return m_choice; });
        EXPECT_TRUE(m_app->m_simulate);
    }

    void TearDown() override
    {
        gumSetSaveFileHook(nullptr);
        gumSetPopupMenuHook(nullptr);
        CsimAppTest::TearDown();
    }

    const CxutBoxPublicInfo& Box() { return Doc()->m_doc.m_boxInfo; }

    // A menu command as the menu sends it, when its update handler enables it.
    bool Menu(int id)
    {
        m_app->m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        wxMenuItem* item = m_app->m_frame->GetMenuBar()->FindItem(id);
        if (!item || !item->IsEnabled())
            return false;
        wxCommandEvent event(wxEVT_MENU, id);
        m_app->m_frame->GetEventHandler()->ProcessEvent(event);
        qvtest::HandlePending();
        return true;
    }

    // A key typed on the keyboard into the main window, once it is the active
    // window, which the window manager may make it late.
    void TypeInFrame(char key)
    {
        CgumFrame* frame = m_app->m_frame;
        ASSERT_TRUE(qvtest::PumpUntil([&] {
            if (frame->IsActive())
                return true;
            frame->Raise();
            return false;
        }));
        wxUIActionSimulator().Char(key);
    }

    // A run started and stopped from the keyboard once it holds the records,
    // then the table shown, as the keys do it, and on the screen.
    void LogThenShowTable(int records)
    {
        TypeInFrame('l');
        ASSERT_TRUE(qvtest::PumpUntil([&] { return Run().m_data.m_records >= records; }));
        TypeInFrame('p');
        ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_state == DOC_STATE_STOPPED; }));
        if (!Run().m_viewTable)
            TypeInFrame('t');
        ASSERT_TRUE(qvtest::PumpUntil([this] { return Grid()->IsShownOnScreen(); }));
    }

    CguvTableWin* Grid() { return m_app->m_frame->m_content->m_tablePanel->m_window; }

    // The column of the channel in the table, -1 when it has none.
    int ColumnOf(const CdocField* field)
    {
        auto* view = FindView<CguvTableView>();
        if (!view || !field)
            return -1;
        view->m_table.RefreshColumns();
        for (int col = 0; col < view->m_table.m_count; ++col)
            if (view->m_table.GetColumnField(col) == field)
                return col;
        return -1;
    }

    // A new manual channel, as Data > Add Channel makes it, with its column
    // in the table; null when none was made.
    CdocField* AddManual()
    {
        CdocFieldKey key;
        if (!Run().m_data.AddManualField(&key))
            return nullptr;
        Run().UpdateViews(HINT_CHANNEL_ADDED, nullptr);
        qvtest::HandlePending();
        CdocField* field = Run().m_data.m_fields.Find(key);
        return ColumnOf(field) >= 0 ? field : nullptr;
    }

    // The left button clicked with the mouse at a point of the window.
    void ClickAt(wxWindow* window, const wxPoint& at)
    {
        wxUIActionSimulator mouse;
        mouse.MouseMove(window->ClientToScreen(at));
        mouse.MouseClick();
    }

    // A click, or a double click, at the middle of the cell as the grid shows
    // it, until the program has handled the last release. The grid may still
    // scroll by itself as it settles its size, moving the cell from under the
    // pointer as the user would see it move: the click is aimed again then.
    void ClickCell(int row, int col, bool twice = false)
    {
        struct Releases : wxEventFilter
        {
            int FilterEvent(wxEvent& event) override
            {
                m_count += event.GetEventType() == wxEVT_LEFT_UP;
                return Event_Skip;
            }
            int m_count = 0;
        };
        CguvTableWin* grid = Grid();
        for (int aims = 0; aims < 3; ++aims) {
            grid->MakeCellVisible(row, col);
            qvtest::HandlePending();
            const wxPoint start = grid->GetViewStart();
            const wxRect cell = grid->CellToRect(row, col);
            wxPoint at;
            grid->CalcScrolledPosition(cell.x + cell.width / 2, cell.y + cell.height / 2, &at.x, &at.y);
            Releases released;
            wxEvtHandler::AddFilter(&released);
            wxUIActionSimulator mouse;
            mouse.MouseMove(grid->GetGridWindow()->ClientToScreen(at));
            if (twice)
                mouse.MouseDblClick();
            else
                mouse.MouseClick();
            const bool handled = qvtest::PumpUntil([&] { return released.m_count >= (twice ? 2 : 1); });
            wxEvtHandler::RemoveFilter(&released);
            ASSERT_TRUE(handled);
            // A click on the cell chosen already would open its editor.
            const bool onCell = grid->GetGridCursorRow() == row && grid->GetGridCursorCol() == col;
            if (onCell || grid->GetViewStart() == start)
                return;
        }
        FAIL() << "the grid kept scrolling";
    }

    // The cell chosen with a click, as the user does: the cursor, not the
    // editor.
    void ChooseCell(int row, int col)
    {
        CguvTableWin* grid = Grid();
        ASSERT_NO_FATAL_FAILURE(ClickCell(row, col));
        ASSERT_TRUE(qvtest::PumpUntil([&] {
            return grid->GetGridCursorRow() == row && grid->GetGridCursorCol() == col;
        }));
        ASSERT_FALSE(grid->IsCellEditControlShown());
    }

    // The text field of the cell editor open at the grid's cursor; none when
    // no editor is open.
    wxTextCtrl* CellEditorText()
    {
        CguvTableWin* grid = Grid();
        if (!grid->IsCellEditControlShown())
            return nullptr;
        const wxGridCellEditorPtr editor(grid->GetCellEditor(grid->GetGridCursorRow(), grid->GetGridCursorCol()));
        return dynamic_cast<wxTextCtrl*>(editor->GetControl());
    }

    // A number typed with real keys on the cell at the grid's cursor, whose
    // editor its first key opens; the editor is left open.
    void BeginTypingIntoCell(const wxString& typed)
    {
        ASSERT_TRUE(qvtest::TypeKeys(Grid(), typed.Left(1)));
        wxTextCtrl* text = CellEditorText();
        ASSERT_NE(text, nullptr) << "the first key opened the editor";
        ASSERT_TRUE(qvtest::TypeKeys(text, typed.Mid(1)));
        EXPECT_EQ(text->GetValue(), typed);
    }

    // The same, confirmed with Return.
    void TypeIntoCell(const wxString& typed)
    {
        ASSERT_NO_FATAL_FAILURE(BeginTypingIntoCell(typed));
        wxUIActionSimulator().Char(WXK_RETURN);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return !Grid()->IsCellEditControlShown(); }));
    }

    // The first manual channel's value at the row in the saved file; NaN
    // when the file has none.
    static float SavedManualSample(const wxString& path, int row)
    {
        wxFFileInputStream input(path);
        CdocDoc saved;
        CdocFieldKey manual;
        if (!input.IsOk() || !CgumFile().ReadStream(input, saved) ||
            !saved.m_data.m_fields.FindContent(manual, 0, CONTENT_MANUAL) || row >= saved.m_data.m_records)
            return std::numeric_limits<float>::quiet_NaN();
        return manual.m_field->m_samples[row];
    }

    // A click on the square of the channel list's first logger channel,
    // which comes before the manual ones in the table, hides or shows it.
    void ClickSensorSquare(bool show)
    {
        CguvBoxesWin* boxes = m_app->m_frame->m_content->m_boxesPanel->m_window;
        auto* boxesView = dynamic_cast<CguvBoxesView*>(boxes->m_view);
        ASSERT_NE(boxesView, nullptr);
        CgrnBoxes& r = boxesView->m_renderer;
        ASSERT_TRUE(qvtest::PumpUntil([&] { return boxes->IsShownOnScreen() && boxesView->EnsureLayout(); }));
        auto isSensor = [&](int i) {
            const CdocField* field = Run().m_data.m_fields.Find(r.m_boxes[size_t(i)]);
            return field && field->m_content == CONTENT_SENSOR;
        };
        int box = 0;
        while (box < r.m_count && !isSensor(box))
            ++box;
        ASSERT_LT(box, r.m_count);
        const CdocField* sensor = r.m_boxes[size_t(box)].m_field;
        ClickAt(boxes, wxPoint(r.m_symbolLeft + 2, r.GetBoxTop(box) + r.m_boxHeight / 2));
        ASSERT_TRUE(qvtest::PumpUntil([&] { return sensor->m_show == show; }));
        qvtest::HandlePending();
    }

    // Return takes the cursor down from the number typed: the Up key takes
    // it back, which chooses the cell as a click does.
    void BackUpToCell(int row, int col)
    {
        CguvTableWin* grid = Grid();
        ASSERT_EQ(grid->GetGridCursorRow(), row + 1);
        ASSERT_TRUE(qvtest::TypeKeys(grid, ""));
        wxUIActionSimulator().Char(WXK_UP);
        ASSERT_TRUE(qvtest::PumpUntil([&] {
            return grid->GetGridCursorRow() == row && grid->GetGridCursorCol() == col;
        }));
    }

    // A key that types no character pressed where the focus is, until its
    // release is handled; a dialog that it opens (F2 opens the notes where no
    // cell's editor takes it) is cancelled.
    void PressKey(int code)
    {
        struct Releases : wxEventFilter
        {
            int FilterEvent(wxEvent& event) override
            {
                if (event.GetEventType() == wxEVT_KEY_UP && static_cast<wxKeyEvent&>(event).GetKeyCode() == m_code)
                    ++m_count;
                return Event_Skip;
            }
            int m_code = 0;
            int m_count = 0;
        } released;
        released.m_code = code;
        qvtest::DialogDriver<wxDialog> cancel([](wxDialog& dialog) { dialog.EndModal(wxID_CANCEL); });
        wxEvtHandler::AddFilter(&released);
        wxUIActionSimulator().Char(code);
        const bool handled = qvtest::PumpUntil([&] { return released.m_count > 0; });
        wxEvtHandler::RemoveFilter(&released);
        ASSERT_TRUE(handled);
    }

    // Counts the zoom commands that reach the document.
    void CountZooms()
    {
        auto zoomed = [this](wxCommandEvent& event) {
            ++m_zooms;
            event.Skip();
        };
        Doc()->Bind(wxEVT_MENU, zoomed, ID_AUTO_ZOOM);
        Doc()->Bind(wxEVT_MENU, zoomed, ID_DEFAULT_ZOOM);
    }

    // A side button or tool: the command goes to the frame.
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        m_app->m_frame->GetEventHandler()->ProcessEvent(event);
        qvtest::HandlePending();
    }

    // Calls check(field, low, high) for each sensor channel with its sensor's
    // range, while check answers true; the number of sensor channels seen.
    int ForSensorChannels(const std::function<bool(const CdocField&, float, float)>& check)
    {
        const CdocData& data = Run().m_data;
        int sensors = 0;
        for (int f = 0; f < data.m_fields.GetCount(); ++f) {
            const CdocField& field = *data.m_fields.GetAt(f);
            if (field.m_content != CONTENT_SENSOR)
                continue;
            ++sensors;
            const CxhwSenCalib& calib = field.m_fieldSensor.m_calib;
            if (!check(field, std::min(calib.m_calMin, calib.m_calMax), std::max(calib.m_calMin, calib.m_calMax)))
                return -1;
        }
        return sensors;
    }

    // A snapshot stores the current values: each sensor channel's lies in its
    // sensor's range once the logger's readings arrive.
    bool CurrentValuesInRange()
    {
        return ForSensorChannels([](const CdocField& field, float low, float high) {
            return field.m_current >= low && field.m_current <= high;
        }) == 4;
    }

    // The stored values of each sensor channel lie in its sensor's range.
    void ExpectValuesInRange()
    {
        const int records = Run().m_data.m_records;
        const int sensors = ForSensorChannels([records](const CdocField& field, float low, float high) {
            for (int i = 0; i < records; ++i) {
                EXPECT_GE(field.m_samples[i], low) << field.m_name;
                EXPECT_LE(field.m_samples[i], high) << field.m_name;
                if (field.m_samples[i] < low || field.m_samples[i] > high)
                    return false;
            }
            return true;
        });
        EXPECT_EQ(sensors, 4);
    }

    std::string m_dir;
    wxString m_choice;
    int m_zooms = 0;
};

TEST_F(LiveApp, RunsOfEachActivityFromTheLoggingMenu)
{
    // AutoLog, the activity of a new document, through the real tick.
    EXPECT_EQ(Run().m_activity, ACTIVITY_AUTOLOG);
    EXPECT_FALSE(Menu(ID_STOP));
    ASSERT_TRUE(Menu(ID_START));
    EXPECT_EQ(Run().m_state, DOC_STATE_RUNNING);
    EXPECT_TRUE(qvtest::PumpUntil([this] { return Run().m_data.m_records >= 30; }));
    EXPECT_FALSE(Menu(ID_START));
    EXPECT_FALSE(qvtest::SaveScreenshot(m_app->m_frame, "live-autolog").empty());
    ASSERT_TRUE(Menu(ID_STOP));
    EXPECT_EQ(Run().m_state, DOC_STATE_STOPPED);
    const int records = Run().m_data.m_records;
    EXPECT_DOUBLE_EQ(Run().m_data.m_interval, 0.05);
    ExpectValuesInRange();
    // Stopped means stopped: five ticks of the document later, no reading
    // has been taken in.
    ASSERT_TRUE(qvtest::WaitForTicks(*Doc(), 5));
    EXPECT_EQ(Run().m_data.m_records, records);

    // Saved after the run, the file holds the readings.
    m_choice = m_dir + "/autolog";
    Command(wxID_SAVEAS);
    const wxString path = m_dir + "/autolog.qvd";
    ASSERT_TRUE(wxFileName::FileExists(path));
    EXPECT_FALSE(Doc()->IsModified());
    ASSERT_NE(m_app->m_docManager->CreateDocument(path, wxDOC_SILENT), nullptr);
    EXPECT_EQ(Run().m_data.m_records, records);
    EXPECT_EQ(Run().m_state, DOC_STATE_STOPPED);

    // Snapshot from its side button, stored from the Logging menu.
    Command(wxID_NEW);
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Box().m_info.m_hardware == BOX_TYPE_SIMULATED; }));
    Command(ID_MODE_SNAPSHOT);
    EXPECT_EQ(Run().m_activity, ACTIVITY_SNAPSHOT);
    ASSERT_EQ(Run().m_state, DOC_STATE_RUNNING);
    for (int store = 1; store <= 2; ++store) {
        ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_runReadingTaken && CurrentValuesInRange(); }));
        ASSERT_TRUE(Menu(ID_STORE));
        EXPECT_EQ(Run().m_data.m_records, store);
    }
    ASSERT_TRUE(Menu(ID_STOP));
    EXPECT_EQ(Run().m_data.m_records, 2);
    ExpectValuesInRange();
    Doc()->Modify(false);

    // Periodic, with the set-up the set-up wizard would give: it ends by itself.
    Command(wxID_NEW);
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Box().m_info.m_hardware == BOX_TYPE_SIMULATED; }));
    Run().SetActivity(ACTIVITY_PERIODIC);
    Run().m_setup.m_setup = SETUP_LOG_PERIODIC_ADVANCED;
    Run().m_setup.m_readings = 21;
    Run().m_setup.m_period = 0.05;
    ASSERT_TRUE(Menu(ID_START));
    EXPECT_TRUE(qvtest::PumpUntil([this] { return Run().m_state == DOC_STATE_STOPPED; }));
    EXPECT_EQ(Run().m_data.m_records, 21);
    ExpectValuesInRange();
    EXPECT_FALSE(qvtest::SaveScreenshot(m_app->m_frame, "live-periodic").empty());
    EXPECT_TRUE(m_boxes->m_calls.empty());
}

struct StartOnReady
{
    const char* name;
    int command;
};

void PrintTo(const StartOnReady& start, std::ostream* out)
{
    *out << start.name;
}

class LinkBrokenAtStart : public LiveApp, public testing::WithParamInterface<StartOnReady>
{
};

// A new document's run whose logger stops answering as it starts says the
// link broke and leaves the document as it was: ready, showing the meters,
// with no readings, no start time and nothing to save. Answering again, the
// logger is found, and the next start records.
TEST_P(LinkBrokenAtStart, LeavesTheNewDocumentAsItWas)
{
    const StartOnReady& c = GetParam();
    struct Mended
    {
        ~Mended()
        {
            xhwSimulatedSetReadHook(nullptr);
            xhwSimulatedSetLinkBroken(false);
        }
    } mended;
    // The first reading of a run is the one the logger does not give.
    xhwSimulatedSetReadHook([](int[6]) {
        CxhwBoxes* boxes = xhwGetBoxes();
        if (boxes && boxes->m_box.GetState() == BOX_STATE_SAMPLING)
            xhwSimulatedSetLinkBroken(true);
    });
    const int channels = Run().m_data.m_fields.GetCount();
    m_boxes->m_calls.clear();
    Command(c.command);
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_state != DOC_STATE_RUNNING; }));
    std::vector<std::string> said;
    for (const CzxBoxCall& call : m_boxes->m_calls)
        said.push_back(call.text.ToStdString());
    EXPECT_EQ(said, std::vector<std::string>{"Link to logger broken"});
    EXPECT_EQ(Run().m_state, DOC_STATE_READY);
    EXPECT_EQ(Run().m_data.m_records, 0);
    EXPECT_EQ(Run().m_data.m_startTime, 0);
    EXPECT_EQ(Run().m_data.m_startDate, 0);
    EXPECT_FALSE(Doc()->IsModified());

    xhwSimulatedSetReadHook(nullptr);
    xhwSimulatedSetLinkBroken(false);
    ASSERT_TRUE(qvtest::PumpUntil([&] {
        return !Run().m_waitingForFind && Run().m_boxInfo.m_info.m_hardware == BOX_TYPE_SIMULATED
               && Run().m_data.m_fields.GetCount() == channels;
    })) << "the meters show the logger again";
    m_boxes->m_calls.clear();
    Command(c.command);
    ASSERT_EQ(Run().m_state, DOC_STATE_RUNNING);
    if (Run().m_activity == ACTIVITY_SNAPSHOT) {
        // A Store stores the logger's reading: it waits for the run's first.
        ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_runReadingTaken; }));
        ASSERT_TRUE(Menu(ID_STORE));
    }
    EXPECT_TRUE(qvtest::PumpUntil([this] { return Run().m_data.m_records > 0; }));
    EXPECT_TRUE(m_boxes->m_calls.empty());
    Doc()->Modify(false);
}

INSTANTIATE_TEST_SUITE_P(Starts, LinkBrokenAtStart,
                         testing::Values(StartOnReady{"AutoLog", ID_START},
                                         StartOnReady{"Snapshot", ID_MODE_SNAPSHOT}),
                         [](const testing::TestParamInfo<StartOnReady>& info) { return info.param.name; });

// Keys typed on the keyboard reach the key map through the display, whichever
// view the frame shows and however the run was started: at start-up no window
// of the frame holds the focus, and starting a run hides the meter.
TEST_F(LiveApp, SingleKeysTypedInTheMainWindow)
{
    CgumFrame* frame = m_app->m_frame;
    ASSERT_TRUE(frame->m_content->m_meterPanel->IsShown());
    TypeInFrame('l');
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_state == DOC_STATE_RUNNING; }));
    TypeInFrame('p');
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_state == DOC_STATE_STOPPED; }));

    // Started from the side bar, stopped from the keyboard.
    Doc()->Modify(false);
    Command(wxID_NEW);
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Box().m_info.m_hardware == BOX_TYPE_SIMULATED; }));
    CbarSide* side = frame->m_content->m_sideBar;
    ASSERT_TRUE(qvtest::PumpUntil([&] { return side->FindById(ID_START) != nullptr; }));
    wxCommandEvent start(wxEVT_TOOL, ID_START);
    start.SetEventObject(side);
    side->GetEventHandler()->ProcessEvent(start);
    ASSERT_EQ(Run().m_state, DOC_STATE_RUNNING);
    TypeInFrame('p');
    EXPECT_TRUE(qvtest::PumpUntil([this] { return Run().m_state == DOC_STATE_STOPPED; }));
}

// A key typed into a dialog that a pop-up menu opened belongs to the dialog,
// however the toolkit names the focus after the menu: it reaches the field
// and runs no command of the main window, which takes its keys again once the
// dialog is closed.
TEST_F(LiveApp, KeysTypedInADialogOpenedFromAPopUpMenu)
{
    ASSERT_NO_FATAL_FAILURE(LogThenShowTable(3));
    CguvTablePanel* panel = m_app->m_frame->m_content->m_tablePanel;
    ASSERT_TRUE(qvtest::PumpUntil([&] { return panel->IsShownOnScreen(); }));
    auto* view = FindView<CguvTableView>();
    ASSERT_NE(view, nullptr);
    auto* grid = dynamic_cast<wxGrid*>(view->GetWindow());
    ASSERT_NE(grid, nullptr);
    auto channel = [view](int col) { return view->m_table.GetColumnField(col); };
    int col = 0;
    while (col < grid->GetNumberCols() && !(channel(col) && channel(col)->m_content == CONTENT_SENSOR))
        ++col;
    ASSERT_LT(col, grid->GetNumberCols());
    const wxString name = channel(col)->m_name;
    const int records = Run().m_data.m_records;

    // The toolkit's own menu, its first item (Edit Details) chosen with the keyboard.
    wxTimer chooser;
    chooser.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
        wxUIActionSimulator keyboard;
        keyboard.Char(WXK_DOWN);
        keyboard.Char(WXK_RETURN);
    });
    gumSetPopupMenuHook([&](wxWindow* window, wxMenu& menu) {
        EXPECT_EQ(menu.FindItemByPosition(0)->GetId(), ID_CHANNEL_DETAILS);
        chooser.StartOnce(50); // runs inside the menu's own loop
        window->PopupMenu(&menu);
        return wxID_NONE;
    });
    wxString typed;
    qvtest::DialogDriver<wxDialog> driver([&](wxDialog& dialog) {
        auto* details = dynamic_cast<CgudFieldDetails*>(&dialog);
        EXPECT_NE(details, nullptr);
        if (details && qvtest::PumpUntil([&] { return dialog.IsActive(); })) {
            details->m_nameCtrl->SelectAll(); // what is typed replaces the name
            wxUIActionSimulator().Text("l-a");
            qvtest::PumpUntil([&] { return details->m_nameCtrl->GetValue() == "l-a"; });
            typed = details->m_nameCtrl->GetValue();
        }
        dialog.EndModal(wxID_CANCEL);
    });
    wxWindow* labels = grid->GetGridColLabelWindow();
    const wxRect cell = grid->CellToRect(0, col);
    wxUIActionSimulator mouse;
    mouse.MouseMove(labels->ClientToScreen(wxPoint(cell.x + cell.width / 2, grid->GetColLabelSize() / 2)));
    mouse.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.m_done; }));
    qvtest::HandlePending(); // a command a key posted would have run
    EXPECT_EQ(typed, "l-a");
    EXPECT_EQ(Run().m_state, DOC_STATE_STOPPED);
    EXPECT_EQ(Run().m_data.m_records, records);
    EXPECT_EQ(channel(col)->m_name, name);
    EXPECT_TRUE(Run().m_viewTable);
    EXPECT_TRUE(m_boxes->m_calls.empty());

    // The main window's keys act again.
    TypeInFrame('t');
    EXPECT_TRUE(qvtest::PumpUntil([this] { return !Run().m_viewTable; }));
}

// A number typed with real keys on a cell chosen with a click is the cell's,
// its sign too: the sign opens the cell's editor and runs no zoom. The same
// key zooms on the graph, and on a cell that cannot be edited. "+" is typed
// on a German keyboard, where it is a key of its own that the key map takes
// for Auto Zoom; a US keyboard types it with Shift, which the map leaves alone.
TEST_F(LiveApp, ASignTypedOnAChosenCellBeginsTheNumber)
{
    m_app->m_options.SetUserLevel(4); // where table cells are edited
    ASSERT_NO_FATAL_FAILURE(LogThenShowTable(6));
    CguvTableWin* grid = Grid();
    CdocField* manual = AddManual();
    ASSERT_NE(manual, nullptr);
    const int col = ColumnOf(manual);
    CountZooms();

    struct Case
    {
        int row;
        const char* layout;
        const char* typed;
        float stored;
    };
    // Return moves the cursor a row down: the next case's cell is not that
    // row, where a click would open the editor as a second click does.
    const Case cases[] = {{2, "us", "-7", -7.0f}, {5, "de", "+3", 3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        qvtest::ScopedKeyboardLayout layout(c.layout);
        ASSERT_TRUE(layout.Ok()) << "setxkbmap sets the " << c.layout << " layout";
        ASSERT_NO_FATAL_FAILURE(ChooseCell(c.row, col));
        ASSERT_NO_FATAL_FAILURE(TypeIntoCell(c.typed)); // the sign opens the editor
        EXPECT_FLOAT_EQ(manual->m_samples[c.row], c.stored);
    }
    qvtest::HandlePending(); // a command a key posted would have run
    EXPECT_EQ(m_zooms, 0);

    // On a logger's cell, which the arrow keys reach, the key is the map's.
    grid->SetGridCursor(2, 0);
    ASSERT_TRUE(grid->IsReadOnly(2, 0));
    ASSERT_TRUE(qvtest::TypeKeys(grid, "-"));
    EXPECT_TRUE(qvtest::PumpUntil([&] { return m_zooms == 1; }));
    EXPECT_FALSE(grid->IsCellEditControlShown());

    // And on the graph, the German "+" too: Auto Zoom is there to be taken.
    qvtest::ScopedKeyboardLayout german("de");
    ASSERT_TRUE(german.Ok());
    ASSERT_TRUE(qvtest::TypeKeys(m_app->m_frame->m_content->m_graphPanel->m_window, "-+"));
    EXPECT_TRUE(qvtest::PumpUntil([&] { return m_zooms == 3; }));
    EXPECT_TRUE(m_boxes->m_calls.empty());
}

// The graph's read-out only mirrors its row in the table, and the keyboard
// stays where it was: after a number typed into a cell, a click on the
// graph, or the mouse moving over it or another tool chosen once the focus
// has left the table, leaves the zoom keys to zoom, on a US and a German
// keyboard. The typed numbers stay, in the table and in the saved file.
TEST_F(LiveApp, TheGraphsReadOutLeavesATypedCellAlone)
{
    m_app->m_options.SetUserLevel(4);
    ASSERT_NO_FATAL_FAILURE(LogThenShowTable(40));
    CguvTableWin* grid = Grid();
    CdocField* manual = AddManual();
    ASSERT_NE(manual, nullptr);
    const int col = ColumnOf(manual);
    CountZooms();
    CguvGraphWin* graph = m_app->m_frame->m_content->m_graphPanel->m_window;
    auto* graphView = FindView<CguvGraphView>();
    ASSERT_NE(graphView, nullptr);
    CdocTool& tool = Run().m_tool;
    // A point of the plot, a fraction of the way across.
    auto plot = [&](double across) {
        graphView->EnsureLayout();
        const CgrnGraph& g = graphView->m_renderer;
        return wxPoint(g.m_plotLeft + int(across * (g.m_plotRight - g.m_plotLeft)), (g.m_plotTop + g.m_plotBottom) / 2);
    };

    enum How
    {
        CLICK,      // on the graph, which shows the read-out
        MOVE,       // over the graph once the focus has left the table
        OTHER_TOOL, // Tools > Change once the focus has left the table
    };
    struct Case
    {
        How how;
        const char* layout;
        const char* key;
        int row;
        const char* typed;
    };
    const Case cases[] = {
        {CLICK, "us", "-", 2, "42"},
        {CLICK, "de", "+", 3, "43"},
        {MOVE, "us", "-", 4, "44"},
        {MOVE, "de", "+", 5, "45"},
        {OTHER_TOOL, "us", "-", 6, "46"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "how " << c.how << ", " << c.layout << " \"" << c.key << "\"");
        qvtest::ScopedKeyboardLayout layout(c.layout);
        ASSERT_TRUE(layout.Ok()) << "setxkbmap sets the " << c.layout << " layout";
        tool.Deactivate();
        ASSERT_NO_FATAL_FAILURE(ChooseCell(c.row, col));
        ASSERT_NO_FATAL_FAILURE(TypeIntoCell(c.typed));
        ASSERT_NO_FATAL_FAILURE(BackUpToCell(c.row, col));
        const wxString shown = grid->GetCellValue(c.row, col);

        ASSERT_TRUE(qvtest::WaitForFrame(graph));
        ClickAt(graph, plot(0.8));
        ASSERT_TRUE(qvtest::PumpUntil([&] { return tool.m_now.m_active; }));
        if (c.how != CLICK) {
            // The table hidden and shown again: the focus has gone elsewhere.
            TypeInFrame('t');
            ASSERT_TRUE(qvtest::PumpUntil([&] { return !Run().m_viewTable && !grid->IsShownOnScreen(); }));
            TypeInFrame('t');
            ASSERT_TRUE(qvtest::PumpUntil([&] { return Run().m_viewTable && grid->IsShownOnScreen(); }));
            qvtest::HandlePending();
            ASSERT_TRUE(tool.m_now.m_active);
            ASSERT_NE(wxWindow::FindFocus(), grid->GetGridWindow());
        }
        if (c.how == MOVE) {
            wxUIActionSimulator().MouseMove(graph->ClientToScreen(plot(0.3)));
            ASSERT_TRUE(qvtest::PumpUntil([&] { return tool.m_now.m_msg == TOOL_MSG_MOVED && tool.m_now.m_fracX < 0.5f; }));
        } else if (c.how == OTHER_TOOL) {
            ASSERT_TRUE(Menu(ID_TOOL_CHANGE));
            ASSERT_EQ(tool.m_now.m_tool, TOOL_CHANGE);
            ASSERT_TRUE(tool.m_now.m_active);
        }
        ASSERT_EQ(grid->GetSelectedRows().size(), 1u) << "the table shows the read-out's row";

        const int zooms = m_zooms;
        ASSERT_TRUE(m_app->m_frame->IsActive());
        ASSERT_TRUE(qvtest::TypeKeysWhereFocused(c.key));
        ASSERT_TRUE(qvtest::PumpUntil([&] { return m_zooms == zooms + 1; })) << "the key zoomed";
        qvtest::HandlePending();
        EXPECT_FALSE(grid->IsCellEditControlShown());
        EXPECT_EQ(grid->GetCellValue(c.row, col), shown);
        EXPECT_FLOAT_EQ(manual->m_samples[c.row], float(std::atof(c.typed)));
        if (c.how == MOVE) {
            EXPECT_FALSE(qvtest::SaveScreenshot(m_app->m_frame, std::string("readout-zoomed-") + c.layout).empty());
        }
        tool.SetTool(TOOL_READING);
    }

    // Saved, the file holds every number typed.
    m_choice = m_dir + "/readout";
    Command(wxID_SAVEAS);
    const wxString path = m_dir + "/readout.qvd";
    ASSERT_TRUE(wxFileName::FileExists(path));
    ASSERT_NE(m_app->m_docManager->CreateDocument(path, wxDOC_SILENT), nullptr);
    CdocFieldKey saved;
    ASSERT_TRUE(Run().m_data.m_fields.FindContent(saved, 0, CONTENT_MANUAL));
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(saved.m_field->m_samples[c.row], float(std::atof(c.typed))) << "row " << c.row;
    EXPECT_TRUE(m_boxes->m_calls.empty());
}

// The chosen cell keeps to its channel and row while the table's columns
// come and go: a channel before it hidden and shown again from its square in
// the channel list, or a new run's channels put in front by Start. The
// number typed next lands in it, nowhere else. Once its channel is gone no
// cell is chosen: a number key begins no edit and the zoom keys zoom.
TEST_F(LiveApp, TheChosenCellKeepsToItsChannel)
{
    m_app->m_options.SetUserLevel(4);
    ASSERT_NO_FATAL_FAILURE(LogThenShowTable(6));
    CguvTableWin* grid = Grid();
    CdocField* first = AddManual();
    ASSERT_NE(first, nullptr);
    CdocField* second = AddManual();
    ASSERT_NE(second, nullptr);
    // Channels move in the document's list as others come: they are found
    // again by their keys.
    const int firstKey = first->m_key;
    const int secondKey = second->m_key;
    auto byKey = [this](int key) {
        CdocFieldKey ref(key, -1, nullptr);
        return Run().m_data.m_fields.Find(ref);
    };
    CountZooms();
    ASSERT_NO_FATAL_FAILURE(ChooseCell(2, ColumnOf(first)));
    ASSERT_NO_FATAL_FAILURE(TypeIntoCell("42"));

    enum Change
    {
        HIDE_AND_SHOW, // a channel before it, from the channel list
        START,         // a new run, whose channels come first
    };
    struct Case
    {
        Change change;
        const char* typed;
    };
    const Case cases[] = {{HIDE_AND_SHOW, "7"}, {START, "8"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "change " << c.change);
        ASSERT_NO_FATAL_FAILURE(ChooseCell(2, ColumnOf(second)));
        ASSERT_NO_FATAL_FAILURE(TypeIntoCell("55"));
        ASSERT_FLOAT_EQ(second->m_samples[2], 55.0f);
        ASSERT_NO_FATAL_FAILURE(BackUpToCell(2, ColumnOf(second)));
        const int colsBefore = grid->GetNumberCols();
        if (c.change == HIDE_AND_SHOW) {
            ASSERT_NO_FATAL_FAILURE(ClickSensorSquare(false));
            EXPECT_EQ(grid->GetNumberCols(), colsBefore - 1);
            ASSERT_NO_FATAL_FAILURE(ClickSensorSquare(true));
            EXPECT_EQ(grid->GetNumberCols(), colsBefore);
        } else {
            ASSERT_TRUE(m_app->m_frame->IsActive());
            wxUIActionSimulator().Char(WXK_F11);
            ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_state == DOC_STATE_RUNNING; }));
            TypeInFrame('p');
            ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_state == DOC_STATE_STOPPED; }));
            qvtest::HandlePending();
            EXPECT_GT(grid->GetNumberCols(), colsBefore) << "the new run's channels";
        }
        first = byKey(firstKey);
        second = byKey(secondKey);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(grid->GetGridCursorCol(), ColumnOf(second));
        EXPECT_EQ(grid->GetGridCursorRow(), 2);
        ASSERT_NO_FATAL_FAILURE(TypeIntoCell(c.typed));
        EXPECT_FLOAT_EQ(second->m_samples[2], float(std::atof(c.typed)));
        EXPECT_FLOAT_EQ(first->m_samples[2], 42.0f);
    }

    // The channel of the chosen cell deleted: the cursor is left on another
    // channel's cell, which no key may begin to edit.
    ASSERT_NO_FATAL_FAILURE(ChooseCell(2, ColumnOf(first)));
    CdocFieldKey gone(firstKey, -1, nullptr);
    ASSERT_TRUE(Run().m_data.m_fields.Find(gone));
    ASSERT_TRUE(Run().m_data.DeleteField(gone));
    qvtest::HandlePending();
    second = byKey(secondKey);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(grid->GetGridCursorCol(), ColumnOf(second));
    const wxString kept = grid->GetCellValue(2, ColumnOf(second));
    const int zooms = m_zooms;
    ASSERT_TRUE(qvtest::TypeKeys(grid, "7"));
    qvtest::HandlePending();
    EXPECT_FALSE(grid->IsCellEditControlShown());
    ASSERT_TRUE(qvtest::TypeKeys(grid, "-"));
    EXPECT_TRUE(qvtest::PumpUntil([&] { return m_zooms == zooms + 1; }));
    EXPECT_FALSE(grid->IsCellEditControlShown());
    EXPECT_EQ(grid->GetCellValue(2, ColumnOf(second)), kept);
    EXPECT_FLOAT_EQ(second->m_samples[2], 8.0f);
    EXPECT_TRUE(m_boxes->m_calls.empty());
}

// A number being typed into a cell, its editor still open, is the cell's when
// the document goes: a new one begun with Ctrl+N, or the window closed with
// the window manager's Alt+F4. It makes a document saved before one to save,
// and Yes to the question keeps it in the file.
TEST_F(LiveApp, ANumberBeingTypedIsSavedWhenTheDocumentCloses)
{
    m_app->m_options.SetUserLevel(4);
    enum How
    {
        NEW_DOCUMENT,
        CLOSE_WINDOW, // last: the program ends
    };
    struct Case
    {
        How how;
        const char* name;
        const char* typed;
    };
    const Case cases[] = {{NEW_DOCUMENT, "new", "42"}, {CLOSE_WINDOW, "window", "-7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(qvtest::PumpUntil([this] { return Box().m_info.m_hardware == BOX_TYPE_SIMULATED; }));
        ASSERT_NO_FATAL_FAILURE(LogThenShowTable(6));
        CdocField* manual = AddManual();
        ASSERT_NE(manual, nullptr);
        m_choice = m_dir + "/" + c.name;
        Command(wxID_SAVEAS);
        const wxString path = m_choice + ".qvd";
        ASSERT_TRUE(wxFileName::FileExists(path));
        ASSERT_FALSE(Doc()->IsModified());

        ASSERT_NO_FATAL_FAILURE(ChooseCell(2, ColumnOf(manual)));
        ASSERT_NO_FATAL_FAILURE(BeginTypingIntoCell(c.typed));
        m_boxes->m_calls.clear();
        m_boxes->AnswerYes();
        if (c.how == NEW_DOCUMENT) {
            ASSERT_TRUE(qvtest::TypeKeysWhereFocused("n", wxMOD_CONTROL));
            ASSERT_TRUE(qvtest::PumpUntil([&] { return Doc() && Doc()->GetFilename() != path; }));
            EXPECT_EQ(Run().m_data.m_records, 0);
        } else {
            wxUIActionSimulator keys;
            keys.KeyDown(WXK_F4, wxMOD_ALT);
            keys.KeyUp(WXK_F4, wxMOD_ALT);
            ASSERT_TRUE(qvtest::PumpUntil([this] { return !m_app->m_frame; }));
        }
        EXPECT_EQ(m_boxes->m_calls.size(), 1u) << "the question to save";
        EXPECT_FLOAT_EQ(SavedManualSample(path, 2), float(std::atof(c.typed)));
    }
}

// Ctrl+S over the document's file, saved by another pupil since, asks
// before replacing it: No keeps their file and the readings unsaved, for a
// Save As; Yes, at the next Ctrl+S, saves them over it.
TEST_F(LiveApp, CtrlSOverAFileChangedOnTheDiskAsksFirst)
{
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Box().m_info.m_hardware == BOX_TYPE_SIMULATED; }));
    ASSERT_NO_FATAL_FAILURE(LogThenShowTable(3));
    m_choice = m_dir + "/results";
    Command(wxID_SAVEAS);
    const wxString path = m_choice + ".qvd";
    ASSERT_TRUE(wxFileName::FileExists(path));
    const std::string theirs = qvtest::ReadFile(path.ToStdString()) + "their run\n";
    qvtest::WriteFile(path.ToStdString(), theirs);
    Doc()->Modify(true);
    m_boxes->m_calls.clear();
    const wxString question = "File 'results.qvd' has been changed on the disk since it was opened or last saved.\n"
                              "Do you want to replace it?";
    for (bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced" : "kept");
        if (replace)
            m_boxes->AnswerYes();
        ASSERT_TRUE(qvtest::TypeKeysWhereFocused("s", wxMOD_CONTROL));
        ASSERT_TRUE(qvtest::PumpUntil([&] { return m_boxes->m_calls.size() == 1u; }));
        EXPECT_EQ(m_boxes->m_calls[0].kind, zxBOX_QUESTION);
        EXPECT_EQ(m_boxes->m_calls[0].text, question);
        m_boxes->m_calls.clear();
        qvtest::HandlePending();
        EXPECT_EQ(Doc()->IsModified(), !replace);
        EXPECT_EQ(qvtest::ReadFile(path.ToStdString()) == theirs, !replace);
    }
}

// Rows that a run adds while a number is being typed into a cell leave its
// editor open with what was typed: the keys after them finish the number.
TEST_F(LiveApp, ANumberBeingTypedStaysOpenAsARunAddsRows)
{
    m_app->m_options.SetUserLevel(4);
    ASSERT_NO_FATAL_FAILURE(LogThenShowTable(6));
    CguvTableWin* grid = Grid();
    CdocField* manual = AddManual();
    ASSERT_NE(manual, nullptr);
    const int key = manual->m_key;
    ASSERT_NO_FATAL_FAILURE(ChooseCell(2, ColumnOf(manual)));

    // A new run, started from the keyboard, keeps the manual channel.
    ASSERT_TRUE(m_app->m_frame->IsActive());
    wxUIActionSimulator().Char(WXK_F11);
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_state == DOC_STATE_RUNNING; }));
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_data.m_records >= 4; }));
    CdocFieldKey ref(key, -1, nullptr);
    manual = Run().m_data.m_fields.Find(ref);
    ASSERT_NE(manual, nullptr);
    ASSERT_TRUE(qvtest::PumpUntil([&] {
        return grid->GetGridCursorRow() == 2 && grid->GetGridCursorCol() == ColumnOf(manual);
    }));
    ASSERT_NO_FATAL_FAILURE(BeginTypingIntoCell("4"));
    const int records = Run().m_data.m_records;
    ASSERT_TRUE(qvtest::PumpUntil([&] { return Run().m_data.m_records >= records + 3 || !CellEditorText(); }));
    wxTextCtrl* text = CellEditorText();
    ASSERT_NE(text, nullptr) << "the rows closed the editor";
    EXPECT_EQ(text->GetValue(), "4");
    EXPECT_FALSE(qvtest::SaveScreenshot(m_app->m_frame, "typing-while-logging").empty());
    ASSERT_TRUE(qvtest::TypeKeysWhereFocused("2"));
    EXPECT_EQ(text->GetValue(), "42");
    wxUIActionSimulator().Char(WXK_RETURN);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !grid->IsCellEditControlShown(); }));
    EXPECT_FLOAT_EQ(manual->m_samples[2], 42.0f);
    // Confirmed, the columns are fitted to the rows again as they come.
    auto* view = FindView<CguvTableView>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return view->RowsFitColumns(0, grid->GetNumberRows() - 1); }));

    // Stopped, the number stays.
    TypeInFrame('p');
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_state == DOC_STATE_STOPPED; }));
    qvtest::HandlePending();
    manual = Run().m_data.m_fields.Find(ref);
    ASSERT_NE(manual, nullptr);
    EXPECT_FLOAT_EQ(manual->m_samples[2], 42.0f);
    EXPECT_EQ(grid->GetCellValue(2, ColumnOf(manual)).ToStdString().rfind("42", 0), 0u);
}

// A number being typed when a logger channel before its column is hidden
// from the channel list is its own channel's, whose column has moved, not
// the channel's that took that column. The cursor stays on its cell, where
// the next number goes.
TEST_F(LiveApp, ANumberBeingTypedKeepsToItsChannelAsColumnsMove)
{
    m_app->m_options.SetUserLevel(4);
    ASSERT_NO_FATAL_FAILURE(LogThenShowTable(6));
    CguvTableWin* grid = Grid();
    CdocField* first = AddManual();
    ASSERT_NE(first, nullptr);
    CdocField* second = AddManual();
    ASSERT_NE(second, nullptr);
    CdocFieldKey firstRef(first->m_key, -1, nullptr);
    CdocFieldKey secondRef(second->m_key, -1, nullptr);

    ASSERT_NO_FATAL_FAILURE(ChooseCell(2, ColumnOf(first)));
    ASSERT_NO_FATAL_FAILURE(BeginTypingIntoCell("42"));
    const int colsBefore = grid->GetNumberCols();
    ASSERT_NO_FATAL_FAILURE(ClickSensorSquare(false));
    ASSERT_EQ(grid->GetNumberCols(), colsBefore - 1);
    first = Run().m_data.m_fields.Find(firstRef);
    second = Run().m_data.m_fields.Find(secondRef);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(first->m_samples[2], 42.0f);
    EXPECT_FLOAT_EQ(second->m_samples[2], DOC_NO_VALUE);
    EXPECT_FALSE(grid->IsCellEditControlShown());

    EXPECT_EQ(grid->GetGridCursorRow(), 2);
    EXPECT_EQ(grid->GetGridCursorCol(), ColumnOf(first));
    ASSERT_NO_FATAL_FAILURE(TypeIntoCell("7"));
    EXPECT_FLOAT_EQ(first->m_samples[2], 7.0f);
    EXPECT_FLOAT_EQ(second->m_samples[2], DOC_NO_VALUE);
}

// The same when the number is being typed into the last column, the only
// typed channel's: the grid loses a column under the open editor, and the
// number goes with its channel, whose column has moved. Nothing asks the
// user first, so the table's own column change is what ends the edit.
TEST_F(LiveApp, ANumberBeingTypedInTheLastColumnKeepsToItsChannelAsAColumnGoes)
{
    m_app->m_options.SetUserLevel(4);
    ASSERT_NO_FATAL_FAILURE(LogThenShowTable(6));
    CguvTableWin* grid = Grid();
    CdocField* manual = AddManual();
    ASSERT_NE(manual, nullptr);
    CdocFieldKey ref(manual->m_key, -1, nullptr);
    ASSERT_EQ(ColumnOf(manual), grid->GetNumberCols() - 1);

    ASSERT_NO_FATAL_FAILURE(ChooseCell(2, ColumnOf(manual)));
    ASSERT_NO_FATAL_FAILURE(BeginTypingIntoCell("42"));
    const int colsBefore = grid->GetNumberCols();
    ASSERT_NO_FATAL_FAILURE(ClickSensorSquare(false));
    ASSERT_EQ(grid->GetNumberCols(), colsBefore - 1);
    manual = Run().m_data.m_fields.Find(ref);
    ASSERT_NE(manual, nullptr);
    EXPECT_FLOAT_EQ(manual->m_samples[2], 42.0f);
    EXPECT_FALSE(grid->IsCellEditControlEnabled());

    EXPECT_EQ(grid->GetGridCursorRow(), 2);
    EXPECT_EQ(grid->GetGridCursorCol(), ColumnOf(manual));
    ASSERT_NO_FATAL_FAILURE(TypeIntoCell("7"));
    EXPECT_FLOAT_EQ(manual->m_samples[2], 7.0f);
}

// Every way into a cell's editor, with real keys and the mouse, is refused
// where a click is: the arrow keys then a digit, F2, a double-click on the
// cell chosen, and Ctrl+V into the editor F2 opens store a number only at the
// level that edits tables, and only into a typed channel's cell, never into
// a recorded one's. No path shows the table at level 1: there the document's
// switch shows it, and the cell must refuse all the same.
TEST_F(LiveApp, EveryWayIntoACellIsRefusedWhereAClickIs)
{
    m_app->m_options.SetUserLevel(4);
    ASSERT_NO_FATAL_FAILURE(LogThenShowTable(6));
    CguvTableWin* grid = Grid();
    CdocField* manual = AddManual();
    ASSERT_NE(manual, nullptr);
    CdocFieldKey sensorKey;
    ASSERT_TRUE(Run().m_data.m_fields.FindContent(sensorKey, 0, CONTENT_SENSOR));
    CdocField* sensor = sensorKey.m_field;
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject("7"));
    wxTheClipboard->Close();

    enum How
    {
        ARROWS,       // onto the cell, then a digit
        F2,           // then a digit
        DOUBLE_CLICK, // on the cell the arrows chose, then a digit
        PASTE,        // Ctrl+V once F2 has opened the editor
    };
    const int row = 3;
    for (const int level : {1, 2, 3}) {
        for (CdocField* field : {manual, sensor}) {
            for (const How how : {ARROWS, F2, DOUBLE_CLICK, PASTE}) {
                SCOPED_TRACE(testing::Message() << "level " << level << ", " << field->m_name << ", how " << how);
                m_app->m_options.SetUserLevel(level);
                const int col = ColumnOf(field);
                ASSERT_GE(col, 1);
                const float before = field->m_samples[row];
                // From the cell above and left, with the arrow keys.
                grid->SetGridCursor(row - 1, col - 1);
                ASSERT_TRUE(qvtest::TypeKeys(grid, ""));
                ASSERT_NO_FATAL_FAILURE(PressKey(WXK_DOWN));
                ASSERT_NO_FATAL_FAILURE(PressKey(WXK_RIGHT));
                ASSERT_EQ(grid->GetGridCursorRow(), row);
                ASSERT_EQ(grid->GetGridCursorCol(), col);
                if (how == F2 || how == PASTE) {
                    ASSERT_NO_FATAL_FAILURE(PressKey(WXK_F2));
                }
                if (how == DOUBLE_CLICK) {
                    ASSERT_NO_FATAL_FAILURE(ClickCell(row, col, true));
                }
                if (how == PASTE) {
                    ASSERT_TRUE(qvtest::TypeKeysWhereFocused("v", wxMOD_CONTROL));
                } else {
                    ASSERT_TRUE(qvtest::TypeKeysWhereFocused("7"));
                }
                // Return confirms an edit, or only moves the cursor down.
                ASSERT_NO_FATAL_FAILURE(PressKey(WXK_RETURN));
                ASSERT_TRUE(qvtest::PumpUntil([&] { return !grid->IsCellEditControlShown(); }));
                qvtest::HandlePending();
                if (level == 3 && field == manual) {
                    EXPECT_FLOAT_EQ(field->m_samples[row], 7.0f);
                    field->SetSample(row, before);
                    Run().UpdateViews(HINT_VALUE_EDITED, nullptr);
                } else {
                    EXPECT_EQ(field->m_samples[row], before);
                }
            }
        }
    }
}

// A hurried double click through the display server keeps its meaning
// where it has one: on the graph's plot it zooms. A click on an axis opens
// its dialog; a double or triple click on the dialog's OK, or on a
// question's Yes, lying over the graph or the table's heading, closes it or
// answers it once, and the further presses, landing on what lay beneath
// within the double-click time, act on nothing there: no dialog, no zoom,
// no read-out.
TEST_F(LiveApp, ADoubleClickZoomsTheGraphAndOnAnOKActsOnNothingBeneath)
{
    using qvtest::CtestPointer;
    m_app->m_options.SetUserLevel(4);
    ASSERT_NO_FATAL_FAILURE(LogThenShowTable(6));
    const int zoomed = Run().m_graph.m_scaleZoomed;
    CguvGraphWin* graph = m_app->m_frame->m_content->m_graphPanel->m_window;
    auto* graphView = FindView<CguvGraphView>();
    ASSERT_NE(graphView, nullptr);
    ASSERT_TRUE(graphView->EnsureLayout());
    const CgrnGraph& g = graphView->m_renderer;
    const wxPoint plot((g.m_plotLeft + g.m_plotRight) / 2, (g.m_plotTop + g.m_plotBottom) / 2);
    ASSERT_TRUE(qvtest::WaitForFrame(graph));
    {
        CtestPointer pointer;
        pointer.MoveTo(graph->ClientToScreen(plot));
        pointer.Clicks(2, CtestPointer::INSIDE, 30);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return pointer.Arrived() && Run().m_graph.m_scaleZoomed != zoomed; }));
    }
    qvtest::HandlePending();
    ASSERT_TRUE(qvtest::WaitForFrame(graph));
    ASSERT_TRUE(graphView->EnsureLayout());
    // The middle of an axis's labels, across the band beside the plot.
    auto onAxis = [&](int area) {
        std::vector<wxPoint> band;
        const bool x = area == HIT_AXIS_X;
        const int middle = x ? (g.m_plotLeft + g.m_plotRight) / 2 : (g.m_plotTop + g.m_plotBottom) / 2;
        for (int i = x ? g.m_plotBottom : 0; i < (x ? graph->GetClientSize().y : g.m_plotLeft); ++i) {
            CgrnGraphHit hit;
            hit.m_x = x ? middle : i;
            hit.m_y = x ? i : middle;
            graphView->m_renderer.HitTest(hit);
            if (hit.m_area == area)
                band.push_back(wxPoint(hit.m_x, hit.m_y));
        }
        return band.empty() ? wxPoint(-1, -1) : graph->ClientToScreen(band[band.size() / 2]);
    };
    const wxPoint axisX = onAxis(HIT_AXIS_X);
    const wxPoint axisLeft = onAxis(HIT_AXIS_LEFT);
    ASSERT_NE(axisX, wxPoint(-1, -1));
    ASSERT_NE(axisLeft, wxPoint(-1, -1));
    const wxPoint overPlot = graph->ClientToScreen(plot);
    // The heading of a sensor's column in the table.
    auto* tableView = FindView<CguvTableView>();
    ASSERT_NE(tableView, nullptr);
    auto* grid = dynamic_cast<wxGrid*>(tableView->GetWindow());
    ASSERT_NE(grid, nullptr);
    tableView->m_table.RefreshColumns();
    int col = 0;
    while (col < grid->GetNumberCols()
           && !(tableView->m_table.GetColumnField(col)
                && tableView->m_table.GetColumnField(col)->m_content == CONTENT_SENSOR))
        ++col;
    ASSERT_LT(col, grid->GetNumberCols());
    wxWindow* headings = grid->GetGridColLabelWindow();
    const wxRect cell = grid->CellToRect(0, col);
    int headingX = 0;
    grid->CalcScrolledPosition(cell.GetLeft() + cell.GetWidth() / 2, 0, &headingX, nullptr);
    const wxPoint overHeading = headings->ClientToScreen(wxPoint(headingX, headings->GetClientSize().y / 2));

    // The first dialog or question shown, its OK or Yes moved to a place and
    // clicked there; any other dialog cancelled.
    struct Dialogs : wxTimer
    {
        // The toolkit's own question box, as a message box shows.
        static GtkWidget* Question()
        {
            GtkWidget* found = nullptr;
            GList* windows = gtk_window_list_toplevels();
            for (GList* w = windows; w; w = w->next)
                if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
                    found = GTK_WIDGET(w->data);
            g_list_free(windows);
            return found;
        }
        static wxRect OnScreen(GtkWidget* widget)
        {
            gint x = 0;
            gint y = 0;
            gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
            GtkAllocation at;
            gtk_widget_get_allocation(widget, &at);
            if (!gtk_widget_get_has_window(widget)) {
                x += at.x;
                y += at.y;
            }
            return wxRect(x, y, at.width, at.height);
        }
        void Notify() override
        {
            if (m_busy)
                return;
            m_busy = true;
            if (GtkWidget* question = Question(); question && !m_pointer) {
                m_titles.push_back("question");
                GtkWidget* yes = gtk_dialog_get_widget_for_response(GTK_DIALOG(question), GTK_RESPONSE_YES);
                ASSERT_NE(yes, nullptr);
                const wxRect was = OnScreen(yes);
                gint x = 0;
                gint y = 0;
                gtk_window_get_position(GTK_WINDOW(question), &x, &y);
                const wxPoint by = m_over - (was.GetPosition() + was.GetSize() / 2);
                gtk_window_move(GTK_WINDOW(question), x + by.x, y + by.y);
                ASSERT_TRUE(qvtest::PumpUntil([&] { return OnScreen(yes).Contains(m_over); }));
                qvtest::HandlePending();
                m_pointer = std::make_unique<CtestPointer>();
                m_pointer->MoveTo(m_over);
                m_pointer->Clicks(1, CtestPointer::INSIDE, 0);
                m_busy = false;
                return;
            }
            for (wxWindow* window : wxTopLevelWindows) {
                auto* dialog = dynamic_cast<wxDialog*>(window);
                if (!dialog || dialog == m_first || !dialog->IsModal() || !qvtest::IsOnDisplay(dialog))
                    continue;
                m_titles.push_back(dialog->GetTitle());
                wxWindow* ok = dialog->FindWindow(wxID_OK);
                if (m_titles.size() > 1 || !ok) {
                    dialog->EndModal(wxID_CANCEL);
                    break;
                }
                m_first = dialog;
                const wxRect was = ok->GetScreenRect();
                ASSERT_TRUE(qvtest::DragAsUser(dialog, m_over - (was.GetPosition() + was.GetSize() / 2), wxSize()));
                ASSERT_TRUE(qvtest::PumpUntil([&] {
                    const wxRect rect = ok->GetScreenRect();
                    return rect.Contains(m_over) && qvtest::ServerRect(dialog).Contains(m_over);
                }));
                ASSERT_TRUE(qvtest::WaitForFrame(dialog));
                m_pointer = std::make_unique<CtestPointer>();
                m_pointer->MoveTo(m_over);
                m_pointer->Clicks(1, CtestPointer::INSIDE, 0);
                break;
            }
            m_busy = false;
        }
        wxPoint m_over;
        std::unique_ptr<CtestPointer> m_pointer;
        // Compared, never followed.
        const wxDialog* m_first = nullptr;
        bool m_busy = false;
        std::vector<wxString> m_titles;
    };
    const struct
    {
        const char* what;
        // Where a click opens the dialog; none: a question is asked.
        wxPoint open;
        wxPoint over;
        int clicks;
    } rows[] = {
        {"the x axis's OK over the axis", axisX, axisX, 2},
        {"the x axis's OK over the plot", axisX, overPlot, 3},
        {"the left axis's OK over the table's heading", axisLeft, overHeading, 2},
        {"a question's Yes over the plot", wxPoint(-1, -1), overPlot, 3},
    };
    for (const auto& row : rows) {
        const int zoomedBefore = Run().m_graph.m_scaleZoomed;
        ASSERT_FALSE(Run().m_tool.m_now.m_active) << row.what;
        Dialogs dialogs;
        dialogs.m_over = row.over;
        dialogs.Start(50);
        int answer = 0;
        bool answered = false;
        if (row.open == wxPoint(-1, -1)) {
            m_app->CallAfter([&] {
                answer = zxShowMessageDialog(CzxBoxCall{zxBOX_QUESTION, "Replace it?", "Quorvanti"});
                answered = true;
            });
        } else {
            // A click of its own, however soon after the presses before.
            g_object_set(gtk_settings_get_default(), "gtk-double-click-time", 1, nullptr);
            wxUIActionSimulator mouse;
            mouse.MouseMove(row.open);
            mouse.MouseClick();
        }
        // The further presses once the dialog has gone, within the double-click time.
        ASSERT_TRUE(qvtest::PumpUntil([&] {
            return dialogs.m_pointer && dialogs.m_pointer->Arrived() && !wxWindow::FindWindowById(ID_CHANNEL_DIALOG)
                   && !Dialogs::Question();
        })) << row.what;
        ASSERT_TRUE(qvtest::WaitForFrame(graph));
        dialogs.m_pointer->Clicks(row.clicks - 1, CtestPointer::INSIDE, 0, false);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return dialogs.m_pointer->Arrived(); })) << row.what;
        qvtest::HandlePending();
        // A dialog opened by the further presses shows within a round of the timer.
        ASSERT_TRUE(qvtest::WaitForFrame(graph));
        qvtest::HandlePending();
        dialogs.Stop();
        ASSERT_FALSE(dialogs.m_titles.empty()) << row.what;
        EXPECT_EQ(dialogs.m_titles.size(), 1u) << row.what << ": " << dialogs.m_titles.back();
        EXPECT_EQ(Run().m_graph.m_scaleZoomed, zoomedBefore) << row.what;
        EXPECT_FALSE(Run().m_tool.m_now.m_active) << row.what;
        if (row.open == wxPoint(-1, -1)) {
            EXPECT_TRUE(answered);
            EXPECT_EQ(answer, wxID_YES);
        }
    }
}

// A click on a row of the axis dialog's channel list chooses it, and a
// double click chooses it and closes the dialog: the list hands each press
// on to itself whole, which is still the same press.
TEST_F(LiveApp, AClickOrADoubleClickChoosesTheChannelInAnAxisDialog)
{
    using qvtest::CtestPointer;
    m_app->m_options.SetUserLevel(4);
    ASSERT_NO_FATAL_FAILURE(LogThenShowTable(2));
    for (const int clicks : {1, 2}) {
        SCOPED_TRACE(clicks);
        struct Clicker : wxTimer
        {
            void Notify() override
            {
                auto* dialog = dynamic_cast<CgudChannel*>(wxWindow::FindWindowById(ID_CHANNEL_DIALOG));
                if (m_busy || !dialog || !dialog->IsModal() || !qvtest::IsOnDisplay(dialog))
                    return;
                m_busy = true;
                ASSERT_TRUE(qvtest::WaitForFrame(dialog));
                CgucListChannel* list = dialog->m_list;
                const int row = list->GetFirstSelectedRow() == 2 ? 3 : 2;
                m_wanted = reinterpret_cast<CdocField*>(list->GetItemData(row));
                wxRect rect;
                ASSERT_TRUE(list->GetItemRect(row, rect));
                CtestPointer pointer;
                pointer.MoveTo(list->ClientToScreen(rect.GetPosition() + rect.GetSize() / 2));
                pointer.Clicks(m_clicks, CtestPointer::INSIDE, 30);
                ASSERT_TRUE(qvtest::PumpUntil([&] { return pointer.Arrived(); }));
                qvtest::HandlePending();
                m_closed = !dialog->IsModal();
                if (!m_closed)
                    dialog->EndModal(wxID_OK);
            }
            int m_clicks = 1;
            bool m_busy = false;
            bool m_closed = false;
            // Compared, never followed.
            const CdocField* m_wanted = nullptr;
        } clicker;
        clicker.m_clicks = clicks;
        clicker.Start(50);
        wxCommandEvent command(wxEVT_MENU, ID_SCALE_X);
        m_app->m_frame->GetEventHandler()->ProcessEvent(command);
        clicker.Stop();
        ASSERT_TRUE(clicker.m_busy);
        ASSERT_NE(clicker.m_wanted, nullptr);
        EXPECT_EQ(Run().m_graph.GetFieldX(), clicker.m_wanted);
        EXPECT_EQ(clicker.m_closed, clicks == 2);
    }
}

// A file saved with the table and the title showing brings them back only
// where the user level offers them: not at level 1, where the keys a tester
// typed (Down, Right, 3, Return) then store nothing and Save writes no
// number; at level 2 both show, and the table still takes no number.
TEST_F(LiveApp, AFileBringsBackOnlyTheViewsTheLevelOffers)
{
    m_app->m_options.SetUserLevel(4);
    ASSERT_NO_FATAL_FAILURE(LogThenShowTable(6));
    if (!Run().m_viewTitle)
        Command(ID_VIEW_TITLE);
    ASSERT_TRUE(Run().m_viewTitle);
    ASSERT_NE(AddManual(), nullptr);
    m_choice = m_dir + "/views";
    Command(wxID_SAVEAS);
    const wxString saved = m_choice + ".qvd";
    ASSERT_TRUE(wxFileName::FileExists(saved));
    CguvTableWin* grid = Grid();

    struct Case
    {
        int level;
        bool shown;
    };
    const Case cases[] = {{1, false}, {2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        m_app->m_options.SetUserLevel(c.level);
        const wxString path = wxString::Format("%s/views-%d.qvd", m_dir, c.level);
        ASSERT_TRUE(wxCopyFile(saved, path));
        ASSERT_NE(m_app->m_docManager->CreateDocument(path, wxDOC_SILENT), nullptr);
        ASSERT_EQ(Doc()->GetFilename(), path);
        qvtest::HandlePending(); // the layout follows at idle time
        EXPECT_EQ(Run().m_viewTable, c.shown);
        EXPECT_EQ(Run().m_viewTitle, c.shown);
        EXPECT_EQ(grid->IsShownOnScreen(), c.shown);

        CdocFieldKey manual;
        ASSERT_TRUE(Run().m_data.m_fields.FindContent(manual, 0, CONTENT_MANUAL));
        const int col = ColumnOf(manual.m_field);
        ASSERT_GE(col, 1);
        // The keys go to the table where it shows, else to the graph.
        const bool table = grid->IsShownOnScreen();
        if (table) {
            grid->SetGridCursor(1, col - 1);
        }
        // The toolkit tells of the focus in the grid's own window as the grid's.
        wxWindow* focus = table ? static_cast<wxWindow*>(grid) : m_app->m_frame->m_content->m_graphPanel->m_window;
        ASSERT_TRUE(qvtest::TypeKeys(focus, ""));
        ASSERT_NO_FATAL_FAILURE(PressKey(WXK_DOWN));
        ASSERT_NO_FATAL_FAILURE(PressKey(WXK_RIGHT));
        ASSERT_TRUE(qvtest::TypeKeysWhereFocused("3"));
        ASSERT_NO_FATAL_FAILURE(PressKey(WXK_RETURN));
        qvtest::HandlePending();
        EXPECT_FALSE(grid->IsCellEditControlShown());
        for (int row = 0; row < Run().m_data.m_records; ++row)
            EXPECT_TRUE(docIsNoValue(manual.m_field->m_samples[row])) << "row " << row;
        Command(wxID_SAVE);
        EXPECT_TRUE(docIsNoValue(SavedManualSample(path, 2)));
    }
}

} // namespace
