/*
 * Drives the application through its own menu commands and checks what its document manager makes
 * of the files it is given: which document results, under what name, with which readings, and
 * which message the user sees. Each test writes small text files to a temporary folder and then
 * sends a command. The file choosers and the browser launcher are replaced by hooks that answer
 * from values the test set beforehand and record what they were asked. A test therefore sets its
 * answer first, sends the command second, and reads the document, the records and the message
 * boxes last.
 */
#include "app/gumApp.h"
#include "app/gumDocManager.h"
#include "app/gumFrame.h"
#include "app/gumWin.h"
#include "app/zxMessageDialog.h"
#include "common/gumIds.h"
#include "docview/gumDoc.h"
#include "docview/gumFileDialogs.h"
#include "files/gumFile.h"
#include "support/guiSupport.h"
#include "support/testBoxes.h"
#include "support/testEnvironment.h"
#include "views/guvTableGridTable.h"
#include "views/guvTablePanel.h"
#include "views/guvTableWin.h"

#include <deque>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <memory>
#include <wx/filehistory.h>
#include <wx/filename.h>

namespace {

// Starts the whole application for each test and closes it afterwards, so tests share no document,
// recent files list or queued answer through these members. The hooks capture this object, which
// ties their lifetime to SetUp and TearDown.
class DocManager : public testing::Test
{
protected:
    // The order matters: the application must be initialised before its document manager can be
    // fetched, and the hooks must be in place before a test sends its first command, or a real
    // dialog could block the run.
    void SetUp() override
    {
        m_app = &qvtest::CreateApp();
        ASSERT_TRUE(m_app->CallOnInit());
        m_boxes = std::make_unique<qvtest::CtestBoxes>();
        ASSERT_TRUE(qvtest::WaitForLoggerSearch(*m_app));
        m_manager = m_app->m_docManager;
        m_dir = qvtest::MakeTempDir("files");
        // The hook reads m_choice when the chooser is called, not when it is installed, so a test
        // can change the answer between commands. The same answer is given again until it is
        // replaced.
        gumSetFileChooser([this](const wxString& title) {
            m_titles.push_back(title);
            return m_choice;
        });
        gumSetBrowserLauncher([this](const wxString& address, int) {
            m_launched.push_back(address);
            return true;
        });
        // Answers are taken in order, one for each question. With none queued the hook returns an
        // empty name, which stands for a user who cancels, so a test that wants a cancelled save
        // queues nothing.
        gumSetSaveFileHook([this](const wxString&, const wxString&, const wxString& name) {
            m_saveNames.push_back(name);
            if (m_saveChoices.empty())
                return wxString();
            const wxString choice = m_saveChoices.front();
            m_saveChoices.pop_front();
            return choice;
        });
    }

    // The hooks are cleared first because they hold a pointer to this fixture, which is about to
    // be destroyed. The change mark is dropped before the frame closes so that closing has no
    // unsaved work to ask about, and the box recorder goes last so that it is still there during
    // shutdown.
    void TearDown() override
    {
        gumSetFileChooser(nullptr);
        gumSetBrowserLauncher(nullptr);
        gumSetSaveFileHook(nullptr);
        if (CgumDoc* doc = m_app->GetCurrentDocument())
            doc->Modify(false);
        EXPECT_TRUE(qvtest::CloseMainFrame(*m_app));
        m_app->OnExit();
        m_boxes.reset();
    }

    // Sends the event straight to the frame's handler, as a menu choice would, and then lets
    // queued events run. On return both the command and what it left pending have been dealt with,
    // so tests can check results at once.
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        m_app->m_frame->GetEventHandler()->ProcessEvent(event);
        qvtest::HandlePending();
    }

    // Suits tests that look only at names and ways of opening. The identifier is QVD whatever the
    // extension, so here it is the name alone that differs between files.
    std::string File(const std::string& name)
    {
        const std::string path = m_dir + "/" + name;
        // The least file the reader takes: an identifier and an empty store.
        qvtest::WriteFile(path, "%%Identifier,QVD\r\n%%DataSize,0,0\r\n");
        return path;
    }

    // A file with an identifier and a few rows of two channels.
    std::string DataFile(const std::string& name, const std::string& identifier)
    {
        const std::string path = m_dir + "/" + name;
        // The size line promises 3 rows of 2 columns and exactly those follow, which is where the
        // tests' expected count of 3 records comes from. The identifier is independent of the
        // name, so a file can be given a misleading extension.
        qvtest::WriteFile(path, "%%Identifier," + identifier +
                                    "\r\n%%DataSize,3,2\r\n%%FieldName,1,Time\r\n%%FieldUnits,1,s\r\n"
                                    "%%FieldName,2,Voltage\r\n%%FieldUnits,2,V\r\n"
                                    "0.0,0.783\r\n0.5,0.791\r\n1.0,0.802\r\n");
        return path;
    }

    // Opens the file as the user does: through Open, or through its entry in
    // the recent files (left there, say, by an earlier version).
    void OpenAsUser(const std::string& path, bool recent, bool fresh = true)
    {
        if (fresh)
            Command(wxID_NEW); // so that the file is read, not the open one shown again
        // Removing entry 0 until none is left works because the later entries move down. With the
        // list empty, the path added below is the first entry, the one wxID_FILE1 opens, and a
        // count taken afterwards shows what this opening alone added.
        while (m_manager->GetHistoryFilesCount() > 0)
            m_manager->GetFileHistory()->RemoveFileFromHistory(0);
        if (recent) {
            m_manager->GetFileHistory()->AddFileToHistory(path);
            Command(wxID_FILE1);
        } else {
            m_choice = path;
            Command(wxID_OPEN);
        }
    }

    // Parses with a point as the decimal mark whatever the locale, then narrows to float. The
    // samples are floats, so both sides of a comparison have been rounded alike and can be tested
    // for exact equality.
    static float Number(const std::string& text)
    {
        double x = 0.0;
        EXPECT_TRUE(wxString(text).ToCDouble(&x)) << text;
        return float(x);
    }

    // Template 0 is the one for own data files. Opening another kind must leave the others hidden,
    // so tests call this after an import as well as after a plain open.
    void ExpectOwnTemplatesOnly()
    {
        for (size_t i = 0; i < m_app->m_templates.size(); ++i)
            EXPECT_EQ(m_app->m_templates[i]->IsVisible(), i == 0) << i;
    }

    std::unique_ptr<qvtest::CtestBoxes> m_boxes;
    CgumApp* m_app = nullptr;
    CgumDocManager* m_manager = nullptr;
    std::string m_dir;
    // The answer to the next open chooser; it stays in force until a test assigns another.
    wxString m_choice;
    std::vector<wxString> m_titles;
    std::vector<wxString> m_launched;
    // Answers still to be given to the save chooser, used up from the front; an empty queue means
    // cancel.
    std::deque<wxString> m_saveChoices;
    std::vector<wxString> m_saveNames;
};

// An import takes the file's folder and base name but the own extension, so pendulum.obd becomes
// pendulum.qvd although no such file is on disk.
TEST_F(DocManager, ImportBecomesANeverSavedOwnDataFile)
{
    const std::string path = File("pendulum.obd");
    ASSERT_TRUE(m_manager->OpenAsImport(path, wxDOC_SILENT));
    wxDocument* doc = m_manager->GetCurrentDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetFilename(), m_dir + "/pendulum.qvd");
    EXPECT_EQ(doc->GetTitle(), "pendulum.qvd");
    // Not being marked as saved is what makes a later Save ask for a name instead of writing to
    // pendulum.qvd unasked.
    EXPECT_FALSE(doc->GetDocumentSaved());
    EXPECT_EQ(doc->GetDocumentTemplate(), m_app->m_templates[0]);
    // The new name has no file behind it yet, so an entry in the recent files would lead nowhere.
    EXPECT_EQ(m_manager->GetHistoryFilesCount(), 0u);
    ExpectOwnTemplatesOnly();
    EXPECT_EQ(m_app->m_frame->GetTitle(), "pendulum.qvd - Quorvanti");
}

TEST_F(DocManager, WorksheetsOpenByExtension)
{
    // The own data extension in capitals opens as data under the bare name.
    m_choice = File("LESSON.QVD");
    Command(ID_OPEN_WORKSHEET);
    ASSERT_EQ(m_titles.size(), 1u);
    EXPECT_EQ(m_titles[0], "Select a worksheet");
    wxDocument* doc = m_manager->GetCurrentDocument();
    ASSERT_NE(doc, nullptr);
    // The folder is left out of the name on purpose of comparison: the document came from the
    // folder that is checked through m_worksheetDir below, and it counts as never saved.
    EXPECT_EQ(doc->GetFilename(), "LESSON.QVD");
    EXPECT_FALSE(doc->GetDocumentSaved());
    EXPECT_EQ(m_manager->GetHistoryFilesCount(), 0u);
    EXPECT_EQ(m_manager->m_worksheetDir, m_dir);

    // Another kind opens in the system's viewer, and its template beside it.
    m_choice = File("forces.pdf");
    // Only the file on disk matters here. It is not the chosen one; the command has to find it by
    // the shared base name, and the document it yields is then called forces.qvd.
    File("forces.qvt");
    Command(ID_OPEN_WORKSHEET);
    ASSERT_EQ(m_launched.size(), 1u);
    EXPECT_EQ(m_launched[0], m_choice);
    doc = m_manager->GetCurrentDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetFilename(), m_dir + "/forces.qvd");
    ExpectOwnTemplatesOnly();

    // A template worksheet does nothing where templates are not allowed.
    m_app->m_options.SetUserLevel(2);
    m_choice = File("level.qvt");
    Command(ID_OPEN_WORKSHEET);
    // The document from the previous step is still open, which shows that the refused template
    // replaced nothing.
    EXPECT_EQ(m_manager->GetCurrentDocument()->GetFilename(), m_dir + "/forces.qvd");
    // The worksheet chooser has been shown three times by now, for LESSON.QVD, forces.pdf and
    // level.qvt. The count staying at 3 means this command stopped before asking.
    Command(ID_OPEN_TEMPLATE);
    EXPECT_EQ(m_titles.size(), 3u); // the template chooser was not shown

    // A chosen file that does not exist is reported.
    m_app->m_options.SetUserLevel(4);
    // The chooser hook can return a path that was never written, so the failure has to be met when
    // the file is opened and not in the dialog.
    m_choice = m_dir + "/missing.qvt";
    Command(ID_OPEN_TEMPLATE);
    EXPECT_EQ(m_titles.back(), "Select a template");
    ASSERT_EQ(m_boxes->m_calls.size(), 1u);
    EXPECT_EQ(m_boxes->m_calls[0].text, "Sorry, could not open this file.");
}

TEST_F(DocManager, DataFolderAndSaveRules)
{
    const wxString home = m_manager->m_dataDir;
    // The folder was never created, so the setting must keep its former value; the second call,
    // with a folder that exists, must take effect.
    m_manager->SetDataDirectory(m_dir + "/gone");
    EXPECT_EQ(m_manager->m_dataDir, home); // an existing folder stays
    m_manager->SetDataDirectory(m_dir);
    EXPECT_EQ(m_manager->m_dataDir, m_dir);

    // Asks the frame the question wxWidgets asks before it draws a menu item, and returns the
    // answer its handlers put into the event. Nothing is cached, so each call reflects the
    // document's state at that moment.
    auto enabled = [this](int id) {
        wxUpdateUIEvent event(id);
        m_app->m_frame->GetEventHandler()->ProcessEvent(event);
        return event.GetEnabled();
    };
    CgumDoc* doc = m_app->GetCurrentDocument();
    ASSERT_NE(doc, nullptr);
    doc->Modify(true);
    // The document is marked as changed here and still cannot be saved, so the state outranks the
    // change mark.
    EXPECT_FALSE(enabled(wxID_SAVE)); // ready: nothing to save
    EXPECT_FALSE(enabled(wxID_SAVEAS));
    // Once stopped, the two commands part: Save follows the change mark, while Save As stays
    // available after the mark is cleared.
    doc->m_doc.SetState(DOC_STATE_STOPPED);
    EXPECT_TRUE(enabled(wxID_SAVE));
    EXPECT_TRUE(enabled(wxID_SAVEAS));
    doc->Modify(false);
    EXPECT_FALSE(enabled(wxID_SAVE));
    EXPECT_TRUE(enabled(wxID_SAVEAS));
}

TEST_F(DocManager, OpenTakesEachKindItsOwnWayAndSaveKeepsTheOriginal)
{
    // One row of the table. The expected kind goes by the identifier inside the file and not by
    // the name: renamed.qvd holds SID and must behave as an import.
    struct Case
    {
        const char* name;
        const char* identifier;
        bool own;      // read and saved as an own data file
        int source;    // where the readings came from
    };
    const Case cases[] = {
        {"own.qvd", "QVD", true, DATA_SOURCE_FILE},
        {"run.sid", "SID", false, DATA_SOURCE_IMPORTED},
        {"bench.obd", "OBD", false, DATA_SOURCE_IMPORTED},
        {"lesson.qvt", "QVT", false, DATA_SOURCE_FILE},
        {"renamed.qvd", "SID", false, DATA_SOURCE_IMPORTED}, // an import, whatever its name
    };
    for (const Case& c : cases) {
        // Five files by two ways of opening give ten passes, and both ways must end in the same
        // document state.
        for (const bool recent : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (recent ? " from the recent files" : " through Open"));
            // Written anew in each pass, because saving an own data file overwrites it and the
            // next pass must start from the same content.
            const std::string path = DataFile(c.name, c.identifier);
            const std::string original = qvtest::ReadFile(path);
            OpenAsUser(path, recent);
            CgumDoc* doc = m_app->GetCurrentDocument();
            ASSERT_NE(doc, nullptr);
            EXPECT_EQ(doc->m_doc.m_data.m_dataSource, c.source);
            EXPECT_EQ(doc->m_doc.m_data.m_records, 3);
            // The expected name is the path with its extension replaced: run.sid gives run.qvd,
            // while own.qvd stays as it is.
            wxFileName named(path);
            named.SetExt("qvd");
            EXPECT_EQ(doc->GetFilename(), named.GetFullPath());
            EXPECT_EQ(m_app->m_frame->GetTitle(), named.GetFullName() + " - Quorvanti");
            EXPECT_EQ(doc->GetDocumentSaved(), c.own);
            EXPECT_EQ(doc->GetDocumentTemplate(), m_app->m_templates[0]);
            ExpectOwnTemplatesOnly();
            // Only an own data file is offered again, and as one.
            ASSERT_EQ(m_manager->GetHistoryFilesCount(), (c.own || recent) ? 1u : 0u);
            // For an own file the entry comes from the opening itself. For another kind it can
            // only be the one OpenAsUser put there, and it must still name the original file and
            // not the .qvd name of the document.
            if (m_manager->GetHistoryFilesCount() > 0) {
                EXPECT_EQ(m_manager->GetHistoryFile(0), path);
            }

            // A change, then Save: another kind asks for a name; a cancel
            // writes nothing, and a new name gets the own data file.
            m_saveNames.clear();
            // The mark gives Save a change to write. The queue of names is empty at this point, so
            // for another kind this first Save is the cancelled one.
            doc->Modify(true);
            Command(wxID_SAVE);
            EXPECT_EQ(m_saveNames.size(), c.own ? 0u : 1u);
            if (!c.own) {
                // Compared byte for byte with the copy taken before opening, so even a rewrite
                // with the same readings but another layout would show.
                EXPECT_EQ(qvtest::ReadFile(path), original);
                // The name is shared by the passes, so a file left by an earlier one is removed;
                // what is read below was then written by this Save.
                const std::string saved = m_dir + "/saved.qvd";
                if (wxFileExists(saved))
                    wxRemoveFile(saved);
                m_saveChoices.push_back(saved);
                Command(wxID_SAVE);
                EXPECT_EQ(qvtest::ReadFile(path), original);
                // Searching backwards from position 0 can match only at the start, so a result of
                // 0 means that the file begins with this line.
                EXPECT_EQ(qvtest::ReadFile(saved).rfind("%%Identifier,QVD\r\n", 0), 0u);
                EXPECT_EQ(doc->GetFilename(), saved);
            } else {
                EXPECT_EQ(qvtest::ReadFile(path).rfind("%%Identifier,QVD\r\n", 0), 0u);
            }
            // Holds on both branches: an own file was written by the first Save, another kind by
            // the second one with a name.
            EXPECT_FALSE(doc->IsModified());
        }
    }
    EXPECT_TRUE(m_boxes->m_calls.empty());
}

TEST_F(DocManager, ATemplateOpensOnlyWhereTheLevelAllowsTemplates)
{
    m_app->m_options.SetUserLevel(2);
    CgumDoc* before = m_app->GetCurrentDocument();
    ASSERT_NE(before, nullptr);
    // A copy is kept because the check needs the name from before the attempt, while the document
    // itself is compared by its pointer.
    const wxString name = before->GetFilename();
    const std::string path = DataFile("lesson.qvt", "QVT");
    for (const bool recent : {false, true}) {
        SCOPED_TRACE(recent ? "from the recent files" : "through Open");
        m_boxes->m_calls.clear();
        // Passing false skips the New command, which could replace the open document and so make
        // the pointer comparison below meaningless.
        OpenAsUser(path, recent, false);
        EXPECT_EQ(m_app->GetCurrentDocument(), before);
        EXPECT_EQ(before->GetFilename(), name);
        ASSERT_EQ(m_boxes->m_calls.size(), 1u);
        EXPECT_EQ(m_boxes->m_calls[0].text, "Sorry, could not open this file.");
    }
    // Data files of every kind still open at this level.
    OpenAsUser(DataFile("run.sid", "SID"), false);
    // The level is still 2, so the refusals above were due to the template kind and not to a level
    // that opens nothing.
    EXPECT_EQ(m_app->GetCurrentDocument()->GetFilename(), m_dir + "/run.qvd");
}

// Follows the number of decimals from the text of a file to the table, into a saved file and back.
// Comparing values alone would miss a lost trailing zero, so the table is compared as text.
TEST_F(DocManager, AnImportShowsAndSavesTheDigitsOfItsFile)
{
    // A time at 0.05 s steps, and a column of each number of decimals
    // from 1 to 5 (the last digit of the longest not always 0).
    const int kRows = 12;
    const int kColumns = 6;
    std::vector<std::vector<std::string>> cells(kRows);
    for (int r = 0; r < kRows; ++r) {
        // Column 0 has two decimals and column d has d. Row 0 thus reads 0.00, 0.8, 0.78, 0.783,
        // 0.7830 and 0.78300, whose last two end in zeros that only a kept number of places can
        // show.
        cells[size_t(r)].push_back(wxString::Format("%.2f", r * 0.05).ToStdString());
        for (int d = 1; d < kColumns; ++d)
            cells[size_t(r)].push_back(wxString::Format("%.*f", d, 0.783 + r * 0.123456 * d).ToStdString());
    }
    for (const char* identifier : {"SID", "OBD"}) {
        SCOPED_TRACE(identifier);
        std::string text = std::string("%%Identifier,") + identifier + "\r\n%%DataSize," +
                           std::to_string(kRows) + "," + std::to_string(kColumns) +
                           "\r\n%%FieldName,1,Time\r\n%%FieldUnits,1,s\r\n";
        for (int c = 1; c < kColumns; ++c)
            text += "%%FieldName," + std::to_string(c + 1) + ",Places " + std::to_string(c) + "\r\n";
        // Ranges written by hand set the axes, not the places. (A range at one
        // decimal fewer than every number is an export's, and gives them.)
        for (int c = 0; c < kColumns; ++c)
            text += "%%MaxMin," + std::to_string(c + 1) + (c == 1 ? ",5.00000,0.00000\r\n" : ",5,0\r\n");
        // The interval has five decimals while the times have two, so it too must not be taken for
        // the number of places of the time column.
        text += "%%Interval,0.05000\r\n";
        for (const auto& row : cells) {
            // The comma goes before each cell but the first, so no row ends in a separator that
            // would read as an extra empty cell.
            for (size_t c = 0; c < row.size(); ++c)
                text += (c ? "," : "") + row[c];
            text += "\r\n";
        }
        const std::string path = m_dir + "/bench." + wxString(identifier).Lower().ToStdString();
        qvtest::WriteFile(path, text);
        Command(wxID_NEW);
        m_choice = path;
        Command(ID_IMPORT);
        CgumDoc* doc = m_app->GetCurrentDocument();
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(doc->GetFilename(), m_dir + "/bench.qvd");

        // The table shows each number as the file wrote it.
        if (!doc->m_doc.m_viewTable)
            Command(ID_VIEW_TABLE);
        CguvTableWin* grid = m_app->m_frame->m_content->m_tablePanel->m_window;
        // The grid appears only as events are handled, so they are pumped until it is on screen
        // before its cells are read.
        ASSERT_TRUE(qvtest::PumpUntil([grid] { return grid->IsShownOnScreen(); }));
        auto* table = dynamic_cast<CguvTableGridTable*>(grid->GetTable());
        ASSERT_NE(table, nullptr);
        table->RefreshColumns();
        ASSERT_EQ(grid->GetNumberCols(), kColumns);
        for (int c = 0; c < kColumns; ++c) {
            const CdocField* field = table->GetColumnField(c);
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->m_name, c == 0 ? wxString("Time") : wxString::Format("Places %d", c));
            // Trimming from the left ignores padding in front of a number; anything after it, such
            // as a missing or added digit, still fails.
            for (int r = 0; r < kRows; ++r)
                EXPECT_EQ(grid->GetCellValue(r, c).Trim(false), cells[size_t(r)][size_t(c)]) << r << "," << c;
        }

        // Saved and read back, every number is the file's.
        const std::string saved = m_dir + "/saved.qvd";
        // The second identifier saves under the same name, so the first one's file has to go.
        if (wxFileExists(saved))
            wxRemoveFile(saved);
        m_saveChoices.push_back(saved);
        doc->Modify(true);
        Command(wxID_SAVE);
        ASSERT_EQ(doc->GetFilename(), saved);
        // A new document comes between saving and opening, so the numbers below come from the file
        // and not from the document still in memory.
        Command(wxID_NEW);
        m_choice = saved;
        Command(wxID_OPEN);
        doc = m_app->GetCurrentDocument();
        ASSERT_EQ(doc->GetFilename(), saved);
        const CdocData& data = doc->m_doc.m_data;
        ASSERT_EQ(data.m_records, kRows);
        ASSERT_EQ(data.m_fields.GetCount(), kColumns);
        for (int c = 0; c < kColumns; ++c) {
            const CdocField* field = data.m_fields.GetAt(c);
            // Time was written with two decimals and column c with c, so the expected places for
            // columns 0 to 5 are 2, 1, 2, 3, 4 and 5.
            EXPECT_EQ(field->m_places, c == 0 ? 2 : c) << c;
            for (int r = 0; r < kRows; ++r)
                EXPECT_EQ(field->m_samples[r], Number(cells[size_t(r)][size_t(c)])) << r << "," << c;
        }
    }
}

TEST_F(DocManager, AFileThatCannotBeReadLeavesTheOpenOneAndSaysWhy)
{
    const std::string first = DataFile("first.sid", "SID");
    OpenAsUser(first, false);
    CgumDoc* open = m_app->GetCurrentDocument();
    ASSERT_NE(open, nullptr);
    ASSERT_EQ(open->GetFilename(), m_dir + "/first.qvd");
    // Promises 4 rows of one column. short.sid supplies two, so its message must mention 4 rows,
    // while gap.sid supplies four lines, one of them empty, and is complete.
    const std::string header = "%%Identifier,SID\r\n%%DataSize,4,1\r\n%%FieldName,1,Pressure\r\n";
    struct Case
    {
        const char* name;
        std::string text;
        const char* told; // empty: the file opens
    };
    const Case cases[] = {
        {"short.sid", header + "101.3\r\n101.4\r\n", "4 rows"},
        {"bad.sid", "%%Identifier,SID\r\n%%DataSize,four,1\r\n", "%%DataSize,four,1"},
        {"plain.sid", "101.3\r\n101.4\r\n", "%%Identifier"},
        // One column: its empty cell is a line of its own.
        {"gap.sid", header + "101.3\r\n\r\n101.5\r\n101.6\r\n", ""},
    };
    // The first file must be open at the start of each case, since a failing case is checked
    // against it. Failures leave it there, and the one case that opens restores it at its end.
    for (const bool recent : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (recent ? " from the recent files" : " through Open"));
            const std::string path = m_dir + "/" + c.name;
            qvtest::WriteFile(path, c.text);
            m_boxes->m_calls.clear();
            OpenAsUser(path, recent, false);
            CgumDoc* doc = m_app->GetCurrentDocument();
            ASSERT_NE(doc, nullptr);
            if (*c.told) {
                // The open document stays, readings and name, and the box says why.
                EXPECT_EQ(doc, open);
                // Name and record count are checked besides the pointer, because a failed read
                // could keep the document and still have emptied or renamed it.
                EXPECT_EQ(doc->GetFilename(), m_dir + "/first.qvd");
                EXPECT_EQ(doc->m_doc.m_data.m_records, 3);
                ASSERT_EQ(m_boxes->m_calls.size(), 1u);
                EXPECT_TRUE(m_boxes->m_calls[0].text.StartsWith("Sorry, could not open this file."));
                // Only a fragment is looked for: the promised rows, the offending line or the
                // identifier that was not found, depending on the case.
                EXPECT_NE(m_boxes->m_calls[0].text.Find(c.told), wxNOT_FOUND) << m_boxes->m_calls[0].text;
                continue;
            }
            EXPECT_TRUE(m_boxes->m_calls.empty());
            ASSERT_EQ(doc->GetFilename(), m_dir + "/gap.qvd");
            // Saved and opened again: the missing reading stays missing.
            const std::string saved = m_dir + "/gap-saved.qvd";
            if (wxFileExists(saved))
                wxRemoveFile(saved);
            m_saveChoices.push_back(saved);
            doc->Modify(true);
            Command(wxID_SAVE);
            ASSERT_EQ(doc->GetFilename(), saved);
            OpenAsUser(saved, false);
            doc = m_app->GetCurrentDocument();
            ASSERT_EQ(doc->GetFilename(), saved);
            const CdocData& data = doc->m_doc.m_data;
            ASSERT_EQ(data.m_records, 4);
            // The column is found by name, not position, so the check does not depend on which
            // other fields the saved file brings along.
            const CdocField* pressure = nullptr;
            for (int f = 0; f < data.m_fields.GetCount(); ++f)
                if (data.m_fields.GetAt(f)->m_name == "Pressure")
                    pressure = data.m_fields.GetAt(f);
            ASSERT_NE(pressure, nullptr);
            // The second value is compared with ==, so the mark for a missing reading has to be an
            // ordinary number; a NaN would never equal itself.
            const float values[] = {101.3f, DOC_NO_VALUE, 101.5f, 101.6f};
            for (int r = 0; r < 4; ++r)
                EXPECT_EQ(pressure->m_samples[r], values[r]) << r;
            // Back to the first file for the next round.
            OpenAsUser(first, false);
            // Opening gap.sid and its saved copy replaced the document, so the pointer is fetched
            // again for the second round's comparisons.
            open = m_app->GetCurrentDocument();
            ASSERT_EQ(open->GetFilename(), m_dir + "/first.qvd");
        }
    }
}

// Rows as spreadsheets write them where the comma is the decimal mark, with
// tabs or with quotes, import as the numbers they are, and an empty cell as
// no reading; a cell of text or of a number and more is read as the number it
// begins with, if any, and one box tells of it once the readings show, as of
// rows past what a channel holds. A row that cannot be read for sure leaves
// the open document, and the box names its line. The program's own exports
// import exactly.
TEST_F(DocManager, AnImportReadsItsRowsAsTheirNumbersOrNamesTheLine)
{
    const std::string fields = "%%FieldName,1,Time\r\n%%FieldUnits,1,s\r\n%%FieldName,2,Voltage\r\n"
                               "%%FieldUnits,2,V\r\n";
    const std::string header = "%%Identifier,SID\r\n%%DataSize,4,2\r\n" + fields;
    const float none = DOC_NO_VALUE;
    // A case ends in one of three ways: told is set and the import is refused, notice is set and
    // it succeeds with a box, or both are empty and it succeeds silently. volts holds the first
    // four readings of the second column.
    struct Case
    {
        const char* name;
        std::string rows;
        std::vector<float> volts;
        const char* told; // empty: the file imports
        const char* notice = "";
        std::string header = std::string(); // when not the one of four rows
    };
    const std::vector<float> read = {1.25f, 2.5f, 3.75f, 4.99f};
    // Rows 4 to 99999 follow the four written out in the case, which makes the 100000 its header
    // promises. Row 4 reads 4,4.5, as 4 % 7 is 4.
    std::string many;
    for (int r = 4; r < 100000; ++r)
        many += std::to_string(r) + "," + std::to_string(r % 7) + ".5\r\n";
    const Case cases[] = {
        {"semicolons.sid", "0;1,25\r\n1;2,5\r\n2;3,75\r\n3;4,99\r\n", read, ""},
        {"points.sid", "0;1.25\r\n1;2.5\r\n2;3.75\r\n3;4.99\r\n", read, ""},
        {"tabs.sid", "0\t1.25\r\n1\t2.5\r\n2\t3.75\r\n3\t4.99\r\n", read, ""},
        {"quoted.sid", "0,\"1,25\"\r\n1,\"2,5\"\r\n2,\"3,75\"\r\n3,\"4,99\"\r\n", read, ""},
        {"gap.sid", "0,1.25\r\n1,\r\n2,3.75\r\n3,4.99\r\n", {1.25f, none, 3.75f, 4.99f}, ""},
        {"units.sid", "0,1.25\r\n1,2.5 V\r\n2,3.75\r\n3,4.99\r\n", read, "",
         "Line 8 holds cells that are not wholly numbers.\nEach was read as the number it begins with (\"1.25 C\" "
         "as 1.25); one without a number, such as \"n/a\" or \"nan\", or with one too large to hold, was left "
         "empty."},
        {"long.sid", "0,1.25\r\n1,2.5\r\n2,3.75\r\n3,4.99\r\n" + many, read, "",
         "Only the first 20001 of its 100000 rows of readings were kept: a channel holds 20001.",
         "%%Identifier,SID\r\n%%DataSize,100000,2\r\n" + fields},
        {"commas.sid", "0,1,25\r\n1,2,5\r\n2,3,75\r\n3,4,99\r\n", {},
         "Line 7 cannot be read as readings: 0,1,25\nIt holds more readings than the 2 columns its header gives."},
    };
    const std::string first = DataFile("first.sid", "SID");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a newly imported first file, so a refused import has a known
        // document with 3 records to leave alone.
        Command(wxID_NEW);
        m_choice = first;
        Command(ID_IMPORT);
        CgumDoc* open = m_app->GetCurrentDocument();
        ASSERT_EQ(open->GetFilename(), m_dir + "/first.qvd");
        const std::string path = m_dir + "/" + c.name;
        qvtest::WriteFile(path, (c.header.empty() ? header : c.header) + c.rows);
        m_boxes->m_calls.clear();
        m_choice = path;
        Command(ID_IMPORT);
        CgumDoc* doc = m_app->GetCurrentDocument();
        ASSERT_NE(doc, nullptr);
        // One box, or none.
        const wxString told = m_boxes->m_calls.empty() ? wxString() : m_boxes->m_calls[0].text;
        // Checked for all cases, so a success must not add a second box to its notice, nor a
        // refusal to its reason.
        EXPECT_LE(m_boxes->m_calls.size(), 1u);
        if (*c.told) {
            EXPECT_EQ(doc, open);
            EXPECT_EQ(doc->m_doc.m_data.m_records, 3);
            EXPECT_EQ(told.utf8_string(), "Sorry, could not open this file.\n" + std::string(c.told));
            continue;
        }
        // Reports the box's text and goes on with the next case, where an assertion would end the
        // test and hide the results of the rest.
        if (doc->GetFilename() != m_dir + "/" + wxFileName(c.name).GetName() + ".qvd") {
            ADD_FAILURE() << "not imported: " << told;
            continue;
        }
        if (*c.notice) {
            EXPECT_TRUE(!m_boxes->m_calls.empty() && m_boxes->m_calls[0].kind == zxBOX_INFO);
            // Only the beginning is compared, so the notice may go on after the part given in the
            // table.
            EXPECT_TRUE(told.StartsWith(c.notice)) << told;
        } else {
            EXPECT_TRUE(told.empty()) << told;
        }
        const CdocData& data = doc->m_doc.m_data;
        ASSERT_EQ(data.m_fields.GetCount(), 2);
        const CdocField* volts = data.m_fields.GetAt(1);
        ASSERT_EQ(volts->m_name, "Voltage");
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(volts->m_samples[r], c.volts[size_t(r)]) << r;
        const int kept = data.m_records;
        // The cut file keeps exactly the number of rows its notice names; the others keep their
        // four.
        EXPECT_EQ(kept, std::string(c.name) == "long.sid" ? 20001 : 4);

        // Exported and imported again, every reading is the same; the
        // exports without a header are no data files, as before. Those of
        // files read loosely or cut are exports of plain readings too.
        if (*c.notice || !c.header.empty())
            continue;
        for (const int format : {DOC_FORMAT_SID, DOC_FORMAT_OBD, DOC_FORMAT_CSV, DOC_FORMAT_TSV}) {
            SCOPED_TRACE(format);
            // Each export gets the extension sid whatever its format, so the import has to go by
            // the content, and the format number keeps the names apart.
            const std::string exported = m_dir + "/exported." + std::to_string(format) + ".sid";
            CgumFile writer;
            // The current document is fetched each time because an import replaces it. The OBD
            // round therefore exports what the SID round read back, and an error in either would
            // carry on into the later comparison.
            ASSERT_TRUE(writer.WriteFile(exported, m_app->GetCurrentDocument()->m_doc, format));
            m_boxes->m_calls.clear();
            m_choice = exported;
            Command(ID_IMPORT);
            const CdocData& back = m_app->GetCurrentDocument()->m_doc.m_data;
            // These two are expected to fail for want of an identifier line, and the box must say
            // so.
            if (format == DOC_FORMAT_CSV || format == DOC_FORMAT_TSV) {
                ASSERT_EQ(m_boxes->m_calls.size(), 1u);
                EXPECT_NE(m_boxes->m_calls[0].text.Find("%%Identifier"), wxNOT_FOUND);
                continue;
            }
            EXPECT_TRUE(m_boxes->m_calls.empty());
            ASSERT_EQ(back.m_records, kept);
            ASSERT_EQ(back.m_fields.GetCount(), 2);
            for (int r = 0; r < 4; ++r)
                EXPECT_EQ(back.m_fields.GetAt(1)->m_samples[r], c.volts[size_t(r)]) << r;
        }
    }
}

// The box that tells what an import read loosely is the program's own
// message box, shown over the imported readings and answered with OK.
TEST_F(DocManager, AnImportReadLooselySaysSoInItsBoxOverTheReadings)
{
    const std::string path = m_dir + "/notes.sid";
    qvtest::WriteFile(path, "%%Identifier,SID\r\n%%DataSize,3,2\r\n%%FieldName,1,Time\r\n"
                            "%%FieldName,2,Temperature\r\n0,21.5 C\r\n1,n/a\r\n2,22.0\r\n");
    // Carries what the timer callback needs and what it finds. It lives on the test's stack, so
    // the timer has to be removed before the test returns.
    struct Answer
    {
        CgumApp* app;
        std::string text;
        wxString open; // the document's file and readings while the box shows
        int records = 0;
        int boxes = 0;
        guint source = 0;
        // Runs from the GTK main loop while the import command is still waiting in its message
        // box. It looks for a visible message dialog, notes its text and the document behind it,
        // and then answers it.
        static gboolean Press(gpointer self)
        {
            auto* answer = static_cast<Answer*>(self);
            // The list belongs to the caller and is freed below, but the windows in it do not.
            GList* windows = gtk_window_list_toplevels();
            for (GList* at = windows; at; at = at->next) {
                if (!GTK_IS_MESSAGE_DIALOG(at->data) || !gtk_widget_get_visible(GTK_WIDGET(at->data)))
                    continue;
                gchar* primary = nullptr;
                gchar* secondary = nullptr;
                // The strings come back as copies to be freed with g_free, and either may be null,
                // which the line below turns into empty text.
                g_object_get(at->data, "text", &primary, "secondary-text", &secondary, nullptr);
                answer->text = std::string(primary ? primary : "") + (secondary ? secondary : "");
                g_free(primary);
                g_free(secondary);
                // Read before the box is answered, which proves that the readings were already in
                // place while the user was being told.
                if (CgumDoc* doc = answer->app->GetCurrentDocument()) {
                    answer->open = doc->GetFilename();
                    answer->records = doc->m_doc.m_data.m_records;
                }
                ++answer->boxes;
                gtk_dialog_response(GTK_DIALOG(at->data), GTK_RESPONSE_OK);
            }
            g_list_free(windows);
            // The timer keeps running after an answer, so a second box would be answered and
            // counted too instead of leaving the test stuck.
            return G_SOURCE_CONTINUE;
        }
    } answer{m_app};
    const zxBoxPresenter previous = zxSetBoxPresenter(zxShowMessageDialog);
    // Started before the command, because Command does not return until the box has been answered.
    answer.source = g_timeout_add(20, &Answer::Press, &answer);
    m_choice = path;
    Command(ID_IMPORT);
    g_source_remove(answer.source);
    // Puts back the presenter that was in place before, so boxes shown after this point no longer
    // open a real dialog.
    zxSetBoxPresenter(previous);
    EXPECT_EQ(answer.boxes, 1);
    EXPECT_EQ(answer.open, m_dir + "/notes.qvd");
    EXPECT_EQ(answer.records, 3);
    EXPECT_EQ(answer.text, "Lines 5 and 6 hold cells that are not wholly numbers.\nEach was read as the number it "
                           "begins with (\"1.25 C\" as 1.25); one without a number, such as \"n/a\" or \"nan\", or "
                           "with one too large to hold, was left empty.");
    const CdocData& data = m_app->GetCurrentDocument()->m_doc.m_data;
    ASSERT_EQ(data.m_records, 3);
    ASSERT_EQ(data.m_fields.GetCount(), 2);
    // The first cell gives the number it begins with, the second has none and stays empty, and the
    // third is read in full.
    const float temperatures[] = {21.5f, DOC_NO_VALUE, 22.0f};
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(data.m_fields.GetAt(1)->m_samples[r], temperatures[r]) << r;
}

} // namespace
