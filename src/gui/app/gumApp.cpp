/*
 * Starts the program, brings it down, and filters the events that reach it in between. OnInit
 * builds in dependency order: wait presenter, single-instance check, locale, command line,
 * options, configuration, logger threads, document manager and frame. A step that fails there goes
 * through EndFailedStart, while a normal end goes through OnExit, which saves the file history
 * before it frees anything. While running, FilterEvent passes an event through the click guard,
 * the wait presenter and the key handling in turn. The document's m_startUnderWay flag ties the
 * parts together: it decides which presses are let through a wait and which state the tool bars
 * show.
 */
#include "app/gumApp.h"

#include "app/barSide.h"
#include "app/gumDisplayLost.h"
#include "app/gumDocManager.h"
#include "app/gumFrame.h"
#include "app/gumHelpController.h"
#include "app/gumHtmlFilter.h"
#include "common/gumHelpers.h"
#include "common/gumIds.h"
#include "app/gumTestHooks.h"
#include "app/gumWin.h"
#include "app/gumWaitPresenter.h"
#include "dialogs/gudBTChooser.h"
#include "docview/gumDoc.h"
#include "transport/zxBTDevice.h"
#include "transport/zxBluezBtle.h"
#include "transport/zxBtle.h"
#include "transport/zxMessageBox.h"
#include "transport/zxThread.h"
#include "views/gumView.h"

#include <wx/button.h>
#include <wx/cmdline.h>
#include <wx/config.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/fileconf.h>
#include <wx/fs_arc.h>
#include <wx/html/helpctrl.h>
#include <wx/html/htmlwin.h>
#include <wx/log.h>
#include <wx/msgout.h>
#include <wx/settings.h>
#include <wx/snglinst.h>
#include <wx/stdpaths.h>
#include <wx/apptrait.h>
#include <wx/utils.h>

// Defines wxGetApp() and the function that creates the application object, but no main().
wxIMPLEMENT_APP_NO_MAIN(CgumApp);

namespace {

struct TemplateRow
{
    const char* description;
    const char* filter;
    const char* extension;
    bool visible;
};

// The row count must equal the size of CgumApp::m_templates, as OnInit walks that array and
// indexes this one with the same number. The first and third rows differ only in visibility, and
// the first is the only visible one.
const TemplateRow kTemplates[6] = {
    {"Quorvanti Data", "*.qvd", "qvd", true},
    {"Data files", "*.qvd;*.obd;*.sid", "qvd;obd;sid", false},
    {"Quorvanti Data", "*.qvd", "qvd", false},
    {"Quorvanti Template", "*.qvt", "qvt", false},
    {"Ombex Bench Data", "*.obd", "obd", false},
    {"Software Independent Data", "*.sid", "sid", false},
};

// With the simulated logger, a simulated Bluetooth LE adapter stands in for
// the system's, powered on with two simulated loggers in range.
void gumSimulateBluetoothLoggers()
{
    CzxBtleAdapter& adapter = CzxBtleManager::Shared().UseSimulated();
    adapter.SetState(BTLE_STATE_POWERED_ON);
    adapter.AddInRange({"5A1E0001-7C3E-4A1D-9E85-3D6B20C4F9A1", "Kestilon SIM-1"});
    adapter.AddInRange({"5A1E0002-7C3E-4A1D-9E85-3D6B20C4F9A1", "Tundrane 2 SIM-2"});
}

} // namespace

CgumApp::CgumApp() = default;

CgumApp::~CgumApp()
{
    // The presenter was registered as a raw pointer, and the member is freed after this body, so
    // the registration has to go first.
    if (m_waitPresenter)
        zxSetWaitPresenter(nullptr);
}

void CgumApp::OnInitCmdLine(wxCmdLineParser& parser)
{
    wxApp::OnInitCmdLine(parser);
    parser.AddLongSwitch("simulate", _("use the built-in simulated logger"));
}

bool CgumApp::OnCmdLineParsed(wxCmdLineParser& parser)
{
    // The switch can only turn simulation on. Its absence leaves m_simulate as it was.
    if (parser.FoundSwitch("simulate") == wxCMD_SWITCH_ON)
        m_simulate = true;
    return wxApp::OnCmdLineParsed(parser);
}

bool CgumApp::OnInit()
{
    gumInstallBoxPresenter();
    m_waitPresenter = std::make_unique<CgumWaitPresenter>();
    // A start that waits shows the run's buttons already: a press of them
    // is held for the run.
    m_waitPresenter->m_onBegin = [this] {
        // A wait can begin before the frame or its side bar exists, so each link is tested.
        if (m_frame && m_frame->m_content && m_frame->m_content->m_sideBar)
            m_frame->m_content->m_sideBar->UpdateIfChanged(false);
    };
    // The side bar's presses for the run, which the wait's window covers.
    m_waitPresenter->m_presses = [this] {
        // Lists command id and label in the bar's order, and stays empty unless the current
        // document has a start under way.
        std::vector<std::pair<int, wxString>> presses;
        const CdocDoc* doc = GetCurrentDocDoc();
        if (!doc || !doc->m_startUnderWay || !m_frame || !m_frame->m_content || !m_frame->m_content->m_sideBar)
            return presses;
        const wxToolBar& bar = *m_frame->m_content->m_sideBar;
        for (size_t i = 0; i < bar.GetToolsCount(); ++i) {
            const wxToolBarToolBase* tool = bar.GetToolByPos(int(i));
            const int id = tool->GetId();
            if (id == ID_START || id == ID_STOP || id == ID_STORE)
                presses.emplace_back(id, tool->GetLabel());
        }
        return presses;
    };
    m_waitPresenter->m_onPress = [this](int id) {
        if (!m_frame)
            return;
        // Handled at once, not posted. ProcessEvent runs FilterEvent first, where PassRunPress
        // answers -1 for Start, Stop and Store, so the command gets past the wait to its handler.
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(m_frame);
        m_frame->GetEventHandler()->ProcessEvent(command);
    };
    zxSetWaitPresenter(m_waitPresenter.get());
    CzxBTDevice::SetChooser(&gudChooseBTDevice);

    bool otherRunning = false;
    {
        wxLogNull quiet;
        // The user's id is part of the name, so two users on one machine don't block each other.
        const wxString name = wxString::Format("Quorvanti-%s", wxGetUserId());
        m_checker = new wxSingleInstanceChecker;
        // If the lock can't be created, the second test is skipped and the start goes on as if
        // alone.
        otherRunning = m_checker->Create(name) && m_checker->IsAnotherRunning();
    }
    // Comes before the box below and before the command line's help text, both of which are
    // translated. The result is not needed: with an unsupported language the program runs on with
    // its untranslated texts.
    OnInitLocale();
    if (otherRunning) {
        zxInfoBox(_("Quorvanti is already running"));
        EndFailedStart();
        return false;
    }
    // The base class parses the command line here, through OnInitCmdLine and OnCmdLineParsed, so
    // --simulate is known from this point. It returns false for a bad argument or a request for
    // usage.
    if (!wxApp::OnInit()) {
        EndFailedStart();
        return false;
    }
    gumRemoveLocksIfDisplayLost();
    wxInitAllImageHandlers();
    if (!m_res.Load()) {
        EndFailedStart();
        return false;
    }
    // Both names must be set before gumCreateConfig, which reads them back from the application
    // object.
    SetAppName(gumGetAppName());
    SetVendorName(gumGetVendorName());
    m_options.Load(false);
    m_options.UpdateLevelFlags();
    gumCreateConfig();
    gumGetConfig();
    if (!m_senFile->Load()) {
        EndFailedStart();
        return false;
    }
    // Tests ask for the simulated logger through the environment.
    wxString simulate;
    // Exactly "1" counts. A value of "0" does not undo --simulate.
    if (wxGetEnv("QUORVANTI_SIMULATE", &simulate) && simulate == "1")
        m_simulate = true;
    // The kind of logger and the Bluetooth adapter are settled before StartThreads, so the threads
    // don't start on a choice that then changes.
    m_boxes->SetSimulated(m_simulate);
    if (m_simulate)
        gumSimulateBluetoothLoggers();
    else
        CzxBtleManager::Shared().SetPlatform(std::make_unique<CzxBluezBtle>());
    CzxBtle& btle = zxGetBtle();
    btle.LoadUserDefaults();
    const CappOptionsFile options = m_options.GetCurrentCopy();
    btle.SetSelectedLogger(options.BluetoothSmartUUID, options.BluetoothSmartName);
    if (!m_boxes->StartThreads()) {
        EndFailedStart();
        return false;
    }

    // The toolkit takes ownership of this handler and of the filter below, so neither is deleted
    // here.
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    wxHtmlWindow::AddFilter(new CgumHtmlFilter);
    m_help = new CgumHelpController(wxHF_DEFAULT_STYLE, nullptr);
    {
        wxLogNull quiet; // a missing help book is ignored
        wxFileName book;
        m_res.GetHelpBookFile(book);
        if (book.FileExists())
            m_help->Initialize(book.GetFullPath());
    }

    m_docManager = new CgumDocManager;
    if (!m_docManager->CreatePrintData()) {
        zxMessageBox(_("Not enough memory"));
        EndFailedStart();
        return false;
    }
    // Needs both the configuration and the document manager, and does nothing if either is absent.
    LoadFileHistory();

    for (size_t i = 0; i < m_templates.size(); ++i) {
        const TemplateRow& row = kTemplates[i];
        // Each template registers itself with the manager, which deletes it. The array holds plain
        // pointers that must not be used once the manager is gone.
        m_templates[i] = new wxDocTemplate(m_docManager, row.description, row.filter, wxString(),
                                           row.extension, "Quorvanti Doc", "Quorvanti View",
                                           CLASSINFO(CgumDoc), CLASSINFO(CgumView),
                                           row.visible ? wxTEMPLATE_VISIBLE : wxTEMPLATE_INVISIBLE);
    }

    m_frame = new CgumFrame(m_docManager, nullptr, wxID_ANY, "Quorvanti");

    const wxString folder = m_options.GetCurrentCopy().FileFolder;
    // A saved folder that has since been removed, or was never set, gives way to the user's
    // documents folder.
    m_docManager->m_dataDir = (!folder.empty() && wxDirExists(folder))
                                  ? folder
                                  : wxStandardPaths::Get().GetDocumentsDir();
    // With a limit of one, opening another document closes the current one first.
    m_docManager->SetMaxDocsOpen(1);

    m_frame->Maximize(true);
    m_frame->Show(true);
    SetTopWindow(m_frame);
    m_frame->CreateMenuBar();
    // Comes last, so that the new document finds the frame and its menu bar in place.
    m_docManager->CreateDocument(wxString(), wxDOC_NEW);
    return true;
}

// A start that fails after the threads or managers exist must not leave them
// behind: OnExit is not called then.
void CgumApp::EndFailedStart()
{
    // The earliest failures arrive before StartThreads has been called and while the help, the
    // manager and the frame are still null, so the steps below test for null or rely on delete
    // accepting it.
    m_boxes->StopThreads();
    if (m_frame) {
        m_frame->Destroy();
        m_frame = nullptr;
    }
    if (m_docManager)
        m_docManager->DeletePrintData();
    delete m_help;
    m_help = nullptr;
    delete m_docManager;
    m_docManager = nullptr;
    // Gives up the single-instance lock, so that the next start isn't told that the program is
    // running.
    delete m_checker;
    m_checker = nullptr;
    // A stuck logger thread would hold the toolkit's clean-up for ever, as
    // at the end of OnExit; the start fails as it would after it.
    zxEndProcessIfLetGoThreadsRun(-1);
}

int CgumApp::OnExit()
{
    // SaveFileHistory doesn't create a configuration itself, so one is made here if none is set.
    if (!wxConfigBase::Get(false))
        gumGetConfig();
    // Must come before the manager, which holds the history, is deleted, and before wxApp::OnExit,
    // which deletes the global configuration.
    SaveFileHistory();
    m_boxes->StopThreads();
    if (m_docManager)
        m_docManager->DeletePrintData();
    delete m_help;
    m_help = nullptr;
    delete m_docManager;
    m_docManager = nullptr;
    delete m_checker;
    m_checker = nullptr;
    const int code = wxApp::OnExit();
    // Everything is saved. A logger thread stuck in a driver call that even
    // the forced stop could not end would hold the toolkit's clean-up for
    // ever: the program ends here instead, freeing nothing it uses.
    zxEndProcessIfLetGoThreadsRun(0);
    return code;
}

bool CgumApp::OnInitLocale()
{
    bool ok = false;
    {
        wxLogNull quiet;
        ok = m_locale.Init(wxLANGUAGE_DEFAULT, wxLOCALE_LOAD_DEFAULT);
    }
    if (!ok) {
        // Reported on standard error: a log box would block an unattended start.
        wxMessageOutputStderr().Printf("%s\n", "This language is not supported by the system.");
        return false;
    }
    // Keeps the language and drops the country: "de_AT" becomes "de".
    m_res.SetLanguage(m_locale.GetCanonicalName().BeforeFirst('_'));
    wxFileName folder;
    m_res.GetResourceFolder(folder);
    // The search path must be known before the first AddCatalog, or the catalogues in the resource
    // folder would not be found.
    wxLocale::AddCatalogLookupPathPrefix(folder.GetPath());
    wxLogNull quiet;
    m_locale.AddCatalog("wxstd");
    // The toolkit's own name, without wxPlatformInfo::Get(), which asks
    // lsb_release for the distribution in four child processes.
    const wxAppTraits* traits = GetTraits();
    m_locale.AddCatalog(
        wxPlatformInfo::GetPortIdShortName(traits->GetToolkitVersion(), traits->IsUsingUniversalWidgets()).Lower());
    // The toolkit searches the catalogue added last first, so the program's own translation wins
    // over the toolkit's for the same text.
    m_locale.AddCatalog("Quorvanti");
    return true;
}

void gumCreateConfig()
{
    wxFileName file;
    if (CgumResCore* res = gumGetResCore())
        res->GetUserConfigFile(file);
    {
        wxLogNull quiet;
        // Makes missing parent folders too. A failure is silent here.
        wxFileName::Mkdir(file.GetPath(), 0777, wxPATH_MKDIR_FULL);
    }
    auto* config = new wxFileConfig(wxTheApp ? wxTheApp->GetAppName() : gumGetAppName(),
                                    wxTheApp ? wxTheApp->GetVendorName() : gumGetVendorName(),
                                    file.GetFullPath(), wxString(), wxCONFIG_USE_LOCAL_FILE);
    // Set hands back the previous configuration, which is freed here, so a second call doesn't
    // leak. A pointer kept from an earlier gumGetConfig is dead afterwards.
    delete wxConfigBase::Set(config);
}

wxConfigBase* gumGetConfig()
{
    // Creates a default configuration if none is set, so a call before gumCreateConfig yields a
    // different object from the one installed later.
    return wxConfigBase::Get(true);
}

void CgumApp::LoadFileHistory()
{
    wxConfigBase* config = wxConfigBase::Get(false);
    if (config && m_docManager)
        m_docManager->FileHistoryLoad(*config);
}

void CgumApp::SaveFileHistory()
{
    wxConfigBase* config = wxConfigBase::Get(false);
    if (config && m_docManager) {
        m_docManager->FileHistorySave(*config);
        // Written to disk at once, not left until the object is destroyed.
        config->Flush();
    }
}

CdocDoc* CgumApp::GetCurrentDocDoc()
{
    CgumDoc* doc = GetCurrentDocument();
    // Points into the CgumDoc itself, so it is valid only as long as that document is open.
    return doc ? &doc->m_doc : nullptr;
}

CgumDoc* CgumApp::GetCurrentDocument()
{
    if (!m_docManager)
        return nullptr;
    // Gives null both when no document is open and when it is of another class.
    return dynamic_cast<CgumDoc*>(m_docManager->GetCurrentDocument());
}

// F1 in a window of its own (a dialog, the set-up wizard) does what the
// window's Help button does; the Help menu's F1 belongs to the main frame.
bool CgumApp::PressHelpButton(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_F1 || event.GetModifiers() != wxMOD_NONE)
        return false;
    auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
    wxWindow* top = window ? wxGetTopLevelParent(window) : nullptr;
    // Keys in the main frame are left alone here and go on to its own FilterKey.
    if (!top || top == m_frame)
        return false;
    auto* button = dynamic_cast<wxButton*>(top->FindWindow(wxID_HELP));
    // A hidden or disabled Help button leaves F1 to the normal handling.
    if (!button || !button->IsShownOnScreen() || !button->IsEnabled())
        return false;
    // Queued, so that the help window's modal loop does not run inside the key filter.
    wxCommandEvent click(wxEVT_BUTTON, wxID_HELP);
    click.SetEventObject(button);
    button->GetEventHandler()->AddPendingEvent(click);
    return true;
}

int CgumApp::PassRunPress(wxEvent& event)
{
    const CdocDoc* doc = GetCurrentDocDoc();
    if (!doc || !doc->m_startUnderWay || !m_frame)
        return 0;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MENU || type == wxEVT_TOOL) {
        const int id = event.GetId();
        // Other commands get 0 and so fall to the wait presenter's filter, while -1 ends the
        // filtering and lets the command through.
        return id == ID_START || id == ID_STOP || id == ID_STORE ? -1 : 0;
    }
    if (type != wxEVT_CHAR_HOOK && type != wxEVT_KEY_DOWN)
        return 0;
    // The presenter is used untested, as FilterEvent calls this only after checking that it exists
    // and is waiting.
    const int id = m_frame->RunCommandOfKey(static_cast<wxKeyEvent&>(event), m_waitPresenter->GetWindow());
    if (id == 0)
        return 0;
    // As the key map gives it, but now: the wait holds the posted commands.
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(m_frame);
    m_frame->GetEventHandler()->ProcessEvent(command);
    // The key is used up. Passed on, it could start the same command twice.
    return 1;
}

int CgumApp::FilterEvent(wxEvent& event)
{
    // Comes first, so the guard sees mouse presses during a wait as well and can judge the next
    // press against them. By the toolkit's convention, -1 means carry on and 1 means handled.
    if (const int click = m_clickGuard.FilterMouse(event); click != -1)
        return click;
    // What is pressed for the run while its start waits is held for it.
    if (m_waitPresenter && m_waitPresenter->IsWaiting())
        if (const int pass = PassRunPress(event); pass != 0)
            return pass;
    if (m_waitPresenter) {
        // Any answer but -1 settles the event, so the Help and frame keys below are not reached
        // for what the wait holds back.
        const int waiting = m_waitPresenter->Filter(event);
        if (waiting != -1)
            return waiting;
    }
    if (event.GetEventType() != wxEVT_KEY_DOWN)
        return -1;
    auto& key = static_cast<wxKeyEvent&>(event);
    if (PressHelpButton(key))
        return 1;
    return m_frame ? m_frame->FilterKey(key) : -1;
}

void CgumApp::ShowHelp(const wxString& page, wxWindow* parent)
{
    wxFileName book;
    m_res.GetHelpBookFile(book);
    if (parent) {
        // Lives on the stack, which works because wxHF_MODAL keeps the display call from returning
        // until the help window is closed.
        CgumHelpController dialog(wxHF_DEFAULT_STYLE | wxHF_DIALOG | wxHF_MODAL, parent);
        {
            wxLogNull quiet;
            dialog.AddBook(book);
        }
        if (page.empty())
            dialog.DisplayContents();
        else
            dialog.Display(page);
        return;
    }
    // Without a parent the long-lived controller is used, which is null until OnInit has made it
    // and again after the shutdown.
    if (!m_help)
        return;
    if (page.empty())
        m_help->DisplayContents();
    else
        m_help->Display(page);
}

wxFont& CgumApp::GetGuiFont()
{
    // Read afresh at each call, so a changed desktop font is picked up. Callers share one object:
    // a reference from an earlier call sees the new font too.
    m_guiFont = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    if (m_guiFont.GetStyle() != wxFONTSTYLE_NORMAL || m_guiFont.GetWeight() != wxFONTWEIGHT_NORMAL ||
        m_guiFont.GetUnderlined()) {
        // A bold or italic desktop font keeps its face and size but loses the emphasis.
        m_guiFont.SetStyle(wxFONTSTYLE_NORMAL);
        m_guiFont.SetWeight(wxFONTWEIGHT_NORMAL);
        m_guiFont.SetUnderlined(false);
    }
    return m_guiFont;
}

void CgumAppState::Save()
{
    // Called for its side effect: Changed records the current values, and the answer is dropped.
    Changed();
}

bool CgumAppState::Changed()
{
    // Without a document the pair is 1 and 0. A new object holds 0 and 0, so its first call
    // reports a change, and a second call straight after it reports none.
    int state = 1;
    int activity = 0;
    if (wxTheApp) {
        if (CgumDoc* doc = wxGetApp().GetCurrentDocument()) {
            state = doc->m_doc.m_state;
            activity = doc->m_doc.m_activity;
            // A start under way shows the buttons of its run.
            if (doc->m_doc.m_startUnderWay)
                state = DOC_STATE_RUNNING;
        }
    }
    // Compared before the members are overwritten. Since the call also records, a change is
    // reported once per object, and each bar needs its own object to notice it.
    const bool changed = state != m_state || activity != m_activity;
    m_state = state;
    m_activity = activity;
    return changed;
}
