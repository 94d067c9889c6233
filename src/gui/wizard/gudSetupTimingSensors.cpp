/*
 * Builds the wizard page that settles how a timing run uses its sensors and how far apart two of
 * them stand. TransferDataToWindow fills the controls from the wizard's set-up and
 * TransferDataFromWindow stores them back, which a click on a radio button also does at once. The
 * count of timing inputs comes from the document's logger description and decides whether a
 * measurement between two sensors is offered.
 */
#include "wizard/gudSetupTimingSensors.h"

#include "document/appOptions.h"
#include "document/docDoc.h"
#include "views/gucNumberValidator.h"
#include "wizard/gudSetupPages.h"
#include "wizard/gudSetupWizard.h"

#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Matched by position with kValues, and with the enable array in TransferDataToWindow: a new
// choice needs a place in all three and a higher count where m_group is built.
const int kIds[] = {ID_SETUP_SENSORS_ANY, ID_SETUP_SENSORS_EACH, ID_SETUP_SENSORS_FROM_TO};
const int kValues[] = {TIMING_SENSOR_ANY, TIMING_SENSOR_EACH, TIMING_SENSOR_FROM_TO};

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CgudSetupTimingSensors, wxWizardPage);

wxBEGIN_EVENT_TABLE(CgudSetupTimingSensors, wxWizardPage)
    EVT_UPDATE_UI(ID_SETUP_SENSORS_COUNT, CgudSetupTimingSensors::OnUpdateCount)
    EVT_RADIOBUTTON(ID_SETUP_SENSORS_ANY, CgudSetupTimingSensors::OnRadio)
    EVT_RADIOBUTTON(ID_SETUP_SENSORS_EACH, CgudSetupTimingSensors::OnRadio)
    EVT_RADIOBUTTON(ID_SETUP_SENSORS_FROM_TO, CgudSetupTimingSensors::OnRadio)
    EVT_UPDATE_UI(ID_SETUP_SENSORS_DISTANCE, CgudSetupTimingSensors::OnUpdateDistance)
wxEND_EVENT_TABLE()

CgudSetupTimingSensors::CgudSetupTimingSensors(wxWizard* parent)
{
    Create(parent);
}

bool CgudSetupTimingSensors::Create(wxWizard* parent)
{
    wxWizardPage::Create(parent, wxNullBitmap);
    CreateControls();
    GetSizer()->SetSizeHints(this);
    return true;
}

void CgudSetupTimingSensors::CreateControls()
{
    wxBoxSizer* texts = nullptr;
    wxStaticBoxSizer* group = gudBeginPage(this, _("Sensors"), texts);
    m_countLine = new wxStaticText(this, ID_SETUP_SENSORS_COUNT, "<n> suitable sensor(s) have been detected",
                                   wxDefaultPosition, wxDefaultSize, 0, "staticText");
    group->Add(m_countLine, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* column = new wxBoxSizer(wxVERTICAL);
    group->Add(column, 1, wxEXPAND, 0);
    column->Add(5, 5, 1, wxEXPAND, 0);
    column->Add(new wxStaticText(this, wxID_STATIC, _("Make one measurement:"), wxDefaultPosition, wxDefaultSize, 0,
                                 "staticText"),
                0, wxALL, 5);
    gudAddRadio(this, column, ID_SETUP_SENSORS_ANY, _("At any sensor"), true, 0);
    column->Add(5, 5, 1, wxEXPAND, 0);
    gudAddRadio(this, column, ID_SETUP_SENSORS_EACH, _("At each sensor"), false, 0);
    column->Add(5, 5, 1, wxEXPAND, 0);
    gudAddRadio(this, column, ID_SETUP_SENSORS_FROM_TO, _("From one sensor to another"), false, 0);
    column->Add(5, 5, 1, wxEXPAND, 0);
    group->Add(5, 5, 1, wxEXPAND, 0);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    group->Add(row, 0, wxEXPAND, 0);
    row->Add(new wxStaticText(this, wxID_STATIC, _("Distance between sensors (cm)"), wxDefaultPosition,
                              wxDefaultSize, 0, "staticText"),
             0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_distanceCtrl = new wxTextCtrl(this, ID_SETUP_SENSORS_DISTANCE, "100", wxDefaultPosition, wxDefaultSize, 0,
                                    CgucNumberValidator(&m_distanceText), "text");
    row->Add(m_distanceCtrl, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    gudAddText(this, texts, _("Sensors can be used in different ways."), 0);
    gudAddText(this, texts, _("At any sensor: \na single measurement is made at any available sensor."), 2);
    m_eachText = gudAddText(this, texts, _("At each sensor:\none measurement is made at each available sensor."));
    gudAddText(this, texts,
               _("From one sensor to another:\na single measurement is made with two sensors,\ntypically as an "
                 "object moves from one sensor to another."));
    gudAddStartRow(this, texts);

    gudRemoveChoice(this, FEATURE_SETUP_EACH_SENSOR, ID_SETUP_SENSORS_EACH, m_eachText);
    // Built after the removal above, so the "At each sensor" button may already be gone though
    // kIds still lists it.
    m_group = CgudRadioGroup(this, kIds, kValues, 3);
}

wxWizardPage* CgudSetupTimingSensors::GetPrev() const
{
    return gudWizardOf(this).m_pageTimingMeasurement;
}

wxWizardPage* CgudSetupTimingSensors::GetNext() const
{
    return gudWizardOf(this).m_pageTimingObject;
}

void CgudSetupTimingSensors::OnUpdateCount(wxUpdateUIEvent&)
{
    // wxWidgets sends update events in idle time, so a change in the document's count is noticed
    // while the page is open, without a click.
    UpdateCount();
}

void CgudSetupTimingSensors::UpdateCount()
{
    const int count = gudDocOf(this).m_boxInfo.CountTimingInputs();
    if (count == m_timingInputs)
        return;
    m_timingInputs = count;
    m_countLine->SetLabel(count == 1 ? wxString("1 suitable sensor has been detected")
                                     : wxString::Format("%d suitable sensor(s) have been detected", count));
}

bool CgudSetupTimingSensors::TransferDataToWindow()
{
    // Counted before "From one sensor to another" asks, so that it is
    // offered when the page is first shown.
    UpdateCount();
    const CxhwSetup& setup = gudSetupOf(this);
    m_group.Select(setup.m_timingSensor);
    // With m_manualCalculation set, one measurement at each sensor is offered only for a time
    // difference or an SHM period; without it, the measurement does not matter.
    const bool each = !setup.m_manualCalculation || setup.m_measurement == MEASUREMENT_TIME_DIFFERENCE
                      || setup.m_measurement == MEASUREMENT_SHM_PERIOD;
    // In the order of kIds. With one timing input and m_manualCalculation off this is {true, true,
    // false}; a second input makes the last true.
    const bool enable[] = {true, each, m_timingInputs > 1};
    m_group.EnableAll(enable);
    m_distanceText = setup.m_sensorGapS;
    // Goes by the stored choice alone. OnUpdateDistance also asks for a distance measurement, so a
    // field enabled here may be greyed at the next update.
    m_distanceCtrl->Enable(setup.m_timingSensor == TIMING_SENSOR_FROM_TO);
    return gudFinishTransferToWindow(this);
}

void CgudSetupTimingSensors::OnUpdateDistance(wxUpdateUIEvent& event)
{
    event.Enable(m_group.GetValue() == TIMING_SENSOR_FROM_TO
                 && gudIsDistanceMeasurement(gudSetupOf(this).m_measurement));
}

bool CgudSetupTimingSensors::TransferDataFromWindow()
{
    // Runs first so that the validator can bring the field's text into m_distanceText before it is
    // read below. A false result is passed on, but does not keep the choice from being stored.
    const bool result = wxWizardPage::TransferDataFromWindow();
    CxhwSetup& setup = gudSetupOf(this);
    setup.SetTimingSensor(gudDocOf(this), m_group.GetValue());
    double gap = 0.0;
    // Text that gudReadPositive turns down leaves m_sensorGap as it was.
    if (gudReadPositive(m_distanceText, gap, setup.m_sensorGapS))
        setup.m_sensorGap = float(gap);
    return result;
}

void CgudSetupTimingSensors::OnRadio(wxCommandEvent& event)
{
    // Stored without waiting for a page change: when the logger changes, the wizard's
    // RefreshFromLogger calls TransferDataToWindow, which would otherwise select the old choice
    // again.
    TransferDataFromWindow();
    event.Skip();
}
