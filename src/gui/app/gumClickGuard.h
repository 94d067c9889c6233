#pragma once
#include <wx/gdicmn.h>

class wxEvent;
class wxWindow;

// A click that may put another control under the pointer (a bar's tool, the
// set-up wizard's Start) and the one after it: the second click of a double
// click must not act on whatever took the first one's place (a channel's
// box, the graph's axis), within the system's double-click time as the
// window system times the clicks. A click it does not time (none is the
// user's) is never taken for one.
class CgumClickGuard
{
public:
    // The click on the control (a bar; place is its tool's position, -1 for
    // the control alone) at the window system's time, over the area of the
    // screen it was made on.
    void NoteClick(const wxWindow* control, int place, unsigned long time, const wxRect& area);
    // Whether a click on the control at the place comes within the
    // double-click time of the last one noted, on the same control and place.
    bool IsSecondInPlace(const wxWindow* control, int place, unsigned long time) const;
    // The application's filter for the mouse: 1 drops a left press that
    // lands within the double-click time in the last noted click's area but
    // on another window, with its release; -1 lets anything else through.
    int FilterMouse(wxEvent& event);

    // The window system's time of the event being handled, 0 none.
    static unsigned long CurrentEventTime();

private:
    bool IsWithinTime(unsigned long time) const;

    // Compared, never followed: the control may be gone.
    const void* m_control = nullptr;
    int m_place = -1;
    // 0: none.
    unsigned long m_time = 0;
    wxRect m_area;
    bool m_dropping = false;
};
