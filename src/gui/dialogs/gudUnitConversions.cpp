/*
 * Lets the user pick a channel and a unit conversion, or type a gain and an offset, and checks
 * that the channel can take the result. A choice runs OnChoice, which refills the conversion list
 * and has ShowConversion write the gain, offset and formula texts. OK runs GetGainOffset, which
 * parses those texts, swaps untouched table values for more exact ones through TableMap and tests
 * them against the channel. The dialog changes no channel itself; it ends with wxID_OK once the
 * values pass.
 */
#include "dialogs/gudUnitConversions.h"

#include "common/gumHelpers.h"
#include "common/gumResCore.h"
#include "common/gumStringIds.h"
#include "app/gumApp.h"
#include "app/gumWindowHelpers.h"
#include "data/docConversion.h"
#include "data/docField.h"
#include "dialogs/gucConversion.h"
#include "dialogs/gudFitPickers.h"
#include "devices/sensors/xhwSenCalib.h"
#include "devices/sensors/xhwSenFile.h"
#include "transport/zxMessageBox.h"
#include "views/gucChannel.h"
#include "views/gucNumberValidator.h"

#include <algorithm>
#include <cmath>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

namespace {

// The fields are filled and later compared through this one format, so equal text means that a
// table value was left as shown.
wxString FormatG(double value)
{
    wxString text;
    gumFormatDouble(text, value);
    return text;
}

// The significant figures of a value's shortest text.
int FiguresOf(float v)
{
    const wxString text = FormatG(v);
    int figures = 0;
    bool leading = true;
    for (const wxUniChar c : text) {
        // Digits of an exponent give the size, not the precision, so counting ends here.
        if (c == 'e' || c == 'E')
            break;
        // Skips signs, the decimal point and zeros before the first other digit. So 0.555556 has 6
        // figures, 1.8 has 2, 100 has 3 and a plain 0 has none.
        if (c < '0' || c > '9' || (leading && c == '0'))
            continue;
        leading = false;
        ++figures;
    }
    return figures;
}

// The exact map a line of the table stands for: the values it writes, where
// its floats are them shown; else, one of a pair being the other's inverse,
// the line written in fewer figures (1.8 and 32, not 0.555556 and -17.7778;
// of equals, the gain of 1 or more) as written and the other as its inverse.
void TableMap(const CxhwSenConvert& c, double* g, double* o)
{
    // The exact values count only if they format to the same text as the floats; otherwise they
    // would not be the numbers that the user sees.
    if (std::isfinite(c.m_exactFactor) && std::isfinite(c.m_exactOffset) && c.m_exactFactor != 0.0 &&
        FormatG(c.m_exactFactor) == FormatG(c.m_factor) && FormatG(c.m_exactOffset) == FormatG(c.m_offset)) {
        *g = c.m_exactFactor;
        *o = c.m_exactOffset;
        return;
    }
    *g = docConversionFactor(c.m_factor, true);
    *o = docConversionFactor(c.m_offset, false);
    // From here on g and o already hold a usable result, which stands if there is no file or no
    // reverse line.
    const CxhwSenFile* file = xhwGetSenFile();
    if (!file)
        return;
    // Keeps the loop inside the vector even if the stored count is negative or too large.
    const int count = std::clamp(file->m_conversionCount, 0, int(file->m_conversions.size()));
    for (int i = 0; i < count; ++i) {
        const CxhwSenConvert& r = file->m_conversions[size_t(i)];
        // Looks for the line with the units swapped. A factor of 0 has no inverse, and the line
        // itself is skipped because it would match when both its units are the same.
        if (&r == &c || r.m_fromUnits != c.m_toUnits || r.m_toUnits != c.m_fromUnits || r.m_factor == 0.0f)
            continue;
        const int mine = FiguresOf(c.m_factor) + FiguresOf(c.m_offset);
        const int theirs = FiguresOf(r.m_factor) + FiguresOf(r.m_offset);
        const bool known = std::isfinite(r.m_exactFactor) && std::isfinite(r.m_exactOffset) && r.m_exactFactor != 0.0;
        // For 1.8 and 32 against 0.555556 and -17.7778, mine is 4 and theirs 12, so the line keeps
        // its own values. Seen from the other line it is 12 against 4, and the inverse is taken. A
        // reverse line with exact values is inverted whatever the counts.
        if (!known && (mine < theirs || (mine == theirs && std::fabs(c.m_factor) >= 1.0f)))
            return;
        // If y = rg * x + ro, then x = y / rg - ro / rg. With 1.8 and 32 this gives 1 / 1.8 and
        // -32 / 1.8.
        const double rg = known ? r.m_exactFactor : docConversionFactor(r.m_factor, true);
        const double ro = known ? r.m_exactOffset : docConversionFactor(r.m_offset, false);
        *g = 1.0 / rg;
        *o = -ro / rg;
        // The first usable reverse line decides; later ones are not looked at.
        return;
    }
}

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CgudUnitConversions, wxDialog);

wxBEGIN_EVENT_TABLE(CgudUnitConversions, wxDialog)
    EVT_COMBOBOX(ID_UNIT_CONVERSIONS_CHANNEL, CgudUnitConversions::OnChoice)
    EVT_COMBOBOX(ID_UNIT_CONVERSIONS_CONVERSION, CgudUnitConversions::OnChoice)
    EVT_CHECKBOX(ID_UNIT_CONVERSIONS_SHOW_ALL, CgudUnitConversions::OnChoice)
    EVT_BUTTON(wxID_OK, CgudUnitConversions::OnOk)
    EVT_BUTTON(wxID_HELP, CgudUnitConversions::OnHelp)
    EVT_UPDATE_UI(wxID_OK, CgudUnitConversions::OnOkUpdate)
wxEND_EVENT_TABLE()

CgudUnitConversions::CgudUnitConversions(wxWindow* parent, wxWindowID id, const wxString& title,
                                         const wxPoint& position, const wxSize& size, long style)
{
    Create(parent, id, title, position, size, style);
}

CgudUnitConversions::~CgudUnitConversions() = default;

bool CgudUnitConversions::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                                 const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, title, position, size, style, "dialog");
    CreateControls();
    // Works on the sizer that CreateControls has just set, and gives the window its final size
    // before it is centred.
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void CgudUnitConversions::CreateControls()
{
    auto* main = new wxBoxSizer(wxVERTICAL);
    SetSizer(main);
    auto label = [this](const wxString& text) {
        return new wxStaticText(this, wxID_STATIC, text, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    };
    auto* grid = new wxGridBagSizer(0, 0);
    main->Add(grid, 0, wxEXPAND | wxALL, 5);
    grid->Add(label(_("Channel")), wxGBPosition(0, 0), wxDefaultSpan, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_channelCtrl = new CgucChannel(this, ID_UNIT_CONVERSIONS_CHANNEL, wxString(), wxDefaultPosition,
                                    wxDefaultSize, wxArrayString(), wxCB_READONLY);
    grid->Add(m_channelCtrl, wxGBPosition(0, 1), wxGBSpan(1, 3), wxEXPAND | wxALL, 5);
    grid->Add(new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"),
              wxGBPosition(1, 0), wxGBSpan(1, 4), wxEXPAND | wxALL, 5);
    grid->Add(label(_("Conversion")), wxGBPosition(2, 0), wxDefaultSpan, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_conversionCtrl = new CgucConversion(this, ID_UNIT_CONVERSIONS_CONVERSION, wxString(), wxDefaultPosition,
                                          wxDefaultSize, wxArrayString(), wxCB_READONLY);
    grid->Add(m_conversionCtrl, wxGBPosition(2, 1), wxGBSpan(1, 3), wxEXPAND | wxALL, 5);
    grid->Add(new wxCheckBox(this, ID_UNIT_CONVERSIONS_SHOW_ALL, _("Show all"), wxDefaultPosition, wxDefaultSize, 0,
                             wxGenericValidator(&m_showAll), "check"),
              wxGBPosition(3, 0), wxDefaultSpan, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->AddGrowableCol(1);

    auto* function = new wxStaticBoxSizer(
        new wxStaticBox(this, wxID_ANY, _("Function"), wxDefaultPosition, wxDefaultSize, 0, "groupBox"), wxVERTICAL);
    main->Add(function, 1, wxEXPAND | wxALL, 5);
    auto* formula =
        new wxStaticText(this, wxID_STATIC, _("Static text"), wxDefaultPosition, wxDefaultSize, 0, "staticText");
    // The validator lets TransferDataToWindow copy m_formula into the label, so code that changes
    // the formula only sets the member.
    formula->SetValidator(wxGenericValidator(&m_formula));
    function->Add(formula, 0, wxEXPAND | wxALL, 5);
    // One row of label, field, label, field; columns 1 and 3, counted from 0, are the fields and
    // take the spare width.
    auto* values = new wxFlexGridSizer(1, 4, 0, 0);
    function->Add(values, 1, wxEXPAND);
    m_gainCtrl = new wxTextCtrl(this, ID_UNIT_CONVERSIONS_GAIN, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                CgucNumberValidator(&m_gain), "text");
    m_offsetCtrl = new wxTextCtrl(this, ID_UNIT_CONVERSIONS_OFFSET, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                  CgucNumberValidator(&m_offset), "text");
    values->Add(label(_("Gain")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    values->Add(m_gainCtrl, 1, wxEXPAND | wxALL, 5);
    values->Add(label(_("Offset")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    values->Add(m_offsetCtrl, 1, wxEXPAND | wxALL, 5);
    values->AddGrowableRow(0);
    values->AddGrowableCol(1);
    values->AddGrowableCol(3);

    auto* buttons = new wxStdDialogButtonSizer;
    // The first entry spells out the pair type so that the list's type can be deduced; the others
    // are converted to it.
    for (const auto& [id, caption] : {std::pair<int, wxString>(wxID_OK, _("&OK")), {wxID_CANCEL, _("&Cancel")},
                                      {wxID_HELP, _("&Help")}})
        buttons->AddButton(
            new wxButton(this, id, caption, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button"));
    gumRealizeButtonRow(buttons);
    main->Add(buttons, 0, wxEXPAND | wxALL, 5);
}

// Selects the channel and lists its conversions but leaves gain, offset and formula alone;
// SelectConversion sets those.
void CgudUnitConversions::SetChannel(CdocField* field)
{
    m_channelCtrl->SelectChannel(field);
    m_conversionCtrl->Fill(field, m_showAll);
}

// Takes the channel from the control, so the channel must be selected first. The new texts reach
// the window with the next TransferDataToWindow.
void CgudUnitConversions::SelectConversion(const CxhwSenConvert* conversion)
{
    CdocField* field = m_channelCtrl->GetSelectedChannel();
    m_conversionCtrl->Fill(field, m_showAll);
    ShowConversion(field, conversion);
}

void CgudUnitConversions::ShowConversion(const CdocField* field, const CxhwSenConvert* conversion)
{
    // Without a conversion the map is the identity: gain 1, offset 0 and the channel's unit on
    // both sides. Without a field as well, the unit is empty.
    wxString fromUnits = field ? field->m_unit : wxString();
    wxString toUnits = fromUnits;
    double factor = 1.0;
    double offset = 0.0;
    if (conversion) {
        factor = conversion->m_factor;
        offset = conversion->m_offset;
        toUnits = conversion->m_toUnits;
        fromUnits = conversion->m_fromUnits;
    }
    m_gain = FormatG(factor);
    m_offset = FormatG(offset);
    m_formula = toUnits + " = " + fromUnits + " x " + gumGetString(STR_GAIN) + " + " + gumGetString(STR_OFFSET);
}

// Reads m_gain and m_offset, so the controls must have been transferred first. The outputs are
// written before the last checks, so a caller may use them only when the result is true.
bool CgudUnitConversions::GetGainOffset(double& gain, double& offset)
{
    double g = 0.0;
    double o = 0.0;
    // A value a float cannot hold would turn every sample into no value.
    if (!gumReadTypedNumber(m_gain, &g) || !gumFitsFloat(g)) {
        zxMessageBox(_("Gain in not valid"));
        return false;
    }
    if (!gumReadTypedNumber(m_offset, &o) || !gumFitsFloat(o)) {
        zxMessageBox(_("Offset is not valid"));
        return false;
    }
    // The table's factor and offset as shown stand for the exact values its
    // pair shares (760/101.325 one way, 101.325/760 back); a value typed
    // otherwise is taken as typed.
    if (const CxhwSenConvert* conversion = m_conversionCtrl->GetSelectedConversion()) {
        // Starting from the typed numbers keeps them in force if TableMap leaves a value alone.
        double tableGain = g;
        double tableOffset = o;
        TableMap(*conversion, &tableGain, &tableOffset);
        // Gain and offset are matched separately, ignoring outer blanks. With a shown gain of
        // 0.555556 left alone, g becomes the table's exact gain, while a typed 0.5556 stays
        // 0.5556, whatever was done to the offset.
        if (m_gain.Strip(wxString::both) == FormatG(conversion->m_factor))
            g = tableGain;
        if (m_offset.Strip(wxString::both) == FormatG(conversion->m_offset))
            o = tableOffset;
    }
    gain = g;
    offset = o;
    // Tested as a float, so a double too small for one, such as 1e-60, counts as zero too.
    if (float(gain) == 0.0f) {
        zxMessageBox(_("Gain cannot be zero"));
        return false;
    }
    // The channel's values must hold the result: the gain alone, then with
    // the offset, so that the message names the field to change.
    const CdocField* field = m_channelCtrl->GetSelectedChannel();
    // Testing with offset 0 first puts the blame on the gain; if only the second test fails, the
    // offset is at fault. With no channel selected both tests are skipped.
    if (field && !field->CanApplyGainOffset(gain, 0.0)) {
        zxMessageBox(_("Gain in not valid"));
        return false;
    }
    if (field && !field->CanApplyGainOffset(gain, offset)) {
        zxMessageBox(_("Offset is not valid"));
        return false;
    }
    return true;
}

void CgudUnitConversions::OnOk(wxCommandEvent& event)
{
    double gain = 1.0;
    double offset = 0.0;
    // This handler replaces wxDialog's own, so it must validate and transfer itself, in this
    // order, because GetGainOffset reads the transferred texts. If a step fails the dialog stays
    // open. The two locals serve only the check.
    if (Validate() && TransferDataFromWindow() && GetGainOffset(gain, offset))
        EndModal(wxID_OK);
}

void CgudUnitConversions::OnOkUpdate(wxUpdateUIEvent& event)
{
    // Only the channel is tested here; bad numbers are reported with a message when OK is pressed.
    event.Enable(m_channelCtrl->GetSelectedChannel() != nullptr);
}

void CgudUnitConversions::OnChoice(wxCommandEvent& event)
{
    // Brings the state of the Show all box into m_showAll before Fill uses it.
    TransferDataFromWindow();
    CdocField* field = m_channelCtrl->GetSelectedChannel();
    m_channelCtrl->SelectChannel(field);
    m_conversionCtrl->Fill(field, m_showAll);
    // Overwrites gain and offset with those of the selected conversion, so typed values are lost
    // on any choice. With none selected they return to 1 and 0.
    SelectConversion(m_conversionCtrl->GetSelectedConversion());
    TransferDataToWindow();
    // Comes last, when the lists and texts have their new contents.
    gudFitPickers(*this);
}

void CgudUnitConversions::OnHelp(wxCommandEvent& event)
{
    wxGetApp().ShowHelp(wxGetTranslation("UnitConversions.htm"), this);
}
