/*
 * Lets the user define a linear scale for a channel by saying what two of its present values
 * become. Choosing a channel makes LoadChannel propose its name, units and range ends as texts,
 * which validators carry to and from the controls. GetGainOffset turns the four point texts into a
 * gain and an offset, or explains in a message why it can't. OnOk uses that calculation only as a
 * test and drops the numbers; the dialog keeps the points, so the gain and offset are obtained by
 * calling GetGainOffset again.
 */
#include "dialogs/gudCustomScale.h"

#include "common/gumHelpers.h"
#include "app/gumApp.h"
#include "app/gumWindowHelpers.h"
#include "data/docField.h"
#include "dialogs/gudFitPickers.h"
#include "transport/zxMessageBox.h"
#include "views/gucChannel.h"
#include "views/gucNumberValidator.h"

#include <utility>
#include <wx/button.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>
#include <wx/valtext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CgudCustomScale, wxDialog);

wxBEGIN_EVENT_TABLE(CgudCustomScale, wxDialog)
    EVT_COMBOBOX(ID_CUSTOM_SCALE_CHANNEL, CgudCustomScale::OnChannel)
    EVT_TEXT(ID_CUSTOM_SCALE_UNITS, CgudCustomScale::OnUnits)
    EVT_BUTTON(wxID_OK, CgudCustomScale::OnOk)
    EVT_BUTTON(wxID_HELP, CgudCustomScale::OnHelp)
    EVT_UPDATE_UI(wxID_OK, CgudCustomScale::OnOkUpdate)
wxEND_EVENT_TABLE()

CgudCustomScale::CgudCustomScale(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                                 const wxSize& size, long style)
{
    Create(parent, id, title, position, size, style);
}

CgudCustomScale::~CgudCustomScale() = default;

bool CgudCustomScale::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                             const wxSize& size, long style)
{
    // Command events from the controls stop at this dialog and do not travel on to the parent
    // window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, title, position, size, style, "dialog");
    CreateControls();
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void CgudCustomScale::CreateControls()
{
    auto* main = new wxBoxSizer(wxVERTICAL);
    SetSizer(main);
    auto label = [this](const wxString& text) {
        return new wxStaticText(this, wxID_STATIC, text, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    };
    auto text = [this](int id, const wxValidator& validator) {
        return new wxTextCtrl(this, id, wxString(), wxDefaultPosition, wxDefaultSize, 0, validator, "text");
    };
    // The unit labels get their texts from their strings at the first transfer.
    auto unitLabel = [this](wxString* bound) {
        // Two labels can share one bound string, so both points show the same unit after a
        // transfer.
        auto* label = new wxStaticText(this, wxID_STATIC, _("Static text"), wxDefaultPosition, wxDefaultSize, 0,
                                       "staticText");
        label->SetValidator(wxGenericValidator(bound));
        return label;
    };
    main->Add(label(_("Create a custom scale by providing two calibration points")), 0,
              wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* grid = new wxGridBagSizer(0, 0);
    main->Add(grid, 0, wxEXPAND | wxALL, 5);
    grid->Add(label(_("Channel")), wxGBPosition(0, 0), wxDefaultSpan, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_channelCtrl = new CgucChannel(this, ID_CUSTOM_SCALE_CHANNEL, wxString(), wxDefaultPosition, wxDefaultSize,
                                    wxArrayString(), wxCB_READONLY);
    grid->Add(m_channelCtrl, wxGBPosition(0, 1), wxGBSpan(1, 3), wxEXPAND | wxALL, 5);
    grid->Add(new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"),
              wxGBPosition(1, 0), wxGBSpan(1, 4), wxEXPAND | wxALL, 5);
    grid->Add(label(_("New name")), wxGBPosition(2, 0), wxDefaultSpan, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(text(ID_CUSTOM_SCALE_NAME, wxTextValidator(wxFILTER_NONE, &m_newName)), wxGBPosition(2, 1),
              wxGBSpan(1, 3), wxEXPAND | wxALL, 5);
    grid->Add(label(_("New units")), wxGBPosition(3, 0), wxDefaultSpan, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // This control is kept in a member because OnUnits reads it directly, outside the validators.
    m_unitsCtrl = text(ID_CUSTOM_SCALE_UNITS, wxTextValidator(wxFILTER_NONE, &m_newUnits));
    grid->Add(m_unitsCtrl, wxGBPosition(3, 1), wxGBSpan(1, 3), wxEXPAND | wxALL, 5);
    grid->AddGrowableCol(1);

    auto point = [&](const wxString& title, wxTextCtrl* present, wxStaticText* presentUnits, wxTextCtrl* becomes,
                     wxStaticText* newUnits) {
        auto* box = new wxStaticBoxSizer(
            new wxStaticBox(this, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, 0, "groupBox"), wxVERTICAL);
        main->Add(box, 0, wxEXPAND | wxALL, 5);
        auto* rows = new wxFlexGridSizer(2, 3, 0, 0);
        box->Add(rows, 1, wxEXPAND);
        // The grid fills its cells row by row, three to a row. This blank takes the first cell, so
        // that the present value stands above the new one in the second column.
        rows->Add(label(" "), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        rows->Add(present, 1, wxEXPAND | wxALL, 5);
        rows->Add(presentUnits, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        rows->Add(label(_("becomes")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        rows->Add(becomes, 1, wxEXPAND | wxALL, 5);
        rows->Add(newUnits, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        rows->AddGrowableRow(0);
        rows->AddGrowableRow(1);
        rows->AddGrowableCol(1);
        rows->AddGrowableCol(2);
    };
    // Tab order follows the order of creation, so the present and new values of point 1 are made
    // before those of point 2.
    m_present1Ctrl = text(ID_CUSTOM_SCALE_PRESENT_1, CgucNumberValidator(&m_present1));
    m_present1Label = unitLabel(&m_presentUnits);
    m_new1Ctrl = text(ID_CUSTOM_SCALE_NEW_1, CgucNumberValidator(&m_new1));
    m_new1Label = unitLabel(&m_newUnitsLabel);
    point(_("Point 1"), m_present1Ctrl, m_present1Label, m_new1Ctrl, m_new1Label);
    m_present2Ctrl = text(ID_CUSTOM_SCALE_PRESENT_2, CgucNumberValidator(&m_present2));
    m_present2Label = unitLabel(&m_presentUnits);
    m_new2Ctrl = text(ID_CUSTOM_SCALE_NEW_2, CgucNumberValidator(&m_new2));
    m_new2Label = unitLabel(&m_newUnitsLabel);
    point(_("Point 2"), m_present2Ctrl, m_present2Label, m_new2Ctrl, m_new2Label);

    auto* buttons = new wxStdDialogButtonSizer;
    for (const auto& [id, caption] : {std::pair<int, wxString>(wxID_OK, _("&OK")), {wxID_CANCEL, _("&Cancel")},
                                      {wxID_HELP, _("&Help")}})
        buttons->AddButton(
            new wxButton(this, id, caption, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button"));
    gumRealizeButtonRow(buttons);
    main->Add(buttons, 0, wxEXPAND | wxALL, 5);
}

// The new texts reach the controls with the next TransferDataToWindow, which wxDialog runs when it
// initialises.
void CgudCustomScale::SetChannel(CdocField* field)
{
    m_channelCtrl->SelectChannel(field);
    LoadChannel(field);
}

// Proposes the ends of the channel's range as the two points, the maximum as point 1 and the
// minimum as point 2. The new values start equal to the present ones, so if the user changes
// nothing and the ends differ, the result is a gain of 1 and an offset of 0. Without a channel the
// texts are emptied.
void CgudCustomScale::LoadChannel(CdocField* field)
{
    if (!field) {
        for (wxString* text : {&m_present1, &m_present2, &m_presentUnits, &m_newName, &m_new1, &m_new2,
                               &m_newUnitsLabel, &m_newUnits})
            text->clear();
        return;
    }
    m_newName = field->m_name;
    m_newUnits = m_newUnitsLabel = m_presentUnits = field->m_unit;
    // Each end is looked up separately: first the channel's own m_cal, then m_def, and if that is
    // unset too, 100 for the maximum and 0 for the minimum.
    CxhwMinMax range = field->m_cal;
    if (!range.IsMaxSet())
        range.m_max = field->m_def.m_max;
    if (!range.IsMinSet())
        range.m_min = field->m_def.m_min;
    if (!range.IsMaxSet())
        range.m_max = 100.0f;
    if (!range.IsMinSet())
        range.m_min = 0.0f;
    // Ends from different sources can come out reversed: a maximum of 5 from m_cal with a minimum
    // of 20 from m_def is swapped, so point 1 proposes 20 and point 2 proposes 5.
    if (range.m_max < range.m_min)
        std::swap(range.m_max, range.m_min);
    m_present1 = m_new1 = field->GetValueText(-1, range.m_max);
    m_present2 = m_new2 = field->GetValueText(-1, range.m_min);
}

// Solves new = present * gain + offset for the two points. If 100 becomes 212 and 0 becomes 32,
// the gain is (32 - 212) / (0 - 100) = 1.8 and the offset is 212 - 100 * 1.8 = 32. It works on the
// member texts, so TransferDataFromWindow must have run since the last edit.
bool CgudCustomScale::GetGainOffset(double& gain, double& offset)
{
    double p1 = 0.0;
    double p2 = 0.0;
    double n1 = 0.0;
    double n2 = 0.0;
    // The texts are checked in this order and the first bad one ends the check, so the user sees
    // one message at a time. The messages are plain literals here and are translated only when
    // shown.
    const struct
    {
        const wxString& text;
        double* value;
        const char* message;
    } checks[] = {
        {m_present1, &p1, "Point 1 current value is not valid"},
        {m_present2, &p2, "Point 2 current value is not valid"},
        {m_new1, &n1, "Point 1 new value is not valid"},
        {m_new2, &n2, "Point 2 new value is not valid"},
    };
    for (const auto& check : checks) {
        if (!gumReadTypedNumber(check.text, check.value)) {
            zxMessageBox(wxGetTranslation(check.message));
            return false;
        }
    }
    // Equal present values would make the division below a division by zero.
    if (p2 - p1 == 0.0) {
        zxMessageBox(_("Point 1 and Point 2 current values must be different"));
        return false;
    }
    // Equal new values would give a gain of 0, which maps every reading to the same number.
    if (n2 - n1 == 0.0) {
        zxMessageBox(_("Point 1 and Point 2 new values must be different"));
        return false;
    }
    // The channel keeps its values, gain and offset in single precision: a
    // scale beyond it would turn every value into no value, and a gain that
    // rounds to zero there would make them all one.
    const wxString outOfRange = _("These points give a scale too large or too small for the channel's values");
    const double g = (n2 - n1) / (p2 - p1);
    // The test on the narrowed gain catches what is not zero as a double: new values 1e-30 apart
    // over present values 1e20 apart give 1e-50, which a float can only hold as 0.
    if (!gumFitsFloat(g) || float(g) == 0.0f) {
        zxMessageBox(outOfRange);
        return false;
    }
    // The points as typed: the offset from the same exact gain.
    const double o = n1 - p1 * g;
    // A gain that fits does not ensure an offset that does: a gain of 1e30 with a present value of
    // 1e10 gives an offset near -1e40, beyond the float range.
    if (!gumFitsFloat(o)) {
        zxMessageBox(outOfRange);
        return false;
    }
    // Nor may it take a value of the channel beyond.
    const CdocField* field = m_channelCtrl->GetSelectedChannel();
    if (field && !field->CanApplyGainOffset(g, o)) {
        zxMessageBox(outOfRange);
        return false;
    }
    // The results are written only after the last check, so the caller's variables keep their
    // values when the function returns false.
    gain = g;
    offset = o;
    return true;
}

void CgudCustomScale::OnOk(wxCommandEvent& event)
{
    double gain = 1.0;
    double offset = 0.0;
    // The transfer has to come before GetGainOffset, which reads the members it fills. If a step
    // fails the dialog stays open, so the user can correct the points.
    if (Validate() && TransferDataFromWindow() && GetGainOffset(gain, offset))
        EndModal(wxID_OK);
}

void CgudCustomScale::OnOkUpdate(wxUpdateUIEvent& event)
{
    // With no channel selected there is nothing to scale, so OK stays disabled.
    event.Enable(m_channelCtrl->GetSelectedChannel() != nullptr);
}

void CgudCustomScale::OnChannel(wxCommandEvent& event)
{
    TransferDataFromWindow();
    CdocField* field = m_channelCtrl->GetSelectedChannel();
    m_channelCtrl->SelectChannel(field);
    // This replaces the name, units and points typed for the previous channel.
    LoadChannel(field);
    // Writing the units box sends a text event, so OnUnits runs during this transfer; it finds the
    // units that LoadChannel has just set.
    TransferDataToWindow();
    gudFitPickers(*this);
}

void CgudCustomScale::OnUnits(wxCommandEvent& event)
{
    // Only the units are read, so the texts in the other boxes are left to the next full transfer.
    m_newUnits = m_newUnitsLabel = m_unitsCtrl->GetValue();
    m_new1Label->SetLabel(m_newUnitsLabel);
    m_new2Label->SetLabel(m_newUnitsLabel);
    m_present1Label->SetLabel(m_presentUnits);
    m_present2Label->SetLabel(m_presentUnits);
    // The unit labels may have changed width, so the controls are placed again and the dialog is
    // resized to fit them.
    Layout();
    Fit();
}

void CgudCustomScale::OnHelp(wxCommandEvent& event)
{
    wxGetApp().ShowHelp(wxGetTranslation("CustomScale.htm"), this);
}
