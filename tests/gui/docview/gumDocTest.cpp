#include "common/appReplaceFile.h"
#include "app/gumApp.h"
#include "app/gumDocManager.h"
#include "app/gumFrame.h"
#include "app/gumWaitPresenter.h"
#include "app/gumWin.h"
#include "common/gumResCore.h"
#include "docview/gumDoc.h"
#include "docview/gumFileDialogs.h"
#include "files/docFile.h"
#include "common/gumStringIds.h"
#include "gui/docview/docCommandsTest.h"
#include "support/guiSupport.h"
#include "support/testAccessList.h"
#include "support/testBoxes.h"
#include "support/testEnvironment.h"
#include "support/testOrdinaryUser.h"
#include "support/testPresses.h"
#include "support/testWait.h"
#include "support/testWaitTap.h"

#include <X11/Xlib.h>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sched.h>
#include <sstream>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <wx/dir.h>
#include <wx/docview.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

namespace {

// Keeps what the framework logs, instead of a log window that waits for a click.
class RecordingLog : public wxLog
{
public:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override { m_texts.push_back(text); }
    std::vector<wxString> m_texts;
};

class AppDocument : public testing::Test
{
protected:
    void SetUp() override
    {
        m_app = &qvtest::CreateApp();
        ASSERT_TRUE(m_app->CallOnInit());
        m_boxes = std::make_unique<qvtest::CtestBoxes>();
        // Before any event is handled the new document still waits for the
        // logger search; afterwards its answer has built the channels.
        CgumDoc* doc = Doc();
        m_waitingAtStart = doc && doc->m_doc.m_waitingForFind;
        ASSERT_TRUE(qvtest::WaitForLoggerSearch(*m_app));
        m_manager = m_app->m_docManager;
        m_dir = qvtest::MakeTempDir("saved");
        gumSetSaveFileHook([this](const wxString& message, const wxString& folder, const wxString& name) {
            m_asked.push_back(message + "|" + folder + "|" + name);
            return m_choice;
        });
    }

    void TearDown() override
    {
        gumSetSaveFileHook(nullptr);
        if (CgumDoc* doc = Doc())
            doc->Modify(false);
        EXPECT_TRUE(qvtest::CloseMainFrame(*m_app));
        m_app->OnExit();
        m_boxes.reset();
    }

    CgumDoc* Doc() { return m_app->GetCurrentDocument(); }

    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        m_app->m_frame->GetEventHandler()->ProcessEvent(event);
        qvtest::HandlePending();
    }

    // What a finished run leaves: n records in two channels, not yet saved.
    void FinishRun(CgumDoc* doc, int n)
    {
        CdocData& data = doc->m_doc.m_data;
        if (data.m_fields.GetCount() < 2 || data.m_fields.GetAt(0)->m_name != "Height") {
            data.RemoveAllFields(); // the logger search's channels
            ASSERT_TRUE(data.AddFields(2));
            data.m_fields.GetAt(0)->InitManual();
            data.m_fields.GetAt(0)->m_name = "Height";
            data.m_fields.GetAt(1)->InitManual();
            data.m_fields.GetAt(1)->m_name = "Speed";
        }
        for (int f = 0; f < 2; ++f)
            for (int i = 0; i < n; ++i)
                data.m_fields.GetAt(f)->SetSample(i, float(i * (f + 1)));
        data.SetRecords(n);
        data.m_logNext = n;
        doc->m_doc.SetState(DOC_STATE_STOPPED);
        doc->m_doc.m_unsavedData = true;
    }

    std::unique_ptr<qvtest::CtestBoxes> m_boxes;
    CgumApp* m_app = nullptr;
    CgumDocManager* m_manager = nullptr;
    std::string m_dir;
    wxString m_choice;
    std::vector<wxString> m_asked;
    bool m_waitingAtStart = false;
};

} // namespace

TEST_F(AppDocument, NewSaveAsAndOpen)
{
    // New: ready, waiting for a logger, connecting, ticking.
    CgumDoc* doc = Doc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_doc.m_state, DOC_STATE_READY);
    EXPECT_TRUE(m_waitingAtStart);
    EXPECT_TRUE(doc->IsTimerRunning());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->m_doc.m_owner, doc);

    // Save As through its command: the chooser starts in the data folder.
    m_manager->m_dataDir = m_dir;
    FinishRun(doc, 5);
    doc->m_doc.m_title = "Falling ball";
    EXPECT_TRUE(doc->IsModified());
    m_choice = m_dir + "/drop";
    Command(wxID_SAVEAS);
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_TRUE(m_asked[0].StartsWith("Save as|" + m_dir + "|")) << m_asked[0];
    const wxString path = m_dir + "/drop.qvd";
    ASSERT_TRUE(wxFileName::FileExists(path));
    EXPECT_EQ(doc->GetFilename(), path);
    EXPECT_EQ(doc->GetTitle(), "drop.qvd");
    EXPECT_TRUE(doc->GetDocumentSaved());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(doc->m_doc.m_unsavedData);
    EXPECT_EQ(m_manager->GetLastDirectory(), m_dir);
    EXPECT_EQ(m_manager->m_dataDir, m_dir);
    EXPECT_EQ(m_manager->GetHistoryFilesCount(), 1u);

    // New again: nothing unsaved, so nothing is asked.
    Command(wxID_NEW);
    doc = Doc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_doc.m_data.m_records, 0);
    EXPECT_TRUE(doc->IsTimerRunning());

    // Open: the document is stopped and ticking; with no logger to let go,
    // the logger search goes on.
    ASSERT_NE(m_manager->CreateDocument(path, wxDOC_SILENT), nullptr);
    doc = Doc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_doc.m_state, DOC_STATE_STOPPED);
    EXPECT_TRUE(doc->IsTimerRunning());
    EXPECT_EQ(doc->m_doc.m_data.m_records, 5);
    EXPECT_EQ(doc->m_doc.m_data.m_fields.GetAt(1)->m_name, "Speed");
    EXPECT_EQ(doc->m_doc.m_data.m_fields.GetAt(1)->m_samples[4], 8.0f);
    EXPECT_EQ(doc->m_doc.m_title, "Falling ball");
    EXPECT_EQ(doc->m_doc.m_data.m_dataSource, DATA_SOURCE_FILE);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(m_app->m_boxes->GetState(), BOXES_STATE_CONNECT);
    EXPECT_EQ(m_app->m_frame->GetTitle(), "drop.qvd - Quorvanti");
    EXPECT_FALSE(qvtest::SaveScreenshot(m_app->m_frame, "document-opened").empty());
    EXPECT_TRUE(m_boxes->m_calls.empty());
}

// A logger found renews the frame's title from the document.
TEST_F(AppDocument, LoggerFoundRenewsTheFrameTitle)
{
    CgumDoc* doc = Doc();
    ASSERT_NE(doc, nullptr);
    m_app->m_frame->SetTitle("stale");
    doc->m_doc.m_waitingForFind = true;
    doc->m_doc.OnBoxUpdate(false);
    EXPECT_EQ(m_app->m_frame->GetTitle(), m_manager->MakeFrameTitle(doc));
}

TEST_F(AppDocument, ModifiedRule)
{
    CgumDoc* doc = Doc();
    doc->m_doc.m_unsavedData = true;
    EXPECT_TRUE(doc->IsModified()); // a stored reading alone modifies
    doc->Modify(true);
    doc->m_doc.m_unsavedData = false;
    EXPECT_TRUE(doc->IsModified());
    doc->m_doc.m_unsavedData = true;
    doc->Modify(false);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(doc->m_doc.m_unsavedData);
    doc->m_doc.ModifyAndUpdateViews(HINT_TITLE, nullptr);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(AppDocument, DiscardPromptYesNoCancel)
{
    CgumDoc* doc = Doc();
    // Nothing stored: nothing to ask, also when forced.
    EXPECT_TRUE(doc->ConfirmDiscard(wxString(), true));
    FinishRun(doc, 3);
    doc->m_doc.m_unsavedData = false;
    EXPECT_TRUE(doc->ConfirmDiscard(wxString(), false)); // saved readings: not asked
    EXPECT_TRUE(m_boxes->m_calls.empty());

    doc->m_doc.m_unsavedData = true;
    m_boxes->AnswerCancel();
    EXPECT_FALSE(doc->ConfirmDiscard(wxString(), false));
    EXPECT_TRUE(doc->m_doc.m_unsavedData);
    ASSERT_EQ(m_boxes->m_calls.size(), 1u);
    EXPECT_EQ(m_boxes->m_calls[0].kind, zxBOX_QUESTION_CANCEL);
    EXPECT_EQ(m_boxes->m_calls[0].caption, "Quorvanti");
    EXPECT_EQ(m_boxes->m_calls[0].text,
              gumGetString(STR_READINGS_NOT_SAVED) + "\n" + gumGetString(STR_SAVE_THEM_FIRST));

    m_boxes->AnswerNo();
    EXPECT_TRUE(doc->ConfirmDiscard("Start again?", false));
    EXPECT_EQ(m_boxes->m_calls.back().text, "Start again?\n" + gumGetString(STR_SAVE_THEM_FIRST));
    EXPECT_FALSE(doc->m_doc.m_unsavedData);
    EXPECT_TRUE(doc->ConfirmDiscard(wxString(), false)); // the same readings: not asked again
    EXPECT_EQ(m_boxes->m_calls.size(), 2u);

    // Forced, answered Yes: saved through Save As.
    m_boxes->AnswerYes();
    m_choice = m_dir + "/kept.qvd";
    EXPECT_TRUE(doc->ConfirmDiscard(wxString(), true));
    EXPECT_TRUE(wxFileName::FileExists(m_choice));
    EXPECT_FALSE(doc->IsModified());

    // Delete All asks and, on Yes with a chooser cancelled, keeps everything.
    doc->m_doc.m_unsavedData = true;
    m_boxes->AnswerYes();
    m_choice.clear();
    EXPECT_EQ(doc->m_doc.DeleteAll(), DOC_RESULT_REFUSED);
    EXPECT_EQ(doc->m_doc.m_data.m_records, 3);
    EXPECT_TRUE(doc->m_doc.m_unsavedData);
}

// A save that fails keeps the old file whole, says so and stays modified.
// A save whose data could not be flushed to the disk is a failed save: the
// document stays modified and the old file whole.
TEST_F(AppDocument, AnUnflushedSaveLeavesTheDocumentModified)
{
    CgumDoc* doc = Doc();
    FinishRun(doc, 3);
    m_choice = m_dir + "/flush.qvd";
    ASSERT_TRUE(doc->SaveAs());
    const std::string before = qvtest::ReadFile(m_choice.ToStdString());

    FinishRun(doc, 5);
    appSetFlushHook([](int, bool folder) { return folder ? 0 : -1; });
    const bool ok = doc->Save();
    appSetFlushHook({});
    EXPECT_FALSE(ok);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(qvtest::ReadFile(m_choice.ToStdString()), before);
}

// A folder whose file system does not flush folders, or that cannot be opened
// for reading, takes the renamed file as it is: the save, and the next one
// there, succeed and the document is saved.
TEST_F(AppDocument, AFolderThatCannotBeFlushedStillSaves)
{
    CgumDoc* doc = Doc();
    m_choice = m_dir + "/folder.qvd";
    std::string before;
    for (bool refusedOpen : {false, true}) {
        if (refusedOpen)
            appSetFolderOpenHook([](const wxString&) { return errno = EACCES, -1; });
        appSetFlushHook([](int, bool folder) { return folder ? (errno = EINVAL, -1) : 0; });
        for (int records : {3, 5}) {
            FinishRun(doc, records);
            const bool ok = doc->GetFilename() == m_choice ? doc->Save() : doc->SaveAs();
            EXPECT_TRUE(ok) << refusedOpen << " " << records;
            EXPECT_FALSE(doc->IsModified()) << refusedOpen << " " << records;
            const std::string saved = qvtest::ReadFile(m_choice.ToStdString());
            EXPECT_NE(saved, before) << refusedOpen << " " << records;
            before = saved;
        }
        appSetFlushHook({});
        appSetFolderOpenHook({});
    }
    EXPECT_TRUE(m_boxes->m_calls.empty());
}

TEST_F(AppDocument, FailedSaveKeepsTheOldFileAndTheChanges)
{
    CgumDoc* doc = Doc();
    FinishRun(doc, 3);
    m_choice = m_dir + "/cooling.qvd";
    ASSERT_TRUE(doc->SaveAs());
    const std::string before = qvtest::ReadFile(m_choice.ToStdString());
    ASSERT_FALSE(before.empty());

    FinishRun(doc, 2000); // more than the size limit below allows
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = doc->Save();
    m_boxes->AnswerYes(); // Delete All's prompt
    m_boxes->AnswerYes(); // replace the file
    const int deleted = doc->m_doc.DeleteAll();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(ok);
    EXPECT_EQ(qvtest::ReadFile(m_choice.ToStdString()), before);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->m_doc.m_unsavedData);
    ASSERT_FALSE(m_boxes->m_calls.empty());
    EXPECT_EQ(m_boxes->m_calls[0].kind, zxBOX_ERROR);
    EXPECT_NE(m_boxes->m_calls[0].text.Find("could not save"), wxNOT_FOUND);
    // Delete All's Yes led to a save that failed too: the readings stay.
    EXPECT_EQ(deleted, DOC_RESULT_REFUSED);
    EXPECT_EQ(doc->m_doc.m_data.m_records, 2000);
    EXPECT_EQ(m_boxes->m_calls.back().kind, zxBOX_ERROR);
    wxArrayString files;
    wxDir::GetAllFiles(m_dir, &files);
    EXPECT_EQ(files.size(), 1u); // no temporary file left behind
}

// Save from the window while another save holds the file: the window goes
// on painting and, once the wait lasts, says that it waits and for which
// file, with Cancel. Cancel clicked or Escape pressed, as the user does,
// ends the save with the file as it was and the document still modified,
// and says so; the next save then saves. When the other save ends first,
// the waiting one saves the file whole.
TEST_F(AppDocument, ASaveThatWaitsForAnotherSaysSoAndMayBeCancelled)
{
    enum Ending
    {
        CANCEL_CLICKED,
        ESCAPE_PRESSED,
        OTHER_SAVE_ENDS,
    };
    const struct
    {
        const char* name;
        Ending ending;
    } cases[] = {
        {"Cancel", CANCEL_CLICKED},
        {"Escape", ESCAPE_PRESSED},
        {"its turn", OTHER_SAVE_ENDS},
    };
    CgumDoc* doc = Doc();
    FinishRun(doc, 3);
    m_choice = m_dir + "/shared.qvd";
    ASSERT_TRUE(doc->SaveAs());
    const std::string path = m_choice.ToStdString();
    ASSERT_TRUE(qvtest::Activate(*m_app->m_frame));
    CgumWaitPresenter& wait = *m_app->m_waitPresenter;
    wxWindow& content = *m_app->m_frame->m_content;
    int paints = 0;
    const auto painted = [&paints](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    };
    content.Bind(wxEVT_PAINT, painted);
    // However slow the machine, the wait lasts until the test ends it.
    appSetSaveWaitHook(
        [](std::chrono::milliseconds waited) { return waited < std::chrono::milliseconds(qvtest::kWaitBoundMs); });
    const std::string sorry = "Sorry, could not save the file \"" + path + "\".\nYou cancelled the save while "
                              "another save of \"" + path + "\" was under way: the file was left as it was.";
    int records = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FinishRun(doc, ++records);
        const std::string before = qvtest::ReadFile(path);
        // What the save writes, whole.
        wxMemoryOutputStream written;
        ASSERT_TRUE(doc->WriteData(written));
        const std::string whole(static_cast<const char*>(written.GetOutputStreamBuffer()->GetBufferStart()),
                                size_t(written.GetLength()));
        int other = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        struct flock lock{};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        ASSERT_EQ(::fcntl(other, F_OFD_SETLK, &lock), 0);
        wxString shown;
        int paintsBefore = -1;
        bool ended = false;
        {
            qvtest::CtestWaitTap tap([&] {
                wxDialog* window = wait.GetWindow();
                if (ended || !window || !window->IsActive())
                    return;
                // The frame is painted by the wait's own turns.
                if (paintsBefore < 0) {
                    paintsBefore = paints;
                    content.Refresh();
                    return;
                }
                if (paints == paintsBefore)
                    return;
                ended = true;
                if (auto* text = dynamic_cast<wxStaticText*>(window->FindWindow(wxID_STATIC)))
                    shown = text->GetLabel();
                if (c.ending == CANCEL_CLICKED) {
                    EXPECT_FALSE(qvtest::SaveScreenshot(window, "save-waiting").empty());
                }
                wxWindow* cancel = window->FindWindow(wxID_CANCEL);
                ASSERT_NE(cancel, nullptr);
                switch (c.ending) {
                case CANCEL_CLICKED: {
                    wxUIActionSimulator mouse;
                    const wxRect rect = cancel->GetScreenRect();
                    mouse.MouseMove(rect.GetPosition() + rect.GetSize() / 2);
                    mouse.MouseClick();
                    break;
                }
                case ESCAPE_PRESSED: wxUIActionSimulator().Char(WXK_ESCAPE); break;
                case OTHER_SAVE_ENDS:
                    ::close(other);
                    other = -1;
                    break;
                }
            });
            Command(wxID_SAVE);
            EXPECT_EQ(tap.Waits(), 1);
        }
        if (other >= 0)
            ::close(other);
        EXPECT_TRUE(ended) << "the wait showed its window";
        EXPECT_EQ(shown, "Waiting for another save of \"" + path + "\" to end...");
        EXPECT_EQ(wait.GetWindow(), nullptr);
        wxArrayString files;
        wxDir::GetAllFiles(m_dir, &files);
        EXPECT_EQ(files.size(), 1u);
        if (c.ending == OTHER_SAVE_ENDS) {
            EXPECT_FALSE(doc->IsModified());
            EXPECT_TRUE(m_boxes->m_calls.empty());
            EXPECT_TRUE(qvtest::ReadFile(path) == whole);
            continue;
        }
        EXPECT_TRUE(doc->IsModified());
        EXPECT_TRUE(doc->m_doc.m_unsavedData);
        EXPECT_TRUE(qvtest::ReadFile(path) == before);
        ASSERT_EQ(m_boxes->m_calls.size(), 1u);
        EXPECT_EQ(m_boxes->m_calls[0].kind, zxBOX_ERROR);
        EXPECT_EQ(m_boxes->m_calls[0].text, sorry);
        m_boxes->m_calls.clear();
        // Nothing else holds it now: the next save saves.
        Command(wxID_SAVE);
        EXPECT_FALSE(doc->IsModified());
        EXPECT_TRUE(m_boxes->m_calls.empty());
        EXPECT_TRUE(qvtest::ReadFile(path) != before);
    }
    appSetSaveWaitHook({});
    content.Unbind(wxEVT_PAINT, painted);
}

// A title with a character that has no UTF-8 form cannot be saved: the save
// fails as any other, rather than leaving the title line out of the file.
TEST_F(AppDocument, ASaveThatCannotWriteALineFails)
{
    CgumDoc* doc = Doc();
    FinishRun(doc, 3);
    m_choice = m_dir + "/cooling.qvd";
    ASSERT_TRUE(doc->SaveAs());
    const std::string before = qvtest::ReadFile(m_choice.ToStdString());
    ASSERT_FALSE(before.empty());

    const wchar_t title[] = {L'T', wchar_t(0xDC00), 0};
    doc->m_doc.m_title = title;
    doc->m_doc.m_unsavedData = true;
    EXPECT_FALSE(doc->Save());
    EXPECT_EQ(qvtest::ReadFile(m_choice.ToStdString()), before);
    EXPECT_TRUE(doc->IsModified());
    ASSERT_EQ(m_boxes->m_calls.size(), 1u);
    EXPECT_EQ(m_boxes->m_calls[0].kind, zxBOX_ERROR);
    EXPECT_NE(m_boxes->m_calls[0].text.Find("could not save"), wxNOT_FOUND);
}

TEST_F(AppDocument, ClosingWithUnsavedReadingsAsksFirst)
{
    CgumDoc* doc = Doc();
    FinishRun(doc, 4);
    m_boxes->AnswerCancel();
    Command(wxID_NEW);
    ASSERT_EQ(m_boxes->m_calls.size(), 1u);
    EXPECT_EQ(m_boxes->m_calls[0].kind, zxBOX_QUESTION_CANCEL);
    EXPECT_EQ(Doc(), doc); // kept, with its readings
    EXPECT_EQ(doc->m_doc.m_data.m_records, 4);
    EXPECT_TRUE(doc->IsTimerRunning());

    m_boxes->AnswerCancel();
    m_app->m_frame->Close(false); // the window asks the same, and stays
    qvtest::HandlePending();
    ASSERT_NE(m_app->m_frame, nullptr);
    EXPECT_EQ(m_boxes->m_calls.size(), 2u);

    m_boxes->AnswerNo();
    Command(wxID_NEW);
    EXPECT_EQ(m_boxes->m_calls.size(), 3u);
    ASSERT_NE(Doc(), nullptr);
    EXPECT_EQ(Doc()->m_doc.m_data.m_records, 0);
    EXPECT_EQ(Doc()->m_doc.m_state, DOC_STATE_READY);
}

TEST_F(AppDocument, FailedReadLeavesTheOpenDocument)
{
    const std::string path = m_dir + "/broken.qvd";
    qvtest::WriteFile(path, "not a data file\n");
    CgumDoc* before = Doc();
    ASSERT_NE(before, nullptr);
    auto* log = new RecordingLog;
    wxLog* old = wxLog::SetActiveTarget(log);
    wxDocument* opened = m_manager->CreateDocument(path, wxDOC_SILENT);
    wxLog::SetActiveTarget(old);
    EXPECT_EQ(opened, nullptr);
    // The open document stays; the program's own box says why.
    EXPECT_EQ(Doc(), before);
    EXPECT_TRUE(log->m_texts.empty());
    delete log;
    ASSERT_EQ(m_boxes->m_calls.size(), 1u);
    EXPECT_TRUE(m_boxes->m_calls[0].text.StartsWith("Sorry, could not open this file."));
    EXPECT_NE(m_boxes->m_calls[0].text.Find("%%Identifier"), wxNOT_FOUND);
}

// The remembered folder follows Save As into another folder only; a
// document saved before starts the chooser in its own folder.
TEST_F(AppDocument, SaveAsRemembersTheFolder)
{
    CgumDoc* doc = Doc();
    FinishRun(doc, 2);
    const std::string other = qvtest::MakeTempDir("other");
    m_choice = m_dir + "/a.qvd";
    ASSERT_TRUE(doc->SaveAs());
    EXPECT_EQ(m_manager->GetLastDirectory(), m_dir);

    m_manager->SetLastDirectory(other);
    m_choice = m_dir + "/b.qvd";
    ASSERT_TRUE(doc->SaveAs());
    EXPECT_TRUE(m_asked.back().StartsWith("Save as|" + m_dir + "|a.qvd")) << m_asked.back();
    EXPECT_EQ(m_manager->GetLastDirectory(), other); // same folder: unchanged

    m_choice = other + "/c.qvd";
    ASSERT_TRUE(doc->SaveAs());
    EXPECT_EQ(m_manager->GetLastDirectory(), other);
    EXPECT_EQ(doc->GetTitle(), "c.qvd");

    // After a fetch the document is named, in its folder, with the own extension.
    doc->SetDocumentFilename("Fetched 3");
    EXPECT_EQ(doc->GetFilename(), other + "/Fetched 3.qvd");
    EXPECT_EQ(doc->GetTitle(), "Fetched 3");
}

namespace {

using qvtest::Nobody;

// Runs the body as an ordinary user (qvtest::AsOrdinaryUser). The child
// shares this process's connection to the display; it is pointed at nowhere
// there, so that nothing the child does reaches the display.
std::string AsOrdinaryUser(const std::function<std::string()>& body, const std::vector<gid_t>& groups = {},
                           const std::function<void()>& inChild = {})
{
    if (::geteuid() != 0)
        return body();
    const int display = ConnectionNumber(wxGetX11Display());
    // The busy cursor that saving shows is made on first use, by asking the
    // display: made here, the child finds it made.
    if (!wxHOURGLASS_CURSOR->IsOk())
        return "no busy cursor";
    return qvtest::AsOrdinaryUser(body, groups, [display, inChild] {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, display);
        if (inChild)
            inChild();
    });
}

// A saved run, opened again: the document bears its file's name, and Save
// As chooses among the own data files.
class SavedRun : public qvtest::CdocCommandsTest
{
protected:
    SavedRun()
    {
        m_templ = new wxDocTemplate(&m_manager, "Quorvanti Data", "*.qvd", wxString(), "qvd", "Quorvanti Data",
                                    "Quorvanti View", CLASSINFO(CgumDoc), nullptr, wxTEMPLATE_VISIBLE);
        m_doc->SetDocumentTemplate(m_templ);
        gumSetSaveFileHook([this](const wxString&, const wxString&, const wxString&) {
            if (m_choices.empty())
                return wxString();
            const wxString choice = m_choices.front();
            m_choices.pop_front();
            return choice;
        });
        Add('T').m_name = "Time";
        Add('M').m_name = "Height";
        Records(3);
        Doc().SetState(DOC_STATE_STOPPED);
        // Somewhere an ordinary user can reach.
        char pattern[] = "/tmp/quorvanti-saved-XXXXXX";
        if (const char* made = ::mkdtemp(pattern))
            m_root = made;
        ::chmod(m_root.c_str(), 0755);
        GiveToTheUser(m_root);
    }

    ~SavedRun() override
    {
        gumSetSaveFileHook(nullptr);
        m_doc->SetDocumentTemplate(nullptr); // the manager frees it
        namespace fs = std::filesystem;
        std::error_code ignored;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_root, ignored))
            if (entry.is_directory(ignored))
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_root, ignored);
    }

    // The superuser makes the file or folder the ordinary user's own.
    void GiveToTheUser(const std::string& path)
    {
        uid_t uid = 0;
        gid_t gid = 0;
        if (::geteuid() == 0 && Nobody(uid, gid)) {
            ASSERT_EQ(::chown(path.c_str(), uid, gid), 0) << path;
        }
    }

    // No file history: the toolkit hands it to the desktop's list of recent
    // files, which is not the child's to write.
    wxDocManager m_manager{0, false};
    wxDocTemplate* m_templ = nullptr;
    std::string m_root;
    std::deque<wxString> m_choices;
};

std::string BoxesText(const std::vector<CzxBoxCall>& calls)
{
    std::string text;
    for (const CzxBoxCall& call : calls) {
        wxString line = call.text;
        line.Replace("\n", " | ");
        text += std::string(call.kind == zxBOX_ERROR ? "error: " : "ask: ") + line.utf8_string() + "\n";
    }
    return text;
}

using qvtest::ListOf;
using qvtest::SetList;

} // namespace

// Save and export onto a file the user may not write fail as onto any file
// that cannot be written: the file stays as it was, no temporary file is
// left, the failure is told with its cause and the changes stay unsaved. Save As to another
// name then saves them, and a Save As that fails leaves the document its
// name.
TEST_F(SavedRun, AFileTheUserMayNotWriteIsLeftAsItWas)
{
    ASSERT_FALSE(m_root.empty());
    const struct
    {
        const char* name;
        mode_t fileMode;
        mode_t folderMode;
        bool replaced;
        const char* cause; // of a failure: the file's or the folder's
    } cases[] = {
        {"writable", 0644, 0755, true, ""},
        {"read-only", 0444, 0755, false, "file"},
        {"locked-folder", 0644, 0555, false, "folder"},
    };
    for (const auto& c : cases) {
        const std::string folder = m_root + "/" + c.name;
        const std::string run = folder + "/run.qvd";
        const std::string table = folder + "/run.csv";
        const std::string other = m_root + "/" + c.name + "-copy.qvd";
        for (const std::string& file : {run, table}) {
            qvtest::WriteFile(file, "old");
            ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
            GiveToTheUser(file);
        }
        GiveToTheUser(folder);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        m_doc->SetFilename(run);
        m_doc->SetDocumentSaved(true);
        m_doc->Modify(false);

        const std::string report = AsOrdinaryUser([&] {
            Fields().GetAt(1)->m_name = "Depth";
            m_doc->Modify(true);
            const bool saved = m_doc->Save();
            const bool modified = m_doc->IsModified();
            m_choices = {table};
            m_boxes.AnswerYes(); // replace it
            const bool exported = m_doc->ExportFile(DOC_FORMAT_CSV);
            m_choices = {other};
            const bool savedAs = m_doc->SaveAs();
            char line[200];
            std::snprintf(line, sizeof line, "save %d, modified %d; export %d; save as %d, modified %d, %s\n", saved,
                          modified, exported, savedAs, m_doc->IsModified(),
                          m_doc->GetFilename() == other ? "renamed" : "not renamed");
            std::string text = line + BoxesText(m_boxes.m_calls);
            m_boxes.m_calls.clear();
            // Save As back onto the file: where it fails, the document
            // keeps the name of the file that holds it.
            m_doc->Modify(true);
            m_choices = {run};
            m_boxes.AnswerYes(); // replace it
            const bool back = m_doc->SaveAs();
            const wxString name = m_doc->GetFilename();
            std::snprintf(line, sizeof line, "save as back %d, modified %d, named %s, titled %s\n", back,
                          m_doc->IsModified(), name == run ? "run" : name == other ? "copy" : "else",
                          m_doc->GetTitle().utf8_string().c_str());
            text += line + BoxesText(m_boxes.m_calls);
            m_boxes.m_calls.clear();
            return text;
        });

        const std::string ask = "ask: File 'run.csv' already exists. | Do you want to replace it?\n";
        const std::string askRun = "ask: File 'run.qvd' already exists. | Do you want to replace it?\n";
        const std::string copyTitle = std::string(c.name) + "-copy.qvd";
        auto because = [&](const std::string& file) {
            return std::string(c.cause) == "folder"
                       ? " | You do not have permission to write in the folder \"" + folder + "\".\n"
                       : " | You do not have permission to change the file \"" + file + "\".\n";
        };
        const std::string expected =
            c.replaced ? "save 1, modified 0; export 1; save as 1, modified 0, renamed\n" + ask +
                             "save as back 1, modified 0, named run, titled run.qvd\n" + askRun
                       : "save 0, modified 1; export 0; save as 1, modified 0, renamed\n"
                         "error: Sorry, could not save the file \"" + run + "\"." + because(run) + ask +
                             "error: Sorry, could not save this file." + because(table) +
                             "save as back 0, modified 1, named copy, titled " + copyTitle + "\n" + askRun +
                             "error: Sorry, could not save the file \"" + run + "\"." + because(run);
        EXPECT_EQ(report, expected) << c.name;
        for (const std::string& file : {run, table}) {
            const std::string text = qvtest::ReadFile(file);
            EXPECT_EQ(text != "old", c.replaced) << file;
            EXPECT_EQ(text.find("Depth") != std::string::npos, c.replaced) << file;
            struct stat status{};
            ASSERT_EQ(::stat(file.c_str(), &status), 0) << file;
            EXPECT_EQ(status.st_mode & 07777, c.fileMode) << file;
        }
        wxArrayString files;
        wxDir::GetAllFiles(folder, &files);
        EXPECT_EQ(files.size(), 2u) << c.name; // no temporary file left
        EXPECT_NE(qvtest::ReadFile(other).find("Depth"), std::string::npos) << c.name;
    }
}

// A save that fails for its disk or a link says so: a disk that is full or
// can only be read, mounted for the user alone, and another user's link in a
// shared folder (as /tmp, or a class's folder its group may write), to a file
// of the user's or to the folder it is in, which stays as it was. No
// temporary file is left.
TEST_F(SavedRun, AFailedSaveSaysWhy)
{
    QV_SKIP_UNLESS_SUPERUSER("to mount a disk and make another user's link");
    ASSERT_FALSE(m_root.empty());
    const std::string disk = m_root + "/disk";
    const std::string home = m_root + "/home";
    const std::string shared = m_root + "/shared";
    const std::string notes = home + "/notes.txt";
    const std::string link = shared + "/results.qvd";
    const std::string folderLink = shared + "/evil";
    const std::string classFolder = m_root + "/class";
    const std::string classLink = classFolder + "/results.qvd";
    const std::string classFolderLink = classFolder + "/p1";
    for (const std::string& folder : {disk, home, shared, classFolder})
        std::filesystem::create_directories(folder);
    GiveToTheUser(home);
    qvtest::WriteFile(notes, "notes");
    GiveToTheUser(notes);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(::symlink(notes.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), 64105, 64105), 0);
    ASSERT_EQ(::symlink(home.c_str(), folderLink.c_str()), 0);
    ASSERT_EQ(::lchown(folderLink.c_str(), 64105, 64105), 0);
    uid_t nobody = 0;
    gid_t nobodyGroup = 0;
    ASSERT_TRUE(Nobody(nobody, nobodyGroup));
    // The class's folder: the superuser's, its group's to write.
    ASSERT_EQ(::chown(classFolder.c_str(), 0, 64102), 0);
    ASSERT_EQ(::chmod(classFolder.c_str(), 02775), 0);
    ASSERT_EQ(::symlink(notes.c_str(), classLink.c_str()), 0);
    ASSERT_EQ(::lchown(classLink.c_str(), 64105, 64102), 0);
    ASSERT_EQ(::symlink(home.c_str(), classFolderLink.c_str()), 0);
    ASSERT_EQ(::lchown(classFolderLink.c_str(), 64105, 64102), 0);
    const struct
    {
        const char* name;
        std::string file;
        bool mounted; // a small disk on disk/
        unsigned long flags;
        bool fill;
        std::string reason;
        std::string folder; // where the temporary file would be
        size_t left;
    } cases[] = {
        {"full", disk + "/run.qvd", true, 0, true, "The disk is full.", disk, 1},
        {"read-only", disk + "/run.qvd", true, MS_RDONLY, false,
         "The folder \"" + disk + "\" is on a disk that can only be read.", disk, 0},
        {"link", link, false, 0, false,
         "\"" + link + "\" is a symbolic link of another user in a shared folder, which is not followed.", home, 1},
        {"folder link", folderLink + "/notes.txt", false, 0, false,
         "\"" + folderLink + "\" is a symbolic link of another user in a shared folder, which is not followed.", home,
         1},
        {"class link", classLink, false, 0, false,
         "\"" + classLink + "\" is a symbolic link of another user in a shared folder, which is not followed.", home, 1},
        {"class folder link", classFolderLink + "/notes.txt", false, 0, false,
         "\"" + classFolderLink + "\" is a symbolic link of another user in a shared folder, which is not followed.",
         home, 1},
    };
    std::string unmounted;
    for (const auto& c : cases) {
        m_doc->SetFilename(c.file);
        m_doc->SetDocumentSaved(true);
        m_doc->Modify(false);
        // In the child alone, gone with it: a small disk, filled to its end.
        auto mountDisk = [&] {
            if (!c.mounted || ::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", disk.c_str(), "tmpfs", c.flags, "size=64k,mode=0777") != 0)
                return;
            const int filler = ::open((disk + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
            const std::string block(4096, 'x');
            while (c.fill && ::write(filler, block.data(), block.size()) > 0) {
            }
            ::close(filler);
        };
        const std::string report = AsOrdinaryUser(
            [&] {
                struct stat folder{};
                struct stat above{};
                if (c.mounted && (::stat(disk.c_str(), &folder) != 0 || ::stat(m_root.c_str(), &above) != 0 ||
                                folder.st_dev == above.st_dev))
                    return std::string("no disk");
                Fields().GetAt(1)->m_name = "Depth";
                m_doc->Modify(true);
                const bool saved = m_doc->Save();
                wxArrayString files;
                wxDir::GetAllFiles(c.folder, &files);
                return std::string(saved ? "saved" : "not saved") + (m_doc->IsModified() ? ", modified" : "") +
                       ", " + std::to_string(files.size()) + " left\n" + BoxesText(m_boxes.m_calls);
            },
            {nobodyGroup, 64102}, mountDisk); // a pupil of the class
        if (report == "no disk") {
            unmounted += std::string(" ") + c.name;
            continue;
        }
        EXPECT_EQ(report, "not saved, modified, " + std::to_string(c.left) +
                              " left\nerror: Sorry, could not save the file \"" + c.file + "\". | " + c.reason + "\n")
            << c.name;
    }
    EXPECT_EQ(qvtest::ReadFile(notes), "notes");
    if (!unmounted.empty())
        GTEST_SKIP() << "no disk could be mounted for:" << unmounted;
}

// A save over the document's own file asks first where the file on the disk
// is not the one the document was opened from or last saved to: written in
// its place (by another program, to the same size, a moment later), or
// replaced (by another pupil's save). No keeps it and the document modified,
// Yes replaces it, and the next save asks no more. A file deleted meanwhile
// is written, and Save As to another name asks only whether to replace that.
TEST_F(SavedRun, ASaveOverAFileChangedOnTheDiskAsksFirst)
{
    ASSERT_FALSE(m_root.empty());
    const std::string run = m_root + "/run.qvd";
    const std::string other = m_root + "/other.qvd";
    enum Change
    {
        NONE,
        WRITTEN,    // other bytes into the same file
        SAME_SIZE,  // the same size, a nanosecond later
        REPLACED,   // a new file renamed over it, a second later
        DELETED,
        OPENED,     // written, then opened again: the one seen
        SAVED_AS,   // written, then Save As another, existing name
    };
    const std::string changedText = "ask: File 'run.qvd' has been changed on the disk since it was opened or last "
                                    "saved. | Do you want to replace it?\n";
    const struct
    {
        const char* name;
        Change change;
        bool replace; // the answer
        bool saved;
        std::string asked;
    } cases[] = {
        {"unchanged", NONE, false, true, ""},
        {"written, kept", WRITTEN, false, false, changedText},
        {"written, replaced", WRITTEN, true, true, changedText},
        {"same size", SAME_SIZE, false, false, changedText},
        {"replaced", REPLACED, false, false, changedText},
        {"deleted", DELETED, false, true, ""},
        {"opened", OPENED, false, true, ""},
        {"saved as", SAVED_AS, true, true, "ask: File 'other.qvd' already exists. | Do you want to replace it?\n"},
    };
    for (const auto& c : cases) {
        // Gone: written afresh, whatever the case before left.
        std::filesystem::remove(run);
        std::filesystem::remove(other);
        m_doc->SetFilename(run);
        m_doc->SetDocumentSaved(true);
        Fields().GetAt(1)->m_name = "Depth";
        m_doc->Modify(true);
        ASSERT_TRUE(m_doc->Save()) << c.name;
        const std::string ours = qvtest::ReadFile(run);
        std::string theirs = ours;
        theirs.replace(theirs.find("Depth"), 5, "Width");
        struct stat before{};
        ASSERT_EQ(::stat(run.c_str(), &before), 0);
        switch (c.change) {
        case NONE: break;
        case WRITTEN: qvtest::WriteFile(run, theirs + "more"); break;
        case SAME_SIZE: {
            qvtest::WriteFile(run, theirs);
            timespec times[2] = {before.st_atim, before.st_mtim};
            if (++times[1].tv_nsec == 1000000000) {
                times[1].tv_nsec = 0;
                ++times[1].tv_sec;
            }
            ASSERT_EQ(::utimensat(AT_FDCWD, run.c_str(), times, 0), 0);
            break;
        }
        case REPLACED: {
            // A second later: a disk that keeps times to a few milliseconds
            // could give it the same time as the save just before.
            qvtest::WriteFile(run + ".new", theirs);
            timespec times[2] = {before.st_atim, before.st_mtim};
            ++times[1].tv_sec;
            ASSERT_EQ(::utimensat(AT_FDCWD, (run + ".new").c_str(), times, 0), 0);
            std::filesystem::rename(run + ".new", run);
            break;
        }
        case DELETED: std::filesystem::remove(run); break;
        case OPENED:
            qvtest::WriteFile(run, theirs);
            ASSERT_TRUE(m_doc->OnOpenDocument(run)) << c.name;
            break;
        case SAVED_AS:
            qvtest::WriteFile(run, theirs);
            qvtest::WriteFile(other, "old");
            m_choices = {other};
            break;
        }
        const std::string onDisk = qvtest::ReadFile(run);
        Fields().GetAt(1)->m_name = "Height";
        m_doc->Modify(true);
        if (c.replace)
            m_boxes.AnswerYes();
        const bool saved = c.change == SAVED_AS ? m_doc->SaveAs() : m_doc->Save();
        EXPECT_EQ(saved, c.saved) << c.name;
        EXPECT_EQ(m_doc->IsModified(), !c.saved) << c.name;
        EXPECT_EQ(BoxesText(m_boxes.m_calls), c.asked) << c.name;
        m_boxes.m_calls.clear();
        const std::string path = c.change == SAVED_AS ? other : run;
        const std::string after = qvtest::ReadFile(path);
        EXPECT_EQ(after.find("Height") != std::string::npos, c.saved) << c.name;
        if (!c.saved) {
            EXPECT_TRUE(after == onDisk) << c.name; // kept as found
        }
        // What comes next still works: the document's file is the one seen.
        Fields().GetAt(1)->m_name = "Length";
        m_doc->Modify(true);
        EXPECT_EQ(m_doc->Save(), c.saved) << c.name;
        EXPECT_EQ(BoxesText(m_boxes.m_calls), c.saved ? "" : c.asked) << c.name;
        m_boxes.m_calls.clear();
        if (c.saved) {
            EXPECT_NE(qvtest::ReadFile(path).find("Length"), std::string::npos) << c.name;
        }
    }
}

// In a folder only an entry's owner may remove from, a save over another
// user's file is refused before anything is made there: the folder sees no
// new file at all, not even one removed again. The user's own file there is
// saved, through a new file.
TEST_F(SavedRun, ASaveOverAnotherUsersFileInAStickyFolderMakesNothing)
{
    QV_SKIP_UNLESS_SUPERUSER("to make another user's file");
    ASSERT_FALSE(m_root.empty());
    uid_t user = 0;
    gid_t group = 0;
    ASSERT_TRUE(Nobody(user, group));
    const struct
    {
        const char* name;
        uid_t owner;
        std::string report;
    } cases[] = {
        {"theirs", 64105, "made 0; not saved, modified\nerror: Sorry, could not save the file \"%s\". | The "
                          "folder \"%d\" lets only a file's owner replace it, and \"%s\" is another user's.\n"},
        {"mine", user, "made 1; saved\n"},
    };
    for (const auto& c : cases) {
        const std::string folder = m_root + "/" + c.name;
        std::filesystem::create_directories(folder);
        ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
        const std::string run = folder + "/run.qvd";
        qvtest::WriteFile(run, "old");
        ASSERT_EQ(::chown(run.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(run.c_str(), 0666), 0); // anyone may write it
        m_doc->SetFilename(run);
        m_doc->SetDocumentSaved(true);
        m_doc->Modify(false);
        // Every file made in the folder, seen here, whoever made it.
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_CREATE), 0);
        const std::string report = AsOrdinaryUser([&] {
            Fields().GetAt(1)->m_name = "Depth";
            m_doc->Modify(true);
            const bool saved = m_doc->Save();
            return std::string(saved ? "saved" : "not saved") + (m_doc->IsModified() ? ", modified\n" : "\n") +
                   BoxesText(m_boxes.m_calls);
        });
        int made = 0;
        alignas(inotify_event) char events[4096];
        for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;)
            for (ssize_t at = 0; at < n; ++made)
                at += ssize_t(sizeof(inotify_event) + reinterpret_cast<const inotify_event*>(events + at)->len);
        ::close(watch);
        std::string expected = c.report;
        for (size_t at; (at = expected.find("%s")) != std::string::npos;)
            expected.replace(at, 2, run);
        if (const size_t at = expected.find("%d"); at != std::string::npos)
            expected.replace(at, 2, folder);
        EXPECT_EQ("made " + std::to_string(made) + "; " + report, expected) << c.name;
        EXPECT_EQ(qvtest::ReadFile(run) == "old", c.owner != user) << c.name;
    }
}

// A file's access control list stays over a save, so that no one gains or
// loses access: the teacher's entry keeps its own, the class's mask its bits.
// Where the list cannot be given to the new file (the disk or quota full),
// the new file is left to its owner alone, and the save says so.
TEST_F(SavedRun, AnAccessListThatCannotBeKeptLeavesTheFileToItsOwner)
{
    ASSERT_FALSE(m_root.empty());
    const std::string list = "u::rw-,u:64105:rw-,g::r--,m::rw-,o::r--";
    const struct
    {
        const char* name;
        int setError; // 0: the list is set
        mode_t modeAfter;
        const char* listAfter;
        std::string told;
    } cases[] = {
        {"kept", 0, 0664, list.c_str(), ""},
        {"not-kept", EDQUOT, 0600, "",
         "ask: The access control list of \"%s\" could not be kept: only its owner may now use the file.\n"},
    };
    for (const auto& c : cases) {
        const std::string run = m_root + "/" + c.name + ".qvd";
        qvtest::WriteFile(run, "old");
        std::string refused;
        if (!SetList(run, list, refused))
            GTEST_SKIP() << refused;
        m_doc->SetFilename(run);
        m_doc->SetDocumentSaved(true);
        if (c.setError)
            appSetAccessListHook([&](int, const std::string&) { return errno = c.setError, -1; });
        Fields().GetAt(1)->m_name = "Depth";
        m_doc->Modify(true);
        const bool saved = m_doc->Save();
        appSetAccessListHook({});
        EXPECT_TRUE(saved) << c.name;
        EXPECT_FALSE(m_doc->IsModified()) << c.name;
        EXPECT_NE(qvtest::ReadFile(run).find("Depth"), std::string::npos) << c.name;
        struct stat status{};
        ASSERT_EQ(::stat(run.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, c.modeAfter) << c.name;
        EXPECT_EQ(ListOf(run), c.listAfter) << c.name;
        std::string told = c.told;
        if (const size_t at = told.find("%s"); at != std::string::npos)
            told.replace(at, 2, run);
        EXPECT_EQ(BoxesText(m_boxes.m_calls), told) << c.name;
        m_boxes.m_calls.clear();
    }
}

// A save replaces the file the name leads to, as the user found it: a file
// of a class's group stays the class's, a group the user may not give a new
// file keeps its access (the file is written in place), a set-user-ID or
// set-group-ID bit is not kept, and a symbolic link stays a link to the file
// that gets the data. An access control list stays as it was (its mask
// stands in the group's bits). A second save does so again.
TEST_F(SavedRun, ASaveKeepsTheGroupTheModeAndTheLink)
{
    QV_SKIP_UNLESS_SUPERUSER("to make a user of two groups");
    ASSERT_FALSE(m_root.empty());
    // The user's own group first, then the class's; no one is in the third.
    const gid_t own = 64101;
    const gid_t classGroup = 64102;
    const gid_t foreign = 64103;
    uid_t user = 0;
    gid_t unused = 0;
    ASSERT_TRUE(Nobody(user, unused));
    const struct
    {
        const char* name;
        bool linked; // the document is named by a link to run.qvd
        gid_t group;
        mode_t mode;
        mode_t modeAfter;
        const char* list; // none when empty
        const char* listAfter;
    } cases[] = {
        {"class", false, classGroup, 0640, 0640, "", ""},
        {"foreign", false, foreign, 0660, 0660, "", ""},
        {"linked", true, classGroup, 0640, 0640, "", ""},
        {"set-ids", false, classGroup, 06750, 0750, "", ""},
        {"listed", false, classGroup, 0600, 0660, "u::rw-,u:64105:rw-,g::---,m::rw-,o::---",
         "u::rw-,u:64105:rw-,g::---,m::rw-,o::---"},
        {"listed-linked", true, classGroup, 0640, 0640, "u::rw-,g::r--,g:64103:r--,m::r--,o::---",
         "u::rw-,g::r--,g:64103:r--,m::r--,o::---"},
        {"listed-foreign", false, foreign, 0600, 0660, "u::rw-,u:64105:rw-,g::r--,m::rw-,o::---",
         "u::rw-,u:64105:rw-,g::r--,m::rw-,o::---"},
    };
    std::string refused;
    for (const auto& c : cases) {
        const std::string folder = m_root + "/" + c.name;
        const std::string run = folder + "/run.qvd";
        const std::string name = c.linked ? m_root + "/" + c.name + ".qvd" : run;
        qvtest::WriteFile(run, "old");
        ASSERT_EQ(::chown(run.c_str(), user, c.group), 0);
        ASSERT_EQ(::chmod(run.c_str(), c.mode), 0);
        if (*c.list && !SetList(run, c.list, refused))
            continue;
        GiveToTheUser(folder);
        if (c.linked) {
            ASSERT_EQ(::symlink((std::string(c.name) + "/run.qvd").c_str(), name.c_str()), 0);
        }
        m_doc->SetFilename(name);
        m_doc->SetDocumentSaved(true);
        m_doc->Modify(false);

        for (const char* channel : {"Depth", "Width"}) {
            const std::string report = AsOrdinaryUser(
                [&] {
                    Fields().GetAt(1)->m_name = channel;
                    m_doc->Modify(true);
                    const bool saved = m_doc->Save();
                    return std::string(saved ? "saved" : "not saved") + (m_doc->IsModified() ? ", modified" : "") +
                           (m_doc->GetFilename() == name ? "\n" : ", renamed\n") + BoxesText(m_boxes.m_calls);
                },
                {own, classGroup});
            EXPECT_EQ(report, "saved\n") << c.name << " " << channel;
            EXPECT_NE(qvtest::ReadFile(run).find(channel), std::string::npos) << c.name << " " << channel;
            struct stat status{};
            ASSERT_EQ(::stat(run.c_str(), &status), 0) << c.name;
            EXPECT_EQ(status.st_mode & 07777, c.modeAfter) << c.name << " " << channel;
            EXPECT_EQ(status.st_uid, user) << c.name << " " << channel;
            EXPECT_EQ(status.st_gid, c.group) << c.name << " " << channel;
            ASSERT_EQ(::lstat(name.c_str(), &status), 0) << c.name;
            EXPECT_EQ(S_ISLNK(status.st_mode), c.linked) << c.name << " " << channel;
            EXPECT_EQ(ListOf(run), c.listAfter) << c.name << " " << channel;
            wxArrayString files;
            wxDir::GetAllFiles(folder, &files);
            EXPECT_EQ(files.size(), 1u) << c.name << " " << channel; // no temporary file left
        }
    }
    if (!refused.empty())
        GTEST_SKIP() << refused;
}
