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

void AddLine(wxString& text, const wxString& label, const wxString& value)
{
    text << " " << label << ": " << value << gumGetNewLine();
}

} // namespace

wxString& CdocField::GetInfoText(wxString& text, int n, int letterNumber) const
{
    float min = DOC_NO_VALUE, max = DOC_NO_VALUE;
    double meanRange[2] = {}, deviationRange[2] = {};
    const int records = std::clamp(n, 0, DOC_MAX_SAMPLES);
    const int count = docSummarise(m_samples, records, m_places, false, &min, &max, meanRange, deviationRange);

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

    // More places until a maximum and a minimum that differ read differently,
    // but no more than the stored floats hold.
    int places = m_places;
    auto held = [&places](float x) { return std::min(places, docGetPlacesHeld(x)); };
    wxString maxText = GetDisplayText(held(max), max);
    wxString minText = GetDisplayText(held(min), min);
    while (min != max && maxText == minText && places <= 5) {
        ++places;
        maxText = GetDisplayText(held(max), max);
        minText = GetDisplayText(held(min), min);
    }
    AddLine(text, gumGetString(STR_MAXIMUM), maxText + " " + m_unit);
    AddLine(text, gumGetString(STR_MINIMUM), minText + " " + m_unit);
    if (count == 0)
        return text;
    // The mean and the deviation are texts, written from double. Readings
    // that hold their channel's places are the decimals they show, and their
    // mean and deviation are right one place further; where a float of their
    // size holds fewer, the readings are themselves rounded to what it holds,
    // and no more places than that are shown.
    const int heldBySize = docGetPlacesHeld(std::fabs(max) > std::fabs(min) ? max : min);
    const bool holdsPlaces = heldBySize >= m_places;
    const int meanPlaces = holdsPlaces ? places + 1 : heldBySize;
    const int deviationPlaces = holdsPlaces ? m_places + 1 : heldBySize;
    const bool deviation =
        appIsAllowed(FEATURE_STANDARD_DEVIATION) && m_content != CONTENT_READING && m_content != CONTENT_ELAPSED_TIME;
    // The texts are those of the ranges' ends where these agree: first from
    // the floats, then from the decimals, else of the mean and the
    // deviations about it.
    wxString meanText, deviationText;
    auto settled = [&]() {
        meanText = GetDisplayText(meanPlaces, meanRange[0]);
        deviationText = deviation ? GetDisplayText(deviationPlaces, deviationRange[0]) : wxString();
        return meanText == GetDisplayText(meanPlaces, meanRange[1]) &&
               (!deviation || deviationText == GetDisplayText(deviationPlaces, deviationRange[1]));
    };
    if (!settled() && (docSummarise(m_samples, records, m_places, true, nullptr, nullptr, meanRange, deviationRange),
                       !settled())) {
        double mean = 0.0, variance = 0.0;
        docMeanVariance(m_samples, records, m_places, &mean, &variance);
        meanText = GetDisplayText(meanPlaces, mean);
        deviationText = GetDisplayText(deviationPlaces, std::sqrt(variance));
    }
    AddLine(text, gumGetString(STR_MEAN), meanText + " " + m_unit);
    if (deviation)
        AddLine(text, _("Standard deviation"), deviationText);
    return text;
}
