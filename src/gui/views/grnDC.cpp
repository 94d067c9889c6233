/*
 * Wraps a borrowed wxDC for one drawing pass. SetDC comes first, since the drawing methods do
 * nothing without a context and the measuring ones fall back to fixed or empty results. SetFont
 * remembers the font last selected, which code that selects on the wxDC directly, as FitFont does,
 * leaves out of date. Cursor drawing runs between BeginXor and EndXor on an overlay session tied
 * to the attached context.
 */
#include "views/grnDC.h"

#include "app/gumApp.h"

#include <algorithm>
#include <cmath>
#include <wx/arrstr.h>
#include <wx/brush.h>
#include <wx/font.h>
#include <wx/overlay.h>
#include <wx/pen.h>

namespace {

constexpr int MAX_FIT_POINTS = 7200;

} // namespace

// Constructor and destructor stand here because the unique_ptr member needs the complete
// wxDCOverlay, which the header only declares.
CgrnDC::CgrnDC() = default;

CgrnDC::~CgrnDC()
{
    EndXor();
}

void CgrnDC::SetDC(wxDC* dc)
{
    // The overlay session draws through the old wxDC, so it must end before the pointer changes.
    if (dc != m_dc)
        EndXor();
    m_dc = dc;
    m_font = nullptr;
}

void CgrnDC::SetFont(const wxFont* font)
{
    // Compares addresses, not contents: a font altered in place is selected again only after
    // SetFont(nullptr).
    if (font == m_font)
        return;
    m_font = font;
    if (font && m_dc)
        m_dc->SetFont(*font);
}

wxSize CgrnDC::GetPPI() const
{
    if (!m_dc)
        return wxSize(96, 96);
    const wxSize ppi = m_dc->GetPPI();
    // A context that knows no resolution is taken as a screen.
    return wxSize(ppi.x > 0 ? ppi.x : 96, ppi.y > 0 ? ppi.y : 96);
}

int CgrnDC::GetPixelsX(int ninetieths) const
{
    return int(float(ninetieths) * (float(GetPPI().x) / 90.0f));
}

int CgrnDC::GetPixelsY(int ninetieths) const
{
    return int(float(ninetieths) * (float(GetPPI().y) / 90.0f));
}

int CgrnDC::GetPenWidth(int k) const
{
    // Integer arithmetic: at 144 ppi a k of 2 gives 3 and a k of 1 stays 1; at 72 ppi the maximum
    // keeps 2 from shrinking to 1.
    return std::max(k, k * GetPPI().x / 96);
}

void CgrnDC::DrawBevel(int x1, int y1, int x2, int y2, bool fillInside)
{
    if (!m_dc)
        return;
    wxDC& dc = *m_dc;
    dc.SetPen(wxPen(wxColour(128, 128, 128), 1, wxPENSTYLE_SOLID));
    dc.DrawLine(x1, y1, x2, y1);
    dc.DrawLine(x1, y1, x1, y2);
    dc.SetPen(wxPen(wxColour(255, 255, 255), 1, wxPENSTYLE_SOLID));
    // DrawLine leaves out its end point, so x2 + 1 is needed to cover the bottom right corner.
    dc.DrawLine(x1, y2, x2 + 1, y2);
    dc.DrawLine(x2, y1, x2, y2);
    dc.SetPen(wxPen(wxColour(64, 64, 64), 1, wxPENSTYLE_SOLID));
    dc.DrawLine(x1 + 1, y1 + 1, x2 - 1, y1 + 1);
    dc.DrawLine(x1 + 1, y1 + 1, x1 + 1, y2 - 1);
    dc.SetPen(wxPen(wxColour(192, 192, 192), 1, wxPENSTYLE_SOLID));
    dc.DrawLine(x1 + 1, y2 - 1, x2, y2 - 1);
    dc.DrawLine(x2 - 1, y1 + 1, x2 - 1, y2 - 1);
    // The two frame lines on each side leave x1 + 2 to x2 - 2: from 0 to 10 that is 2 to 8, 7
    // pixels, hence the - 3.
    if (fillInside) {
        dc.SetPen(wxPen(wxColour(255, 255, 255), 1, wxPENSTYLE_SOLID));
        dc.SetBrush(*wxWHITE_BRUSH);
        // A frame too small to have an inside fills nothing.
        if (x2 - x1 - 3 > 0 && y2 - y1 - 3 > 0)
            dc.DrawRectangle(x1 + 2, y1 + 2, x2 - x1 - 3, y2 - y1 - 3);
    }
}

namespace {

// The inside of a level box: within its frame when it has one.
wxRect LevelInside(int x, int y, int width, int height)
{
    wxRect inner(x, y, width, height);
    if (width >= 4 && height >= 4)
        inner.Deflate(1);
    return inner;
}

// The coloured rows of a level box inside h rows.
int LevelRows(int h, float fraction)
{
    if (fraction >= 1.0f)
        return h;
    // Also a fraction that is no number.
    if (!(fraction > 0.0f))
        return 0;
    // Truncated, so of 18 rows 0.5 colours 9 and 0.05 none.
    return int(float(h) * fraction);
}

} // namespace

void CgrnDC::FillLevel(int x, int y, int width, int height, const wxColour& colour, float fraction)
{
    if (!m_dc)
        return;
    wxDC& dc = *m_dc;
    const bool framed = width >= 4 && height >= 4;
    const wxRect inner = LevelInside(x, y, width, height);
    dc.SetPen(*wxTRANSPARENT_PEN);
    const int h = inner.height;
    const int g = LevelRows(h, fraction);
    if (h - g > 0) {
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRectangle(inner.x, inner.y, inner.width, h - g);
    }
    if (g > 0) {
        dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
        dc.DrawRectangle(inner.x, inner.y + h - g, inner.width, g);
    }
    // Drawn last with a transparent brush, so the frame leaves the level inside it intact.
    if (framed) {
        dc.SetPen(*wxMEDIUM_GREY_PEN);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(x, y, width, height);
    }
}

// Relies on the same rectangle and on from being the fraction last drawn, because LevelInside and
// LevelRows must give the rows already on screen.
void CgrnDC::ChangeLevel(int x, int y, int width, int height, const wxColour& colour, float from, float to)
{
    if (!m_dc)
        return;
    wxDC& dc = *m_dc;
    const wxRect inner = LevelInside(x, y, width, height);
    const int h = inner.height;
    const int was = LevelRows(h, from);
    const int now = LevelRows(h, to);
    if (was == now)
        return;
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (now > was) {
        dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
        // With 18 rows, going from 9 to 13 coloured rows paints 4 rows starting at row 5; going
        // back whitens the same 4.
        dc.DrawRectangle(inner.x, inner.y + h - now, inner.width, now - was);
    } else {
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRectangle(inner.x, inner.y + h - was, inner.width, was - now);
    }
}

// Brackets the size between one that fits and one that does not, using the measured ratios to jump
// close, then halves the gap.
void CgrnDC::FitFont(wxFont& font, int width, int height, const wxString& text, bool keepIfFits)
{
    if (!m_dc || text.empty())
        return;
    wxDC& dc = *m_dc;
    float rx = 0.0f;
    float ry = 0.0f;
    // Selects the font at its size, measures, and answers whether the text fits.
    auto measure = [&]() {
        dc.SetFont(font);
        const wxSize extent = dc.GetTextExtent(text);
        // A zero extent counts as fitting and avoids a division by zero.
        rx = extent.x > 0 ? float(width) / float(extent.x) : 1.0f;
        ry = extent.y > 0 ? float(height) / float(extent.y) : 1.0f;
        return rx >= 1.0f && ry >= 1.0f;
    };
    const int s0 = font.GetPointSize();
    bool fits = measure();
    if (fits && keepIfFits)
        return;
    int lo = 0;
    int hi = 0;
    int s = s0;
    if (fits) {
        lo = s0;
        do {
            // The larger ratio plus one point overshoots on purpose and makes every step grow:
            // size 10 with ratios 2 and 1.5 tries 21. The cap ends the search for a text that
            // keeps fitting.
            s = std::min(int(float(s) * std::max(rx, ry) + 1.0f), MAX_FIT_POINTS);
            font.SetPointSize(s);
        } while (measure() && s < MAX_FIT_POINTS);
        hi = s;
    } else {
        hi = s0;
        do {
            // The smaller ratio less one point undershoots, so 12 at ratio 0.5 tries 5. Size 1 is
            // accepted even if the text still does not fit.
            s = std::max(int(float(s) * std::min(rx, ry) - 1.0f), 1);
            font.SetPointSize(s);
        } while (!measure() && s > 1);
        lo = s;
    }
    while (lo < hi - 1) {
        const int mid = (lo + hi) / 2;
        font.SetPointSize(mid);
        if (measure())
            lo = mid;
        else
            hi = mid;
    }
    // The last size measured may be one that failed, so the wxDC can still hold a different size
    // from the one returned.
    font.SetPointSize(lo);
}

bool CgrnDC::BeginXor(wxOverlay& overlay)
{
    EndXor();
    if (!m_dc)
        return false;
    m_overlay = std::make_unique<wxDCOverlay>(overlay, m_dc);
    m_overlay->Clear();
    return true;
}

void CgrnDC::EndXor()
{
    // Destroying the wxDCOverlay ends the session; the saved picture stays in the window's
    // wxOverlay for the next BeginXor.
    m_overlay.reset();
}

void CgrnDC::ResetXor(wxOverlay& overlay)
{
    if (BeginXor(overlay))
        EndXor();
    // Comes after EndXor, when no session uses the overlay any more, and runs even without a
    // context.
    overlay.Reset();
}

void grnUseDefaultFont(wxFont& font)
{
    wxFont& gui = wxGetApp().GetGuiFont();
    if (&font != &gui)
        font = gui;
}

wxSize CgrnDC::GetTextExtent(const wxString& text) const
{
    return m_dc ? m_dc->GetTextExtent(text) : wxSize(0, 0);
}

std::vector<wxString> CgrnDC::WrapText(const wxString& text, int width) const
{
    std::vector<wxString> lines;
    if (!m_dc)
        return lines;
    auto fits = [&](const wxString& s) { return m_dc->GetTextExtent(s).x <= width; };
    // The '\0' turns off wxSplit's escape character, so backslashes in a path survive.
    for (const wxString& paragraph : wxSplit(text, '\n', '\0')) {
        wxString line;
        for (wxString word : wxSplit(paragraph, ' ', '\0')) {
            // Consecutive spaces yield empty words; skipping them collapses the run to a single
            // space.
            if (word.empty())
                continue;
            if (!line.empty()) {
                if (fits(line + ' ' + word)) {
                    line += ' ' + word;
                    continue;
                }
                lines.push_back(line);
                line.clear();
            }
            // A word wider than the line (a path, say): as much as fits on
            // each line, found by halving.
            while (word.length() > 1 && !fits(word)) {
                // The whole word is known not to fit, so hi starts one below its length. Rounding
                // mid up lets lo advance when the two are adjacent. If 4 of 10 characters fit, mid
                // runs 5, 3, 4 and lo ends at 4.
                size_t lo = 1;
                size_t hi = word.length() - 1;
                while (lo < hi) {
                    const size_t mid = (lo + hi + 1) / 2;
                    if (fits(word.Left(mid)))
                        lo = mid;
                    else
                        hi = mid - 1;
                }
                lines.push_back(word.Left(lo));
                word.erase(0, lo);
            }
            // The remainder of a cut word opens the line, so following words can join it.
            line = word;
        }
        lines.push_back(line);
    }
    return lines;
}

int grnToPixel(float value)
{
    // Written as a negation so that a NaN also takes this branch; casting a NaN or a value beyond
    // int would be undefined.
    if (!(value > -1.0e9f))
        return -1000000000;
    if (value > 1.0e9f)
        return 1000000000;
    return int(value);
}
