#pragma once
#include <wx/cmndata.h>
#include <wx/dialog.h>

class wxTextCtrl;

// The page margins in millimetres: GTK has no dialog of its own for them.
class CgumPageMargins : public wxDialog
{
public:
    CgumPageMargins(wxWindow* parent, const wxPageSetupDialogData& data);
    ~CgumPageMargins() override;

    bool TransferDataToWindow() override;
    // Refuses, with a message, a margin that is not a number of
    // millimetres and margins that leave the graph too little room.
    bool TransferDataFromWindow() override;

    // The margins as edited; taken from the fields on OK only.
    wxPageSetupDialogData m_data;
    wxTextCtrl* m_left = nullptr;
    wxTextCtrl* m_top = nullptr;
    wxTextCtrl* m_right = nullptr;
    wxTextCtrl* m_bottom = nullptr;

private:
    wxString m_leftText;
    wxString m_topText;
    wxString m_rightText;
    wxString m_bottomText;
};
