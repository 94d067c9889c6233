/*
 * Drives the table's grid from the document's update hints. OnCreate attaches m_table to the grid,
 * OnUpdate turns a hint into a rebuild, a row message, a scroll or a pending row range to be drawn
 * later, and OnClose leaves the grid with an empty table. The cell the user chose is kept as a
 * channel key and a row, not as a grid position, so the cursor and an open edit can follow the
 * channel when columns move. m_updating marks cursor moves that come from updates, which must not
 * replace that choice.
 */
#include "views/guvTableView.h"

#include "document/appOptions.h"
#include "common/gumResCore.h"
#include "common/gumStringIds.h"
#include "document/docDoc.h"
#include "docview/gumDoc.h"
#include "devices/manager/xhwBoxes.h"
#include "transport/zxMessageBox.h"
#include "views/grnDigits.h"
#include "views/gumView.h"
#include "views/guvTableCellEditor.h"
#include "views/guvTableWin.h"

#include <algorithm>
#include <wx/dcclient.h>

wxIMPLEMENT_DYNAMIC_CLASS(CguvTableView, CguvView);

namespace {

void PumpBluetooth()
{
    if (CxhwBoxes* boxes = xhwGetBoxes())
        boxes->PumpBluetooth();
}

// More rows than this pending at once (the table was hidden during a run)
// are not measured one by one: the columns are fitted anew instead.
constexpr int kMaxMeasuredRows = 200;

} // namespace

CguvTableView::CguvTableView() : m_table(this) {}

CguvTableView::~CguvTableView() = default;

wxWindow* CguvTableView::GetWindow()
{
    return m_master ? m_master->GetTableWin() : nullptr;
}

CguvTableWin* CguvTableView::GetGrid()
{
    return dynamic_cast<CguvTableWin*>(GetWindow());
}

// Tests the show flags of the grid and its direct parent, which is not the same as being visible
// on the screen.
bool CguvTableView::IsGridShown()
{
    CguvTableWin* grid = GetGrid();
    return grid && grid->IsShown() && grid->GetParent() && grid->GetParent()->IsShown();
}

bool CguvTableView::OnCreate(wxDocument* doc, long flags)
{
    if (!CguvView::OnCreate(doc, flags))
        return false;
    CguvTableWin* grid = GetGrid();
    if (!grid)
        return true;
    // Attaching the table can move the grid's cursor, and that must not count as the user's
    // choice.
    m_updating = true;
    // The table is a member of this view, so the grid is told not to take ownership of it.
    grid->SetTable(&m_table, false, wxGrid::wxGridSelectCells);
    m_table.OnAttached();
    grid->SetDefaultCellAlignment(wxALIGN_RIGHT, wxALIGN_CENTRE);
    wxFont font;
    grnMakeTableFont(GetDocDoc(), font);
    grid->SetDefaultCellFont(font);
    grid->SetLabelFont(font);
    grid->SetSelectionMode(wxGrid::wxGridSelectRows);
    m_table.SetupColumns(0, -1);
    m_updating = false;
    return true;
}

bool CguvTableView::OnClose(bool deleteWindow)
{
    // When the base class refuses to close, the table has to stay attached.
    if (!CguvView::OnClose(deleteWindow))
        return false;
    m_chosen.Clear();
    m_chosenRow = -1;
    if (wxGrid* grid = GetGrid()) {
        m_updating = true;
        // Calls the table's Clear, which reports the rows and columns gone while the table is
        // still attached.
        grid->ClearGrid();
        // The column attributes hold cell editors whose controls belong to
        // the grid.
        m_table.SetAttrProvider(nullptr);
        grid->SetTable(nullptr, false);
        // An empty table of its own, so that the grid still paints.
        grid->CreateGrid(0, 0);
        m_updating = false;
    }
    return true;
}

void CguvTableView::OnDraw(wxDC* dc) {}

// The order matters: SyncSize gives the grid its new column count, SetupColumns goes by that
// count, and the chosen cell can be placed once its column exists.
void CguvTableView::Resync()
{
    m_stale = false;
    m_table.SyncSize();
    m_table.SetupColumns(0, -1);
    PlaceChosenCell();
    if (CguvTableWin* grid = GetGrid())
        grid->ForceRefreshFitted();
}

// Adds to Resync the dropping of the pending rows, which the fitting and repainting of the whole
// grid make needless. HINT_DATA_RESET calls Resync directly and so keeps them.
void CguvTableView::Rebuild()
{
    PumpBluetooth();
    m_pendingFirst = -1;
    m_pendingLast = -1;
    Resync();
}

// Widens the pending range to take in the row; -1 means that nothing is pending. Rows 7, 3 and 5
// give the range 3 to 7, and the rows in between are then handled as pending too.
void CguvTableView::AddPendingRow(int row)
{
    if (m_pendingFirst == -1 || m_pendingFirst > row)
        m_pendingFirst = row;
    if (m_pendingLast == -1 || m_pendingLast < row)
        m_pendingLast = row;
}

void CguvTableView::OnUpdate(wxView* sender, wxObject* hint)
{
    // The grid moves its cursor as its rows and columns change.
    const bool updating = m_updating;
    m_updating = true;
    UpdateGrid(hint);
    m_updating = updating;
}

void CguvTableView::UpdateGrid(wxObject* hint)
{
    CguvTableWin* grid = GetGrid();
    if (!grid)
        return;
    // Without a hint the cells are repainted, but rows and columns are not compared with the
    // document.
    if (!hint) {
        grid->ForceRefreshFitted();
        return;
    }
    const void* data = guvHintData(hint);
    // The row of the hints that carry one.
    auto row = [data] { return *static_cast<const int*>(data); };
    switch (guvHintCode(hint)) {
    case HINT_OPTIONS:
    case HINT_RESCAN:
    case HINT_CHANNEL_CHANGED:
    case HINT_CHANNEL_ADDED:
    case HINT_CHANNEL_REMOVED:
    case HINT_CHANNEL_VALUES:
    case HINT_RUN_RESET:
    case HINT_RUN_STARTED:
    case HINT_DELETED_ALL:
    case HINT_DELETED_LAST:
    case HINT_VIEW_TIME_AND_DATE:
    case HINT_SCOPE_STORED:
        Rebuild();
        break;
    case HINT_DATA_RESET:
        Resync();
        break;
    case HINT_CHANNELS_RESET:
        // Column messages and HINT_CHANNEL_LAYOUT merely set m_stale; the work waits for this
        // hint, so several changes cost one Resync.
        if (m_stale)
            Resync();
        break;
    case HINT_TABLE_MESSAGE:
        if (const auto* message = static_cast<const CdocTableMessage*>(data)) {
            // The range tests rely on the toolkit numbering its messages in the order inserted,
            // appended, deleted, with the rows before the columns.
            if (message->m_id >= wxGRIDTABLE_NOTIFY_ROWS_INSERTED && message->m_id <= wxGRIDTABLE_NOTIFY_ROWS_DELETED) {
                m_table.OnTableMessage(*message);
                // A choice that was waiting for its row can be placed once the row has arrived.
                PlaceChosenCell();
            } else if (message->m_id >= wxGRIDTABLE_NOTIFY_COLS_INSERTED &&
                       message->m_id <= wxGRIDTABLE_NOTIFY_COLS_DELETED) {
                m_stale = true;
            }
        }
        break;
    case HINT_CHANNEL_LAYOUT:
        m_stale = true;
        break;
    case HINT_RUN_STOPPED:
        ShowPendingRows();
        Rebuild();
        break;
    case HINT_NEW_DATA:
        ShowPendingRows();
        break;
    case HINT_SAMPLE_UPDATED:
        // The row is noted here and drawn at a later hint such as HINT_NEW_DATA. row() reads
        // through data, hence the test.
        if (data)
            AddPendingRow(row());
        break;
    case HINT_SCROLL_TO:
    case HINT_SCROLL_FOLLOW:
        if (data)
            ScrollToRow(row(), guvHintCode(hint) == HINT_SCROLL_TO);
        break;
    case HINT_TOOL:
        SelectToolRow();
        break;
    default:
        break;
    }
}

// Fits a column without measuring each of its cells. For a channel it measures the first rows that
// hold the maximum and the minimum of its data range, otherwise a spread of rows, and then
// compares the result with the label's size.
void CguvTableView::AutoSizeColumn(int col)
{
    CguvTableWin* grid = GetGrid();
    if (!grid || col < 0 || col >= grid->GetNumberCols())
        return;
    // The grid and the document can differ in rows during an update; the smaller count is valid
    // for both.
    const int rows = std::min(grid->GetNumberRows(), m_table.GetNumberRows());
    m_table.RefreshColumns();
    wxClientDC dc(grid->GetGridWindow());
    int width = 0;
    auto measure = [&](int row) { width = std::max(width, grid->GetCellBestWidth(dc, row, col)); };

    bool measured = false;
    if (const CdocField* field = m_table.GetColumnField(col)) {
        // The widest texts are those of the extreme values.
        const CxhwMinMax& range = field->m_dataRange;
        // An extreme that is not set counts as done, so a channel without a range skips the scan
        // and is sampled below.
        bool maxDone = !range.IsMaxSet();
        bool minDone = !range.IsMinSet();
        for (int row = 0; row < rows && !(maxDone && minDone); ++row) {
            const float sample = field->m_samples[row];
            // The comparison is exact, so an extreme that equals no stored sample is not found. If
            // neither is found, the sampling below takes over.
            if (!maxDone && sample == range.m_max) {
                measure(row);
                maxDone = measured = true;
            }
            if (!minDone && sample == range.m_min) {
                measure(row);
                minDone = measured = true;
            }
        }
    }
    if (!measured) {
        // 250 rows give a step of 25, so rows 0, 25 and on to 225 are measured. Below 20 rows the
        // step is 1 and each row is measured.
        const int step = std::max(rows / 10, 1);
        for (int row = 0; row < rows; row += step)
            measure(row);
    }

    wxArrayString lines;
    grid->StringToLines(grid->GetColLabelValue(col), lines);
    dc.SetFont(grid->GetLabelFont());
    long labelWidth = 0;
    long labelHeight = 0;
    grid->GetTextBoxSize(dc, lines, &labelWidth, &labelHeight);
    // A vertical label takes up its text's height across the column.
    width = std::max(width, int(grid->GetColLabelTextOrientation() == wxVERTICAL ? labelHeight : labelWidth));

    // A width of 0 means that neither a cell nor the label had anything to measure. Otherwise 10
    // pixels are added as a margin, which RowsFitColumns must match.
    width = width == 0 ? grid->GetDefaultColSize() : width + 10;
    width = std::max(width, grid->GetColumnMinimalWidth(col));
    grid->SetColSize(col, width);
    // Inside a batch the repaint is left to its end. Otherwise the labels are redrawn from this
    // column to the right edge, because a new width shifts those after it.
    if (!grid->GetBatchCount()) {
        int x = 0;
        int y = 0;
        grid->CalcScrolledPosition(grid->GetColumnLeft(col), 0, &x, &y);
        wxWindow* labels = grid->GetGridColLabelWindow();
        wxRect area(x, 0, labels->GetClientSize().x - x, labels->GetClientSize().y);
        labels->Refresh(true, &area);
    }
}

// Tells whether the rows' texts fit the present widths, with AutoSizeColumn's margin: a text 71
// pixels wide needs a column of 81. With nothing to measure the answer is true, so that no fitting
// is started.
bool CguvTableView::RowsFitColumns(int first, int last)
{
    CguvTableWin* grid = GetGrid();
    if (!grid)
        return true;
    const int rows = std::min(grid->GetNumberRows(), m_table.GetNumberRows());
    const int cols = grid->GetNumberCols();
    if (rows <= 0 || cols <= 0)
        return true;
    first = std::clamp(first, 0, rows - 1);
    last = std::clamp(last, 0, rows - 1);
    wxClientDC dc(grid->GetGridWindow());
    for (int col = 0; col < cols; ++col) {
        int widest = 0;
        for (int row = first; row <= last; ++row)
            widest = std::max(widest, grid->GetCellBestWidth(dc, row, col));
        if (widest + 10 > grid->GetColSize(col))
            return false;
    }
    return true;
}

// Repaints the rows gathered by AddPendingRow, or fits the columns anew when a text is too wide.
// While the grid is hidden the range is kept and goes on growing.
void CguvTableView::ShowPendingRows()
{
    CguvTableWin* grid = GetGrid();
    if (!grid || !IsGridShown() || m_pendingLast == -1)
        return;
    PumpBluetooth();
    const int cols = grid->GetNumberCols();
    // The size is tested first, so a long range is not measured at all: rows 0 to 199 are still
    // measured, rows 0 to 200 are not and count as not fitting.
    const bool fit =
        m_pendingLast - m_pendingFirst < kMaxMeasuredRows && RowsFitColumns(m_pendingFirst, m_pendingLast);
    // Fitting the columns anew would end the edit of a number being typed:
    // the rows are kept for the first fitting after it is confirmed.
    const bool typing = grid->IsCellEditControlEnabled();
    if (!fit && !typing) {
        Rebuild();
        return;
    }
    if (cols > 0) {
        const int rows = grid->GetNumberRows();
        const int first = std::clamp(m_pendingFirst, 0, std::max(rows - 1, 0));
        const int last = std::clamp(m_pendingLast, 0, std::max(rows - 1, 0));
        if (rows > 0) {
            const wxRect block =
                grid->BlockToDeviceRect(wxGridCellCoords(first, 0), wxGridCellCoords(last, cols - 1));
            if (!block.IsEmpty())
                grid->GetGridWindow()->Refresh(false, &block);
        }
    }
    if (fit) {
        m_pendingFirst = -1;
        m_pendingLast = -1;
    }
}

// Finds the column at the left edge of the view, so that scrolling to a row need not move the grid
// sideways. Where there is no listed column at that edge the answer is 0.
int CguvTableView::GetLeftColumn()
{
    CguvTableWin* grid = GetGrid();
    if (!grid)
        return 0;
    int x = 0;
    int y = 0;
    grid->CalcUnscrolledPosition(0, 0, &x, &y);
    const int col = grid->XToCol(x);
    m_table.RefreshColumns();
    return m_table.IsListedColumn(col) && col < grid->GetNumberCols() ? col : 0;
}

// Brings a row into view, either because it was asked for (forced) or to follow new records.
// Following needs doc->m_autoScroll to hold the row followed before this one when the call comes.
void CguvTableView::ScrollToRow(int row, bool forced)
{
    CguvTableWin* grid = GetGrid();
    CdocDoc* doc = GetDocDoc();
    if (!grid || !doc)
        return;
    const int cols = grid->GetNumberCols();
    const int records = std::min(grid->GetNumberRows(), m_table.GetNumberRows());
    if (cols <= 0)
        return;
    if (!forced) {
        // Following stops while the row followed last is out of view: the
        // user has scrolled away to read.
        if (!IsGridShown())
            return;
        const int previous = doc->m_autoScroll;
        if (previous < 0 || previous >= records)
            return;
        bool seen = false;
        // One partly visible cell is enough to count the row as seen.
        for (int col = 0; col < cols && !seen; ++col)
            seen = grid->IsVisible(previous, col, false);
        if (!seen)
            return;
    }
    // A row past the end becomes the last one; with no records it becomes -1 and nothing scrolls.
    row = std::min(row, records - 1);
    if (row < 0)
        return;
    const int col = GetLeftColumn();
    // Here the cell must be wholly in view, so a row cut off at the edge is still scrolled.
    if (!grid->IsVisible(row, col, true)) {
        PumpBluetooth();
        ScrollToRowVisible(row, col);
    }
}

// Works out the target in unscrolled pixels and turns it into scroll units at the end. -1 leaves a
// direction as it is, so a row that is merely too low does not move the grid sideways.
void CguvTableView::ScrollToRowVisible(int row, int col)
{
    CguvTableWin* grid = GetGrid();
    if (!grid || row < 0 || row >= grid->GetNumberRows() || col < 0 || col >= grid->GetNumberCols())
        return;
    const wxRect cell = grid->CellToRect(row, col);
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    grid->CalcScrolledPosition(cell.GetLeft(), cell.GetTop(), &left, &top);
    grid->CalcScrolledPosition(cell.GetRight(), cell.GetBottom(), &right, &bottom);
    int cw = 0;
    int ch = 0;
    grid->GetGridWindow()->GetClientSize(&cw, &ch);
    int unitX = 0;
    int unitY = 0;
    grid->GetScrollPixelsPerUnit(&unitX, &unitY);

    int ypos = -1;
    if (top < 0) {
        ypos = cell.GetTop();
    } else if (bottom > ch) {
        // The row ends about two thirds down, so that the rows after it
        // come into view before the next scroll.
        int height = cell.GetHeight();
        ypos = cell.GetTop();
        // Rows above are added while they fit into 0.66 of the window's height. With a window 300
        // high and rows of 20, the limit is about 198: eight rows join the target, making 180, and
        // a ninth would make 200.
        for (int i = row - 1; i >= 0; --i) {
            const int h = grid->GetRowSize(i);
            if (height + h > int(0.66 * ch))
                break;
            height += h;
            ypos -= h;
        }
        // Makes up for the division below, which rounds down and could leave the row's end lower
        // than planned.
        ypos += unitY;
    }
    int xpos = -1;
    // A cell wider than the window cannot be shown whole, so its left edge is lined up.
    if (left < 0 || cell.GetWidth() > cw) {
        xpos = cell.GetLeft();
    } else if (right > cw) {
        int x0 = 0;
        int y0 = 0;
        grid->CalcUnscrolledPosition(0, 0, &x0, &y0);
        // The present offset, plus what sticks out on the right, plus one unit against the
        // rounding down below.
        xpos = x0 + (right - cw) + unitX;
    }
    if (xpos == -1 && ypos == -1)
        return;
    if (xpos != -1 && unitX > 0)
        xpos /= unitX;
    // With 1000 pixels of rows, a unit of 15 and a window 300 high, the furthest position is 67 -
    // 20 = 47 units; that shows 705 to 1005 and so reaches the last row.
    if (ypos != -1 && unitY > 0) {
        ypos /= unitY;
        // No further than the rows reach, whatever room the grid keeps below
        // them for the rows to come.
        ypos = std::min(ypos, std::max((grid->GetRowsHeight() + unitY - 1) / unitY - ch / unitY, 0));
    }
    grid->Scroll(xpos, ypos);
    grid->AdjustScrollbars();
}

// Shows the graph tool's position as a selected row, the record nearest to it. A tool removed or
// dragged clears the selection, and so does an active one when the X channel is neither the
// reading number nor the elapsed time. Otherwise an inactive tool leaves the selection alone.
void CguvTableView::SelectToolRow()
{
    CguvTableWin* grid = GetGrid();
    CdocDoc* doc = GetDocDoc();
    if (!grid || !doc || !IsGridShown())
        return;
    PumpBluetooth();
    const CdocToolState& tool = doc->m_tool.m_now;
    const CdocField* x = doc->m_graph.GetFieldX();
    const bool indexX = x && (x->m_content == CONTENT_READING || x->m_content == CONTENT_ELAPSED_TIME);
    const bool hiding = tool.m_msg == TOOL_MSG_REMOVED || tool.m_msg == TOOL_MSG_DRAGGED;
    if (!hiding && !tool.m_active)
        return;
    if (hiding || !indexX) {
        grid->ClearSelection();
        return;
    }
    const int row = doc->m_tool.FindNearestSample(tool.m_fracX);
    if (row < 0 || row >= grid->GetNumberRows() || grid->GetNumberCols() <= 0)
        return;
    // The keyboard stays where the user left it: the row only shows the
    // read-out, and a key meant for the graph must not reach a cell.
    const int col = GetLeftColumn();
    grid->SelectRow(row, false);
    grid->MakeCellVisible(row, col);
}

void CguvTableView::OnLabelRightClick(wxGridEvent& event)
{
    m_table.RefreshColumns();
    if (!appIsAllowed(FEATURE_CHANNEL_MENU))
        return;
    // The time-and-date column and a label outside the listed columns have no channel, so they
    // open no menu.
    if (m_table.GetColumnField(event.GetCol()))
        ShowChannelOpsMenu(m_table.m_columns[size_t(event.GetCol())]);
}

void CguvTableView::OnLabelLeftClick(wxGridEvent& event)
{
    m_table.RefreshColumns();
    if (!appIsAllowed(FEATURE_CHANNEL_DETAILS))
        return;
    if (m_table.GetColumnField(event.GetCol()))
        ShowChannelDetails(m_table.m_columns[size_t(event.GetCol())]);
}

void CguvTableView::OnCellLeftClick(wxGridEvent& event)
{
    CdocDoc* doc = GetDocDoc();
    if (!doc)
        return;
    const int col = event.GetCol();
    m_table.RefreshColumns();
    // A click beyond the listed columns asks for a new manual channel. Returning without Skip
    // keeps the grid from handling the click as well.
    if (!m_table.IsListedColumn(col)) {
        if (appIsAllowed(FEATURE_ADD_CHANNEL))
            doc->m_data.NewManualField(nullptr);
        return;
    }
    // Without the editing level the click ends here, and the grid's cursor stays where it was.
    if (!appIsAllowed(FEATURE_TABLE_EDIT))
        return;
    const CdocField* field = m_table.GetColumnField(col);
    if (field && guvIsFixedContent(field->m_content)) {
        zxInfoBox(gumGetString(STR_RECORDED_VALUES_READ_ONLY) + "\n\n" + gumGetString(STR_ADD_MANUAL_CHANNEL));
        return;
    }
    // Selection and editing as the grid does them.
    Choose(event.GetRow(), col);
    // The choice has to be made before the grid handles the click, because CanEditCell lets an
    // editor open on the chosen cell alone.
    event.Skip();
}

// Keeps the choice with the cursor when it is moved by other means than a click, such as the arrow
// keys.
void CguvTableView::OnSelectCell(wxGridEvent& event)
{
    if (!m_updating)
        Choose(event.GetRow(), event.GetCol());
    event.Skip();
}

// The columns' read-only state knows nothing of the chosen cell or the user's level, so an editor
// about to open is checked here again.
void CguvTableView::OnEditorShown(wxGridEvent& event)
{
    if (CanEditCell(event.GetRow(), event.GetCol()))
        event.Skip();
    else
        event.Veto();
}

// Remembers the channel's key instead of the column number. A cell without a channel, such as one
// of the time-and-date column, clears the choice.
void CguvTableView::Choose(int row, int col)
{
    m_table.RefreshColumns();
    if (row >= 0 && m_table.GetColumnField(col)) {
        m_chosen = m_table.m_columns[size_t(col)];
        m_chosenRow = row;
    } else {
        m_chosen.Clear();
        m_chosenRow = -1;
    }
}

// Compares channel keys, so the answer follows the channel: chosen in column 3, it is found in
// column 2 once a column to its left is gone, and column 3 no longer matches.
bool CguvTableView::IsChosenCell(int row, int col)
{
    if (m_chosen.IsEmpty() || row != m_chosenRow || row >= m_table.GetNumberRows())
        return false;
    m_table.RefreshColumns();
    return m_table.IsListedColumn(col) && m_table.m_columns[size_t(col)].m_key == m_chosen.m_key;
}

bool CguvTableView::CanEditCell(int row, int col)
{
    if (!appIsAllowed(FEATURE_TABLE_EDIT) || !IsChosenCell(row, col))
        return false;
    const CdocField* field = m_table.GetColumnField(col);
    return field && !guvIsFixedContent(field->m_content);
}

// Closes the open editor and sees that its text reaches the chosen channel. While the cursor is
// still on the chosen cell, the grid stores the text itself. Otherwise TakeTyped takes the text
// out and restores the old one, so the grid stores nothing, and SetChannelValue stores it by key.
void CguvTableView::EndEdit()
{
    CguvTableWin* grid = GetGrid();
    if (!grid || !grid->IsCellEditControlEnabled())
        return;
    const int row = grid->GetGridCursorRow();
    const int col = grid->GetGridCursorCol();
    // The grid stores into its cell by position, which the document's
    // columns and rows may have left already: the edit is the chosen cell's.
    wxString typed;
    bool taken = false;
    if (!IsChosenCell(row, col)) {
        // GetCellEditor hands out a counted reference, which the smart pointer releases.
        const wxGridCellEditorPtr editor(grid->GetCellEditor(row, col));
        if (auto* cell = dynamic_cast<CguvTableCellEditor*>(editor.get()))
            taken = cell->TakeTyped(typed);
    }
    // The editor is closed before the value is stored, so that an update set off by storing it
    // finds no edit open.
    grid->DisableCellEditControl();
    if (taken)
        m_table.SetChannelValue(m_chosen, m_chosenRow, typed);
}

// Moves the grid's cursor to wherever the chosen channel is listed now. When the channel is no
// longer listed, the choice is dropped.
void CguvTableView::PlaceChosenCell()
{
    CguvTableWin* grid = GetGrid();
    if (!grid || m_chosen.IsEmpty())
        return;
    m_table.RefreshColumns();
    int col = 0;
    while (m_table.IsListedColumn(col) && m_table.m_columns[size_t(col)].m_key != m_chosen.m_key)
        ++col;
    if (!m_table.IsListedColumn(col)) {
        m_chosen.Clear();
        m_chosenRow = -1;
        return;
    }
    // A row not stored (yet) keeps the choice for when it is.
    if (m_chosenRow >= grid->GetNumberRows() || col >= grid->GetNumberCols())
        return;
    // Setting the cursor again could close an editor open in this cell.
    if (grid->GetGridCursorRow() == m_chosenRow && grid->GetGridCursorCol() == col)
        return;
    const bool updating = m_updating;
    m_updating = true;
    grid->SetGridCursor(m_chosenRow, col);
    m_updating = updating;
}

void CguvTableView::ShowChannelOpsMenu(CdocFieldKey key)
{
    if (auto* doc = dynamic_cast<CgumDoc*>(GetDocument()))
        doc->ShowChannelOpsMenu(GetWindow(), key);
}

void CguvTableView::ShowChannelDetails(CdocFieldKey key)
{
    if (auto* doc = dynamic_cast<CgumDoc*>(GetDocument()))
        doc->ShowChannelDetails(key, false);
}
