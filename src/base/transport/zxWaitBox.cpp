#include "transport/zxWaitBox.h"

#include <atomic>
#include <wx/thread.h>

namespace {

std::atomic<CzxWaitPresenter*> g_presenter{nullptr};

} // namespace

CzxWaitPresenter* zxSetWaitPresenter(CzxWaitPresenter* presenter)
{
    return g_presenter.exchange(presenter);
}

// The presenter serves the windows, which only the main thread may touch.
CzxWaitBox::CzxWaitBox(const wxString& what) : m_presenter(wxIsMainThread() ? g_presenter.load() : nullptr)
{
    if (m_presenter)
        m_presenter->Begin(what);
}

CzxWaitBox::~CzxWaitBox()
{
    if (m_presenter)
        m_presenter->End();
}

bool CzxWaitBox::Step()
{
    return !m_presenter || m_presenter->Step();
}
