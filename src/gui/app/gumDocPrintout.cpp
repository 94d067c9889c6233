/*
 * Prints a page of a view by first moving the page's origin onto the paper's corner, then letting
 * the main frame's graph view draw itself; a different view gets the toolkit's own page drawing.
 * The printable rectangle and the scale are worked out afresh on each call, from the shared page
 * set-up and the current printer context.
 */
#include "app/gumDocPrintout.h"

#include "app/gumApp.h"
#include "app/gumDocManager.h"
#include "app/gumFrame.h"
#include "app/gumWin.h"
#include "views/guvGraphPanel.h"
#include "views/guvGraphView.h"
#include "views/guvGraphWin.h"

#include <algorithm>
#include <cairo.h>
#include <limits>
#include <wx/cmndata.h>
#include <wx/dcprint.h>

CgumDocPrintout::CgumDocPrintout(wxView* view, const wxString& title) : wxDocPrintout(view, title) {}

CgumDocPrintout::~CgumDocPrintout() = default;

bool CgumDocPrintout::OnPrintPage(int page)
{
    if (!GetDC())
        return false;
    // Has to come before the drawing, since a changed matrix moves only what is drawn after it.
    PlacePageOnPaper();
    CguvGraphView* graphView = nullptr;
    CgumFrame* frame = wxGetApp().m_frame;
    if (frame && frame->m_content && frame->m_content->m_graphPanel &&
        frame->m_content->m_graphPanel->m_window)
        graphView = frame->m_content->m_graphPanel->m_window->m_view;
    if (graphView && graphView == GetView())
        return graphView->PrintGraph(this);
    return wxDocPrintout::OnPrintPage(page);
}

void CgumDocPrintout::GetPrintRect(wxRect& rect)
{
    CgumDocManager* manager = wxGetApp().m_docManager;
    rect = GetLogicalPageRect();
    // Without page set-up data the whole page is used.
    if (manager && manager->m_pageSetupData)
        rect.Intersect(GetLogicalPageMarginsRect(*manager->m_pageSetupData));
}

bool CgumDocPrintout::GetPrintScale(float& x, float& y)
{
    int ppiX = 0;
    int ppiY = 0;
    GetPPIPrinter(&ppiX, &ppiY);
    x = float(ppiX);
    y = float(ppiY);
    int pageWidth = 0;
    int pageHeight = 0;
    GetPageSizePixels(&pageWidth, &pageHeight);
    int dcWidth = 0;
    int dcHeight = 0;
    if (GetDC())
        GetDC()->GetSize(&dcWidth, &dcHeight);
    // When false is returned here, x and y still hold the printer's own pixels per inch.
    if ((dcWidth == pageWidth && dcHeight == pageHeight) || pageWidth <= 0 || pageHeight <= 0 ||
        ppiX <= 0 || ppiY <= 0)
        return false;
    // Context units per inch of paper: 4800 page pixels at 600 per inch are 8 inches, so a context
    // 800 wide gives 100.
    x = float(dcWidth) / (float(pageWidth) / float(ppiX));
    y = float(dcHeight) / (float(pageHeight) / float(ppiY));
    return true;
}

// The toolkit's printer context of a page turned to landscape starts the page
// away from the paper's corner, by the difference between two of the
// printer's own margins, which shifts every margin along: the page's corners
// are put back on the paper's.
void CgumDocPrintout::PlacePageOnPaper()
{
    wxDC* dc = GetDC();
    if (!dynamic_cast<wxPrinterDC*>(dc))
        return;
    auto* cairo = static_cast<cairo_t*>(dc->GetHandle());
    if (!cairo)
        return;
    int width = 0;
    int height = 0;
    dc->GetSize(&width, &height);
    double left = std::numeric_limits<double>::max();
    double top = std::numeric_limits<double>::max();
    // A turned page can bring any of its corners to the top left, so all four are compared.
    for (const wxPoint corner : {wxPoint(0, 0), wxPoint(width, 0), wxPoint(0, height), wxPoint(width, height)}) {
        double x = corner.x;
        double y = corner.y;
        cairo_user_to_device(cairo, &x, &y);
        left = std::min(left, x);
        top = std::min(top, y);
    }
    cairo_matrix_t matrix;
    cairo_get_matrix(cairo, &matrix);
    // The offsets are in device units, like left and top: a leftmost corner at 30 moves to 0.
    matrix.x0 -= left;
    matrix.y0 -= top;
    cairo_set_matrix(cairo, &matrix);
}
