/*
 * Drives the measuring cursor on a graph and turns its position into values, units and headings
 * for the channels. The cursor lives in m_now as fractions of the plot from 0 to 1, with a second
 * point, m_fracX0 and m_fracY0, as the start for differences and areas. Gestures copy m_now to
 * m_was, change it and post HINT_TOOL, so views can compare the two states. Before a cursor is
 * placed or moved, the tool type is checked against the x channel and the records, and may fall
 * back to a simpler one. The read-outs then either interpolate along the axis or look up the
 * nearest visible sample.
 */
#include "document/docTool.h"

#include "document/appOptions.h"
#include "data/docSums.h"
#include "document/docDoc.h"

#include <algorithm>
#include <cmath>

namespace {

// The types that read samples against an index x channel and snap to them.
bool NeedsIndexX(int type)
{
    return type == TOOL_READING || type == TOOL_CHANGE || type == TOOL_GRADIENT || type == TOOL_AREA;
}

// These two kinds run steadily with the sample index, which is what GuessIndex and the sample
// searches rely on.
bool IsIndexKind(const CdocFieldHdr& field)
{
    return field.m_content == CONTENT_READING || field.m_content == CONTENT_ELAPSED_TIME;
}

// A view may hand over a point outside the plot; a non-number counts as 0.
float Clamp01(float f)
{
    // NaN is tested first because std::clamp would hand it back unchanged, all its comparisons
    // being false.
    return std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
}

int RecordCount(const CdocDoc* doc)
{
    // No document counts as no records. The upper bound keeps a sample index within
    // DOC_MAX_SAMPLES.
    return doc ? std::clamp(doc->m_data.m_records, 0, DOC_MAX_SAMPLES) : 0;
}

// A time channel's value as seconds since the start.
double SecondsOf(float value, const CdocField& time)
{
    // With a gain of 0 the seconds cannot be worked back from the value, so it counts as unknown.
    // The marker is returned as a double for the exact comparison in GetCursorDateTime.
    if (docIsNoValue(value) || time.m_gain == 0.0f)
        return double(DOC_NO_VALUE);
    return time.GetTimeSeconds(value);
}

} // namespace

// The feature list is in the order of the tool constants and is indexed with type - 1, so a new
// tool needs its feature at the matching place. Types outside the range are refused before the
// lookup.
bool docIsToolAllowed(int type)
{
    static const int kFeatures[] = {FEATURE_TOOL_POSITION, FEATURE_TOOL_READING, FEATURE_TOOL_CHANGE,
                                    FEATURE_TOOL_DIFFERENCE, FEATURE_TOOL_GRADIENT, FEATURE_TOOL_AREA};
    if (type < TOOL_POSITION || type > TOOL_AREA)
        return false;
    return appIsAllowed(kFeatures[type - 1]);
}

// ---- Availability and selection ---------------------------------------------

CdocField* CdocTool::GetIndexX() const
{
    // Null also when the x channel is neither readings nor elapsed time, since the sample searches
    // need an index channel there.
    if (!m_doc)
        return nullptr;
    CdocField* x = m_doc->m_graph.GetFieldX();
    return x && IsIndexKind(*x) ? x : nullptr;
}

bool CdocTool::IsToolEnabled(int type) const
{
    // Tells whether the tool can be chosen. Unlike IsUsable it does not ask for records.
    if (!m_doc || m_doc->m_state <= DOC_STATE_READY || !docIsToolAllowed(type))
        return false;
    if (NeedsIndexX(type))
        return GetIndexX() != nullptr;
    return type == TOOL_POSITION || type == TOOL_DIFFERENCE;
}

bool CdocTool::IsUsable(int type) const
{
    if (!m_doc || !docIsToolAllowed(type) || m_doc->m_state <= DOC_STATE_READY)
        return false;
    if (!NeedsIndexX(type))
        return true;
    // An index tool needs a sample to snap to, so an empty document makes it unusable though it
    // may be enabled.
    return GetIndexX() && RecordCount(m_doc) > 0;
}

int CdocTool::ResolveType(int type) const
{
    if (type == TOOL_NONE)
        return TOOL_NONE;
    // Steps down until a type fits: change goes to difference, while reading, gradient and area go
    // to position. Position and difference are the last resort and end in TOOL_NONE, so the loop
    // ends. A change tool that may not be used as difference therefore does not become a position
    // tool.
    for (;;) {
        const bool fits = NeedsIndexX(type) ? GetIndexX() != nullptr : type == TOOL_POSITION || type == TOOL_DIFFERENCE;
        if (docIsToolAllowed(type) && fits)
            return type;
        if (type == TOOL_POSITION || type == TOOL_DIFFERENCE)
            return TOOL_NONE;
        type = type == TOOL_CHANGE ? TOOL_DIFFERENCE : TOOL_POSITION;
    }
}

void CdocTool::SetTool(int type)
{
    const int resolved = ResolveType(type);
    if (resolved == m_now.m_tool)
        return;
    if (m_now.m_active) {
        // A shown cursor stays in place if the new type can be used there.
        if (IsUsable(resolved)) {
            m_was = m_now;
            m_now.m_tool = resolved;
            // The cursor point moves onto a sample for index types; the start point keeps its
            // fraction.
            if (NeedsIndexX(resolved))
                m_now.m_fracX = Snap(m_now.m_fracX);
            m_now.m_fracX = Clamp01(m_now.m_fracX);
            m_now.m_fracY = Clamp01(m_now.m_fracY);
            m_now.m_msg = TOOL_MSG_TYPE;
            Post();
            return;
        }
        // Hidden before the type changes, so that m_was and the posted hint still carry the tool
        // that was on screen.
        Hide();
        m_now.m_tool = resolved;
        return;
    }
    m_was = m_now;
    m_now.m_tool = resolved;
}

void CdocTool::CheckTool()
{
    // Handing SetTool its own type sends it through ResolveType again, which picks a fallback if
    // the type no longer fits.
    if (!IsUsable(m_now.m_tool))
        SetTool(m_now.m_tool);
}

bool CdocTool::ValidateTool()
{
    // Does not change the type: an unusable tool is hidden and keeps its choice.
    if (IsUsable(m_now.m_tool))
        return true;
    if (m_now.m_active)
        Hide();
    return false;
}

bool CdocTool::Reresolve()
{
    // First tries a fallback type, then validates what came out. A reading tool without records
    // resolves to itself, so no fallback takes place and ValidateTool hides it and returns false.
    if (!IsUsable(m_now.m_tool))
        SetTool(m_now.m_tool);
    return ValidateTool();
}

// ---- Gestures ---------------------------------------------------------------

void CdocTool::Post()
{
    if (m_doc)
        m_doc->UpdateViews(HINT_TOOL, nullptr);
}

void CdocTool::Hide()
{
    // The fractions and the tool type stay in m_now; only the flags are cleared.
    m_was = m_now;
    m_now.m_active = false;
    m_now.m_dragBox = false;
    m_now.m_annotate = false;
    m_now.m_msg = TOOL_MSG_REMOVED;
    Post();
}

void CdocTool::Deactivate()
{
    if (m_now.m_active)
        Hide();
}

void CdocTool::ClickAt(float x, float y)
{
    if (m_now.m_active) {
        // Read before Hide, which clears m_annotate.
        const bool placing = m_now.m_annotate;
        Hide();
        if (placing && m_doc)
            m_doc->m_annotations.Place(Clamp01(x), Clamp01(y));
        // A click on a shown cursor takes it away and does not place a new one.
        return;
    }
    if (!Reresolve())
        return;
    if (NeedsIndexX(m_now.m_tool))
        x = Snap(x);
    // Clamped after snapping, because Snap returns the fraction unchanged when it finds no sample.
    x = Clamp01(x);
    y = Clamp01(y);
    m_was = m_now;
    m_now.m_active = true;
    m_now.m_dragBox = false;
    m_now.m_annotate = false;
    // Both points start in the same place, so a difference or change begins at zero. MoveCursor
    // then moves only the first.
    m_now.m_fracX = m_now.m_fracX0 = x;
    m_now.m_fracY = m_now.m_fracY0 = y;
    m_now.m_msg = TOOL_MSG_PLACED;
    Post();
}

void CdocTool::MoveCursor(float x, float y)
{
    if (!m_now.m_active)
        return;
    // An annotation being placed does not depend on the tool type and can go anywhere, so it is
    // neither resolved nor snapped.
    if (!m_now.m_annotate) {
        if (!Reresolve())
            return;
        if (NeedsIndexX(m_now.m_tool))
            x = Snap(x);
    }
    m_was = m_now;
    m_now.m_fracX = Clamp01(x);
    m_now.m_fracY = Clamp01(y);
    m_now.m_msg = TOOL_MSG_MOVED;
    Post();
}

void CdocTool::DragZoom(float pressX, float pressY, float x, float y)
{
    // Takes away a measuring cursor at the start of a drag. During the drag the box is active
    // itself and stays.
    if (m_now.m_active && !m_now.m_dragBox)
        Hide();
    m_was = m_now;
    m_now.m_active = true;
    m_now.m_dragBox = true;
    m_now.m_annotate = false;
    m_now.m_fracX0 = Clamp01(pressX);
    m_now.m_fracY0 = Clamp01(pressY);
    m_now.m_fracX = Clamp01(x);
    m_now.m_fracY = Clamp01(y);
    m_now.m_msg = TOOL_MSG_DRAGGED;
    Post();
}

void CdocTool::EndDragZoom(float pressX, float pressY, float x, float y)
{
    if (!m_now.m_active || !m_now.m_dragBox)
        return;
    // The box goes before the axes change, so it is not drawn against the new range.
    Hide();
    CxhwMinMax xRange(Clamp01(pressX), Clamp01(x));
    CxhwMinMax yRange(Clamp01(pressY), Clamp01(y));
    // A drag may run to the left or the other way up: a press at 0.8 and a release at 0.3 zoom to
    // 0.3 to 0.8.
    xRange.Normalise();
    yRange.Normalise();
    if (m_doc)
        m_doc->m_graph.ZoomTo(xRange.m_min, xRange.m_max, yRange.m_min, yRange.m_max);
}

void CdocTool::BeginPlacing(float x, float y)
{
    // Ends a shown cursor or box first, so views get its removal as a separate message.
    Deactivate();
    m_was = m_now;
    m_now.m_active = true;
    m_now.m_dragBox = false;
    m_now.m_annotate = true;
    m_now.m_fracX = m_now.m_fracX0 = Clamp01(x);
    m_now.m_fracY = m_now.m_fracY0 = Clamp01(y);
    m_now.m_msg = TOOL_MSG_PLACED;
    Post();
}

void CdocTool::PlaceAnnotation(float x, float y)
{
    // Does nothing unless a placing is under way. Hide ends it, so a second call adds no second
    // annotation.
    if (!m_now.m_active || !m_now.m_annotate)
        return;
    Hide();
    if (m_doc)
        m_doc->m_annotations.Place(Clamp01(x), Clamp01(y));
}

// ---- Samples ----------------------------------------------------------------

float CdocTool::Snap(float fraction) const
{
    // With an axis from 0 to 10 and samples at whole numbers, 0.33 stands for 3.3, the nearest
    // sample is 3 and the result is 0.3.
    const int index = FindNearestSample(fraction);
    const CdocField* x = m_doc ? m_doc->m_graph.GetFieldX() : nullptr;
    if (!x || index < 0)
        return fraction;
    const float min = x->m_now.m_min;
    const float max = x->m_now.m_max;
    // Avoids a division by zero on an axis without extent.
    if (max == min)
        return 0.0f;
    return (x->m_samples[index] - min) / (max - min);
}

int CdocTool::GuessIndex(const CdocField& x, float value, int first, int last) const
{
    // Only a starting point for the searches, which walk on from it. Readings are taken as the
    // index itself; elapsed time is divided by the interval, so 2.5 at an interval of 0.5 gives 5.
    // Without a positive interval the guess is 0. The result lies in first to last, and first must
    // not be above last.
    double guess = value;
    if (x.m_content == CONTENT_ELAPSED_TIME) {
        const double interval = m_doc ? m_doc->m_data.m_interval : 0.0;
        guess = interval > 0.0 ? guess / interval : 0.0;
    }
    // Clamped before the conversion: a far or non-finite guess has no int.
    if (!std::isfinite(guess))
        guess = first;
    return int(std::clamp(guess, double(first), double(last)));
}

int CdocTool::FindFirstAtOrAbove(float value) const
{
    const CdocField* x = GetIndexX();
    const int n = RecordCount(m_doc);
    if (!x || n == 0)
        return -1;
    const float* s = x->m_samples;
    // The way the values fall, whichever way they run.
    const int down = n > 1 && s[1] > s[0] ? -1 : 1;
    // The walk assumes samples that run one way throughout; the direction is judged from the first
    // two.
    auto inside = [n](int i) { return i >= 0 && i < n; };
    int i = GuessIndex(*x, value, 0, n - 1);
    // Already high enough: walks towards smaller values as long as they still qualify. For samples
    // 1 to 5 and the value 2.5, the guess is index 2, its sample 3 qualifies and index 1 does not,
    // so 2 is returned.
    if (s[i] >= value) {
        while (inside(i + down) && s[i + down] >= value)
            i += down;
        return i;
    }
    while (inside(i - down) && s[i] < value)
        i -= down;
    // The walk can stop at the end of the samples without reaching the value, hence the last test.
    return s[i] >= value ? i : -1;
}

int CdocTool::FindLastAtOrBelow(float value) const
{
    const CdocField* x = GetIndexX();
    const int n = RecordCount(m_doc);
    if (!x || n == 0)
        return -1;
    const float* s = x->m_samples;
    const int up = n > 1 && s[1] > s[0] ? 1 : -1;
    auto inside = [n](int i) { return i >= 0 && i < n; };
    int i = GuessIndex(*x, value, 0, n - 1);
    // The mirror of FindFirstAtOrAbove. For samples 1 to 5 and the value 3.5, the guess is index 3
    // with sample 4, and one step back gives index 2 with sample 3.
    if (s[i] <= value) {
        while (inside(i + up) && s[i + up] <= value)
            i += up;
        return i;
    }
    while (inside(i - up) && s[i] > value)
        i -= up;
    return s[i] <= value ? i : -1;
}

void CdocTool::GetVisibleRange(int& first, int& last) const
{
    // Either both indices are set or both stay -1, so callers need to test just one.
    first = last = -1;
    const CdocField* x = GetIndexX();
    if (!x || RecordCount(m_doc) == 0)
        return;
    CxhwMinMax range(x->m_now);
    range.Normalise();
    int low = FindFirstAtOrAbove(range.m_min);
    int high = FindLastAtOrBelow(range.m_max);
    if (low == -1 || high == -1)
        return;
    // Falling samples give the indices the other way round. So does a range between two samples:
    // for 1, 2, 3 and a range of 1.2 to 1.8 the searches give 1 and 0, and the swap leaves both
    // neighbours, 0 to 1.
    if (high < low)
        std::swap(low, high);
    first = low;
    last = high;
}

int CdocTool::FindNearestSample(float fraction) const
{
    fraction = Clamp01(fraction);
    const int n = RecordCount(m_doc);
    const CdocField* x = GetIndexX();
    if (n == 0 || !x)
        return -1;
    int first = -1;
    int last = -1;
    GetVisibleRange(first, last);
    if (first == -1)
        return -1;
    if (n == 1)
        return first;
    const float* s = x->m_samples;
    // Uses the axis ends as they stand, not normalised, so a reversed axis works too.
    const float t = x->m_now.m_min + fraction * (x->m_now.m_max - x->m_now.m_min);
    auto nearer = [s, t](int a, int b) { return std::fabs(s[a] - t) < std::fabs(s[b] - t); };
    int i = GuessIndex(*x, t, first, last);
    // Only a strictly nearer neighbour moves the index, so a tie keeps the
    // side the walk came from.
    if (s[1] > s[0]) {
        // For samples 1 to 5 and a target of 2.4 the guess is index 2, sample 3. The first loop
        // does not move; the second steps to index 1, since 0.4 is nearer than 0.6.
        while (i < last && s[i] < t && nearer(i + 1, i))
            ++i;
        while (i > first && s[i] > t && nearer(i - 1, i))
            --i;
    } else {
        while (i < last && s[i] > t && nearer(i + 1, i))
            ++i;
        while (i > first && s[i] < t && nearer(i - 1, i))
            --i;
    }
    return i;
}

// ---- Read-outs --------------------------------------------------------------

bool CdocTool::IsXLike(const CdocField& field) const
{
    return IsIndexKind(field) || (m_doc && &field == m_doc->m_graph.GetFieldX());
}

bool CdocTool::HasNoReadout(const CdocField& field) const
{
    // With some other quantity on the x axis, readings and elapsed time have no axis to be read
    // from.
    if (!m_doc || !IsIndexKind(field))
        return false;
    const CdocField* x = m_doc->m_graph.GetFieldX();
    return x && !IsIndexKind(*x);
}

float CdocTool::GetPositionAt(const CdocField& field, bool xLike, float fx, float fy) const
{
    // On an axis from -5 to 15 a fraction of 0.25 gives 0.
    const float f = xLike ? fx : fy;
    return docFiniteOrNoValue(field.m_now.m_min + f * (field.m_now.m_max - field.m_now.m_min));
}

float CdocTool::GetValueText(wxString& text, const CdocField* field) const
{
    text.clear();
    if (!field || !m_doc || HasNoReadout(*field))
        return DOC_NO_VALUE;
    const CdocField* x = m_doc->m_graph.GetFieldX();
    const int n = RecordCount(m_doc);
    const bool xLike = IsXLike(*field);
    const float span = field->m_now.m_max - field->m_now.m_min;
    auto sampleAt = [field](int i) { return i >= 0 ? field->m_samples[i] : DOC_NO_VALUE; };
    float value = DOC_NO_VALUE;
    // Stays NAN except for an area, and so tells the formatting below whether there is a sum in
    // double to show.
    double area = NAN;
    bool display = false;
    int places = -1; // the channel's own
    switch (m_now.m_tool) {
    case TOOL_POSITION:
        value = GetPositionAt(*field, xLike, m_now.m_fracX, m_now.m_fracY);
        break;
    case TOOL_READING:
        value = sampleAt(FindNearestSample(m_now.m_fracX));
        display = true;
        break;
    case TOOL_CHANGE: {
        const float now = sampleAt(FindNearestSample(m_now.m_fracX));
        const float was = sampleAt(FindNearestSample(m_now.m_fracX0));
        // Both samples are needed, or the change is left without a value.
        if (!docIsNoValue(now) && !docIsNoValue(was))
            value = now - was;
        break;
    }
    case TOOL_DIFFERENCE:
        // Scaled by the channel's own axis: from 0.25 to 0.75 on an axis of 0 to 20 is 10.
        value = xLike ? (m_now.m_fracX - m_now.m_fracX0) * span : (m_now.m_fracY - m_now.m_fracY0) * span;
        break;
    case TOOL_GRADIENT: {
        const int i = FindNearestSample(m_now.m_fracX);
        // A gradient of the x channel against itself says nothing, so its reading is shown
        // instead.
        if (xLike) {
            value = sampleAt(i);
            display = true;
        } else if (i >= 0 && i < n && n > 1 && x) {
            value = field->GetGradientAt(x, i, n);
            // With 2 places a gradient of 0.004 gives 0.4, below the 0.5 limit, and so gets more
            // places.
            places = field->GetGradientPlaces(x, n);
            // A read-out goes on past the channel's places where a tiny
            // gradient would show as zeros there, until it shows figures.
            if (!docIsNoValue(value) && places >= 0 && std::fabs(value) * std::pow(10.0, places) < 0.5)
                places = docPlacesForFigures(std::fabs(docShortestDecimal(value)), places, kDocTextMostPlaces);
        }
        break;
    }
    case TOOL_AREA:
        // For the x channel the width between the two points takes the place of the area.
        if (xLike) {
            value = (m_now.m_fracX - m_now.m_fracX0) * span;
        } else {
            const int now = FindNearestSample(m_now.m_fracX);
            const int was = FindNearestSample(m_now.m_fracX0);
            if (now >= 0 && was >= 0 && x && n > 1) {
                area = field->GetArea(x, was, now, n, nullptr);
                value = docFiniteOrNoValue(area);
                // An area of readings against a fine time unit is small.
                if (!docIsNoValue(value) && field->m_places >= 0)
                    places = docPlacesForFigures(std::fabs(area), field->m_places, kDocMostPlaces);
            }
        }
        break;
    default:
        break;
    }
    // Whatever docIsNoValue accepts as missing is returned as the one DOC_NO_VALUE.
    value = docIsNoValue(value) ? DOC_NO_VALUE : value;
    // An area is shown from the double it was summed in: its float would
    // lose the last place from 2^16 on.
    if (places >= 0 && !docIsNoValue(value) && std::isfinite(area))
        text = docFormatPlaces(area, places);
    else if (places >= 0 && !docIsNoValue(value))
        text = docFormatPlaces(value, std::min(places, docGetPlacesHeld(value)));
    else
        text = display ? field->GetDisplayText(-1, value) : field->GetValueText(-1, value);
    return value;
}

void CdocTool::GetUnits(wxString& text, const CdocField* field) const
{
    text.clear();
    if (!field)
        return;
    if (IsXLike(*field)) {
        text = field->m_unit;
        return;
    }
    const CdocField* x = m_doc ? m_doc->m_graph.GetFieldX() : nullptr;
    const wxString xUnits = x ? x->GetUnitsOrName() : wxString();
    switch (m_now.m_tool) {
    case TOOL_GRADIENT:
    case TOOL_AREA:
        // Volts against seconds give "V/s" for a gradient and "V.s" for an area. An x channel with
        // neither units nor name adds nothing.
        text = field->GetUnitsOrName();
        if (!xUnits.empty())
            text += (m_now.m_tool == TOOL_GRADIENT ? "/" : ".") + xUnits;
        break;
    default:
        text = field->m_unit;
        break;
    }
}

void CdocTool::GetHeading(wxString& text, const CdocField* field) const
{
    text.clear();
    if (!field)
        return;
    if (IsXLike(*field)) {
        text = field->GetNameWithUnits();
        return;
    }
    // The units depend on the tool, so a gradient's heading carries the combined ones. A name
    // equal to the units is shown once.
    wxString units;
    GetUnits(units, field);
    // A channel without units is headed by its name alone, not "name ()".
    if (field->m_name.empty() || field->m_name == units)
        text = units;
    else if (units.empty())
        text = field->m_name;
    else
        text = field->m_name + " (" + units + ")";
}

float CdocTool::GetCursorText(wxString& text, const CdocField* field) const
{
    text.clear();
    if (!field || !m_doc || HasNoReadout(*field))
        return DOC_NO_VALUE;
    // Gives the value at the cursor point itself, where GetValueText gives the tool's result. For
    // a difference that is the position, for change, gradient and area the nearest sample.
    switch (m_now.m_tool) {
    case TOOL_POSITION:
    case TOOL_DIFFERENCE: {
        const float value = GetPositionAt(*field, IsXLike(*field), m_now.m_fracX, m_now.m_fracY);
        text = field->GetValueText(-1, value);
        return value;
    }
    case TOOL_READING:
    case TOOL_CHANGE:
    case TOOL_GRADIENT:
    case TOOL_AREA:
        return GetReadingAtCursor(text, field);
    default:
        return DOC_NO_VALUE;
    }
}

float CdocTool::GetReadingAtCursor(wxString& text, const CdocField* field) const
{
    text.clear();
    if (!field)
        return DOC_NO_VALUE;
    const int i = FindNearestSample(m_now.m_fracX);
    float value = i >= 0 ? field->m_samples[i] : DOC_NO_VALUE;
    value = docIsNoValue(value) ? DOC_NO_VALUE : value;
    text = field->GetDisplayText(-1, value);
    return value;
}

bool CdocTool::GetCursorDateTime(wxString& date, wxString& time) const
{
    if (!m_doc)
        return false;
    const CdocData& data = m_doc->m_data;
    CdocFieldKey key;
    const CdocField* x = m_doc->m_graph.GetFieldX();
    if (!data.m_fields.FindContent(key, 0, CONTENT_ELAPSED_TIME) || !x)
        return false;
    const CdocField& elapsed = *key.m_field;
    // An unknown moment leaves the texts as they were.
    auto makeTexts = [&](double seconds) {
        if (seconds != double(DOC_NO_VALUE))
            data.GetSampleTimeTexts(seconds, time, date);
    };
    switch (m_now.m_tool) {
    case TOOL_READING:
    case TOOL_CHANGE:
    case TOOL_GRADIENT:
    case TOOL_AREA: {
        const int i = FindNearestSample(m_now.m_fracX);
        // Without a sample there is no moment and the result is false. A sample with an unknown
        // time still returns true, with the texts unchanged.
        if (i < 0)
            return false;
        makeTexts(SecondsOf(elapsed.m_samples[i], elapsed));
        return true;
    }
    case TOOL_POSITION:
    case TOOL_DIFFERENCE: {
        const float position = x->m_now.m_min + (x->m_now.m_max - x->m_now.m_min) * m_now.m_fracX;
        if (x->m_content == CONTENT_READING) {
            // Tested as a float before the conversion to an index, so a cursor beyond the records
            // reads no sample.
            if (position >= 0.0f && position < float(RecordCount(m_doc)))
                makeTexts(SecondsOf(elapsed.m_samples[int(position)], elapsed));
            return true;
        }
        if (x->m_content == CONTENT_ELAPSED_TIME) {
            // The time is read off the axis directly, so a point between two samples has its own
            // moment.
            makeTexts(SecondsOf(position, *x));
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}
