#include "transport/zxWaitBox.h"

#include <atomic>

namespace {

std::atomic<CzxWaitPresenter*> g_presenter{nullptr};

} // namespace

CzxWaitPresenter* zxSetWaitPresenter(CzxWaitPresenter* presenter)
{
    return g_presenter.exchange(presenter);
}

CzxWaitBox::CzxWaitBox() : m_presenter(g_presenter)
{
    if (m_presenter)
        m_presenter->Begin();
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
