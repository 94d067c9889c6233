/*
 * Edits an options record in a modal dialog, either for the administrator's settings or for the
 * current options. SetValues copies a record into members, TransferDataToWindow shows them, and
 * GetValues writes them into a record after the dialog has closed. Most controls are tied to
 * members by validators, while the level picture and the Bluetooth Smart controls are copied by
 * hand. Handlers that change a member first read the controls and then show all members again, so
 * typed but unsaved input survives. The callers set m_adminMode before SetValues, because it
 * decides where some values come from.
 */
#include "app/gudOptions.h"

#include "app/gumApp.h"
#include "app/gumFrame.h"
#include "app/gumWindowHelpers.h"
#include "document/docDoc.h"
#include "dialogs/gudBLEScan.h"
#include "devices/manager/xhwBoxes.h"
#include "transport/zxMessageBox.h"
#include "transport/zxBtle.h"
#include "transport/zxBTDevice.h"
#include "transport/zxSerialPort.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>
#include <wx/valtext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CgudOptions, wxDialog);

namespace {

// While this is empty, OnBrowse uses the toolkit's own folder chooser.
gudFolderChooser g_folderChooser;

} // namespace

void gudSetFolderChooser(gudFolderChooser chooser)
{
    g_folderChooser = std::move(chooser);
}

wxBEGIN_EVENT_TABLE(CgudOptions, wxDialog)
    EVT_BUTTON(ID_OPTIONS_LEVEL, CgudOptions::OnLevel)
    EVT_BUTTON(ID_OPTIONS_BT_SEARCH, CgudOptions::OnBluetoothSearch)
    EVT_CHOICE(ID_OPTIONS_PORT, CgudOptions::OnPortChoice)
    EVT_CHECKBOX(ID_OPTIONS_SMART, CgudOptions::OnSmart)
    EVT_BUTTON(ID_OPTIONS_SMART_SEARCH, CgudOptions::OnSmartSearch)
    EVT_BUTTON(ID_OPTIONS_BROWSE, CgudOptions::OnBrowse)
    EVT_BUTTON(ID_OPTIONS_DEFAULTS, CgudOptions::OnDefaults)
    EVT_BUTTON(ID_OPTIONS_SAVE, CgudOptions::OnSave)
    EVT_BUTTON(wxID_OK, CgudOptions::OnOK)
    EVT_BUTTON(wxID_HELP, CgudOptions::OnHelp)
wxEND_EVENT_TABLE()

CgudOptions::CgudOptions(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                         const wxSize& size, long style)
{
    // The connection controls are children of a static box, not of the dialog, so validation and
    // transfer have to descend into it. SetExtraStyle replaces the whole set, hence the event
    // blocking that dialogs have by default is named again.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS | wxWS_EX_VALIDATE_RECURSIVELY);
    wxDialog::Create(parent, id, title, position, size, style, "dialog");
    // Has to come before CreateControls, which puts this text beside the automatic choice.
    m_portList = zxSerialDefaultPortList();
    CreateControls();
    GetSizer()->Fit(this);
    Centre(wxBOTH);
}

CgudOptions::~CgudOptions() = default;

void CgudOptions::CreateControls()
{
    auto* main = new wxBoxSizer(wxVERTICAL);
    SetSizer(main);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* levelBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Sophistication &Level"));
    m_levelButton = new wxBitmapButton(levelBox->GetStaticBox(), ID_OPTIONS_LEVEL,
                                       wxGetApp().m_res.m_sideBitmaps[BMP_LEVEL4].m_small);
    levelBox->Add(m_levelButton, 0, wxALIGN_CENTRE | wxALL, 5);
    levelBox->SetMinSize(wxSize(GetTextExtent(_("Sophistication &Level")).x + 30, -1));
    top->Add(levelBox, 0, wxEXPAND | wxALL, 5);
    auto* admin = new wxBoxSizer(wxVERTICAL);
    // The validators keep the addresses of members, so the controls and the members exchange
    // values without further code here.
    m_managerBox = new wxCheckBox(this, ID_OPTIONS_MANAGER, _("Manager mode"), wxDefaultPosition, wxDefaultSize,
                                  0, wxGenericValidator(&m_managerMode));
    m_userSaveBox = new wxCheckBox(this, ID_OPTIONS_USER_SAVE, _("Allow users to save options"), wxDefaultPosition,
                                   wxDefaultSize, 0, wxGenericValidator(&m_userSave));
    admin->Add(m_managerBox, 0, wxALL, 5);
    admin->Add(m_userSaveBox, 0, wxALL, 5);
    top->Add(admin, 1, wxALIGN_CENTRE_VERTICAL | wxALL, 5);
    main->Add(top, 0, wxEXPAND);

    auto* connection = new wxStaticBoxSizer(wxVERTICAL, this, _("&Connection"));
    wxWindow* box = connection->GetStaticBox();
    auto* grid = new wxFlexGridSizer(3, 5, 5);
    grid->AddGrowableCol(1);
    // wxRB_GROUP starts the group, and the two radio buttons created later join it. Each has its
    // own bool, so code that selects one must clear the other two.
    grid->Add(new wxRadioButton(box, ID_OPTIONS_AUTOMATIC, _("Serial - &Automatic"), wxDefaultPosition,
                                wxDefaultSize, wxRB_GROUP, wxGenericValidator(&m_automatic)),
              0, wxALIGN_CENTRE_VERTICAL);
    grid->Add(new wxStaticText(box, ID_OPTIONS_PORT_LIST, m_portList), 0, wxALIGN_CENTRE_VERTICAL);
    grid->AddSpacer(0);
    grid->Add(new wxRadioButton(box, ID_OPTIONS_BLUETOOTH, _("Serial - &Bluetooth"), wxDefaultPosition,
                                wxDefaultSize, 0, wxGenericValidator(&m_bluetooth)),
              0, wxALIGN_CENTRE_VERTICAL);
    grid->Add(new wxStaticText(box, ID_OPTIONS_BT_NAME, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                               "staticText"),
              0, wxALIGN_CENTRE_VERTICAL);
    // The constructor of a static text takes no validator, so it is attached afterwards. It copies
    // m_bluetoothName to the label when the dialog is filled.
    FindWindow(ID_OPTIONS_BT_NAME)->SetValidator(wxGenericValidator(&m_bluetoothName));
    grid->Add(new wxButton(box, ID_OPTIONS_BT_SEARCH, _("Search...")), 0);
    grid->Add(new wxRadioButton(box, ID_OPTIONS_SERIAL, _("Serial - &Port"), wxDefaultPosition, wxDefaultSize, 0,
                                wxGenericValidator(&m_serial)),
              0, wxALIGN_CENTRE_VERTICAL);
    m_portChoice = new wxChoice(box, ID_OPTIONS_PORT, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                                wxGenericValidator(&m_serialIndex));
    // Gives the list its items before layout, so that the choice is measured with them; SetValues
    // fills it again for the record at hand.
    FillPorts(false);
    grid->Add(m_portChoice, 0, wxEXPAND);
    grid->AddSpacer(0);
    // An empty row of three cells sets the Bluetooth Smart row apart from the serial ones.
    for (int i = 0; i < 3; ++i)
        grid->AddSpacer(5);
    // Has no validator: TransferDataToWindow sets the box, and TakeValues and OnSmart keep m_smart
    // in step with it.
    m_smartBox = new wxCheckBox(box, ID_OPTIONS_SMART, _("Bluetooth Smart"));
    grid->Add(m_smartBox, 0, wxALIGN_CENTRE_VERTICAL);
    m_smartNameText = new wxStaticText(box, ID_OPTIONS_SMART_NAME, wxString());
    grid->Add(m_smartNameText, 0, wxALIGN_CENTRE_VERTICAL);
    grid->Add(new wxButton(box, ID_OPTIONS_SMART_SEARCH, _("Search...")), 0);
    connection->Add(grid, 0, wxEXPAND | wxALL, 5);
    main->Add(connection, 0, wxEXPAND | wxALL, 5);

    main->Add(new wxStaticText(this, wxID_STATIC, _("&File location")), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    auto* folderRow = new wxBoxSizer(wxHORIZONTAL);
    auto* folder = new wxTextCtrl(this, ID_OPTIONS_FOLDER, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                  wxTextValidator(wxFILTER_NONE, &m_folder));
    gumSetWidthInChars(folder, 50, 90);
    folderRow->Add(folder, 1, wxALIGN_CENTRE_VERTICAL | wxALL, 5);
    folderRow->Add(new wxButton(this, ID_OPTIONS_BROWSE, _("&Browse...")), 0, wxALL, 5);
    main->Add(folderRow, 0, wxEXPAND);

    auto* defaultsRow = new wxBoxSizer(wxHORIZONTAL);
    defaultsRow->Add(new wxButton(this, ID_OPTIONS_DEFAULTS, _("Defaults")), 0, wxALL, 5);
    m_saveButton = new wxButton(this, ID_OPTIONS_SAVE, _("Save"));
    defaultsRow->Add(m_saveButton, 0, wxALL, 5);
    main->Add(defaultsRow, 0, wxALIGN_CENTRE_HORIZONTAL);

    auto* buttons = new wxStdDialogButtonSizer;
    m_okButton = new wxButton(this, wxID_OK, _("&OK"));
    buttons->AddButton(m_okButton);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->AddButton(new wxButton(this, wxID_HELP, _("&Help")));
    gumRealizeButtonRow(buttons);
    main->Add(buttons, 0, wxEXPAND | wxALL, 5);
}

// The entry for no port moves the others down by one: port 3 is item 2 without it and item 3 with
// it. m_noPort records which numbering holds, for SetValues and GetValues. Replacing the items
// drops the selection, so m_serialIndex has to be transferred again afterwards.
void CgudOptions::FillPorts(bool noPort)
{
    m_noPort = noPort;
    wxArrayString ports;
    if (noPort)
        ports.Add(_("None"));
    for (int port = 1; port <= 99; ++port) {
        wxString name;
        zxSerialPortName(name, port);
        ports.Add(name);
    }
    m_portChoice->Set(ports);
}

// Fills the members but not the controls, which follow at the next TransferDataToWindow; ShowModal
// causes one as it opens the dialog. m_adminMode must be set already.
void CgudOptions::SetValues(const CappOptionsFile& record)
{
    // Kept whole, so that GetValues can return the fields that have no control.
    m_record = record;
    const CappOptionsFile& settings = wxGetApp().m_options.m_settings;
    // Outside administrator mode these two come from the administrator's settings, whatever the
    // record says.
    m_managerMode = m_adminMode ? record.ManagerMode : settings.ManagerMode;
    m_userSave = m_adminMode ? record.UserSave : settings.UserSave;
    m_automatic = record.PortType == 0;
    m_bluetooth = record.PortType == 1;
    m_serial = record.PortType == 2;
    // Port 5 gives item 4. Port 0 or 100 gives the list with the entry for no port and selects
    // item 0. FillPorts sets m_noPort, so it must run before the index is worked out.
    FillPorts(record.PortSerial < 1 || record.PortSerial > 99);
    m_serialIndex = m_noPort ? 0 : record.PortSerial - 1;
    m_bluetoothName = record.BluetoothName;
    m_bluetoothAddress = record.BluetoothAddress;
    m_smart = record.BluetoothSmart;
    m_smartUUID = record.BluetoothSmartUUID;
    m_smartName = record.BluetoothSmartName;
    m_userLevel = record.UserLevel;
    m_folder = record.FileFolder;
}

// Reads the members, not the controls, so the values must have been transferred from the window
// before.
void CgudOptions::GetValues(CappOptionsFile& record) const
{
    const CappOptionsFile& settings = wxGetApp().m_options.m_settings;
    // These have no control and come from the record last given to SetValues. After OnDefaults
    // they are therefore the defaults as well.
    record.PortBtooth = m_record.PortBtooth;
    record.MaxSensingPlaces = m_record.MaxSensingPlaces;
    record.MaxTimingPlaces = m_record.MaxTimingPlaces;
    record.ManagerMode = m_adminMode ? m_managerMode : settings.ManagerMode;
    record.UserSave = m_adminMode ? m_userSave : settings.UserSave;
    // With none of the three set, PortType keeps the value the caller put into the record.
    if (m_automatic)
        record.PortType = 0;
    else if (m_bluetooth)
        record.PortType = 1;
    else if (m_serial)
        record.PortType = 2;
    // Without the entry for no port, item 2 is port 3. With it, item 2 is port 2, and item 0 gives
    // back the port number the record came with, even one out of range. An index of -1, no
    // selection, leaves the caller's port alone.
    if (m_serialIndex >= 0)
        record.PortSerial = m_noPort ? (m_serialIndex == 0 ? m_record.PortSerial : m_serialIndex) : m_serialIndex + 1;
    record.BluetoothName = m_bluetoothName;
    record.BluetoothAddress = m_bluetoothAddress;
    record.BluetoothSmart = m_smart;
    record.BluetoothSmartUUID = m_smartUUID;
    record.BluetoothSmartName = m_smartName;
    record.UserLevel = m_userLevel;
    record.FileFolder = m_folder;
}

bool CgudOptions::TransferDataToWindow()
{
    // A level outside 1 to 4 is shown with the picture of level 1, but m_userLevel itself stays as
    // it is. Level 3 gives BMP_LEVEL1 + 2, so the four level pictures must be consecutive.
    const int level = m_userLevel >= 2 && m_userLevel <= 4 ? m_userLevel : 1;
    m_levelButton->SetBitmap(wxGetApp().m_res.m_sideBitmaps[size_t(BMP_LEVEL1 + level - 1)].m_small);
    m_smartBox->SetValue(m_smart);
    m_smartNameText->SetLabel(m_smartName);
    const bool ok = wxDialog::TransferDataToWindow();
    // The device names may have become longer or shorter, so the dialog is laid out and sized
    // anew.
    Layout();
    GetSizer()->Fit(this);
    return ok;
}

// Saves the user's edits into the members before a handler changes some of them; without it, the
// TransferDataToWindow at the handler's end would overwrite the controls with old values.
void CgudOptions::TakeValues()
{
    TransferDataFromWindow();
    m_smart = m_smartBox->GetValue();
}

void CgudOptions::OnLevel(wxCommandEvent& event)
{
    TakeValues();
    // Steps through 1, 2, 3, 4 and back to 1.
    m_userLevel = m_userLevel > 3 ? 1 : m_userLevel + 1;
    TransferDataToWindow();
}

void CgudOptions::OnBluetoothSearch(wxCommandEvent& event)
{
    TakeValues();
    // Searching selects Bluetooth even when the chooser is cancelled; the earlier name and address
    // then stay.
    m_automatic = false;
    m_bluetooth = true;
    m_serial = false;
    wxString name;
    wxString address;
    if (CzxBTDevice::ChooseDevice(name, address)) {
        m_bluetoothName = name;
        m_bluetoothAddress = address;
    }
    TransferDataToWindow();
}

// Picking a port also selects the serial port button, so the choice takes effect without a second
// click.
void CgudOptions::OnPortChoice(wxCommandEvent& event)
{
    TakeValues();
    m_automatic = false;
    m_bluetooth = false;
    m_serial = true;
    TransferDataToWindow();
}

void CgudOptions::OnSmart(wxCommandEvent& event)
{
    // Not TakeValues: the box has already changed when this event arrives, so reading it and then
    // inverting m_smart would undo the click.
    TransferDataFromWindow();
    m_smart = !m_smart;
    TransferDataToWindow();
}

void CgudOptions::OnSmartSearch(wxCommandEvent& event)
{
    TakeValues();
    // Asking for a search turns Bluetooth Smart on, whether or not a scan follows.
    m_smart = true;
    CxhwBoxes& boxes = *wxGetApp().m_boxes;
    // Remembered because the connecting and searching states are put back after the scan.
    const int state = boxes.GetState();
    bool busy = false;
    switch (state) {
    case BOXES_STATE_RESET:
    case BOXES_STATE_IDLE:
        RunScanDialog();
        break;
    case BOXES_STATE_SAMPLING:
    case BOXES_STATE_SETUP_LOGGING:
    case BOXES_STATE_TIMING:
    case BOXES_STATE_SCOPE:
    case BOXES_STATE_FETCH:
        // In these states a scan is possible as long as the Bluetooth link is not open, for
        // instance when the logger is on another link.
        busy = zxGetBtle().IsOpen();
        if (!busy)
            RunScanDialog();
        break;
    case BOXES_STATE_CONNECT:
    case BOXES_STATE_SEARCH: {
        // The search for a logger pauses while the user scans, once the link
        // it tries or the logger it identifies has answered: as long as the
        // other waits for a logger, and given up as they are.
        boxes.SetState(BOXES_STATE_IDLE);
        // The scan opens only after an answer. A timeout shows the message below, and another
        // outcome ends without one.
        const CxhwBoxes::WaitEnd end = boxes.WaitAckStateServing(BOXES_STATE_IDLE, CxhwBoxes::kIdentifySeconds);
        if (end == CxhwBoxes::WAIT_ANSWERED)
            RunScanDialog();
        // Put back on each path, and before the message, so the search for a logger does not wait
        // for the user to close it.
        boxes.SetState(state);
        if (end == CxhwBoxes::WAIT_TIMED_OUT)
            zxInfoBox(_("Cannot search while the program is still looking for a logger on the other links. "
                        "Please try again."));
        break;
    }
    // A state not listed above counts as busy, so a new one gets no scan until it is given a case.
    default:
        busy = true;
        break;
    }
    if (busy)
        zxInfoBox(_("Cannot search while bluetooth is busy"));
    TransferDataToWindow();
}

void CgudOptions::RunScanDialog()
{
    gudShowBLEScan(this, m_smartUUID, m_smartName, m_adminMode);
}

// A cancelled chooser keeps the folder: it gives an empty text, which would
// otherwise throw the data folder away.
void CgudOptions::OnBrowse(wxCommandEvent& event)
{
    TakeValues();
    const wxString message = _("Select a directory");
    // A chooser set through gudSetFolderChooser takes precedence over the toolkit's; both start
    // from the folder typed so far.
    const wxString folder = g_folderChooser ? g_folderChooser(message, m_folder)
                                            : wxDirSelector(message, m_folder, 0, wxDefaultPosition, this);
    if (!folder.empty())
        m_folder = folder;
    TransferDataToWindow();
}

// The administrator returns to the built-in values of a new record, a user to the administrator's
// settings. Only the dialog changes: nothing is applied until it is closed with OK or Save.
void CgudOptions::OnDefaults(wxCommandEvent& event)
{
    TakeValues();
    if (m_adminMode)
        SetValues(CappOptionsFile());
    else
        SetValues(wxGetApp().m_options.m_settings);
    TransferDataToWindow();
}

void CgudOptions::OnSave(wxCommandEvent& event)
{
    TakeValues();
    // The result tells gudShowOptions that Save was chosen rather than OK.
    if (ConfirmRunEnds())
        EndModal(ID_OPTIONS_SAVE);
}

void CgudOptions::OnOK(wxCommandEvent& event)
{
    // The order matters: ConfirmRunEnds works on the members, so the controls are read first, and
    // the user is not asked about input that failed validation. m_smart needs no reading here,
    // since OnSmart follows each click.
    if (Validate() && TransferDataFromWindow() && ConfirmRunEnds())
        EndModal(wxID_OK);
}

// Tries the values on a copy of the record the dialog edits and changes no options itself. It
// returns true without asking when there is no document, when the document is not busy, or when
// LetsLoggerGo returns false for the new values. Otherwise the user's answer decides, and a
// refusal leaves the dialog open.
bool CgudOptions::ConfirmRunEnds() const
{
    const CdocDoc* doc = wxGetApp().GetCurrentDocDoc();
    if (!doc || !doc->IsBusy())
        return true;
    CappOptions& options = wxGetApp().m_options;
    // The same starting record as in gudShowAdminSettings and gudShowOptions, so the check sees
    // what would be applied.
    CappOptionsFile record = m_adminMode ? options.m_settings : options.GetCurrentCopy();
    GetValues(record);
    if (!options.LetsLoggerGo(record))
        return true;
    return zxQuestionBox(_("These options no longer search the link the logger is on. The run will stop.") +
                         zxNewLine() + _("Would you like to continue?"));
}

void CgudOptions::OnHelp(wxCommandEvent& event)
{
    wxGetApp().ShowHelp(m_adminMode ? _("AdministratorSettings.htm") : _("Options.htm"), this);
}

void gudShowAdminSettings()
{
    CgudOptions dialog(wxGetApp().m_frame, ID_OPTIONS_DIALOG, _("Administrator's Settings"));
    CappOptionsFile record = wxGetApp().m_options.m_settings;
    // Must precede SetValues, which otherwise would take the manager fields from the wrong source
    // and later leave their edits out.
    dialog.m_adminMode = true;
    dialog.SetValues(record);
    // One button is enough here: OK takes over the label of Save, and Save is hidden.
    dialog.m_okButton->SetLabel(dialog.m_saveButton->GetLabel());
    dialog.m_saveButton->Hide();
    gumBeforeShowModal();
    const int result = dialog.ShowModal();
    // Cancel gives another result and leaves the settings as they were.
    if (result == wxID_OK || result == ID_OPTIONS_SAVE) {
        dialog.GetValues(record);
        wxGetApp().m_options.SaveAdminSettings(record, true);
    }
}

void gudShowOptions()
{
    CgudOptions dialog(wxGetApp().m_frame, ID_OPTIONS_DIALOG, _("Options"));
    CappOptionsFile record = wxGetApp().m_options.GetCurrentCopy();
    dialog.m_adminMode = false;
    dialog.SetValues(record);
    // The manager boxes are hidden for users; GetValues then takes both fields from the
    // administrator's settings.
    dialog.m_managerBox->Hide();
    dialog.m_userSaveBox->Hide();
    // Users may save only if the administrator allowed it; OK remains available either way.
    if (!wxGetApp().m_options.m_settings.UserSave)
        dialog.m_saveButton->Hide();
    gumBeforeShowModal();
    const int result = dialog.ShowModal();
    // OK and Save differ just in the flag handed to Set: false for OK, true for Save. Cancel
    // reaches neither branch, so the edited values are dropped with the dialog.
    if (result == wxID_OK) {
        dialog.GetValues(record);
        wxGetApp().m_options.Set(record, false);
    } else if (result == ID_OPTIONS_SAVE) {
        dialog.GetValues(record);
        wxGetApp().m_options.Set(record, true);
    }
}
