/*
 * Lets the user pick a calculation and the channels it works on, then has the document's data
 * create the resulting channel. m_function, m_fieldA and m_fieldB hold the choice:
 * TransferDataToWindow mends them and refills the lists from them, and TransferDataFromWindow
 * reads the lists back. A change in a list runs the second and then the first, so a channel that
 * no longer suits the function is replaced at once. gudFunctionPlot sets the document and the
 * starting choice before the first transfer and reads the members once OK has closed the dialog.
 */
#include "dialogs/gudFunction.h"

#include "document/appOptions.h"
#include "common/gumResCore.h"
#include "common/gumStringIds.h"
#include "app/gumApp.h"
#include "app/gumFrame.h"
#include "app/gumWindowHelpers.h"
#include "dialogs/gudFitPickers.h"
#include "document/docDoc.h"
#include "transport/zxMessageBox.h"
#include "views/gucChannel.h"

#include <vector>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

namespace {

// The items of the function list keep pointers to these rows as client data, so the rows must
// outlive the dialog and stay at their addresses.
struct Function
{
    int code;
    // Untranslated: FillFunctions looks up the translation when it adds the item.
    const char* label;
    bool twoChannels;
};

// The rows stand in the order the list shows them. A code without a row, such as
// FUNCTION_DUPLICATE, cannot be chosen here.
const Function kFunctions[] = {
    {FUNCTION_FIT, wxTRANSLATE("Best Straight Line Fit"), false},
    {FUNCTION_GRADIENT, wxTRANSLATE("Differentiate"), false},
    {FUNCTION_AREA, wxTRANSLATE("Integrate"), false},
    {FUNCTION_DIFFERENCE, wxTRANSLATE("Difference (a - b)"), true},
    {FUNCTION_PRODUCT, wxTRANSLATE("Product (a * b)"), true},
};

// Names the same codes as the rows marked twoChannels above. A new function of two channels must
// be added in both places, or its b list would stay hidden.
bool UsesChannelB(int function)
{
    return function == FUNCTION_DIFFERENCE || function == FUNCTION_PRODUCT;
}

wxStaticText* MakeLabel(wxWindow* parent, int id, const wxString& text)
{
    return new wxStaticText(parent, id, text, wxDefaultPosition, wxDefaultSize, 0, "staticText");
}

// A null field gives a default key, so an unset channel b can still be passed on.
CdocFieldKey KeyOf(CdocField* field)
{
    return field ? CdocFieldKey(field->m_key, -1, field) : CdocFieldKey();
}

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CgudFunction, wxDialog);

// One handler serves the three lists, because a change in one can alter what the others offer or
// select.
wxBEGIN_EVENT_TABLE(CgudFunction, wxDialog)
    EVT_COMBOBOX(ID_FUNCTION_CHANNEL_A, CgudFunction::OnChange)
    EVT_COMBOBOX(ID_FUNCTION_CHANNEL_B, CgudFunction::OnChange)
    EVT_CHOICE(ID_FUNCTION_CHOICE, CgudFunction::OnChange)
    EVT_UPDATE_UI(wxID_OK, CgudFunction::OnOkUpdate)
    EVT_BUTTON(wxID_HELP, CgudFunction::OnHelp)
wxEND_EVENT_TABLE()

CgudFunction::CgudFunction() = default;

CgudFunction::CgudFunction(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                           const wxSize& size, long style)
{
    Create(parent, id, title, position, size, style);
}

CgudFunction::~CgudFunction() = default;

bool CgudFunction::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                          const wxSize& size, long style)
{
    // Command events stop at the dialog instead of rising to its parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, title, position, size, style, "dialog");
    CreateControls();
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

// The grid positions, not the order of creation, decide what stands where: the function in row 0,
// channel a in row 1, channel b in row 2. The lists stay empty until TransferDataToWindow fills
// them.
void CgudFunction::CreateControls()
{
    m_mainSizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(m_mainSizer);
    const wxString intro = _("Create a new channel containing values calculated using the selected function");
    m_mainSizer->Add(MakeLabel(this, wxID_STATIC, intro), 0, wxEXPAND | wxALL, 10);

    auto* grid = new wxGridBagSizer(0, 0);
    grid->SetEmptyCellSize(wxSize(10, 20));
    m_mainSizer->Add(grid, 0, wxEXPAND | wxALL, 5);
    m_labelA = MakeLabel(this, ID_FUNCTION_LABEL_A, _("Channel a"));
    grid->Add(m_labelA, wxGBPosition(1, 0), wxDefaultSpan, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_channelBCtrl = new CgucChannel(this, ID_FUNCTION_CHANNEL_B, wxString(), wxDefaultPosition, wxDefaultSize,
                                     wxArrayString(), wxCB_READONLY);
    grid->Add(m_channelBCtrl, wxGBPosition(2, 1), wxDefaultSpan, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_channelACtrl = new CgucChannel(this, ID_FUNCTION_CHANNEL_A, wxString(), wxDefaultPosition, wxDefaultSize,
                                     wxArrayString(), wxCB_READONLY);
    grid->Add(m_channelACtrl, wxGBPosition(1, 1), wxDefaultSpan, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(MakeLabel(this, wxID_STATIC, _("Function")), wxGBPosition(0, 0), wxDefaultSpan,
              wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_functionCtrl = new wxChoice(this, ID_FUNCTION_CHOICE, wxDefaultPosition, wxDefaultSize, wxArrayString(), 0,
                                  wxDefaultValidator, "choice");
    grid->Add(m_functionCtrl, wxGBPosition(0, 1), wxDefaultSpan, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_labelB = MakeLabel(this, ID_FUNCTION_LABEL_B, _("Channel b"));
    grid->Add(m_labelB, wxGBPosition(2, 0), wxDefaultSpan, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->AddGrowableRow(1);
    grid->AddGrowableCol(1);

    auto* description = new wxStaticText(this, wxID_STATIC, intro, wxDefaultPosition, wxDefaultSize,
                                         wxST_NO_AUTORESIZE, "staticText");
    // The intro is only a first text. The validator points at m_description and copies it into the
    // label on each transfer to the window.
    description->SetValidator(wxGenericValidator(&m_description));
    m_mainSizer->Add(description, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 10);

    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button"));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button"));
    buttons->AddButton(new wxButton(this, wxID_HELP, _("&Help"), wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button"));
    gumRealizeButtonRow(buttons);
    m_mainSizer->Add(buttons, 0, wxEXPAND | wxALL, 5);
}

CdocField* CgudFunction::GetXChannel() const
{
    if (!m_doc)
        return nullptr;
    if (CdocField* x = m_doc->m_graph.GetFieldX())
        return x;
    return GetTimeChannel();
}

CdocField* CgudFunction::GetTimeChannel() const
{
    if (!m_doc)
        return nullptr;
    const CdocFieldV& fields = m_doc->m_data.m_fields;
    CdocFieldKey key;
    // The search that succeeds leaves its channel in key, and the second one runs only if the
    // first finds nothing.
    if (fields.FindContent(key, 0, CONTENT_ELAPSED_TIME) || fields.FindContent(key, 0, CONTENT_READING))
        return fields.Find(key);
    return nullptr;
}

// A channel cannot be fitted against itself, so a fit refuses the x channel; a gradient or an area
// refuses the time channel for the same reason. Other codes take any channel that exists. Without
// a document there is no x or time channel to refuse.
bool CgudFunction::IsChannelAllowed(int function, const CdocField* field) const
{
    if (!field)
        return false;
    switch (function) {
    case FUNCTION_FIT: return field != GetXChannel();
    case FUNCTION_GRADIENT:
    case FUNCTION_AREA: return field != GetTimeChannel();
    default: return true;
    }
}

CdocField* CgudFunction::DefaultChannelB(int function, CdocField* a, CdocField* b) const
{
    if (!UsesChannelB(function) || b || !a || !m_doc)
        return b;
    const CdocFieldV& fields = m_doc->m_data.m_fields;
    const int at = fields.IndexOf(a);
    if (at < 0)
        return b;
    // Counts on GetAt giving null outside the list. Of three channels, a at 0 gets b at 1, and a
    // at 2 finds nothing at 3 and gets b at 1. A lone channel at 0 finds nothing at 1 or -1, so b
    // stays null.
    if (CdocField* next = fields.GetAt(at + 1))
        return next;
    return fields.GetAt(at - 1);
}

wxString CgudFunction::Letter(const CdocField* field) const
{
    if (!field || !m_doc)
        return wxString();
    return field->GetLetter(m_doc->m_data.m_fields.GetLetterNumber(field));
}

// Puts the sentence together from separately translated pieces that carry their own quotes and
// spaces. With a shown as V and x as T, a fit reads: Best straight line fit to "V" with respect to
// "T". A channel not yet chosen appears as a question in its place, while the gradient and the
// area have fixed texts without channels.
void CgudFunction::BuildDescription(int function, const CdocField* a, const CdocField* b)
{
    const wxString opening = wxGetTranslation(" \"");
    const wxString respect = wxGetTranslation("\" with respect to \"");
    const wxString joining = wxGetTranslation("\" and \"");
    const wxString closing = wxGetTranslation("\"");
    const wxString duplicate = wxGetTranslation("Duplicate \"");
    const wxString nameA = a ? Letter(a) : _("Channel?");
    const wxString nameB = b ? Letter(b) : _("Channel?");
    const CdocField* x = GetXChannel();
    const wxString nameX = x ? Letter(x) : _("Graph X axis");
    switch (function) {
    case FUNCTION_DUPLICATE: m_description = duplicate + nameA + closing; break;
    case FUNCTION_FIT: m_description = _("Best straight line fit to") + opening + nameA + respect + nameX + closing; break;
    case FUNCTION_GRADIENT: m_description = gumGetString(STR_GRADIENT); break;
    case FUNCTION_AREA: m_description = gumGetString(STR_AREA_UNDER_GRAPH); break;
    case FUNCTION_DIFFERENCE:
        m_description = _("Difference between") + opening + nameA + joining + nameB + closing;
        break;
    case FUNCTION_PRODUCT: m_description = _("Product of") + opening + nameA + joining + nameB + closing; break;
    default: m_description.clear(); break;
    }
}

// Supplies a replacement when a does not suit the function. If the last channel is the graph's x,
// a fit gets the one before it.
CdocField* CgudFunction::LastAllowed(int function) const
{
    if (!m_doc)
        return nullptr;
    const CdocFieldV& fields = m_doc->m_data.m_fields;
    for (int i = fields.GetCount() - 1; i >= 0; --i)
        if (IsChannelAllowed(function, fields.GetAt(i)))
            return fields.GetAt(i);
    return nullptr;
}

// 0 is the code of no row in the table, so it can stand for the lack of a selection.
int CgudFunction::SelectedFunction() const
{
    const int item = m_functionCtrl->GetSelection();
    if (item == wxNOT_FOUND)
        return 0;
    const auto* function = static_cast<const Function*>(m_functionCtrl->GetClientData(unsigned(item)));
    return function ? function->code : 0;
}

void CgudFunction::FillFunctions()
{
    // Functions of two channels are left out of the list unless this feature is allowed.
    const bool twoChannels = appIsAllowed(FEATURE_TWO_CHANNEL_FUNCTIONS);
    std::vector<const Function*> listed;
    for (const Function& function : kFunctions)
        if (!function.twoChannels || twoChannels)
            listed.push_back(&function);
    // Emptying the list takes the keyboard focus from it, which the toolkit
    // gives it as the dialog opens (and the user by choosing), and leaves
    // the dialog deaf to Escape: it is filled again only when the functions
    // allowed change.
    bool same = m_functionCtrl->GetCount() == listed.size();
    // Comparing addresses is enough, because each item holds a pointer into the one static table.
    for (unsigned i = 0; same && i < listed.size(); ++i)
        same = m_functionCtrl->GetClientData(i) == listed[i];
    if (!same) {
        m_functionCtrl->Clear();
        // The list takes only a plain void pointer. SelectedFunction casts it back to const, so
        // the row is not written through it.
        for (const Function* function : listed)
            m_functionCtrl->Append(wxGetTranslation(function->label),
                                   const_cast<void*>(static_cast<const void*>(function)));
    }
    int selected = wxNOT_FOUND;
    for (unsigned i = 0; i < listed.size(); ++i)
        if (listed[i]->code == m_function)
            selected = int(i);
    // If m_function is not among the listed rows the selection is cleared, and SelectedFunction
    // then gives 0.
    m_functionCtrl->SetSelection(selected);
}

// Offers only the channels allowed for m_function, so a must be mended before this runs. Clearing
// the list loses its selection, which is set again from m_fieldA.
void CgudFunction::FillChannelsA()
{
    m_channelACtrl->Clear();
    if (m_doc) {
        const CdocFieldV& fields = m_doc->m_data.m_fields;
        for (int i = 0; i < fields.GetCount(); ++i) {
            CdocField* field = fields.GetAt(i);
            if (IsChannelAllowed(m_function, field))
                m_channelACtrl->Append(gucChannelTitle(*m_doc, *field), static_cast<void*>(field));
        }
    }
    if (!m_fieldA || m_channelACtrl->SelectChannel(m_fieldA) < 0)
        m_channelACtrl->SetSelection(wxNOT_FOUND);
    m_channelACtrl->Enable();
}

// Lists every channel, a included, so a product can square a channel. It is filled even while
// hidden: going from a difference to a fit and back keeps the b chosen before.
void CgudFunction::FillChannelsB()
{
    m_channelBCtrl->Clear();
    if (m_doc) {
        const CdocFieldV& fields = m_doc->m_data.m_fields;
        for (int i = 0; i < fields.GetCount(); ++i) {
            CdocField* field = fields.GetAt(i);
            if (field)
                m_channelBCtrl->Append(gucChannelTitle(*m_doc, *field), static_cast<void*>(field));
        }
    }
    if (!m_fieldB || m_channelBCtrl->SelectChannel(m_fieldB) < 0)
        m_channelBCtrl->SetSelection(wxNOT_FOUND);
    m_channelBCtrl->Enable();
}

// The order matters: b's default is looked up next to a, so a is settled first, and the
// description needs both.
bool CgudFunction::TransferDataToWindow()
{
    if (!IsChannelAllowed(m_function, m_fieldA))
        m_fieldA = LastAllowed(m_function);
    m_fieldB = DefaultChannelB(m_function, m_fieldA, m_fieldB);
    BuildDescription(m_function, m_fieldA, m_fieldB);
    FillFunctions();
    FillChannelsA();
    FillChannelsB();
    const bool two = UsesChannelB(m_function);
    m_labelA->SetLabel(two ? _("Channel a") : _("Channel"));
    m_labelB->Show(two);
    m_channelBCtrl->Show(two);
    // The validator copies m_description into the label here, so the description must be built by
    // now.
    const bool done = wxDialog::TransferDataToWindow();
    // Comes last, since the fit depends on the items, the labels and which controls are shown.
    gudFitPickers(*this);
    return done;
}

// The toolkit also calls this on OK, so the members hold the final choice after ShowModal returns.
bool CgudFunction::TransferDataFromWindow()
{
    const bool done = wxDialog::TransferDataFromWindow();
    m_function = SelectedFunction();
    m_fieldA = m_channelACtrl->GetSelectedChannel();
    m_fieldB = m_channelBCtrl->GetSelectedChannel();
    // Changing from a difference to an area with the time channel as a, for example, moves a to
    // the last channel that is not the time channel.
    if (!IsChannelAllowed(m_function, m_fieldA))
        m_fieldA = LastAllowed(m_function);
    m_fieldB = DefaultChannelB(m_function, m_fieldA, m_fieldB);
    return done;
}

// Reading must come first: filling the lists first would overwrite the user's new choice with the
// old members.
void CgudFunction::OnChange(wxCommandEvent& event)
{
    TransferDataFromWindow();
    TransferDataToWindow();
}

// Looks at the controls themselves, not the members, and asks for channel b only where the
// function uses it.
void CgudFunction::OnOkUpdate(wxUpdateUIEvent& event)
{
    const int function = SelectedFunction();
    bool ok = IsChannelAllowed(function, m_channelACtrl->GetSelectedChannel());
    if (UsesChannelB(function))
        ok = ok && m_channelBCtrl->GetSelectedChannel();
    event.Enable(ok);
}

void CgudFunction::OnHelp(wxCommandEvent& event)
{
    wxGetApp().ShowHelp(_("Function.htm"), this);
}

bool gudFunctionPlot(CdocDoc* doc, CdocFieldKey& key)
{
    if (!doc || !appIsAllowed(FEATURE_FUNCTION_PLOT))
        return false;
    CgudFunction dialog(wxGetApp().m_frame, ID_FUNCTION_DIALOG, _("Function"));
    dialog.m_doc = doc;
    dialog.m_function = FUNCTION_FIT;
    dialog.m_fieldA = doc->m_data.m_fields.Find(key);
    dialog.m_fieldB = nullptr;
    if (!dialog.m_fieldA)
        return false;
    dialog.m_fieldB = dialog.DefaultChannelB(FUNCTION_FIT, dialog.m_fieldA, nullptr);
    // Called before the dialog is shown, so that gudFitPickers can still centre it. b is null for
    // the starting fit and gets its default when the user turns to a function of two channels.
    dialog.TransferDataToWindow();
    gumBeforeShowModal();
    if (dialog.ShowModal() != wxID_OK)
        return false;
    const int function = dialog.m_function;
    // The transfer on OK may have found no allowed channel and left a null, so the choice is
    // checked again.
    if (!dialog.IsChannelAllowed(function, dialog.m_fieldA) || (UsesChannelB(function) && !dialog.m_fieldB))
        return false;
    // The message is the only sign of failure: the result stays true, as it tells of a confirmed
    // choice and not of a channel added.
    if (!doc->m_data.CreateFunctionField(KeyOf(dialog.m_fieldA), KeyOf(dialog.m_fieldB), function, nullptr))
        zxMessageBox(gumGetString(STR_CANNOT_ADD_CHANNEL));
    return true;
}
