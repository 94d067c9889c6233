/*
 * Runs a sensor's calibration searches and hands the results on as plain Choice copies, so that
 * users of the set-up need not know the sensor's own types. FindCalibChoice fills the kept list
 * that GetAt and IsSelected then read; the static searches keep nothing.
 */
#include "document/xhwSetupChoices.h"

#include "devices/sensors/xhwSenCalibChoiceV.h"
#include "devices/sensors/xhwSensor.h"

#include <algorithm>

namespace {

CxhwSetupChoices::Choice ToChoice(const CxhwSenCalibChoice& from)
{
    CxhwSetupChoices::Choice choice;
    choice.m_index = from.m_index;
    choice.m_ident = from.m_ident;
    choice.m_code = from.m_code;
    choice.m_label = from.m_label;
    return choice;
}

} // namespace

int CxhwSetupChoices::FindCalibChoice(const CxhwSensor& sensor, const CxutBoxInfo& logger, bool fallBack,
                                      bool scope)
{
    // A new list each time, not a refill: copies of this object share the old one through the
    // pointer and must keep theirs.
    m_list = std::make_shared<CxhwSenCalibChoiceV>();
    const int found = sensor.FindCalibChoice(*m_list, logger, fallBack, scope);
    m_count = std::min(m_list->GetCount(), kMaxChoices);
    for (int i = 0; i < m_count; ++i)
        m_choices[i] = ToChoice((*m_list)[i]);
    // Entries past kMaxChoices are cut off, so a found index of 22 becomes -1.
    return found >= 0 && found < m_count ? found : -1;
}

const CxhwSetupChoices::Choice& CxhwSetupChoices::GetAt(int i) const
{
    static const Choice none;
    return i >= 0 && i < m_count ? m_choices[i] : none;
}

bool CxhwSetupChoices::IsSelected(const CxhwSensor& sensor, int i) const
{
    // The list is null until FindCalibChoice has run, hence the test first.
    return m_list && i >= 0 && i < m_count && m_list->IsSelected(sensor, i);
}

// On false, choice keeps what the caller had in it.
bool CxhwSetupChoices::GetCalibChoice(Choice& choice, const CxhwSensor& sensor, const CxutBoxInfo& logger,
                                      bool fallBack, bool scope)
{
    CxhwSenCalibChoice found;
    if (!sensor.GetCalibChoice(&found, logger, fallBack, scope))
        return false;
    choice = ToChoice(found);
    return true;
}

bool CxhwSetupChoices::SuitsRate(const CxhwSensor& sensor, const CxutBoxInfo& logger, bool fast)
{
    return sensor.SuitsRate(logger, fast);
}

bool CxhwSetupChoices::GetRateCalibChoice(Choice& choice, const CxhwSensor& sensor, const CxutBoxInfo& logger,
                                          bool fallBack, bool fast)
{
    CxhwSenCalibChoice found;
    if (!sensor.GetRateCalibChoice(&found, logger, fallBack, fast))
        return false;
    choice = ToChoice(found);
    return true;
}
