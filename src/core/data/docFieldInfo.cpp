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
    double mean = 0.0, variance = 0.0, varianceError = 0.0;
    const int records = std::clamp(n, 0, DOC_MAX_SAMPLES);
    const int count = docSummarise(m_samples, records, m_places, &min, &max, &mean, &variance, &varianceError);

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
    AddLine(text, gumGetString(STR_MEAN), GetDisplayText(holdsPlaces ? places + 1 : heldBySize, mean) + " " + m_unit);
    if (appIsAllowed(FEATURE_STANDARD_DEVIATION) && m_content != CONTENT_READING && m_content != CONTENT_ELAPSED_TIME) {
        auto deviationText = [this, holdsPlaces, heldBySize](double v) {
            return GetDisplayText(holdsPlaces ? m_places + 1 : heldBySize, std::sqrt(std::max(v, 0.0)));
        };
        // The one-pass variance tells the text unless the text changes within
        // its bound; then the deviations from the mean are summed.
        wxString deviation = deviationText(variance - varianceError);
        if (deviation != deviationText(variance + varianceError)) {
            docMeanVariance(m_samples, records, m_places, nullptr, &variance);
            deviation = deviationText(variance);
        }
        AddLine(text, _("Standard deviation"), deviation);
    }
    return text;
}
