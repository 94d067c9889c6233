#include "app/gumDocManager.h"

#include "document/appOptions.h"
#include "app/gumApp.h"
#include "app/gumDocPrintout.h"
#include "app/gumFrame.h"
#include "common/gumIds.h"
#include "devices/manager/xhwBoxes.h"
#include "app/gumPageMargins.h"
#include "app/gumWin.h"
#include "app/gumWindowHelpers.h"
#include "docview/gumDoc.h"
#include "transport/zxMessageBox.h"
#include "views/guvGraphPanel.h"
#include "views/guvGraphView.h"
#include "views/guvGraphWin.h"
#include "document/gudMatchTemplate.h"
#include "files/gumFile.h"
#include "document/docDoc.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <gtk/gtk.h>
#include <mutex>
#include <new>
#include <system_error>
#include <unistd.h>
#include <vector>
#include <memory>
#include <string>
#include <wx/arrstr.h>
#include <wx/file.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/gtk/print.h>
#include <wx/log.h>
#include <wx/printdlg.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

namespace {

// Keeps the errors the toolkit logs while it prints, so that a failed print
// says why in one message of its own rather than a log window beside it.
class CprintErrors : public wxLog
{
public:
    CprintErrors() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~CprintErrors() override { wxLog::SetActiveTarget(m_previous); }
    CprintErrors(const CprintErrors&) = delete;
    CprintErrors& operator=(const CprintErrors&) = delete;

    wxString m_text;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override
    {
        if (level <= wxLOG_Error) {
            if (!m_text.empty())
                m_text += "\n";
            m_text += message;
        } else if (m_previous) {
            m_previous->LogRecord(level, message, info);
        }
    }

private:
    wxLog* m_previous;
};

// The local file a print to a file writes, from the print's settings; empty
// for a printer.
std::filesystem::path PrintFile(wxPrintData& data)
{
    auto* native = dynamic_cast<wxGtkPrintNativeData*>(data.GetNativeData());
    GtkPrintSettings* settings = native ? native->GetPrintConfig() : nullptr;
    const gchar* uri = settings ? gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI) : nullptr;
    gchar* name = uri ? g_filename_from_uri(uri, nullptr, nullptr) : nullptr;
    if (!name)
        return std::filesystem::path();
    std::filesystem::path path(name);
    g_free(name);
    return path;
}

// A failed print to a file leaves what it wrote there, an empty or cut-off
// page: a file the print changed goes. One it never reached stays.
void RemoveFailedPrintFile(wxPrintData& data, std::filesystem::file_time_type started)
{
    const std::filesystem::path path = PrintFile(data);
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error))
        return;
    const auto changed = std::filesystem::last_write_time(path, error);
    if (!error && changed >= started)
        std::filesystem::remove(path, error);
}

// Whether the toolkit's message says why the print failed. It puts its
// reason after a colon, and loses it where it cannot turn it into text (the
// system's text in typographic quotation marks, in the C locale).
bool SaysWhy(const wxString& text)
{
    for (wxString line : wxSplit(text, '\n', '\0')) {
        line.Trim();
        if (!line.empty() && !line.EndsWith(":") && !line.EndsWith(": ???"))
            return true;
    }
    return false;
}

// The system's reason why the file cannot be written, found by opening it
// for writing as the print does: empty where it can be. A file there stays
// as it is; one the look makes goes again.
wxString WhyNotWritable(const std::filesystem::path& path)
{
    int file = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    bool made = false;
    if (file < 0 && errno == ENOENT) {
        file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0644);
        made = file >= 0;
    }
    if (file < 0)
        return wxSysErrorMsgStr(unsigned(errno));
    ::close(file);
    if (made)
        ::unlink(path.c_str());
    return wxString();
}

// What a failed print says: the toolkit's reason where it gave one; else,
// for a file, the file and the system's reason it cannot be written.
wxString PrintFailure(const wxString& toolkit, const std::filesystem::path& file)
{
    if (SaysWhy(toolkit))
        return toolkit;
    if (file.empty())
        return _("There was a problem printing.\nPerhaps your current printer is not set correctly?");
    gchar* shown = g_filename_display_name(file.c_str());
    const wxString name = wxString::FromUTF8(shown);
    g_free(shown);
    const wxString why = WhyNotWritable(file);
    if (why.empty())
        return wxString::Format(_("The file \"%s\" could not be written."), name);
    return wxString::Format(_("The file \"%s\" could not be written: %s."), name, why);
}

std::mutex g_hookMutex;
gumBrowserLauncher g_launcher;
gumFileChooser g_chooser;

bool FolderExists(const wxString& folder)
{
    return !folder.empty() && wxFileName::DirExists(folder);
}

// The nine dialog-data values of print and preview: one page, all of it.
void SetOnePage(wxPrintDialogData& data)
{
    data.SetMinPage(1);
    data.SetMaxPage(1);
    data.SetFromPage(1);
    data.SetToPage(1);
    data.EnablePageNumbers(false);
    data.SetAllPages(true);
    data.SetSelection(false);
    data.EnableSelection(false);
    data.SetNoCopies(1);
}

enum class FileKind { Own, Template, Import, Other };

// Files are told apart by their extensions, as the worksheet command does.
FileKind KindOf(const wxString& path)
{
    const wxString ext = wxFileName(path).GetExt();
    if (ext.IsSameAs(_("QVD"), false))
        return FileKind::Own;
    if (ext.IsSameAs(_("QVT"), false))
        return FileKind::Template;
    if (ext.IsSameAs(_("OBD"), false) || ext.IsSameAs(_("SID"), false))
        return FileKind::Import;
    return FileKind::Other;
}

gumFileChooser TakeChooser()
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    return g_chooser;
}

// Through the program's own boxes, so that it is answered like every other.
void CouldNotOpen(const wxString& reason = wxString())
{
    const wxString name = wxTheApp ? wxTheApp->GetAppName() : wxString();
    const wxString text = _("Sorry, could not open this file.");
    zxMessageBox(reason.empty() ? text : text + zxNewLine() + reason, name.empty() ? _("File error") : name);
}

// Whether the file reads as a data file, and if not why; what it left out or
// read loosely, if anything: it is read into a document of its own, as the
// toolkit closes the open one before it reads.
bool ReadsAsData(const wxString& path, wxString& reason, wxString& notice)
{
    notice.clear();
    std::string bytes;
    {
        wxLogNull quiet; // the reason is told below
        wxFile file(path);
        const wxFileOffset length = file.IsOpened() ? file.Length() : wxInvalidOffset;
        if (length == wxInvalidOffset) {
            reason = _("It cannot be read.");
            return false;
        }
        bytes.resize(size_t(length));
        if (length > 0 && file.Read(bytes.data(), bytes.size()) != ssize_t(bytes.size())) {
            reason = _("It cannot be read.");
            return false;
        }
    }
    auto trial = std::make_unique<CdocDoc>();
    CgumFile reader;
    const bool ok = reader.ReadBytes(bytes.data(), bytes.size(), *trial);
    if (ok)
        notice = reader.GetNoticeText();
    else
        reason = reader.GetFailureText();
    // The reading tells the logger manager its activity and the application
    // whether a run is under way: the open document's own are put back.
    trial.reset();
    if (CdocDoc* open = wxGetApp().GetCurrentDocDoc()) {
        open->SetState(open->m_state);
        open->SetActivity(open->m_activity);
    }
    return ok;
}

} // namespace

wxBEGIN_EVENT_TABLE(CgumDocManager, wxDocManager)
    EVT_MENU(wxID_PAGE_SETUP, CgumDocManager::OnPageSetup)
    EVT_MENU(ID_PAGE_MARGINS, CgumDocManager::OnPageMargins)
    EVT_MENU(wxID_PRINT, CgumDocManager::OnPrint)
    EVT_MENU(wxID_PREVIEW, CgumDocManager::OnPreview)
    EVT_UPDATE_UI(wxID_PAGE_SETUP, CgumDocManager::OnUpdateEnable)
    EVT_UPDATE_UI(ID_PAGE_MARGINS, CgumDocManager::OnUpdateEnable)
    EVT_UPDATE_UI(wxID_PRINT, CgumDocManager::OnUpdatePrint)
    EVT_UPDATE_UI(wxID_PREVIEW, CgumDocManager::OnUpdatePrint)
    EVT_UPDATE_UI(wxID_SAVE, CgumDocManager::OnUpdateSave)
    EVT_UPDATE_UI(wxID_SAVEAS, CgumDocManager::OnUpdateSaveAs)
    EVT_MENU(wxID_OPEN, CgumDocManager::OnFileOpen)
    EVT_UPDATE_UI(ID_IMPORT, CgumDocManager::OnUpdateKeep)
    EVT_MENU(ID_IMPORT, CgumDocManager::OnImport)
    EVT_MENU(ID_OPEN_WORKSHEET, CgumDocManager::OnOpenWorksheet)
    EVT_UPDATE_UI(ID_OPEN_WORKSHEET, CgumDocManager::OnUpdateKeep)
    EVT_MENU(ID_OPEN_TEMPLATE, CgumDocManager::OnOpenTemplate)
    EVT_UPDATE_UI(ID_OPEN_TEMPLATE, CgumDocManager::OnUpdateKeep)
wxEND_EVENT_TABLE()

CgumDocManager::CgumDocManager(long flags, bool initialize) : wxDocManager(flags, initialize) {}

CgumDocManager::~CgumDocManager() = default;

bool CgumDocManager::CreatePrintData()
{
    m_printData.reset(new (std::nothrow) wxPrintData);
    if (!m_printData)
        return false;
    m_pageSetupData.reset(new (std::nothrow) wxPageSetupDialogData);
    if (!m_pageSetupData) {
        m_printData.reset();
        return false;
    }
    *m_pageSetupData = *m_printData;
    m_pageSetupData->SetMarginTopLeft(wxPoint(10, 10));
    m_pageSetupData->SetMarginBottomRight(wxPoint(10, 10));
    return true;
}

void CgumDocManager::DeletePrintData()
{
    m_printData.reset();
    m_pageSetupData.reset();
}

void CgumDocManager::SetDataDirectory(const wxString& folder)
{
    if (FolderExists(folder))
        m_dataDir = folder;
    if (!FolderExists(m_dataDir))
        m_dataDir = folder;
}

wxString CgumDocManager::MakeFrameTitle(wxDocument* doc)
{
    if (!doc)
        return zxAppTitle();
    return doc->GetUserReadableName() + _(" - ") + zxAppTitle();
}

void CgumDocManager::AddFileToHistory(const wxString& file)
{
    if (m_addToHistory)
        wxDocManager::AddFileToHistory(file);
}

void CgumDocManager::SetTemplatesVisible(bool first, bool others)
{
    auto& templates = wxGetApp().m_templates;
    for (size_t i = 0; i < templates.size(); ++i) {
        if (templates[i])
            templates[i]->SetFlags(((i == 0) ? first : others) ? wxTEMPLATE_VISIBLE : wxTEMPLATE_INVISIBLE);
    }
}

void CgumDocManager::RestoreTemplates()
{
    SetTemplatesVisible(true, false);
}

// The opened readings copy the logger's description once, and a stopped
// document takes no news: a logger being identified is waited for before the
// current document's close lets the link go, or the copy holds no logger and
// Start stays greyed. The caller adds the file to the history, if at all.
wxDocument* CgumDocManager::OpenPath(const wxString& path, long flags)
{
    // A file that cannot be read leaves the open document as it was. One
    // chosen in the dialog was read there.
    const bool chosen = !path.empty() && path == m_readablePath;
    m_readablePath.clear();
    if (!chosen)
        m_readNotice.clear();
    wxString reason;
    if (!path.empty() && !chosen && !ReadsAsData(path, reason, m_readNotice)) {
        CouldNotOpen(reason);
        return nullptr;
    }
    // Given up, the open goes on: the readings take the logger once it is
    // found.
    CxhwBoxes* boxes = xhwGetBoxes();
    if (boxes && boxes->IsConnectUnanswered())
        boxes->WaitConnectAnsweredServing();
    m_addToHistory = false;
    wxDocument* doc = wxDocManager::CreateDocument(path, flags);
    m_addToHistory = true;
    m_readablePath.clear();
    // Told once the readings show, under the name the document keeps.
    wxString notice;
    notice.swap(m_readNotice);
    if (doc && !notice.empty())
        CallAfter([notice] { zxInfoBox(notice, wxTheApp ? wxTheApp->GetAppName() : wxString()); });
    return doc;
}

bool CgumDocManager::OpenAsTemplate(const wxString& path, long flags)
{
    auto& templates = wxGetApp().m_templates;
    for (size_t i = 0; i < templates.size(); ++i) {
        if (templates[i])
            templates[i]->SetFlags(i == 3 ? wxTEMPLATE_VISIBLE : wxTEMPLATE_INVISIBLE);
    }
    wxDocument* doc = OpenPath(path, flags);
    RestoreTemplates();
    if (!doc) {
        OnOpenFileFailure();
        return false;
    }
    return ReopenAs(doc, true);
}

bool CgumDocManager::OpenAsImport(const wxString& path, long flags)
{
    SetTemplatesVisible(false, true);
    wxDocument* doc = OpenPath(path, flags);
    RestoreTemplates();
    if (!doc) {
        OnOpenFileFailure();
        return false;
    }
    return ReopenAs(doc, false);
}

// An imported file or a template becomes an own data file that was never
// saved, so that Save asks for a name and never writes over the original.
bool CgumDocManager::ReopenAs(wxDocument* doc, bool asTemplate)
{
    wxDocTemplate* own = wxGetApp().m_templates[0];
    if (own)
        doc->SetDocumentTemplate(own);
    wxFileName name(doc->GetFilename());
    name.SetExt(own ? own->GetDefaultExtension() : wxString("qvd"));
    doc->SetFilename(name.GetFullPath(), true);
    doc->SetTitle(name.GetFullName());
    doc->SetDocumentSaved(false);
    if (asTemplate) {
        if (CgumDoc* gumDoc = dynamic_cast<CgumDoc*>(doc))
            gudMatchTemplate(gumDoc->m_doc);
    }
    return true;
}

wxDocument* CgumDocManager::CreateDocument(const wxString& path, long flags)
{
    if ((flags & wxDOC_NEW) || (path.empty() && (flags & wxDOC_SILENT)))
        return wxDocManager::CreateDocument(path, flags);
    wxString chosen = path;
    if (chosen.empty()) {
        std::vector<wxDocTemplate*> visible;
        for (wxList::compatibility_iterator node = GetTemplates().GetFirst(); node; node = node->GetNext()) {
            auto* templ = static_cast<wxDocTemplate*>(node->GetData());
            if (templ->IsVisible())
                visible.push_back(templ);
        }
        if (visible.empty() || !SelectDocumentPath(visible.data(), int(visible.size()), chosen, flags))
            return nullptr;
    }
    wxDocument* doc = OpenByKind(chosen);
    m_readablePath.clear();
    return doc;
}

wxDocument* CgumDocManager::OpenByKind(const wxString& path)
{
    switch (KindOf(path)) {
    case FileKind::Template:
        if (!appIsAllowed(FEATURE_OPEN_TEMPLATE)) {
            CouldNotOpen();
            return nullptr;
        }
        return OpenAsTemplate(path, wxDOC_SILENT) ? GetCurrentDocument() : nullptr;
    case FileKind::Import:
        return OpenAsImport(path, wxDOC_SILENT) ? GetCurrentDocument() : nullptr;
    default:
        break;
    }
    // A file that reads as an import is one whatever its name: it is not
    // offered again as an own data file, and Save asks for a name.
    wxDocument* doc = OpenPath(path, wxDOC_SILENT);
    if (!doc)
        return nullptr;
    const auto* gumDoc = dynamic_cast<CgumDoc*>(doc);
    if (gumDoc && gumDoc->m_doc.m_data.m_dataSource == DATA_SOURCE_IMPORTED)
        ReopenAs(doc, false);
    else
        AddFileToHistory(path);
    return doc;
}

wxDocTemplate* CgumDocManager::SelectDocumentPath(wxDocTemplate** templates, int noTemplates, wxString& path,
                                                  long flags, bool save)
{
    m_readablePath.clear();
    const gumFileChooser chooser = TakeChooser();
    wxDocTemplate* chosen = nullptr;
    if (!chooser) {
        chosen = wxDocManager::SelectDocumentPath(templates, noTemplates, path, flags, save);
    } else {
        // What the toolkit does with the path its dialog gives.
        path = chooser(_("Open File"));
        if (path.empty())
            return nullptr;
        if (!wxFileName::FileExists(path)) {
            CouldNotOpen();
            path.clear();
            return nullptr;
        }
        SetLastDirectory(wxPathOnly(path));
        chosen = FindTemplateForPath(path);
    }
    // The toolkit closes the open document before it reads the file chosen:
    // one that cannot be read is refused here, while the open one stays.
    wxString reason;
    if (chosen && !save && !path.empty()) {
        if (!ReadsAsData(path, reason, m_readNotice)) {
            CouldNotOpen(reason);
            path.clear();
            return nullptr;
        }
        m_readablePath = path;
    }
    return chosen;
}

void CgumDocManager::OnFileOpen(wxCommandEvent& event)
{
    if (FolderExists(m_dataDir))
        SetLastDirectory(m_dataDir);
    if (CreateDocument(wxString(), 0))
        SetDataDirectory(GetLastDirectory());
    else
        OnOpenFileFailure();
}

void CgumDocManager::OnImport(wxCommandEvent& event)
{
    if (FolderExists(m_dataDir))
        SetLastDirectory(m_dataDir);
    if (OpenAsImport(wxString(), 0))
        SetDataDirectory(GetLastDirectory());
}

wxString CgumDocManager::TemplatesFolder()
{
    if (!FolderExists(m_templateDir)) {
        wxFileName folder;
        if (CgumResCore* res = gumGetResCore())
            res->GetTemplatesFolder(folder);
        m_templateDir = folder.GetPath();
        if (!FolderExists(m_templateDir))
            m_templateDir = wxStandardPaths::Get().GetDocumentsDir();
    }
    return m_templateDir;
}

wxString CgumDocManager::ChooseExistingFile(const wxString& title, const wxString& folder,
                                            const wxString& filter)
{
    if (const gumFileChooser chooser = TakeChooser())
        return chooser(title);
    return wxFileSelector(title, folder, wxString(), wxString(), filter, wxFD_OPEN | wxFD_FILE_MUST_EXIST,
                          wxGetApp().m_frame);
}

void CgumDocManager::OnOpenTemplate(wxCommandEvent& event)
{
    if (!appIsAllowed(FEATURE_OPEN_TEMPLATE))
        return;
    if (m_templateDir.empty())
        TemplatesFolder();
    const wxString path =
        ChooseExistingFile(_("Select a template"), m_templateDir, _("Quorvanti Template (*.qvt)|*.qvt"));
    if (path.empty())
        return;
    if (!wxFileName::FileExists(path)) {
        CouldNotOpen();
        return;
    }
    m_templateDir = wxFileName(path).GetPath();
    OpenAsTemplate(path, wxDOC_SILENT);
}

void CgumDocManager::OnOpenWorksheet(wxCommandEvent& event)
{
    if (m_worksheetDir.empty()) {
        wxFileName folder;
        if (CgumResCore* res = gumGetResCore())
            res->GetWorksheetsFolder(folder);
        m_worksheetDir = folder.GetPath();
        if (!FolderExists(m_worksheetDir))
            m_worksheetDir = wxStandardPaths::Get().GetDocumentsDir();
    }
    const wxString path = ChooseExistingFile(_("Select a worksheet"), m_worksheetDir, "*.*");
    if (path.empty())
        return;
    if (!wxFileName::FileExists(path)) {
        CouldNotOpen();
        return;
    }
    const wxFileName file(path);
    m_worksheetDir = file.GetPath();
    const FileKind kind = KindOf(path);
    if (kind == FileKind::Own) {
        wxDocument* doc = OpenPath(path, wxDOC_SILENT);
        if (doc) {
            doc->SetFilename(file.GetFullName(), true);
            doc->SetDocumentSaved(false);
        } else {
            OnOpenFileFailure();
        }
    } else if (kind == FileKind::Template) {
        if (appIsAllowed(FEATURE_OPEN_TEMPLATE))
            OpenAsTemplate(path, wxDOC_SILENT);
    } else if (kind == FileKind::Import) {
        OpenAsImport(path, wxDOC_SILENT);
    } else {
        gumLaunchBrowser(path, 0);
        OpenWorksheetTemplate(path);
    }
}

// A worksheet of another application may have a template of the same name.
void CgumDocManager::OpenWorksheetTemplate(const wxString& worksheet)
{
    wxFileName name(worksheet);
    wxDocTemplate* templ = wxGetApp().m_templates[3];
    name.SetExt(templ ? templ->GetDefaultExtension() : wxString("qvt"));
    const wxString fileName = name.GetFullName();

    wxFileName beside(name.GetPath(), wxString());
    if (beside.GetDirCount() > 0)
        beside.RemoveLastDir();
    beside.AppendDir(_("Quorvanti Templates"));

    wxFileName appTemplates;
    if (CgumResCore* res = gumGetResCore())
        res->GetTemplatesFolder(appTemplates);

    const wxString folders[] = {name.GetPath(), beside.GetPath(), TemplatesFolder(), appTemplates.GetPath()};
    for (const wxString& folder : folders) {
        const wxFileName candidate(folder, fileName);
        if (candidate.FileExists() && candidate.IsFileReadable()) {
            OpenAsTemplate(candidate.GetFullPath(), wxDOC_SILENT);
            return;
        }
    }
}

CguvView* CgumDocManager::GetPrintableView()
{
    CdocDoc* doc = wxGetApp().GetCurrentDocDoc();
    if (!doc || doc->m_state < DOC_STATE_FETCHING || doc->m_state > DOC_STATE_STOPPED)
        return nullptr;
    CgumFrame* frame = wxGetApp().m_frame;
    if (!frame || !frame->m_content || !frame->m_content->m_graphPanel ||
        !frame->m_content->m_graphPanel->m_window)
        return nullptr;
    return frame->m_content->m_graphPanel->m_window->m_view;
}

void CgumDocManager::OnUpdateEnable(wxUpdateUIEvent& event)
{
    event.Enable(true);
}

void CgumDocManager::OnUpdatePrint(wxUpdateUIEvent& event)
{
    CguvView* view = GetPrintableView();
    wxWindow* window = view ? view->GetWindow() : nullptr;
    event.Enable(window && window->IsShownOnScreen());
}

void CgumDocManager::OnUpdateSave(wxUpdateUIEvent& event)
{
    CgumDoc* doc = wxGetApp().GetCurrentDocument();
    event.Enable(doc && doc->IsModified() && doc->m_doc.m_state > DOC_STATE_READY);
}

void CgumDocManager::OnUpdateSaveAs(wxUpdateUIEvent& event)
{
    CgumDoc* doc = wxGetApp().GetCurrentDocument();
    event.Enable(doc && doc->m_doc.m_state > DOC_STATE_READY);
}

void CgumDocManager::OnUpdateKeep(wxUpdateUIEvent& event) {}

void CgumDocManager::OnPrint(wxCommandEvent& event)
{
    CguvView* view = GetPrintableView();
    if (!view || !m_printData)
        return;
    std::unique_ptr<wxPrintout> printout(view->OnCreatePrintout());
    if (!printout) {
        zxMessageBox(_("Not enough memory"));
        return;
    }
    wxPrintDialogData data(*m_printData);
    wxPrinter printer(&data);
    SetOnePage(printer.GetPrintDialogData());
    const auto started = std::filesystem::file_time_type::clock::now();
    wxString why;
    bool printed = false;
    {
        CprintErrors errors;
        printed = printer.Print(wxGetApp().m_frame, printout.get(), true);
        why = errors.m_text;
    }
    if (printed) {
        *m_printData = printer.GetPrintDialogData().GetPrintData();
    } else if (wxPrinter::GetLastError() == wxPRINTER_ERROR) {
        wxPrintData& chosen = printer.GetPrintDialogData().GetPrintData();
        RemoveFailedPrintFile(chosen, started);
        zxMessageBox(PrintFailure(why, PrintFile(chosen)));
    }
}

void CgumDocManager::OnPreview(wxCommandEvent& event)
{
    CguvView* view = GetPrintableView();
    if (!view || !m_printData)
        return;
    wxPrintDialogData data(*m_printData);
    wxPrintout* shown = view->OnCreatePrintout();
    wxPrintout* printed = view->OnCreatePrintout();
    if (!shown || !printed) {
        delete shown;
        delete printed;
        zxMessageBox(_("Not enough memory"));
        return;
    }
    auto* preview = new wxPrintPreview(shown, printed, &data);
    SetOnePage(preview->GetPrintDialogData());
    if (!preview->IsOk()) {
        delete preview;
        zxMessageBox(_("Sorry, print preview needs a printer to be installed."));
        return;
    }
    auto* frame = new wxPreviewFrame(preview, wxGetApp().m_frame, _("Print Preview"), wxPoint(100, 100),
                                     wxSize(600, 650), wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT, "frame");
    frame->Centre(wxBOTH);
    frame->Initialize();
    // The toolkit's initialisation fits the frame to its still empty canvas.
    frame->SetSize(wxSize(600, 650));
    frame->Centre(wxBOTH);
    frame->Show(true);
}

void CgumDocManager::OnPageSetup(wxCommandEvent& event)
{
    if (!m_printData || !m_pageSetupData)
        return;
    *m_pageSetupData = *m_printData;
    wxPageSetupDialog dialog(wxGetApp().m_frame, m_pageSetupData.get());
    dialog.ShowModal();
    *m_printData = dialog.GetPageSetupDialogData().GetPrintData();
    *m_pageSetupData = dialog.GetPageSetupDialogData();
}

void CgumDocManager::OnPageMargins(wxCommandEvent& event)
{
    if (!m_printData || !m_pageSetupData)
        return;
    *m_pageSetupData = *m_printData;
    CgumPageMargins dialog(wxGetApp().m_frame, *m_pageSetupData);
    gumBeforeShowModal();
    dialog.ShowModal();
    *m_printData = dialog.m_data.GetPrintData();
    *m_pageSetupData = dialog.m_data;
}

bool gumLaunchBrowser(const wxString& address, int flags)
{
    gumBrowserLauncher launcher;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        launcher = g_launcher;
    }
    if (launcher)
        return launcher(address, flags);
    return wxLaunchDefaultBrowser(address, flags);
}

void gumSetBrowserLauncher(gumBrowserLauncher launcher)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_launcher = std::move(launcher);
}

void gumSetFileChooser(gumFileChooser chooser)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_chooser = std::move(chooser);
}
