#pragma once
#include "support/guiSupport.h"

#include <wx/event.h>
#include <wx/eventfilter.h>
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
