/*
 * Builds the parts the wizard's pages have in common and keeps them up to date. gudBeginPage sets
 * up two sizers, which the other helpers fill with texts, radio buttons and the Start row;
 * gudMakeScrollable can then move a finished layout into a scrolled window. A page ends each fill
 * with gudFinishTransferToWindow, which updates the Start row, runs the validators and has the
 * wizard fit the page. The set-up and the document are reached through the page's parent, so they
 * are shared by all pages of one wizard.
 */
#include "wizard/gudSetupPages.h"

#include "document/appOptions.h"
#include "common/gumHelpers.h"
#include "wizard/gudSetupWizard.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/wizard.h>

CgudSetupWizard& gudWizardOf(const wxWindow* page)
{
    // The cast is unchecked: the argument has to be a direct child of the wizard, not a control on
    // a page or the scrolled contents.
    return *static_cast<CgudSetupWizard*>(page->GetParent());
}

CxhwSetup& gudSetupOf(const wxWindow* page)
{
    return gudWizardOf(page).m_setup;
}

CdocDoc& gudDocOf(const wxWindow* page)
{
    return *gudWizardOf(page).m_doc;
}

void gudMakeScrollable(wxWizardPage* page)
{
    // This is a copy, taken before the scrolled window is created: Reparent changes the page's own
    // child list during the loop, and the new window must not be moved into itself.
    const wxWindowList controls = page->GetChildren();
    auto* contents = new wxScrolledWindow(page, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                          wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL, "contents");
    for (wxWindow* control : controls)
        control->Reparent(contents);
    wxSizer* layout = page->GetSizer();
    // Passing false keeps the old sizer alive, so that the contents can take it over on the next
    // line.
    page->SetSizer(nullptr, false);
    contents->SetSizer(layout);
    contents->SetScrollRate(10, 10);
    // The wizard gives the page its size; the contents only fill it.
    contents->SetMinSize(wxSize(0, 0));
    auto* frame = new wxBoxSizer(wxVERTICAL);
    frame->Add(contents, 1, wxEXPAND, 0);
    page->SetSizer(frame);
    // The validated controls are the page's grandchildren now.
    page->SetExtraStyle(page->GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
}

wxScrolledWindow* gudContentsOf(const wxWindow* page)
{
    return wxDynamicCast(page->FindWindow("contents"), wxScrolledWindow);
}

void gudLayOutPage(wxWindow* page)
{
    page->Layout();
    // A page that was never made scrollable has no such window and needs only its own layout.
    // Otherwise the page is laid out first, which gives the contents the size they then work with.
    if (wxScrolledWindow* contents = gudContentsOf(page)) {
        contents->FitInside();
        contents->Layout();
    }
}

wxStaticBoxSizer* gudBeginPage(wxWizardPage* page, const wxString& title, wxBoxSizer*& texts)
{
    auto* main = new wxBoxSizer(wxHORIZONTAL);
    page->SetSizer(main);
    auto* left = new wxBoxSizer(wxVERTICAL);
    main->Add(left, 0, wxEXPAND, 0);
    auto* box = new wxStaticBox(page, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    auto* group = new wxStaticBoxSizer(box, wxVERTICAL);
    left->Add(group, 1, wxEXPAND | wxALL, 5);
    main->Add(new wxStaticLine(page, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL, "staticLine"), 0,
              wxEXPAND | wxLEFT | wxRIGHT, 5);
    texts = new wxBoxSizer(wxVERTICAL);
    main->Add(texts, 1, wxEXPAND, 0);
    return group;
}

wxStaticText* gudAddText(wxWindow* page, wxSizer* texts, const wxString& text, int spacer)
{
    if (spacer > 0)
        texts->Add(5, 5, spacer, wxEXPAND, 0);
    auto* label = new wxStaticText(page, wxID_STATIC, text, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    texts->Add(label, 0, wxALL, 5);
    return label;
}

void gudAddStartRow(wxWindow* page, wxSizer* texts)
{
    texts->Add(5, 5, 1, wxEXPAND, 0);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    texts->Add(row, 0, wxEXPAND, 0);
    row->Add(new wxStaticText(page, wxID_STATIC, _("Select Start to begin logging."), wxDefaultPosition,
                              wxDefaultSize, 0, "staticText"),
             0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(5, 5, 1, wxEXPAND, 0);
    row->Add(new wxButton(page, ID_SETUP_START, _("Start"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                          "button"),
             0, wxLEFT | wxTOP | wxBOTTOM, 2);
}

wxWindow* gudAddRadio(wxWindow* page, wxSizer* sizer, int id, const wxString& label, bool first, int spacer)
{
    if (spacer > 0)
        sizer->Add(5, 5, spacer, wxEXPAND, 0);
    // wxRB_GROUP opens a new group and the buttons added after it join it, so first belongs to one
    // button per group.
    auto* button = new wxRadioButton(page, id, label, wxDefaultPosition, wxDefaultSize, first ? wxRB_GROUP : 0,
                                     wxDefaultValidator, "radioButton");
    button->SetValue(false);
    sizer->Add(button, 0, wxALL, 5);
    return button;
}

void gudRemoveChoice(wxWindow* page, int feature, int id, wxWindow* hiddenText)
{
    if (appIsAllowed(feature))
        return;
    wxWindow* window = page->FindWindow(id);
    if (!window)
        return;
    if (wxSizer* sizer = window->GetContainingSizer()) {
        // The index is needed because the spacer before the window goes too. In spacer, A, spacer,
        // B, removing B takes out position 3 and then 2, leaving spacer, A. A neighbour that is
        // not a spacer stays.
        int position = -1;
        const wxSizerItemList& items = sizer->GetChildren();
        int i = 0;
        for (const wxSizerItem* item : items) {
            if (item->GetWindow() == window)
                position = i;
            ++i;
        }
        if (position >= 0) {
            sizer->Remove(position); // detaches the window
            if (position > 0 && sizer->GetItem(size_t(position - 1))->IsSpacer())
                sizer->Remove(position - 1);
        } else {
            sizer->Detach(window);
        }
    }
    // Once destroyed, the button is no longer found by its id, which CgudRadioGroup takes as a
    // sign to skip it.
    window->Destroy();
    if (hiddenText)
        hiddenText->Hide();
}

bool gudFinishTransferToWindow(wxWizardPage* page)
{
    if (wxWindow* start = page->FindWindow(ID_SETUP_START)) {
        const CgudSetupWizard& wizard = gudWizardOf(page);
        start->Enable(wizard.CanStart());
        // Where Start is greyed, the text beside it says why.
        const wxString refusal = wizard.StartRefusal();
        wxSizer* row = start->GetContainingSizer();
        // Relies on gudAddStartRow putting the text into the row before the button.
        wxSizerItem* text = row ? row->GetItem(size_t(0)) : nullptr;
        if (auto* label = text ? wxDynamicCast(text->GetWindow(), wxStaticText) : nullptr) {
            label->SetLabel(refusal.empty() ? _("Select Start to begin logging.") : refusal);
            // A refused device's lines are long: they wrap to the first
            // line's width, and the page grows down, not out of the screen.
            const wxString first = label->GetLabel().BeforeFirst('\n');
            // Text of a single line is not wrapped. The spare character width keeps the first line
            // itself whole: if it measures 200 pixels and a character 6, lines wrap at 206.
            if (first != label->GetLabel())
                label->Wrap(label->GetTextExtent(first).x + label->GetCharWidth());
        }
    }
    // The qualified call goes past the page's own override, which calls this function and would
    // otherwise recurse without end. Fitting comes afterwards, when the label and the controls
    // have their new contents.
    const bool result = page->wxWindow::TransferDataToWindow();
    gudWizardOf(page).FitPage(page);
    return result;
}

bool gudReadPositive(const wxString& text, double& value, wxString& pointText)
{
    double number = 0.0;
    wxString typed;
    // Written as a negated comparison so that NaN is refused as well, which a test for number <=
    // 0.0 would let through.
    if (!gumReadTypedNumber(text, &number, &typed) || !(number > 0.0))
        return false;
    value = number;
    pointText = typed;
    return true;
}

bool gudIsDistanceMeasurement(int measurement)
{
    return measurement == MEASUREMENT_SPEED || measurement == MEASUREMENT_VELOCITY
           || measurement == MEASUREMENT_KINETIC_ENERGY || measurement == MEASUREMENT_MOMENTUM;
}
