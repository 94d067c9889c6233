/*
 * Ties the parts of one experiment together and carries their changes to the windows. The
 * constructor points each part back at the document, and the parts then report through UpdateViews
 * or ModifyAndUpdateViews, which reach the windows by way of m_owner when there is one. State and
 * activity changes are passed on to the system's busy token and the logger manager. The rest
 * limits how often the table scrolls, readies loaded data for display and works a typed value
 * through formulas, fits and scales.
 */
#include "document/docDoc.h"

#include "document/appOptions.h"
#include "common/gumActivity.h"
#include "common/gumCommands.h"
#include "devices/manager/xhwBoxes.h"
#include "document/gudMatchTemplate.h"
#include "common/gumMainThread.h"

#include <utility>
#include <wx/intl.h>
#include <wx/platinfo.h>
#include <wx/utils.h>

CdocDoc::CdocDoc()
{
    // Names the system the data was taken on, the one running now. Not
    // through wxPlatformInfo::Get(), which asks lsb_release for the
    // distribution in four child processes.
    m_defaultTitle = wxString::Format(_("Data from Quorvanti on %s"),
                                      wxPlatformInfo::GetOperatingSystemIdName(wxGetOsVersion()));
    // The back pointers are set before LoadViewOptions, which already calls into the tool. They
    // hold this object's address, so the document must stay where it was built.
    m_graph.m_doc = this;
    m_table.m_doc = this;
    m_annotations.m_doc = this;
    m_control.m_doc = this;
    m_scope.m_doc = this;
    m_timing.m_doc = this;
    m_calcs.m_doc = this;
    m_predict.m_doc = this;
    m_data.m_doc = this;
    m_data.m_fields.m_doc = this;
    m_tool.m_doc = this;
    if (const CappOptions* options = appGetOptions()) {
        m_colours = options->m_colourTheme;
        m_setup = options->m_setup;
    }
    LoadViewOptions();
    m_title = m_defaultTitle;
    m_tickWatch.Start(0);
}

// Ends the activity token this document may still hold.
CdocDoc::~CdocDoc()
{
    if (m_state == DOC_STATE_FETCHING || m_state == DOC_STATE_RUNNING)
        gumSetBusyActivity(gumGetActivityHolder(), false);
}

// The owner reaches windows: it is the main thread's alone.
void CdocDoc::UpdateViews(int code, void* data)
{
    CdocHint hint(code, data);
    if (m_owner) {
        QV_ASSERT_MAIN_THREAD();
        m_owner->UpdateDocViews(hint);
    }
}

void CdocDoc::ModifyAndUpdateViews(int code, void* data)
{
    if (m_owner) {
        QV_ASSERT_MAIN_THREAD();
        m_owner->ModifyDoc();
    }
    UpdateViews(code, data);
}

bool CdocDoc::ShowNewChannelDetails(CdocFieldKey& key, int mode)
{
    if (!m_owner)
        return true;
    QV_ASSERT_MAIN_THREAD();
    return m_owner->ShowNewChannelDetails(key, mode);
}

bool CdocDoc::ShowCalcChannelDetails(CdocFieldKey& key, int mode)
{
    if (!m_owner)
        return true;
    QV_ASSERT_MAIN_THREAD();
    return m_owner->ShowCalcChannelDetails(key, mode);
}

bool CdocDoc::ShowCalcResultDetails(CdocFieldKey& key, int mode)
{
    if (!m_owner)
        return true;
    QV_ASSERT_MAIN_THREAD();
    return m_owner->ShowCalcResultDetails(key, mode);
}

bool CdocDoc::ConfirmDiscard(const wxString& message, bool force)
{
    if (!m_owner)
        return true;
    QV_ASSERT_MAIN_THREAD();
    if (!m_readingsSetup)
        return m_owner->ConfirmDiscard(message, force);
    // A copy saved at the question holds the set-up its readings were taken with.
    std::swap(m_setup, *m_readingsSetup);
    const bool result = m_owner->ConfirmDiscard(message, force);
    std::swap(m_setup, *m_readingsSetup);
    return result;
}

int CdocDoc::MatchAndStart(int code)
{
    return gudMatchAndStartByCode(*this, code);
}

bool CdocDoc::RunMatchDialog()
{
    if (!m_owner)
        return true;
    QV_ASSERT_MAIN_THREAD();
    return m_owner->RunMatchDialog(*this);
}

void CdocDoc::SetState(int state)
{
    // Setting the same state again leaves the time alone, so button presses made since the last
    // real change still count.
    if (state != m_state)
        m_buttonsFrom = gumCommandTime();
    m_state = state;
    gumSetBusyActivity(gumGetActivityHolder(), state == DOC_STATE_FETCHING || state == DOC_STATE_RUNNING);
}

void CdocDoc::SetActivity(int activity)
{
    m_activity = activity;
    // The box thread never reads the document: it is told.
    if (CxhwBoxes* boxes = xhwGetBoxes())
        boxes->SetActivity(activity);
}

void CdocDoc::OnNew()
{
    m_waitingForFind = true;
    SetState(DOC_STATE_READY);
    m_data.InitCurrentValues();
    m_control.SwitchAllOff();
    if (CxhwBoxes* boxes = xhwGetBoxes()) {
        // The manager is told the activity before it connects, because OnNew does not pass through
        // SetActivity.
        boxes->SetActivity(m_activity);
        boxes->Connect();
    }
}

void CdocDoc::LoadViewOptions()
{
    const CappOptions* options = appGetOptions();
    // Without options the view switches keep their values, but the trace weight and the tool are
    // still brought into line.
    if (options) {
        m_viewTitle = options->m_viewTitle;
        m_viewTable = options->m_viewTable;
        m_viewGauge = options->m_viewGauge;
        m_viewDigits = options->m_viewDigits;
    }
    m_graph.m_heavy = !appIsAllowed(FEATURE_THIN_TRACES);
    m_tool.ValidateTool();
}

// A view may move the row it is asked to scroll to; what it leaves is where
// the table now stands.
void CdocDoc::SetAutoScroll(int row)
{
    UpdateViews(HINT_SCROLL_TO, &row);
    m_autoScroll = row;
    m_autoScrollPending = -1;
    m_autoScrollCount = 0;
}

void CdocDoc::RequestAutoScroll(int row)
{
    // Fewer than five ticks since the last scroll: the row waits, replacing one already waiting,
    // so the newest request wins.
    if (m_autoScrollCount < 5) {
        m_autoScrollPending = row;
        return;
    }
    UpdateViews(HINT_SCROLL_FOLLOW, &row);
    m_autoScroll = row;
    m_autoScrollPending = -1;
    m_autoScrollCount = 0;
}

void CdocDoc::OnAutoScrollTick()
{
    // The count stops at 5, which means a scroll may happen at once. If rows 7 and then 9 are
    // requested after the second and fourth ticks, the fifth tick scrolls once, to 9, and counting
    // starts again from 0.
    if (m_autoScrollCount <= 4)
        ++m_autoScrollCount;
    if (m_autoScrollCount < 5 || m_autoScrollPending < 0)
        return;
    int row = m_autoScrollPending;
    UpdateViews(HINT_SCROLL_FOLLOW, &row);
    m_autoScroll = row;
    m_autoScrollPending = -1;
    m_autoScrollCount = 0;
}

void CdocDoc::ResetAfterClose()
{
    // The count is reset directly, since DeleteAll would mark the document modified and send a
    // hint while it is being emptied.
    m_annotations.m_count = 0;
    m_data.Clear();
    m_title = m_defaultTitle;
    UpdateViews(HINT_CHANNELS_RESET, nullptr);
}

void CdocDoc::PrepareLoadedData()
{
    CdocData& data = m_data;
    CdocFieldV& fields = data.m_fields;
    // With no records or no channels there is nothing to prepare, and the views get no hint from
    // here.
    if (data.m_records <= 0 || fields.GetCount() <= 0)
        return;
    CdocFieldKey key;
    // The key's field is read only after FindContent succeeds. A unit that merely repeats the
    // channel's name is dropped.
    if (fields.FindContent(key, 0, CONTENT_READING) && key.m_field->m_unit == key.m_field->m_name)
        key.m_field->m_unit.clear();
    data.UpdateStartDateTime();
    if (data.m_logType == 2 && data.m_interval > 0.0 && fields.FindContent(key, 0, CONTENT_ELAPSED_TIME))
        key.m_field->FitPlacesToInterval();
    // Ranges and decimal places are worked out for every channel before the zoom is reset and the
    // views are told.
    for (int i = 0; i < fields.GetCount(); ++i) {
        CdocField& field = *fields.GetAt(i);
        field.UpdateDataRange();
        field.FitPlacesToData();
    }
    m_graph.DefaultZoom();
    UpdateViews(HINT_SCALES, nullptr);
}

void CdocDoc::StoreTypedValue(CdocField& field, int row, float value)
{
    field.SetSample(row, value);
    // When a formula reads this channel, other channels change with it, so all fits are renewed;
    // otherwise refitting this channel's line is enough.
    if (m_calcs.RecalculateIfUses(&field))
        m_data.UpdateFits();
    else
        field.FitStraightLine(m_data.m_records, m_graph.GetFieldX());
    m_graph.ShareScales();
    // A value typed during a run on held readings is the user's: the run no
    // longer ends as one that recorded nothing, which puts them back.
    if (m_state == DOC_STATE_RUNNING && m_keptRun != 0) {
        // Clearing the run number marks the run as having no kept copy, and the owner is then told
        // to let its copy go.
        m_keptRun = 0;
        if (m_owner)
            m_owner->KeepBeforeStart(false);
    }
    if (m_state == DOC_STATE_STOPPED)
        m_data.TakeCurrentRow();
    ModifyAndUpdateViews(HINT_VALUE_EDITED, nullptr);
}
