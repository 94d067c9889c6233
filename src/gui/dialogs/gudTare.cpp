/*
 * Asks for a channel and two readings and shifts the channel's values by their difference.
 * gudTareChannel drives it: it gives the dialog its document, fills the channel list, lets
 * SetChannel prefill both readings, and after OK parses the texts and hands the offset to the
 * document's data. m_from and m_to hold the texts, and the dialog's transfer calls move them to
 * and from the fields. Picking another channel runs SetChannel again, which replaces both texts.
 */
#include "dialogs/gudTare.h"

#include "app/gumApp.h"
#include "app/gumFrame.h"
#include "app/gumWindowHelpers.h"
#include "common/gumHelpers.h"
#include "data/docConversion.h"
#include "dialogs/gudFitPickers.h"
#include "document/docDoc.h"
#include "views/gucChannel.h"
#include "views/gucNumberValidator.h"

#include <algorithm>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

bool IsNumber(const wxString& text, double* value)
{
    return gumReadTypedNumber(text, value);
}

bool IsTimeContent(int content)
{
    return content == CONTENT_READING || content == CONTENT_ELAPSED_TIME;
}

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CgudTare, wxDialog);

wxBEGIN_EVENT_TABLE(CgudTare, wxDialog)
    EVT_COMBOBOX(ID_TARE_CHANNEL, CgudTare::OnChannel)
    EVT_UPDATE_UI(wxID_OK, CgudTare::OnUpdateOk)
    EVT_BUTTON(wxID_HELP, CgudTare::OnHelp)
wxEND_EVENT_TABLE()

CgudTare::CgudTare(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                   const wxSize& size, long style)
{
    Create(parent, id, title, position, size, style);
}

CgudTare::~CgudTare() = default;

bool CgudTare::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                      const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, title, position, size, style, "dialog");
    CreateControls();
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void CgudTare::CreateControls()
{
    auto* main = new wxBoxSizer(wxVERTICAL);
    SetSizer(main);
    auto* grid = new wxFlexGridSizer(3, 2, 0, 0);
    grid->AddGrowableCol(1);
    main->Add(grid, 1, wxEXPAND | wxALL, 5);
    // The grid has two columns and fills row by row, so each label must be added just before its
    // control.
    auto row = [this, grid](const wxString& label, wxWindow* control) {
        grid->Add(new wxStaticText(this, wxID_STATIC, label, wxDefaultPosition, wxDefaultSize, 0, "staticText"), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 5);
        grid->Add(control, 1, wxEXPAND | wxALL, 5);
    };
    m_channelCtrl = new CgucChannel(this, ID_TARE_CHANNEL, wxString(), wxDefaultPosition, wxDefaultSize,
                                    wxArrayString(), wxCB_READONLY);
    row(_("Channel"), m_channelCtrl);
    m_fromCtrl = new wxTextCtrl(this, ID_TARE_FROM, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                CgucNumberValidator(&m_from), "text");
    row(_("Tare from"), m_fromCtrl);
    m_toCtrl = new wxTextCtrl(this, ID_TARE_TO, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                              CgucNumberValidator(&m_to), "text");
    row(_("Tare to"), m_toCtrl);
    main->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL | wxHELP), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}

// With no field the earlier texts stay as they are. m_doc has to be set before the call, since
// without it there is no reading to find and both texts show 0.
void CgudTare::SetChannel(CdocField* field)
{
    m_field = field;
    m_channelCtrl->SelectChannel(field);
    if (!field)
        return;
    float x = DOC_NO_VALUE;
    bool fromTool = false;
    if (m_doc) {
        const CdocDoc& doc = *m_doc;
        const CdocTool& tool = doc.m_tool;
        const bool fastRun = doc.m_activity == ACTIVITY_FAST && doc.m_data.m_logNext > 0;
        CdocField* axisX = m_doc->m_graph.GetFieldX();
        // A time channel is read at the cursor only while the X axis shows a time content too;
        // other channels need just the active reading tool.
        if (tool.m_now.m_active && tool.m_now.m_tool == TOOL_READING &&
            (!IsTimeContent(field->m_content) || (axisX && IsTimeContent(axisX->m_content)))) {
            wxString text;
            x = tool.GetReadingAtCursor(text, field);
            fromTool = !docIsNoValue(x);
        }
        // In a fast run that has logged something, the field's current value stands in for a
        // missing cursor reading, and while fetching it replaces even one that was found.
        if (fromTool) {
            if (doc.m_state == DOC_STATE_FETCHING && fastRun)
                x = field->m_current;
        } else if ((doc.m_state == DOC_STATE_FETCHING || doc.m_state == DOC_STATE_RUNNING) && fastRun) {
            x = field->m_current;
        } else {
            x = DOC_NO_VALUE;
        }
    }
    // Both texts start equal, so OK without an edit gives an offset of 0. A missing value is
    // written as 0, never as the no-value marker.
    m_from = m_to = field->GetValueText(-1, docIsNoValue(x) ? 0.0f : x);
    m_selectTo = true;
}

bool CgudTare::TransferDataToWindow()
{
    const bool ok = wxDialog::TransferDataToWindow();
    // The base call has already filled the fields, which would undo a selection made earlier. The
    // flag is cleared on first use, so later transfers leave the focus alone until SetChannel sets
    // it again.
    if (m_selectTo) {
        m_selectTo = false;
        if (m_toCtrl->IsEnabled()) {
            m_toCtrl->SetFocus();
            m_toCtrl->SelectAll();
        }
    }
    return ok;
}

void CgudTare::OnChannel(wxCommandEvent& event)
{
    // Saves what was typed first: if no channel is selected, SetChannel leaves the texts alone and
    // the transfer back restores them.
    TransferDataFromWindow();
    SetChannel(m_channelCtrl->GetSelectedChannel());
    TransferDataToWindow();
    gudFitPickers(*this);
}

void CgudTare::OnUpdateOk(wxUpdateUIEvent& event)
{
    double value = 0.0;
    // The parsed value is dropped here; gudTareChannel parses the texts again once the dialog has
    // closed.
    event.Enable(IsNumber(m_from, &value) && IsNumber(m_to, &value) && m_channelCtrl->GetSelectedChannel());
}

bool gudTareChannel(CdocDoc* doc, CdocFieldKey& key, bool choose)
{
    if (!doc)
        return false;
    CgudTare dialog(wxGetApp().m_frame, ID_TARE_DIALOG, _("Tare"));
    dialog.m_doc = doc;
    dialog.m_channelCtrl->Clear();
    dialog.m_channelCtrl->m_includeIndex = true;
    dialog.m_channelCtrl->m_includeAllSensors = false;
    dialog.m_channelCtrl->AddChannels(doc);
    dialog.m_channelCtrl->Enable(choose);
    // A key that matches no field ends the call before anything is shown, with the key unchanged.
    CdocField* field = doc->m_data.m_fields.Find(key);
    if (!field)
        return false;
    dialog.SetChannel(field);
    gudFitPickers(dialog);
    gumBeforeShowModal();
    if (dialog.ShowModal() != wxID_OK)
        return false;
    CdocField* chosen = dialog.m_channelCtrl->GetSelectedChannel();
    // Must precede TareField, which takes the key. Without choose the caller's key stays as it
    // was, and so it does after Cancel.
    if (choose)
        key = chosen ? CdocFieldKey(chosen->m_key, -1, chosen) : CdocFieldKey();
    double from = 0.0;
    double to = 0.0;
    if (!chosen || !IsNumber(dialog.m_from, &from) || !IsNumber(dialog.m_to, &to))
        return false;
    // The offset as typed: the difference of the two decimals, not what
    // double arithmetic leaves of it (101.3 - 0.1 is 101.19999999999999).
    const int a = docDecimalPlaces(from, kDocMostPlaces);
    const int b = docDecimalPlaces(to, kDocMostPlaces);
    // Rounds to the longer of the two fractions: from 1.9 to 2 gives one place, so the offset is
    // 0.1. If either count is negative, the plain difference is used.
    const double offset = a >= 0 && b >= 0 ? docRoundDecimal(to - from, std::max(a, b)) : to - from;
    return doc->m_data.TareField(key, offset);
}

void CgudTare::OnHelp(wxCommandEvent& event)
{
    wxGetApp().ShowHelp(wxGetTranslation("Tare.htm"), this);
}
