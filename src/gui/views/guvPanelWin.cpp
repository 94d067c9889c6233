#include "views/guvPanelWin.h"

#include "views/guvView.h"

#include <cmath>
#include <dlfcn.h>
#include <wx/dcbuffer.h>
#include <wx/graphics.h>

namespace {

// cairo's list of the rectangles a context is clipped to.
struct ClipRectangle
{
    double x, y, width, height;
};
struct ClipList
{
    int status;
    ClipRectangle* rectangles;
    int count;
};

// The part of the window a paint covers. The toolkit tells only its bounding
// box; the rectangles themselves come from the cairo context of the paint,
// looked up at run time so that the program needs no cairo headers.
wxRegion GetPaintRegion(wxWindow& window, wxDC& dc)
{
    const wxRegion bounds = window.GetUpdateRegion();
    using Copy = ClipList* (*)(void*);
    using Destroy = void (*)(ClipList*);
    static const auto copy = reinterpret_cast<Copy>(dlsym(RTLD_DEFAULT, "cairo_copy_clip_rectangle_list"));
    static const auto destroy = reinterpret_cast<Destroy>(dlsym(RTLD_DEFAULT, "cairo_rectangle_list_destroy"));
    wxGraphicsContext* context = dc.GetGraphicsContext();
    if (!copy || !destroy || !context || context->GetRenderer() != wxGraphicsRenderer::GetCairoRenderer())
        return bounds;
    void* cairo = context->GetNativeContext();
    if (!cairo)
        return bounds;
    ClipList* list = copy(cairo);
    wxRegion exact;
    const bool listed = list && list->status == 0 && list->count > 0;
    if (listed) {
        for (int i = 0; i < list->count; ++i) {
            const ClipRectangle& r = list->rectangles[i];
            const int left = int(std::floor(r.x));
            const int top = int(std::floor(r.y));
            exact.Union(wxRect(left, top, int(std::ceil(r.x + r.width)) - left, int(std::ceil(r.y + r.height)) - top));
        }
    }
    if (list)
        destroy(list);
    return listed ? exact : bounds;
}

} // namespace

wxBEGIN_EVENT_TABLE(CguvPanelWin, wxWindow)
    EVT_PAINT(CguvPanelWin::OnPaint)
    EVT_MOUSE_EVENTS(CguvPanelWin::OnMouse)
wxEND_EVENT_TABLE()

CguvPanelWin::CguvPanelWin(wxWindow* parent)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE, "panel");
    SetBackgroundColour(wxColour(255, 255, 255, 255));
    // A font of its own: without one, every paint context asks the theme for
    // the default font again.
    SetOwnFont(GetFont());
}

CguvPanelWin::~CguvPanelWin() = default;

void CguvPanelWin::Draw(wxDC& dc)
{
    if (m_view)
        m_view->OnDraw(&dc);
}

void CguvPanelWin::OnPaint(wxPaintEvent& event)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    m_paintRegion = GetPaintRegion(*this, dc);
    m_painting = true;
    Draw(dc);
    m_painting = false;
    m_paintRegion.Clear();
}

void CguvPanelWin::OnMouse(wxMouseEvent& event)
{
    if (m_view)
        m_view->OnWindowMouse(event);
    else
        event.Skip();
}
