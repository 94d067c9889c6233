/*
 * Edits a channel's cell as plain text on top of the float editor. BeginEdit remembers the cell's
 * text, EndEdit compares the field with it to report a change, and ApplyEdit then writes the field
 * into the table.
 */
#include "views/guvTableCellEditor.h"

#include "common/gumHelpers.h"
#include "views/gucNumberValidator.h"

#include <wx/textctrl.h>

void CguvTableCellEditor::Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler)
{
    // The float editor's own validator rounds the text to the column's
    // places when the field loses the focus.
    wxGridCellTextEditor::Create(parent, id, evtHandler);
    Text()->SetValidator(CgucNumberValidator());
}

bool CguvTableCellEditor::IsAcceptedKey(wxKeyEvent& event)
{
    // Goes past the float editor's own key test to the base class's, then applies the number
    // fields' filter.
    return wxGridCellEditor::IsAcceptedKey(event) && gumTypedNumberTakes(event.GetUnicodeKey());
}

void CguvTableCellEditor::StartingKey(wxKeyEvent& event)
{
    if (gumTypedNumberTakes(event.GetUnicodeKey()))
        wxGridCellTextEditor::StartingKey(event);
    else
        event.Skip();
}

void CguvTableCellEditor::BeginEdit(int row, int col, wxGrid* grid)
{
    m_start = grid->GetTable()->GetValue(row, col);
    DoBeginEdit(m_start);
}

bool CguvTableCellEditor::EndEdit(int, int, const wxGrid*, const wxString&, wxString* newval)
{
    // The texts are compared, not the numbers: "1.50" typed over "1.5" counts as a change.
    const wxString text = Text()->GetValue();
    if (text == m_start)
        return false;
    if (newval)
        *newval = text;
    return true;
}

void CguvTableCellEditor::ApplyEdit(int row, int col, wxGrid* grid)
{
    grid->GetTable()->SetValue(row, col, Text()->GetValue());
}

void CguvTableCellEditor::Reset()
{
    DoReset(m_start);
}

bool CguvTableCellEditor::TakeTyped(wxString& typed)
{
    typed = Text()->GetValue();
    if (typed == m_start)
        return false;
    DoReset(m_start);
    return true;
}
