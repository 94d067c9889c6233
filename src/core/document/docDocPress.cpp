// Start, Stop and Store as the user presses them: a press made while a start
// waits for the logger, or a snapshot run for its first reading, is held for
// that start and taken in order once the run has the reading.
#include "document/docDoc.h"

#include "common/gumCommands.h"
#include "common/gumIds.h"
#include "transport/zxMessageBox.h"

#include <algorithm>
#include <wx/intl.h>

namespace {

// A Store held this long without the run's first reading is given up, so
// that a silent logger cannot keep a Stop behind it waiting.
constexpr int64_t kHeldPressMs = 5000;

wxString PressName(int press)
{
    switch (press) {
    case DOC_PRESS_START: return _("Start");
    case DOC_PRESS_STOP: return _("Stop");
    default: return _("Store");
    }
}

wxString NotTakenText(const std::vector<int>& presses)
{
    if (presses.empty())
        return wxString();
    wxString names;
    for (int press : presses)
        names += (names.empty() ? wxString() : wxString(", ")) + PressName(press);
    return wxString::Format(_("Pressed while waiting and not taken: %s."), names);
}

} // namespace

bool CdocDoc::HoldsPress(int press) const
{
    switch (press) {
    case DOC_PRESS_STORE:
        if (m_activity != ACTIVITY_SNAPSHOT && m_activity != ACTIVITY_SCOPE)
            return false;
        return m_startUnderWay || !m_heldPresses.empty()
               || (m_state == DOC_STATE_RUNNING && m_activity == ACTIVITY_SNAPSHOT && !m_runReadingTaken);
    case DOC_PRESS_STOP: return m_startUnderWay || !m_heldPresses.empty();
    case DOC_PRESS_START:
        // Without a Stop before it, a Start pressed meanwhile is the one
        // under way pressed again.
        return (m_startUnderWay || !m_heldPresses.empty())
               && std::find(m_heldPresses.begin(), m_heldPresses.end(), DOC_PRESS_STOP) != m_heldPresses.end();
    default: return false;
    }
}

void CdocDoc::Press(int press)
{
    if (!HoldsPress(press)) {
        ActOnPress(press);
        return;
    }
    if (m_heldPresses.empty())
        m_heldSince = gumCommandTime();
    m_heldPresses.push_back(press);
}

void CdocDoc::ActOnPress(int press)
{
    switch (press) {
    case DOC_PRESS_START: Start(); break;
    case DOC_PRESS_STOP: Stop(); break;
    case DOC_PRESS_STORE: Store(); break;
    default: break;
    }
}

void CdocDoc::TakeHeldPresses(bool mayStart)
{
    if (mayStart)
        m_heldStartPosted = false;
    if (m_takingHeld || m_startUnderWay)
        return;
    m_takingHeld = true;
    std::vector<int> lost;
    while (!m_heldPresses.empty()) {
        const int press = m_heldPresses.front();
        if (press == DOC_PRESS_STORE && m_state == DOC_STATE_RUNNING && m_activity == ACTIVITY_SNAPSHOT
            && !m_runReadingTaken) {
            if (gumCommandTime() - m_heldSince < kHeldPressMs)
                break;
            lost.push_back(press);
            m_heldPresses.erase(m_heldPresses.begin());
            continue;
        }
        // A start waits for the logger, which the tick must not do.
        if (press == DOC_PRESS_START && !mayStart) {
            if (!m_heldStartPosted)
                gumPostCommand(ID_START, DOC_PRESS_START);
            m_heldStartPosted = true;
            break;
        }
        m_heldPresses.erase(m_heldPresses.begin());
        if (press == DOC_PRESS_STORE && !CanStore())
            lost.push_back(press);
        else
            ActOnPress(press);
    }
    m_takingHeld = false;
    if (!lost.empty())
        zxMessageBox(NotTakenText(lost));
}

void CdocDoc::SettleHeldPresses(int result)
{
    if (m_heldPresses.empty())
        return;
    if (result == DOC_RESULT_DONE && m_state == DOC_STATE_RUNNING) {
        // The wait for the run's first reading begins now, not at the
        // first press: a slow start does not use it up.
        m_heldSince = gumCommandTime();
        TakeHeldPresses(true);
        return;
    }
    zxMessageBox(LetHeldPressesGo());
}

wxString CdocDoc::LetHeldPressesGo()
{
    const wxString text = NotTakenText(m_heldPresses);
    m_heldPresses.clear();
    return text;
}
