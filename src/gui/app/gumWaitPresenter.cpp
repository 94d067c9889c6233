/*
 * Keeps the program responsive during long work on the main thread. The work calls Begin, then
 * Step repeatedly, stopping when it returns false, then End. Step serves pending events and opens
 * the window once the wait has lasted a second, while Filter drops input meant for other windows.
 * Both the window's handlers and Filter set m_cancelled, which Step reports.
 */
#include "app/gumWaitPresenter.h"

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

namespace {

// A wait shorter than this shows only the busy cursor.
constexpr long kShowWindowMs = 1000;

bool IsInside(const wxEvent& event, const wxWindow* top)
{
    const auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
    return top && window && wxGetTopLevelParent(const_cast<wxWindow*>(window)) == top;
}

} // namespace

CgumWaitPresenter::~CgumWaitPresenter()
{
    CloseWindow();
}

void CgumWaitPresenter::Begin(const wxString& what)
{
    // Waits nest: an inner Begin only raises the depth, so the first text, clock and cancel state
    // stay in force.
    if (m_depth++ > 0)
        return;
    m_cancelled = false;
    m_what = what;
    m_watch.Start();
    wxBeginBusyCursor();
    if (m_onBegin)
        m_onBegin();
}

bool CgumWaitPresenter::Step()
{
    if (!m_window && m_watch.Time() >= kShowWindowMs)
        ShowWindow();
    // Painting and the user's input are served; the input is dropped by the
    // filter. Timers and what the threads post wait until the wait is over.
    // A command run outside any loop (at start-up) has a loop made for it.
    wxEventLoopGuarantor loop;
    wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT);
    return !m_cancelled;
}

void CgumWaitPresenter::End()
{
    // The depth test comes first, so an End without a Begin does not push the count below zero.
    // After two Begins the first End leaves 1 and the window stays.
    if (m_depth <= 0 || --m_depth > 0)
        return;
    CloseWindow();
    wxEndBusyCursor();
}

int CgumWaitPresenter::Filter(wxEvent& event)
{
    if (m_depth <= 0)
        return -1;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_TIMER)
        return 1;
    // A close event is not in the user input category, so it is named separately.
    const bool input = event.GetEventCategory() == wxEVT_CATEGORY_USER_INPUT || type == wxEVT_CLOSE_WINDOW;
    if (!input || IsInside(event, m_window))
        return -1;
    // Escape cancels even in the first second, before there is a window.
    if ((type == wxEVT_KEY_DOWN || type == wxEVT_CHAR_HOOK)
        && static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_ESCAPE)
        m_cancelled = true;
    return 1;
}

void CgumWaitPresenter::ShowWindow()
{
    wxWindow* parent = wxGetActiveWindow();
    if (!parent)
        parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    m_window = new wxDialog(parent, wxID_ANY, wxTheApp ? wxTheApp->GetAppDisplayName() : wxString(),
                            wxDefaultPosition, wxDefaultSize, wxCAPTION);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(m_window, wxID_STATIC, m_what), 0, wxALL, 12);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    if (m_presses) {
        for (const auto& [id, label] : m_presses()) {
            buttons->Add(new wxButton(m_window, id, label), 0, wxRIGHT, 6);
            // The handler runs inside Step's yield, in the middle of the waiting work.
            m_window->Bind(wxEVT_BUTTON, [this, id = id](wxCommandEvent&) {
                if (m_onPress)
                    m_onPress(id);
            }, id);
        }
    }
    auto* cancel = new wxButton(m_window, wxID_CANCEL, _("Cancel"));
    buttons->Add(cancel);
    sizer->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    m_window->SetSizerAndFit(sizer);
    m_window->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_cancelled = true; }, wxID_CANCEL);
    // The event is not skipped, so closing only cancels; End removes the window.
    m_window->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { m_cancelled = true; });
    m_window->CentreOnParent();
    m_window->Show();
    // Above a modal dialog, whose grab would keep the clicks from it.
    gtk_window_set_modal(GTK_WINDOW(m_window->GetHandle()), TRUE);
    cancel->SetFocus();
}

void CgumWaitPresenter::CloseWindow()
{
    if (!m_window)
        return;
    wxDialog* window = m_window;
    // Cleared first, so that Filter no longer takes the dying window for the current one.
    m_window = nullptr;
    window->Destroy();
}
