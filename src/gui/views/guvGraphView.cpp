/*
 * Draws the graph on its window or another context, keeps it current from document hints, and
 * turns mouse events into tool, zoom, scale and menu commands. While cursors are shown the bare
 * graph lives in the bitmap m_picture: painting puts the cursors on a copy, and small updates are
 * drawn into the bitmap. Updated samples gather in m_pendingFirst and m_pendingLast until new data
 * or the end of the run draws them. Where drawing in place fails, Rebuild starts over. A mouse
 * gesture runs from press to release through m_press, m_pressed and m_clickToggles.
 */
#include "views/guvGraphView.h"

#include "document/appOptions.h"
#include "common/gumCommands.h"
#include "common/gumIds.h"
#include "app/gumDocPrintout.h"
#include "document/docDoc.h"
#include "docview/gumDoc.h"
#include "views/gpmChannel.h"
#include "views/gumView.h"
#include "views/guvGraphWin.h"

#include <algorithm>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

wxIMPLEMENT_DYNAMIC_CLASS(CguvGraphView, CguvView);

CguvGraphView::CguvGraphView() = default;

CguvGraphView::~CguvGraphView() = default;

void CguvGraphView::AttachRenderer()
{
    m_renderer.SetDoc(GetDocDoc());
}

wxWindow* CguvGraphView::GetWindow()
{
    return m_master ? m_master->GetGraphWin() : nullptr;
}

void CguvGraphView::OnDraw(wxDC* dc)
{
    if (!dc)
        return;
    auto* window = dynamic_cast<CguvGraphWin*>(GetWindow());
    const bool onWindow = window && window->m_painting;
    const wxSize size = onWindow ? window->GetClientSize() : dc->GetSize();
    const wxRect rect(wxPoint(0, 0), size);
    // The order matters: DrawPicture runs only when the window itself is painting with cursors
    // shown, and if it fails the graph is drawn directly.
    if (!onWindow || !CursorsShown() || !DrawPicture(size)) {
        // Later updates without cursors go straight to the window and miss the bitmap, so it must
        // be drawn afresh when cursors next appear.
        m_pictureValid = false;
        m_renderer.Draw(*dc, rect, false);
        DrawOverlay(*dc);
        return;
    }
    // With cursors shown the window shows a copy of the picture with the
    // cursors on it: the toolkit's window contexts can neither be read back
    // nor take an overlay.
    wxBitmap shown = m_picture.GetSubBitmap(rect);
    {
        // The block ends this context before the bitmap is drawn, since a bitmap should not be
        // selected into a memory context while it is used.
        wxMemoryDC copy(shown);
        DrawOverlay(copy);
    }
    dc->DrawBitmap(shown, 0, 0);
}

// An active annotation tool does not count as cursors, so its drawing goes to the window and not
// through m_picture.
bool CguvGraphView::CursorsShown()
{
    CdocDoc* doc = GetDocDoc();
    return doc && doc->m_tool.m_now.m_active && !doc->m_tool.m_now.m_annotate;
}

bool CguvGraphView::DrawPicture(const wxSize& size)
{
    wxWindow* window = GetWindow();
    if (!window || size.x <= 0 || size.y <= 0)
        return false;
    if (m_pictureValid && m_picture.IsOk() && m_picture.GetSize() == size)
        return true;
    // A resize from 400 by 300 to 500 by 300 makes a new bitmap; a redraw at the same size reuses
    // the old one.
    if (!m_picture.IsOk() || m_picture.GetSize() != size)
        m_picture.Create(size.x, size.y, 24);
    wxMemoryDC picture(m_picture);
    // A new bitmap has undefined pixels and a reused one still holds the old graph, so both are
    // cleared first.
    picture.SetBackground(wxBrush(window->GetBackgroundColour()));
    picture.Clear();
    // A failed draw leaves the picture invalid, and the next call tries again.
    m_pictureValid = m_renderer.Draw(picture, wxRect(wxPoint(0, 0), size), false);
    return m_pictureValid;
}

void CguvGraphView::DrawOverlay(wxDC& dc)
{
    // The picture under the cursors is the one on the context now.
    m_overlay.Reset();
    if (!CursorsShown() || !m_renderer.m_layoutValid)
        return;
    {
        // The cursors keep to the plot (its edges included).
        wxDCOverlay under(m_overlay, &dc, 0, 0, m_renderer.m_plotRight + 1, m_renderer.m_plotBottom + 1);
    }
    // The area saved above is one more than the plot's edge: a right edge at 399 needs 400
    // columns, 0 to 399.
    m_renderer.DrawToolCursors(dc, wxRect(wxPoint(0, 0), dc.GetSize()), m_overlay);
}

// Both the saved overlay and the picture belong to the old window size.
void CguvGraphView::OnSize()
{
    m_overlay.Reset();
    m_pictureValid = false;
}

bool CguvGraphView::EnsureLayout()
{
    return EnsureRendererLayout(m_renderer);
}

void CguvGraphView::Rebuild()
{
    m_pictureValid = false;
    // Drawing the whole graph again covers the waiting samples, so the range goes back to -1,
    // meaning none.
    m_pendingFirst = -1;
    m_pendingLast = -1;
    Reattach();
}

void CguvGraphView::OnUpdate(wxView* sender, wxObject* hint)
{
    if (!GetWindow())
        return;
    if (!hint) {
        // Drawn again, the picture under any cursors too.
        m_pictureValid = false;
        RefreshWindow();
        return;
    }
    const void* data = guvHintData(hint);
    switch (guvHintCode(hint)) {
    case HINT_STORE_COMPACTED:
    case HINT_TITLE:
    case HINT_VIEW_TITLE:
    case HINT_VIEW_GAUGE:
    case HINT_OPTIONS:
    case HINT_RESCAN:
    case HINT_AXES:
    case HINT_SCALES:
    case HINT_GRAPH_STYLE:
    case HINT_VALUE_EDITED:
    case HINT_CHANNEL_CHANGED:
    case HINT_CHANNEL_ADDED:
    case HINT_CHANNEL_REMOVED:
    case HINT_CHANNEL_VALUES:
    case HINT_CHANNEL_LAYOUT:
    case HINT_RUN_RESET:
    case HINT_RUN_STARTED:
    case HINT_DELETED_ALL:
    case HINT_DELETED_LAST:
    case HINT_VIEW_TIME_AND_DATE:
    case HINT_SCOPE_STORED:
    case HINT_GRAPH_REDRAW:
        Rebuild();
        break;
    case HINT_RUN_STOPPED:
        // This comes before Rebuild, which would clear the m_pendingLast that the scale adjustment
        // needs.
        DrawPendingSamples();
        Rebuild();
        break;
    case HINT_NEW_DATA:
        DrawPendingSamples();
        break;
    case HINT_MARKED:
        if (data) {
            const int i = *static_cast<const int*>(data);
            if (!DrawSampleMarks(i, i + 1))
                Rebuild();
        }
        break;
    case HINT_SAMPLE_UPDATED:
        if (data) {
            const int i = *static_cast<const int*>(data);
            // The range widens to hold each reported index: updates for 12, 10 and 15 leave 10 as
            // first and 15 as last.
            if (m_pendingFirst == -1 || m_pendingFirst > i)
                m_pendingFirst = i;
            if (m_pendingLast == -1 || m_pendingLast < i)
                m_pendingLast = i;
        }
        break;
    case HINT_TOOL:
        if (CdocDoc* doc = GetDocDoc()) {
            switch (doc->m_tool.m_now.m_msg) {
            case TOOL_MSG_TYPE:
            case TOOL_MSG_PLACED:
            case TOOL_MSG_REMOVED:
                Rebuild();
                break;
            case TOOL_MSG_MOVED:
            case TOOL_MSG_DRAGGED:
                // A moving cursor is drawn by itself, without a new layout; the messages above
                // change what is on the graph and rebuild it.
                if (!DrawToolChange())
                    Rebuild();
                break;
            default:
                break;
            }
        }
        break;
    default:
        break;
    }
}

void CguvGraphView::DrawPendingSamples()
{
    CdocDoc* doc = GetDocDoc();
    // When the newest sample changes the scales, the curves already drawn no longer fit them, so
    // the whole graph is rebuilt instead of extended.
    if (doc && doc->m_graph.AdjustScalesForSample(m_pendingLast)) {
        Rebuild();
        return;
    }
    if (!DrawSampleRange(m_pendingFirst, m_pendingLast))
        Rebuild();
    m_pendingFirst = -1;
    m_pendingLast = -1;
}

// Runs draw on the window or, with cursors shown, on the picture beneath them. False means no
// shown window, no picture or a refusal by draw; the callers pass it on, and OnUpdate or
// DrawPendingSamples then rebuilds.
bool CguvGraphView::DrawOnWindow(const std::function<bool(wxDC& dc, const wxRect& rect)>& draw)
{
    wxWindow* window = GetShownWindow();
    if (!window)
        return false;
    if (!CursorsShown())
        return DrawOnShownWindow(draw);
    // On the picture under the cursors (drawn first when the cursors have
    // just come); the window then shows it again.
    if (!DrawPicture(window->GetClientSize()))
        return false;
    bool drawn = false;
    {
        wxMemoryDC picture(m_picture);
        drawn = draw(picture, wxRect(wxPoint(0, 0), m_picture.GetSize()));
    }
    // No background erase is needed, as the repaint covers the client area with the bitmap.
    if (drawn)
        window->Refresh(false);
    return drawn;
}

bool CguvGraphView::DrawSampleRange(int first, int last)
{
    return DrawOnWindow(
        [&](wxDC& dc, const wxRect& rect) { return m_renderer.DrawSamples(dc, rect, first, last); });
}

bool CguvGraphView::DrawSampleMarks(int first, int last)
{
    return DrawOnWindow([&](wxDC& dc, const wxRect& rect) { return m_renderer.DrawMarks(dc, rect, first, last); });
}

bool CguvGraphView::DrawToolChange()
{
    CdocDoc* doc = GetDocDoc();
    if (!doc)
        return false;
    return DrawOnWindow([&](wxDC& dc, const wxRect& rect) {
        if (doc->m_tool.m_now.m_annotate) {
            wxRect area = rect;
            if (!m_renderer.DrawAnnotationCursor(dc, area))
                return false;
            // The repaint is limited to area as DrawAnnotationCursor leaves it.
            GetWindow()->Refresh(true, &area);
            return true;
        }
        return m_renderer.DrawToolReadouts(dc, rect);
    });
}

// After this a left release does nothing until the next left press, unless a drag box is active.
void CguvGraphView::ClearGesture()
{
    m_clickToggles = false;
    m_pressed = false;
}

void CguvGraphView::Deactivate()
{
    if (CdocDoc* doc = GetDocDoc())
        doc->m_tool.Deactivate();
}

void CguvGraphView::OnMouse(wxMouseEvent& event)
{
    CdocDoc* doc = GetDocDoc();
    if (!GetWindow() || !doc)
        return;
    CdocTool& tool = doc->m_tool;
    m_hit = CgrnGraphHit();
    m_hit.m_x = event.GetX();
    m_hit.m_y = event.GetY();
    const bool valid = EnsureLayout();
    if (valid)
        m_renderer.HitTest(m_hit);

    const wxEventType type = event.GetEventType();
    // A double click arrives as down, up, double click, up. Clearing the gesture makes the last up
    // do nothing, and Deactivate ends any tool the first click started.
    if (type == wxEVT_LEFT_DCLICK) {
        ClearGesture();
        Deactivate();
        if (m_hit.m_area == HIT_PLOT)
            doc->m_graph.ToggleZoom();
    } else if (type == wxEVT_LEFT_DOWN) {
        // Noted before Deactivate below changes it. With cursors on, the press turns them off and
        // the release must not call ClickAt; with them off, the release may.
        m_clickToggles = !tool.m_now.m_active;
        m_pressed = true;
        m_press = m_hit;
        if (tool.m_now.m_active && tool.m_now.m_annotate)
            tool.PlaceAnnotation(m_hit.m_fx, m_hit.m_fy);
        else
            Deactivate();
    } else if (type == wxEVT_RIGHT_DOWN) {
        ClearGesture();
        Deactivate();
    } else if (type == wxEVT_LEFT_UP) {
        // Tested before m_pressed and the areas, so a drag box ends wherever the button comes up
        // and no title or axis command follows.
        if (tool.m_now.m_active && tool.m_now.m_dragBox) {
            tool.EndDragZoom(m_press.m_fx, m_press.m_fy, m_hit.m_fx, m_hit.m_fy);
            ClearGesture();
            return;
        }
        if (!m_pressed) {
            ClearGesture();
            return;
        }
        // The area under the release decides, not the one under the press.
        switch (m_hit.m_area) {
        case HIT_TITLE:
            Deactivate();
            gumPostCommand(ID_EDIT_TITLE_INPLACE, 0);
            break;
        case HIT_AXIS_X:
            Deactivate();
            if (appIsAllowed(FEATURE_SCALE_X))
                gumPostCommand(ID_SCALE_X_EDIT, 0);
            break;
        case HIT_AXIS_LEFT:
            Deactivate();
            if (appIsAllowed(FEATURE_SCALE_LEFT))
                gumPostCommand(ID_SCALE_LEFT_EDIT, 0);
            break;
        case HIT_AXIS_RIGHT:
            Deactivate();
            if (appIsAllowed(FEATURE_SCALE_RIGHT))
                gumPostCommand(ID_SCALE_RIGHT_EDIT, 0);
            break;
        case HIT_PLOT:
            if (m_clickToggles)
                tool.ClickAt(m_hit.m_fx, m_hit.m_fy);
            break;
        default:
            Deactivate();
            break;
        }
        ClearGesture();
    } else if (type == wxEVT_RIGHT_UP) {
        ClearGesture();
        Deactivate();
        OnRightUp();
    } else if (type == wxEVT_MOTION) {
        // Without a layout the hit has no plot position to hand to the tool.
        if (!valid)
            return;
        if (!event.ButtonIsDown(wxMOUSE_BTN_ANY)) {
            tool.MoveCursor(m_hit.m_fx, m_hit.m_fy);
            return;
        }
        bool dragging = m_pressed && event.LeftIsDown();
        // The slack applies only until a box exists; after that the box may shrink back towards
        // its start.
        if (dragging && !(tool.m_now.m_active && tool.m_now.m_dragBox)) {
            // GetMetric gives -1 where the platform has no value, which becomes 0. With dx at 4
            // and a press at x 100, 96 to 104 still counts as a click and 105 starts a drag;
            // exceeding either direction is enough.
            const int dx = std::max(0, wxSystemSettings::GetMetric(wxSYS_DRAG_X, GetWindow()));
            const int dy = std::max(0, wxSystemSettings::GetMetric(wxSYS_DRAG_Y, GetWindow()));
            if (m_hit.m_x >= m_press.m_x - dx && m_hit.m_x <= m_press.m_x + dx && m_hit.m_y >= m_press.m_y - dy &&
                m_hit.m_y <= m_press.m_y + dy)
                dragging = false;
        }
        if (dragging)
            tool.DragZoom(m_press.m_fx, m_press.m_fy, m_hit.m_fx, m_hit.m_fy);
        else
            tool.MoveCursor(m_hit.m_fx, m_hit.m_fy);
    } else if (type == wxEVT_MIDDLE_DOWN || type == wxEVT_MIDDLE_UP || type == wxEVT_MIDDLE_DCLICK ||
               type == wxEVT_AUX1_DOWN || type == wxEVT_AUX1_UP || type == wxEVT_AUX1_DCLICK ||
               type == wxEVT_AUX2_DOWN || type == wxEVT_AUX2_UP || type == wxEVT_AUX2_DCLICK) {
        ClearGesture();
        Deactivate();
    } else if (type == wxEVT_ENTER_WINDOW || type == wxEVT_LEAVE_WINDOW) {
        // A press does not outlast leaving the window, so a release after coming back is not taken
        // for a click.
        ClearGesture();
    }
}

// Relies on the m_hit that OnMouse has just filled for this event.
void CguvGraphView::OnRightUp()
{
    switch (m_hit.m_area) {
    case HIT_AXIS_X:
        if (appIsAllowed(FEATURE_SCALE_X))
            ShowAxisChannels(HIT_AXIS_X);
        break;
    case HIT_AXIS_LEFT:
        if (appIsAllowed(FEATURE_SCALE_LEFT))
            ShowAxisChannels(HIT_AXIS_LEFT);
        break;
    case HIT_AXIS_RIGHT:
        if (appIsAllowed(FEATURE_SCALE_RIGHT))
            ShowAxisChannels(HIT_AXIS_RIGHT);
        break;
    case HIT_PLOT:
        if (appIsAllowed(FEATURE_GRAPH_MENU))
            CgumDoc::ShowGraphMenu(GetWindow());
        break;
    default:
        break;
    }
}

// An area other than the X or left axis is treated as the right axis.
void CguvGraphView::ShowAxisChannels(int area)
{
    CdocDoc* doc = GetDocDoc();
    if (!doc)
        return;
    CdocGraph& graph = doc->m_graph;
    CgpmChannel menu;
    if (area == HIT_AXIS_X) {
        CdocFieldKey elapsed;
        const bool hasElapsed = doc->m_data.m_fields.FindContent(elapsed, 0, CONTENT_ELAPSED_TIME);
        const bool offerTimeAndDate = hasElapsed && appIsAllowed(FEATURE_TIME_AND_DATE_AXIS);
        CdocField* current = graph.GetFieldX();
        // When the X axis shows the elapsed channel as time and date, no channel is passed to the
        // menu as the current one.
        if (offerTimeAndDate && current == elapsed.m_field && doc->m_graphTimeAndDate)
            current = nullptr;
        // If the popup returns false, the axis keeps its channel.
        if (menu.ShowPopup(GetWindow(), doc, current, false, offerTimeAndDate, true, false))
            graph.SetFieldX(menu.GetChosenChannel());
        return;
    }
    const bool left = area == HIT_AXIS_LEFT;
    if (!menu.ShowPopup(GetWindow(), doc, left ? graph.GetFieldL() : graph.GetFieldR(), true, false, false, false))
        return;
    if (left)
        graph.SetFieldL(menu.GetChosenChannel());
    else
        graph.SetFieldR(menu.GetChosenChannel());
}

bool CguvGraphView::PrintGraph(CgumDocPrintout* printout)
{
    wxDC* dc = printout ? printout->GetDC() : nullptr;
    if (!dc)
        return false;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    const bool corrected = printout->GetPrintScale(scaleX, scaleY);
    wxRect page;
    printout->GetPrintRect(page);
    // A renderer of its own keeps the page's layout out of m_renderer, whose layout the window's
    // hit tests still need.
    CgrnGraph renderer;
    renderer.SetDoc(GetDocDoc());
    renderer.DrawPrint(*dc, page, false, corrected, scaleX, scaleY);
    // True says that there was a context to draw on; the outcome of DrawPrint is not looked at.
    return true;
}
