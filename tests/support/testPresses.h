#pragma once
#include "support/guiSupport.h"

#include <vector>
#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

namespace qvtest {

// Counts the commands of one id given while it lives, by whatever way they
// come (menu, key, tool bar), before anything handles them.
class CtestCommandCount : public wxEventFilter
{
public:
    explicit CtestCommandCount(int id) : m_id(id) { wxEvtHandler::AddFilter(this); }
    ~CtestCommandCount() override { wxEvtHandler::RemoveFilter(this); }
    CtestCommandCount(const CtestCommandCount&) = delete;
    CtestCommandCount& operator=(const CtestCommandCount&) = delete;

    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if ((type == wxEVT_MENU || type == wxEVT_TOOL) && event.GetId() == m_id)
            ++m_count;
        return Event_Skip;
    }

    int m_count = 0;

private:
    int m_id;
};

// Counts the releases of the left button that the program gets while it
// lives, before anything handles or drops them: the clicks that arrived.
class CtestLeftReleases : public wxEventFilter
{
public:
    CtestLeftReleases() { wxEvtHandler::AddFilter(this); }
    ~CtestLeftReleases() override { wxEvtHandler::RemoveFilter(this); }
    CtestLeftReleases(const CtestLeftReleases&) = delete;
    CtestLeftReleases& operator=(const CtestLeftReleases&) = delete;

    int FilterEvent(wxEvent& event) override
    {
        m_count += event.GetEventType() == wxEVT_LEFT_UP;
        return Event_Skip;
    }

    int m_count = 0;
};

// Counts the left presses that reach the window's own handlers while it
// lives (the window must outlive it).
class CtestPressesReaching
{
public:
    explicit CtestPressesReaching(wxWindow& window) : m_window(window)
    {
        m_window.Bind(wxEVT_LEFT_DOWN, &CtestPressesReaching::OnPress, this);
    }
    ~CtestPressesReaching() { m_window.Unbind(wxEVT_LEFT_DOWN, &CtestPressesReaching::OnPress, this); }
    CtestPressesReaching(const CtestPressesReaching&) = delete;
    CtestPressesReaching& operator=(const CtestPressesReaching&) = delete;

    int m_count = 0;

private:
    void OnPress(wxMouseEvent& event)
    {
        ++m_count;
        event.Skip();
    }

    wxWindow& m_window;
};

// Ends every modal dialog shown while it lives, as its Cancel does, and
// notes its title, polling every 50 ms while the test waits.
class CtestDialogsShown : public wxTimer
{
public:
    CtestDialogsShown() { Start(50); }

    void Notify() override
    {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(window);
            if (dialog && dialog->IsModal()) {
                m_titles.push_back(dialog->GetTitle());
                dialog->EndModal(wxID_CANCEL);
                return;
            }
        }
    }

    std::vector<wxString> m_titles;
};

// A click on a bar's tool as the bar gets it, at the window system's time
// (ms); the bar is first brought up to date as idle time would.
inline bool ClickTool(wxToolBar& bar, int id, long time)
{
    bar.UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
    if (!bar.FindById(id))
        return false;
    wxCommandEvent event(wxEVT_TOOL, id);
    event.SetEventObject(&bar);
    event.SetTimestamp(time);
    bar.GetEventHandler()->ProcessEvent(event);
    return true;
}

// Brings the window to the front until it is the active one, as keys
// typed through the window system need.
inline bool Activate(wxTopLevelWindow& window)
{
    return PumpUntil([&] {
        if (window.IsActive())
            return true;
        window.Raise();
        return false;
    });
}

// A key typed on the keyboard, through the window system.
inline void TypeKey(int key)
{
    wxUIActionSimulator().Char(key);
}

} // namespace qvtest
