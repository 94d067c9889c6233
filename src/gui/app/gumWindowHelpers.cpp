/*
 * Sizes and places windows against the client area of their display, and wraps a few toolkit steps
 * that dialogs and pop-up menus share. The two minimum-size helpers and gumKeepOnDisplay ask
 * gumGetDisplayArea first, so they follow the display the window is on. gumPopupMenu runs the
 * toolkit's menu unless a hook is set, in which case it sends the chosen command itself.
 */
#include "app/gumWindowHelpers.h"

#include <algorithm>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/window.h>

namespace {

gumPopupMenuHook g_popupHook;

} // namespace

void gumGetDisplayArea(const wxWindow* window, wxRect& out)
{
    int index = window ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
    if (index == wxNOT_FOUND)
        index = 0;
    out = wxDisplay(unsigned(index)).GetClientArea();
}

void gumSetHeightInLines(wxWindow* control, int lines, int percent)
{
    wxRect area;
    gumGetDisplayArea(control, area);
    const int byLines = lines * control->GetCharHeight();
    // The smaller limit wins: 20 lines of 16 pixels make 320, and 25 percent of an area 1000 high
    // makes 250, so the height becomes 250.
    const int byArea = int(percent * 0.01 * area.height);
    control->SetMinSize(wxSize(control->GetMinSize().x, std::min(byLines, byArea)));
}

void gumSetWidthInChars(wxWindow* control, int characters, int percent)
{
    wxRect area;
    gumGetDisplayArea(control, area);
    const int byChars = characters * control->GetCharWidth();
    const int byArea = int(percent * 0.01 * area.width);
    control->SetMinSize(wxSize(std::min(byChars, byArea), control->GetMinSize().y));
}

void gumKeepOnDisplay(wxWindow* window, const wxPoint* position, bool fit)
{
    wxRect area;
    gumGetDisplayArea(window, area);
    wxPoint at = position ? *position : window->GetPosition();
    wxSize size = window->GetSize();
    if (fit) {
        size.x = std::min(size.x, area.width);
        size.y = std::min(size.y, area.height);
    }
    // The lower bound is applied last, so a window wider than the area keeps its left edge
    // visible: with area 0 to 1920 and width 2000, min gives at most -80 and max brings it back to
    // 0.
    at.x = std::max(area.x, std::min(at.x, area.x + area.width - size.x));
    at.y = std::max(area.y, std::min(at.y, area.y + area.height - size.y));
    window->SetSize(at.x, at.y, size.x, size.y);
}

void gumPostSizeEvent(wxWindow* window, wxObject* eventObject)
{
    wxSizeEvent event(window->GetSize(), window->GetId());
    event.SetEventObject(eventObject);
    // The queue takes ownership of the clone and delivers it from the event loop, after this call
    // has returned.
    window->GetEventHandler()->QueueEvent(event.Clone());
}

void gumBeforeShowModal() {}

void gumRealizeButtonRow(wxStdDialogButtonSizer* row)
{
    row->Realize();
    if (wxButton* affirmative = row->GetAffirmativeButton())
        affirmative->SetDefault();
}

void gumPopupMenu(wxWindow* window, wxMenu& menu)
{
    if (!g_popupHook) {
        if (window)
            window->PopupMenu(&menu);
        return;
    }
    const int id = g_popupHook(window, menu);
    if (id == wxID_NONE)
        return;
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(&menu);
    // Nothing has toggled the item on this path, so the event carries the state a click would lead
    // to: 0 for a checked item, 1 for an unchecked one.
    if (const wxMenuItem* item = menu.FindItem(id); item && item->IsCheckable())
        event.SetInt(item->IsChecked() ? 0 : 1);
    if (!menu.ProcessEvent(event) && window)
        window->HandleWindowEvent(event);
}

void gumSetPopupMenuHook(gumPopupMenuHook hook)
{
    // An empty hook brings the toolkit's pop-up back.
    g_popupHook = std::move(hook);
}
