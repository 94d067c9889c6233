#include "app/gumPageMargins.h"

#include "common/gumHelpers.h"
#include "transport/zxMessageBox.h"
#include "views/gucNumberValidator.h"

#include <algorithm>
#include <cmath>
#include <wx/button.h>
#include <wx/paper.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Millimetres the graph needs across and down: its axes, their labels and
// the lines of text above and below take most of it.
constexpr int kGraphRoom = 50;

wxTextCtrl* AddRow(wxWindow* parent, wxFlexGridSizer* grid, const wxString& label, wxString* text)
{
    grid->Add(new wxStaticText(parent, wxID_STATIC, label), 0, wxALIGN_CENTRE_VERTICAL | wxALL, 5);
    auto* field = new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                 CgucNumberValidator(text), "text");
    grid->Add(field, 0, wxEXPAND | wxALL, 5);
    return field;
}

// The paper in millimetres: the one the page set-up chose, else the print
// data's paper, else A4, so the room is checked before any page set-up.
wxSize PaperSize(const wxPageSetupDialogData& data)
{
    wxSize paper = data.GetPaperSize();
    if (paper.x > 0 && paper.y > 0)
        return paper;
    if (wxThePrintPaperDatabase) {
        const wxPrintPaperType* type = wxThePrintPaperDatabase->FindPaperType(data.GetPrintData().GetPaperId());
        if (!type)
            type = wxThePrintPaperDatabase->FindPaperType(wxPAPER_A4);
        if (type)
            return type->GetSize() / 10;
    }
    return wxSize(210, 297);
}

// A margin typed as a number of millimetres, whole millimetres as the page
// set-up keeps them; false for anything else.
bool ReadMargin(const wxString& text, long* margin)
{
    double value = 0.0;
    if (!gumReadTypedNumber(text, &value) || !std::isfinite(value) || value < 0.0)
        return false;
    // Far beyond any paper: the room check refuses it without an overflow.
    *margin = std::lround(std::min(value, 1e6));
    return true;
}

} // namespace

CgumPageMargins::CgumPageMargins(wxWindow* parent, const wxPageSetupDialogData& data) : m_data(data)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    Create(parent, wxID_ANY, _("Page Margins"), wxDefaultPosition, wxDefaultSize,
           wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL, "dialog");
    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1);
    m_left = AddRow(this, grid, _("&Left (mm):"), &m_leftText);
    m_top = AddRow(this, grid, _("&Top (mm):"), &m_topText);
    m_right = AddRow(this, grid, _("&Right (mm):"), &m_rightText);
    m_bottom = AddRow(this, grid, _("&Bottom (mm):"), &m_bottomText);
    main->Add(grid, 1, wxEXPAND | wxALL, 5);
    main->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    SetSizerAndFit(main);
    Centre(wxBOTH);
}

CgumPageMargins::~CgumPageMargins() = default;

bool CgumPageMargins::TransferDataToWindow()
{
    const wxPoint topLeft = m_data.GetMarginTopLeft();
    const wxPoint bottomRight = m_data.GetMarginBottomRight();
    m_leftText.Printf("%d", topLeft.x);
    m_topText.Printf("%d", topLeft.y);
    m_rightText.Printf("%d", bottomRight.x);
    m_bottomText.Printf("%d", bottomRight.y);
    return wxDialog::TransferDataToWindow();
}

bool CgumPageMargins::TransferDataFromWindow()
{
    if (!wxDialog::TransferDataFromWindow())
        return false;
    struct Margin
    {
        const wxString& text;
        wxTextCtrl* field;
        wxString refusal;
        long value;
    };
    Margin margins[] = {
        {m_leftText, m_left, _("Left margin is not valid"), 0},
        {m_topText, m_top, _("Top margin is not valid"), 0},
        {m_rightText, m_right, _("Right margin is not valid"), 0},
        {m_bottomText, m_bottom, _("Bottom margin is not valid"), 0},
    };
    for (Margin& margin : margins) {
        if (!ReadMargin(margin.text, &margin.value)) {
            zxMessageBox(margin.refusal);
            margin.field->SetFocus();
            margin.field->SelectAll();
            return false;
        }
    }
    // The print dialog may still turn the page, so each pair must leave the
    // room on the paper's shorter side.
    const wxSize paper = PaperSize(m_data);
    const long shorter = std::min(paper.x, paper.y);
    const long most = std::max(shorter - kGraphRoom, 0L);
    if (shorter > 0 && (margins[0].value + margins[2].value > most || margins[1].value + margins[3].value > most)) {
        zxMessageBox(wxString::Format(_("These margins leave too little room for the graph.\nLeft and right "
                                        "together, and top and bottom together, may be at most %ld mm."),
                                      most));
        return false;
    }
    m_data.SetMarginTopLeft(wxPoint(int(margins[0].value), int(margins[1].value)));
    m_data.SetMarginBottomRight(wxPoint(int(margins[2].value), int(margins[3].value)));
    return true;
}
