/*
 * Writes the state of a document as text lines made of a marker, a section, a key and a value,
 * each handed to WriteLine. WriteState fixes the order of the sections and calls one writer for
 * each; most writers build a table of keys that points straight at the members and let WriteKeys
 * format the rows. Tables from the free functions can serve docReadStateKey as well, so a changed
 * row alters both directions. References to fields go out as column numbers that ColumnOf takes
 * from m_columns and m_columnCount, so those two must be filled before any section is written.
 */
#include "files/docFile.h"

#include "common/gumHelpers.h"
#include "document/docDoc.h"
#include "files/docStateSections.h"
#include "document/docTool.h"

#include <algorithm>

namespace {

// First field of every state line, joined to the section by a comma in both forms of
// WriteStateText.
const char* const kMarker = "%%Quorvanti";

// Turns the helper's output parameter into a return value, so that numbers can be joined with +
// while a value is put together.
wxString Real(double value)
{
    wxString text;
    gumFormatDouble(text, value);
    return text;
}

} // namespace

// Takes keys that are C strings, which covers all rows of the key tables. The line is built in
// m_stateLine, which each call overwrites, so neither argument may refer to that member. Section
// Data, key Records and value 120 give the marker followed by ",Data,Records,120".
void CdocFile::WriteStateText(const wxString& section, const char* key, const wxString& value)
{
    // Put together in one buffer, the ASCII names copied as they are: no
    // conversion and no allocation for most of a thousand lines.
    wxString& line = m_stateLine;
    line.clear();
    for (const char* c = kMarker; *c; ++c)
        line += wxUniChar(*c);
    line += ',';
    line += section;
    line += ',';
    for (const char* c = key; *c; ++c)
        line += wxUniChar(*c);
    line += ',';
    // The value comes last and unescaped, so it may hold commas of its own, as a range or a colour
    // does. A comma in the section or key would shift the fields behind it.
    line += value;
    WriteLine(line);
}

// For keys that are themselves formatted numbers, as in the Annotation, Control and Calculate
// lines. The layout must stay the same as in the other form; only the shared buffer is not used
// here.
void CdocFile::WriteStateText(const wxString& section, const wxString& key, const wxString& value)
{
    WriteLine(wxString(kMarker) + "," + section + "," + key + "," + value);
}

// Writes the rows in table order, including those marked as not to be read back. The item number
// goes to docFormatStateValue, which puts it before the value unless it is negative: Places 2 of
// item 3 becomes "3,2".
void CdocFile::WriteKeys(const wxString& section, const CdocStateKeys& keys, int item)
{
    for (const CdocStateKey& key : keys)
        WriteStateText(section, key.m_key, docFormatStateValue(key, item));
}

// Gives the index, counted from zero, of the first saved column with the same key, or -1 when the
// reference is empty or its field is not among the columns. The file thus refers to a field by its
// place, so a reader needs the same column order to find it again.
int CdocFile::ColumnOf(const CdocFieldKey& ref) const
{
    // Settled before the search, so that an unset reference gives -1 whatever keys the columns
    // hold.
    if (ref.IsEmpty())
        return -1;
    for (int i = 0; i < m_columnCount; ++i)
        if (m_columns[i].m_key == ref.m_key)
            return i;
    return -1;
}

// The document is not const because the key tables hold plain pointers to its members, and because
// WriteFieldSection refreshes the reading map of each field on the way.
void CdocFile::WriteState(CdocDoc& doc)
{
    // STATE_INT reads through a pointer to int, so these members are copied into int variables
    // whatever their own type is. The table keeps only the addresses, which stay valid until
    // WriteKeys returns.
    int state = doc.m_state;
    int activity = doc.m_activity;
    int colours = doc.m_colours;
    int autoScroll = doc.m_autoScroll;
    int autoScrollPending = doc.m_autoScrollPending;
    int autoScrollCount = doc.m_autoScrollCount;
    int platform = 2;
    int version = DOC_VERSION;
    // The last value of a row tells whether docReadStateKey stores the key. Rows with false, such
    // as State or AutoScroll, are still written, but on reading they are accepted without touching
    // the member.
    WriteKeys("Doc", {
                         {"Platform", STATE_INT, &platform, true},
                         {"Version", STATE_INT, &version, true},
                         {"State", STATE_INT, &state, false},
                         {"Activity", STATE_INT, &activity, true},
                         {"Overlay", STATE_FLAG, &doc.m_overlay, true},
                         {"UnsavedData", STATE_FLAG, &doc.m_unsavedData, false},
                         {"TimerRecursionLock", STATE_FLAG, &doc.m_timerRecursionLock, false},
                         {"WaitingForFind", STATE_FLAG, &doc.m_waitingForFind, false},
                         {"Colours", STATE_INT, &colours, true},
                         {"ViewTitle", STATE_FLAG, &doc.m_viewTitle, true},
                         {"ViewTable", STATE_FLAG, &doc.m_viewTable, true},
                         {"ViewGauge", STATE_FLAG, &doc.m_viewGauge, true},
                         {"ViewDigits", STATE_FLAG, &doc.m_viewDigits, true},
                         {"ViewTimeAndDate", STATE_FLAG, &doc.m_viewTimeAndDate, true},
                         {"GraphTimeAndDate", STATE_FLAG, &doc.m_graphTimeAndDate, true},
                         {"AutoScroll", STATE_INT, &autoScroll, false},
                         {"AutoScrollPending", STATE_INT, &autoScrollPending, false},
                         {"AutoScrollCount", STATE_INT, &autoScrollCount, false},
                         {"DefaultTitle", STATE_TEXT, &doc.m_defaultTitle, false},
                         {"Title", STATE_TEXT, &doc.m_title, true},
                     });
    WriteDataSection(doc);
    WriteGraphSection(doc);
    WriteTableSection(doc);
    WriteSetupSection(doc);
    // The cap keeps the index within DOC_MAX_ANNOTATIONS even if the count is larger; a count of
    // zero or less writes nothing.
    for (int i = 0; i < std::min(doc.m_annotations.m_count, DOC_MAX_ANNOTATIONS); ++i)
        WriteAnnotationLine(doc.m_annotations.m_slots[size_t(i)], i);
    // Every rule is written, enabled or not, so the number of Control lines does not depend on the
    // document.
    for (int i = 0; i < DOC_MAX_OUTPUT_RULES; ++i)
        WriteControlLine(doc.m_control.m_rules[size_t(i)], i);
    WriteScopeSection(doc);
    WriteTimingSection(doc);
    WriteToolSection(doc);
    // Data from a file keeps the description of the logger that recorded it
    // until a run replaces the data, whatever logger is connected now.
    CxutBoxPublicInfo recorded = doc.m_data.m_dataSource == DATA_SOURCE_FILE ? doc.m_fileBoxInfo : doc.m_boxInfo;
    // The writer needs an object it may point into, and gets the local copy, so neither
    // description in the document is touched.
    WriteBoxPublicInfoSection(recorded);
    // An entry that GetAt does not return is left out, but the others keep their own index: if
    // entry 1 is missing, the lines are numbered 0 and 2.
    for (int i = 0; i < doc.m_calcs.m_count; ++i)
        if (const CdocCalc* calc = doc.m_calcs.GetAt(i))
            WriteCalculateLine(*calc, i);
    WritePredictSection(doc);
}

// The keys of the data as a whole come first, then one group of lines for each column in saved
// order. A column whose field is not found is passed over without renumbering the rest, so the
// numbers still agree with what ColumnOf gives.
void CdocFile::WriteDataSection(CdocDoc& doc)
{
    CdocData& d = doc.m_data;
    WriteKeys("Data", docDataKeys(d));
    for (int i = 0; i < m_columnCount; ++i)
        if (CdocField* field = d.m_fields.Find(m_columns[i]))
            WriteFieldSection(*field, i);
}

// The rows point into the field, so it must outlive the returned table. Key is written but not
// taken back on reading. With exact set, three more rows are added that point into m_readingMap,
// which has to be up to date before a writer uses them.
CdocStateKeys docFieldKeys(CdocField& f, bool exact)
{
    CdocStateKeys keys{
        {"Key", STATE_INT, &f.m_key, false},
        {"Current", STATE_FLOAT, &f.m_current, true},
        // Whole, not "%g": a count of a million and more must read back.
        {"Counter", STATE_INT, &f.m_counter, true},
        {"Content", STATE_INT, &f.m_content, true},
        {"Name", STATE_TEXT, &f.m_name, true},
        {"Unit", STATE_TEXT, &f.m_unit, true},
        {"Descript", STATE_TEXT, &f.m_descript, true},
        {"Colour", STATE_COLOUR, &f.m_colour, true},
        {"Places", STATE_INT, &f.m_places, true},
        {"Hardware", STATE_INT, &f.m_hardware, true},
        {"Socket", STATE_INT, &f.m_socket, true},
        {"Ident", STATE_INT, &f.m_ident, true},
        {"Type", STATE_INT, &f.m_type, true},
        {"Cal", STATE_RANGE, &f.m_cal, true},
        {"Def", STATE_RANGE, &f.m_def, true},
        {"Now", STATE_RANGE, &f.m_now, true},
        {"FieldEnable", STATE_FLAG, &f.m_fieldEnable, true},
        {"Show", STATE_FLAG, &f.m_show, true},
        {"Gain", STATE_FLOAT, &f.m_gain, true},
        {"Offset", STATE_FLOAT, &f.m_offset, true},
        {"SmoothTimes", STATE_INT, &f.m_smoothTimes, true},
        {"SmoothEpsilon", STATE_INT, &f.m_smoothEpsilon, true},
        {"SmoothEpsilonWas", STATE_INT, &f.m_smoothEpsilonWas, true},
        {"MANUALS", STATE_TEXT, &f.m_manualS, true},
        {"MANUAL", STATE_FLOAT, &f.m_manual, true},
        {"FitM", STATE_FLOAT, &f.m_fitM, true},
        {"FitC", STATE_FLOAT, &f.m_fitC, true},
        {"FitLabel", STATE_TEXT, &f.m_fitLabel, true},
        {"Measurement", STATE_INT, &f.m_measurement, true},
        {"ManualLogOverNull", STATE_FLAG, &f.m_manualLogOverNull, true},
    };
    // The exact map behind Gain and Offset (docConversion.h), written only
    // where the floats do not stand for it: older files do without.
    if (exact) {
        // These three describe one map and are added together. STATE_EXACT keeps enough digits for
        // the same double to be read back, which the float rows Gain and Offset cannot promise.
        keys.push_back({"GainExact", STATE_EXACT, &f.m_readingMap.gain, true});
        keys.push_back({"OffsetExact", STATE_EXACT, &f.m_readingMap.offset, true});
        keys.push_back({"ReadingPlaces", STATE_INT, &f.m_readingMap.places, true});
    }
    return keys;
}

// Field lines are numbered from one, while ColumnOf counts from zero: the field in column 0 has
// item 1, yet an axis that shows it is saved as 0. Keep both countings when changing either side.
void CdocFile::WriteFieldSection(CdocField& field, int column)
{
    // Must come before docFieldKeys, whose exact rows point into this member, and before the test
    // that decides whether those rows are needed.
    field.m_readingMap = field.GetReadingMap();
    WriteKeys("Field", docFieldKeys(field, !field.IsReadingMapPlain()), column + 1);
    // Only a field with sensor content has sensor and calibration lines; they carry the same item
    // number as the field, which ties them to it.
    if (field.m_content == CONTENT_SENSOR)
        WriteSensorSection("FieldSensor", "FieldCalib", field.m_fieldSensor, column + 1);
}

// Lays a sensor out in three parts: its first keys, its calibration under a section name of its
// own, then the remaining keys under the first name again. All three share the item number. The
// section names are parameters because the sensor of a field and those of the box use the same
// layout.
void CdocFile::WriteSensorSection(const wxString& section, const wxString& calibSection, CxhwSensor& sensor,
                                  int item)
{
    WriteKeys(section, docSensorKeysBefore(sensor), item);
    WriteCalibSection(calibSection, sensor.m_calib, item);
    WriteKeys(section, docSensorKeysAfter(sensor), item);
}

void CdocFile::WriteCalibSection(const wxString& section, CxhwSenCalib& calib, int item)
{
    WriteKeys(section, docCalibKeys(calib), item);
}

// The axes are saved as column numbers, not as field keys. An axis without a field, or with one
// that is not a saved column, becomes -1.
void CdocFile::WriteGraphSection(CdocDoc& doc)
{
    CdocGraph& g = doc.m_graph;
    int axisX = ColumnOf(g.m_axisX);
    int axisL = ColumnOf(g.m_axisL);
    int axisR = ColumnOf(g.m_axisR);
    WriteKeys("Graph", {
                           {"Font", STATE_FONT, &g.m_font, true},
                           {"AxisX", STATE_INT, &axisX, true},
                           {"AxisL", STATE_INT, &axisL, true},
                           {"AxisR", STATE_INT, &axisR, true},
                           {"Lines", STATE_FLAG, &g.m_lines, true},
                           {"Points", STATE_FLAG, &g.m_points, true},
                           {"Bars", STATE_FLAG, &g.m_bars, true},
                           {"Heavy", STATE_FLAG, &g.m_heavy, true},
                           {"Title", STATE_FLAG, &g.m_title, true},
                           {"Grid", STATE_FLAG, &g.m_grid, true},
                           {"Best", STATE_FLAG, &g.m_best, true},
                           {"ScaleZoomed", STATE_INT64, &g.m_scaleZoomed, true},
                       });
}

CdocStateKeys docTableKeys(CdocTable& t)
{
    return {
        {"Font", STATE_FONT, &t.m_font, true},
        {"Colour", STATE_FLAG, &t.m_colour, true},
        {"Elapsed", STATE_FLAG, &t.m_elapsed, true},
        {"Date", STATE_FLAG, &t.m_date, true},
    };
}

void CdocFile::WriteTableSection(CdocDoc& doc)
{
    WriteKeys("Table", docTableKeys(doc.m_table));
}

// Gives one half of the Setup rows at a time, since the lines of the triggered calibration stand
// between the halves. No single call covers all the keys, so a reader has to try both, and a new
// row belongs to just one half.
CdocStateKeys docSetupKeys(CxhwSetup& s, bool before)
{
    if (!before)
        return {
            {"BarsTotal", STATE_INT, &s.m_barsTotal, true},
            {"BarsTotalS", STATE_TEXT, &s.m_barsTotalS, true},
        };
    return {
        {"Setup", STATE_INT, &s.m_setup, true},
        {"Readings", STATE_INT, &s.m_readings, true},
        {"Period", STATE_DOUBLE, &s.m_period, true},
        {"Measurement", STATE_INT, &s.m_measurement, true},
        {"ManualCalculation", STATE_FLAG, &s.m_manualCalculation, true},
        {"TimingSensor", STATE_INT, &s.m_timingSensor, true},
        {"Bars", STATE_INT, &s.m_bars, true},
        {"BarWidthS", STATE_TEXT, &s.m_barWidthS, true},
        {"SensorGapS", STATE_TEXT, &s.m_sensorGapS, true},
        {"Mass1S", STATE_TEXT, &s.m_mass1S, true},
        {"Mass2S", STATE_TEXT, &s.m_mass2S, true},
        {"Mass3S", STATE_TEXT, &s.m_mass3S, true},
        {"BarWidth", STATE_FLOAT, &s.m_barWidth, true},
        {"SensorGap", STATE_FLOAT, &s.m_sensorGap, true},
        {"Mass1", STATE_FLOAT, &s.m_mass1, true},
        {"Mass2", STATE_FLOAT, &s.m_mass2, true},
        {"Mass3", STATE_FLOAT, &s.m_mass3, true},
        {"TriggeredCalibIdx", STATE_INT, &s.m_triggeredCalibIdx, true},
    };
}

// The section name Setup appears twice, before and after the calibration. Item 0 is not negative,
// so each calibration value here starts with "0,".
void CdocFile::WriteSetupSection(CdocDoc& doc)
{
    WriteKeys("Setup", docSetupKeys(doc.m_setup, true));
    WriteCalibSection("TriggeredSenCalib", doc.m_setup.m_triggeredSenCalib, 0);
    WriteKeys("Setup", docSetupKeys(doc.m_setup, false));
}

// The value holds the two columns, the two coordinates and then the text. The text stands last, so
// commas in it do no harm, and docOneLine takes out line breaks, which would split the entry. A
// note tied to the first and third columns starts with "0,2,".
void CdocFile::WriteAnnotationLine(const CdocAnnotation& a, int number)
{
    WriteStateText("Annotation", wxString::Format("%d", number),
                   wxString::Format("%d,%d,", ColumnOf(a.m_fieldX), ColumnOf(a.m_fieldY)) + Real(a.m_x) + "," +
                       Real(a.m_y) + "," + docOneLine(a.m_text));
}

// The value holds four whole numbers, the threshold and the threshold's text, in that order. An
// enabled rule with reserved 0 on column 2 and above set starts with "1,0,2,1,". The text comes
// last because it may contain commas.
void CdocFile::WriteControlLine(const CdocControlItem& r, int number)
{
    wxString value;
    for (int n : {int(r.m_enabled), r.m_reserved, ColumnOf(r.m_field), int(r.m_above)}) {
        value += docWholeText(n);
        value += wxUniChar(',');
    }
    value += Real(r.m_threshold);
    value += wxUniChar(',');
    value += docOneLine(r.m_thresholdText);
    WriteStateText("Control", docWholeText(number), value);
}

// Just Timebase, Gainbase, GainbaseDef and Multiplier are marked for reading. The other rows, such
// as Triggered and DrawNext, are written, but their members keep what they hold when a file is
// read.
CdocStateKeys docScopeKeys(CdocScope& s)
{
    return {
        {"Timebase", STATE_INT, &s.m_timebase, true},
        {"Gainbase", STATE_INT, &s.m_gainbase, true},
        {"GainbaseDef", STATE_INT, &s.m_gainbaseDef, true},
        {"Reset", STATE_FLAG, &s.m_reset, false},
        {"Multiplier", STATE_FLOAT, &s.m_multiplier, true},
        {"TriggerIndicator", STATE_FLAG, &s.m_triggerIndicator, false},
        {"Triggered", STATE_FLAG, &s.m_triggered, false},
        {"TimeOut", STATE_INT, &s.m_timeOut, false},
        {"TriggerTimeOut", STATE_INT, &s.m_triggerTimeOut, false},
        {"LogNext", STATE_INT, &s.m_logNext, false},
        {"DataNext", STATE_INT, &s.m_dataNext, false},
        {"DrawStart", STATE_INT, &s.m_drawStart, false},
        {"DrawNext", STATE_INT, &s.m_drawNext, false},
        {"DrawClear", STATE_FLAG, &s.m_drawClear, false},
        {"DrawTrigger", STATE_FLAG, &s.m_drawTrigger, false},
        {"StoreRequested", STATE_FLAG, &s.m_storeRequested, false},
        {"EnableStore", STATE_FLAG, &s.m_enableStore, false},
    };
}

void CdocFile::WriteScopeSection(CdocDoc& doc)
{
    WriteKeys("Scope", docScopeKeys(doc.m_scope));
}

// The single-valued "Timing" keys; the numbered ones follow them.
CdocStateKeys docTimingKeys(CdocTiming& t, bool& singleSensor)
{
    // DetectSingleSensor goes through the caller's bool and not through a member of t: that
    // variable must outlive the table, and a caller that reads has to carry the result over
    // itself. Several keys differ from the member names, as TriggerSocket does from m_input, so
    // renaming a member must leave the key alone.
    return {
        {"State", STATE_TEXT, &t.m_stateText, true},
        {"WaitingForStart", STATE_FLAG, &t.m_waitingForStart, true},
        {"DetectEvents", STATE_INT, &t.m_eventsNeeded, true},
        {"DetectSingleSensor", STATE_FLAG, &singleSensor, true},
        {"DetectLeading", STATE_FLAG, &t.m_detectLeading, true},
        {"Distance", STATE_DOUBLE, &t.m_distance, true},
        {"stateStart", STATE_INT, &t.m_stateStart, true},
        {"stateLast", STATE_INT, &t.m_stateLast, true},
        {"ElapsedTimeToLastEvent", STATE_UINT64, &t.m_elapsedTimeToLastEvent, true},
        {"ElapsedTimeSinceLastEvent", STATE_UINT64, &t.m_pendingTicks, true},
        {"ElapsedTimeInSeconds", STATE_DOUBLE, &t.m_elapsedTime, true},
        {"EventDelta", STATE_UINT64, &t.m_eventTicks, true},
        {"EventState", STATE_INT, &t.m_eventState, true},
        {"EventEdge", STATE_INT, &t.m_eventEdge, true},
        {"EventDifferent", STATE_INT, &t.m_eventDifferent, true},
        {"EventLeading", STATE_INT, &t.m_eventLeading, true},
        {"EventTrailing", STATE_INT, &t.m_eventTrailing, true},
        {"Event2ndEdge", STATE_INT, &t.m_event2ndEdge, true},
        {"NextDelta", STATE_INT, &t.m_nextDelta, true},
        {"TriggerSocket", STATE_INT, &t.m_input, true},
        {"TriggerBit", STATE_INT, &t.m_inputBit, true},
        {"BetweenTriggerSocket", STATE_INT, &t.m_betweenTriggerSocket, true},
        {"BetweenTriggerBit", STATE_INT, &t.m_betweenTriggerBit, true},
        {"SingleSocket", STATE_INT, &t.m_singleSocket, true},
        {"SingleBit", STATE_INT, &t.m_singleBit, true},
    };
}

void CdocFile::WriteTimingSection(CdocDoc& doc)
{
    CdocTiming& t = doc.m_timing;
    // A separate variable, since the row for DetectSingleSensor keeps the address of what it is
    // given.
    bool single = t.m_sameInput;
    WriteKeys("Timing", docTimingKeys(t, single));
    // The arrays repeat one key and put the index at the front of the value: a ready flag that is
    // set at index 4 gives "4,1".
    for (int i = 0; i < 3; ++i)
        WriteStateText("Timing", "Delta", docWholeText(i) + wxUniChar(',') + Real(t.m_delta[i]));
    // All six values are written whether ready or not; the flags follow in lines of their own and
    // match by index.
    for (int i = 0; i < 6; ++i)
        WriteStateText("Timing", "Measurement", docWholeText(i) + wxUniChar(',') + Real(t.m_measurement[i]));
    for (int i = 0; i < 6; ++i)
        WriteStateText("Timing", "MeasurementReady",
                       docWholeText(i) + wxUniChar(',') + docWholeText(int(t.m_measurementReady[i])));
    for (int i = 0; i < 6; ++i)
        WriteStateText("Timing", "CardCount", docWholeText(i) + wxUniChar(',') + docWholeText(t.m_cardCount[i]));
    // Empty slots are skipped, and the loop index is not written: the whole value is what
    // FormatLine returns.
    for (int i = 0; i < t.m_timers.GetCount(); ++i)
        if (const CdocTimer* timer = t.m_timers.GetAt(i))
            WriteStateText("TimerV", "Timer", timer->FormatLine());
}

// Only Tool is marked for reading. The other eight rows are written, but reading them back leaves
// the members as they are.
CdocStateKeys docToolKeys(CdocToolState& s)
{
    return {
        {"Tool", STATE_INT, &s.m_tool, true},
        {"DragBox", STATE_FLAG, &s.m_dragBox, false},
        {"Annotate", STATE_FLAG, &s.m_annotate, false},
        {"Msg", STATE_INT, &s.m_msg, false},
        {"Active", STATE_FLAG, &s.m_active, false},
        {"fracX", STATE_FLOAT, &s.m_fracX, false},
        {"fracY", STATE_FLOAT, &s.m_fracY, false},
        {"fracX0", STATE_FLOAT, &s.m_fracX0, false},
        {"fracY0", STATE_FLOAT, &s.m_fracY0, false},
    };
}

// Both states use the same rows, so the section name alone tells m_now from m_was.
void CdocFile::WriteToolSection(CdocDoc& doc)
{
    WriteKeys("ToolNow", docToolKeys(doc.m_tool.m_now));
    WriteKeys("ToolWas", docToolKeys(doc.m_tool.m_was));
}

// The sensors are numbered from zero, unlike the fields, and all kCount of them are written,
// enabled or not.
void CdocFile::WriteBoxPublicInfoSection(CxutBoxPublicInfo& info)
{
    WriteKeys("BoxPublicInfo", docBoxPublicInfoKeys(info));
    WriteKeys("BoxInfo", docBoxInfoKeys(info.m_info));
    for (int i = 0; i < CxhwSensorV::kCount; ++i)
        WriteSensorSection("Sensor", "Calib", info.m_sensors[i], i);
}

// The value holds order, column, result and token count, then three fields for each token: kind,
// column and text. With two tokens that makes ten fields, and the count tells how many groups of
// three follow.
void CdocFile::WriteCalculateLine(const CdocCalc& calc, int number)
{
    const CdocCalcTokens& tokens = calc.m_tokens;
    // Held to the range of the token array. The held count is also the one written, so it agrees
    // with the groups that follow even if m_count is out of range.
    const int count = std::clamp(tokens.m_count, 0, DOC_MAX_CALC_TOKENS);
    wxString value = wxString::Format("%d,%d,", calc.m_order, ColumnOf(calc.m_field)) + Real(calc.m_value) +
                     wxString::Format(",%d", count);
    for (int i = 0; i < count; ++i) {
        const CdocCalcToken& token = tokens.m_tokens[i];
        // Only a channel token refers to a field; the others get -1, whatever their m_field holds.
        const int column = token.m_kind == CALC_TOKEN_CHANNEL ? ColumnOf(token.m_field) : -1;
        // The text is one field: a comma in it would shift the fields after it.
        wxString text = docOneLine(token.m_text);
        text.Replace(",", " ");
        value += wxString::Format(",%d,%d,", int(token.m_kind), column) + text;
    }
    WriteStateText("Calculate", wxString::Format("%d", number), value);
}

// The points are spread over as many lines with the key Points as they need, so a reader must
// append each line to those before it. Without points only FieldX and FieldY are written.
void CdocFile::WritePredictSection(CdocDoc& doc)
{
    CdocPredict& p = doc.m_predict;
    WriteStateText("Predict", "FieldX", docWholeText(ColumnOf(p.m_fieldX)));
    WriteStateText("Predict", "FieldY", docWholeText(ColumnOf(p.m_fieldY)));
    const int count = std::clamp(p.m_count, 0, DOC_MAX_PREDICT_POINTS);
    wxString text;
    for (int i = 0; i < count; ++i) {
        // The comma goes between pairs only. After a line is written the text is empty again, so
        // the next one starts with a number.
        if (!text.empty())
            text += ",";
        text += Real(p.m_x[i]) + "," + Real(p.m_y[i]);
        // Tested after a whole pair is added, so a pair is never split and a line may run a little
        // over 500: 498 characters plus ",12,3.5" make 505, and the line goes out. The last pair
        // writes whatever is left.
        if (text.length() >= 500 || i == count - 1) {
            WriteStateText("Predict", "Points", text);
            text.clear();
        }
    }
}
