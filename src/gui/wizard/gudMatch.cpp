/*
 * Runs the modal dialog that pairs the sensors stored in a template with those connected to the
 * logger. gudRunMatchDialog starts the connection, fills the rows and starts a timer; each tick
 * pumps Bluetooth and then either takes the logger's answer or looks for changed sensors. Both
 * ways lead through Refresh to Fill, which has the pairing redone in the document and shows it. OK
 * may first wait for the answer, and asks before it accepts a pairing that does not match.
 */
#include "wizard/gudMatch.h"

#include "app/gumApp.h"
#include "app/gumFrame.h"
#include "app/gumWindowHelpers.h"
#include "document/docDoc.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/manager/xhwBoxes.h"
#include "transport/zxMessageBox.h"
#include "document/gudMatchTemplate.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CgudMatch, wxDialog);

namespace {

constexpr int kTimerId = 1;
constexpr int kTimerMs = 200;
// The stopwatch counts whole milliseconds, hence the factor: an identify time of 2.5 seconds would
// give 2500.
constexpr long kAnswerMs = long(CxhwBoxes::kIdentifySeconds * 1000.0f);

} // namespace

wxBEGIN_EVENT_TABLE(CgudMatch, wxDialog)
    EVT_BUTTON(ID_MATCH_ROW_DISABLE_0, CgudMatch::OnDisableRow)
    EVT_COMMAND_RANGE(ID_MATCH_ROW_DISABLE_1, ID_MATCH_ROW_DISABLE_1 + 8, wxEVT_BUTTON, CgudMatch::OnDisableRow)
    EVT_BUTTON(ID_MATCH_REFRESH, CgudMatch::OnRefreshSensors)
    EVT_BUTTON(wxID_OK, CgudMatch::OnOK)
    EVT_UPDATE_UI(wxID_OK, CgudMatch::OnUpdateOK)
    EVT_CHAR_HOOK(CgudMatch::OnCharHook)
    EVT_BUTTON(wxID_HELP, CgudMatch::OnHelp)
    EVT_TIMER(kTimerId, CgudMatch::OnTimer)
wxEND_EVENT_TABLE()

CgudMatch::CgudMatch() : m_timer(this, kTimerId) {}

CgudMatch::CgudMatch(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                     const wxSize& size, long style)
    : m_timer(this, kTimerId)
{
    Create(parent, id, title, position, size, style);
}

CgudMatch::~CgudMatch()
{
    // Leaving the dialog by Cancel does not stop the timer elsewhere, and no tick may reach a
    // dialog being destroyed.
    m_timer.Stop();
}

bool CgudMatch::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                       const wxSize& size, long style)
{
    // Keeps the dialog's command events from passing on to the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, title, position, size, style, "dialog"))
        return false;
    CreateControls();
    GetSizer()->SetSizeHints(this);
    Centre();
    return true;
}

void CgudMatch::CreateControls()
{
    const CgumRes& res = wxGetApp().m_res;
    auto* main = new wxBoxSizer(wxVERTICAL);
    SetSizer(main);
    m_grid = new wxGridBagSizer(0, 0);
    // Rows that Fill hides leave empty grid rows, which the sizer would otherwise keep at its
    // larger default height. One pixel lets the dialog shrink to the rows in use.
    m_grid->SetEmptyCellSize(wxSize(1, 1));
    main->Add(m_grid, 0, wxALL, 5);

    const int centred = wxALIGN_CENTER_VERTICAL | wxALL;
    m_grid->Add(new wxStaticText(this, ID_MATCH_TEMPLATE_TITLE, _("Template")), wxGBPosition(0, 0),
                wxGBSpan(1, 2), centred, 5);
    m_grid->Add(new wxStaticText(this, ID_MATCH_SENSORS_TITLE, _("Sensors")), wxGBPosition(0, 3), wxGBSpan(1, 2),
                centred, 5);
    auto* refresh = new wxBitmapButton(this, ID_MATCH_REFRESH, res.m_pictures[PICTURE_MATCH_REFRESH]);
    refresh->SetToolTip(_("Refresh sensors"));
    refresh->Hide();
    m_grid->Add(refresh, wxGBPosition(0, 5), wxDefaultSpan, wxALL, 2);
    m_grid->Add(new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL),
                wxGBPosition(1, 0), wxGBSpan(1, 2), wxEXPAND | wxALL, 0);
    m_grid->Add(new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL),
                wxGBPosition(1, 3), wxGBSpan(1, 3), wxEXPAND | wxALL, 0);
    m_grid->Add(new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL),
                wxGBPosition(0, 2), wxGBSpan(12, 1), wxEXPAND | wxLEFT | wxRIGHT, 5);

    const wxIcon& icon = res.GetSensorIcon(wxString());
    // All rows are made once, with ids computed from the row number; Fill later finds them by id
    // and only changes, shows or hides them. Grid rows 0 and 1 hold the titles and lines, so row r
    // lies at r + 2. The starting texts are replaced before a row's controls are shown.
    for (int r = 0; r < kRows; ++r) {
        auto* storedIcon = new wxStaticBitmap(this, StoredIconId(r), icon);
        auto* storedName = new wxStaticText(this, StoredNameId(r), _("Static text"));
        auto* connectedIcon = new wxStaticBitmap(this, ConnectedIconId(r), icon);
        auto* connectedText = new wxStaticText(this, ConnectedTextId(r), _("Static text"));
        auto* disable = new wxBitmapButton(this, DisableId(r), res.m_pictures[PICTURE_MATCH_DISABLE]);
        disable->SetToolTip(_("Disable this sensor"));
        disable->Hide();
        m_grid->Add(storedIcon, wxGBPosition(r + 2, 0), wxDefaultSpan, centred, 5);
        m_grid->Add(storedName, wxGBPosition(r + 2, 1), wxDefaultSpan, centred, 5);
        m_grid->Add(connectedIcon, wxGBPosition(r + 2, 3), wxDefaultSpan, centred, 5);
        m_grid->Add(connectedText, wxGBPosition(r + 2, 4), wxDefaultSpan, centred, 5);
        m_grid->Add(disable, wxGBPosition(r + 2, 5), wxDefaultSpan, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    }

    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->AddButton(new wxButton(this, wxID_HELP, _("&Help")));
    gumRealizeButtonRow(buttons);
    main->Add(buttons, 0, wxEXPAND | wxALL, 5);
}

void CgudMatch::Fill()
{
    if (!m_doc)
        return;
    CdocDoc& doc = *m_doc;
    // The pairing must be redone first: the loop below reads m_matchInput and m_matchKept from the
    // document.
    gudMatchRefresh(doc);
    const CgumRes& res = wxGetApp().m_res;
    auto show = [this](int id, bool on) {
        if (wxWindow* window = FindWindow(id))
            window->Show(on);
    };
    auto setIcon = [this, &res](int id, const wxString& name) {
        if (auto* bitmap = dynamic_cast<wxStaticBitmap*>(FindWindow(id)))
            bitmap->SetIcon(res.GetSensorIcon(name));
    };
    auto setText = [this](int id, const wxString& text) {
        if (wxWindow* window = FindWindow(id))
            window->SetLabel(text);
    };

    int row = 0;
    // Rows are packed: only sockets with a stored sensor take one. With sensors stored in sockets
    // 0 and 2, socket 2 lands in row 1. DisableRowSensor counts the same way to get from a row
    // back to its socket, so the two loops must change together.
    for (int socket = 0; socket < CxhwSensorV::kCount && row < kRows; ++socket) {
        if (!doc.m_storedPresent[socket])
            continue;
        wxString name, icon;
        gudStoredSensorText(doc.m_fileBoxInfo, socket, name, icon);
        setIcon(StoredIconId(row), icon);
        setText(StoredNameId(row), name);
        show(StoredIconId(row), true);
        show(StoredNameId(row), true);
        // A negative input means that no connected sensor was paired with this socket; the stored
        // half of the row is then shown alone.
        const int input = doc.m_matchInput[socket];
        const bool paired = input >= 0;
        if (paired) {
            wxString text;
            gudConnectedSensorText(doc.m_boxInfo, input, doc.m_matchKept[socket], text, icon);
            setIcon(ConnectedIconId(row), icon);
            setText(ConnectedTextId(row), text);
        }
        show(ConnectedIconId(row), paired);
        show(ConnectedTextId(row), paired);
        show(DisableId(row), paired && doc.m_boxInfo.m_info.m_hardware == BOX_TYPE_TUNDRANE);
        ++row;
    }
    for (; row < kRows; ++row)
        for (int id : {StoredIconId(row), StoredNameId(row), ConnectedIconId(row), ConnectedTextId(row), DisableId(row)})
            show(id, false);

    bool disabled = false;
    for (int i = 0; i < CxhwSensorV::kCount; ++i) {
        // A sensor counts as disabled only when an id code shows that one is there; an empty input
        // does not bring up the refresh button.
        const CxhwSensor& sensor = doc.m_boxInfo.m_sensors[i];
        disabled = disabled || (sensor.m_idCode != 0 && !sensor.m_enable);
    }
    show(ID_MATCH_REFRESH, disabled);
}

void CgudMatch::Relayout()
{
    // Filling shows and hides rows, so the size needed changes. SetSizeHints also makes the new
    // size the smallest the user can drag the dialog to.
    Fit();
    Layout();
    GetSizer()->SetSizeHints(this);
}

void CgudMatch::Refresh(bool always)
{
    // m_box serves only to detect a change; Fill shows the document's own m_boxInfo. Without
    // boxes, m_box stays as it was.
    if (CxhwBoxes* boxes = xhwGetBoxes())
        boxes->GetPublicInfo(m_box);
    bool changed = always || m_box.m_info.m_changed;
    for (int i = 0; i < CxhwSensorV::kCount; ++i) {
        const CxhwSensor& sensor = m_box.m_sensors[i];
        changed = changed || sensor.m_changedId || sensor.m_changedCal || sensor.m_changedEnable;
    }
    // Runs on nearly every timer tick, so without a change the rows are neither paired nor laid
    // out again.
    if (!changed)
        return;
    // Clearing this is what lets OnUpdateOK offer OK again.
    if (m_doc)
        m_doc->m_waitingForFind = false;
    Fill();
    Relayout();
}

void CgudMatch::DisableRowSensor(int row)
{
    if (!m_doc)
        return;
    for (int socket = 0; socket < CxhwSensorV::kCount; ++socket) {
        // The order of the tests matters: a socket without a stored sensor is passed over before
        // row is counted down. With sensors stored in sockets 0, 2 and 3 and row 1, socket 0 takes
        // row to 0, socket 1 is not counted, and socket 2 is the one chosen.
        if (!m_doc->m_storedPresent[socket] || row-- > 0)
            continue;
        const int input = m_doc->m_matchInput[socket];
        CxhwBoxes* boxes = xhwGetBoxes();
        if (input >= 0 && boxes)
            boxes->SetSensorEnable(input, false);
        break;
    }
    Refresh();
}

void CgudMatch::OnDisableRow(wxCommandEvent& event)
{
    const int id = event.GetId();
    // Row 0 has an id of its own and the other rows follow on from ID_MATCH_ROW_DISABLE_1, so that
    // id plus 2 means row 3.
    DisableRowSensor(id == ID_MATCH_ROW_DISABLE_0 ? 0 : id - ID_MATCH_ROW_DISABLE_1 + 1);
}

void CgudMatch::OnRefreshSensors(wxCommandEvent& event)
{
    CxhwBoxes* boxes = xhwGetBoxes();
    if (!m_doc || !boxes)
        return;
    // Enables every input holding a sensor, including those already enabled. The rows are not
    // redrawn here; a later tick does that once the box's information reports a change.
    for (int i = 0; i < CxhwSensorV::kCount; ++i)
        if (m_doc->m_boxInfo.m_sensors[i].m_idCode != 0)
            boxes->SetSensorEnable(i, true);
}

void CgudMatch::OnOK(wxCommandEvent& event)
{
    // Pressed before the logger answered, OK waits for its answer, so the
    // pairing is made with what the logger tells, not with the reset's
    // empty description; so too while a logger plugged back is identified.
    CxhwBoxes* boxes = xhwGetBoxes();
    // TakeAnswer runs only when an answer is still due. If the user gives up the wait, it returns
    // false and the dialog stays open.
    if ((!m_answered || (boxes && boxes->IsConnectUnanswered())) && !TakeAnswer(true))
        return;
    if (!Validate() || !TransferDataFromWindow())
        return;
    // Must come after TakeAnswer, which may just have changed the pairing. Declining the question
    // leaves the dialog open.
    if (m_doc && !gudMatchAllKept(*m_doc)
        && !zxQuestionBox(_("The connected sensors do not match the template.") + zxNewLine()
                          + _("Would you like to continue anyway?")))
        return;
    EndModal(wxID_OK);
}

void CgudMatch::OnUpdateOK(wxUpdateUIEvent& event)
{
    const bool offered = !m_doc || !m_doc->m_waitingForFind;
    event.Enable(offered);
    // A button disabled with the keyboard on it leaves the keyboard on no
    // control, though the toolkit still names it as the focus, and the dialog
    // then takes no key, not even Escape: while OK waits, Cancel holds the
    // keyboard, and gives it back once OK is offered.
    wxWindow* ok = FindWindow(wxID_OK);
    wxWindow* cancel = FindWindow(wxID_CANCEL);
    // The event applies its state to the button only after this handler, so IsEnabled still tells
    // the former state. Equal values mean nothing has changed, and the focus is left alone on all
    // such updates.
    if (!ok || !cancel || ok->IsEnabled() == offered)
        return;
    wxWindow* focus = FindFocus();
    if (!offered && focus == ok) {
        cancel->SetFocus();
        m_cancelHoldsFocus = true;
    } else if (offered && m_cancelHoldsFocus) {
        m_cancelHoldsFocus = false;
        // If the user has moved the keyboard elsewhere meanwhile, it stays there. Otherwise OK is
        // enabled here at once, since a disabled button cannot take the focus.
        if (focus == cancel) {
            ok->Enable();
            ok->SetFocus();
        }
    }
}

void CgudMatch::OnCharHook(wxKeyEvent& event)
{
    // Return is for OK alone, not for Cancel holding the keyboard meanwhile.
    const int key = event.GetKeyCode();
    const wxWindow* ok = FindWindow(wxID_OK);
    // Returning without Skip ends the key here, so it presses no button.
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && ok && !ok->IsEnabled())
        return;
    event.Skip();
}

void CgudMatch::OnHelp(wxCommandEvent& event)
{
    wxGetApp().ShowHelp(_("Match.htm"), this);
}

void CgudMatch::OnTimer(wxTimerEvent& event)
{
    CxhwBoxes* boxes = xhwGetBoxes();
    if (boxes)
        boxes->PumpBluetooth();
    // Three things end the first wait: no boxes to ask, an answer, or the time allowed since the
    // connection began. After a timeout the rows are paired with whatever is known by then.
    // TakeAnswer refreshes by itself, hence the return.
    if (!m_answered && (!boxes || boxes->IsConnectAnswered() || m_connecting.Time() > kAnswerMs)) {
        TakeAnswer(false);
        return;
    }
    Refresh();
}

bool CgudMatch::TakeAnswer(bool wait)
{
    // The timer passes false and goes on at once; OK passes true and may block here until the
    // logger answers. Only a cancelled wait returns false, and then m_answered is left unset.
    CxhwBoxes* boxes = xhwGetBoxes();
    // Given up, the dialog stays as it was.
    if (wait && boxes && boxes->IsConnectUnanswered()
        && boxes->WaitConnectAnsweredServing() == CxhwBoxes::WAIT_CANCELLED)
        return false;
    // What the logger told since the reset is paired, changed or not.
    m_answered = true;
    // Forced, because an answer equal to what was known before sets no change flag, yet the
    // pairing must still be made and OK offered.
    Refresh(true);
    return true;
}

bool gudRunMatchDialog(CdocDoc& doc)
{
    CgudMatch dialog(wxGetApp().m_frame, ID_MATCH_DIALOG, _("Match sensors"));
    CxhwBoxes* boxes = xhwGetBoxes();
    if (boxes)
        boxes->Connect();
    // Started right after Connect, because OnTimer measures the time allowed for an answer from
    // here.
    dialog.m_connecting.Start();
    // Must be set before Fill, which does nothing without a document.
    dialog.m_doc = &doc;
    dialog.Fill();
    dialog.Fit();
    // Enter goes to OK from the start, never to Help beside it.
    if (wxWindow* ok = dialog.FindWindow(wxID_OK))
        ok->SetFocus();
    dialog.Layout();
    dialog.GetSizer()->SetSizeHints(&dialog);
    gumBeforeShowModal();
    dialog.m_timer.Start(kTimerMs);
    // On Cancel no search is started; the dialog's destructor stops the timer.
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // Stopped before the search begins, so that no further tick pumps or refreshes during it.
    dialog.m_timer.Stop();
    if (boxes)
        boxes->StartSearch();
    return true;
}
