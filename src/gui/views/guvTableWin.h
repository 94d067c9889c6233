#pragma once
#include <wx/grid.h>

class CguvTableView;

// The table panel's grid. Clicks on labels and cells, moves of the cursor
// and the opening of an editor go to the attached view, which decides
// whether the grid's own handling runs.
class CguvTableWin : public wxGrid
{
public:
    explicit CguvTableWin(wxWindow* parent);
    ~CguvTableWin() override;

    // The column's own minimal width (else the grid's), and its left edge.
    int GetColumnMinimalWidth(int col) const { return GetColMinimalWidth(col); }
    int GetColumnLeft(int col) const { return GetColLeft(col); }
    // The width the cell's renderer asks for on the context.
    int GetCellBestWidth(wxDC& dc, int row, int col);
    // Passes a message of rows appended at the end, and repaints only those
    // rows and their labels: left to itself the grid repaints all of itself,
    // labels and all, for every row a run stores. Its scrolled size keeps a
    // page of room below the rows, so that it changes once a page, not once
    // a row: every change of it repaints the whole grid too. A cell's open
    // editor stays open.
    void ProcessAppendedRows(wxGridTableMessage& message);
    // The height of the rows, without that room.
    int GetRowsHeight() const;
    // Repaints everything, the scrolled size fitting the rows again.
    void ForceRefreshFitted();
    // Whether the key begins the edit of the cell at the cursor: one its
    // editor takes, on the cell the user chose, where a number may be typed.
    bool KeyBeginsEdit(wxKeyEvent& event);

    CguvTableView* m_view = nullptr;

private:
    void OnLabelRightClick(wxGridEvent& event);
    void OnLabelLeftClick(wxGridEvent& event);
    void OnCellLeftClick(wxGridEvent& event);
    void OnSelectCell(wxGridEvent& event);
    void OnEditorShown(wxGridEvent& event);

    wxDECLARE_EVENT_TABLE();
};
