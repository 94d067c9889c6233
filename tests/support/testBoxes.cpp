/*
 * Replaces the program's message box presenter with one that records each call and answers from a
 * queue, until destruction restores the previous presenter.
 */
#include "support/testBoxes.h"

namespace qvtest {

CtestBoxes::CtestBoxes()
{
    m_previous = zxSetBoxPresenter([this](const CzxBoxCall& call) {
        m_calls.push_back(call);
        // Plain boxes return OK without using up a queued answer.
        if (call.kind != zxBOX_QUESTION && call.kind != zxBOX_QUESTION_CANCEL)
            return int(wxID_OK);
        int answer = wxID_NO;
        if (!m_answers.empty()) {
            answer = m_answers.front();
            m_answers.pop_front();
        }
        if (answer == wxID_CANCEL && call.kind != zxBOX_QUESTION_CANCEL)
            answer = wxID_NO;
        return answer;
    });
}

CtestBoxes::~CtestBoxes()
{
    zxSetBoxPresenter(m_previous);
}

int CtestBoxes::Told(const wxString& text) const
{
    int n = 0;
    for (const CzxBoxCall& call : m_calls)
        n += call.text.Contains(text);
    return n;
}

int CtestBoxes::Questions() const
{
    int n = 0;
    // Yes/No/Cancel boxes are not counted here, though they draw on the same answers.
    for (const CzxBoxCall& call : m_calls)
        n += call.kind == zxBOX_QUESTION;
    return n;
}

} // namespace qvtest
