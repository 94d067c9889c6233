/*
 * Maps the document's menu, toolbar and logger-button commands to what they do, through one
 * constant table with a row for each id. OnCommand finds the row, tests its feature and calls its
 * run function; OnUpdateCommand finds the same row and uses its rules to enable and tick the item.
 * The rules only read the document's state, while the run functions change it or hand on to
 * methods of the document. The logger's push button arrives as three events, press, then click or
 * hold, which share one remembered mark. An id with no row is skipped, so that other handlers can
 * have it.
 */
#include "docview/gumDoc.h"

#include "document/appOptions.h"
#include "common/gumCommands.h"
#include "common/gumIds.h"
#include "devices/identity/xhwBoxTypes.h"
#include "dialogs/gudInformation.h"
#include "files/docFile.h"
#include "transport/zxMessageBox.h"

#include <wx/event.h>

namespace {

using RunFn = void (*)(CgumDoc&, wxCommandEvent&);
using RuleFn = bool (*)(CgumDoc&);

// Marks a row with no feature to test; OnCommand compares against it before it asks appIsAllowed,
// so -1 is never passed on as a feature.
constexpr int kNoGate = -1;

// One command: the feature its handler tests first, what it does, and, for
// the ids that have them, its enable and check rules.
struct Command
{
    int id;
    int feature;
    // Gets the event itself, because some rows read its id, its integer or its timestamp. It must
    // not be null, since OnCommand calls it without a test.
    RunFn run;
    // Null leaves the item's state to other handlers, as OnUpdateCommand then skips the event. The
    // command still runs, because OnCommand does not look at this rule.
    RuleFn enabled;
    // Null means the item is never given a tick. It is read only in rows that also have an enable
    // rule.
    RuleFn ticked;
};

// ---- Rules ---------------------------------------------------------------

CdocDoc& Doc(CgumDoc& d)
{
    return d.m_doc;
}

// Not the same as a null rule: this one makes OnUpdateCommand enable the item, where null would
// make it skip the event.
bool Always(CgumDoc&)
{
    return true;
}

bool HoldsData(CgumDoc& d)
{
    // Compares by order, so it depends on how the state constants are numbered: a state added
    // above DOC_STATE_READY counts as holding data here. The number of records is not looked at;
    // CanExport adds HasTable for that.
    return Doc(d).m_state > DOC_STATE_READY;
}

bool ReadyWithLogger(CgumDoc& d)
{
    return Doc(d).m_state == DOC_STATE_READY && !Doc(d).m_waitingForFind;
}

// Reloading needs a logger there now, not only one found since the document
// began: a request with none would go unanswered.
bool ReadyWithLoggerThere(CgumDoc& d)
{
    return ReadyWithLogger(d) && Doc(d).m_boxInfo.m_info.m_hardware != BOX_TYPE_NONE;
}

bool HasTable(CgumDoc& d)
{
    // Both are needed: fields can be defined before a record exists, and that alone gives no table
    // to copy or export.
    return Doc(d).m_data.m_records > 0 && Doc(d).m_data.m_fields.GetCount() > 0;
}

bool CanExport(CgumDoc& d)
{
    return HoldsData(d) && HasTable(d);
}

bool HasTarget(CgumDoc& d, bool allowTime, bool anySensor)
{
    // GetTargetChannel fills the key according to the two flags, and the answer comes from looking
    // that key up. A key that matches no field gives null, so the command is disabled when there
    // is no target.
    CdocFieldKey key;
    d.GetTargetChannel(key, allowTime, anySensor);
    return Doc(d).m_data.m_fields.Find(key) != nullptr;
}

// Named functions stand in for the two flags because a row can hold only a plain function pointer
// that takes the document. Rows with other flags, such as smoothing (no time) and deleting (any
// sensor), wrap HasTarget in a lambda.
bool TargetWithTime(CgumDoc& d)
{
    return HasTarget(d, true, false);
}

bool TargetWithTimeHoldingData(CgumDoc& d)
{
    return HasTarget(d, true, false) && HoldsData(d);
}

bool CanAnnotate(CgumDoc& d)
{
    // Only the success of GetNonTime matters; the key it fills is not used afterwards. An
    // annotation needs held data, at least one field that is not time, and a field on the X axis.
    CdocFieldKey key;
    return HoldsData(d) && Doc(d).m_data.m_fields.GetNonTime(key, 0) && Doc(d).m_graph.GetFieldX();
}

// Feature 44, and ready; or stopped after a run of the simulator, a file or
// the logger whose activity the set-up chose.
bool CanSetUp(CgumDoc& d)
{
    const CdocDoc& doc = Doc(d);
    // The feature is tested inside the rule because the rows that use it have kNoGate, so a
    // missing feature shows as a disabled item.
    if (!appIsAllowed(FEATURE_SETUP))
        return false;
    // Ready is enough by itself; the source and activity below count only once stopped. For
    // example, stopped after a file run with ACTIVITY_PERIODIC gives true, but stopped after one
    // with ACTIVITY_AUTOLOG gives false.
    if (doc.m_state == DOC_STATE_READY)
        return true;
    if (doc.m_state != DOC_STATE_STOPPED)
        return false;
    const int source = doc.m_data.m_dataSource;
    if (source != DATA_SOURCE_SIMULATOR && source != DATA_SOURCE_FILE && source != DATA_SOURCE_LIVE)
        return false;
    const int activity = doc.m_activity;
    return activity == ACTIVITY_PERIODIC || activity == ACTIVITY_TIMING || activity == ACTIVITY_FAST;
}

// Ticks the set-up mode while one of the activities it can choose is current. The three are the
// same as at the end of CanSetUp, so an activity added to one list belongs in the other too.
bool SetUpActivity(CgumDoc& d)
{
    const int activity = Doc(d).m_activity;
    return activity == ACTIVITY_PERIODIC || activity == ACTIVITY_TIMING || activity == ACTIVITY_FAST;
}

bool HasControlOutput(CgumDoc& d)
{
    // Tries outputs 0 to 5 and stops at the first one the logger offers; with none of the six, the
    // command is disabled.
    for (int output = 0; output <= 5; ++output)
        if (Doc(d).m_boxInfo.IsOutputAvailable(output))
            return true;
    return false;
}

// The tool is a template argument because the table stores plain function pointers, which cannot
// carry a captured value. Each tool thus gets its own function, here and in ToolTicked and
// SelectTool.
template <int Type>
bool ToolEnabled(CgumDoc& d)
{
    return Doc(d).m_tool.IsToolEnabled(Type);
}

template <int Type>
bool ToolTicked(CgumDoc& d)
{
    return Doc(d).m_tool.m_now.m_tool == Type;
}

template <int Type>
void SelectTool(CgumDoc& d, wxCommandEvent&)
{
    Doc(d).m_tool.SetTool(Type);
}

// Several ids may share one format: the Excel, Calc and plain CSV commands all use
// Export<DOC_FORMAT_CSV>, so a change to that format reaches all three.
template <int Format>
void Export(CgumDoc& d, wxCommandEvent&)
{
    d.ExportFile(Format);
}

// ---- Switches ------------------------------------------------------------

// A view switch that new documents copy from the options.
void ToggleView(CgumDoc& d, bool CdocDoc::*flag, bool CappOptions::*option, int hint)
{
    CdocDoc& doc = Doc(d);
    // The member pointers let one function serve different flags. The option is given the
    // document's new value rather than being flipped itself, so the two agree afterwards even if
    // they differed: document off and option on become both on.
    doc.*flag = !(doc.*flag);
    // With no options object, only this document changes and the setting is not carried to new
    // ones.
    if (CappOptions* options = appGetOptions())
        options->*option = doc.*flag;
    doc.ModifyAndUpdateViews(hint, nullptr);
}

void ToggleViewTable(CgumDoc& d, wxCommandEvent&)
{
    CdocDoc& doc = Doc(d);
    CappOptions* options = appGetOptions();
    doc.m_viewTable = !doc.m_viewTable;
    if (options)
        options->m_viewTable = doc.m_viewTable;
    // The table and the digits share their place.
    if (doc.m_viewTable) {
        // Turning the table on clears the digits, in the document and in the options, so a new
        // document does not start with both. Turning it off leaves the digits alone, so both can
        // be off.
        doc.m_viewDigits = false;
        if (options)
            options->m_viewDigits = false;
    }
    // Sent once, after both flags are settled, so that the views do not see the table and the
    // digits on together.
    doc.ModifyAndUpdateViews(HINT_VIEW_TABLE, nullptr);
    // Hands SetAutoScroll the value already held, so the setting is applied again rather than
    // changed. This is done only when the table has just been turned on during a run, and after
    // the views have been told of it.
    if (doc.m_viewTable && doc.m_state == DOC_STATE_RUNNING)
        doc.SetAutoScroll(doc.m_autoScroll);
}

void ToggleViewDigits(CgumDoc& d, wxCommandEvent&)
{
    CdocDoc& doc = Doc(d);
    CappOptions* options = appGetOptions();
    doc.m_viewDigits = !doc.m_viewDigits;
    if (options)
        options->m_viewDigits = doc.m_viewDigits;
    // The mirror of ToggleViewTable: digits turned on clear the table in both places, and digits
    // turned off do not bring the table back.
    if (doc.m_viewDigits) {
        doc.m_viewTable = false;
        if (options)
            options->m_viewTable = false;
    }
    doc.ModifyAndUpdateViews(HINT_VIEW_DIGITS, nullptr);
}

// A graph style flag; lines and points give way to bars and the reverse.
void ToggleStyle(CgumDoc& d, bool CdocGraph::*flag)
{
    CdocGraph& graph = Doc(d).m_graph;
    graph.*flag = !(graph.*flag);
    // Only switching lines or points on clears the bars. Switching them off leaves the bars as
    // they were, and the heavy, title and grid flags never touch them. Lines and points may be on
    // together.
    if ((flag == &CdocGraph::m_lines || flag == &CdocGraph::m_points) && graph.*flag)
        graph.m_bars = false;
    Doc(d).ModifyAndUpdateViews(HINT_GRAPH_STYLE, nullptr);
}

void ToggleBars(CgumDoc& d, wxCommandEvent&)
{
    CdocGraph& graph = Doc(d).m_graph;
    // The old value decides both flags: bars turned on put lines off, and bars turned off put
    // lines on, so the graph is not left without a style. Points are cleared either way, so a
    // graph of points alone comes back as lines after two presses.
    const bool was = graph.m_bars;
    graph.m_bars = !was;
    graph.m_lines = was;
    graph.m_points = false;
    Doc(d).ModifyAndUpdateViews(HINT_GRAPH_STYLE, nullptr);
}

void ToggleBestFit(CgumDoc& d, wxCommandEvent&)
{
    CdocDoc& doc = Doc(d);
    doc.m_graph.m_best = !doc.m_graph.m_best;
    // The fits are worked out before the views are told, so that they draw current ones. Turning
    // the fit off needs no calculation.
    if (doc.m_graph.m_best)
        doc.m_data.UpdateFits();
    doc.ModifyAndUpdateViews(HINT_GRAPH_STYLE, nullptr);
}

// ---- Side buttons --------------------------------------------------------

void RunSetUp(CgumDoc& d, wxCommandEvent&)
{
    d.RunSetupWizard();
    // Still ready after the wizard means no run has begun, so the activity goes back to
    // ACTIVITY_AUTOLOG and a later Start does not use the wizard's choice. In any other state the
    // activity is kept. ID_SETUP runs the same wizard without this step.
    if (Doc(d).m_state == DOC_STATE_READY)
        Doc(d).SetActivity(ACTIVITY_AUTOLOG);
}

// A held Start posted back by the document comes with its press as value.
void PressStart(CgumDoc& d, wxCommandEvent& event)
{
    // Tells a posted-back press from a new one by the event's integer alone, so other Start events
    // must carry a different value. Sending a held press through Press again would treat it as a
    // new one.
    if (event.GetInt() == DOC_PRESS_START)
        Doc(d).TakeHeldPresses(true);
    else
        Doc(d).Press(DOC_PRESS_START);
}

// ---- The logger's push button -------------------------------------------

bool MarksByButton(const CdocDoc& doc)
{
    // These are the two activities in which ButtonClick marks; in the others a click stores or
    // starts, so there is no sample to remember.
    return doc.m_state == DOC_STATE_RUNNING
           && (doc.m_activity == ACTIVITY_AUTOLOG || doc.m_activity == ACTIVITY_PERIODIC);
}

// A press counts only for what stood when it was made: one held back by a
// wait, or made before the state changed, is not the next run's. An event
// with no time was not posted by the logger's threads.
bool IsButtonHeard(const CdocDoc& doc, const wxCommandEvent& event)
{
    // Comes before the test of the time, so while a start is under way even an event without a
    // timestamp is dropped.
    if (doc.m_startUnderWay)
        return false;
    // The limit itself is included. With m_buttonsFrom at 5000, an event stamped 4990 is dropped,
    // while one stamped 5000 or 0 is heard.
    return event.GetTimestamp() == 0 || event.GetTimestamp() >= doc.m_buttonsFrom;
}

// The newest sample when the button goes down is the one a click marks.
void ButtonPress(CgumDoc& d, wxCommandEvent& event)
{
    CdocDoc& doc = Doc(d);
    if (!IsButtonHeard(doc, event))
        return;
    // Only remembers the sample; nothing is marked yet. ButtonClick turns it into a mark and
    // ButtonHold drops it, so a long press to stop a run leaves no mark behind. The feature is
    // tested here because the button rows have kNoGate.
    if (MarksByButton(doc) && doc.CanMark() && appIsAllowed(FEATURE_MARK))
        doc.RememberMark();
}

void ButtonClick(CgumDoc& d, wxCommandEvent& event)
{
    CdocDoc& doc = Doc(d);
    // A press while a start asks its questions would start again.
    if (!IsButtonHeard(doc, event))
        return;
    // What a click means depends on the state first and then, during a run, on the activity.
    switch (doc.m_state) {
    case DOC_STATE_RUNNING:
        switch (doc.m_activity) {
        case ACTIVITY_AUTOLOG:
        case ACTIVITY_PERIODIC:
            // Asked again although ButtonPress asked the same, because the run can change between
            // the press and the click.
            if (doc.CanMark() && appIsAllowed(FEATURE_MARK))
                doc.MarkRemembered();
            break;
        case ACTIVITY_SNAPSHOT:
        case ACTIVITY_SCOPE:
            // Here a click stands for the Store command and goes through Press as that command
            // does, but only when CanStore agrees; otherwise it does nothing.
            if (doc.CanStore())
                doc.Press(DOC_PRESS_STORE);
            break;
        // In the remaining activities a click during a run asks for a start, which CanStart may
        // refuse.
        default:
            if (doc.CanStart())
                doc.Start();
            break;
        }
        break;
    case DOC_STATE_READY:
    case DOC_STATE_FETCHING:
    case DOC_STATE_STOPPED:
        if (doc.CanStart())
            doc.Start();
        break;
    // In a state not named above there is nothing to start, so the click asks for a new document.
    // wxID_NEW has no row in this table, so it is answered elsewhere.
    default:
        gumPostCommand(wxID_NEW, 0);
        break;
    }
}

void ButtonHold(CgumDoc& d, wxCommandEvent& event)
{
    CdocDoc& doc = Doc(d);
    if (!IsButtonHeard(doc, event))
        return;
    // A hold is not a click, so the sample remembered at the press is dropped whatever the state;
    // otherwise a later click could mark a stale one.
    doc.ForgetMark();
    // A hold steps backwards: it stops a run or a fetch, closes a ready document, leaves a stopped
    // one for a new one, and in the remaining states asks the program to exit.
    switch (doc.m_state) {
    case DOC_STATE_READY:
        gumPostCommand(wxID_CLOSE, 0);
        break;
    case DOC_STATE_FETCHING:
    case DOC_STATE_RUNNING:
        // When nothing is busy the hold is ignored, rather than falling through to a close or an
        // exit.
        if (doc.IsBusy())
            doc.Press(DOC_PRESS_STOP);
        break;
    case DOC_STATE_STOPPED:
        gumPostCommand(wxID_NEW, 0);
        break;
    default:
        gumPostCommand(wxID_EXIT, 0);
        break;
    }
}

// ---- The table -----------------------------------------------------------

// By id; the calibration choices 6104 to 6123 share the entry of the first.
const Command kCommands[] = {
    {ID_SET_CLOCK, kNoGate, [](CgumDoc& d, wxCommandEvent&) { d.SetLoggerClock(); }, ReadyWithLogger, nullptr},
    {ID_SET_STAMP, kNoGate, [](CgumDoc& d, wxCommandEvent&) { d.SetLoggerStamp(); }, ReadyWithLogger, nullptr},
    {ID_RELOAD_SYSTEM, kNoGate, [](CgumDoc& d, wxCommandEvent&) { Doc(d).ReloadSystemSoftware(); },
     ReadyWithLoggerThere, nullptr},
    {ID_FETCH, kNoGate, [](CgumDoc& d, wxCommandEvent&) { d.FetchFromLogger(); },
     [](CgumDoc& d) { return Doc(d).m_state == DOC_STATE_READY && Doc(d).m_boxInfo.HasFeature5(); }, nullptr},
    {ID_COPY_GRAPH, FEATURE_COPY_GRAPH, [](CgumDoc& d, wxCommandEvent&) { d.CopyGraph(); }, HoldsData, nullptr},
    {ID_COPY_TABLE, FEATURE_COPY_TABLE, [](CgumDoc& d, wxCommandEvent&) { d.CopyTable(); }, HasTable, nullptr},
    {ID_EDIT_TITLE, FEATURE_TITLE, [](CgumDoc& d, wxCommandEvent&) { d.EditTitle(false); }, HoldsData, nullptr},
    {ID_VIEW_TITLE, FEATURE_TITLE,
     [](CgumDoc& d, wxCommandEvent&) { ToggleView(d, &CdocDoc::m_viewTitle, &CappOptions::m_viewTitle, HINT_VIEW_TITLE); },
     HoldsData, [](CgumDoc& d) { return Doc(d).m_viewTitle; }},
    {ID_VIEW_TIME_AND_DATE, FEATURE_TIME_AND_DATE,
     [](CgumDoc& d, wxCommandEvent&) {
         // Flipped by hand rather than through ToggleView, because this switch belongs to the
         // document alone and is not copied to the options.
         Doc(d).m_viewTimeAndDate = !Doc(d).m_viewTimeAndDate;
         Doc(d).ModifyAndUpdateViews(HINT_VIEW_TIME_AND_DATE, nullptr);
     },
     [](CgumDoc& d) { return HoldsData(d) && Doc(d).HasStartDateTime(); },
     [](CgumDoc& d) { return Doc(d).m_viewTimeAndDate; }},
    {ID_ANNOTATE, FEATURE_ANNOTATE, [](CgumDoc& d, wxCommandEvent&) { d.Annotate(); }, CanAnnotate, nullptr},
    {ID_CHANNEL_DETAILS, FEATURE_CHANNEL_DETAILS, [](CgumDoc& d, wxCommandEvent&) { d.EditChannelDetails(); },
     TargetWithTime, nullptr},
    {ID_CHANNEL_SMOOTH, FEATURE_SMOOTH, [](CgumDoc& d, wxCommandEvent&) { d.SmoothChannel(); },
     [](CgumDoc& d) { return HasTarget(d, false, false) && HoldsData(d); }, nullptr},
    {ID_CHANNEL_UNITS, FEATURE_UNIT_CONVERSIONS, [](CgumDoc& d, wxCommandEvent&) { d.ConvertChannelUnits(); },
     TargetWithTime, nullptr},
    {ID_CHANNEL_CUSTOM_SCALE, FEATURE_CUSTOM_SCALE, [](CgumDoc& d, wxCommandEvent&) { d.CustomScaleChannel(); },
     TargetWithTime, nullptr},
    {ID_CHANNEL_INVERT, FEATURE_INVERT, [](CgumDoc& d, wxCommandEvent&) { d.InvertChannel(); }, TargetWithTime,
     nullptr},
    {ID_CHANNEL_ADD, FEATURE_ADD_CHANNEL, [](CgumDoc& d, wxCommandEvent&) { Doc(d).m_data.NewManualField(nullptr); },
     Always, nullptr},
    {ID_CHANNEL_DUPLICATE, FEATURE_DUPLICATE_CHANNEL, [](CgumDoc& d, wxCommandEvent&) { d.DuplicateChannel(); },
     TargetWithTimeHoldingData, nullptr},
    {ID_CHANNEL_FUNCTION, FEATURE_FUNCTION_PLOT, [](CgumDoc& d, wxCommandEvent&) { d.FunctionPlot(); },
     TargetWithTimeHoldingData, nullptr},
    {ID_CHANNEL_CALCULATE, FEATURE_CALCULATE, [](CgumDoc& d, wxCommandEvent&) { d.CalculateChannel(); },
     [](CgumDoc&) { return appIsAllowed(FEATURE_CALCULATE); }, nullptr},
    {ID_CHANNEL_TARE, FEATURE_TARE, [](CgumDoc& d, wxCommandEvent&) { d.TareChannel(); }, TargetWithTime, nullptr},
    {ID_CHANNEL_DELETE, FEATURE_DELETE_CHANNEL, [](CgumDoc& d, wxCommandEvent&) { d.DeleteChannel(); },
     [](CgumDoc& d) { return HasTarget(d, false, true); }, nullptr},
    {ID_SETUP, kNoGate, [](CgumDoc& d, wxCommandEvent&) { d.RunSetupWizard(); }, CanSetUp, nullptr},
    {ID_EXPORT_SID_ANALYSIS, kNoGate, Export<DOC_FORMAT_SID>, CanExport, nullptr},
    {ID_EXPORT_TEXT_ANALYSIS, kNoGate, Export<DOC_FORMAT_MARKER_TEXT>, CanExport, nullptr},
    {ID_EXPORT_EXCEL_CSV, kNoGate, Export<DOC_FORMAT_CSV>, CanExport, nullptr},
    {ID_EXPORT_CALC_CSV, kNoGate, Export<DOC_FORMAT_CSV>, CanExport, nullptr},
    {ID_EXPORT_SID, kNoGate, Export<DOC_FORMAT_SID>, CanExport, nullptr},
    {ID_EXPORT_CSV, kNoGate, Export<DOC_FORMAT_CSV>, CanExport, nullptr},
    {ID_EXPORT_TSV, kNoGate, Export<DOC_FORMAT_TSV>, CanExport, nullptr},
    {ID_EXPORT_TXT, kNoGate, Export<DOC_FORMAT_TEXT>, CanExport, nullptr},
    {ID_EXPORT_TEMPLATE, kNoGate, Export<DOC_FORMAT_TEMPLATE>, HoldsData, nullptr},
    {ID_DELETE_ALL, FEATURE_DELETE_ALL, [](CgumDoc& d, wxCommandEvent&) { Doc(d).DeleteAll(); },
     [](CgumDoc& d) { return Doc(d).CanDeleteAll(); }, nullptr},
    {ID_DELETE_LAST, FEATURE_DELETE_LAST, [](CgumDoc& d, wxCommandEvent&) { Doc(d).DeleteLast(); },
     [](CgumDoc& d) { return Doc(d).CanDeleteLast(); }, nullptr},
    {ID_VIEW_GAUGE, FEATURE_VIEW_GAUGE,
     [](CgumDoc& d, wxCommandEvent&) { ToggleView(d, &CdocDoc::m_viewGauge, &CappOptions::m_viewGauge, HINT_VIEW_GAUGE); },
     HoldsData, [](CgumDoc& d) { return Doc(d).m_viewGauge; }},
    {ID_VIEW_TABLE, FEATURE_VIEW_TABLE, ToggleViewTable, HoldsData, [](CgumDoc& d) { return Doc(d).m_viewTable; }},
    {ID_VIEW_DIGITS, FEATURE_VIEW_DIGITS, ToggleViewDigits, HoldsData,
     [](CgumDoc& d) { return Doc(d).m_viewDigits; }},
    {ID_NOTES, FEATURE_NOTES, [](CgumDoc& d, wxCommandEvent&) { d.EditNotes(); }, Always, nullptr},
    {ID_INFORMATION, kNoGate, [](CgumDoc& d, wxCommandEvent&) { gudShowInformation(&Doc(d)); }, Always, nullptr},
    {ID_GRAPH_FONT, FEATURE_GRAPH_FONT, [](CgumDoc& d, wxCommandEvent&) { d.EditGraphFont(); }, HoldsData, nullptr},
    {ID_AUTO_ZOOM, kNoGate, [](CgumDoc& d, wxCommandEvent&) { Doc(d).m_graph.DoAutoZoom(); }, HoldsData, nullptr},
    {ID_DEFAULT_ZOOM, kNoGate, [](CgumDoc& d, wxCommandEvent&) { Doc(d).m_graph.DoDefaultZoom(); }, HoldsData,
     nullptr},
    {ID_SCALE_X, FEATURE_SCALE_X, [](CgumDoc& d, wxCommandEvent&) { d.ChooseAxisX(false); }, HoldsData, nullptr},
    {ID_SCALE_LEFT, FEATURE_SCALE_LEFT, [](CgumDoc& d, wxCommandEvent&) { d.ChooseAxisLeft(false); }, HoldsData,
     nullptr},
    {ID_SCALE_RIGHT, FEATURE_SCALE_RIGHT, [](CgumDoc& d, wxCommandEvent&) { d.ChooseAxisRight(false); }, HoldsData,
     nullptr},
    {ID_GRAPH_LINES, FEATURE_GRAPH_LINES, [](CgumDoc& d, wxCommandEvent&) { ToggleStyle(d, &CdocGraph::m_lines); },
     HoldsData, [](CgumDoc& d) { return Doc(d).m_graph.m_lines; }},
    {ID_GRAPH_POINTS, FEATURE_GRAPH_POINTS, [](CgumDoc& d, wxCommandEvent&) { ToggleStyle(d, &CdocGraph::m_points); },
     HoldsData, [](CgumDoc& d) { return Doc(d).m_graph.m_points; }},
    {ID_GRAPH_BARS, kNoGate, ToggleBars, HoldsData, [](CgumDoc& d) { return Doc(d).m_graph.m_bars; }},
    {ID_GRAPH_HEAVY, FEATURE_GRAPH_HEAVY, [](CgumDoc& d, wxCommandEvent&) { ToggleStyle(d, &CdocGraph::m_heavy); },
     HoldsData, [](CgumDoc& d) { return Doc(d).m_graph.m_heavy; }},
    {ID_GRAPH_TITLE, FEATURE_TITLE, [](CgumDoc& d, wxCommandEvent&) { ToggleStyle(d, &CdocGraph::m_title); },
     HoldsData, [](CgumDoc& d) { return Doc(d).m_graph.m_title; }},
    {ID_GRAPH_GRID, FEATURE_GRAPH_GRID, [](CgumDoc& d, wxCommandEvent&) { ToggleStyle(d, &CdocGraph::m_grid); },
     HoldsData, [](CgumDoc& d) { return Doc(d).m_graph.m_grid; }},
    {ID_BEST_FIT, FEATURE_BEST_FIT, ToggleBestFit, [](CgumDoc& d) { return Doc(d).m_state == DOC_STATE_STOPPED; },
     [](CgumDoc& d) { return Doc(d).m_graph.m_best; }},
    {ID_TABLE_OPTIONS, kNoGate, [](CgumDoc&, wxCommandEvent&) { zxInfoBox(_("Not implemented yet")); }, HoldsData,
     nullptr},
    {ID_TABLE_COLOUR, kNoGate, [](CgumDoc& d, wxCommandEvent&) { Doc(d).m_table.m_colour = !Doc(d).m_table.m_colour; },
     HoldsData, [](CgumDoc& d) { return Doc(d).m_table.m_colour; }},
    {ID_TABLE_FONT, kNoGate, [](CgumDoc& d, wxCommandEvent&) { Doc(d).m_table.ShowNotImplemented(); }, HoldsData,
     nullptr},
    {ID_TABLE_ELAPSED, kNoGate,
     [](CgumDoc& d, wxCommandEvent&) { Doc(d).m_table.m_elapsed = !Doc(d).m_table.m_elapsed; }, HoldsData,
     [](CgumDoc& d) { return Doc(d).m_table.m_elapsed; }},
    {ID_TABLE_DATE, kNoGate, [](CgumDoc& d, wxCommandEvent&) { Doc(d).m_table.m_date = !Doc(d).m_table.m_date; },
     HoldsData, [](CgumDoc& d) { return Doc(d).m_table.m_date; }},
    {ID_START, kNoGate, PressStart, [](CgumDoc& d) { return Doc(d).CanStart() || Doc(d).HoldsPress(DOC_PRESS_START); },
     nullptr},
    {ID_START_OVERLAY, kNoGate, [](CgumDoc& d, wxCommandEvent&) { Doc(d).StartOverlay(); },
     [](CgumDoc& d) { return Doc(d).CanStartOverlay(); }, nullptr},
    {ID_RESTART, kNoGate, [](CgumDoc& d, wxCommandEvent&) { Doc(d).Restart(); },
     [](CgumDoc& d) { return Doc(d).CanRestart(); }, nullptr},
    {ID_STOP, kNoGate, [](CgumDoc& d, wxCommandEvent&) { Doc(d).Press(DOC_PRESS_STOP); },
     [](CgumDoc& d) { return Doc(d).IsBusy() || Doc(d).HoldsPress(DOC_PRESS_STOP); }, nullptr},
    {ID_MARK, FEATURE_MARK, [](CgumDoc& d, wxCommandEvent&) { Doc(d).Mark(); },
     [](CgumDoc& d) { return Doc(d).CanMark(); }, nullptr},
    {ID_STORE, kNoGate, [](CgumDoc& d, wxCommandEvent&) { Doc(d).Press(DOC_PRESS_STORE); },
     // Through an oscilloscope run: a press before its trace is drawn says why it is not taken.
     [](CgumDoc& d) {
         // HoldsPress keeps the item enabled while a Store press is waiting, even if CanStore says
         // no. The Start and Stop rows use the same pair of tests.
         return Doc(d).CanStore() || Doc(d).HoldsPress(DOC_PRESS_STORE)
                || (Doc(d).m_state == DOC_STATE_RUNNING && Doc(d).m_activity == ACTIVITY_SCOPE);
     },
     nullptr},
    {ID_OVERLAY, FEATURE_OVERLAY, [](CgumDoc& d, wxCommandEvent&) { Doc(d).m_overlay = !Doc(d).m_overlay; },
     [](CgumDoc& d) { return Doc(d).IsOverlayAllowed(); }, [](CgumDoc& d) { return Doc(d).IsOverlayActive(); }},
    {ID_CONTROL, kNoGate, [](CgumDoc& d, wxCommandEvent&) { d.EditControlOutputs(6); }, HasControlOutput, nullptr},
    {ID_TOOL_POSITION, FEATURE_TOOL_POSITION, SelectTool<TOOL_POSITION>, ToolEnabled<TOOL_POSITION>,
     ToolTicked<TOOL_POSITION>},
    {ID_TOOL_READING, FEATURE_TOOL_READING, SelectTool<TOOL_READING>, ToolEnabled<TOOL_READING>,
     ToolTicked<TOOL_READING>},
    {ID_TOOL_CHANGE, FEATURE_TOOL_CHANGE, SelectTool<TOOL_CHANGE>, ToolEnabled<TOOL_CHANGE>, ToolTicked<TOOL_CHANGE>},
    {ID_TOOL_DIFFERENCE, FEATURE_TOOL_DIFFERENCE, SelectTool<TOOL_DIFFERENCE>, ToolEnabled<TOOL_DIFFERENCE>,
     ToolTicked<TOOL_DIFFERENCE>},
    {ID_TOOL_GRADIENT, FEATURE_TOOL_GRADIENT, SelectTool<TOOL_GRADIENT>, ToolEnabled<TOOL_GRADIENT>,
     ToolTicked<TOOL_GRADIENT>},
    {ID_TOOL_AREA, FEATURE_TOOL_AREA, SelectTool<TOOL_AREA>, ToolEnabled<TOOL_AREA>, ToolTicked<TOOL_AREA>},
    {ID_MODE_SNAPSHOT, kNoGate, [](CgumDoc& d, wxCommandEvent&) { d.StartActivity(ACTIVITY_SNAPSHOT, true); },
     Always, nullptr},
    {ID_MODE_AUTOLOG, kNoGate, [](CgumDoc& d, wxCommandEvent&) { d.StartActivity(ACTIVITY_AUTOLOG, false); }, Always,
     nullptr},
    {ID_MODE_SCOPE, FEATURE_SCOPE, [](CgumDoc& d, wxCommandEvent&) { d.StartActivity(ACTIVITY_SCOPE, true); },
     [](CgumDoc& d) { return Doc(d).m_boxInfo.HasScopeFeature(); }, nullptr},
    {ID_MODE_SETUP, kNoGate, RunSetUp, CanSetUp, SetUpActivity},
    {ID_EVT_BOX_CHANGED, kNoGate, [](CgumDoc& d, wxCommandEvent&) { Doc(d).OnBoxChanged(); }, nullptr, nullptr},
    {ID_EVT_LINK_BROKEN, kNoGate, [](CgumDoc& d, wxCommandEvent& e) { Doc(d).OnLinkBroken(uint32_t(e.GetInt())); }, nullptr, nullptr},
    {ID_EVT_BOX_REFRESH, kNoGate, [](CgumDoc& d, wxCommandEvent&) { Doc(d).OnBoxRefresh(); }, nullptr, nullptr},
    {ID_EVT_BOX_SYSTEM, kNoGate, [](CgumDoc& d, wxCommandEvent&) { Doc(d).OnBoxSystemState(); }, nullptr, nullptr},
    {ID_SCALE_X_EDIT, FEATURE_SCALE_X, [](CgumDoc& d, wxCommandEvent&) { d.ChooseAxisX(true); }, nullptr, nullptr},
    {ID_SCALE_LEFT_EDIT, FEATURE_SCALE_LEFT, [](CgumDoc& d, wxCommandEvent&) { d.ChooseAxisLeft(true); }, nullptr,
     nullptr},
    {ID_SCALE_RIGHT_EDIT, FEATURE_SCALE_RIGHT, [](CgumDoc& d, wxCommandEvent&) { d.ChooseAxisRight(true); }, nullptr,
     nullptr},
    {ID_EDIT_TITLE_INPLACE, FEATURE_TITLE, [](CgumDoc& d, wxCommandEvent&) { d.EditTitle(true); }, nullptr, nullptr},
    {ID_CHANNEL_ENABLE, kNoGate, [](CgumDoc& d, wxCommandEvent&) { d.ToggleChannelInput(d.m_popupChannel); }, nullptr,
     nullptr},
    {ID_CHANNEL_RANGE_FIRST, kNoGate,
     [](CgumDoc& d, wxCommandEvent& event) { d.ChooseCalibration(event.GetId() - ID_CHANNEL_RANGE_FIRST); }, nullptr,
     nullptr},
    {ID_THEME_STANDARD, kNoGate, [](CgumDoc& d, wxCommandEvent&) { Doc(d).m_data.SetColourScheme(0); }, Always,
     [](CgumDoc& d) { return Doc(d).m_colours == 0; }},
    {ID_THEME_HIGH_CONTRAST, kNoGate, [](CgumDoc& d, wxCommandEvent&) { Doc(d).m_data.SetColourScheme(1); }, Always,
     [](CgumDoc& d) { return Doc(d).m_colours == 1; }},
    {ID_EVT_BUTTON_LONG, kNoGate, ButtonHold, nullptr, nullptr},
    {ID_EVT_BUTTON_CLICK, kNoGate, ButtonClick, nullptr, nullptr},
    {ID_EVT_BUTTON_PRESS, kNoGate, ButtonPress, nullptr, nullptr},
    {ID_CALIBRATE, FEATURE_CUSTOM_SCALE, [](CgumDoc& d, wxCommandEvent&) { d.CalibrateChannel(); },
     [](CgumDoc& d) { return d.CanCalibrate(); }, nullptr},
};

// The last of the ids that choose a calibration.
constexpr int kCalibChoiceLast = ID_CHANNEL_RANGE_FIRST + 19;

// Returns the first row with the id, or null when there is none; a second row with the same id
// would never be reached.
const Command* FindCommand(int id)
{
    // Only the local id is folded onto the first; the event keeps its own, from which the row's
    // lambda works out the choice. For example, 6107 finds the row of 6104 and calls
    // ChooseCalibration(3), and the last id, 6123, gives 19.
    if (id > ID_CHANNEL_RANGE_FIRST && id <= kCalibChoiceLast)
        id = ID_CHANNEL_RANGE_FIRST;
    for (const Command& command : kCommands)
        if (command.id == id)
            return &command;
    return nullptr;
}

} // namespace

void CgumDoc::OnCommand(wxCommandEvent& event)
{
    const Command* command = FindCommand(event.GetId());
    if (!command) {
        // Lets wxWidgets go on looking for another handler; without it, commands this table does
        // not know would end here.
        event.Skip();
        return;
    }
    // A feature that is not allowed ends the command without Skip, so no other handler sees it
    // either. The enable rule is not asked here, so a function that depends on the state tests it
    // itself, as StartActivity does.
    if (command->feature != kNoGate && !appIsAllowed(command->feature))
        return;
    command->run(*this, event);
}

void CgumDoc::OnUpdateCommand(wxUpdateUIEvent& event)
{
    const Command* command = FindCommand(event.GetId());
    // The row's feature is not looked at here. Where a missing feature is to disable the item, the
    // rule tests it, as CanSetUp and the ID_CHANNEL_CALCULATE row do.
    if (!command || !command->enabled) {
        event.Skip();
        return;
    }
    event.Enable(command->enabled(*this));
    // Check is called only for rows with a tick rule, because wxWidgets would otherwise try to
    // tick items that are not checkable.
    if (command->ticked)
        event.Check(command->ticked(*this));
}

void CgumDoc::StartActivity(int activity, bool backToAutoLog)
{
    // The activity changes only while the document is ready or stopped: a
    // change mid-run would feed readings to the wrong tick.
    if (m_doc.m_state != DOC_STATE_READY && m_doc.m_state != DOC_STATE_STOPPED)
        return;
    // Must come before Start, which begins a run of whatever activity is current.
    m_doc.SetActivity(activity);
    m_doc.Start();
    // Still ready means Start did not begin a run. The snapshot and scope commands then go back to
    // ACTIVITY_AUTOLOG, so that a later Start does not take up the abandoned mode. If the document
    // was stopped and stays so, the new activity is kept.
    if (backToAutoLog && m_doc.m_state == DOC_STATE_READY)
        m_doc.SetActivity(ACTIVITY_AUTOLOG);
}
