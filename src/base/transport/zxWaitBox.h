#pragma once

// What the user sees while the main thread waits for a logger: the windows
// keep painting and show that the program waits, what is typed or clicked
// meanwhile is dropped rather than acted on once the wait is over, and the
// user may give the wait up. The application installs the presenter at
// start-up; without one a wait shows nothing and cannot be given up.
class CzxWaitPresenter
{
public:
    virtual ~CzxWaitPresenter() = default;
    virtual void Begin() = 0;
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
    CzxWaitBox();
    ~CzxWaitBox();
    CzxWaitBox(const CzxWaitBox&) = delete;
    CzxWaitBox& operator=(const CzxWaitBox&) = delete;
    bool Step();

private:
    CzxWaitPresenter* m_presenter;
};
