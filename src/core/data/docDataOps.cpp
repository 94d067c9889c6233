// Operations on whole channels: duplicate, channels computed from one or two
// channels, invert, tare, unit conversion and custom scale, smoothing, and the
// upkeep of the best straight lines that follows them.
#include "common/gumResCore.h"
#include "common/gumStringIds.h"
#include "data/docCalcs.h"
#include "data/docData.h"
#include "data/docSums.h"
#include "document/docDoc.h"
#include "document/docHint.h"
#include "transport/zxMessageBox.h"

#include <algorithm>
#include <wx/intl.h>

namespace {

// UpdateFits, FitMadeField and the smoothing methods leave channels of these two contents out.
bool IsTimeContent(int content)
{
    return content == CONTENT_READING || content == CONTENT_ELAPSED_TIME;
}

// Of the decimals the two samples stand for, rounded once.
float Difference(const CdocField& a, const CdocField& b, int i)
{
    const float x = a.m_samples[i], y = b.m_samples[i];
    return docIsNoValue(x) || docIsNoValue(y)
               ? DOC_NO_VALUE
               : docFiniteOrNoValue(docDecimal(x, a.m_places) - docDecimal(y, b.m_places));
}

// A missing sample on either side makes the product missing too. Each factor is first taken at its
// own channel's decimal places, so the two channels may differ in places.
float Product(const CdocField& a, const CdocField& b, int i)
{
    const float x = a.m_samples[i], y = b.m_samples[i];
    return docIsNoValue(x) || docIsNoValue(y)
               ? DOC_NO_VALUE
               : docFiniteOrNoValue(docDecimal(x, a.m_places) * docDecimal(y, b.m_places));
}

} // namespace

// Refits the channels in one go, for changes that can touch more than one line. The count is
// clamped because it bounds loops over arrays of DOC_MAX_SAMPLES entries.
void CdocData::UpdateFits()
{
    const int records = std::clamp(m_records, 0, DOC_MAX_SAMPLES);
    CdocField* x = m_doc ? m_doc->m_graph.GetFieldX() : nullptr;
    // x read once for every channel's line against it.
    CdocOffsetsX offsets;
    // Without an x channel the offsets stay as constructed, and the fits below are called with a
    // null x.
    if (x)
        x->GetOffsetsX(records, offsets);
    for (int i = 0; i < m_fields.GetCount(); ++i) {
        CdocField* field = m_fields.GetAt(i);
        // The x channel is not fitted against itself here; whatever line it holds stays as it was.
        if (field != x && !IsTimeContent(field->m_content))
            field->FitStraightLine(records, x, offsets);
    }
}

// Used for a channel just filled by CopyForDuplicate, which also brings over the source's line.
// That line is either fitted anew or, when the graph's m_best is off or the channel holds times,
// cleared.
void CdocData::FitMadeField(CdocField& field)
{
    if (m_doc && m_doc->m_graph.m_best && !IsTimeContent(field.m_content))
        field.FitStraightLine(std::clamp(m_records, 0, DOC_MAX_SAMPLES), m_doc->m_graph.GetFieldX());
    else
        field.ClearFit();
}

// The common end of each change to a channel's values. The order matters: recalculation can change
// other channels, the lines need the final samples, and the scales and views come last so that
// they show the finished state.
void CdocData::RefreshAfterChange(CdocField& field, int hint)
{
    CdocField* x = m_doc ? m_doc->m_graph.GetFieldX() : nullptr;
    const bool recalculated = m_doc && m_doc->m_calcs.RecalculateIfUses(&field);
    // Every line is fitted against the x axis: when it changes, all of them do.
    if (recalculated || &field == x)
        UpdateFits();
    // After a recalculation UpdateFits has already dealt with this channel, so it is fitted singly
    // only when there was none.
    if (!recalculated)
        field.FitStraightLine(std::clamp(m_records, 0, DOC_MAX_SAMPLES), x);
    if (m_doc)
        m_doc->m_graph.ShareScales();
    ModifyAndUpdateViews(hint, nullptr);
}

bool CdocData::DuplicateField(CdocFieldKey a, CdocFieldKey* out)
{
    // Checked before anything is added, so that an unknown key leaves no empty channel behind.
    if (!m_fields.Find(a))
        return false;
    CdocFieldKey key;
    if (!AddManualField(&key))
        return false;
    // Looked up only now, not kept from the check above, because adding a channel may move the
    // others.
    CdocField* source = m_fields.Find(a);
    CdocField* copy = m_fields.Find(key);
    if (!source || !copy)
        return false;
    source->CopyForDuplicate(*copy);
    FitMadeField(*copy);
    if (m_doc)
        m_doc->m_graph.ShareScales();
    // CopyForDuplicate does not copy the colour, so the new channel still needs one.
    AssignColours();
    ModifyAndUpdateViews(HINT_CHANNEL_ADDED, nullptr);
    if (out)
        *out = key;
    return true;
}

// Copies channel a into a new manual channel and then overwrites the samples according to mode.
// All checks on the arguments come before AddManualField, so a refused request adds nothing. Both
// an x and a time channel must exist, even for modes that use neither.
bool CdocData::CreateFunctionField(CdocFieldKey a, CdocFieldKey b, int mode, CdocFieldKey* out)
{
    CdocFieldKey xKey = m_doc ? m_doc->m_graph.m_axisX : CdocFieldKey();
    CdocFieldKey tKey;
    if (!m_fields.FindContent(tKey, 0, CONTENT_ELAPSED_TIME))
        m_fields.FindContent(tKey, 0, CONTENT_READING);
    // If the graph's x axis names no channel, or there is no document, the time channel stands in:
    // elapsed time if there is one, else the reading number.
    if (!m_fields.Find(xKey))
        xKey = tKey;
    if (!m_fields.Find(xKey) || !m_fields.Find(tKey))
        return false;
    const bool twoChannels = mode == FUNCTION_DIFFERENCE || mode == FUNCTION_PRODUCT;
    // The range test relies on FUNCTION_DUPLICATE being the lowest mode and FUNCTION_PRODUCT the
    // highest. Channel b is required only for the two-channel modes, so fb may be null in the
    // others.
    if (mode < FUNCTION_DUPLICATE || mode > FUNCTION_PRODUCT || !m_fields.Find(a) || (twoChannels && !m_fields.Find(b)))
        return false;

    CdocFieldKey nKey;
    if (!AddManualField(&nKey))
        return false;
    // Resolved after the new channel was taken into use, which may move them.
    CdocField* n = m_fields.Find(nKey);
    CdocField* fa = m_fields.Find(a);
    CdocField* fb = m_fields.Find(b);
    CdocField* fx = m_fields.Find(xKey);
    CdocField* ft = m_fields.Find(tKey);
    if (!n || !fa || !fx || !ft)
        return false;
    // The copy comes first because FillFunctionField replaces only part of it: a fit keeps a's
    // unit and places, and a difference or product keeps a's places.
    fa->CopyForDuplicate(*n);
    AssignColours();
    if (mode != FUNCTION_DUPLICATE)
        FillFunctionField(*n, *fa, fb, *fx, *ft, mode);
    // CopyForDuplicate set this from a's samples; the function may have left none, so it is worked
    // out again.
    n->m_manualLogOverNull = !n->HasData();
    FitMadeField(*n);
    if (m_doc)
        m_doc->m_graph.ShareScales();
    ModifyAndUpdateViews(HINT_CHANNEL_ADDED, nullptr);
    if (out)
        *out = nKey;
    if (mode == FUNCTION_FIT)
        zxInfoBox(n->m_descript);
    return true;
}

// Expects n to be a copy of a already. b must not be null for a difference or product, which
// CreateFunctionField makes sure of.
void CdocData::FillFunctionField(CdocField& n, CdocField& a, CdocField* b, CdocField& x, CdocField& t, int mode)
{
    const int records = std::clamp(m_records, 0, DOC_MAX_SAMPLES);
    auto letter = [this](const CdocField* field, const wxString& placeholder) {
        return field ? field->GetLetter(m_fields.GetLetterNumber(field)) : placeholder;
    };
    const wxString letterA = letter(&a, _("Channel?"));
    const wxString letterB = letter(b, _("Channel?"));
    const wxString letterX = letter(&x, _("Graph X axis"));
    const wxString letterT = letter(&t, _("Time or Item"));
    const wxString piece1 = _(" \"");
    const wxString piece2 = _("\" with respect to \"");
    const wxString piece3 = _("\" and \"");
    const wxString piece4 = _("\"");
    // With letters A and C this reads: "A" with respect to "C". The leading space in the first
    // piece parts it from the words before it.
    const wxString phraseX = piece1 + letterA + piece2 + letterX + piece4;
    const wxString phraseTwo = piece1 + letterA + piece3 + letterB + piece4;

    // Only a line made here is one.
    n.m_madeLine = false;
    switch (mode) {
    case FUNCTION_FIT: {
        // Without a line (too few pairs, one x for all) the channel holds no
        // values. The values come from the line before it is rounded.
        double m = 1.0, c = 0.0;
        const bool fitted = a.FitStraightLine(records, &x, &m, &c);
        n.m_descript = _("Best straight line fit to") + phraseX + " : " + a.m_fitLabel;
        // MadeLineAt is given only an x value and its places, so the line must be stored in n
        // before the loop runs.
        n.m_madeLine = fitted;
        n.m_madeM = m;
        n.m_madeC = c;
        for (int i = 0; i < records; ++i)
            n.m_samples[i] = fitted ? n.MadeLineAt(x.m_samples[i], x.m_places) : DOC_NO_VALUE;
        break;
    }
    case FUNCTION_GRADIENT:
        // Gradient and area are taken against the time channel t, not the graph's x axis: V over s
        // gives V/s here and V.s for an area.
        n.m_unit = a.m_unit + "/" + t.m_unit;
        n.m_descript = gumGetString(STR_GRADIENT);
        n.m_places = a.GetGradientPlaces(&t, records);
        for (int i = 0; i < records; ++i)
            n.m_samples[i] = a.GetGradientAt(&t, i, records);
        break;
    case FUNCTION_AREA:
        n.m_unit = a.m_unit + "." + t.m_unit;
        n.m_descript = gumGetString(STR_AREA_UNDER_GRAPH);
        // With no records the last index would be -1, so the call is skipped.
        if (records > 0)
            a.GetArea(&t, 0, records - 1, records, &n);
        n.RaisePlacesToFigures();
        break;
    case FUNCTION_DIFFERENCE:
        // Equal units stay as they are, m and m giving m; unequal ones are joined, m and s giving
        // m-s.
        n.m_unit = a.m_unit == b->m_unit ? a.m_unit : a.m_unit + "-" + b->m_unit;
        n.m_descript = _("Difference between") + phraseTwo;
        for (int i = 0; i < records; ++i)
            n.m_samples[i] = Difference(a, *b, i);
        break;
    case FUNCTION_PRODUCT:
        n.m_unit = a.m_unit + "." + b->m_unit;
        n.m_descript = _("Product of") + phraseTwo;
        for (int i = 0; i < records; ++i)
            n.m_samples[i] = Product(a, *b, i);
        break;
    default: return;
    }
    // The copy also brought a's unsmoothed samples, so the new results are saved as this channel's
    // own unprocessed values.
    n.SaveUnprocessed();
    n.UpdateDataRange();
    // The digits and gauges show this channel's own last value, not that of
    // the channel it was copied from.
    n.m_current = records > 0 ? n.m_samples[records - 1] : DOC_NO_VALUE;
    // UpdateDataRange fills these three only where they are unset, and here they still hold a's
    // ranges, so they are replaced outright.
    if (n.m_dataRange.IsSet()) {
        n.m_cal = n.m_dataRange;
        n.m_def = n.m_dataRange;
        n.m_now = n.m_dataRange;
    }
}

// A gain of -1 with no offset turns 2.5 into -2.5.
bool CdocData::InvertField(CdocFieldKey key)
{
    CdocField* field = m_fields.Find(key);
    if (!field)
        return false;
    if (!field->ApplyGainOffset(nullptr, nullptr, -1.0, 0.0))
        return false;
    RefreshAfterChange(*field, HINT_CHANNEL_VALUES);
    return true;
}

// The offset is added, so bringing a reading of 12.5 to zero takes an offset of -12.5.
bool CdocData::TareField(CdocFieldKey key, double offset)
{
    CdocField* field = m_fields.Find(key);
    if (!field)
        return false;
    if (!field->ApplyGainOffset(nullptr, nullptr, 1.0, offset))
        return false;
    RefreshAfterChange(*field, HINT_CHANNEL_VALUES);
    return true;
}

// Scales by gain, then adds offset: 1.8 and 32 turn 100 into 212. The name and unit change as
// well, hence a different hint from that of InvertField and TareField.
bool CdocData::ConvertField(CdocFieldKey key, wxString name, wxString units, double gain, double offset)
{
    CdocField* field = m_fields.Find(key);
    if (!field)
        return false;
    if (!field->ApplyGainOffset(&name, &units, gain, offset))
        return false;
    RefreshAfterChange(*field, HINT_CHANNEL_CHANGED);
    return true;
}

// Runs one pass per call, whereas SetFieldSmoothing hands over a level n.
bool CdocData::SmoothField(CdocFieldKey key)
{
    CdocField* field = m_fields.Find(key);
    if (!field || IsTimeContent(field->m_content))
        return false;
    field->SmoothPass();
    RefreshAfterChange(*field, HINT_CHANNEL_VALUES);
    return true;
}

bool CdocData::SetFieldSmoothing(CdocFieldKey key, int n)
{
    CdocField* field = m_fields.Find(key);
    if (!field || IsTimeContent(field->m_content))
        return false;
    field->SmoothMovingAverage(n);
    RefreshAfterChange(*field, HINT_CHANNEL_VALUES);
    return true;
}

// Remembers each channel's smoothing level for RestoreSmoothing. A second call overwrites the
// levels remembered by the first.
void CdocData::SaveSmoothing()
{
    for (int i = 0; i < m_fields.GetCount(); ++i) {
        CdocField* field = m_fields.GetAt(i);
        field->m_smoothEpsilonWas = field->m_smoothEpsilon;
    }
}

void CdocData::RestoreSmoothing()
{
    for (int i = 0; i < m_fields.GetCount(); ++i) {
        CdocField* field = m_fields.GetAt(i);
        // Channels still at their saved level are skipped, which spares them the smoothing and the
        // refresh. One saved at 3 and since set to 7 is smoothed again with 3.
        if (IsTimeContent(field->m_content) || field->m_smoothEpsilonWas == field->m_smoothEpsilon)
            continue;
        field->SmoothMovingAverage(field->m_smoothEpsilonWas);
        RefreshAfterChange(*field, HINT_CHANNEL_VALUES);
    }
}
