/*
 * Shows a text describing the document in a read-only box, with buttons to copy it, append it to
 * the document's notes or fetch it again. m_text holds the text and a validator carries it to the
 * box, so m_text must be filled before a transfer. gudShowInformation fills it before the dialog
 * opens, and OnRefresh does so again on request.
 */
#include "dialogs/gudInformation.h"

#include "document/appOptions.h"
#include "app/gumApp.h"
#include "app/gumFrame.h"
#include "app/gumWindowHelpers.h"
#include "common/gumHelpers.h"
#include "data/docField.h"
#include "document/docDoc.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CgudInformation, wxDialog);

// OK needs no entry, because wxDialog closes itself on wxID_OK.
wxBEGIN_EVENT_TABLE(CgudInformation, wxDialog)
    EVT_BUTTON(wxID_COPY, CgudInformation::OnCopyText)
    EVT_BUTTON(ID_INFORMATION_ADD_TO_NOTES, CgudInformation::OnAddToNotes)
    EVT_BUTTON(ID_INFORMATION_REFRESH, CgudInformation::OnRefresh)
wxEND_EVENT_TABLE()

CgudInformation::CgudInformation(wxWindow* parent, wxWindowID id, const wxString& title,
                                 const wxPoint& position, const wxSize& size, long style)
{
    Create(parent, id, title, position, size, style);
}

CgudInformation::~CgudInformation() = default;

bool CgudInformation::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                             const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, title, position, size, style, "dialog");
    CreateControls();
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void CgudInformation::CreateControls()
{
    auto* main = new wxBoxSizer(wxVERTICAL);
    SetSizer(main);
    // wxTE_NOHIDESEL keeps the selection visible when the focus moves to the copy button, which
    // acts on it.
    m_textCtrl = new wxTextCtrl(this, ID_INFORMATION_TEXT, wxString(), wxDefaultPosition, wxDefaultSize,
                                wxTE_MULTILINE | wxTE_READONLY | wxTE_NOHIDESEL, wxDefaultValidator, "text");
    main->Add(m_textCtrl, 0, wxEXPAND | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    main->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxTOP, 5);
    const struct
    {
        const char* label;
        int id;
    } rows[] = {
        {"&Copy text", wxID_COPY},
        {"&Add to Notes", ID_INFORMATION_ADD_TO_NOTES},
        {"&Refresh", ID_INFORMATION_REFRESH},
        {"OK", wxID_OK},
    };
    for (const auto& row : rows) {
        buttons->Add(new wxButton(this, row.id, wxGetTranslation(row.label), wxDefaultPosition, wxDefaultSize, 0,
                                  wxDefaultValidator, "button"),
                     0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    }
    m_textCtrl->SetValidator(wxTextValidator(wxFILTER_NONE, &m_text));
    gumSetHeightInLines(m_textCtrl, 30, 80);
    gumSetWidthInChars(m_textCtrl, 40, 80);
}

// Copies the selected part, or the whole of m_text when nothing is selected.
void CgudInformation::OnCopyText(wxCommandEvent& event)
{
    wxString text = m_textCtrl->GetStringSelection();
    if (text.empty())
        text = m_text;
    // Pairs go first: replacing single returns first would turn each pair into two line breaks.
    // "a\r\nb\rc" becomes "a\nb\nc".
    text.Replace("\r\n", "\n");
    text.Replace("\r", "\n");
    if (!wxTheClipboard->Open())
        return;
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    wxTheClipboard->SetData(new wxTextDataObject(text));
    wxTheClipboard->Close();
}

// The notes changed, so the document is modified: closing it must not lose
// them without asking.
void CgudInformation::OnAddToNotes(wxCommandEvent& event)
{
    if (!m_doc)
        return;
    // Appends the whole text, whatever is selected, and does so again at each press.
    m_doc->m_notes += m_text;
    if (m_doc->m_owner)
        m_doc->m_owner->ModifyDoc();
}

void CgudInformation::OnRefresh(wxCommandEvent& event)
{
    // Emptied first, so that without a document the box goes blank.
    m_text.clear();
    if (m_doc)
        m_doc->GetInformationText(m_text);
    TransferDataToWindow();
}

// Gives wxID_CANCEL without opening anything when the feature is not allowed. A null document
// still opens the dialog, with an empty text.
int gudShowInformation(CdocDoc* doc)
{
    if (!appIsAllowed(FEATURE_INFORMATION))
        return wxID_CANCEL;
    CgudInformation dialog(wxGetApp().m_frame, ID_INFORMATION_DIALOG, _("Information"));
    dialog.m_doc = doc;
    dialog.m_text.clear();
    if (doc)
        doc->GetInformationText(dialog.m_text);
    gumBeforeShowModal();
    return dialog.ShowModal();
}
