/*
 * Serves the grid from the document's channels and keeps the grid's idea of its size in step with
 * them. RefreshColumns turns the shown channels into m_columns, so the functions that read or
 * write a cell by its column rebuild that list first. Size changes go the other way: SyncSize and
 * OnTableMessage update m_knownRows and m_knownCols, then send the grid a message through Notify.
 * Typed text reaches the document through StoreTyped, whether its cell was found by position or by
 * channel key.
 */
#include "views/guvTableGridTable.h"

#include "common/gumHelpers.h"
#include "document/appOptions.h"
#include "document/docDoc.h"
#include "devices/manager/xhwBoxes.h"
#include "views/guvTableView.h"
#include "views/guvTableWin.h"

#include <algorithm>
#include <wx/dcclient.h>
#include <wx/intl.h>

wxIMPLEMENT_DYNAMIC_CLASS(CguvTableGridTable, wxGridTableBase);

namespace {

// The pixels a row label's frame takes from its text's width.
constexpr int kLabelBorder = 6;

void PumpBluetooth()
{
    if (CxhwBoxes* boxes = xhwGetBoxes())
        boxes->PumpBluetooth();
}

} // namespace

bool guvIsFixedContent(int content)
{
    switch (content) {
    case CONTENT_READING:
    case CONTENT_ELAPSED_TIME:
    case CONTENT_SENSOR:
    case CONTENT_STORED_SENSOR:
    case CONTENT_TIMING:
    case CONTENT_STORED_TIMING:
        return true;
    default:
        return false;
    }
}

CguvTableGridTable::CguvTableGridTable(CguvTableView* owner) : m_owner(owner) {}

CguvTableGridTable::~CguvTableGridTable()
{
    // A grid that outlives its view must not read a table that is gone.
    wxGrid* grid = GetView();
    // Does nothing when the grid has been given another table since.
    if (grid && grid->GetTable() == this) {
        grid->SetTable(nullptr, false);
        grid->CreateGrid(0, 0);
    }
}

CdocDoc* CguvTableGridTable::GetDocDoc() const
{
    return m_owner ? m_owner->GetDocDoc() : nullptr;
}

void CguvTableGridTable::RefreshColumns()
{
    // Entries past m_count keep their old keys; IsListedColumn keeps them out of use.
    m_count = 0;
    CdocDoc* doc = GetDocDoc();
    if (!doc)
        return;
    const CdocFieldV& fields = doc->m_data.m_fields;
    CdocFieldKey time;
    // Elapsed time wins over the reading number. When an elapsed time channel exists but is
    // hidden, the reading number is not tried in its place.
    if ((fields.FindContent(time, 0, CONTENT_ELAPSED_TIME) || fields.FindContent(time, 0, CONTENT_READING)) &&
        time.m_field->m_show)
        m_columns[size_t(m_count++)] = time;
    if (doc->CanShowTableTimeAndDate())
        m_columns[size_t(m_count++)] = CdocFieldKey();
    // With the time channel and the time-and-date column listed, 19 of the 21 places are left;
    // shown channels beyond them get no column.
    for (int n = 0; n < fields.GetCount() && m_count < TABLE_MAX_COLUMNS; ++n) {
        CdocField* field = fields.GetAt(n);
        if (field->m_content == CONTENT_READING || field->m_content == CONTENT_ELAPSED_TIME || !field->m_show)
            continue;
        m_columns[size_t(m_count++)] = CdocFieldKey(field->m_key, n, field);
    }
}

CdocField* CguvTableGridTable::GetColumnField(int col)
{
    // The channel is looked up by its key instead of taken from the stored m_field pointer, which
    // may be out of date once the channels have changed.
    if (!IsListedColumn(col) || m_columns[size_t(col)].IsEmpty())
        return nullptr;
    CdocDoc* doc = GetDocDoc();
    return doc ? doc->m_data.m_fields.Find(m_columns[size_t(col)]) : nullptr;
}

int CguvTableGridTable::GetNumberRows()
{
    CdocDoc* doc = GetDocDoc();
    return doc ? std::clamp(doc->m_data.m_records, 0, DOC_MAX_SAMPLES) : 0;
}

int CguvTableGridTable::GetNumberCols()
{
    RefreshColumns();
    return m_count;
}

wxString CguvTableGridTable::GetValue(int row, int col)
{
    m_text.clear();
    RefreshColumns();
    CdocDoc* doc = GetDocDoc();
    if (!doc || row < 0 || row >= GetNumberRows() || !IsListedColumn(col))
        return m_text;
    if (m_columns[size_t(col)].IsEmpty())
        doc->GetSampleTimeAndDate(m_text, row);
    else if (const CdocField* field = GetColumnField(col))
        m_text = field->GetDisplayText(-1, field->m_samples[row]);
    return m_text;
}

void CguvTableGridTable::SetValue(int row, int col, const wxString& value)
{
    RefreshColumns();
    CdocDoc* doc = GetDocDoc();
    if (!doc || row < 0 || row >= GetNumberRows())
        return;
    if (CdocField* field = GetColumnField(col))
        StoreTyped(*doc, *field, row, value);
}

// The path CguvTableView::EndEdit takes when the columns or rows have moved under an open editor.
void CguvTableGridTable::SetChannelValue(CdocFieldKey key, int row, const wxString& value)
{
    CdocDoc* doc = GetDocDoc();
    if (!doc || key.IsEmpty() || row < 0 || row >= GetNumberRows())
        return;
    if (CdocField* field = doc->m_data.m_fields.Find(key))
        StoreTyped(*doc, *field, row, value);
}

void CguvTableGridTable::StoreTyped(CdocDoc& doc, CdocField& field, int row, const wxString& value)
{
    // Whatever opened the editor, the level and a recorded channel's
    // readings refuse what was typed.
    if (!appIsAllowed(FEATURE_TABLE_EDIT) || guvIsFixedContent(field.m_content))
        return;
    double number = 0.0;
    if (!gumReadTypedNumber(value, &number))
        number = DOC_NO_VALUE;
    doc.StoreTypedValue(field, row, float(number));
}

wxString CguvTableGridTable::GetRowLabelValue(int row)
{
    CdocDoc* doc = GetDocDoc();
    // The row is checked before it indexes m_marks; one past the records gets its plain number.
    if (doc && row >= 0 && row < std::min(doc->m_data.m_records, DOC_MAX_SAMPLES) && doc->m_data.m_marks[size_t(row)])
        return wxString::Format("> %d", row + 1);
    return wxString::Format("%d", row + 1);
}

wxString CguvTableGridTable::GetColLabelValue(int col)
{
    RefreshColumns();
    if (!IsListedColumn(col))
        return wxGridTableBase::GetColLabelValue(col);
    if (m_columns[size_t(col)].IsEmpty())
        return _("Time and Date");
    const CdocField* field = GetColumnField(col);
    return field ? field->GetNameUnitsTwoLines() : wxString();
}

// For insertions and deletions a is the position and b the count; for appended rows a alone
// carries the count.
void CguvTableGridTable::Notify(int id, int a, int b)
{
    wxGrid* grid = GetView();
    if (!grid)
        return;
    PumpBluetooth();
    wxGridTableMessage message(this, id, a, b);
    auto* table = dynamic_cast<CguvTableWin*>(grid);
    if (table && id == wxGRIDTABLE_NOTIFY_ROWS_APPENDED) {
        // Rows added below move no cell: what is being typed stays open.
        table->ProcessAppendedRows(message);
        return;
    }
    EndEdit();
    grid->ProcessTableMessage(message);
}

void CguvTableGridTable::EndEdit()
{
    // The view goes first because it can send the typed text to the chosen channel. What follows
    // closes an editor that is still open, as when the table has no owner.
    if (m_owner)
        m_owner->EndEdit();
    // The grid would go on editing a cell that it no longer has.
    wxGrid* grid = GetView();
    if (grid && grid->IsCellEditControlEnabled())
        grid->DisableCellEditControl();
}

void CguvTableGridTable::Clear()
{
    if (GetView()) {
        // The messages carry the known counts, so these are zeroed after the grid has been told.
        if (m_knownRows > 0)
            Notify(wxGRIDTABLE_NOTIFY_ROWS_DELETED, 0, m_knownRows);
        if (m_knownCols > 0)
            Notify(wxGRIDTABLE_NOTIFY_COLS_DELETED, 0, m_knownCols);
    }
    m_knownRows = 0;
    m_knownCols = 0;
}

// Sets the baseline from which SyncSize works out its differences. It belongs right after
// SetTable, or the grid would be told again of rows it has already counted.
void CguvTableGridTable::OnAttached()
{
    wxGrid* grid = GetView();
    m_knownRows = grid ? grid->GetNumberRows() : 0;
    m_knownCols = grid ? grid->GetNumberCols() : 0;
}

bool CguvTableGridTable::SyncSize()
{
    const int rows = GetNumberRows();
    const int cols = GetNumberCols();
    const int rowsWere = m_knownRows;
    const int colsWere = m_knownCols;
    // Stored before a message goes out, so that a nested call, should ending an edit cause one,
    // finds no difference and does not report the same rows twice.
    m_knownRows = rows;
    m_knownCols = cols;
    if (rows == rowsWere && cols == colsWere)
        return false;
    if (!GetView())
        return true;
    // The change is reported at position 0 wherever it happened: the cells are read from the
    // document, so the count is what matters. Going from 10 known rows to 13 sends an insertion of
    // 3 at 0.
    if (rows > rowsWere)
        Notify(wxGRIDTABLE_NOTIFY_ROWS_INSERTED, 0, rows - rowsWere);
    else if (rows < rowsWere)
        Notify(wxGRIDTABLE_NOTIFY_ROWS_DELETED, 0, rowsWere - rows);
    if (cols > colsWere)
        Notify(wxGRIDTABLE_NOTIFY_COLS_INSERTED, 0, cols - colsWere);
    else if (cols < colsWere)
        Notify(wxGRIDTABLE_NOTIFY_COLS_DELETED, 0, colsWere - cols);
    return true;
}

void CguvTableGridTable::OnTableMessage(const CdocTableMessage& message)
{
    // The grid never hears of rows that the store does not hold, nor of
    // more rows gone than it knows.
    int id = message.m_id;
    int a = message.m_int1;
    int b = message.m_int2;
    // Records the grid has not been told of. With 12 records and 10 known rows, an append of 5 is
    // cut to 2.
    const int room = std::max(GetNumberRows() - m_knownRows, 0);
    switch (id) {
    case wxGRIDTABLE_NOTIFY_ROWS_INSERTED:
        a = std::clamp(a, 0, m_knownRows);
        b = std::clamp(b, 0, room);
        m_knownRows += b;
        break;
    case wxGRIDTABLE_NOTIFY_ROWS_APPENDED:
        a = std::clamp(a, 0, room);
        m_knownRows += a;
        break;
    case wxGRIDTABLE_NOTIFY_ROWS_DELETED:
        a = std::clamp(a, 0, m_knownRows);
        b = std::clamp(b, 0, m_knownRows - a);
        m_knownRows -= b;
        break;
    default:
        return;
    }
    const bool changes = id == wxGRIDTABLE_NOTIFY_ROWS_APPENDED ? a > 0 : b > 0;
    if (changes && GetView() && GetView()->GetTable())
        Notify(id, a, b);
    PumpBluetooth();
}

// Works on the columns the grid already knows, so a size change has to reach the grid before this
// is called.
void CguvTableGridTable::SetupColumns(int first, int count)
{
    wxGrid* grid = GetView();
    if (!grid)
        return;
    grid->SetRowLabelAlignment(wxALIGN_RIGHT, wxALIGN_CENTRE);
    grid->SetColLabelAlignment(wxALIGN_RIGHT, wxALIGN_CENTRE);
    {
        wxClientDC dc(grid);
        dc.SetFont(grid->GetLabelFont());
        // With room for the border the toolkit draws inside each label.
        grid->SetRowLabelSize(dc.GetTextExtent("> 88888").x + kLabelBorder);
    }
    if (count == 0)
        return;

    // The editor open belongs to the attributes about to be replaced.
    EndEdit();
    RefreshColumns();
    const int cols = grid->GetNumberCols();
    first = std::max(first, 0);
    // With 4 columns, first 2 and count 3 give last 4, so columns 2 and 3 are set up.
    const int last = count < 0 ? cols : std::min(cols, first + count);
    for (int col = first; col < last; ++col) {
        auto* attr = new wxGridCellAttr;
        if (const CdocField* field = GetColumnField(col)) {
            // The places are the editor's; the renderer draws the cell's own
            // text, which shows no more of them than the value holds.
            const wxString type = wxString::Format("double:8,%d", std::clamp(field->m_places, 0, 20));
            // For 2 places the type is "double:8,2": the grid picks the renderer and editor
            // registered for "double" and gives them the rest as parameters.
            attr->SetRenderer(grid->GetDefaultRendererForType(type));
            attr->SetEditor(grid->GetDefaultEditorForType(type));
            attr->SetReadOnly(guvIsFixedContent(field->m_content));
            attr->SetTextColour(field->m_colour.IsOk()
                                    ? wxColour(field->m_colour.Red(), field->m_colour.Green(), field->m_colour.Blue())
                                    : *wxBLACK);
        } else {
            attr->SetRenderer(grid->GetDefaultRendererForType(wxGRID_VALUE_STRING));
            attr->SetEditor(grid->GetDefaultEditorForType(wxGRID_VALUE_STRING));
            attr->SetReadOnly(true);
            attr->SetTextColour(*wxBLACK);
        }
        // The grid takes over the reference to attr, so it is not released here.
        grid->SetColAttr(col, attr);
        PumpBluetooth();
    }
    grid->SetColLabelSize(wxGRID_AUTOSIZE);

    // Measuring each cell gets slow as the table grows. 20 rows by 5 columns make 100 cells and go
    // to the toolkit; 30 by 4 make 120 and go to the view's AutoSizeColumn, which measures a few
    // rows per column. The batch holds back repainting until the widths are set.
    if (m_owner && long(GetNumberRows()) * long(cols) > 100) {
        grid->BeginBatch();
        for (int col = first; col < last; ++col)
            m_owner->AutoSizeColumn(col);
        grid->EndBatch();
    } else {
        // False keeps the fitted widths from becoming minimal widths, so a column can shrink
        // later. This fits the whole grid, not just the columns from first to last.
        grid->AutoSizeColumns(false);
    }
}
