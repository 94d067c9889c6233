#pragma once
#include <wx/odcombo.h>

// A read-only owner-drawn drop-down whose closed face shows its selection
// cut in the middle when the face is too narrow for it
// (gucDrawPickerSelection). While the selection is cut, the whole text is
// the tool tip. The tip follows whatever changes the cut, the selection (by
// the program or the user), the width and the items, so it is right before
// the picker is ever drawn. Escape with the list open closes the list alone.
class CgucCutPicker : public wxOwnerDrawnComboBox
{
public:
    void Select(int n) override;
    void SetString(unsigned int n, const wxString& text) override;

    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;

protected:
    void OnResize() override;
    void DoSetValue(const wxString& value, int flags) override;
    int DoInsertItems(const wxArrayStringsAdapter& items, unsigned int pos, void** clientData,
                      wxClientDataType type) override;
    void DoClear() override;
    void DoDeleteOneItem(unsigned int n) override;

private:
    void UpdateToolTip();
    void OnChosen(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);

    wxDECLARE_ABSTRACT_CLASS(CgucCutPicker);
    wxDECLARE_EVENT_TABLE();
};
