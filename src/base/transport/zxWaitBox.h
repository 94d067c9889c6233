#pragma once
#include <wx/string.h>

// What the user sees while the main thread waits for a logger or for another
// save of a file: the windows keep painting and show that the program waits
// and for what, what is typed or clicked meanwhile is dropped rather than
// acted on once the wait is over, and the user may give the wait up. The application installs the presenter at
// start-up; without one, or off the main thread, a wait shows nothing and
// cannot be given up.
class CzxWaitPresenter
{
public:
    virtual ~CzxWaitPresenter() = default;
    // What it waits for, in a sentence the user reads.
    virtual void Begin(const wxString& what) = 0;
    // Serves the windows; false once the user has given the wait up.
    virtual bool Step() = 0;
    virtual void End() = 0;
};

// Installs the presenter (main thread) and returns the previous one.
CzxWaitPresenter* zxSetWaitPresenter(CzxWaitPresenter* presenter);

// One wait, shown from its construction to its end.
class CzxWaitBox
{
public:
    explicit CzxWaitBox(const wxString& what);
    ~CzxWaitBox();
    CzxWaitBox(const CzxWaitBox&) = delete;
    CzxWaitBox& operator=(const CzxWaitBox&) = delete;
    bool Step();

private:
    CzxWaitPresenter* m_presenter;
};
