#include "app/gumClickGuard.h"

#include <algorithm>
#include <cstdint>
#include <gtk/gtk.h>
#include <wx/event.h>
#include <wx/settings.h>
#include <wx/window.h>

void CgumClickGuard::NoteClick(const wxWindow* control, int place, unsigned long time, const wxRect& area)
{
    m_control = control;
    m_place = place;
    m_time = time;
    m_area = area;
}

bool CgumClickGuard::IsSecondInPlace(const wxWindow* control, int place, unsigned long time) const
{
    return control == m_control && place == m_place && IsWithinTime(time);
}

bool CgumClickGuard::IsWithinTime(unsigned long time) const
{
    const long doubleClickMs = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC);
    // The window system's times are 32-bit milliseconds that wrap.
    return time != 0 && m_time != 0 && uint32_t(time - m_time) < uint32_t(std::max(doubleClickMs, 0L));
}

int CgumClickGuard::FilterMouse(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type != wxEVT_LEFT_DOWN && type != wxEVT_LEFT_UP && type != wxEVT_LEFT_DCLICK)
        return -1;
    if (m_dropping) {
        if (type != wxEVT_LEFT_DOWN) {
            m_dropping = type != wxEVT_LEFT_UP;
            return 1;
        }
        // The release went to a window gone meanwhile: a new press is judged afresh.
        m_dropping = false;
    }
    if (type != wxEVT_LEFT_DOWN || m_time == 0)
        return -1;
    auto& mouse = static_cast<wxMouseEvent&>(event);
    auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
    if (!window || !IsWithinTime(static_cast<unsigned long>(mouse.GetTimestamp())))
        return -1;
    for (const wxWindow* w = window; w; w = w->GetParent()) {
        if (w == m_control)
            return -1;
    }
    if (!m_area.Contains(window->ClientToScreen(mouse.GetPosition())))
        return -1;
    m_dropping = true;
    return 1;
}

unsigned long CgumClickGuard::CurrentEventTime()
{
    return gtk_get_current_event_time();
}
