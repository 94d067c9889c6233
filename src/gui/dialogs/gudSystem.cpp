/*
 * Builds a form with three centred lines of text, a gauge and Download and Cancel buttons. The
 * constructor passes its arguments to Create, which makes the window, has CreateControls fill it,
 * then fits and centres it. The event table is empty, so both buttons get wxDialog's own handling:
 * Download carries wxID_OK, Cancel wxID_CANCEL, and each closes a modal run with its id.
 */
#include "dialogs/gudSystem.h"

#include "app/gumWindowHelpers.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CgudSystem, wxDialog);

wxBEGIN_EVENT_TABLE(CgudSystem, wxDialog)
wxEND_EVENT_TABLE()

CgudSystem::CgudSystem(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                       const wxSize& size, long style)
{
    Create(parent, id, title, position, size, style);
}

CgudSystem::~CgudSystem() = default;

bool CgudSystem::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                        const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, title, position, size, style, "dialog");
    CreateControls();
    // CreateControls must have set the sizer by now, or GetSizer() is null. The call also resizes
    // the window to the sizer's minimum, so centring has to follow it.
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void CgudSystem::CreateControls()
{
    auto* main = new wxBoxSizer(wxVERTICAL);
    SetSizer(main);
    auto label = [this, main](int id, const wxString& text) {
        main->Add(new wxStaticText(this, id, text, wxDefaultPosition, wxDefaultSize, 0, "staticText"), 0,
                  wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    };
    label(ID_SYSTEM_STATUS1, _("Static text"));
    label(ID_SYSTEM_STATUS2, _("Static text"));
    label(ID_SYSTEM_PROMPT, _("Click Download to continue"));
    auto* gauge = new wxGauge(this, ID_SYSTEM_GAUGE, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL,
                              wxDefaultValidator, "gauge");
    gauge->SetValue(1);
    main->Add(gauge, 0, wxEXPAND | wxALL, 5);
    // This sizer places buttons by their ids, so the platform's convention decides their order,
    // not the order of the AddButton calls.
    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, _("&Download"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button"));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button"));
    gumRealizeButtonRow(buttons);
    main->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}
