/*
 * Connects the meter renderer to its window: it paints through the renderer, repaints as little as
 * a document hint allows, and turns mouse events into presses on channels. Each mouse event is
 * hit-tested into m_hit, from which the tool tip, the cursor and the hovered key follow. A press
 * lives in two places, the window's mouse capture and m_pressed, and counts only while both agree;
 * any change of hovered channel or kind of part drops the capture, which is what cancels a click.
 * The click's effect is left to the document.
 */
#include "views/guvMeterView.h"

#include "common/gumStringIds.h"
#include "app/gumApp.h"
#include "document/docDoc.h"
#include "docview/gumDoc.h"
#include "devices/identity/xhwBoxTypes.h"
#include "views/gumView.h"
#include "views/guvMeterWin.h"

#include <vector>
#include <wx/dcclient.h>

wxIMPLEMENT_DYNAMIC_CLASS(CguvMeterView, CguvView);

CguvMeterView::CguvMeterView() = default;

CguvMeterView::~CguvMeterView() = default;

void CguvMeterView::AttachRenderer()
{
    m_renderer.SetDoc(GetDocDoc());
}

wxWindow* CguvMeterView::GetWindow()
{
    return m_master ? m_master->GetMeterWin() : nullptr;
}

bool CguvMeterView::HoldsCapture()
{
    wxWindow* window = GetWindow();
    return window && window->HasCapture();
}

void CguvMeterView::OnDraw(wxDC* dc)
{
    if (!dc)
        return;
    auto* window = dynamic_cast<CguvPanelWin*>(GetWindow());
    const bool onWindow = window && window->m_painting;
    const wxSize size = onWindow ? window->GetClientSize() : dc->GetSize();
    // Only the window shows a pressed button, and only while it holds the mouse.
    m_renderer.m_pressedKey = onWindow && m_pressed && HoldsCapture() ? m_hoverKey : CdocFieldKey();
    m_renderer.Draw(*dc, wxRect(wxPoint(0, 0), size), onWindow ? &window->m_paintRegion : nullptr);
    // The key is lent to the renderer for this one drawing, so that no later use of it finds a
    // button still marked as pressed.
    m_renderer.m_pressedKey = CdocFieldKey();
    // A value wider than the part repainted for it is finished next.
    const std::vector<wxRect> unfinished = m_renderer.TakeUnfinished();
    if (onWindow) {
        // Queued on the window so that the refresh is asked for after the paint handler has
        // returned; asked for during painting, it could be lost with the area being validated.
        for (const wxRect& rect : unfinished)
            window->CallAfter([window, rect] { window->Refresh(true, &rect); });
    }
}

void CguvMeterView::OnUpdate(wxView* sender, wxObject* hint)
{
    if (!GetWindow())
        return;
    if (!hint) {
        RefreshWindow();
        return;
    }
    switch (guvHintCode(hint)) {
    case HINT_BOX_VALUES:
        // New readings come every tick: only the bars and values that
        // changed are repainted, unless something else changed with them.
        if (!RefreshChangedReadings())
            Reattach();
        break;
    case HINT_BOX_LINKED:
    case HINT_BOX_SENSORS:
    case HINT_BOX_STATUS:
    case HINT_OPTIONS:
    case HINT_RESCAN:
    case HINT_CHANNEL_CHANGED:
    case HINT_CHANNEL_VALUES:
    case HINT_CHANNEL_LAYOUT:
        Reattach();
        break;
    default:
        break;
    }
}

bool CguvMeterView::RefreshChangedReadings()
{
    wxWindow* window = GetShownWindow();
    // Without a shown window or a valid layout there are no drawn readings to compare with, so the
    // caller falls back to reattaching.
    if (!window || !m_renderer.m_layoutValid)
        return false;
    wxRect rect;
    GetClientRect(nullptr, rect);
    std::vector<wxRect> parts;
    if (!m_renderer.GetChangedReadings(rect, parts))
        return false;
    // An empty list also counts as success: nothing is repainted and the caller does not reattach.
    for (const wxRect& part : parts)
        window->Refresh(true, &part);
    return true;
}

bool CguvMeterView::EnsureLayout()
{
    return EnsureRendererLayout(m_renderer);
}

void CguvMeterView::RefreshHeader()
{
    wxWindow* window = GetWindow();
    if (!window)
        return;
    if (EnsureLayout()) {
        const CgrnMeter& r = m_renderer;
        // The band runs from the top of the meter to where the channels begin: with m_iy at 4 and
        // m_channelTop at 40 it is 36 pixels high.
        const wxRect header(r.m_ix, r.m_iy, r.m_iw, r.m_channelTop - r.m_iy);
        window->Refresh(true, &header);
        return;
    }
    Reattach();
}

// Levels 0 to 100 are battery charge, 101 and 102 name other supplies, and 103 gives no tip at
// all. A level of 35 falls in 20 to 49 and adds the half-battery text in brackets; a level outside
// all ranges, such as -1, leaves the power word without brackets.
wxString CguvMeterView::GetPowerText(int power)
{
    if (power == 103)
        return wxString();
    auto entry = [](int n) { return wxTheApp ? wxGetApp().m_res.GetString(n) : wxString(); };
    wxString text = entry(STR_POWER) + " ";
    int level = 0;
    if (power >= 0 && power <= 19)
        level = STR_POWER_BATTERY_LOW;
    else if (power >= 20 && power <= 49)
        level = STR_POWER_BATTERY_HALF;
    else if (power >= 50 && power <= 100)
        level = STR_POWER_BATTERY_GOOD;
    else if (power == 101)
        level = STR_POWER_MAINS;
    else if (power == 102)
        level = STR_POWER_EXTERNAL;
    if (level != 0)
        text += "(" + entry(level) + ")";
    return text;
}

void CguvMeterView::UpdateToolTip()
{
    wxString text;
    CdocDoc* doc = GetDocDoc();
    switch (m_hit.m_area) {
    case METER_HIT_SENSOR:
        if (doc) {
            if (const CdocField* channel = doc->m_data.m_fields.Find(m_hit.m_key))
                text = channel->GetListTitle();
        }
        break;
    case METER_HIT_LOGGER:
        if (doc)
            xhwGetBoxName(text, 0, doc->m_boxInfo.m_info);
        break;
    case METER_HIT_POWER:
        if (doc)
            text = GetPowerText(doc->m_boxInfo.m_boxPower);
        break;
    default:
        break;
    }
    // Mouse moves come in quick succession, so the window's tip is set again only when its text
    // differs from the last one set.
    if (text == m_toolTip)
        return;
    m_toolTip = text;
    if (wxWindow* window = GetWindow())
        window->SetToolTip(text);
}

void CguvMeterView::OnWindowMouse(wxMouseEvent& event)
{
    wxWindow* window = GetWindow();
    if (!window)
        return;
    // Reset first, because without a layout no hit test runs and the area of the previous event
    // would otherwise be acted on.
    m_hit.m_area = METER_HIT_NONE;
    m_hit.m_x = event.GetX();
    m_hit.m_y = event.GetY();
    if (EnsureLayout())
        m_renderer.HitTest(m_hit);
    UpdateToolTip();

    const int area = m_hit.m_area;
    // Outside the channels the key stays empty, so leaving a channel is noticed as a change below.
    CdocFieldKey newKey;
    bool newArmed = false;
    bool hand = true;
    switch (area) {
    case METER_HIT_SCALE:
    case METER_HIT_BAR:
    case METER_HIT_ABOVE:
        newKey = m_hit.m_key;
        break;
    case METER_HIT_SENSOR:
    case METER_HIT_ARROW:
        newKey = m_hit.m_key;
        newArmed = true;
        break;
    default:
        hand = false;
        break;
    }
    window->SetCursor(wxCursor(hand ? wxCURSOR_HAND : wxCURSOR_ARROW));

    CdocDoc* doc = GetDocDoc();
    auto find = [doc](CdocFieldKey& key) { return doc ? doc->m_data.m_fields.Find(key) : nullptr; };
    // The fields found are compared, not the keys, so two keys that both find nothing count as the
    // same place. A press on a bar dragged to the same channel's icon still differs, as m_armed
    // goes from false to true; the capture is dropped and the coming release does nothing.
    if (find(m_hoverKey) != find(newKey) || m_armed != newArmed) {
        m_hoverKey = newKey;
        m_armed = newArmed;
        m_pressed = false;
        if (window->HasCapture())
            window->ReleaseMouse();
        RefreshHeader();
    }

    const bool onChannel = area == METER_HIT_SENSOR || area == METER_HIT_SCALE || area == METER_HIT_BAR ||
                           area == METER_HIT_ARROW || area == METER_HIT_ABOVE;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_RIGHT_UP) {
        if (onChannel)
            ShowChannelMenu(m_hit.m_key);
    } else if (type == wxEVT_LEFT_UP) {
        // Only a release that still holds the capture completes a click. The capture is given up
        // before the document acts, so that a menu opened from here does not compete with it for
        // the mouse.
        if (window->HasCapture()) {
            window->ReleaseMouse();
            RefreshHeader();
            if (area == METER_HIT_ARROW)
                ShowChannelMenu(m_hit.m_key);
            else if (onChannel)
                ToggleChannelInput(m_hit.m_key);
        }
    } else if (type == wxEVT_LEFT_DOWN) {
        if (onChannel && !window->HasCapture()) {
            window->CaptureMouse();
            m_pressed = true;
            RefreshHeader();
        }
    }

    // A completed click releases the capture above but leaves m_pressed set; the two are brought
    // back into step here.
    if (m_pressed && !window->HasCapture()) {
        m_pressed = false;
        RefreshHeader();
    }
}

void CguvMeterView::OnCaptureLost()
{
    wxWindow* window = GetWindow();
    // Losing the capture matters only to a press in progress, and not when the window holds the
    // mouse again by now.
    if (!m_pressed || (window && window->HasCapture()))
        return;
    m_armed = false;
    m_pressed = false;
    RefreshHeader();
}

void CguvMeterView::ToggleChannelInput(const CdocFieldKey& key)
{
    if (auto* doc = dynamic_cast<CgumDoc*>(GetDocument()))
        doc->ToggleChannelInput(key);
}

void CguvMeterView::ShowChannelMenu(const CdocFieldKey& key)
{
    if (auto* doc = dynamic_cast<CgumDoc*>(GetDocument()))
        doc->ShowChannelMenu(GetWindow(), key);
}
