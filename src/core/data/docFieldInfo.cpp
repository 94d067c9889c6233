// A channel's lines of the document's information text.
#include "document/appOptions.h"
#include "common/gumHelpers.h"
#include "common/gumResCore.h"
#include "common/gumStringIds.h"
#include "data/docCalcs.h"
#include "data/docField.h"
#include "data/docSums.h"
#include "document/docDoc.h"

#include <algorithm>
#include <cmath>
#include <wx/intl.h>

namespace {

// Wide literals: narrow ones go through the locale's conversion each time.
void AddLine(wxString& text, const wxString& label, const wxString& value)
{
    text << wxS(' ') << label << wxS(": ") << value << gumGetNewLine();
}

void AddLine(wxString& text, const wxString& label, const wxString& value, const wxString& unit)
{
    text << wxS(' ') << label << wxS(": ") << value << wxS(' ') << unit << gumGetNewLine();
}

} // namespace

wxString& CdocField::GetInfoText(wxString& text, int n, int letterNumber) const
{
    float min = DOC_NO_VALUE, max = DOC_NO_VALUE;
    const int records = std::clamp(n, 0, DOC_MAX_SAMPLES);
    const int count = docRange(m_samples, records, &min, &max);

    AddLine(text, _("Channel"), GetLetter(letterNumber));
    AddLine(text, _("Name"), m_name);
    AddLine(text, _("Units"), m_unit);
    AddLine(text, _("Description"), m_descript);
    if (m_content == CONTENT_FORMULA && m_doc) {
        if (CdocCalc* calc = m_doc->m_calcs.FindByChannel(this)) {
            wxString formula;
            calc->GetFormulaText(formula);
            if (!formula.empty())
                AddLine(text, _("Formula"), formula);
        }
    }

    // A value's text at given places, below 0 at tens, hundreds, ...
    auto shown = [this](int p, double x) {
        return p >= 0 || docIsNoValue(x) ? GetDisplayText(std::max(p, 0), x) : docFormatPlaces(x, p);
    };
    // More places until a maximum and a minimum that differ read differently,
    // but no more than the stored floats hold.
    int places = m_places;
    auto held = [&places](float x) { return std::min(places, docGetPlacesHeld(x)); };
    wxString maxText = shown(held(max), max);
    wxString minText = shown(held(min), min);
    while (min != max && maxText == minText && places <= 5) {
        ++places;
        maxText = shown(held(max), max);
        minText = shown(held(min), min);
    }
    AddLine(text, gumGetString(STR_MAXIMUM), maxText, m_unit);
    AddLine(text, gumGetString(STR_MINIMUM), minText, m_unit);
    if (count == 0)
        return text;
    // The mean and the deviation are texts, written from double. Readings
    // that are the decimals they show give a mean and a deviation right one
    // place further. Other values, computed ones, are off by their floats'
    // rounding, and so are their mean and deviation: no more places are shown
    // than that allows, which only values large for their places lose.
    int meanPlaces = places + 1;
    double mean = 0.0, variance = 0.0;
    docMeanVariance(m_samples, records, m_places, &mean, &variance);
    // A spread, not a reading: a sensor's range does not bound it. One far
    // below the channel's places shows its figures, as a fitted line's
    // slope does; samples all alike have none, whatever the sums' rounding
    // left.
    const double spread = min == max ? 0.0 : std::sqrt(variance);
    int deviationPlaces = docPlacesForFigures(spread, m_places + 1, kDocTextMostPlaces);
    // A sample's error is at most the spacing of floats at the largest size;
    // only where that could cost a place is it looked at.
    const float size = std::max(std::fabs(max), std::fabs(min));
    const double spacing = double(std::nextafter(size, INFINITY)) - double(size);
    if (docPlacesWithin(spacing) < std::max(meanPlaces, deviationPlaces)) {
        const int within = docPlacesWithin(docSampleError(m_samples, records, m_places));
        meanPlaces = std::min(meanPlaces, within);
        deviationPlaces = std::min(deviationPlaces, within);
    }
    const bool deviation =
        appIsAllowed(FEATURE_STANDARD_DEVIATION) && m_content != CONTENT_READING && m_content != CONTENT_ELAPSED_TIME;
    const wxString meanText = shown(meanPlaces, mean);
    const wxString deviationText = !deviation ? wxString()
                                   : deviationPlaces >= 0 ? GetValueText(deviationPlaces, spread)
                                                          : docFormatPlaces(spread, deviationPlaces);
    AddLine(text, gumGetString(STR_MEAN), meanText, m_unit);
    if (deviation)
        AddLine(text, _("Standard deviation"), deviationText);
    return text;
}
