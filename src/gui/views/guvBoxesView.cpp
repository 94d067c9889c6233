/*
 * Drives a boxes renderer for one window. Document hints end in a redraw of the changed boxes, a
 * reattachment or a full refresh, and mouse releases become channel commands. Each mouse event
 * refills m_hit from the renderer's layout before the release handling reads it.
 */
#include "views/guvBoxesView.h"

#include "document/appOptions.h"
#include "document/docDoc.h"
#include "docview/gumDoc.h"
#include "views/gumView.h"

#include <wx/dcclient.h>

wxIMPLEMENT_DYNAMIC_CLASS(CguvBoxesView, CguvView);

CguvBoxesView::CguvBoxesView() = default;

CguvBoxesView::~CguvBoxesView() = default;

void CguvBoxesView::AttachRenderer()
{
    m_renderer.SetDoc(GetDocDoc());
}

wxWindow* CguvBoxesView::GetWindow()
{
    return m_master ? m_master->GetBoxesWin() : nullptr;
}

void CguvBoxesView::OnDraw(wxDC* dc)
{
    if (dc)
        m_renderer.Draw(*dc, wxRect(wxPoint(0, 0), dc->GetSize()));
}

bool CguvBoxesView::EnsureLayout()
{
    if (!m_renderer.m_layoutValid) {
        // The lambda reports success regardless; the answer to the caller is m_layoutValid itself.
        DrawOnShownWindow([this](wxDC& dc, const wxRect& rect) {
            m_renderer.Prepare(dc, rect);
            return true;
        });
    }
    return m_renderer.m_layoutValid;
}

void CguvBoxesView::DrawChanges()
{
    // A window that is not shown ends here, so it is not taken for a refusal by the renderer.
    if (!GetShownWindow())
        return;
    if (!DrawOnShownWindow([this](wxDC& dc, const wxRect& rect) { return m_renderer.DrawChanges(dc, rect); }))
        RefreshWindow();
}

void CguvBoxesView::OnUpdate(wxView* sender, wxObject* hint)
{
    if (!GetWindow())
        return;
    if (!hint) {
        RefreshWindow();
        return;
    }
    switch (guvReadingsUpdate(hint, GetDocDoc())) {
    case READINGS_UPDATE_VALUES:
        DrawChanges();
        break;
    case READINGS_UPDATE_LAYOUT:
        Reattach();
        break;
    default:
        break;
    }
}

void CguvBoxesView::OnWindowMouse(wxMouseEvent& event)
{
    if (!GetWindow())
        return;
    // Cleared before the test, so that without a layout the event hits nothing and the key of an
    // earlier event is not acted on.
    m_hit.m_kind = BOXES_HIT_NONE;
    m_hit.m_x = event.GetX();
    m_hit.m_y = event.GetY();
    if (EnsureLayout())
        m_renderer.HitTest(m_hit);

    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_UP) {
        if (m_hit.m_kind == BOXES_HIT_UPPER || m_hit.m_kind == BOXES_HIT_LOWER) {
            if (appIsAllowed(FEATURE_CHANNEL_DETAILS))
                ShowChannelDetails(m_hit.m_key);
        } else if (m_hit.m_kind == BOXES_HIT_SYMBOL) {
            CdocDoc* doc = GetDocDoc();
            // A key that finds no channel any more changes nothing.
            if (CdocField* channel = doc ? doc->m_data.m_fields.Find(m_hit.m_key) : nullptr) {
                channel->m_show = !channel->m_show;
                // The scales are shared out after the flag flips and before the hint goes out, so
                // the views redraw with scales that match the channels now shown.
                doc->m_graph.ShareScales();
                doc->ModifyAndUpdateViews(HINT_CHANNEL_CHANGED, nullptr);
            }
        }
    } else if (type == wxEVT_RIGHT_UP) {
        if (m_hit.m_kind != BOXES_HIT_NONE)
            ShowChannelOpsMenu(m_hit.m_key);
    }
}

void CguvBoxesView::ShowChannelDetails(const CdocFieldKey& key)
{
    // The key refers into m_hit, which the next mouse event refills; the copy stays as it was
    // clicked.
    CdocFieldKey copy = key;
    if (auto* doc = dynamic_cast<CgumDoc*>(GetDocument()))
        doc->ShowChannelDetails(copy, false);
}

void CguvBoxesView::ShowChannelOpsMenu(const CdocFieldKey& key)
{
    if (auto* doc = dynamic_cast<CgumDoc*>(GetDocument()))
        doc->ShowChannelOpsMenu(GetWindow(), key);
}
