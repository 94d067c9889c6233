#pragma once
#include "views/guvTableGridTable.h"
#include "views/guvView.h"

class CguvTableWin;
class wxGridEvent;

// The table panel's view. The grid reads its cells through the grid table;
// the view keeps the grid's row and column counts in step with the document,
// shows the rows a run adds by repainting just them while they fit their
// columns, follows the newest row, mirrors the graph tool's cursor as the
// selected row, and turns clicks on labels and cells into the channel
// commands.
class CguvTableView : public CguvView
{
public:
    CguvTableView();
    ~CguvTableView() override;

    // Binds the grid table to the grid and sets the grid up.
    bool OnCreate(wxDocument* doc, long flags) override;
    // Clears the grid and takes the table from it.
    bool OnClose(bool deleteWindow) override;
    // The grid paints itself.
    void OnDraw(wxDC* dc) override;
    void OnUpdate(wxView* sender, wxObject* hint) override;
    wxWindow* GetWindow() override;

    void OnLabelRightClick(wxGridEvent& event);
    void OnLabelLeftClick(wxGridEvent& event);
    void OnCellLeftClick(wxGridEvent& event);
    // The grid's cursor moved: by the user's click or key, the cell chosen.
    void OnSelectCell(wxGridEvent& event);
    // The grid is about to open a cell's editor: only where a number may
    // be typed.
    void OnEditorShown(wxGridEvent& event);
    // Whether the cell is the one the user chose in the table.
    bool IsChosenCell(int row, int col);
    // Whether a number may be typed into the cell: the user level edits
    // tables, the cell is the chosen one and its channel takes typed values.
    // Every way into an editor (keys, F2, a double-click) asks this, as a
    // click does.
    bool CanEditCell(int row, int col);
    // The number being typed into the chosen cell is stored there, as
    // Return stores it, wherever its column is now; dropped when its channel
    // or row is gone.
    void EndEdit() override;

    // Fits a column to its widest cell as the toolkit does, but measuring
    // only the rows of the channel's extreme values (or every tenth row).
    void AutoSizeColumn(int col);
    // Whether every cell of the rows fits its column.
    bool RowsFitColumns(int first, int last);
    // Shows the rows stored since the last time: repaints just them while
    // they fit the columns, else rebuilds; while a number is being typed
    // they are repainted and kept for the rebuild.
    void ShowPendingRows();
    // Scrolls the row into view: always when forced, else only while the row
    // followed last is still in view.
    void ScrollToRow(int row, bool forced);
    // As the toolkit's MakeCellVisible, but a row below the view ends about
    // two thirds down the window.
    void ScrollToRowVisible(int row, int col);
    // Selects the record at the graph tool's cursor, or clears the selection.
    void SelectToolRow();

    CguvTableGridTable m_table;
    // Rows stored since the grid last showed new rows; -1, -1 when none.
    int m_pendingFirst = -1;
    int m_pendingLast = -1;
    // Set by column changes and layout hints: the next channel reset rebuilds.
    bool m_stale = false;
    // The cell the user chose with a click or the keyboard, by its channel
    // and row, so that it keeps to them while columns come and go; an empty
    // key when none is chosen.
    CdocFieldKey m_chosen;
    int m_chosenRow = -1;

protected:
    // The document's channel operations menu and channel details for the
    // channel of a clicked column label.
    virtual void ShowChannelOpsMenu(CdocFieldKey key);
    virtual void ShowChannelDetails(CdocFieldKey key);

private:
    CguvTableWin* GetGrid();
    // The grid and its panel are shown.
    bool IsGridShown();
    // The listed column at the grid's left edge, else column 0.
    int GetLeftColumn();
    // Counts and columns anew from the document, and the whole grid repainted.
    void Rebuild();
    void Resync();
    // The rows pending widened by a stored record.
    void AddPendingRow(int row);
    void UpdateGrid(wxObject* hint);
    // The cell chosen, or none when the column has no channel.
    void Choose(int row, int col);
    // The grid's cursor put back on the chosen cell, which is forgotten once
    // its channel has left the table.
    void PlaceChosenCell();

    // Set while the view changes the grid, whose cursor moves with its
    // columns and rows then: no choice of the user's.
    bool m_updating = false;

    wxDECLARE_DYNAMIC_CLASS(CguvTableView);
};
