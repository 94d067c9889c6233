#pragma once
#include "transport/zxWaitBox.h"

#include <functional>
#include <utility>
#include <vector>
#include <wx/string.h>
#include <wx/stopwatch.h>

class wxDialog;
class wxEvent;

// The windows' side of a wait (for the logger, for another save of a file):
// the busy cursor from its first moment; the windows go on painting, but
// whatever the user types, clicks or closes meanwhile is dropped, so that
// nothing acts once the wait is over; a wait that lasts shows a small window
// saying what it waits for, whose Cancel (or Escape, anywhere) gives it up. The window is modal, so that it takes clicks above a
// modal dialog: the presses a start holds for its run (Store, Stop, Start)
// are offered on it as buttons beside Cancel, since the side bar under it
// gets no click.
class CgumWaitPresenter : public CzxWaitPresenter
{
public:
    ~CgumWaitPresenter() override;
    void Begin(const wxString& what) override;
    bool Step() override;
    void End() override;

    bool IsWaiting() const { return m_depth > 0; }
    // The application's filter, while a wait lasts: -1 to let the event
    // through, else what the filter answers for it.
    int Filter(wxEvent& event);
    // The window that says the program waits, once it shows.
    wxDialog* GetWindow() const { return m_window; }

    // Run as a wait begins, before any of its steps: what must show the
    // wait at once (no idle time comes until it is over).
    std::function<void()> m_onBegin;
    // The presses to offer as the window shows: command id and label; none
    // while no start waits.
    std::function<std::vector<std::pair<int, wxString>>()> m_presses;
    // Run when one of them is clicked, with its command id.
    std::function<void(int)> m_onPress;

private:
    void ShowWindow();
    void CloseWindow();

    int m_depth = 0;
    bool m_cancelled = false;
    wxString m_what;
    wxStopWatch m_watch;
    wxDialog* m_window = nullptr;
};
