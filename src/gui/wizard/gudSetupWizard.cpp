#include "wizard/gudSetupWizard.h"

#include "app/gumApp.h"
#include "document/docDoc.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/manager/xhwBoxes.h"
#include "transport/zxMessageBox.h"
#include "wizard/gudSetupDuration.h"
#include "wizard/gudSetupPages.h"
#include "wizard/gudSetupRange.h"
#include "wizard/gudSetupReadings.h"
#include "wizard/gudSetupReady.h"
#include "wizard/gudSetupTimingMass.h"
#include "wizard/gudSetupTimingMeasurement.h"
#include "wizard/gudSetupTimingObject.h"
#include "wizard/gudSetupTimingSensors.h"
#include "wizard/gudSetupType.h"

#include <algorithm>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>

wxIMPLEMENT_DYNAMIC_CLASS(CgudSetupWizard, wxWizard);

wxBEGIN_EVENT_TABLE(CgudSetupWizard, wxWizard)
    EVT_WIZARD_PAGE_CHANGED(ID_SETUP_WIZARD, CgudSetupWizard::OnPageChanged)
    EVT_WIZARD_PAGE_CHANGING(ID_SETUP_WIZARD, CgudSetupWizard::OnPageChanging)
    EVT_WIZARD_HELP(ID_SETUP_WIZARD, CgudSetupWizard::OnWizardHelp)
    EVT_BUTTON(ID_SETUP_START, CgudSetupWizard::OnStart)
    EVT_UPDATE_UI(ID_SETUP_START, CgudSetupWizard::OnUpdateStart)
    EVT_TIMER(ID_SETUP_WIZARD_TIMER, CgudSetupWizard::OnTimer)
    EVT_SIZE(CgudSetupWizard::OnSize)
wxEND_EVENT_TABLE()

CgudSetupWizard::CgudSetupWizard(wxWindow* parent, wxWindowID id, const wxPoint& position)
{
    Create(parent, id, position);
}

CgudSetupWizard::~CgudSetupWizard() = default;

bool CgudSetupWizard::Create(wxWindow* parent, wxWindowID id, const wxPoint& position)
{
    SetExtraStyle(wxWIZARD_EX_HELPBUTTON | wxWS_EX_BLOCK_EVENTS);
    if (!wxWizard::Create(parent, id, _("Logging Setup Wizard"), wxNullBitmap, position,
                          wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER))
        return false;
    CreatePages();
    return true;
}

void CgudSetupWizard::CreatePages()
{
    m_pageType = new CgudSetupType(this);
    m_pageTimingMeasurement = new CgudSetupTimingMeasurement(this);
    m_pageTimingSensors = new CgudSetupTimingSensors(this);
    m_pageTimingObject = new CgudSetupTimingObject(this);
    m_pageTimingMass = new CgudSetupTimingMass(this);
    m_pageRange = new CgudSetupRange(this);
    m_pageReadings = new CgudSetupReadings(this);
    m_pageDuration = new CgudSetupDuration(this);
    m_pageReady = new CgudSetupReady(this);
    for (wxWizardPage* page : Pages()) {
        gudMakeScrollable(page);
        GetPageAreaSizer()->Add(page);
    }
    // A layout holding only hidden pages would count for nothing while the
    // page to be shown is being filled, and the wizard fitted then.
    GetPageAreaSizer()->Add(0, 0);
}

std::array<wxWizardPage*, 9> CgudSetupWizard::Pages() const
{
    return {m_pageType,     m_pageTimingMeasurement, m_pageTimingSensors, m_pageTimingObject, m_pageTimingMass,
            m_pageRange,    m_pageReadings,          m_pageDuration,      m_pageReady};
}

void CgudSetupWizard::FitPage(wxWindow* page)
{
    gudLayOutPage(page);
    const wxRect area = WorkArea();
    // The pages are fitted to their contents; the sizer keeps the wizard
    // within the screen and, given less room, shrinks the page area, not
    // the buttons, and the pages scroll.
    FitPages();
    GetSizer()->SetSizeHints(this);
    // Grown, it is moved back onto the work area.
    if (!IsShown())
        return;
    wxRect rect = GetRect();
    rect.x = std::max(area.x, std::min(rect.x, area.GetRight() + 1 - rect.width));
    rect.y = std::max(area.y, std::min(rect.y, area.GetBottom() + 1 - rect.height));
    if (rect.GetPosition() != GetPosition())
        Move(rect.GetPosition());
}

wxRect CgudSetupWizard::WorkArea() const
{
    const int display = wxDisplay::GetFromWindow(this);
    return wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
}

void CgudSetupWizard::FitPages()
{
    for (wxWizardPage* page : Pages())
        if (page)
            page->SetMinSize(gudContentsOf(page)->GetSizer()->GetMinSize());
}

void CgudSetupWizard::OnSize(wxSizeEvent& event)
{
    event.Skip();
    // The window manager's frame is known only once the wizard is shown.
    const wxSize room = WorkArea().GetSize();
    if (IsShown() && (GetSize().x > room.x || GetSize().y > room.y))
        CallAfter([this] {
            if (wxWizardPage* page = GetCurrentPage())
                FitPage(page);
        });
}

bool CgudSetupWizard::RunWizard(wxWizardPage* firstPage)
{
    m_timer.SetOwner(this, ID_SETUP_WIZARD_TIMER);
    m_timer.Start(200, wxTIMER_CONTINUOUS);
    RefreshFromLogger();
    const bool finished = wxWizard::RunWizard(firstPage);
    m_timer.Stop();
    return finished;
}

void CgudSetupWizard::RefreshFromLogger()
{
    // The pages decide from the document's copy, which takes the logger's
    // news on an event of its own: watching the logger instead, a page could
    // be redrawn before the document heard of a change, and never after.
    if (!m_doc)
        return;
    m_boxInfo.TakeFrom(m_doc->m_boxInfo);
    bool changed = m_boxInfo.m_info.m_changed;
    for (int i = 0; i < CxhwSensorV::kCount; ++i) {
        const CxhwSensor& sensor = m_boxInfo.m_sensors[i];
        if (sensor.m_changedId || sensor.m_changedCal || sensor.m_changedEnable)
            changed = true;
    }
    // A port or device refused, or no longer, changes why Start is greyed.
    if (m_doc->m_refusedText != m_refusedText) {
        m_refusedText = m_doc->m_refusedText;
        changed = true;
    }
    if (changed)
        if (wxWizardPage* page = GetCurrentPage())
            page->TransferDataToWindow();
}

bool CgudSetupWizard::IsDocReady() const
{
    return m_doc && m_doc->m_state <= DOC_STATE_READY;
}

bool CgudSetupWizard::CanStart() const
{
    return m_doc && StartRefusal().empty();
}

wxString CgudSetupWizard::StartRefusal() const
{
    if (!m_doc)
        return wxString();
    if (!m_setup.IsLogTypeSupported(*m_doc)) {
        if (m_doc->m_boxInfo.m_info.m_hardware == BOX_TYPE_NONE) {
            // The logger may be there on a port another program holds, told
            // first, or one this user may not open: the same words as a
            // Start's.
            const wxString& held = m_doc->m_heldText;
            const wxString refused = m_doc->GetRefusalsAlone();
            const wxString found = _("No logger found. Connect a logger to begin logging.")
                                   + (refused.empty() ? wxString() : zxNewLine() + refused);
            return held.empty() ? found : held + zxNewLine() + found;
        }
        return _("The selected options will not work with the current sensor configuration");
    }
    if (!m_doc->CanStartFromSetup())
        return _("At this user level a file's readings cannot be continued.");
    return wxString();
}

wxString CgudSetupWizard::GetHelpPage() const
{
    const wxWizardPage* page = GetCurrentPage();
    const char* name = "Setup.htm";
    if (page == m_pageTimingMeasurement)
        name = "SetupMeasurement.htm";
    else if (page == m_pageTimingSensors)
        name = "SetupSensors.htm";
    else if (page == m_pageTimingObject)
        name = "SetupObject.htm";
    else if (page == m_pageTimingMass)
        name = "SetupMass.htm";
    else if (page == m_pageReadings)
        name = "SetupReadings.htm";
    else if (page == m_pageDuration)
        name = "SetupDuration.htm";
    else if (page == m_pageReady)
        name = "SetupReady.htm";
    return wxGetTranslation(name);
}

void CgudSetupWizard::OnPageChanging(wxWizardEvent& event)
{
    if (event.GetDirection() && !m_setup.IsLogTypeSupported(*m_doc)) {
        // With no logger that, not the set-up, is what stands in the way.
        zxMessageBox(StartRefusal());
        event.Veto();
        return;
    }
    const wxWizardPage* current = GetCurrentPage();
    const bool finishing = m_start || (current && !current->GetNext());
    // Refused as Start is; the set-up may still be looked at.
    if ((m_start || (event.GetDirection() && finishing)) && !m_doc->CanStartFromSetup()) {
        event.Veto();
        return;
    }
    if (!finishing) {
        event.Skip();
        return;
    }
    const bool option = xhwHasMivaOption(*m_doc);
    if (!m_setup.CheckSensorScales(*m_doc, option, false)) {
        event.Skip();
        return;
    }
    if (xhwLacksMivaOption(*m_doc)
        && !zxQuestionBox(_("One or more sensor scales will be automatically adjusted.") + zxNewLine()
                          + _("Would you like to continue?"))) {
        event.Veto();
        return;
    }
    m_setup.CheckSensorScales(*m_doc, option, true);
    event.Skip();
}

void CgudSetupWizard::OnStart(wxCommandEvent&)
{
    wxWizardPage* page = GetCurrentPage();
    if (!page || !page->Validate() || !page->TransferDataFromWindow())
        return;
    m_start = true;
    if (!ShowPage(nullptr, true))
        m_start = false;
}

void CgudSetupWizard::OnUpdateStart(wxUpdateUIEvent& event)
{
    event.Enable(CanStart());
}

void CgudSetupWizard::OnPageChanged(wxWizardEvent& event)
{
    if (wxWindow* forward = FindWindow(wxID_FORWARD)) {
        if (GetCurrentPage() == m_pageReady)
            forward->SetLabel(_("&Start"));
        forward->Enable(GetCurrentPage() != m_pageReady || (m_doc && m_doc->CanStartFromSetup()));
    }
    event.Skip();
}

void CgudSetupWizard::OnWizardHelp(wxWizardEvent&)
{
    wxGetApp().ShowHelp(GetHelpPage(), this);
}

void CgudSetupWizard::OnTimer(wxTimerEvent&)
{
    if (CxhwBoxes* boxes = xhwGetBoxes())
        boxes->PumpBluetooth();
    RefreshFromLogger();
}
