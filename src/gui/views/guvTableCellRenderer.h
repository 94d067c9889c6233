#pragma once
#include <wx/generic/gridctrl.h>

// The renderer of a channel's cell: the table's text as it is, the value to
// the places its float holds, right-aligned unless the cell says otherwise.
// The toolkit's float renderer would print the value again at the column's
// places, padding it with zeros that are not the value's.
class CguvTableCellRenderer : public wxGridCellStringRenderer
{
public:
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool selected) override;
    wxGridCellRenderer* Clone() const override { return new CguvTableCellRenderer(*this); }
};
