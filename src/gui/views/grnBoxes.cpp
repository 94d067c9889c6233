/*
 * Draws a column of channel boxes, each with two lines of text and for some channels a square
 * symbol, plus a status line and gate squares during a timing run. Draw paints everything, while
 * DrawChanges repaints only the parts that differ from what the last pass remembered. Both depend
 * on Layout, which collects the channels and measures the font once and keeps the result until the
 * rectangle or the document changes. m_dc wraps the caller's device context only between BeginDraw
 * and EndDraw, and the drawing helpers must run inside that span. HitTest uses the same stored
 * geometry to map a point to a channel.
 */
#include "views/grnBoxes.h"

#include "common/gumStringIds.h"
#include "app/gumApp.h"
#include "document/docDoc.h"
#include "devices/manager/xhwBoxes.h"
#include "views/grnGraphPixels.h"
#include "data/grnPalette.h"

#include <algorithm>
#include <wx/control.h>
#include <wx/dc.h>
#include <wx/settings.h>

namespace {

constexpr int MAX_GATES = 6;

wxColour FaceColour()
{
    return wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
}

} // namespace

CgrnBoxes::CgrnBoxes()
{
    // -1 stands for a gate without a red marker.
    m_phases.fill(-1);
}

CgrnBoxes::~CgrnBoxes() = default;

void CgrnBoxes::SetDoc(CdocDoc* doc)
{
    m_doc = doc;
    // Forces the next Draw or Prepare to collect the channels of the new document.
    m_layoutValid = false;
}

void CgrnBoxes::MakeFont()
{
    // The table font of the document: its stored description when the
    // toolkit accepts it, else the application's default drawing font.
    wxFont font;
    if (m_doc && !m_doc->m_table.m_font.empty() && font.SetNativeFontInfo(m_doc->m_table.m_font) && font.IsOk())
        m_font = font;
    else
        grnUseDefaultFont(m_font);
    // Applied after either source of the font, so the boxes are bold whatever the document stores.
    m_font.SetWeight(wxFONTWEIGHT_BOLD);
    m_fontPrepared = true;
}

void CgrnBoxes::BeginDraw(wxDC& dc)
{
    m_dc.SetDC(&dc);
    if (!m_fontPrepared)
        MakeFont();
    // Selected into this context even if the wrapper selected it into another.
    m_dc.SetFont(nullptr);
    m_dc.SetFont(&m_font);
}

void CgrnBoxes::EndDraw()
{
    m_dc.SetDC(nullptr);
}

// Does the layout without painting, so that HitTest and DrawChanges can work before a first Draw.
void CgrnBoxes::Prepare(wxDC& dc, const wxRect& rect)
{
    BeginDraw(dc);
    if (rect != m_rect) {
        m_layoutValid = false;
        m_rect = rect;
    }
    Layout();
    EndDraw();
}

// Needs an attached device context, because it measures the font. False means there is no
// document; a layout that is still valid is kept as it is, so changed channels or fonts are
// noticed only after m_layoutValid is cleared.
bool CgrnBoxes::Layout()
{
    if (!m_doc) {
        m_layoutValid = false;
        return false;
    }
    if (m_layoutValid)
        return true;
    CollectChannels();
    // The remembered texts are emptied so that they cannot match text drawn at an older position
    // or in an older font.
    for (int i = 0; i < m_count; ++i) {
        m_upperTexts[size_t(i)].clear();
        m_lowerTexts[size_t(i)].clear();
    }
    m_timeText.clear();
    m_dateText.clear();

    // A changed table font takes effect here.
    MakeFont();
    m_dc.SetFont(nullptr);
    m_dc.SetFont(&m_font);

    wxDC& dc = *m_dc.GetDC();
    const float r = float(m_dc.GetPPI().x) / 90.0f;
    // Sizes are designed for 90 pixels per inch and grow with the resolution but never shrink: at
    // 144 the factor is 1.6 and 2, 3 and 4 become 3, 4 and 6; at 72 they stay as they are.
    auto scaled = [r](int k) { return std::max(k, int(float(k) * r)); };
    m_u2 = scaled(2);
    m_u3 = scaled(3);
    m_u4 = scaled(4);
    m_ch = dc.GetCharHeight();
    m_inner = m_rect;
    m_inner.Deflate(m_u2);

    m_boxLeft = m_inner.x;
    m_firstBoxTop = m_inner.y;
    m_boxWidth = m_inner.width;
    // With a text height of 16 and unscaled gaps, a box is 2 * (16 + 3) = 38 high and the next one
    // starts 42 below. The symbol is 24 wide, so the text starts 3 + 24 + 2 = 29 from the left,
    // and the lower line starts 19 below the box top.
    m_boxHeight = 2 * (m_ch + m_u3);
    m_pitch = m_boxHeight + m_u4;
    m_symbolSize = int(1.5 * double(m_ch));
    m_symbolLeft = m_inner.x + m_u3;
    m_textLeft = m_inner.x + m_u3 + m_symbolSize + m_u2;
    m_textWidth = m_inner.x + m_inner.width - m_u3 - m_textLeft;
    m_upperTop = m_inner.y + m_u3;
    m_lowerTop = m_inner.y + m_u3 + m_ch;
    m_layoutValid = true;
    return true;
}

void CgrnBoxes::CollectChannels()
{
    m_count = 0;
    const CdocFieldV& fields = m_doc->m_data.m_fields;
    CdocFieldKey key;
    // FindContent fills the key. Elapsed time is preferred and the reading number is only the
    // substitute, so the two never both take a box here.
    if (fields.FindContent(key, 0, CONTENT_ELAPSED_TIME) || fields.FindContent(key, 0, CONTENT_READING))
        m_boxes[size_t(m_count++)] = key;
    // An empty key marks the time and date box. Find returns no field for it, which is how
    // DrawTexts and HitTest recognise the box.
    if (m_doc->CanShowTimeAndDate())
        m_boxes[size_t(m_count++)] = CdocFieldKey();
    for (int n = 0; m_count < MAX_BOXES && fields.GetNonTime(key, n); ++n)
        m_boxes[size_t(m_count++)] = key;
}

bool CgrnBoxes::HasSymbol(CdocField* channel) const
{
    // The index channels and the field on the X axis have no symbol; neither has the time and date
    // box, whose channel is null.
    return channel && channel->m_content != CONTENT_READING && channel->m_content != CONTENT_ELAPSED_TIME &&
           channel != m_doc->m_graph.GetFieldX();
}

bool CgrnBoxes::IsTimingRun() const
{
    return (m_doc->m_state == DOC_STATE_FETCHING || m_doc->m_state == DOC_STATE_RUNNING) &&
           m_doc->m_activity == ACTIVITY_TIMING;
}

bool CgrnBoxes::Draw(wxDC& dc, const wxRect& rect)
{
    BeginDraw(dc);
    if (rect != m_rect) {
        m_layoutValid = false;
        m_rect = rect;
    }
    if (!Layout()) {
        EndDraw();
        return false;
    }
    const CdocFieldV& fields = m_doc->m_data.m_fields;
    for (int i = 0; i < m_count; ++i) {
        CdocField* channel = fields.Find(m_boxes[size_t(i)]);
        const int top = GetBoxTop(i);
        m_dc.DrawBevel(m_boxLeft, top, m_boxLeft + m_boxWidth, top + m_boxHeight, true);
        // Sensors show their socket counted from 1. Other channels pass 0, which draws no digit.
        if (HasSymbol(channel))
            DrawSymbol(i, channel->m_content == CONTENT_SENSOR ? channel->m_socket + 1 : 0, channel->m_show);
    }
    DrawTexts(false);
    if (IsTimingRun()) {
        DrawTimingStatus(false);
        DrawGates(false);
    }
    EndDraw();
    return true;
}

// False means the boxes could not be updated in place and need a full Draw. Bevels and symbols are
// not repainted here, so a change in them also needs Draw.
bool CgrnBoxes::DrawChanges(wxDC& dc, const wxRect& rect)
{
    // Runs ahead of the early returns, so every call pumps, even one that draws nothing.
    if (CxhwBoxes* boxes = xhwGetBoxes())
        boxes->PumpBluetooth();
    if (rect != m_rect) {
        // The new rectangle is stored but not laid out, so later calls also answer false until
        // Draw or Prepare has run.
        m_layoutValid = false;
        m_rect = rect;
        return false;
    }
    if (!m_layoutValid)
        return false;
    BeginDraw(dc);
    if (!Layout()) {
        EndDraw();
        return false;
    }
    DrawTexts(true);
    if (IsTimingRun()) {
        DrawTimingStatus(true);
        DrawGates(true);
    }
    EndDraw();
    return true;
}

void CgrnBoxes::DrawSymbol(int i, int digit, bool shown)
{
    wxDC& dc = *m_dc.GetDC();
    const int s = m_symbolSize;
    const int sx = m_symbolLeft;
    const int sy = GetBoxTop(i) + m_u2 + (m_boxHeight - s) / 2;
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawRectangle(sx, sy, s, s);
    // Placed near the lower right corner of the square, measured back from its edges.
    if (digit >= 1 && digit <= 6)
        DrawDigit(digit, sx + s - 1 - m_u2 - m_u3, sy + s - 1 - m_u3 - m_u4);
    if (!shown)
        return;
    const int xl = sx + m_u2;
    // Corners of the tick: left end, lowest point and right end, the last reaching m_u4 above the
    // square. With a 24 pixel square at 0,0 and unscaled gaps they are 2,9 then 9,21 then 23,-4,
    // and the stroke is int(12 * 0.6) = 7 thick.
    const int xm = int(double(sx) + 0.4 * double(s));
    const int xr = sx + s - 1;
    const int yt = sy - m_u4;
    const int ym = int(double(sy) + 0.4 * double(s));
    const int yb = sy + s - 1 - m_u2;
    const int n = int(double(yb - ym) * 0.6);
    // The tick is built from stacked lines: a light upper edge, a middle green filling and a dark
    // lower edge, drawn last so that it stays on top.
    dc.SetPen(wxPen(wxColour(128, 255, 128), 1, wxPENSTYLE_SOLID));
    dc.DrawLine(xm, yb - n, xl, ym);
    dc.DrawLine(xm, yb - n, xr, yt);
    dc.SetPen(wxPen(wxColour(64, 160, 64), 1, wxPENSTYLE_SOLID));
    for (int y = yb - n + 1; y <= yb - 1; ++y) {
        dc.DrawLine(xm, y, xl, ym);
        dc.DrawLine(xm, y, xr, yt);
    }
    dc.SetPen(wxPen(wxColour(0, 128, 0), 1, wxPENSTYLE_SOLID));
    dc.DrawLine(xl, ym, xm, yb);
    dc.DrawLine(xm, yb, xr, yt);
}

void CgrnBoxes::DrawDigit(int digit, int a, int b)
{
    struct Stroke
    {
        int x1, y1, x2, y2;
    };
    // Offsets from the digit's upper left corner. A line leaves out its end point, so {2, 4, -1,
    // 4} paints the columns 2, 1 and 0. Digits with fewer than five strokes leave the rest of
    // their row at zero, and COUNTS keeps those from being drawn.
    static const Stroke STROKES[6][5] = {
        {{0, 1, 1, 0}, {1, 0, 1, 4}, {0, 4, 3, 4}},
        {{0, 0, 2, 0}, {2, 0, 2, 2}, {2, 2, 0, 2}, {0, 2, 0, 4}, {0, 4, 3, 4}},
        {{0, 0, 2, 0}, {2, 0, 2, 4}, {2, 4, -1, 4}, {0, 2, 2, 2}},
        {{0, 0, 0, 3}, {0, 3, 2, 3}, {2, 1, 2, 5}},
        {{2, 0, 0, 0}, {0, 0, 0, 2}, {0, 2, 2, 2}, {2, 2, 2, 4}, {2, 4, -1, 4}},
        {{2, 0, 0, 0}, {0, 0, 0, 4}, {0, 4, 2, 4}, {2, 4, 2, 2}, {2, 2, 0, 2}},
    };
    static const int COUNTS[6] = {3, 5, 4, 3, 5, 5};
    if (digit < 1 || digit > 6)
        return;
    wxDC& dc = *m_dc.GetDC();
    for (int k = 0; k < COUNTS[digit - 1]; ++k) {
        const Stroke& s = STROKES[digit - 1][k];
        dc.DrawLine(a + s.x1, b + s.y1, a + s.x2, b + s.y2);
    }
}

void CgrnBoxes::DrawTexts(bool onlyChanged)
{
    wxDC& dc = *m_dc.GetDC();
    // White pen and brush are for the rectangle with which DrawLine wipes the old text.
    dc.SetPen(*wxWHITE_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    const CdocFieldV& fields = m_doc->m_data.m_fields;
    for (int i = 0; i < m_count; ++i) {
        CdocField* channel = fields.Find(m_boxes[size_t(i)]);
        if (!channel) {
            dc.SetTextForeground(*wxBLACK);
            DrawTimeAndDate(i, onlyChanged);
            continue;
        }
        wxString upper;
        wxString lower;
        GetTexts(*channel, upper, lower);
        dc.SetTextForeground(channel->m_show ? grnChannelColour(*channel) : *wxLIGHT_GREY);
        DrawUpperText(i, upper, onlyChanged);
        DrawLowerText(i, lower, onlyChanged);
    }
}

// The sources are tried in order: the active tool, then the live value of a run other than scope,
// then the channel's name and unit.
void CgrnBoxes::GetTexts(CdocField& channel, wxString& upper, wxString& lower)
{
    upper.clear();
    lower.clear();
    if (m_doc->m_tool.m_now.m_active) {
        m_doc->m_tool.GetUnits(lower, &channel);
        m_doc->m_tool.GetValueText(upper, &channel);
        return;
    }
    const bool running = m_doc->m_state == DOC_STATE_FETCHING || m_doc->m_state == DOC_STATE_RUNNING;
    if (running && m_doc->m_activity != ACTIVITY_SCOPE) {
        float value = 0.0f;
        // When the timing object has no text for this channel, the ordinary current value below is
        // used.
        if (m_doc->m_activity == ACTIVITY_TIMING && m_doc->m_timing.GetValueText(channel, value, upper, lower))
            return;
        // A fast run without records has no elapsed time to show yet, so its box carries the
        // waiting text.
        if (m_doc->m_activity == ACTIVITY_FAST && channel.m_content == CONTENT_ELAPSED_TIME &&
            m_doc->m_data.m_records == 0) {
            upper = wxTheApp ? wxGetApp().m_res.GetString(STR_WAITING) : wxString();
            lower = channel.m_unit;
            return;
        }
        channel.GetCurrentText(upper);
        lower = channel.m_unit;
        return;
    }
    // At rest the box is a label: a unit "cm" appears as "(cm)", and a channel without a unit
    // leaves the lower line empty.
    upper = channel.m_name;
    if (!channel.m_unit.empty())
        lower = "(" + channel.m_unit + ")";
}

// Only the text is compared, not its colour, so a channel that is shown or hidden changes colour
// at the next full Draw or when its text changes.
void CgrnBoxes::DrawLine(int top, const wxString& text, wxString& cache, bool onlyChanged, int inset)
{
    if (onlyChanged && text == cache)
        return;
    // The full text is remembered rather than the shortened one, so the comparison does not depend
    // on the width.
    cache = text;
    wxDC& dc = *m_dc.GetDC();
    dc.DrawRectangle(m_textLeft, top, m_textWidth, m_ch);
    // Right-aligned within the room beside the square, never over it: a
    // longer text gives up its end for an ellipsis.
    const int room = std::max(m_textWidth - inset, 0);
    wxString shown = text;
    if (m_dc.GetTextExtent(text).x > room)
        shown = wxControl::Ellipsize(text, dc, wxELLIPSIZE_END, room);
    const int w = m_dc.GetTextExtent(shown).x;
    // Aligned by its right end: with a width of 168, a text 40 wide and an inset of 1, it starts
    // 127 from the left of the text area.
    dc.DrawText(shown, std::max(m_textLeft + m_textWidth - w - inset, m_textLeft), top);
}

void CgrnBoxes::DrawUpperText(int i, const wxString& text, bool onlyChanged)
{
    DrawLine(m_upperTop + i * m_pitch, text, m_upperTexts[size_t(i)], onlyChanged, 1);
}

void CgrnBoxes::DrawLowerText(int i, const wxString& text, bool onlyChanged)
{
    DrawLine(m_lowerTop + i * m_pitch, text, m_lowerTexts[size_t(i)], onlyChanged, 1);
}

void CgrnBoxes::DrawTimeAndDate(int i, bool onlyChanged)
{
    wxString time;
    wxString date;
    m_doc->GetTimeAndDateText(time, date);
    // One cache serves each line, which is enough because CollectChannels adds at most one such
    // box.
    DrawLine(m_upperTop + i * m_pitch, time, m_timeText, onlyChanged, 1);
    DrawLine(m_lowerTop + i * m_pitch, date, m_dateText, onlyChanged, 0);
}

void CgrnBoxes::DrawTimingStatus(bool onlyChanged)
{
    const wxString text = m_doc->m_timing.m_stateText;
    if (onlyChanged && text == m_statusText)
        return;
    wxDC& dc = *m_dc.GetDC();
    const wxColour face = FaceColour();
    dc.SetPen(wxPen(face, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(face));
    dc.SetTextBackground(face);
    dc.SetTextForeground(*wxBLACK);
    const int x = m_inner.x;
    // Leaves m_u4 between this line and the gate squares. With a height of 300, a text height of
    // 16 and unscaled gaps, it covers 257 to 272 and the squares start at 277.
    const int y = m_inner.y + m_inner.height - 1 - 3 * m_u2 - 2 * m_ch - m_u4;
    // Wiped over the full width, because the text is centred and a shorter one would leave the
    // ends of the old one visible.
    dc.DrawRectangle(x, y, m_inner.width, m_ch);
    const wxSize extent = m_dc.GetTextExtent(text);
    dc.DrawText(text, x + (m_inner.width - extent.x) / 2, y + (m_ch - extent.y) / 2);
    m_statusText = text;
}

void CgrnBoxes::DrawGates(bool onlyChanged)
{
    wxDC& dc = *m_dc.GetDC();
    const CdocTiming& timing = m_doc->m_timing;
    const int word = timing.m_stateLast;
    const int m = std::clamp(int(m_doc->m_boxInfo.m_info.m_maxSensors), 0, MAX_GATES);
    // A set-up edited in the program has at least one bar; a file might not.
    const int bars = std::max(m_doc->m_setup.m_bars, 1);
    const int side = m_ch + 2 * m_u2;
    // The squares share the width with equal gaps before, between and after them: two squares of
    // 20 in a width of 200 leave 53 each. Dividing by m + 1 also holds for zero gates.
    const int gap = (m_inner.width - m * side) / (m + 1);
    const int k = (side - 1) / bars;
    const int gy = m_inner.y + m_inner.height - 1 - m_u2 - side;
    auto gx = [&](int i) { return m_inner.x + gap + i * (side + gap); };

    if (!onlyChanged || word != m_gateWord) {
        // First the gates whose bit is clear, in white, then those whose bit is set, in black, so
        // the colours are chosen once per pass.
        for (int set = 0; set < 2; ++set) {
            dc.SetPen(*wxGREY_PEN);
            dc.SetBrush(set ? *wxBLACK_BRUSH : *wxWHITE_BRUSH);
            dc.SetTextBackground(set ? *wxBLACK : *wxWHITE);
            dc.SetTextForeground(set ? *wxWHITE : *wxBLACK);
            for (int i = 0; i < m; ++i) {
                const int bit = 1 << i;
                if (((word & bit) != 0) != (set == 1))
                    continue;
                // The exclusive or leaves only bits that changed since the last pass: from 4 to 5,
                // only the first square is redrawn.
                if (onlyChanged && ((word ^ m_gateWord) & bit) == 0)
                    continue;
                dc.DrawRectangle(gx(i), gy, side, side);
                const wxString number = wxString::Format("%d", i + 1);
                const wxSize extent = m_dc.GetTextExtent(number);
                dc.DrawText(number, gx(i) + (side - extent.x) / 2, gy + (side - extent.y) / 2);
            }
        }
    }
    // Stored only after both passes, as they compare against the old word.
    m_gateWord = word;

    const wxPen facePen(FaceColour(), 1, wxPENSTYLE_SOLID);
    const CgrnRGB red = grnGetPaletteEntry(8);
    const wxPen redPen(wxColour(red.m_red, red.m_green, red.m_blue), 1, wxPENSTYLE_SOLID);
    const int changed = word ^ timing.m_stateStart;
    for (int i = 0; i < m; ++i) {
        const int bit = 1 << i;
        if (!timing.HasGateInput(bit))
            continue;
        // Brings the count into 0 to bars - 1 even when it is negative: -1 with 10 bars gives 9.
        const int r = ((timing.m_cardCount[i] % bars) + bars) % bars;
        // The marker's slot lies one behind the count: with 10 bars, 3 gives slot 2 and 0 wraps to
        // slot 9. A remainder of 0 with the gate still in its starting state gives -1, no marker.
        const int p = ((changed & bit) == 0 && r == 0) ? -1 : (r + bars - 1) % bars;
        if (onlyChanged && p == m_phases[size_t(i)])
            continue;
        const int x = gx(i);
        for (int y = gy + side; y <= gy + side + 1; ++y) {
            if (p == -1) {
                dc.SetPen(facePen);
                dc.DrawLine(x, y, x + side, y);
                continue;
            }
            // The slot is drawn in red and the rest in the face colour, which wipes the marker's
            // former place. With a side of 20 and 5 bars, k is 3, and slot 2 starts 6 from the
            // left.
            dc.SetPen(redPen);
            dc.DrawLine(x + p * k, y, x + (p + 1) * k + 1, y);
            dc.SetPen(facePen);
            dc.DrawLine(x, y, x + p * k, y);
            dc.DrawLine(x + (p + 1) * k, y, x + side, y);
        }
        m_phases[size_t(i)] = p;
    }
}

// Neither the left nor the right edge of a box is tested, and the gap below a box belongs to it,
// since rows are counted by the pitch.
void CgrnBoxes::HitTest(CgrnBoxesHit& hit)
{
    hit.m_kind = BOXES_HIT_NONE;
    if (!m_doc || !m_layoutValid || m_pitch <= 0)
        return;
    // Truncated toward zero: a point a little above the first box is in it.
    const int row = (hit.m_y - m_firstBoxTop) / m_pitch;
    if (row < 0 || row >= m_count)
        return;
    // Set before the channel is looked up, so over the time and date box the caller gets an empty
    // key with BOXES_HIT_NONE.
    hit.m_key = m_boxes[size_t(row)];
    CdocField* channel = m_doc->m_data.m_fields.Find(hit.m_key);
    if (!channel)
        return;
    // Without a symbol the whole row counts as text. Otherwise everything left of the symbol's
    // right edge is the symbol, and the start of the lower line separates the two text parts.
    if (hit.m_x >= m_symbolLeft + m_symbolSize || !HasSymbol(channel))
        hit.m_kind = hit.m_y < m_lowerTop + row * m_pitch ? BOXES_HIT_UPPER : BOXES_HIT_LOWER;
    else
        hit.m_kind = BOXES_HIT_SYMBOL;
}
