/*
 * Lets the user scan for Bluetooth loggers and pick one. The loggers, the scan and the initial
 * selection belong to the object from zxGetBtle; the dialog keeps only an index into that list and
 * redraws itself whole in TransferDataToWindow after each change. While it is open, a one-second
 * timer drives that object, and a discovery handler reports back. Rows run opposite to the list,
 * so row and index are converted with count - 1 - n in both directions.
 */
#include "dialogs/gudBLEScan.h"

#include "app/gumApp.h"
#include "app/gumFrame.h"
#include "app/gumWindowHelpers.h"
#include "transport/zxBtle.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CgudBLEScan, wxDialog);

namespace {

constexpr int kTimerId = 1;

} // namespace

wxBEGIN_EVENT_TABLE(CgudBLEScan, wxDialog)
    EVT_INIT_DIALOG(CgudBLEScan::OnInitDialog)
    EVT_CHECKBOX(ID_BLE_SCAN_CHECK, CgudBLEScan::OnScan)
    EVT_BUTTON(ID_BLE_SCAN_CLEAR, CgudBLEScan::OnClear)
    EVT_LIST_ITEM_SELECTED(ID_BLE_SCAN_LIST, CgudBLEScan::OnSelected)
    EVT_LIST_ITEM_ACTIVATED(ID_BLE_SCAN_LIST, CgudBLEScan::OnActivated)
    EVT_BUTTON(wxID_HELP, CgudBLEScan::OnHelp)
    EVT_TIMER(kTimerId, CgudBLEScan::OnTimer)
wxEND_EVENT_TABLE()

CgudBLEScan::CgudBLEScan(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                         const wxSize& size, long style)
    : m_timer(this, kTimerId)
{
    // Set before the window is created; command events without a handler here do not reach the
    // parent.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, title, position, size, style, "dialog");
    CreateControls();
    Centre(wxBOTH);
}

CgudBLEScan::~CgudBLEScan()
{
    // The timer and the discovery handler both hold this dialog's address, so both are cut off
    // before it goes.
    m_timer.Stop();
    zxGetBtle().SetDiscoverHandler(nullptr, nullptr);
}

void CgudBLEScan::CreateControls()
{
    auto* main = new wxBoxSizer(wxVERTICAL);
    SetSizer(main);
    m_scanBox = new wxCheckBox(this, ID_BLE_SCAN_CHECK, _("Scan for new loggers"));
    main->Add(m_scanBox, 0, wxALL, 5);
    main->Add(new wxButton(this, ID_BLE_SCAN_CLEAR, _("Clear loggers list")), 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
    m_failedText = new wxStaticText(this, ID_BLE_SCAN_FAILED, _("Scan failed to start - Bluetooth state unknown"),
                                    wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    // Hidden, it takes no room in the layout; TransferDataToWindow shows it after a failed start.
    m_failedText->Hide();
    main->Add(m_failedText, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    m_list = new wxListCtrl(this, ID_BLE_SCAN_LIST, wxDefaultPosition, wxSize(-1, 120),
                            wxLC_REPORT | wxLC_SINGLE_SEL);
    main->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->AddButton(new wxButton(this, wxID_HELP, _("&Help")));
    gumRealizeButtonRow(buttons);
    main->Add(buttons, 0, wxEXPAND | wxALL, 5);
}

void CgudBLEScan::OnInitDialog(wxInitDialogEvent& event)
{
    m_scanFailed = false;
    m_selectedIndex = -1;
    CzxBtle& btle = zxGetBtle();
    // InitSelection comes before the index is read, and the handler is set last, so that a
    // discovery finds the index already filled in.
    btle.InitSelection();
    m_selectedIndex = btle.GetSelectedIndex();
    btle.SetDiscoverHandler(&CgudBLEScan::OnDiscovered, this);
    m_timer.Start(1000);
    event.Skip(); // the toolkit's own initialisation shows the state
}

int CgudBLEScan::ShowModal()
{
    gumBeforeShowModal();
    const int result = wxDialog::ShowModal();
    CzxBtle& btle = zxGetBtle();
    // Runs however the dialog was closed, so a scan started here does not outlast it.
    if (btle.IsScanning())
        btle.ScanStop();
    btle.SetDiscoverHandler(nullptr, nullptr);
    return result;
}

bool CgudBLEScan::TransferDataToWindow()
{
    CzxBtle& btle = zxGetBtle();
    // Takes the column away as well, hence the insertion below. Deselection has no handler here,
    // so m_selectedIndex survives the rebuild.
    m_list->ClearAll();
    m_list->InsertColumn(0, _("Logger"), wxLIST_FORMAT_LEFT);
    const int count = btle.GetLoggerCount();
    for (int row = 0; row < count; ++row) {
        wxString name, identifier;
        // The last logger in the list comes first: with 3 loggers, row 0 shows index 2 and row 2
        // shows index 0.
        btle.GetLogger(count - 1 - row, name, identifier);
        m_list->InsertItem(row, name.empty() ? _("Unknown") : name);
    }
    m_list->SetColumnWidth(0, m_list->GetClientSize().x);
    m_scanBox->SetValue(btle.IsScanning());
    if (m_scanFailed) {
        wxString text = _("Scan failed to start - ");
        btle.GetStateText(text);
        m_failedText->SetLabel(text);
    }
    // Showing or hiding this line changes the room left for the list, which the Layout below
    // shares out again.
    m_failedText->Show(m_scanFailed);
    EnableOK();
    Layout();
    const bool valid = m_selectedIndex >= 0 && m_selectedIndex < count;
    for (int row = 0; row < count; ++row) {
        // With 3 loggers and index 2, row 0 is selected. If that raises a selection event,
        // OnSelected turns row 0 back into index 2, so nothing shifts.
        const bool selected = valid && row == count - 1 - m_selectedIndex;
        m_list->SetItemState(row, selected ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    }
    return true;
}

void CgudBLEScan::EnableOK()
{
    if (wxWindow* ok = FindWindow(wxID_OK))
        ok->Enable(m_selectedIndex >= 0 && m_selectedIndex < zxGetBtle().GetLoggerCount());
}

void CgudBLEScan::StartScan()
{
    // Only ever sets the flag; OnScan clears it before each new attempt.
    if (!zxGetBtle().ScanStart())
        m_scanFailed = true;
}

void CgudBLEScan::OnScan(wxCommandEvent& event)
{
    m_scanFailed = false;
    // The scan's own state decides, not the tick: after a failed start the redraw reads IsScanning
    // again and unticks the box.
    if (zxGetBtle().IsScanning())
        zxGetBtle().ScanStop();
    else
        StartScan();
    TransferDataToWindow();
}

void CgudBLEScan::OnClear(wxCommandEvent& event)
{
    CzxBtle& btle = zxGetBtle();
    // Remembered because the scan is stopped while the loggers are cleared and started again only
    // if it was running.
    const bool scanning = btle.IsScanning();
    if (scanning)
        btle.ScanStop();
    btle.ClearLoggers();
    btle.ForgetLoggers();
    // The old index referred to the list just cleared, so it is read anew before the redraw uses
    // it.
    m_selectedIndex = btle.GetSelectedIndex();
    if (scanning)
        StartScan();
    TransferDataToWindow();
}

void CgudBLEScan::OnSelected(wxListEvent& event)
{
    // Turns the row back into a list index: with 3 loggers, row 0 gives 2.
    m_selectedIndex = zxGetBtle().GetLoggerCount() - 1 - int(event.GetIndex());
    EnableOK();
}

void CgudBLEScan::OnActivated(wxListEvent& event)
{
    // A double click or Return on a row acts like OK, with the same validation and transfer, but
    // only while OK is enabled.
    wxWindow* ok = FindWindow(wxID_OK);
    if (ok && ok->IsEnabled() && Validate() && TransferDataFromWindow())
        EndModal(wxID_OK);
}

void CgudBLEScan::OnHelp(wxCommandEvent& event)
{
    wxGetApp().ShowHelp(m_adminMode ? _("AdministratorSettings.htm") : _("Options.htm"), this);
}

void CgudBLEScan::OnTimer(wxTimerEvent& event)
{
    zxGetBtle().OnScanDialogEvent();
}

// A discovery replaces its logger's entry in place or appends one, so a row
// the user picked still names the same logger: it stays picked, and OK gives
// the logger the user sees highlighted.
void CgudBLEScan::OnDiscovered(void* handle)
{
    // The handle is the pointer OnInitDialog registered together with this static function.
    auto* dialog = static_cast<CgudBLEScan*>(handle);
    CzxBtle& btle = zxGetBtle();
    // Only an index that names no logger is replaced. A valid one is kept while its row moves:
    // when a fourth logger is appended, index 0 goes from row 2 to row 3.
    if (dialog->m_selectedIndex < 0 || dialog->m_selectedIndex >= btle.GetLoggerCount())
        dialog->m_selectedIndex = btle.GetSelectedIndex();
    dialog->TransferDataToWindow();
}

bool gudShowBLEScan(wxWindow* parent, wxString& identifier, wxString& name, bool adminMode)
{
    // Without a parent, the main frame takes its place.
    CgudBLEScan dialog(parent ? parent : wxGetApp().m_frame, ID_BLE_SCAN_DIALOG, _("Bluetooth Smart Devices"));
    dialog.m_adminMode = adminMode;
    if (dialog.ShowModal() != wxID_OK)
        return false;
    CzxBtle& btle = zxGetBtle();
    // Checked against the count as it is now, since the list does not belong to the dialog. On
    // this path and on Cancel, identifier and name keep the caller's values.
    if (dialog.m_selectedIndex < 0 || dialog.m_selectedIndex >= btle.GetLoggerCount())
        return false;
    // GetLogger takes the name first and the identifier second, the reverse of this function's own
    // parameters; both are strings, so a swap would still compile.
    btle.GetLogger(dialog.m_selectedIndex, name, identifier);
    return true;
}
