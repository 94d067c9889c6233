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
    // A window manager may put a new window where it finds room instead
    // (openbox puts a dialog over a maximised frame at the screen's corner),
    // and may report its own placement after the window was moved: until it
    // reports the window at its place, each placement of its own is undone.
    struct Placing
    {
        bool own = false;
        bool done = false;
        int tries = 0;
        wxPoint at;
    };
    auto placing = std::make_shared<Placing>();
    auto put = [w = &window, place, placing] {
        placing->own = true;
        w->SetSize(place);
        gumKeepOnDisplay(w, nullptr, true);
        placing->at = w->GetPosition();
        placing->own = false;
    };
    put();
    window.Bind(wxEVT_MOVE, [w = &window, put, placing](wxMoveEvent& event) {
        event.Skip();
        if (placing->own || placing->done)
            return;
        // Within the decorations: the window manager has it where it was put.
        const wxPoint off = w->GetPosition() - placing->at;
        constexpr int kDecorations = 40;
        constexpr int kTries = 3;
        if ((std::abs(off.x) < kDecorations && std::abs(off.y) < kDecorations) || ++placing->tries > kTries) {
            placing->done = true;
            return;
        }
        w->CallAfter(put);
    });
}
