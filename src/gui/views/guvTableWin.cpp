#include "views/guvTableWin.h"

#include "data/grnPalette.h"
#include "views/guvTableCellEditor.h"
#include "views/guvTableCellRenderer.h"
#include "views/guvTableView.h"

#include <algorithm>

wxBEGIN_EVENT_TABLE(CguvTableWin, wxGrid)
    EVT_GRID_LABEL_RIGHT_CLICK(CguvTableWin::OnLabelRightClick)
    EVT_GRID_LABEL_LEFT_CLICK(CguvTableWin::OnLabelLeftClick)
    EVT_GRID_CELL_LEFT_CLICK(CguvTableWin::OnCellLeftClick)
    EVT_GRID_SELECT_CELL(CguvTableWin::OnSelectCell)
    EVT_GRID_EDITOR_SHOWN(CguvTableWin::OnEditorShown)
wxEND_EVENT_TABLE()

CguvTableWin::CguvTableWin(wxWindow* parent)
    : wxGrid(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, "grid")
{
    // An empty table of its own until a view binds the document's, so that
    // the grid paints.
    CreateGrid(0, 0);
    // The float cells of every width and precision take this editor, and
    // show the channel's own text: the places only as far as the value
    // holds them.
    RegisterDataType(wxGRID_VALUE_FLOAT, new CguvTableCellRenderer, new CguvTableCellEditor);
    // The grid's best size grows with its rows; the content panel shares
    // its space out by its own proportions.
    SetMinSize(wxSize(0, 0));
    const CgrnRGB selection = grnGetPaletteEntry(18);
    SetSelectionBackground(wxColour(selection.m_red, selection.m_green, selection.m_blue));
    SetSelectionForeground(wxColour(0, 0, 0));
}

CguvTableWin::~CguvTableWin()
{
    // The column attributes of a table the grid does not own hold the cell
    // editors, whose controls are children of this grid: they must go while
    // the grid is whole.
    if (!m_ownTable && GetTable())
        GetTable()->SetAttrProvider(nullptr);
}

int CguvTableWin::GetCellBestWidth(wxDC& dc, int row, int col)
{
    wxGridCellAttrPtr attr = GetCellAttrPtr(row, col);
    wxGridCellRendererPtr renderer = attr->GetRendererPtr(this, row, col);
    return renderer ? renderer->GetBestSize(*this, *attr, dc, row, col).x : 0;
}

void CguvTableWin::ProcessAppendedRows(wxGridTableMessage& message)
{
    const int before = GetNumberRows();
    // Held as a batch while the grid takes the message, so that it repaints
    // nothing; its scrolled size is set here, as the end of a batch would.
    // The grid hides an open editor at every change of its size, and goes on
    // editing a cell it no longer shows; rows added below move no cell, so
    // the editor stays open with what is being typed.
    const bool editing = m_cellEditCtrlEnabled;
    m_cellEditCtrlEnabled = false;
    ++m_batchCount;
    ProcessTableMessage(message);
    --m_batchCount;
    m_cellEditCtrlEnabled = editing;
    if (GetBatchCount())
        return;
    if (GetRowsHeight() > GetGridWindow()->GetVirtualSize().y) {
        m_extraHeight = std::max(GetGridWindow()->GetClientSize().y, 0);
        CalcDimensions();
    }
    const int after = GetNumberRows();
    if (after <= before || !IsShownOnScreen())
        return;
    const int top = GetRowTop(before);
    const int height = GetRowBottom(after - 1) - top;
    int x = 0;
    int y = 0;
    CalcScrolledPosition(0, top, &x, &y);
    const wxRect labels(0, y, GetGridRowLabelWindow()->GetClientSize().x, height);
    GetGridRowLabelWindow()->Refresh(true, &labels);
    const wxRect cells(0, y, GetGridWindow()->GetClientSize().x, height);
    GetGridWindow()->Refresh(false, &cells);
}

int CguvTableWin::GetRowsHeight() const
{
    return GetNumberRows() > 0 ? GetRowBottom(GetNumberRows() - 1) : 0;
}

void CguvTableWin::ForceRefreshFitted()
{
    m_extraHeight = 0;
    ForceRefresh();
}

bool CguvTableWin::KeyBeginsEdit(wxKeyEvent& event)
{
    if (IsCellEditControlEnabled() || !CanEnableCellControl())
        return false;
    const int row = GetGridCursorRow();
    const int col = GetGridCursorCol();
    if (m_view && !m_view->CanEditCell(row, col))
        return false;
    const wxGridCellEditorPtr editor(GetCellEditor(row, col));
    return editor && editor->IsAcceptedKey(event);
}

void CguvTableWin::OnLabelRightClick(wxGridEvent& event)
{
    if (m_view)
        m_view->OnLabelRightClick(event);
    else
        event.Skip();
}

void CguvTableWin::OnLabelLeftClick(wxGridEvent& event)
{
    if (m_view)
        m_view->OnLabelLeftClick(event);
    else
        event.Skip();
}

void CguvTableWin::OnCellLeftClick(wxGridEvent& event)
{
    if (m_view)
        m_view->OnCellLeftClick(event);
    else
        event.Skip();
}

void CguvTableWin::OnSelectCell(wxGridEvent& event)
{
    if (m_view)
        m_view->OnSelectCell(event);
    else
        event.Skip();
}

void CguvTableWin::OnEditorShown(wxGridEvent& event)
{
    if (m_view)
        m_view->OnEditorShown(event);
    else
        event.Skip();
}
