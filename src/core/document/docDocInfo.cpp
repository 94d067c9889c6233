// The document's information text and its time-and-date texts.
#include "document/appOptions.h"
#include "common/gumHelpers.h"
#include "common/gumResCore.h"
#include "common/gumStringIds.h"
#include "document/docDoc.h"

#include <algorithm>
#include <wx/intl.h>

namespace {

// The name of a kind of run (log type 1 to 6); empty for any other.
wxString RunName(int logType)
{
    // In log type order, since the type less one is the index: type 3 reads kNames[2],
    // STR_RUN_SNAPSHOT. A reordered entry would name the wrong run.
    static const int kNames[] = {STR_RUN_AUTOLOG, STR_RUN_PERIODIC, STR_RUN_SNAPSHOT,
                                STR_RUN_TIMING, STR_RUN_FAST_TRIGGER, STR_RUN_OSCILLOSCOPE};
    if (logType < 1 || logType > 6)
        return wxString();
    return gumGetString(kNames[logType - 1]);
}

// Wide literals: narrow ones go through the locale's conversion each time.
void AddLabel(wxString& text, const wxString& label, const wxString& value)
{
    text << wxS(' ') << label << wxS(": ") << value << gumGetNewLine();
}

} // namespace

// Appends to the caller's text without clearing it, and returns that same string. It is not const
// because each channel's line fit is worked out on the field itself as the text is built.
wxString& CdocDoc::GetInformationText(wxString& text)
{
    const wxString newLine = gumGetNewLine();
    CdocData& data = m_data;
    AddLabel(text, _("File"), m_owner ? m_owner->GetDocFileName() : wxString());
    text << newLine;
    AddLabel(text, gumGetString(STR_INFO_TITLE), m_title);
    text << newLine;
    if (data.m_logType >= 1 && data.m_logType <= 6) {
        AddLabel(text, gumGetString(STR_INFO_LOGGING_TYPE), RunName(data.m_logType));
        text << newLine;
    }
    // A zero in either value counts as no known start, and both lines are left out.
    if (data.m_startDate != 0 && data.m_startTime != 0) {
        AddLabel(text, gumGetString(STR_INFO_START_TIME), docFormatTime(data.m_startTime));
        AddLabel(text, gumGetString(STR_INFO_START_DATE), docFormatDate(data.m_startDate));
        text << newLine;
    }
    if (data.m_interval > 0.0) {
        AddLabel(text, gumGetString(STR_INFO_SAMPLE_INTERVAL), docFormatDuration(float(data.m_interval)));
        // The span runs from the first reading to the last, so 5 records at an interval of 2.0
        // give (5 - 1) * 2.0 = 8.0. With no records the product would be negative, hence the
        // check.
        if (data.m_records > 0)
            AddLabel(text, gumGetString(STR_INFO_DURATION),
                     docFormatDuration(float((data.m_records - 1) * data.m_interval)));
        text << newLine;
    }
    AddLabel(text, gumGetString(STR_INFO_READING_COUNT), wxString::Format("%d", std::max(data.m_records, 0)));
    text << newLine;

    // Unlike the count printed above, this one is also capped at the store size, as it tells the
    // field calls below how many samples to use.
    const int records = std::clamp(data.m_records, 0, DOC_MAX_SAMPLES);
    CdocField* x = m_graph.GetFieldX();
    // x read once for every channel's line against it.
    CdocOffsetsX offsets;
    if (x)
        x->GetOffsetsX(records, offsets);
    for (int i = 0; i < data.m_fields.GetCount(); ++i) {
        CdocField& field = *data.m_fields.GetAt(i);
        field.GetInfoText(text, records, data.m_fields.GetLetterNumber(&field));
        // Reading numbers and elapsed time get no fit line, not even the 'x' channel note when one
        // of them is the x axis.
        if (field.m_content != CONTENT_READING && field.m_content != CONTENT_ELAPSED_TIME) {
            if (&field == x)
                text << wxS(' ') << _("Best fit 'x' channel") << newLine;
            else {
                // The fit comes before the label is looked at; an empty label leaves the line out.
                field.FitStraightLine(records, x, offsets);
                if (!field.m_fitLabel.empty())
                    AddLabel(text, gumGetString(STR_BEST_STRAIGHT_LINE), field.m_fitLabel);
            }
        }
        text << newLine;
    }
    return text;
}

bool CdocDoc::HasStartDateTime() const
{
    CdocFieldKey key;
    return m_data.m_startTime != 0 && m_data.m_startDate != 0 &&
           m_data.m_fields.FindContent(key, 0, CONTENT_ELAPSED_TIME);
}

// With the tool active the cursor decides, and the two texts it fills are thrown away; otherwise
// an elapsed time channel is enough.
bool CdocDoc::CanShowTimeAndDate()
{
    if (!m_viewTimeAndDate || !appIsAllowed(FEATURE_TIME_AND_DATE) || m_data.m_startTime == 0 ||
        m_data.m_startDate == 0)
        return false;
    if (m_tool.m_now.m_active) {
        wxString date;
        wxString time;
        return m_tool.GetCursorDateTime(date, time);
    }
    CdocFieldKey key;
    return m_data.m_fields.FindContent(key, 0, CONTENT_ELAPSED_TIME);
}

bool CdocDoc::CanShowTableTimeAndDate() const
{
    return m_viewTimeAndDate && appIsAllowed(FEATURE_TIME_AND_DATE) && appIsAllowed(FEATURE_TABLE_TIME_AND_DATE) &&
           HasStartDateTime();
}

// The result and the texts are to be read separately: true may come with both texts empty, and
// false with a placeholder in the time.
bool CdocDoc::GetTimeAndDateText(wxString& time, wxString& date)
{
    time.clear();
    date.clear();
    if (!m_viewTimeAndDate || !appIsAllowed(FEATURE_TIME_AND_DATE) || m_data.m_startTime == 0 ||
        m_data.m_startDate == 0)
        return false;
    // The cursor goes before a run's current reading. It takes the date first, the reverse of this
    // method's own order.
    if (m_tool.m_now.m_active)
        return m_tool.GetCursorDateTime(date, time);
    if (m_state == DOC_STATE_FETCHING || m_state == DOC_STATE_RUNNING) {
        CdocFieldKey key;
        if (!m_data.m_fields.FindContent(key, 0, CONTENT_ELAPSED_TIME))
            return false;
        const CdocField& elapsed = *key.m_field;
        // During a run with no elapsed time value yet, or a zero gain, both texts stay empty but
        // the result is still true.
        if (!docIsNoValue(elapsed.m_current) && elapsed.m_gain != 0.0f)
            m_data.GetSampleTimeTexts(elapsed.GetTimeSeconds(elapsed.m_current), time, date);
        return true;
    }
    time = _("Time and Date");
    return false;
}

// False means that times are not shown at all; true with an empty text means that this record has
// none.
bool CdocDoc::GetSampleTimeAndDate(wxString& text, int record) const
{
    text.clear();
    CdocFieldKey key;
    if (!m_viewTimeAndDate || !appIsAllowed(FEATURE_TIME_AND_DATE) || m_data.m_startTime == 0 ||
        m_data.m_startDate == 0 || !m_data.m_fields.FindContent(key, 0, CONTENT_ELAPSED_TIME))
        return false;
    // Only records that hold readings have a time; past them the samples
    // are left over from earlier runs, or past the channel's end.
    if (record < 0 || record >= std::min(m_data.m_records, DOC_MAX_SAMPLES))
        return true;
    const CdocField& elapsed = *key.m_field;
    const float sample = elapsed.m_samples[record];
    if (docIsNoValue(sample) || elapsed.m_gain == 0.0f)
        return true;
    wxString time;
    // The date is written straight into the result, and the time is then added after it, with a
    // space only if there is a date.
    m_data.GetSampleTimeTexts(elapsed.GetTimeSeconds(sample), time, text);
    if (!time.empty()) {
        if (!text.empty())
            text += " ";
        text += time;
    }
    return true;
}
