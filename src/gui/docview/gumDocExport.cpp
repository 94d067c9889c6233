/*
 * Takes the document's data out of the program, as a file in a chosen format or as a picture or
 * text on the clipboard. The work is done by CgumFile and CgrnGraph; the methods here add the
 * permission tests, the choice of a path and the messages. Both copy commands prepare their
 * content before they lock the clipboard, so it is held only briefly.
 */
#include "docview/gumDoc.h"

#include "document/appOptions.h"
#include "files/gumFile.h"
#include "docview/gumFileDialogs.h"
#include "transport/zxMessageBox.h"
#include "views/grnGraph.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/utils.h>

namespace {

// The graph picture's size, whatever the size of the graph window.
constexpr int kGraphPictureSize = 1000;

} // namespace

bool CgumDoc::ExportFile(int format)
{
    if (!appIsAllowed(FEATURE_EXPORT))
        return false;
    wxString path;
    if (!gumSelectExportFile(path, format))
        return false;
    wxBusyCursor busy;
    CgumFile file;
    CappReplaceFailure failure;
    // Failure details are useful on both paths: a failed write shows the reason, and a successful
    // one may still carry a note, shown below.
    if (!file.WriteFile(path, m_doc, format, &failure)) {
        zxMessageBox(_("Sorry, could not save this file.") + WithReason(failure),
                     wxTheApp ? wxTheApp->GetAppName() : wxString());
        return false;
    }
    if (!failure.Note().empty())
        zxInfoBox(failure.Note());
    return true;
}

void CgumDoc::CopyGraph()
{
    if (!appIsAllowed(FEATURE_COPY_GRAPH))
        return;
    wxBitmap bitmap(kGraphPictureSize, kGraphPictureSize, wxBITMAP_SCREEN_DEPTH);
    if (bitmap.IsOk()) {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        CgrnGraph renderer;
        renderer.SetDoc(&m_doc);
        // An empty graph is still a picture worth copying.
        renderer.Draw(dc, wxRect(0, 0, kGraphPictureSize, kGraphPictureSize), false);
        // The bitmap must leave the device context before the clipboard object uses it.
        dc.SelectObject(wxNullBitmap);
    }
    wxClipboardLocker locker;
    if (!locker)
        return;
    // Emptied even when no bitmap could be made, so an older copy is not mistaken for this graph.
    wxTheClipboard->Clear();
    // The clipboard takes ownership of the data object, so it is not deleted here.
    if (bitmap.IsOk())
        wxTheClipboard->SetData(new wxBitmapDataObject(bitmap));
}

void CgumDoc::CopyTable()
{
    if (!appIsAllowed(FEATURE_COPY_TABLE))
        return;
    wxString text;
    CgumFile file;
    const bool written = file.WriteTableText(text, m_doc);
    wxClipboardLocker locker;
    if (!locker)
        return;
    wxTheClipboard->Clear();
    if (written)
        wxTheClipboard->SetData(new wxTextDataObject(text));
}
