#include "views/gucCutPicker.h"

#include "views/gucChannel.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

wxIMPLEMENT_ABSTRACT_CLASS(CgucCutPicker, wxOwnerDrawnComboBox);

wxBEGIN_EVENT_TABLE(CgucCutPicker, wxOwnerDrawnComboBox)
    EVT_COMBOBOX(wxID_ANY, CgucCutPicker::OnChosen)
    EVT_CHAR_HOOK(CgucCutPicker::OnCharHook)
wxEND_EVENT_TABLE()

void CgucCutPicker::Select(int n)
{
    wxOwnerDrawnComboBox::Select(n);
    UpdateToolTip();
}

void CgucCutPicker::SetString(unsigned int n, const wxString& text)
{
    wxOwnerDrawnComboBox::SetString(n, text);
    UpdateToolTip();
}

void CgucCutPicker::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const
{
    if (flags & wxODCB_PAINTING_CONTROL)
        gucDrawPickerSelection(*this, dc, rect, item);
    else
        wxOwnerDrawnComboBox::OnDrawItem(dc, rect, item, flags);
}

void CgucCutPicker::OnResize()
{
    // The toolkit lays out the face's text area here.
    wxOwnerDrawnComboBox::OnResize();
    UpdateToolTip();
}

void CgucCutPicker::DoSetValue(const wxString& value, int flags)
{
    // A text set as the value selects its item.
    wxOwnerDrawnComboBox::DoSetValue(value, flags);
    UpdateToolTip();
}

int CgucCutPicker::DoInsertItems(const wxArrayStringsAdapter& items, unsigned int pos, void** clientData,
                                 wxClientDataType type)
{
    const int last = wxOwnerDrawnComboBox::DoInsertItems(items, pos, clientData, type);
    UpdateToolTip();
    return last;
}

void CgucCutPicker::DoClear()
{
    wxOwnerDrawnComboBox::DoClear();
    UpdateToolTip();
}

void CgucCutPicker::DoDeleteOneItem(unsigned int n)
{
    wxOwnerDrawnComboBox::DoDeleteOneItem(n);
    UpdateToolTip();
}

void CgucCutPicker::OnChosen(wxCommandEvent& event)
{
    // A choice of the user's, in the open list or with the arrow keys on
    // the closed picker.
    event.Skip();
    UpdateToolTip();
}

void CgucCutPicker::OnCharHook(wxKeyEvent& event)
{
    // The open list has the keyboard, and its keys' hook goes on up to the
    // dialog before the list sees them: the dialog would take Escape as
    // Cancel, list and all.
    if (event.GetKeyCode() == WXK_ESCAPE && IsPopupShown()) {
        Dismiss();
        return;
    }
    event.Skip();
}

void CgucCutPicker::UpdateToolTip()
{
    wxString tip;
    const int item = GetSelection();
    // A picker with a text field of its own shows its text uncut.
    if (item >= 0 && item < int(GetCount()) && !GetTextCtrl()) {
        const wxString whole = GetString(unsigned(item));
        // Measured in the font the face is drawn in, as the drawing measures.
        wxBitmap bitmap(1, 1);
        wxMemoryDC dc(bitmap);
        dc.SetFont(GetFont());
        if (gucPickerShownText(*this, dc, whole, GetTextRect().width) != whole)
            tip = whole;
    }
    if (GetToolTipText() == tip)
        return;
    if (tip.empty())
        UnsetToolTip();
    else
        SetToolTip(tip);
}
