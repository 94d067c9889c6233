/*
 * Draws the background through the base renderer, then the table's text over it in the cell's
 * colours and font.
 */
#include "views/guvTableCellRenderer.h"

#include <wx/grid.h>

void CguvTableCellRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
                                 bool selected)
{
    wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, selected);
    SetTextColoursAndFont(grid, attr, dc, selected);
    int hAlign = wxALIGN_RIGHT;
    // GetNonDefaultAlignment changes these two where the cell sets an alignment itself.
    int vAlign = wxALIGN_INVALID;
    attr.GetNonDefaultAlignment(&hAlign, &vAlign);
    wxRect inside = rect;
    inside.Inflate(-1);
    grid.DrawTextRectangle(dc, grid.GetCellValue(row, col), inside, hAlign, vAlign);
}
