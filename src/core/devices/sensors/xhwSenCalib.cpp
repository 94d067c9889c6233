/*
 * Turns raw logger readings into values and builds the text that describes a calibration. A
 * reading goes through a smart range or a table of the current sensor database first, then through
 * the calibration's own gain and offset. IsSame decides whether two calibrations count as equal,
 * which CxhwSenFile uses to notice a change.
 */
#include "devices/sensors/xhwSenCalib.h"

#include "common/gumHelpers.h"
#include "common/gumResCore.h"
#include "devices/sensors/xhwSenFile.h"
#include "devices/sensors/xutSmartSenDef.h"
#include "common/gumStringIds.h"

#include <algorithm>

float CxhwSenCalib::Convert(int raw) const
{
    if (raw == XHW_NO_READING)
        return XHW_NO_VALUE;
    float v = 0.0f;
    // Smart conversion needs an index from 256 up, definition blocks and a successful ConvertRaw;
    // otherwise the table is used. With m_tableStart -1 Interpolate hands the raw back, so raw
    // 1000 with gain 2 and offset 5 gives 2005.
    if (m_index < 256 || !m_defs || !m_defs->ConvertRaw(m_index, raw, v)) {
        if (m_tableStart == 0)
            return XHW_NO_VALUE; // a smart calibration whose block is gone
        const CxhwSenFile* database = xhwGetSenFile();
        v = database ? database->Interpolate(m_tableStart, raw) : float(raw);
    }
    float result = v * m_gain;
    result = result + m_offset;
    return result;
}

// Floats are compared exactly. The description, the limits on use and the m_f flags are left out,
// so a difference in those alone still counts as the same.
bool CxhwSenCalib::IsSame(const CxhwSenCalib& other) const
{
    return m_ident == other.m_ident && m_name == other.m_name && m_units == other.m_units &&
           m_calMax == other.m_calMax && m_calMin == other.m_calMin && m_defMax == other.m_defMax &&
           m_defMin == other.m_defMin && m_nowMax == other.m_nowMax && m_nowMin == other.m_nowMin &&
           m_places == other.m_places && m_gain == other.m_gain && m_offset == other.m_offset &&
           m_table == other.m_table && m_icon == other.m_icon && m_index == other.m_index &&
           m_tableStart == other.m_tableStart;
}

void CxhwSenCalib::GetLabel(wxString& label, int code, bool withPrefix) const
{
    if (!m_description.empty()) {
        label = m_description;
    } else {
        label.clear();
        if (m_ident == 0)
            return;
        // Places come from files and sensors: a sane precision whatever they say.
        const int precision = std::clamp(m_places - 1, 0, 20);
        wxString low;
        wxString high;
        gumFormatFixed(low, precision, m_calMin);
        gumFormatFixed(high, precision, m_calMax);
        label = m_name + ", " + low + " " + gumGetString(STR_TO) + " " + high;
        // Leaves out units that are empty or a single space.
        if (m_units.compare(" ") > 0)
            label += " " + m_units;
    }
    if (!withPrefix || code > 24)
        return;
    if (code == 4 || code == 7 || code == 23)
        label = gumGetString(STR_CALIBRATION_STANDARD) + ": " + label;
    else if (code == 2 || code == 24)
        label = gumGetString(STR_CALIBRATION_ALTERNATIVE) + ": " + label;
}
