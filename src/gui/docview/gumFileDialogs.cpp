/*
 * Asks the user where to save and whether an existing file may be replaced. Both choosers loop:
 * they ask for a path, complete its extension, and confirm an overwrite; a refusal opens the
 * chooser again at the refused folder and name, and an empty answer ends it. The extension is
 * added before the confirmation, so the question concerns the file that will really be written.
 * The export chooser also starts from and updates the last folder kept by the document manager. A
 * hook, when set, takes the place of the dialogs in both.
 */
#include "docview/gumFileDialogs.h"

#include "app/gumApp.h"
#include "app/gumDocManager.h"
#include "transport/zxMessageBox.h"

#include "files/docFile.h"

#include <wx/filedlg.h>
#include <wx/filename.h>

namespace {

// Empty by default, which means the real dialogs are used.
gumSaveFileHook g_saveHook;

wxString AskPath(const wxString& message, const wxString& folder, const wxString& name,
                 const wxString& defaultExtension, const wxString& wildcard, int flags, wxWindow* parent, int x,
                 int y)
{
    if (g_saveHook)
        return g_saveHook(message, folder, name);
    return wxFileSelector(message, folder, name, defaultExtension, wildcard, flags, parent, x, y);
}

} // namespace

// The path is written only when true is returned, so a caller's value survives a cancel.
bool gumSaveFileSelector(wxString& path, const wxString& extension, const wxString& message,
                         const wxString& folder, const wxString& name, const wxString& defaultExtension,
                         const wxString& wildcard, int flags, wxWindow* parent, int x, int y)
{
    wxString startFolder = folder;
    wxString startName = name;
    for (;;) {
        wxString chosen = AskPath(message, startFolder, startName, defaultExtension, wildcard, flags, parent, x, y);
        if (chosen.empty())
            return false;
        wxFileName file(chosen);
        // The extension is passed without its dot and added only to a name that has none: with
        // "qvd", "run" becomes "run.qvd" while "run.txt" stays. The file object is assigned again
        // so that a later round offers the completed name.
        if (!extension.empty() && !file.HasExt()) {
            chosen += "." + extension;
            file.Assign(chosen);
        }
        if (gumConfirmOverwrite(chosen)) {
            path = chosen;
            return true;
        }
        startFolder = file.GetPath();
        startName = file.GetFullName();
    }
}

bool gumConfirmOverwrite(const wxString& path)
{
    // A directory does not count as a file here, so no question is asked for one.
    if (!wxFileName::FileExists(path))
        return true;
    const wxString text = wxString::Format(_("File '%s' already exists."), wxFileName(path).GetFullName()) +
                          zxNewLine() + _("Do you want to replace it?");
    return zxQuestionBox(text, _("Confirm Save"));
}

bool gumConfirmReplaceChanged(const wxString& path)
{
    const wxString text =
        wxString::Format(_("File '%s' has been changed on the disk since it was opened or last saved."),
                         wxFileName(path).GetFullName()) +
        zxNewLine() + _("Do you want to replace it?");
    return zxQuestionBox(text, _("Confirm Save"));
}

void gumRememberFolder(const wxString& folder)
{
    CgumDocManager* manager = wxTheApp ? wxGetApp().m_docManager : nullptr;
    if (!manager)
        return;
    const wxString remembered = manager->GetLastDirectory();
    // A folder that does not exist is still stored when the remembered one is of no use, but it
    // never displaces one that exists.
    if (wxFileName::DirExists(folder) || remembered.empty() || !wxFileName::DirExists(remembered))
        manager->SetLastDirectory(folder);
}

namespace {

// The texts are kept untranslated, and gumSelectExportFile translates title and wildcard when it
// needs them. The extension includes its dot and has four characters, which the comparison of the
// last four characters there relies on; an empty one adds nothing.
struct ExportKind
{
    const char* title;
    const char* wildcard;
    const char* extension;
};

ExportKind ExportKindOf(int format)
{
    switch (format) {
    case DOC_FORMAT_OWN_LF:
    case DOC_FORMAT_OWN:
        return {"Save As", "Quorvanti Data (*.qvd)|*.qvd", ".qvd"};
    case DOC_FORMAT_OBD:
        return {"Export As Ombex Bench Data", "Ombex Bench Data (*.obd)|*.obd", ".obd"};
    case DOC_FORMAT_SID:
        return {"Export as Software Independent Data", "Software Independent Data (*.sid)|*.sid", ".sid"};
    case DOC_FORMAT_CSV:
        return {"Export as Comma Separated Values", "Comma Separated Values (*.csv)|*.csv", ".csv"};
    case DOC_FORMAT_TSV:
        return {"Export as Tab Separated Values", "Tab Separated Values (*.tsv)|*.tsv", ".tsv"};
    case DOC_FORMAT_MARKER_TEXT:
    case DOC_FORMAT_TEXT:
    case DOC_FORMAT_TABLE_COPY:
        return {"Export as Text", "Text (*.txt)|*.txt", ".txt"};
    case DOC_FORMAT_TEMPLATE:
        return {"Export as Template", "Quorvanti Template (*.qvt)|*.qvt", ".qvt"};
    default:
        return {"Save As", "All Files (*.*)|*.*", ""};
    }
}

} // namespace

// Unlike gumSaveFileSelector, a different extension does not count: "data.txt" exported as CSV
// becomes "data.txt.csv". The path and the remembered folder change only on success.
bool gumSelectExportFile(wxString& path, int format)
{
    const ExportKind kind = ExportKindOf(format);
    const wxString title = wxGetTranslation(kind.title);
    const wxString wildcard = wxGetTranslation(kind.wildcard);
    const wxString extension = kind.extension;
    CgumDocManager* manager = wxTheApp ? wxGetApp().m_docManager : nullptr;
    wxString folder = manager ? manager->GetLastDirectory() : wxString();
    // A remembered folder that has vanished is dropped, leaving the starting place to the dialog.
    if (!folder.empty() && !wxFileName::DirExists(folder))
        folder.clear();
    wxString name;
    for (;;) {
        wxString chosen;
        if (g_saveHook) {
            chosen = g_saveHook(title, folder, name);
        } else {
            // The toolkit's own overwrite prompt is not requested, because it would test the name
            // before the extension is added; gumConfirmOverwrite asks afterwards.
            wxFileDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, title, folder, name, wildcard,
                                wxFD_SAVE, wxDefaultPosition, wxDefaultSize, "filedlg");
            dialog.Centre(wxBOTH);
            if (dialog.ShowModal() == wxID_OK)
                chosen = dialog.GetPath();
        }
        if (chosen.empty())
            return false;
        // The extension is compared without case: "data.CSV" stays as it is.
        if (!extension.empty() && (chosen.length() <= 4 || chosen.Right(4).Lower() != extension.Lower()))
            chosen += extension;
        if (gumConfirmOverwrite(chosen)) {
            path = chosen;
            gumRememberFolder(wxFileName(chosen).GetPath());
            return true;
        }
        const wxFileName file(chosen);
        folder = file.GetPath();
        name = file.GetFullName();
    }
}

void gumSetSaveFileHook(gumSaveFileHook hook)
{
    // Passing an empty function brings the real dialogs back.
    g_saveHook = std::move(hook);
}
