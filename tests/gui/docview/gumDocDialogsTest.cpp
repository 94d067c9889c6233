// The document commands that run a dialog: what they put into it, what they
// take back on OK and what they leave alone otherwise.
#include "app/gumDocManager.h"
#include "app/gumWin.h"
#include "common/gumIds.h"
#include "dialogs/gucListChannel.h"
#include "dialogs/gudChannel.h"
#include "dialogs/gudControl.h"
#include "dialogs/gudNotes.h"
#include "dialogs/gudTitle.h"
#include "devices/manager/xhwBoxes.h"
#include "devices/simulated/xhwSimulatedDriver.h"
#include "core/document/testLoggers.h"
#include "docview/gumFileDialogs.h"
#include "gui/docview/docCommandFixture.h"
#include "support/simAppTest.h"
#include "support/testEnvironment.h"
#include "views/guvTablePanel.h"
#include "views/guvTableWin.h"
#include "wizard/gudSetupDuration.h"
#include "wizard/gudSetupPages.h"
#include "wizard/gudSetupWizard.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/textctrl.h>
// The user, on a connection to the display of its own.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

namespace {

using qvtest::DialogDriver;

class DocDialogs : public qvtest::DocCommandTest
{
protected:
    // The texts of the chooser's rows.
    static std::vector<wxString> Rows(const CgucListChannel& list)
    {
        std::vector<wxString> rows;
        for (int i = 0; i < list.GetItemCount(); ++i)
            rows.push_back(list.GetItemText(i));
        return rows;
    }

    static wxString Title(const CdocDoc& doc, const CdocField* field)
    {
        return field->GetTitle(doc.m_data.m_fields.GetLetterNumber(field));
    }
};

TEST_F(DocDialogs, NotesReplaceOnOkOnly)
{
    for (int answer : {wxID_OK, wxID_CANCEL}) {
        SCOPED_TRACE(answer);
        Doc().m_notes = "old";
        m_gumDoc->Modify(false);
        wxString shown;
        DialogDriver<CgudNotes> driver([&](CgudNotes& dialog) {
            auto* text = static_cast<wxTextCtrl*>(dialog.FindWindow(ID_NOTES_TEXT));
            shown = text->GetValue();
            text->SetValue("new notes");
            if (answer == wxID_OK)
                Press(dialog, wxID_OK);
            else
                dialog.EndModal(wxID_CANCEL);
        });
        m_gumDoc->EditNotes();
        ASSERT_TRUE(driver.m_done);
        EXPECT_EQ(shown, "old");
        EXPECT_EQ(Doc().m_notes, answer == wxID_OK ? "new notes" : "old");
        EXPECT_EQ(m_gumDoc->IsModified(), answer == wxID_OK);
    }
}

TEST_F(DocDialogs, TitleOpensShowingAndOkShowsIt)
{
    Doc().m_title = "Falling ball";
    Doc().m_viewTitle = false;
    const bool optionsCopy = m_options.m_viewTitle;
    bool showSwitch = false;
    wxString shown;
    DialogDriver<CgudTitle> driver([&](CgudTitle& dialog) {
        showSwitch = static_cast<wxCheckBox*>(dialog.FindWindow(ID_TITLE_SHOW))->GetValue();
        auto* text = static_cast<wxTextCtrl*>(dialog.FindWindow(ID_TITLE_TEXT));
        shown = text->GetValue();
        text->SetValue("Rolling ball");
        Press(dialog, wxID_OK);
    });
    m_gumDoc->EditTitle(false);
    ASSERT_TRUE(driver.m_done);
    EXPECT_TRUE(showSwitch);
    EXPECT_EQ(shown, "Falling ball");
    EXPECT_EQ(Doc().m_title, "Rolling ball");
    EXPECT_TRUE(Doc().m_viewTitle);
    EXPECT_EQ(m_options.m_viewTitle, optionsCopy);
    EXPECT_TRUE(m_gumDoc->IsModified());
}

TEST_F(DocDialogs, XAxisOffersTimeAndDateOnlyWithElapsedTime)
{
    // Without an elapsed-time channel there is no such row.
    Make("RMM");
    std::vector<wxString> rows;
    {
        DialogDriver<CgudChannel> driver([&](CgudChannel& dialog) {
            rows = Rows(*dialog.m_list);
            dialog.EndModal(wxID_CANCEL);
        });
        m_gumDoc->ChooseAxisX(false);
        ASSERT_TRUE(driver.m_done);
    }
    EXPECT_EQ(rows, (std::vector<wxString>{Title(Doc(), At(0)), Title(Doc(), At(1)), Title(Doc(), At(2))}));

    // With one, it comes last; choosing it asks for the time-and-date axis.
    Make("T");
    Doc().m_graph.SetFieldX(At(0));
    CdocField* elapsed = At(3);
    {
        DialogDriver<CgudChannel> driver([&](CgudChannel& dialog) {
            rows = Rows(*dialog.m_list);
            EXPECT_EQ(dialog.GetTitle(), "Graph X Axis");
            EXPECT_EQ(dialog.m_list->GetSelectedChannel(), At(0));
            dialog.m_list->SelectRow(dialog.m_list->GetItemCount() - 1);
            Press(dialog, wxID_OK);
        });
        m_gumDoc->ChooseAxisX(false);
        ASSERT_TRUE(driver.m_done);
    }
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.back(), "Time and Date");
    EXPECT_TRUE(Doc().m_graphTimeAndDate);
    EXPECT_EQ(Doc().m_graph.GetFieldX(), elapsed);

    // Open again, the Time and Date row is the current choice.
    DialogDriver<CgudChannel> again([&](CgudChannel& dialog) {
        EXPECT_EQ(dialog.m_list->GetFirstSelectedRow(), dialog.m_list->GetItemCount() - 1);
        dialog.EndModal(wxID_CANCEL);
    });
    m_gumDoc->ChooseAxisX(false);
    EXPECT_TRUE(again.m_done);
    EXPECT_TRUE(Doc().m_graphTimeAndDate);
}

TEST_F(DocDialogs, LeftAndRightAxesOfferNoTimeChannelsAndNoneRemovesThem)
{
    Make("RTMM");
    for (bool left : {true, false}) {
        SCOPED_TRACE(left ? "left" : "right");
        Doc().m_graph.SetAxes(At(1), At(2), At(3));
        std::vector<wxString> rows;
        DialogDriver<CgudChannel> driver([&](CgudChannel& dialog) {
            rows = Rows(*dialog.m_list);
            EXPECT_EQ(dialog.m_list->GetSelectedChannel(), left ? At(2) : At(3));
            dialog.m_list->SelectRow(dialog.m_list->GetItemCount() - 1);
            Press(dialog, wxID_OK);
        });
        if (left)
            m_gumDoc->ChooseAxisLeft(false);
        else
            m_gumDoc->ChooseAxisRight(false);
        ASSERT_TRUE(driver.m_done);
        EXPECT_EQ(rows, (std::vector<wxString>{Title(Doc(), At(2)), Title(Doc(), At(3)), "None"}));
        EXPECT_EQ(Doc().m_graph.GetFieldL(), left ? nullptr : At(2));
        EXPECT_EQ(Doc().m_graph.GetFieldR(), left ? At(3) : nullptr);
    }
}

TEST_F(DocDialogs, AnnotateWithoutXAxisOnlyDropsOrphans)
{
    Make("MM");
    CdocAnnotations& notes = Doc().m_annotations;
    ASSERT_EQ(notes.Add(), 0);
    notes.m_slots[0].m_fieldX = KeyOf(At(0));
    notes.m_slots[0].m_fieldY = KeyOf(At(1));
    Doc().m_data.DeleteField(KeyOf(At(1)));
    Doc().m_graph.SetAxes(nullptr, At(0), nullptr);
    ASSERT_EQ(Doc().m_graph.GetFieldX(), nullptr);
    DialogDriver<wxDialog> driver([](wxDialog& dialog) { dialog.EndModal(wxID_CANCEL); });
    m_gumDoc->Annotate();
    qvtest::HandlePending();
    EXPECT_FALSE(driver.m_done);
    EXPECT_EQ(notes.m_count, 0);
}

TEST_F(DocDialogs, ControlOutputsWithNoneAvailableShowNothing)
{
    for (int i = 0; i < DOC_MAX_OUTPUT_RULES; ++i)
        ASSERT_FALSE(Doc().m_boxInfo.IsOutputAvailable(i));
    {
        DialogDriver<CgudControl> driver([](CgudControl& dialog) { dialog.EndModal(wxID_CANCEL); });
        m_gumDoc->EditControlOutputs(6);
        qvtest::HandlePending();
        EXPECT_FALSE(driver.m_done);
    }

    // An output named outright is shown all the same; OK takes the rules back.
    DialogDriver<CgudControl> named([](CgudControl& dialog) {
        EXPECT_EQ(dialog.m_output, 2);
        static_cast<wxCheckBox*>(dialog.FindWindow(ID_CONTROL_ENABLE))->SetValue(true);
        Press(dialog, wxID_OK);
    });
    m_gumDoc->EditControlOutputs(2);
    ASSERT_TRUE(named.m_done);
    EXPECT_TRUE(Doc().m_control.m_rules[2].m_enabled);
}

TEST_F(DocDialogs, SetupWizardStartsPastTheTypePageOnHeldDataAndCancelKeepsTheSetup)
{
    struct Case
    {
        int state;
        int logType;
        const char* page;
    };
    const Case cases[] = {
        {DOC_STATE_READY, SETUP_LOG_TIMING, "type"},
        {DOC_STATE_STOPPED, SETUP_LOG_PERIODIC, "duration"},
        {DOC_STATE_STOPPED, SETUP_LOG_PERIODIC_ADVANCED, "readings"},
        {DOC_STATE_STOPPED, SETUP_LOG_TIMING, "timing measurement"},
    };
    Make("TM");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        Doc().SetState(c.state);
        Doc().m_data.m_dataSource = DATA_SOURCE_LIVE;
        Doc().m_activity = ACTIVITY_PERIODIC;
        Doc().m_setup.m_setup = c.logType;
        Doc().m_setup.m_readings = 123;
        m_options.m_setup.m_readings = 77;
        wxString page;
        DialogDriver<CgudSetupWizard> driver([&](CgudSetupWizard& wizard) {
            const wxWizardPage* shown = wizard.GetCurrentPage();
            page = shown == wizard.m_pageType                ? "type"
                   : shown == wizard.m_pageDuration          ? "duration"
                   : shown == wizard.m_pageReadings          ? "readings"
                   : shown == wizard.m_pageTimingMeasurement ? "timing measurement"
                                                             : "other";
            wizard.m_setup.m_readings = 500;
            wizard.EndModal(wxID_CANCEL);
        });
        m_gumDoc->RunSetupWizard();
        ASSERT_TRUE(driver.m_done);
        EXPECT_EQ(page, c.page);
        EXPECT_EQ(Doc().m_setup.m_readings, 123);
        EXPECT_EQ(m_options.m_setup.m_readings, 77);
        EXPECT_EQ(Doc().m_state, c.state);
    }
}

// The set-up command on readings opened from a file, in the whole program on
// the simulated logger, saved through the real writer.
class SetupOnFileData : public qvtest::CsimAppTest
{
protected:
    void SetUp() override
    {
        CsimAppTest::SetUp();
        if (HasFatalFailure())
            return;
        m_dir = qvtest::MakeTempDir("setup-file");
        gumSetSaveFileHook([this](const wxString&, const wxString&, const wxString&) { return m_choice; });
    }

    void TearDown() override
    {
        gumSetSaveFileHook(nullptr);
        CsimAppTest::TearDown();
    }

    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        m_app->m_frame->GetEventHandler()->ProcessEvent(event);
        qvtest::HandlePending();
    }

    // A button of the window pressed, as the user presses it.
    static void Press(wxWindow& window, int id)
    {
        wxWindow* button = window.FindWindow(id);
        ASSERT_NE(button, nullptr) << id;
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    // A short periodic run at level 4, stopped.
    void RecordShortRun()
    {
        m_app->m_options.SetUserLevel(4);
        Run().SetActivity(ACTIVITY_PERIODIC);
        Run().m_setup.m_setup = SETUP_LOG_PERIODIC;
        Run().m_setup.m_period = 0.05;
        Command(ID_START);
        ASSERT_EQ(Run().m_state, DOC_STATE_RUNNING);
        ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_data.m_records >= 10; }));
        Command(ID_STOP);
    }

    wxString SaveAs(const wxString& name)
    {
        m_choice = m_dir + "/" + name;
        Command(wxID_SAVEAS);
        return m_choice + ".qvd";
    }

    // A short run saved and opened again from a new document that has found
    // the logger, unmodified, nothing said yet, in the active window.
    void OpenRecordedRun(const wxString& name)
    {
        ASSERT_NO_FATAL_FAILURE(RecordShortRun());
        const wxString saved = SaveAs(name);
        Command(wxID_NEW);
        ASSERT_TRUE(qvtest::PumpUntil([this] { return !Run().m_waitingForFind && Run().m_boxInfo.HasSensors(); }));
        ASSERT_NE(m_app->m_docManager->CreateDocument(saved, wxDOC_SILENT), nullptr);
        ASSERT_TRUE(
            qvtest::PumpUntil([this] { return Run().m_data.m_dataSource == DATA_SOURCE_FILE && Run().CanStart(); }));
        Doc()->Modify(false);
        m_boxes->m_calls.clear();
        wxFrame* frame = m_app->m_frame;
        ASSERT_TRUE(qvtest::PumpUntil([&] {
            frame->Raise();
            return frame->IsActive();
        }));
    }

    std::string m_dir;
    wxString m_choice;
};

// What the user has of the readings: each channel's content and samples,
// the table's cells, and the picture of the graph, gauges and table.
struct Readings
{
    std::vector<int> contents;
    std::vector<std::vector<float>> samples;
    std::vector<std::vector<std::string>> cells;
    std::string picture;
};

// The lines of a saved file that carry the readings: the size, the channel
// names and the rows.
std::vector<std::string> SavedReadings(const std::string& path)
{
    std::vector<std::string> kept;
    std::istringstream in(qvtest::ReadFile(path));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("%%", 0) != 0 || line.rfind("%%DataSize", 0) == 0 || line.rfind("%%FieldName", 0) == 0)
            kept.push_back(line);
    return kept;
}

// How the user goes on from the opened file.
enum Way
{
    SETUP_CANCEL,
    SETUP_START,
    START_ALONE,
};

struct OnFileData
{
    int level;
    bool overlay;
    Way way;
    const char* name;
};

// Set up, then Cancel: the document is as it was opened, its readings keep
// their start, and nothing is asked; the same where the level refuses the
// wizard's Start, as it refuses Start. Set up, then Start, continues as Start
// does: the readings are replaced, or kept in stored copies with Overlay on,
// and the new ones are stamped with their own start.
TEST_F(SetupOnFileData, CancelKeepsTheReadingsAndStartTreatsThemAsStartDoes)
{
    // A short periodic run, started long ago, saved.
    Run().SetActivity(ACTIVITY_PERIODIC);
    Run().m_setup.m_setup = SETUP_LOG_PERIODIC;
    Run().m_setup.m_period = 0.05;
    Command(ID_START);
    ASSERT_EQ(Run().m_state, DOC_STATE_RUNNING);
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_data.m_records >= 10; }));
    Command(ID_STOP);
    const int records = Run().m_data.m_records;
    Run().m_data.SetStartDateTime(20250314, 54306);
    const wxString saved = SaveAs("run");
    ASSERT_FALSE(SavedReadings(saved.ToStdString()).empty());
    // What the opened readings save as, untouched: a reading read back is
    // the nearest float, which a save may write with other digits than the
    // run's own ("1.0355" read back saves as "1.036", shown alike).
    Command(wxID_NEW);
    ASSERT_NE(m_app->m_docManager->CreateDocument(saved, wxDOC_SILENT), nullptr);
    const std::vector<std::string> savedReadings = SavedReadings(SaveAs("opened").ToStdString());
    ASSERT_FALSE(savedReadings.empty());
    wxGrid* table = m_app->m_frame->m_content->m_tablePanel->m_window;
    int pictures = 0;

    const auto take = [&] {
        Readings now;
        const CdocFieldV& fields = Run().m_data.m_fields;
        for (int i = 0; i < fields.GetCount(); ++i) {
            const CdocField& field = *fields.GetAt(i);
            now.contents.push_back(field.m_content);
            now.samples.emplace_back(field.m_samples, field.m_samples + records);
        }
        for (int row = 0; row < table->GetNumberRows(); ++row) {
            now.cells.emplace_back();
            for (int col = 0; col < table->GetNumberCols(); ++col)
                now.cells.back().push_back(table->GetCellValue(row, col).ToStdString());
        }
        const std::string shot =
            qvtest::SaveScreenshot(m_app->m_frame->m_content, "setup-on-file-" + std::to_string(pictures++));
        now.picture = shot.empty() ? std::string() : qvtest::ReadFile(shot);
        return now;
    };

    const OnFileData cases[] = {
        {2, true, SETUP_CANCEL, "level 2, Cancel"},
        {2, true, SETUP_START, "level 2, Start refused"},
        {4, false, SETUP_CANCEL, "Overlay off, Cancel"},
        {4, false, SETUP_START, "Overlay off, Start"},
        {4, false, START_ALONE, "Overlay off, Start alone"},
        {4, true, SETUP_CANCEL, "Overlay on, Cancel"},
        {4, true, SETUP_START, "Overlay on, Start"},
        {4, true, START_ALONE, "Overlay on, Start alone"},
    };
    for (const OnFileData& c : cases) {
        SCOPED_TRACE(c.name);
        m_app->m_options.SetUserLevel(c.level);
        // Opened afresh, not the document that saved it.
        Command(wxID_NEW);
        const wxDocument* opened = m_app->m_docManager->CreateDocument(saved, wxDOC_SILENT);
        ASSERT_NE(opened, nullptr);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return Doc() == opened && Run().m_boxInfo.HasSensors(); }));
        ASSERT_EQ(Run().m_data.m_dataSource, DATA_SOURCE_FILE);
        ASSERT_EQ(Run().m_data.m_records, records);
        ASSERT_EQ(Run().m_data.m_startTime, 54306);
        ASSERT_EQ(Run().m_data.m_startDate, 20250314);
        Run().m_overlay = c.overlay;
        const Readings before = take();
        ASSERT_FALSE(before.picture.empty());
        const wxString startLine = Run().m_data.GetStartText();
        const wxDateTime started = wxDateTime::Now();
        m_boxes->m_calls.clear();

        if (c.way == START_ALONE) {
            Command(ID_START);
        } else {
            DialogDriver<CgudSetupWizard> driver([&](CgudSetupWizard& wizard) {
                if (c.way == SETUP_START)
                    Press(*wizard.GetCurrentPage(), ID_SETUP_START);
                // Below the level that continues a file's readings the
                // wizard's Start is refused as Start is; it is left by Cancel.
                if (wizard.GetCurrentPage())
                    Press(wizard, wxID_CANCEL);
            });
            Command(ID_SETUP);
            ASSERT_TRUE(driver.m_done);
        }
        const CdocData& data = Run().m_data;
        EXPECT_TRUE(m_boxes->m_calls.empty()) << "nothing is asked of readings saved";

        if (c.way == SETUP_CANCEL || c.level < 3) {
            EXPECT_EQ(Run().m_state, DOC_STATE_STOPPED);
            EXPECT_FALSE(Doc()->IsModified());
            const Readings after = take();
            EXPECT_EQ(after.contents, before.contents);
            EXPECT_EQ(after.samples, before.samples);
            EXPECT_EQ(after.cells, before.cells);
            EXPECT_TRUE(after.picture == before.picture) << "the views draw what they drew";
            EXPECT_EQ(data.m_startTime, 54306);
            EXPECT_EQ(data.m_startDate, 20250314);
            EXPECT_EQ(data.m_startMoment, wxDateTime(14, wxDateTime::Mar, 2025, 5, 43, 6));
            EXPECT_EQ(data.GetStartText().ToStdString(), startLine.ToStdString());
            const std::string written = SaveAs(wxString::Format("cancelled%d", int(&c - cases))).ToStdString();
            EXPECT_EQ(SavedReadings(written), savedReadings);
            const std::string text = qvtest::ReadFile(written);
            EXPECT_NE(text.find("%%StartTime,054306\r\n"), std::string::npos);
            EXPECT_NE(text.find("%%StartDate,20250314\r\n"), std::string::npos);
            continue;
        }

        ASSERT_EQ(Run().m_state, DOC_STATE_RUNNING);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return data.m_logNext > 0; }));
        EXPECT_TRUE(data.m_startMoment.IsBetween(started, wxDateTime::Now()));
        EXPECT_EQ(data.m_startTime, data.m_startMoment.GetHour() * 10000 + data.m_startMoment.GetMinute() * 100
                                        + data.m_startMoment.GetSecond());
        EXPECT_NE(data.GetStartText().ToStdString(), startLine.ToStdString());
        Command(ID_STOP);
        ASSERT_EQ(Run().m_state, DOC_STATE_STOPPED);
        const Readings after = take();
        // The old readings of each sensor, in the order of its channel.
        std::vector<std::vector<float>> old;
        for (size_t i = 0; i < before.contents.size(); ++i)
            if (before.contents[i] == CONTENT_SENSOR)
                old.push_back(before.samples[i]);
        ASSERT_FALSE(old.empty());
        std::vector<std::vector<float>> copies;
        for (size_t i = 0; i < after.contents.size(); ++i)
            if (after.contents[i] == CONTENT_STORED_SENSOR)
                copies.push_back(after.samples[i]);
        const bool overlaid = c.overlay && c.level >= 3;
        EXPECT_EQ(copies, overlaid ? old : std::vector<std::vector<float>>());
        EXPECT_EQ(after.contents.size(), before.contents.size() + copies.size());
        // Past the new readings the sensors hold none of the old.
        for (size_t i = 0; i < after.contents.size(); ++i)
            for (int row = data.m_logNext; row < records && after.contents[i] == CONTENT_SENSOR; ++row)
                EXPECT_TRUE(docIsNoValue(after.samples[i][size_t(row)])) << i << " " << row;
        Doc()->Modify(false);
    }
}

// The set-up section of a saved file.
std::vector<std::string> SavedSetup(const std::string& path)
{
    std::vector<std::string> kept;
    std::istringstream in(qvtest::ReadFile(path));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("%%Quorvanti,Setup,", 0) == 0)
            kept.push_back(line);
    return kept;
}

int CountContent(const CdocData& data, int content)
{
    int count = 0;
    for (int i = 0; i < data.m_fields.GetCount(); ++i)
        count += data.m_fields.GetAt(i)->m_content == content ? 1 : 0;
    return count;
}

// Set up on readings recorded with Periodic (advanced) at 101 readings, by
// level, Overlay and a period changed or not, through the wizard's own
// buttons: its Start is refused where Start is, what the wizard at the level
// does not show is kept, an unchanged set-up asks nothing, and at the
// time-base question Cancel keeps the set-up while Yes saves the readings
// with the set-up they were taken with.
TEST_F(SetupOnFileData, StartFromTheWizardKeepsStartsLevelAndTheSetupItDoesNotShow)
{
    m_app->m_options.SetUserLevel(4);
    Run().SetActivity(ACTIVITY_PERIODIC);
    Run().m_setup.m_setup = SETUP_LOG_PERIODIC_ADVANCED;
    Run().m_setup.m_readings = 101;
    Run().m_setup.m_period = 0.05;
    Command(ID_START);
    ASSERT_EQ(Run().m_state, DOC_STATE_RUNNING);
    ASSERT_EQ(Run().m_data.m_maxRecords, 101);
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_data.m_records >= 10; }));
    Command(ID_STOP);
    const wxString saved = SaveAs("advanced");
    Command(wxID_NEW);
    ASSERT_NE(m_app->m_docManager->CreateDocument(saved, wxDOC_SILENT), nullptr);
    const std::string openedPath = SaveAs("advanced-opened").ToStdString();
    const std::vector<std::string> opened = SavedReadings(openedPath);
    const std::vector<std::string> openedSetup = SavedSetup(openedPath);
    ASSERT_FALSE(opened.empty());
    ASSERT_NE(std::find(openedSetup.begin(), openedSetup.end(), "%%Quorvanti,Setup,Readings,101\r"),
              openedSetup.end());
    const std::string timeBase = "Because the time base has changed, existing data will be deleted.";

    int n = 0;
    for (int level : {2, 3, 4})
        for (bool overlay : {false, true})
            for (bool changed : {false, true}) {
                const std::string name = "level " + std::to_string(level) + (overlay ? ", Overlay on" : "")
                                         + (changed ? ", period changed" : ", unchanged");
                SCOPED_TRACE(name);
                ++n;
                m_app->m_options.SetUserLevel(level);
                Command(wxID_NEW);
                const wxDocument* doc = m_app->m_docManager->CreateDocument(saved, wxDOC_SILENT);
                ASSERT_NE(doc, nullptr);
                ASSERT_TRUE(qvtest::PumpUntil([&] { return Doc() == doc && Run().m_boxInfo.HasSensors(); }));
                Run().m_overlay = overlay;
                const int sensors = CountContent(Run().m_data, CONTENT_SENSOR);
                ASSERT_GT(sensors, 0);
                const bool allowed = level >= 3;

                // Set up, a longer period where asked, and the page's Start;
                // false when the wizard stayed open and was cancelled.
                const auto setUp = [&] {
                    m_boxes->m_calls.clear();
                    bool enabled = false;
                    bool finished = false;
                    DialogDriver<CgudSetupWizard> driver([&](CgudSetupWizard& wizard) {
                        if (changed) {
                            if (wizard.GetCurrentPage() != wizard.m_pageDuration)
                                Press(wizard, wxID_FORWARD);
                            wxComboBox* combo = wizard.m_pageDuration->m_durationCombo;
                            const int longer = combo->GetSelection() - 1;
                            combo->SetSelection(longer);
                            wxCommandEvent pick(wxEVT_COMBOBOX, combo->GetId());
                            pick.SetEventObject(combo);
                            pick.SetInt(longer);
                            combo->GetEventHandler()->ProcessEvent(pick);
                        }
                        wxWizardPage* page = wizard.GetCurrentPage();
                        enabled = page->FindWindow(ID_SETUP_START)->IsEnabled();
                        Press(*page, ID_SETUP_START);
                        finished = wizard.GetCurrentPage() == nullptr;
                        if (!finished)
                            Press(wizard, wxID_CANCEL);
                    });
                    Command(ID_SETUP);
                    EXPECT_TRUE(driver.m_done);
                    EXPECT_EQ(enabled, allowed);
                    return finished;
                };
                // The document as opened: stopped, unmodified, saving the file.
                const auto expectAsOpened = [&](const std::string& file) {
                    EXPECT_EQ(Run().m_state, DOC_STATE_STOPPED);
                    EXPECT_FALSE(Doc()->IsModified());
                    EXPECT_EQ(Run().m_setup.m_setup, SETUP_LOG_PERIODIC_ADVANCED);
                    EXPECT_EQ(Run().m_setup.m_readings, 101);
                    const std::string written = SaveAs(wxString::Format("%s%d", file, n)).ToStdString();
                    EXPECT_EQ(SavedReadings(written), opened);
                    EXPECT_EQ(SavedSetup(written), openedSetup);
                };

                if (!allowed) {
                    EXPECT_FALSE(setUp());
                    EXPECT_TRUE(m_boxes->m_calls.empty());
                    expectAsOpened("refused");
                    continue;
                }
                if (changed) {
                    m_boxes->AnswerCancel();
                    EXPECT_TRUE(setUp());
                    ASSERT_EQ(m_boxes->m_calls.size(), 1u);
                    EXPECT_EQ(m_boxes->m_calls[0].text.rfind(timeBase, 0), 0u) << m_boxes->m_calls[0].text;
                    expectAsOpened("cancelled");
                    // Yes saves a copy before the readings go.
                    m_choice = m_dir + wxString::Format("/asked%d", n);
                    const std::string copy = (m_choice + ".qvd").ToStdString();
                    m_boxes->AnswerYes();
                    EXPECT_TRUE(setUp());
                    ASSERT_EQ(m_boxes->m_calls.size(), 1u);
                    EXPECT_EQ(m_boxes->m_calls[0].text.rfind(timeBase, 0), 0u) << m_boxes->m_calls[0].text;
                    EXPECT_EQ(SavedReadings(copy), opened);
                    EXPECT_EQ(SavedSetup(copy), openedSetup);
                } else {
                    EXPECT_TRUE(setUp());
                    EXPECT_TRUE(m_boxes->m_calls.empty()) << "an unchanged set-up asks nothing";
                }
                ASSERT_EQ(Run().m_state, DOC_STATE_RUNNING);
                ASSERT_TRUE(qvtest::PumpUntil([&] { return Run().m_data.m_logNext > 0; }));
                Command(ID_STOP);
                ASSERT_EQ(Run().m_state, DOC_STATE_STOPPED);
                // Copies of the old readings only where Overlay keeps them on
                // the time base they were taken on.
                EXPECT_EQ(CountContent(Run().m_data, CONTENT_STORED_SENSOR), overlay && !changed ? sensors : 0);
                const std::vector<std::string> setup =
                    SavedSetup(SaveAs(wxString::Format("run%d", n)).ToStdString());
                if (changed) {
                    ASSERT_EQ(setup.size(), openedSetup.size());
                    for (size_t i = 0; i < setup.size(); ++i)
                        if (setup[i].rfind("%%Quorvanti,Setup,Period,", 0) == 0)
                            EXPECT_NE(setup[i], openedSetup[i]);
                        else
                            EXPECT_EQ(setup[i], openedSetup[i]);
                } else {
                    EXPECT_EQ(setup, openedSetup);
                }
                Doc()->Modify(false);
            }
}

// A start on a file's readings that fails for want of a logger leaves the
// document as it was opened: the one message comes, nothing is marked modified,
// and a save holds the opened readings, channels and start, by Start or by
// Set up, with Overlay off and on.
TEST_F(SetupOnFileData, AStartThatFailsForWantOfALoggerLeavesTheDocumentAsOpened)
{
    ASSERT_NO_FATAL_FAILURE(RecordShortRun());
    Run().m_data.SetStartDateTime(20250314, 54306);
    const wxString saved = SaveAs("unplugged");
    Command(wxID_NEW);
    ASSERT_NE(m_app->m_docManager->CreateDocument(saved, wxDOC_SILENT), nullptr);
    const std::string reference = SaveAs("unplugged-opened").ToStdString();
    const std::vector<std::string> readings = SavedReadings(reference);
    ASSERT_FALSE(readings.empty());

    struct Case
    {
        bool overlay;
        bool setUp;
        const char* name;
    };
    const Case cases[] = {
        {false, false, "Start, Overlay off"},
        {true, false, "Start, Overlay on"},
        {true, true, "Set up, Start, Overlay on"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A logger found again after the last case's loss.
        Command(wxID_NEW);
        ASSERT_TRUE(qvtest::PumpUntil([this] { return !Run().m_waitingForFind && Run().m_boxInfo.HasSensors(); }));
        const wxDocument* doc = m_app->m_docManager->CreateDocument(saved, wxDOC_SILENT);
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return Doc() == doc && Run().m_boxInfo.HasSensors(); }));
        Run().m_overlay = c.overlay;
        const int channels = Run().m_data.m_fields.GetCount();
        m_boxes->m_calls.clear();
        xhwSimulatedSetLinkBroken(true);
        if (c.setUp) {
            DialogDriver<CgudSetupWizard> driver(
                [&](CgudSetupWizard& wizard) { Press(*wizard.GetCurrentPage(), ID_SETUP_START); });
            Command(ID_SETUP);
            EXPECT_TRUE(driver.m_done);
        } else {
            Command(ID_START);
        }
        const bool ended = qvtest::PumpUntil([this] { return Run().m_state == DOC_STATE_STOPPED; });
        xhwSimulatedSetLinkBroken(false);
        ASSERT_TRUE(ended);
        ASSERT_EQ(m_boxes->m_calls.size(), 1u);
        EXPECT_EQ(m_boxes->m_calls[0].text, "No logger found");
        EXPECT_FALSE(Doc()->IsModified());
        EXPECT_EQ(Run().m_data.m_fields.GetCount(), channels);
        EXPECT_EQ(Run().m_data.m_startTime, 54306);
        const std::string written = SaveAs(wxString::Format("unplugged%d", n++)).ToStdString();
        EXPECT_EQ(SavedReadings(written), readings);
        const std::string text = qvtest::ReadFile(written);
        EXPECT_NE(text.find("%%StartTime,054306\r\n"), std::string::npos);
        EXPECT_NE(text.find("%%StartDate,20250314\r\n"), std::string::npos);
        Doc()->Modify(false);
    }
}

// A file's AutoLog or snapshot readings, opened, and with Overlay off
// Start, then Stop before the run's first reading (its readings held back,
// or no Store pressed): the document keeps the file's readings
// and is not marked modified, and a save writes them as they were.
TEST_F(SetupOnFileData, AStartStoppedBeforeItsFirstReadingLeavesTheFileAsOpened)
{
    m_app->m_options.SetUserLevel(4);
    for (const int activity : {ACTIVITY_AUTOLOG, ACTIVITY_SNAPSHOT}) {
        const bool snapshot = activity == ACTIVITY_SNAPSHOT;
        SCOPED_TRACE(snapshot ? "snapshot" : "AutoLog");
        Command(wxID_NEW);
        ASSERT_TRUE(qvtest::PumpUntil([this] { return !Run().m_waitingForFind && Run().m_boxInfo.HasSensors(); }));
        Run().SetActivity(activity);
        Command(ID_START);
        ASSERT_EQ(Run().m_state, DOC_STATE_RUNNING);
        ASSERT_TRUE(qvtest::WaitForTicks(*Doc(), 3));
        for (int store = 0; snapshot && store < 4; ++store) {
            // A Store stores the logger's reading: it waits for the first.
            ASSERT_TRUE(qvtest::PumpUntil([this] {
                CdocFieldKey key;
                return Run().m_runReadingTaken && Run().m_data.m_fields.FindSensor(key, 0) &&
                       !docIsNoValue(key.m_field->m_current);
            }));
            Command(ID_STORE);
            ASSERT_TRUE(qvtest::WaitForTicks(*Doc(), 2));
        }
        ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_data.m_records >= 4; }));
        Command(ID_STOP);
        const wxString saved = SaveAs(snapshot ? "snapshot" : "autolog");
        Command(wxID_NEW);
        const wxDocument* doc = m_app->m_docManager->CreateDocument(saved, wxDOC_SILENT);
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return Doc() == doc && Run().m_boxInfo.HasSensors(); }));
        const int records = Run().m_data.m_records;
        // What the opened readings save as, untouched: a reading read back is
        // the nearest float, which a save may write with other digits than
        // the run's own.
        const std::vector<std::string> opened =
            SavedReadings(SaveAs(snapshot ? "snapshot-opened" : "autolog-opened").ToStdString());
        ASSERT_FALSE(opened.empty());

        Run().m_overlay = false;
        m_boxes->m_calls.clear();
        {
            // The logger answers the start, but its readings are held back
            // from the run, as the host clock that queues them is.
            // Shared with the hook: the sampling thread may still be in it
            // after the hook is taken away.
            const auto held = std::make_shared<std::atomic<bool>>(!snapshot);
            xhwGetBoxes()->SetSamplingHook([held] { qvtest::WaitUntil([held] { return !*held; }); });
            Command(ID_START);
            const bool running = Run().m_state == DOC_STATE_RUNNING;
            if (running) {
                EXPECT_TRUE(qvtest::WaitForTicks(*Doc(), 3));
                Command(ID_STOP);
            }
            *held = false;
            xhwGetBoxes()->SetSamplingHook(nullptr);
            ASSERT_TRUE(running);
        }
        ASSERT_EQ(Run().m_state, DOC_STATE_STOPPED);
        EXPECT_TRUE(m_boxes->m_calls.empty());
        EXPECT_FALSE(Doc()->IsModified());
        EXPECT_EQ(Run().m_data.m_records, records);
        const std::string written = SaveAs(snapshot ? "snapshot-stopped" : "autolog-stopped").ToStdString();
        EXPECT_EQ(SavedReadings(written), opened);
    }
}

// A replacing run saved under a new name before its first reading leaves
// that file with no readings; Stop then puts the opened readings back, which
// the file named in the window no longer holds: the document says it is
// modified, so closing asks, and a save writes them.
TEST_F(SetupOnFileData, ASaveAsBeforeTheFirstReadingLeavesTheReadingsPutBackToSave)
{
    ASSERT_NO_FATAL_FAILURE(OpenRecordedRun("held"));
    const int records = Run().m_data.m_records;
    const std::vector<std::string> opened = SavedReadings(SaveAs("held-opened").ToStdString());
    ASSERT_FALSE(opened.empty());
    Run().m_overlay = false;
    const auto held = std::make_shared<std::atomic<bool>>(true);
    xhwGetBoxes()->SetSamplingHook([held] { qvtest::WaitUntil([held] { return !*held; }); });
    Command(ID_START);
    const bool running = Run().m_state == DOC_STATE_RUNNING;
    std::string during;
    if (running) {
        EXPECT_TRUE(qvtest::WaitForTicks(*Doc(), 3));
        during = SaveAs("held-during").ToStdString();
        Command(ID_STOP);
    }
    *held = false;
    xhwGetBoxes()->SetSamplingHook(nullptr);
    ASSERT_TRUE(running);
    ASSERT_EQ(Run().m_state, DOC_STATE_STOPPED);
    const std::vector<std::string> saved = SavedReadings(during);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.front().rfind("%%DataSize,0,", 0), 0u) << saved.front();
    EXPECT_EQ(Run().m_data.m_records, records);
    EXPECT_TRUE(Doc()->IsModified());
    Command(wxID_SAVE);
    EXPECT_EQ(SavedReadings(during), opened);
}

// Escape, pressed while a start on a file's readings waits for a slow
// logger, gives the wait up: the start is abandoned, nothing is said, and
// the document stays as it was opened.
TEST_F(SetupOnFileData, EscapeGivesTheWaitForTheLoggerUp)
{
    ASSERT_NO_FATAL_FAILURE(OpenRecordedRun("given-up"));
    const int records = Run().m_data.m_records;

    qvtest::CheldSimulatedLogger slow;
    std::thread user([&] {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return;
        qvtest::WaitUntil([&] { return slow.IsAsked(); });
        const KeyCode escape = XKeysymToKeycode(display, XK_Escape);
        XTestFakeKeyEvent(display, escape, True, 0);
        XTestFakeKeyEvent(display, escape, False, 0);
        XSync(display, False);
        XCloseDisplay(display);
    });
    Command(ID_START);
    user.join();
    EXPECT_EQ(Run().m_state, DOC_STATE_STOPPED);
    EXPECT_EQ(Run().m_data.m_records, records);
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_TRUE(m_boxes->m_calls.empty());
}

// A start on a file's readings whose logger is still answering when the
// wait's bound runs out says so, not that no logger was found, and the
// document stays as it was opened.
TEST_F(SetupOnFileData, AStartWhoseLoggerAnswersTooSlowlySaysSo)
{
    ASSERT_NO_FATAL_FAILURE(OpenRecordedRun("too-slow"));
    const int records = Run().m_data.m_records;
    {
        qvtest::CheldSimulatedLogger slow;
        Command(ID_START);
        EXPECT_TRUE(slow.IsAsked());
    }
    std::vector<std::string> said;
    for (const CzxBoxCall& call : m_boxes->m_calls)
        said.push_back(call.text.ToStdString());
    EXPECT_EQ(said, std::vector<std::string>{
                        "The logger did not answer in time. Check that the logger is connected and try again."});
    EXPECT_EQ(Run().m_state, DOC_STATE_STOPPED);
    EXPECT_EQ(Run().m_data.m_records, records);
    EXPECT_FALSE(Doc()->IsModified());
}

// A file opened while the logger is still being identified, as just after
// New, takes the logger's sensors, so Start is offered and runs on them.
TEST_F(SetupOnFileData, AFileOpenedWhileTheLoggerIsIdentifiedCanBeStarted)
{
    ASSERT_NO_FATAL_FAILURE(RecordShortRun());
    const wxString saved = SaveAs("slow");
    // The search after the run has read the logger: the next read held is
    // New's.
    ASSERT_TRUE(qvtest::PumpUntil([] { return xhwGetBoxes()->GetAckState() == BOXES_STATE_SEARCH; }));

    // New's identification is under way, the logger holding back its answer,
    // when the file is opened; the answer comes while the open is under way.
    const wxDocument* opened = nullptr;
    {
        qvtest::CheldSimulatedLogger slow;
        Command(wxID_NEW);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return slow.IsAsked(); }));
        slow.ReleaseInTheWait();
        opened = m_app->m_docManager->CreateDocument(saved, wxDOC_SILENT);
    }
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(Run().m_data.m_dataSource, DATA_SOURCE_FILE);
    EXPECT_TRUE(Run().m_boxInfo.HasSensors());
    EXPECT_TRUE(Run().CanStart());
    const int channels = CountContent(Run().m_data, CONTENT_SENSOR);
    m_boxes->m_calls.clear();
    Command(ID_START);
    EXPECT_TRUE(m_boxes->m_calls.empty());
    ASSERT_EQ(Run().m_state, DOC_STATE_RUNNING);
    ASSERT_TRUE(qvtest::PumpUntil([this] { return Run().m_data.m_logNext > 0; }));
    Command(ID_STOP);
    EXPECT_EQ(CountContent(Run().m_data, CONTENT_SENSOR), channels);
    Doc()->Modify(false);
}

// The image of the pointer where it stands, to tell one pointer from another.
std::vector<unsigned long> PointerImage(Display* display)
{
    std::vector<unsigned long> pixels;
    if (XFixesCursorImage* image = XFixesGetCursorImage(display)) {
        pixels.assign(image->pixels, image->pixels + size_t(image->width) * image->height);
        XFree(image);
    }
    return pixels;
}

constexpr unsigned long kCoverColour = 0xFF00FF;

// Whether the screen shows the colour anywhere in the rectangle.
bool Shows(Display* display, const wxRect& rect, unsigned long colour)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), rect.x, rect.y, unsigned(rect.width),
                              unsigned(rect.height), AllPlanes, ZPixmap);
    if (!image)
        return true;
    bool found = false;
    for (int y = 0; y < rect.height && !found; ++y)
        for (int x = 0; x < rect.width && !found; ++x)
            found = (XGetPixel(image, x, y) & 0xFFFFFF) == colour;
    XDestroyImage(image);
    return found;
}

// A start on a file's readings waits while the logger is slow to answer:
// the pointer shows it from the first, the window paints again what another
// window covered, a close given meanwhile does nothing, and P, given for the
// run, stops it once it has started.
TEST_F(SetupOnFileData, AWaitForTheLoggerShowsItPaintsAndTakesOnlyTheRunsPress)
{
    ASSERT_NO_FATAL_FAILURE(OpenRecordedRun("waited"));
    const int rows = Run().m_data.m_records;
    Run().m_overlay = true;
    wxFrame* frame = m_app->m_frame;
    ASSERT_TRUE(qvtest::WaitForFrame(frame));
    const wxRect area = qvtest::ServerRect(frame);
    const unsigned long top = qvtest::ServerTopLevelWindow(frame);
    ASSERT_FALSE(area.IsEmpty());
    ASSERT_NE(top, 0u);
    // Part of the graph, away from the middle, where a window of the
    // program's own may come up.
    const wxRect covered(area.x + area.width * 5 / 8, area.y + area.height / 6, area.width / 8, area.height / 8);
    // A close that came through would ask of the changes: it is cancelled.
    m_boxes->AnswerCancel();

    // What the user does while the program waits, on a connection of its own.
    qvtest::CheldSimulatedLogger slow;
    std::atomic<bool> busyShown{false};
    std::atomic<bool> repainted{false};
    std::thread user([&] {
        Display* display = XOpenDisplay(nullptr);
        if (!display) {
            slow.Release();
            return;
        }
        const Window root = DefaultRootWindow(display);
        XWarpPointer(display, 0, root, 0, 0, 0, 0, area.x + area.width / 2, area.y + area.height / 2);
        XSync(display, False);
        const std::vector<unsigned long> pointer = PointerImage(display);
        qvtest::WaitUntil([&] { return slow.IsAsked(); });
        // P, which stops a run, and a close from the window manager, as
        // Alt+F4 gives it.
        const KeyCode p = XKeysymToKeycode(display, XK_p);
        XTestFakeKeyEvent(display, p, True, 0);
        XTestFakeKeyEvent(display, p, False, 0);
        XEvent close{};
        close.xclient.type = ClientMessage;
        close.xclient.window = top;
        close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        close.xclient.format = 32;
        close.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
        close.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, top, False, NoEventMask, &close);
        // Covered and shown again after them: the screen keeps the cover's
        // colour there until the program paints again, which it does once it
        // has had them.
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = kCoverColour;
        const Window cover = XCreateWindow(display, root, covered.x, covered.y, unsigned(covered.width),
                                           unsigned(covered.height), 0, CopyFromParent, InputOutput, nullptr,
                                           CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(display, cover);
        XSync(display, False);
        XDestroyWindow(display, cover);
        XSync(display, False);
        qvtest::WaitUntil([&] {
            busyShown = busyShown || PointerImage(display) != pointer;
            repainted = !Shows(display, covered, kCoverColour);
            return busyShown && repainted;
        });
        slow.Release();
        XCloseDisplay(display);
    });
    Command(ID_START);
    user.join();
    qvtest::HandlePending();

    EXPECT_TRUE(busyShown) << "the busy pointer";
    EXPECT_TRUE(repainted) << "what was covered is painted again during the wait";
    ASSERT_EQ(m_app->m_frame, frame);
    EXPECT_EQ(Run().m_state, DOC_STATE_STOPPED) << "P stops the run it was given for";
    EXPECT_EQ(Run().m_data.m_records, rows);
    EXPECT_TRUE(m_boxes->m_calls.empty()) << "nothing is asked over the run";
    Doc()->Modify(false);
}

} // namespace
