#pragma once
#include <wx/gdicmn.h>

class wxEvent;
class wxToolBar;
class wxWindow;

// A child's double or triple click: its second and third press come within
// the system's double-click time and distance of the press before, timed
// press to press with the window system's times, as the window system
// counts a double click. Such a press is dropped, with its release, where
// it lands on another window than the press before (a dialog closed, a page
// turned, a tool rebuilt: what took the first one's place), or on a control
// for which a double click means nothing (a button, a tool): it would act
// twice. Where a double click means something (a table's cell, a list, the
// graph) it is kept. Keys and menus are never held back.
class CgumClickGuard
{
public:
    CgumClickGuard() = default;
    ~CgumClickGuard();
    CgumClickGuard(const CgumClickGuard&) = delete;
    CgumClickGuard& operator=(const CgumClickGuard&) = delete;

    enum Button
    {
        PRESS,
        // The window system's second or third press of a double or triple click.
        REPEAT,
        RELEASE,
    };

    // The application's filter for the mouse: 1 drops the left button's
    // event, -1 lets it and any other through.
    int FilterMouse(wxEvent& event);
    // Whether the left button's event is dropped: on the target (compared,
    // never followed), which keeps a double click or not, at the window
    // system's time (ms, 0 none) and at the point on the screen.
    bool Drops(Button button, const void* target, bool keepsDoubleClick, unsigned long time, const wxPoint& onScreen);

    // A press that is never dropped (on a window of the toolkit's own), which
    // begins a series as any other.
    void Saw(const void* target, unsigned long time, const wxPoint& onScreen);

    // Brings the presses on the bar's tools, which the toolkit's buttons take
    // before the application sees them, to the guard.
    static void WatchTools(wxToolBar& bar);
    // Whether a double click on the window means nothing: a press acts on it.
    static bool ActsOnPress(const wxWindow& window);

private:
    // Compared, never followed: the window may be gone.
    const void* m_target = nullptr;
    // 0: none.
    unsigned long m_time = 0;
    wxPoint m_at;
    bool m_dropping = false;
    // The last press the hook saw (0: none), and the series before it.
    unsigned long m_sawTime = 0;
    struct
    {
        const void* target = nullptr;
        unsigned long time = 0;
        wxPoint at;
    } m_beforeSaw;
    // The hook on the toolkit's own windows' presses, once the display is open.
    unsigned long m_nativeHook = 0;
};
