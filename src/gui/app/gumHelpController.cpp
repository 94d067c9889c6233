#include "app/gumHelpController.h"

#include "app/gumWindowHelpers.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/combobox.h>
#include <wx/html/helpdlg.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/splitter.h>
#include <wx/toplevel.h>
#include <wx/treectrl.h>

CgumHelpController::CgumHelpController(int style, wxWindow* parent)
    : wxHtmlHelpController(style, parent), m_over(parent)
{
}

wxHtmlHelpFrame* CgumHelpController::CreateHelpFrame(wxHtmlHelpData* data)
{
    wxHtmlHelpFrame* frame = wxHtmlHelpController::CreateHelpFrame(data);
    Place(*frame, frame->GetHelpWindow());
    return frame;
}

wxHtmlHelpDialog* CgumHelpController::CreateHelpDialog(wxHtmlHelpData* data)
{
    wxHtmlHelpDialog* dialog = wxHtmlHelpController::CreateHelpDialog(data);
    Place(*dialog, dialog->GetHelpWindow());
    return dialog;
}

void CgumHelpController::Place(wxTopLevelWindow& window, wxHtmlHelpWindow* help)
{
    if (help) {
        // The bookmarks box's width is known only once it is laid out on
        // screen: each too narrow size moves the sash on, up to half the
        // window, until its texts show whole.
        auto* bookmarks = wxDynamicCast(help->FindWindow(wxID_HTML_BOOKMARKSLIST), wxComboBox);
        wxSplitterWindow* splitter = help->GetSplitterWindow();
        if (bookmarks && splitter) {
            bookmarks->Bind(wxEVT_SIZE, [bookmarks, splitter](wxSizeEvent& event) {
                event.Skip();
                int widest = 0;
                for (unsigned i = 0; i < bookmarks->GetCount(); ++i)
                    widest = std::max(widest, bookmarks->GetTextExtent(bookmarks->GetString(i)).x);
                const int sash = splitter->GetSashPosition() + bookmarks->GetSizeFromTextSize(widest).x
                                 - event.GetSize().x;
                if (splitter->IsSplit() && sash > splitter->GetSashPosition()
                    && sash <= splitter->GetClientSize().x / 2)
                    splitter->CallAfter([splitter, sash] { splitter->SetSashPosition(sash); });
            });
        }
        // The book lays its pages out only once it is on screen; until then
        // their controls keep the size they were made with, too small for
        // their scroll bars.
        if (auto* book = wxDynamicCast(help->FindWindow(wxID_HTML_NOTEBOOK), wxBookCtrlBase)) {
            const wxSize pageSize = book->GetClientSize();
            for (size_t i = 0; i < book->GetPageCount(); ++i) {
                wxWindow* page = book->GetPage(i);
                page->SetSize(pageSize);
                page->Layout();
            }
        }
    }

    wxWindow* over = m_over ? wxGetTopLevelParent(m_over) : wxTheApp->GetTopWindow();
    if (!over)
        return;
    wxSize size = window.GetSize();
    size.IncTo(over->GetSize() * 3 / 4);
    wxRect place(wxPoint(), size);
    const wxRect area = over->GetScreenRect();
    place.SetPosition(wxPoint(area.x + (area.width - place.width) / 2, area.y + (area.height - place.height) / 2));
    // Placed before it is shown, as the toolkit asks the window manager.
    auto put = [w = &window, place] {
        w->SetSize(place);
        gumKeepOnDisplay(w, nullptr, true);
    };
    put();
    // A window manager may put a new window where it finds room instead
    // (openbox puts it in the screen's corner). It has done so by the time the
    // window is first painted, before the user can reach it: that placement
    // is undone, once. Every later move and size is the user's and stays.
    // By then the contents have their size too: the page's entry, scrolled to
    // while they had none, is brought into view whole.
    wxWindow* page = help ? help->GetHtmlWindow() : nullptr;
    if (!page)
        return;
    auto first = std::make_shared<bool>(true);
    page->Bind(wxEVT_PAINT, [w = &window, put, first, at = window.GetPosition(), help](wxPaintEvent& event) {
        event.Skip();
        if (!*first)
            return;
        *first = false;
        // Within the decorations: the toolkit may count them in or not yet.
        const wxPoint off = w->GetPosition() - at;
        constexpr int kDecorations = 40;
        if (std::abs(off.x) >= kDecorations || std::abs(off.y) >= kDecorations)
            w->CallAfter(put);
        if (wxTreeCtrl* contents = help->GetTreeCtrl()) {
            contents->CallAfter([contents] {
                if (contents->GetSelection().IsOk())
                    contents->EnsureVisible(contents->GetSelection());
            });
        }
    });
}
