/*
 * Lets the user pick a channel and smooth it with a slider whose moves act on the document at
 * once. SetChannel loads the channel's present smoothing into m_smoothing, and the validator
 * carries that number to and from the slider. OnSlider passes it on to the document. Nothing is
 * undone here: the value to go back to is left in the field's m_smoothEpsilonWas for the caller,
 * who should call SetChannel before showing the dialog.
 */
#include "dialogs/gudSmooth.h"

#include "app/gumApp.h"
#include "app/gumWindowHelpers.h"
#include "dialogs/gudFitPickers.h"
#include "document/docDoc.h"
#include "views/gucChannel.h"

#include <algorithm>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

namespace {

// Both the end of the slider and the upper limit in SetChannel, which must agree.
constexpr int kMaxSmoothing = 20;

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CgudSmooth, wxDialog);

wxBEGIN_EVENT_TABLE(CgudSmooth, wxDialog)
    EVT_COMBOBOX(ID_SMOOTH_CHANNEL, CgudSmooth::OnChannel)
    EVT_SLIDER(ID_SMOOTH_SLIDER, CgudSmooth::OnSlider)
    EVT_BUTTON(wxID_HELP, CgudSmooth::OnHelp)
wxEND_EVENT_TABLE()

CgudSmooth::CgudSmooth(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                       const wxSize& size, long style)
{
    Create(parent, id, title, position, size, style);
}

CgudSmooth::~CgudSmooth() = default;

bool CgudSmooth::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                        const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, title, position, size, style, "dialog");
    CreateControls();
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void CgudSmooth::CreateControls()
{
    auto* main = new wxBoxSizer(wxVERTICAL);
    SetSizer(main);
    auto label = [this](const wxString& text) {
        return new wxStaticText(this, wxID_STATIC, text, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    };
    main->Add(label(_("The selected channel is smoothed, typically to reduce noise on the graph.")), 0,
              wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    main->Add(new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"),
              0, wxEXPAND | wxALL, 5);
    main->Add(label(_("Channel to be smoothed")), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    m_channelCtrl = new CgucChannel(this, ID_SMOOTH_CHANNEL, wxString(), wxDefaultPosition, wxDefaultSize,
                                    wxArrayString(), wxCB_READONLY);
    main->Add(m_channelCtrl, 0, wxEXPAND | wxALL, 5);
    main->Add(label(_("Smoothing")), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    main->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    row->Add(label(_("None")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxSlider(this, ID_SMOOTH_SLIDER, 0, 0, kMaxSmoothing, wxDefaultPosition, wxDefaultSize,
                          wxSL_HORIZONTAL, wxGenericValidator(&m_smoothing), "slider"),
             1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(label(_("Maximum")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button"));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button"));
    buttons->AddButton(new wxButton(this, wxID_HELP, _("&Help"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button"));
    gumRealizeButtonRow(buttons);
    main->Add(buttons, 0, wxEXPAND | wxALL, 5);
}

// Changes only the selection and m_smoothing; the slider follows at the next TransferDataToWindow.
// Without a channel the smoothing is 0.
void CgudSmooth::SetChannel(CdocField* field)
{
    m_channelCtrl->SelectChannel(field);
    if (!field) {
        m_smoothing = 0;
        return;
    }
    // Saved before any move of the slider can change the field.
    field->m_smoothEpsilonWas = field->m_smoothEpsilon;
    // A stored count of 35 shows as 20, while the field keeps its 35 until the slider is moved.
    m_smoothing = std::clamp(field->m_smoothEpsilon, 0, kMaxSmoothing);
}

void CgudSmooth::OnChannel(wxCommandEvent& event)
{
    // Must come before SetChannel: afterwards it would overwrite the new channel's smoothing with
    // the old slider position.
    TransferDataFromWindow();
    SetChannel(m_channelCtrl->GetSelectedChannel());
    TransferDataToWindow();
    gudFitPickers(*this);
}

void CgudSmooth::OnSlider(wxCommandEvent& event)
{
    // Fetches the slider's new position into m_smoothing, which is what the document receives
    // below.
    TransferDataFromWindow();
    CdocField* field = m_channelCtrl->GetSelectedChannel();
    // With no channel selected, or one that belongs to no document, the slider moves without
    // effect.
    if (field && field->m_doc)
        field->m_doc->m_data.SetFieldSmoothing(CdocFieldKey(field->m_key, -1, field), m_smoothing);
    TransferDataToWindow();
    Fit();
}

void CgudSmooth::OnHelp(wxCommandEvent& event)
{
    // The page name goes through the translation, so a language can name a help page of its own.
    wxGetApp().ShowHelp(wxGetTranslation("Smooth.htm"), this);
}
