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
#include "docview/gumFileDialogs.h"
#include "gui/docview/docCommandFixture.h"
#include "support/simAppTest.h"
#include "support/testEnvironment.h"
#include "views/guvTablePanel.h"
#include "views/guvTableWin.h"
#include "wizard/gudSetupPages.h"
#include "wizard/gudSetupWizard.h"

#include <sstream>
#include <string>
#include <vector>
#include <wx/checkbox.h>
#include <wx/grid.h>
#include <wx/textctrl.h>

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

    wxString SaveAs(const wxString& name)
    {
        m_choice = m_dir + "/" + name;
        Command(wxID_SAVEAS);
        return m_choice + ".qvd";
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
// their start, and nothing is asked. Set up, then Start, continues as Start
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
        {2, true, SETUP_START, "level 2, Start"},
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
                else
                    Press(wizard, wxID_CANCEL);
            });
            Command(ID_SETUP);
            ASSERT_TRUE(driver.m_done);
        }
        const CdocData& data = Run().m_data;
        EXPECT_TRUE(m_boxes->m_calls.empty()) << "nothing is asked of readings saved";

        if (c.way == SETUP_CANCEL) {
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

} // namespace
