/*
 * Lets the user pick one of the scales the set-up offers for a triggered run. Filling the page has
 * the set-up update its triggered calibration, then lists its choices and marks the current one. A
 * pick goes straight to the set-up in OnScaleChoice, not when the page is left, and the list then
 * follows whatever index the set-up reports. The duration page comes next, and its GetPrev leads
 * back here only while the trigger has choices.
 */
#include "wizard/gudSetupRange.h"

#include "document/docDoc.h"
#include "wizard/gudSetupPages.h"
#include "wizard/gudSetupWizard.h"

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

wxIMPLEMENT_DYNAMIC_CLASS(CgudSetupRange, wxWizardPage);

wxBEGIN_EVENT_TABLE(CgudSetupRange, wxWizardPage)
    EVT_CHOICE(ID_SETUP_RANGE_CHOICE, CgudSetupRange::OnScaleChoice)
wxEND_EVENT_TABLE()

CgudSetupRange::CgudSetupRange(wxWizard* parent)
{
    Create(parent);
}

bool CgudSetupRange::Create(wxWizard* parent)
{
    wxWizardPage::Create(parent, wxNullBitmap);
    CreateControls();
    GetSizer()->SetSizeHints(this);
    return true;
}

void CgudSetupRange::CreateControls()
{
    wxBoxSizer* texts = nullptr;
    wxStaticBoxSizer* group = gudBeginPage(this, _("Scales"), texts);
    auto* grid = new wxFlexGridSizer(1, 1, 0, 0);
    group->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    m_scaleChoice = new wxChoice(this, ID_SETUP_RANGE_CHOICE, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                                 wxDefaultValidator, "choice");
    grid->Add(m_scaleChoice, 0, wxALIGN_CENTER | wxALL, 5);
    group->Add(5, 5, 1, wxEXPAND, 0);

    gudAddText(this, texts, _("Some sensors have a choice of scales."), 0);
    gudAddText(this, texts, _("Select the required scale from the list."));
    gudAddStartRow(this, texts);
}

wxWizardPage* CgudSetupRange::GetPrev() const
{
    CgudSetupWizard& wizard = gudWizardOf(this);
    // Without a ready document there is no page to go back to, and wxWizard greys its Back button
    // on null.
    return wizard.IsDocReady() ? wizard.m_pageType : nullptr;
}

wxWizardPage* CgudSetupRange::GetNext() const
{
    return gudWizardOf(this).m_pageDuration;
}

bool CgudSetupRange::TransferDataToWindow()
{
    CxhwSetup& setup = gudSetupOf(this);
    const CdocDoc& doc = gudDocOf(this);
    // Has to come before the count, the labels and the index are read, so that all three belong to
    // the same state of the set-up.
    setup.UpdateTriggeredCalib(doc, xhwHasMivaOption(doc));
    m_scaleChoice->Clear();
    const int count = setup.GetTriggerChoiceCount();
    for (int i = 0; i < count; ++i)
        m_scaleChoice->Append(setup.GetTriggerChoiceLabel(i));
    const int index = setup.GetTriggeredCalibIdx();
    // Clear has dropped the old selection, so an index outside the list leaves no scale marked.
    if (index >= 0 && index < count)
        m_scaleChoice->SetSelection(index);
    return gudFinishTransferToWindow(this);
}

bool CgudSetupRange::TransferDataFromWindow()
{
    // The choice has no validator, so this does not carry the selected scale to the set-up.
    return wxWizardPage::TransferDataFromWindow();
}

void CgudSetupRange::OnScaleChoice(wxCommandEvent&)
{
    TransferDataFromWindow();
    CxhwSetup& setup = gudSetupOf(this);
    const CdocDoc& doc = gudDocOf(this);
    const int selected = m_scaleChoice->GetSelection();
    setup.SelectTriggeredCalib(doc, xhwHasMivaOption(doc), selected);
    const int index = setup.GetTriggeredCalibIdx();
    // If the user picks 2 and the set-up reports 1, the list moves to 1; if it reports -1, the
    // user's pick stays shown. SetSelection sends no choice event, so this handler is not entered
    // again.
    if (index != selected && index >= 0 && index < int(m_scaleChoice->GetCount()))
        m_scaleChoice->SetSelection(index);
}
