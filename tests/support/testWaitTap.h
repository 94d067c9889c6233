#pragma once
#include "transport/zxWaitBox.h"

#include <functional>
#include <utility>

namespace qvtest {

// Stands between the program's waits for the logger and the presenter the
// program installed, for its life: what the test does runs at each step of
// a wait (main thread), so that it happens while the program waits, neither
// before the wait nor after it; what it does at a wait's end runs once the
// wait is decided, before the program reads anything after it.
class CtestWaitTap : public CzxWaitPresenter
{
public:
    explicit CtestWaitTap(std::function<void()> step, std::function<void()> end = {})
        : m_step(std::move(step)), m_end(std::move(end)), m_shown(zxSetWaitPresenter(this))
    {
    }
    ~CtestWaitTap() override { zxSetWaitPresenter(m_shown); }
    CtestWaitTap(const CtestWaitTap&) = delete;
    CtestWaitTap& operator=(const CtestWaitTap&) = delete;

    void Begin(const wxString& what) override
    {
        ++m_waits;
        if (m_shown)
            m_shown->Begin(what);
    }
    bool Step() override
    {
        if (m_step)
            m_step();
        return !m_shown || m_shown->Step();
    }
    void End() override
    {
        if (m_end)
            m_end();
        if (m_shown)
            m_shown->End();
    }
    // How many waits the program has shown since the tap was put in.
    int Waits() const { return m_waits; }

private:
    std::function<void()> m_step;
    std::function<void()> m_end;
    CzxWaitPresenter* m_shown;
    int m_waits = 0;
};

} // namespace qvtest
