#include "docview/gumDoc.h"

#include "document/appOptions.h"
#include "app/gumApp.h"
#include "app/gumDocManager.h"
#include "app/gumFrame.h"
#include "common/gumIds.h"
#include "common/gumResCore.h"
#include "common/gumStringIds.h"
#include "common/gumMainThread.h"
#include "files/gumFile.h"
#include "docview/gumFileDialogs.h"
#include "files/gumFileStreams.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/manager/xhwBoxes.h"
#include "transport/zxMessageBox.h"
#include "views/guvView.h"

#include <istream>
#include <ostream>
#include <utility>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/mstream.h>
#include <wx/utils.h>

namespace {

constexpr int kTimerId = 1;
constexpr int kTickMs = 100;

bool FolderExists(const wxString& folder)
{
    return !folder.empty() && wxFileName::DirExists(folder);
}

// A file opened brings back only the views that the user level offers.
void DropViewsNotOffered(CdocDoc& doc)
{
    const std::pair<bool CdocDoc::*, int> views[] = {{&CdocDoc::m_viewTitle, FEATURE_TITLE},
                                                     {&CdocDoc::m_viewTable, FEATURE_VIEW_TABLE},
                                                     {&CdocDoc::m_viewGauge, FEATURE_VIEW_GAUGE},
                                                     {&CdocDoc::m_viewDigits, FEATURE_VIEW_DIGITS}};
    for (const auto& [view, feature] : views)
        if (!appIsAllowed(feature))
            doc.*view = false;
}

wxString BoxCaption()
{
    const wxString name = wxTheApp ? wxTheApp->GetAppName() : wxString();
    return name.empty() ? _("Warning") : name;
}

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CgumDoc, wxDocument);

// Every command of the document, from the clock (6000) to the pH calibration
// (6155), goes through the command table; ids in that span that belong to the
// frame or the document manager are passed on.
wxBEGIN_EVENT_TABLE(CgumDoc, wxDocument)
    EVT_TIMER(kTimerId, CgumDoc::OnTimer)
    EVT_MENU_RANGE(ID_SET_CLOCK, ID_CALIBRATE, CgumDoc::OnCommand)
    EVT_UPDATE_UI_RANGE(ID_SET_CLOCK, ID_CALIBRATE, CgumDoc::OnUpdateCommand)
wxEND_EVENT_TABLE()

CgumDoc::CgumDoc()
{
    m_doc.m_owner = this;
}

CgumDoc::~CgumDoc()
{
    m_timer.Stop();
    m_doc.m_owner = nullptr;
}

void CgumDoc::StartTimer()
{
    m_timer.SetOwner(this, kTimerId);
    m_timer.Start(kTickMs, wxTIMER_CONTINUOUS);
}

void CgumDoc::OnTimer(wxTimerEvent& event)
{
    m_doc.OnTimerTick();
}

bool CgumDoc::OnNewDocument()
{
    if (!wxDocument::OnNewDocument())
        return false;
    if (!m_doc.m_data.m_fields.Reserve(DOC_MAX_FIELDS) || !m_doc.m_calcs.Reserve(DOC_MAX_CALCS)) {
        zxMessageBox(_("Not enough memory"));
        return false;
    }
    m_doc.OnNew();
    StartTimer();
    return true;
}

bool CgumDoc::OnOpenDocument(const wxString& path)
{
    CxhwBoxes* boxes = xhwGetBoxes();
    if (boxes)
        boxes->RequestIdle();
    // Taken first: a file changed while it is read is one to ask about.
    const CappFileStamp seen = CappFileStamp::Of(path);
    if (!wxDocument::OnOpenDocument(path))
        return false;
    m_seenPath = path;
    m_seen = seen;
    DropViewsNotOffered(m_doc);
    if (boxes) {
        boxes->GetPublicInfo(m_doc.m_boxInfo);
        // No logger to let go: the search goes on, and the readings take the
        // logger it finds.
        if (m_doc.m_boxInfo.m_info.m_hardware == BOX_TYPE_NONE)
            boxes->Connect();
    }
    StartTimer();
    return true;
}

std::istream& CgumDoc::LoadObject(std::istream& stream)
{
    wxBusyCursor busy;
    wxMemoryBuffer buffer(1024);
    bool ok = gumReadIstream(buffer, stream);
    if (ok) {
        // Read where the bytes lie: a stream over them would copy them again.
        CgumFile file;
        ok = file.ReadBytes(static_cast<const char*>(buffer.GetData()), buffer.GetDataLen(), m_doc);
    }
    if (ok) {
        if (stream.fail())
            stream.clear(); // read to its end
    } else {
        // A document that could not be read is not to be offered for saving.
        Modify(false);
        stream.setstate(std::ios::failbit);
    }
    return stream;
}

bool CgumDoc::WriteData(wxOutputStream& output)
{
    CgumFile file;
    file.WriteStream(output, m_doc, DOC_FORMAT_OWN);
    return output.IsOk();
}

std::ostream& CgumDoc::SaveObject(std::ostream& stream)
{
    wxBusyCursor busy;
    wxMemoryOutputStream memory;
    bool ok = WriteData(memory);
    if (ok) {
        wxMemoryInputStream input(memory);
        ok = gumCopyToOstream(stream, input);
    }
    // A document that was not written whole is not reported as saved.
    if (!ok)
        stream.setstate(std::ios::failbit);
    return stream;
}

wxString CgumDoc::WithReason(const CappReplaceFailure& failure)
{
    const wxString reason = failure.Reason();
    return reason.empty() ? reason : zxNewLine() + reason;
}

bool CgumDoc::DoSaveDocument(const wxString& path)
{
    wxBusyCursor busy;
    // The file is formatted once and its text handed as it is to the disk:
    // a copy through a stream would cost more than the formatting.
    CgumFile file;
    CappReplaceFailure failure;
    // Over its own file, another's save or another program's since then is
    // not overwritten unasked; Save As to another name asks nothing more.
    CappReplaceWatch watch(path == m_seenPath ? m_seen : CappFileStamp(),
                           [&path] { return gumConfirmReplaceChanged(path); });
    const bool ok = file.WriteFile(path, m_doc, DOC_FORMAT_OWN, &failure, &watch);
    if (!ok) {
        // Kept: the document stays modified, to be saved under another name.
        if (failure.GetStep() != APP_REPLACE_KEPT)
            zxMessageBox(wxString::Format(_("Sorry, could not save the file \"%s\"."), path) + WithReason(failure));
        return false;
    }
    m_seenPath = path;
    m_seen = watch.GetSaved();
    if (!failure.Note().empty())
        zxInfoBox(failure.Note());
    if (!m_kept.empty())
        m_keptModified = true; // the file no longer holds what Stop puts back
    return true;
}

bool CgumDoc::OnCloseDocument()
{
    if (!wxDocument::OnCloseDocument())
        return false;
    if (CxhwBoxes* boxes = xhwGetBoxes())
        boxes->RequestIdleOnClose();
    m_doc.ResetAfterClose();
    m_timer.Stop();
    return true;
}

bool CgumDoc::IsModified() const
{
    return wxDocument::IsModified() || m_doc.m_unsavedData;
}

void CgumDoc::Modify(bool modified)
{
    if (!modified)
        m_doc.m_unsavedData = false;
    wxDocument::Modify(modified);
}

bool CgumDoc::OnSaveModified()
{
    if (m_doc.RefuseWhileInstalling())
        return false;
    // A number still being typed into the table is part of what is saved.
    for (wxList::compatibility_iterator node = GetViews().GetFirst(); node; node = node->GetNext())
        if (auto* view = dynamic_cast<CguvView*>(static_cast<wxView*>(node->GetData())))
            view->EndEdit();
    if (!IsModified())
        return true;
    const wxString text = wxString::Format(_("Do you want to save changes to %s?"), GetUserReadableName());
    switch (zxQuestionCancelBox(text, BoxCaption())) {
    case wxID_YES:
        return Save();
    case wxID_NO:
        Modify(false);
        return true;
    default:
        return false;
    }
}

bool CgumDoc::SaveAs()
{
    // The chooser starts in the data folder of the options, else in the
    // folder last remembered.
    wxString remembered;
    if (wxTheApp && wxGetApp().m_docManager) {
        CgumDocManager* manager = wxGetApp().m_docManager;
        remembered = FolderExists(manager->m_dataDir) ? manager->m_dataDir : manager->GetLastDirectory();
        if (!FolderExists(remembered))
            remembered.clear();
    }
    const wxString oldPath = GetFilename();
    const bool savedBefore = !oldPath.empty() && GetDocumentSaved();
    if (wxDocTemplate* templ = GetDocumentTemplate())
        templ->SetDirectory(savedBefore ? wxString() : remembered);
    if (!ChooseSavePath())
        return false;
    const wxString newFolder = wxFileName(GetFilename()).GetPath();
    if (savedBefore && newFolder == wxFileName(oldPath).GetPath())
        return true;
    gumRememberFolder(newFolder);
    return true;
}

bool CgumDoc::ChooseSavePath()
{
    wxDocTemplate* templ = GetDocumentTemplate();
    if (!templ)
        return false;
    wxString filter = templ->GetDescription() + " (" + templ->GetFileFilter() + ")|" + templ->GetFileFilter();
    if (wxDocManager* manager = GetDocumentManager()) {
        for (wxList::compatibility_iterator node = manager->GetTemplates().GetFirst(); node; node = node->GetNext()) {
            auto* other = static_cast<wxDocTemplate*>(node->GetData());
            if (other == templ || !other->IsVisible() || other->GetDocClassInfo() != templ->GetDocClassInfo() ||
                other->GetViewClassInfo() != templ->GetViewClassInfo())
                continue;
            filter << "|" << other->GetDescription() << " (" << other->GetFileFilter() << ") |"
                   << other->GetFileFilter();
        }
    }
    wxString folder = templ->GetDirectory();
    if (folder.empty())
        folder = wxFileName(GetFilename()).GetPath();
    wxString path;
    if (!gumSaveFileSelector(path, templ->GetDefaultExtension(), _("Save as"), folder,
                             wxFileName(GetFilename()).GetFullName(), templ->GetDefaultExtension(), filter,
                             wxFD_SAVE, GetDocumentWindow(), wxDefaultCoord, wxDefaultCoord))
        return false;
    // Named before the save, as the views show the name while it is
    // written; a failed save gives the old name back, since the document
    // is still the old file's and not the one that could not be written.
    const wxString oldPath = GetFilename();
    const wxString oldTitle = GetTitle();
    SetFilename(path, false);
    SetTitle(wxFileName(path).GetFullName());
    OnChangeFilename(true);
    if (!OnSaveDocument(path)) {
        SetFilename(oldPath, false);
        SetTitle(oldTitle);
        OnChangeFilename(true);
        return false;
    }
    if (templ->FileMatchesTemplate(path) && GetDocumentManager())
        GetDocumentManager()->AddFileToHistory(path);
    return true;
}

void CgumDoc::SetDocumentFilename(const wxString& name)
{
    wxFileName file(GetFilename());
    file.SetName(name);
    const wxDocTemplate* templ = GetDocumentTemplate();
    const wxString extension = templ ? templ->GetDefaultExtension() : wxString();
    if (extension.empty())
        file.ClearExt();
    else
        file.SetExt(extension);
    SetFilename(file.GetFullPath(), true);
    SetTitle(name);
}

bool CgumDoc::ConfirmDiscard(const wxString& message, bool force)
{
    if (!appIsAllowed(FEATURE_SAVE) || m_doc.m_data.m_records <= 0 || !(force || m_doc.m_unsavedData))
        return true;
    const wxString text = (message.empty() ? gumGetString(STR_READINGS_NOT_SAVED) : message) + zxNewLine() +
                          gumGetString(STR_SAVE_THEM_FIRST);
    switch (zxQuestionCancelBox(text, BoxCaption())) {
    case wxID_YES:
        return SaveAs();
    case wxID_NO:
        m_doc.m_unsavedData = false;
        return true;
    default:
        return false;
    }
}

void CgumDoc::KeepBeforeStart(bool keep)
{
    m_kept.clear();
    m_kept.shrink_to_fit();
    CgumFile file;
    if (!keep || !file.WriteText(m_doc, DOC_FORMAT_OWN))
        return;
    m_kept = file.GetText();
    m_keptSource = m_doc.m_data.m_dataSource;
    m_keptFileBox = m_doc.m_fileBoxInfo;
    m_keptModified = wxDocument::IsModified();
    m_keptUnsaved = m_doc.m_unsavedData;
}

bool CgumDoc::RestoreBeforeStart()
{
    if (m_kept.empty())
        return false;
    std::string kept;
    kept.swap(m_kept);
    // The text carries the recording logger; the connected one stays.
    const CxutBoxPublicInfo connected = m_doc.m_boxInfo;
    CgumFile file;
    const bool read = file.ReadBytes(kept.data(), kept.size(), m_doc);
    m_doc.m_boxInfo = connected;
    if (!read)
        return false;
    m_doc.m_data.m_dataSource = m_keptSource;
    m_doc.m_fileBoxInfo = m_keptFileBox;
    wxDocument::Modify(m_keptModified);
    m_doc.m_unsavedData = m_keptUnsaved;
    UpdateAllViews();
    return true;
}

void CgumDoc::MarkSaved()
{
    QV_ASSERT_MAIN_THREAD();
    Modify(false);
}

void CgumDoc::RenewFrameTitle()
{
    QV_ASSERT_MAIN_THREAD();
    if (CgumFrame* frame = wxTheApp ? wxGetApp().m_frame : nullptr)
        frame->UpdateTitle(this);
}

void CgumDoc::UpdateDocViews(CdocHint& hint)
{
    QV_ASSERT_MAIN_THREAD();
    UpdateAllViews(nullptr, &hint);
}

void CgumDoc::ModifyDoc()
{
    QV_ASSERT_MAIN_THREAD();
    Modify(true);
}

