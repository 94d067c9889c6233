/*
 * Ties the oscilloscope's renderer, window and control panel to one document. OnCreate attaches
 * the trigger indicator and the renderer, and OnClose detaches the indicator again. Hints either
 * rebuild everything or, for new samples, draw just the added part straight on the window. The
 * scope's draw fields say what is outstanding: DrawNew reads them, draws and then marks them as
 * done, falling back to a rebuild when the renderer refuses.
 */
#include "views/guvScopeView.h"

#include "app/gumWin.h"
#include "document/docDoc.h"
#include "views/gumView.h"
#include "views/guvScopePanel.h"
#include "views/guvScopeTrigger.h"
#include "views/guvScopeWin.h"

#include <wx/dcclient.h>

wxIMPLEMENT_DYNAMIC_CLASS(CguvScopeView, CguvView);

CguvScopeView::CguvScopeView() = default;

CguvScopeView::~CguvScopeView() = default;

bool CguvScopeView::OnCreate(wxDocument* doc, long flags)
{
    if (!CguvView::OnCreate(doc, flags))
        return false;
    if (CguvScopePanel* panel = GetPanel())
        panel->m_trigger->m_view = this;
    m_renderer.SetDoc(GetDocDoc());
    return true;
}

bool CguvScopeView::OnClose(bool deleteWindow)
{
    // The indicator outlives the view and paints by itself.
    if (CguvScopePanel* panel = GetPanel())
        if (panel->m_trigger->m_view == this)
            panel->m_trigger->m_view = nullptr;
    return CguvView::OnClose(deleteWindow);
}

wxWindow* CguvScopeView::GetWindow()
{
    return m_master ? m_master->GetScopeWin() : nullptr;
}

CguvScopePanel* CguvScopeView::GetPanel()
{
    return m_master && m_master->m_content ? m_master->m_content->m_scopePanel : nullptr;
}

void CguvScopeView::OnDraw(wxDC* dc)
{
    if (!dc)
        return;
    auto* window = dynamic_cast<CguvScopeWin*>(GetWindow());
    const bool onWindow = window && window->m_painting;
    const wxSize size = onWindow ? window->GetClientSize() : dc->GetSize();
    m_renderer.Draw(*dc, wxRect(wxPoint(0, 0), size));
}

// The controls are updated before the repaint, as their new layout can change the drawing window's
// size.
void CguvScopeView::Rebuild()
{
    if (CguvScopePanel* panel = GetPanel())
        panel->UpdateControls();
    m_renderer.SetDoc(GetDocDoc());
    if (wxWindow* window = GetWindow())
        window->Refresh(true);
}

void CguvScopeView::OnUpdate(wxView*, wxObject* hint)
{
    if (!GetWindow())
        return;
    if (!hint) {
        RefreshWindow();
        return;
    }
    // Hints concern the oscilloscope only during its own activity.
    CdocDoc* doc = GetDocDoc();
    if (!doc || doc->m_activity != ACTIVITY_SCOPE)
        return;
    switch (guvHintCode(hint)) {
    case HINT_RUN_RESET:
    case HINT_RUN_STARTED:
    case HINT_RUN_STOPPED:
    case HINT_SCOPE_DRAW: Rebuild(); break;
    case HINT_SCOPE_SETTINGS: DrawNew(); break;
    default: break;
    }
}

void CguvScopeView::DrawNew()
{
    wxWindow* window = GetWindow();
    CdocDoc* doc = GetDocDoc();
    // A hidden window returns before the draw fields are touched, so the outstanding work stays
    // recorded.
    if (!window || !doc || !window->IsShownOnScreen())
        return;
    CdocScope& scope = doc->m_scope;
    if (scope.m_drawStart == scope.m_drawNext && !scope.m_drawClear && !scope.m_drawTrigger)
        return;
    // The indicator is a window of its own, so a trigger change alone needs no drawing on the
    // trace.
    if (scope.m_drawTrigger) {
        if (CguvScopePanel* panel = GetPanel())
            panel->m_trigger->UpdateIndicator();
    }
    bool refused = false;
    if (scope.m_drawStart != scope.m_drawNext || scope.m_drawClear) {
        wxClientDC dc(window);
        wxRect rect;
        GetClientRect(&dc, rect);
        refused = !m_renderer.DrawNew(dc, rect, scope.m_drawStart, scope.m_drawNext, scope.m_drawClear);
    }
    scope.m_drawClear = false;
    scope.m_drawTrigger = false;
    // The next call begins where this one ended: after drawing from 120 to 150 the start becomes
    // 150. It advances even after a refusal, since the rebuild then repaints the whole window.
    scope.m_drawStart = scope.m_drawNext;
    if (refused)
        Rebuild();
}
