/*
 * Edits the on/off rules of the control outputs, one output at a time. LoadOutput copies a rule
 * from m_rules into the members that the validators bind to the controls, and
 * TransferDataFromWindow carries the form back into the rule of m_output. The channel, direction
 * and threshold handlers store the form on a change, so m_rules follows the user's work before OK.
 * Meanwhile a 200 ms timer watches the logger and refills the form when its sensors or state
 * change; m_loading keeps that refilling from being taken for user input.
 */
#include "dialogs/gudControl.h"

#include "common/gumHelpers.h"
#include "app/gumApp.h"
#include "app/gumWindowHelpers.h"
#include "dialogs/gudFitPickers.h"
#include "document/docDoc.h"
#include "devices/manager/xhwBoxes.h"
#include "views/gucChannel.h"
#include "views/gucNumberValidator.h"

#include <cmath>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

namespace {

constexpr int kTimerId = 1;

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CgudControl, wxDialog);

// OK has no entry here: wxDialog's own handling validates, calls TransferDataFromWindow and closes
// the dialog if both succeed, so the rule on show is stored a last time.
wxBEGIN_EVENT_TABLE(CgudControl, wxDialog)
    EVT_RADIOBOX(ID_CONTROL_OUTPUT, CgudControl::OnOutput)
    EVT_COMBOBOX(ID_CONTROL_CHANNEL, CgudControl::OnChannel)
    EVT_CHOICE(ID_CONTROL_DIRECTION, CgudControl::OnDirection)
    EVT_TEXT(ID_CONTROL_THRESHOLD, CgudControl::OnThreshold)
    EVT_BUTTON(wxID_HELP, CgudControl::OnHelp)
    EVT_TIMER(kTimerId, CgudControl::OnTimer)
wxEND_EVENT_TABLE()

CgudControl::CgudControl(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                         const wxSize& size, long style)
{
    Create(parent, id, title, position, size, style);
}

CgudControl::~CgudControl() = default;

bool CgudControl::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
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

void CgudControl::CreateControls()
{
    auto* main = new wxBoxSizer(wxVERTICAL);
    SetSizer(main);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    main->Add(row, 1, wxEXPAND);

    wxArrayString outputs;
    for (int i = 1; i <= DOC_MAX_OUTPUT_RULES; ++i)
        outputs.Add(wxString::Format("&%d", i));
    m_outputCtrl = new wxRadioBox(this, ID_CONTROL_OUTPUT, _("Output"), wxDefaultPosition, wxDefaultSize, outputs, 1,
                                  wxRA_SPECIFY_COLS, wxGenericValidator(&m_selected), "radioBox");
    row->Add(m_outputCtrl, 0, wxEXPAND | wxALL, 5);

    auto* column = new wxBoxSizer(wxVERTICAL);
    row->Add(column, 1, wxEXPAND);
    auto* heading = new wxStaticText(this, ID_CONTROL_HEADING, _("Turn output on when:"), wxDefaultPosition,
                                     wxDefaultSize, 0, "staticText");
    heading->SetValidator(wxGenericValidator(&m_headingText));
    column->Add(heading, 0, wxEXPAND | wxALL, 5);
    m_channelCtrl = new CgucChannel(this, ID_CONTROL_CHANNEL, wxString(), wxDefaultPosition, wxDefaultSize,
                                    wxArrayString(), wxCB_READONLY);
    column->Add(m_channelCtrl, 1, wxEXPAND | wxALL, 5);
    // The positions are the values of m_direction, which LoadOutput and TransferDataFromWindow
    // convert to and from m_above, so "is above" must stay first.
    const wxString directions[] = {_("is above"), _("is below")};
    auto* direction = new wxChoice(this, ID_CONTROL_DIRECTION, wxDefaultPosition, wxDefaultSize, 2, directions, 0,
                                   wxGenericValidator(&m_direction), "choice");
    column->Add(direction, 1, wxEXPAND | wxALL, 5);

    auto* thresholdRow = new wxBoxSizer(wxHORIZONTAL);
    column->Add(thresholdRow, 0, wxEXPAND);
    auto* threshold = new wxTextCtrl(this, ID_CONTROL_THRESHOLD, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                     CgucNumberValidator(&m_thresholdText), "text");
    thresholdRow->Add(threshold, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT | wxTOP | wxBOTTOM, 5);
    // The placeholder's fifteen characters give the label its width when Create fits the dialog
    // around the controls.
    auto* units = new wxStaticText(this, ID_CONTROL_UNITS, "123456789012345", wxDefaultPosition, wxDefaultSize, 0,
                                   "staticText");
    units->SetValidator(wxGenericValidator(&m_unitsText));
    thresholdRow->Add(units, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    m_enableCtrl = new wxCheckBox(this, ID_CONTROL_ENABLE, _("Enable"), wxDefaultPosition, wxDefaultSize, 0,
                                  wxGenericValidator(&m_enabled), "check");
    column->Add(m_enableCtrl, 0, wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer;
    for (const auto& [id, text] : {std::pair<int, wxString>{wxID_OK, _("&OK")}, {wxID_CANCEL, _("&Cancel")},
                                   {wxID_HELP, _("&Help")}})
        buttons->AddButton(
            new wxButton(this, id, text, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button"));
    gumRealizeButtonRow(buttons);
    main->Add(buttons, 0, wxEXPAND | wxALL, 5);
    // The validators show the members: start them from what was built.
    m_headingText = heading->GetLabel();
    m_unitsText = units->GetLabel();
}

// Fills the members and the channel list only; the other controls change when the validators run
// afterwards. The index is not checked here, so it must lie within m_rules, as
// TransferDataToWindow makes sure. Output numbers shown to the user start at 1: index 2 gives the
// heading "Turn output 3 ON when:".
void CgudControl::LoadOutput(int output)
{
    CdocControlItem& rule = m_rules[size_t(output)];
    CdocField* field = rule.GetField(m_doc);
    m_output = output;
    m_selected = output;
    m_enabled = rule.m_enabled;
    m_direction = rule.m_above ? 0 : 1;
    m_thresholdText = m_loadedThresholdText = rule.m_thresholdText;
    m_loadedThreshold = rule.m_threshold;
    m_unitsText = field ? field->m_unit : wxString();
    m_headingText = wxString::Format(_("Turn output %d ON when:"), output + 1);

    m_channelCtrl->Clear();
    m_channelCtrl->m_includeIndex = true;
    m_channelCtrl->m_includeAllSensors = true;
    // The extra row gives a rule without a channel something to show. It is absent on the next
    // fill once the rule has a channel.
    if (!field)
        m_channelCtrl->Append(_("Choose a channel"));
    m_channelCtrl->AddChannels(m_doc);
    m_channelCtrl->SelectChannel(field);
}

bool CgudControl::TransferDataToWindow()
{
    // Writing the threshold box sends a text event. Without this flag OnThreshold would read the
    // form back while it is only partly filled, and would tick Enable although the user changed
    // nothing.
    m_loading = true;
    if (m_output < 0 || m_output >= DOC_MAX_OUTPUT_RULES)
        m_output = 0;
    LoadOutput(m_output);
    // Without a document no output can be chosen. Availability comes from the document's box
    // information, not from the copy that CheckLogger reads.
    for (int i = 0; i < DOC_MAX_OUTPUT_RULES; ++i)
        m_outputCtrl->Enable(unsigned(i), m_doc && m_doc->m_boxInfo.IsOutputAvailable(i));
    const bool done = wxDialog::TransferDataToWindow();
    gudFitPickers(*this);
    m_loading = false;
    return done;
}

bool CgudControl::TransferDataFromWindow()
{
    if (!wxDialog::TransferDataFromWindow())
        return false;
    // The rule is found by m_output, not m_selected: after a click on another output the transfer
    // above has already moved m_selected, while the form still holds the previous output's rule.
    CdocControlItem& rule = m_rules[size_t(m_output)];
    CdocField* field = m_channelCtrl->GetSelectedChannel();
    rule.m_field = field ? CdocFieldKey(field->m_key, -1, field) : CdocFieldKey();
    rule.m_enabled = m_enabled;
    rule.m_above = m_direction == 0;
    double value = 0.0;
    wxString pointText;
    // A text that is not wholly a number (a lone sign, say) keeps the old
    // threshold; so does one beyond the range of the stored float. Each key
    // stores, so the keys that began the text may have stored its start.
    if (gumReadTypedNumber(m_thresholdText, &value, &pointText) && std::isfinite(float(value))) {
        // The check on the float matters because a double such as 1e39 is finite but becomes
        // infinite when narrowed.
        rule.m_thresholdText = pointText;
        rule.m_threshold = float(value);
    } else {
        // With 25 loaded, typing 7 stores 7; replacing that with a lone "-" puts 25 back, not 7.
        rule.m_thresholdText = m_loadedThresholdText;
        rule.m_threshold = m_loadedThreshold;
    }
    return true;
}

// m_doc and m_rules have to be set before this call, since both CheckLogger and the dialog's
// initialisation fill the form from them.
int CgudControl::ShowModal()
{
    m_timer.SetOwner(this, kTimerId);
    m_timer.Start(200);
    CheckLogger();
    gumBeforeShowModal();
    const int result = wxDialog::ShowModal();
    m_timer.Stop();
    return result;
}

void CgudControl::CheckLogger()
{
    if (CxhwBoxes* boxes = xhwGetBoxes())
        boxes->GetPublicInfo(m_boxInfo);
    bool changed = m_boxInfo.m_info.m_changed;
    // A new raw reading alone changes nothing that the form shows.
    for (int i = 0; i < CxhwSensorV::kCount; ++i) {
        const CxhwSensor& sensor = m_boxInfo.m_sensors[i];
        changed = changed || sensor.m_changedId || sensor.m_changedCal || sensor.m_changedEnable;
    }
    // The refill starts from m_rules. Channel, direction and threshold survive it because their
    // handlers have already stored them there.
    if (changed)
        TransferDataToWindow();
}

// The member and the check box are set together, because the next TransferDataFromWindow
// overwrites m_enabled with what the box shows. Setting the box from code sends no event.
void CgudControl::TickEnable()
{
    if (!m_enabled) {
        m_enabled = true;
        m_enableCtrl->SetValue(true);
    }
}

// The order moves the form from one rule to the next. Going from output 1 to output 3, the first
// transfer writes the form to m_rules[0] and reads 2 into m_selected; only then does m_output
// become 2, and the last transfer shows m_rules[2]. No m_loading check is needed, as selecting a
// radio button from code sends no event.
void CgudControl::OnOutput(wxCommandEvent& event)
{
    TransferDataFromWindow();
    m_output = m_selected;
    TransferDataToWindow();
}

void CgudControl::OnChannel(wxCommandEvent& event)
{
    if (m_loading)
        return;
    TransferDataFromWindow();
    // The units follow the channel, and "Choose a channel" goes.
    TransferDataToWindow();
    // This comes last because the refill sets m_enabled from the rule again and would undo an
    // earlier tick.
    TickEnable();
}

void CgudControl::OnDirection(wxCommandEvent& event)
{
    if (m_loading)
        return;
    TransferDataFromWindow();
    TickEnable();
}

void CgudControl::OnThreshold(wxCommandEvent& event)
{
    if (m_loading)
        return;
    // Only the rule is updated, not the form: refilling at each key would rewrite the text while
    // the user is typing it.
    TransferDataFromWindow();
    TickEnable();
}

void CgudControl::OnHelp(wxCommandEvent& event)
{
    wxGetApp().ShowHelp(wxGetTranslation("Control.htm"), this);
}

void CgudControl::OnTimer(wxTimerEvent& event)
{
    // Pumping comes first, so the check reads the state as it stands afterwards.
    if (CxhwBoxes* boxes = xhwGetBoxes())
        boxes->PumpBluetooth();
    CheckLogger();
}
