#pragma once
#include <wx/grid.h>

// The editor of a typed channel's cell. It starts from the cell's text, so
// an empty cell opens empty, and hands the table the text as typed, which
// stores a number or, for any other text, no value. A text left as it
// opened (Escape puts it back) stores nothing. Typing is not held to the
// column's decimal places: the value keeps what was typed. Keys, the one
// that opens the editor too, follow the number fields' filter.
class CguvTableCellEditor : public wxGridCellFloatEditor
{
public:
    CguvTableCellEditor() = default;
    CguvTableCellEditor(const CguvTableCellEditor& other) = default;

    void Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler) override;
    bool IsAcceptedKey(wxKeyEvent& event) override;
    void StartingKey(wxKeyEvent& event) override;
    void BeginEdit(int row, int col, wxGrid* grid) override;
    bool EndEdit(int row, int col, const wxGrid* grid, const wxString& oldval, wxString* newval) override;
    void ApplyEdit(int row, int col, wxGrid* grid) override;
    void Reset() override;
    wxGridCellEditor* Clone() const override { return new CguvTableCellEditor(*this); }
    // Takes the text typed, when it differs from the cell's, and puts the
    // cell's back, so that the grid's own end of the edit stores nothing.
    bool TakeTyped(wxString& typed);

private:
    // The cell's text when the editor opened.
    wxString m_start;
};
