// The run logic of the document: the enable tests and the Start, Start
// Overlaid, Restart, Stop, Mark and Store commands, the start routines of the
// AutoLog, periodic, snapshot and Fast activities, the store they prepare,
// and the end of a run.
#include "document/docDoc.h"

#include "data/docNoValue.h"
#include "document/appOptions.h"
#include "document/gudMatchTemplate.h"
#include "common/gumCommands.h"
#include "common/gumResCore.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/manager/xhwBoxes.h"
#include "common/gumStringIds.h"
#include "transport/zxMessageBox.h"
#include "transport/zxRefusals.h"
#include "transport/zxSerialLock.h"

#include <algorithm>
#include <wx/intl.h>

namespace {

// The activities whose runs are started here; timing and the oscilloscope
// have start routines of their own.
bool IsStoreActivity(int activity)
{
    return activity == ACTIVITY_AUTOLOG || activity == ACTIVITY_PERIODIC || activity == ACTIVITY_SNAPSHOT
           || activity == ACTIVITY_FAST;
}

// The activities whose runs store rows that a replacing run takes over.
bool StoresRows(int activity)
{
    return IsStoreActivity(activity) || activity == ACTIVITY_TIMING;
}

int NotImplemented()
{
    zxNotImplementedBox(_("Message"));
    return DOC_RESULT_DONE;
}

void ShowNoTriggerSensor()
{
    zxMessageBox(_("No suitable sensor connected"));
}

wxString LoggerLateText()
{
    return _("The logger did not answer in time. Check that the logger is connected and try again.");
}

// Marks a start under way for as long as it lasts. The logger's button
// pressed meanwhile, whose press its waits hold back, is not for the run it
// starts.
class StartUnderWay
{
public:
    explicit StartUnderWay(CdocDoc& doc) : m_doc(doc) { m_doc.m_startUnderWay = true; }
    ~StartUnderWay()
    {
        m_doc.m_startUnderWay = false;
        m_doc.m_buttonsFrom = gumCommandTime();
    }
    StartUnderWay(const StartUnderWay&) = delete;
    StartUnderWay& operator=(const StartUnderWay&) = delete;

private:
    CdocDoc& m_doc;
};

} // namespace

// ---- Enable tests --------------------------------------------------------

bool CdocDoc::CanRunActivity(bool scopeCheck) const
{
    switch (m_activity) {
    case ACTIVITY_PERIODIC: return m_boxInfo.HasSensors();
    case ACTIVITY_TIMING: return m_boxInfo.CanUseTimingInputs();
    case ACTIVITY_FAST: return m_boxInfo.CanUseTrigger(true, 1);
    case ACTIVITY_SCOPE:
        return m_boxInfo.CanUseScope(true, 1) && (!scopeCheck || appIsAllowed(FEATURE_SCOPE_CONTINUE));
    default: return true;
    }
}

bool CdocDoc::CanStart() const
{
    if (m_state == DOC_STATE_READY)
        return true;
    if (m_state != DOC_STATE_STOPPED)
        return false;
    switch (m_data.m_dataSource) {
    case DATA_SOURCE_SIMULATOR:
    case DATA_SOURCE_LIVE: return CanRunActivity(false);
    case DATA_SOURCE_FILE: return appIsAllowed(FEATURE_CONTINUE_FILE_DATA) && CanRunActivity(false);
    default: return false;
    }
}

bool CdocDoc::CanRestart() const
{
    return CanStart();
}

bool CdocDoc::CanStartOverlay() const
{
    if (m_state == DOC_STATE_READY)
        return appIsAllowed(FEATURE_OVERLAY);
    if (m_state != DOC_STATE_STOPPED)
        return false;
    switch (m_data.m_dataSource) {
    case DATA_SOURCE_SIMULATOR:
    case DATA_SOURCE_LIVE: return appIsAllowed(FEATURE_OVERLAY) && CanRunActivity(true);
    case DATA_SOURCE_FILE:
        return appIsAllowed(FEATURE_CONTINUE_FILE_DATA) && appIsAllowed(FEATURE_OVERLAY) && CanRunActivity(false);
    default: return false;
    }
}

bool CdocDoc::IsOverlayAllowed() const
{
    const bool scopeRun = (m_state == DOC_STATE_RUNNING || m_state == DOC_STATE_STOPPED)
                          && m_activity == ACTIVITY_SCOPE;
    return appIsAllowed(FEATURE_OVERLAY) && (!scopeRun || appIsAllowed(FEATURE_SCOPE_CONTINUE));
}

bool CdocDoc::IsOverlayActive() const
{
    return m_overlay && IsOverlayAllowed();
}

bool CdocDoc::IsBusy() const
{
    return m_state == DOC_STATE_FETCHING || m_state == DOC_STATE_RUNNING;
}

bool CdocDoc::CanMark() const
{
    if (m_state != DOC_STATE_RUNNING || m_activity == ACTIVITY_SCOPE || m_data.m_logNext <= 0)
        return false;
    const int newest = m_data.m_logNext - 1;
    return newest >= DOC_MAX_SAMPLES || m_data.m_marks[size_t(newest)] == 0;
}

bool CdocDoc::CanStore() const
{
    if (m_state != DOC_STATE_RUNNING)
        return false;
    return m_activity == ACTIVITY_SNAPSHOT || (m_activity == ACTIVITY_SCOPE && m_scope.m_enableStore);
}

// ---- Commands ------------------------------------------------------------

// The three start commands differ only in their test and in how they go on
// from data already held: a file's channels are paired with the connected
// sensors first, a run's are continued, overlaid or replaced.
int CdocDoc::StartFrom(bool allowed, int code, int (CdocDoc::*fromStopped)())
{
    if (!allowed || m_startUnderWay)
        return DOC_RESULT_NOT_ALLOWED;
    if (RefuseWhileInstalling())
        return DOC_RESULT_REFUSED;
    int result = DOC_RESULT_DONE;
    {
        const StartUnderWay guard(*this);
        if (m_state == DOC_STATE_STOPPED) {
            const bool held = KeepBeforeStart();
            if (m_data.m_dataSource == DATA_SOURCE_FILE)
                result = MatchAndStart(code);
            else if (result = TakeLoggerForHeld(); result == DOC_RESULT_DONE)
                result = (this->*fromStopped)();
            SettleKeptStart(result, held);
        } else if (m_state == DOC_STATE_READY) {
            result = StartOnReady(m_activity);
        }
    }
    SettleHeldPresses(result);
    return result;
}

int CdocDoc::Start()
{
    return StartFrom(CanStart(), START_CODE_START, &CdocDoc::StartContinue);
}

int CdocDoc::StartOverlay()
{
    return StartFrom(CanStartOverlay(), START_CODE_OVERLAID, &CdocDoc::StartOverlaid);
}

int CdocDoc::Restart()
{
    return StartFrom(CanRestart(), START_CODE_REPLACING, &CdocDoc::StartReplacing);
}

void CdocDoc::Stop()
{
    if (m_state == DOC_STATE_FETCHING) {
        StopFetch();
        return;
    }
    if (m_state != DOC_STATE_RUNNING)
        return;
    // The readings the logger gave before Stop are kept: the next start
    // empties the queue. A store that fills meanwhile ends the run itself.
    TickRun();
    if (m_state == DOC_STATE_RUNNING)
        EndRun();
}

int CdocDoc::ApplySetup()
{
    int activity = 0;
    switch (m_setup.m_setup) {
    case SETUP_LOG_PERIODIC:
    case SETUP_LOG_PERIODIC_ADVANCED: activity = ACTIVITY_PERIODIC; break;
    case SETUP_LOG_FAST_TRIGGER: activity = ACTIVITY_FAST; break;
    case SETUP_LOG_TIMING: activity = ACTIVITY_TIMING; break;
    default: break;
    }
    if (RefuseWhileInstalling())
        return DOC_RESULT_REFUSED;
    if (m_state == DOC_STATE_STOPPED) {
        if (gudMatchWaitsForRun(*this))
            return gudStartMatched(*this);
        const int taken = TakeLoggerForHeld();
        return taken == DOC_RESULT_DONE ? StartContinue() : taken;
    }
    if (m_state == DOC_STATE_READY)
        return StartOnReady(activity);
    return DOC_RESULT_DONE;
}

bool CdocDoc::CanStartFromSetup() const
{
    return m_state != DOC_STATE_STOPPED || m_data.m_dataSource != DATA_SOURCE_FILE
           || appIsAllowed(FEATURE_CONTINUE_FILE_DATA);
}

int CdocDoc::ApplyChosenSetup(const CxhwSetup& setup)
{
    if (!CanStartFromSetup() || m_startUnderWay)
        return DOC_RESULT_NOT_ALLOWED;
    int result = DOC_RESULT_DONE;
    {
        const StartUnderWay guard(*this);
        const bool held = m_state == DOC_STATE_STOPPED;
        CxhwSetup before = m_setup;
        m_setup = setup;
        if (!held) {
            result = ApplySetup();
        } else {
            m_readingsSetup = before;
            const bool kept = KeepBeforeStart();
            result = ApplySetup();
            SettleKeptStart(result, kept);
            m_readingsSetup.reset();
            if (result != DOC_RESULT_DONE)
                m_setup = before;
        }
    }
    SettleHeldPresses(result);
    return result;
}

bool CdocDoc::KeepBeforeStart()
{
    m_keptRun = 0;
    const bool held = m_data.m_records > 0 && StoresRows(m_activity);
    if (m_owner && held)
        m_owner->KeepBeforeStart(true);
    return held;
}

void CdocDoc::SettleKeptStart(int result, bool held)
{
    if (held && result == DOC_RESULT_DONE && m_state == DOC_STATE_RUNNING && m_boxRun != 0)
        m_keptRun = m_boxRun;
    else if (m_owner)
        m_owner->KeepBeforeStart(false);
}

int CdocDoc::StartOnReady(int activity)
{
    const int found = FindLoggerForNew();
    const int result = found == DOC_RESULT_DONE ? StartOnNoReadings(activity) : found;
    if (m_state == DOC_STATE_READY)
        if (CxhwBoxes* boxes = xhwGetBoxes())
            boxes->MonitorAgain();
    return result;
}

int CdocDoc::FindLoggerForNew()
{
    CxhwBoxes* boxes = xhwGetBoxes();
    bool answered = true;
    bool late = false;
    if (boxes && boxes->ThreadsStarted()) {
        const CxhwBoxes::WaitEnd waited = boxes->WaitForLoggerServing();
        if (waited == CxhwBoxes::WAIT_CANCELLED)
            return DOC_RESULT_REFUSED;
        late = waited == CxhwBoxes::WAIT_TIMED_OUT;
        // The meters' logger may have gone late or silent since it last
        // answered, which the run would find only once begun: it is asked
        // again first, as for a run on stopped readings.
        if (boxes->IsLoggerMonitored()) {
            const CxhwBoxes::WaitEnd end = boxes->AskLoggerServing();
            if (end == CxhwBoxes::WAIT_CANCELLED)
                return DOC_RESULT_REFUSED;
            answered = end == CxhwBoxes::WAIT_ANSWERED;
            late = !answered;
        }
        // What the logger has told, though its event may still be on its way.
        OnBoxUpdate(false);
    }
    if (!answered || m_boxInfo.m_info.m_hardware == BOX_TYPE_NONE) {
        // The wait saw a whole round of the links: the link a logger was lost
        // from, open again, holds one late or silent, not none.
        ShowNoLogger(late || (boxes && boxes->IsLostLoggerLinkThere()));
        return DOC_RESULT_NO_LOGGER;
    }
    return DOC_RESULT_DONE;
}

int CdocDoc::StartOnNoReadings(int activity)
{
    ReadyKept kept;
    kept.activity = m_activity;
    kept.viewGauge = m_viewGauge;
    kept.lines = m_graph.m_lines;
    kept.points = m_graph.m_points;
    kept.bars = m_graph.m_bars;
    kept.best = m_graph.m_best;
    kept.logType = m_data.m_logType;
    kept.dataSource = m_data.m_dataSource;
    kept.startDate = m_data.m_startDate;
    kept.startTime = m_data.m_startTime;
    SetActivity(activity);
    const int result = StartNew();
    if (result == DOC_RESULT_DONE && m_state == DOC_STATE_RUNNING) {
        m_readyRun = m_boxRun;
        m_readyKept = kept;
    }
    return result;
}

void CdocDoc::BackToReady()
{
    const ReadyKept& kept = m_readyKept;
    m_readyRun = 0;
    m_viewGauge = kept.viewGauge;
    m_graph.m_lines = kept.lines;
    m_graph.m_points = kept.points;
    m_graph.m_bars = kept.bars;
    m_graph.m_best = kept.best;
    m_data.m_logType = kept.logType;
    m_data.m_dataSource = kept.dataSource;
    m_data.m_logNext = 0;
    m_data.m_logCount = 0;
    m_data.SetRecords(0);
    m_data.m_startDate = kept.startDate;
    m_data.m_startTime = kept.startTime;
    m_data.UpdateStartDateTime();
    // As a new document: the channels are made again from what the logger
    // tells once it is found again.
    SetActivity(kept.activity);
    OnNew();
    UpdateViews(HINT_RUN_STOPPED, nullptr);
    OnBoxUpdate(false);
}

int CdocDoc::TakeLoggerForHeld()
{
    switch (gudTakeConnectedSensors(*this)) {
    case GUD_TAKE_CANCELLED: return DOC_RESULT_REFUSED;
    case GUD_TAKE_NONE: ShowNoLogger(false); return DOC_RESULT_NO_LOGGER;
    case GUD_TAKE_LATE: ShowNoLogger(true); return DOC_RESULT_NO_LOGGER;
    default: return DOC_RESULT_DONE;
    }
}

namespace {

// The program a process runs and its user; false where the system does not
// tell both.
bool HolderKnown(long pid, wxString& program, wxString& user)
{
    std::string name;
    std::string owner;
    zxProcessNames(pid, name, owner);
    program = wxString::FromUTF8(name);
    user = wxString::FromUTF8(owner);
    return !program.empty() && !user.empty();
}

// The command that puts the program's device rule where the system reads
// it, as the installation holds it.
wxString DeviceRuleCommand()
{
    return CgumResCore::GetResourcesDir() + "/install-device-rule.sh";
}

// The serial port the search found another program holding, whom to ask
// and what to do; empty where none was.
wxString HeldPortText(CxhwBoxes& boxes)
{
    int port = 0;
    wxString path;
    long holder = 0;
    wxString lock;
    wxString program;
    wxString user;
    if (!boxes.GetHeldPort(port, path, holder, lock))
        return wxString();
    // A pupil then knows whom to ask: a lock file in the system's folder is
    // the administrator's to remove, where it is another user's.
    if (holder > 0 && HolderKnown(holder, program, user)) {
        const wxString held = wxString::Format(_("Serial port %d (%s) is in use by %s of %s, process %ld, as its "
                                                 "lock file %s says."),
                                               port, path, program, user, holder, lock);
        if (user == zxUserName())
            return held + zxNewLine() + wxString::Format(_("Close %s to use the port."), program);
        return held + zxNewLine()
               + wxString::Format(_("Ask %s to close %s, or ask the administrator to remove %s."), user, program,
                                  lock);
    }
    if (holder > 0)
        return wxString::Format(_("Serial port %d (%s) is in use by another program, process %ld, as the lock "
                                  "file %s says."),
                                port, path, holder, lock)
               + zxNewLine()
               + wxString::Format(_("Close that program, or ask the administrator to remove %s."), lock);
    return wxString::Format(_("Serial port %d (%s) is in use by another program."), port, path) + zxNewLine()
           + _("Close that program to use the port.");
}

// The devices this user may not open, a line each, then what to ask the
// administrator for; empty where none was refused.
wxString RefusalsText(CxhwBoxes& boxes)
{
    const std::vector<CxhwBoxes::CxhwRefusedPort> refused = boxes.GetRefusals();
    if (refused.empty())
        return wxString();
    const wxString user = zxUserName();
    wxArrayString devices;
    wxArrayString asks;
    for (const CxhwBoxes::CxhwRefusedPort& one : refused) {
        const CzxRefusal& refusal = one.m_refusal;
        const wxString reason = zxErrorText(refusal.m_error);
        wxString group;
        wxString ask;
        if (one.m_port == BOX_LINK_USB) {
            devices.Add(wxString::Format(_("The USB logger %s may not be opened by %s: %s."), refusal.m_path, user,
                                         reason));
            // The command on a line of its own, to be read out or copied.
            ask = _("Ask the administrator to install the program's device rule for USB loggers, as root:")
                  + zxNewLine() + DeviceRuleCommand();
        } else {
            devices.Add(wxString::Format(_("Serial port %d (%s) may not be opened by %s: %s."), one.m_port,
                                         refusal.m_path, user, reason));
            // The system's serial ports belong to a group (dialout) whose
            // members may use them.
            if (zxDeviceGroup(refusal.m_path, group))
                ask = wxString::Format(_("Ask the administrator for %s to be added to the group %s, then log in "
                                         "again."),
                                       user, group);
            else
                ask = wxString::Format(_("Ask the administrator to let %s read and write %s."), user,
                                       refusal.m_path);
        }
        if (asks.Index(ask) == wxNOT_FOUND)
            asks.Add(ask);
    }
    wxString text;
    for (const wxString& line : devices)
        text += (text.empty() ? wxString() : zxNewLine()) + line;
    for (const wxString& line : asks)
        text += zxNewLine() + line;
    return text;
}

wxString Lines(const wxString& first, const wxString& second)
{
    if (first.empty() || second.empty())
        return first + second;
    return first + zxNewLine() + second;
}

} // namespace

wxString CdocDoc::GetRefusedText(wxString* held) const
{
    CxhwBoxes* boxes = xhwGetBoxes();
    if (!boxes)
        return wxString();
    const wxString port = HeldPortText(*boxes);
    if (held)
        *held = port;
    return Lines(port, RefusalsText(*boxes));
}

wxString CdocDoc::GetRefusalsAlone() const
{
    wxString refused = m_refusedText;
    if (!m_heldText.empty() && refused.StartsWith(m_heldText, &refused))
        refused.StartsWith(zxNewLine(), &refused);
    return refused;
}

void CdocDoc::ShowNoLogger(bool late)
{
    // The presses held for the start are told of with it.
    const wxString held = LetHeldPressesGo();
    const wxString after = held.empty() ? wxString() : zxNewLine() + held;
    // A wait that ran out while a logger was still being identified found
    // one, only too slow to answer.
    if (late) {
        zxMessageBox(LoggerLateText() + after);
        return;
    }
    // The logger may be on a port another program holds, told first: the
    // user can end that program, or ask for its lock to go. Or on one this
    // user may not open: the administrator is to be asked.
    CxhwBoxes* boxes = xhwGetBoxes();
    const wxString port = boxes ? HeldPortText(*boxes) : wxString();
    const wxString refused = boxes ? RefusalsText(*boxes) : wxString();
    zxMessageBox(Lines(port, Lines(_("No logger found"), refused)) + after);
}

// ---- Start routines ------------------------------------------------------

int CdocDoc::StartNew()
{
    if (m_activity == ACTIVITY_TIMING)
        return m_timing.StartNew();
    if (m_activity == ACTIVITY_SCOPE)
        return m_scope.StartNew();
    return IsStoreActivity(m_activity) ? StartFreshRun() : NotImplemented();
}

int CdocDoc::StartContinue()
{
    if (m_activity == ACTIVITY_TIMING)
        return m_timing.StartContinue();
    if (m_activity == ACTIVITY_SCOPE)
        return m_scope.StartContinue();
    if (!IsStoreActivity(m_activity))
        return NotImplemented();
    if (m_data.m_records < 1)
        return StartFreshRun();
    return IsOverlayActive() ? StartOverlaidRun() : StartReplacingRun();
}

int CdocDoc::StartOverlaid()
{
    if (m_activity == ACTIVITY_TIMING)
        return m_timing.StartOverlaid();
    if (m_activity == ACTIVITY_SCOPE)
        return m_scope.StartOverlaid();
    if (!IsStoreActivity(m_activity))
        return NotImplemented();
    return m_data.m_records < 1 ? StartFreshRun() : StartOverlaidRun();
}

int CdocDoc::StartReplacing()
{
    if (m_activity == ACTIVITY_TIMING)
        return m_timing.StartReplacing();
    if (m_activity == ACTIVITY_SCOPE)
        return m_scope.StartReplacing();
    if (!IsStoreActivity(m_activity))
        return NotImplemented();
    return m_data.m_records < 1 ? StartFreshRun() : StartReplacingRun();
}

int CdocDoc::FindRunTrigger(int& trigger)
{
    trigger = -1;
    if (m_activity != ACTIVITY_FAST)
        return DOC_RESULT_DONE;
    const int result = CheckTriggerSensor();
    if (result == DOC_RESULT_DONE)
        trigger = m_boxInfo.FindTriggerInput(false, 0);
    return result;
}

int CdocDoc::SecondTrigger() const
{
    return m_activity == ACTIVITY_FAST ? m_boxInfo.GetTriggerInputFast() : -1;
}

bool CdocDoc::PreparePeriodStore(bool reinitialise)
{
    return PrepareStore(m_setup.GetReadingsLimit(*this), false, reinitialise,
                        m_setup.GetNearestPeriod(*this, m_setup.m_period));
}

bool CdocDoc::HeldReadingsThinnable() const
{
    // Fetched readings, a file's and another kind of run's have a length of
    // their own: halving them would drop every other one unasked.
    const int source = m_data.m_dataSource;
    return m_data.m_logType == ACTIVITY_AUTOLOG
           && (source == DATA_SOURCE_SIMULATOR || source == DATA_SOURCE_LIVE);
}

void CdocDoc::SyncRunChannels(int trigger)
{
    m_data.SyncSensorFields(false, true, trigger, SecondTrigger());
    m_data.AssignColours();
    m_data.InitCurrentValues();
}

int CdocDoc::StartFreshRun()
{
    if (m_data.m_records > 0)
        return IsOverlayActive() ? StartOverlaidRun() : StartReplacingRun();
    int trigger = -1;
    if (const int result = FindRunTrigger(trigger); result != DOC_RESULT_DONE)
        return result;
    m_runToHeldLength = false;
    switch (m_activity) {
    case ACTIVITY_AUTOLOG: {
        const double step = m_boxInfo.GetMinTimeStep();
        double interval = step > 0.01 ? 0.05 : 0.01;
        for (double coarser : {0.1, 0.5, 1.0})
            if (interval < step)
                interval = coarser;
        if (!PrepareStore(1001, true, true, interval))
            return DOC_RESULT_NOT_PREPARED;
        break;
    }
    case ACTIVITY_PERIODIC:
    case ACTIVITY_FAST:
        if (!PreparePeriodStore(true))
            return DOC_RESULT_NOT_PREPARED;
        break;
    default:
        PrepareIndexStore(DOC_MAX_SAMPLES, true, true);
        break;
    }
    SetLogType(m_activity);
    SyncRunChannels(trigger);
    const bool snapshot = m_activity == ACTIVITY_SNAPSHOT;
    m_graph.m_lines = !snapshot;
    m_graph.m_points = false;
    m_graph.m_bars = snapshot;
    m_graph.m_best = false;
    if (snapshot)
        m_viewGauge = true;
    m_graph.ChooseRunAxes();
    return FinishStart();
}

int CdocDoc::StartOverlaidRun()
{
    int trigger = -1;
    if (const int result = FindRunTrigger(trigger); result != DOC_RESULT_DONE)
        return result;
    // Refused before the store changes: the earlier run keeps its start
    // time, which a save would otherwise write as the refused start's.
    if (!m_data.CanKeepSensorData()) {
        zxMessageBox(gumGetString(STR_NO_ROOM_FOR_EARLIER_READINGS));
        return DOC_RESULT_CANNOT_KEEP;
    }
    if (m_activity == ACTIVITY_PERIODIC || m_activity == ACTIVITY_FAST) {
        if (!PreparePeriodStore(false))
            return DOC_RESULT_NOT_PREPARED;
    } else if (m_activity == ACTIVITY_SNAPSHOT) {
        PrepareIndexStore(DOC_MAX_SAMPLES, false, true);
    }
    m_runToHeldLength = m_activity == ACTIVITY_AUTOLOG && !HeldReadingsThinnable();
    ResetOverlayStore();
    m_data.KeepSensorData(); // the room was looked at above
    SyncRunChannels(trigger);
    m_graph.m_best = false;
    m_graph.CompleteAxes();
    return FinishStart();
}

int CdocDoc::StartReplacingRun()
{
    int trigger = -1;
    if (const int result = FindRunTrigger(trigger); result != DOC_RESULT_DONE)
        return result;
    if (m_activity == ACTIVITY_PERIODIC || m_activity == ACTIVITY_FAST) {
        if (!PreparePeriodStore(false))
            return DOC_RESULT_NOT_PREPARED;
    }
    if (!ConfirmDiscard(wxString(), false))
        return DOC_RESULT_REFUSED;
    m_runToHeldLength = false;
    if (m_activity == ACTIVITY_SNAPSHOT)
        PrepareIndexStore(DOC_MAX_SAMPLES, false, true);
    ResetReplaceStore();
    m_data.SyncSensorFieldsAndClear(trigger, SecondTrigger());
    // The table, the graph and a save during the run hold the rows it has
    // taken, not the times of the readings it replaces, nor their axis.
    DropRowsPastRun();
    m_data.StartNewRunAxis(m_activity != ACTIVITY_PERIODIC && m_activity != ACTIVITY_FAST);
    SyncRunChannels(trigger);
    m_graph.m_best = false;
    m_graph.CompleteAxes();
    return FinishStart();
}

int CdocDoc::FinishStart()
{
    m_runReadingTaken = false;
    SetState(DOC_STATE_RUNNING);
    if (m_activity != ACTIVITY_FAST)
        m_control.SwitchAllOff();
    if (CxhwBoxes* boxes = xhwGetBoxes()) {
        switch (m_activity) {
        case ACTIVITY_AUTOLOG: boxes->StartSamplingFlagged(m_data.m_logPeriod); break;
        case ACTIVITY_FAST: boxes->StartSetupLogging(m_data.m_interval); break;
        default: boxes->StartSampling(m_data.m_logPeriod); break;
        }
        m_boxRun = boxes->GetRequestedRun();
    }
    UpdateViews(HINT_RUN_STARTED, nullptr);
    SetAutoScroll(m_data.m_logNext);
    if (m_matchCode == START_CODE_PREPARE)
        StopRun();
    return DOC_RESULT_DONE;
}

// ---- The store -----------------------------------------------------------

bool CdocDoc::PrepareStore(int records, bool shortRange, bool reinitialise, double interval)
{
    // Never more records than a channel holds, nor none at all.
    records = std::clamp(records, 1, DOC_MAX_SAMPLES);
    CdocData& data = m_data;
    const bool timeBaseChanged = interval != data.m_interval || records != data.m_maxRecords;
    if (timeBaseChanged) {
        if (data.m_fields.HasData()
            && !ConfirmDiscard(_("Because the time base has changed, existing data will be deleted."), true))
            return false;
        m_annotations.m_count = 0;
        data.RemoveDerivedFields();
        data.m_marks.fill(0);
        data.SetRecords(0);
    }
    data.m_maxRecords = records;
    data.m_interval = interval;
    data.RemoveReadingField();
    data.AddTimeField(timeBaseChanged || reinitialise, shortRange);
    data.AssignColours();
    CdocFieldKey key;
    if (data.m_fields.FindContent(key, 0, CONTENT_ELAPSED_TIME))
        key.m_field->UpdateDataRange();
    data.UpdateLogSkip();
    return true;
}

bool CdocDoc::PrepareIndexStore(int records, bool reinitialise, bool smallRange)
{
    CdocData& data = m_data;
    data.m_maxRecords = std::clamp(records, 1, DOC_MAX_SAMPLES);
    data.m_interval = 0.0;
    data.RemoveTimeField();
    data.AddReadingField(reinitialise, smallRange);
    data.AssignColours();
    CdocFieldKey key;
    if (data.m_fields.FindContent(key, 0, CONTENT_READING))
        key.m_field->UpdateDataRange();
    data.UpdateLogSkip();
    return true;
}

namespace {

void RescanTimeChannels(CdocData& data)
{
    CdocFieldKey key;
    if (data.m_fields.FindContent(key, 0, CONTENT_READING))
        key.m_field->UpdateDataRange();
    if (data.m_fields.FindContent(key, 0, CONTENT_ELAPSED_TIME))
        key.m_field->UpdateDataRange();
}

} // namespace

void CdocDoc::SetLogType(int logType)
{
    CdocData& data = m_data;
    data.m_logType = logType;
    data.m_dataSource =
        m_boxInfo.m_info.m_hardware == BOX_TYPE_SIMULATED ? DATA_SOURCE_SIMULATOR : DATA_SOURCE_LIVE;
    data.m_logNext = 0;
    data.m_logCount = 0;
    data.SetStartNow();
    data.SetRecords(0);
    RescanTimeChannels(data);
}

void CdocDoc::ResetOverlayStore()
{
    m_data.m_logNext = 0;
    m_data.m_logCount = 0;
    m_data.SetStartNow();
    RescanTimeChannels(m_data);
}

void CdocDoc::ResetReplaceStore()
{
    ResetOverlayStore();
}

// ---- The trigger sensor of a Fast run ------------------------------------

int CdocDoc::CheckTriggerSensor()
{
    if (m_boxInfo.FindTriggerInput(false, 0) >= 0)
        return DOC_RESULT_DONE;
    int input = m_boxInfo.FindTriggerInput(true, 0);
    if (input >= 0)
        return CheckSensorScales(input, false);
    input = m_boxInfo.FindTriggerInput(true, 1);
    if (input >= 0)
        return CheckSensorScales(input, true);
    // Nothing was tried: the start fails without a message.
    return DOC_RESULT_NO_TRIGGER;
}

int CdocDoc::CheckSensorScales(int input, bool units)
{
    const wxString text = units ? _("The sensor scale and units will be automatically adjusted.")
                                : _("The sensor scale will be automatically adjusted.");
    if (!zxQuestionBox(text + zxNewLine() + _("Would you like to continue?")))
        return DOC_RESULT_NOT_ALLOWED;
    // The calibration choices that would make the sensor usable come with
    // the choice lists; until then none is found and the copy stays as it is.
    (void)input;
    if (m_boxInfo.FindTriggerInput(false, 0) < 0) {
        ShowNoTriggerSensor();
        return DOC_RESULT_NO_TRIGGER;
    }
    return DOC_RESULT_DONE;
}

// ---- The end of a run ----------------------------------------------------

void CdocDoc::EndRun()
{
    const bool none = m_keptRun != 0 && m_keptRun == m_boxRun && m_data.m_logNext == 0;
    m_keptRun = 0;
    StopRun();
    // The readings it would have replaced are back; where no copy was kept
    // they are gone, and the document no longer matches its file.
    if (none && m_owner && !m_owner->RestoreBeforeStart())
        m_owner->ModifyDoc();
}

void CdocDoc::StopRun()
{
    SetState(DOC_STATE_STOPPED);
    if (StoresRows(m_activity)) {
        DropRowsPastRun();
        // The gauges, the digits and a save show one row's values side by
        // side: the run's last reading, not each channel's latest value.
        if (m_data.m_records > 0)
            m_data.TakeCurrentRow();
    }
    if (m_graph.m_best)
        m_data.UpdateFits();
    m_control.SwitchOffAtStop();
    if (CxhwBoxes* boxes = xhwGetBoxes())
        boxes->StartSearch();
    CdocData& data = m_data;
    const int content = data.m_logType == ACTIVITY_SNAPSHOT ? CONTENT_READING
                        : data.m_logType == ACTIVITY_AUTOLOG ? CONTENT_ELAPSED_TIME
                                                             : CONTENT_NONE;
    CdocFieldKey key;
    if (content != CONTENT_NONE && data.m_records > 0 && data.m_fields.FindContent(key, 0, content)) {
        CdocField& field = *key.m_field;
        field.UpdateDataRange();
        if (field.m_dataRange.IsSet()) {
            field.m_cal = field.m_dataRange;
            field.m_def = field.m_dataRange;
            field.m_now = field.m_dataRange;
        }
        m_graph.ShareScales();
    }
    UpdateViews(HINT_RUN_STOPPED, nullptr);
}

// A run that replaced longer readings leaves their times behind it: the
// store ends at the last row that holds a reading or a typed value.
void CdocDoc::DropRowsPastRun()
{
    CdocData& data = m_data;
    CdocFieldV& fields = data.m_fields;
    const int records = std::clamp(data.m_records, 0, DOC_MAX_SAMPLES);
    int end = std::clamp(data.m_logNext, 0, records);
    for (int i = 0; i < fields.GetCount() && end < records; ++i) {
        const CdocField& field = *fields.GetAt(i);
        if (field.m_content == CONTENT_READING || field.m_content == CONTENT_ELAPSED_TIME
            || field.m_content == CONTENT_FORMULA)
            continue;
        for (int row = records - 1; row >= end; --row)
            if (!docIsNoValue(field.m_samples[row])) {
                end = row + 1;
                break;
            }
    }
    if (end >= records)
        return;
    data.SetRecords(end);
    std::fill(data.m_marks.begin() + end, data.m_marks.end(), 0);
    for (int i = 0; i < fields.GetCount(); ++i)
        fields.GetAt(i)->ClearUnusedSamples();
}

// ---- Marks and snapshots -------------------------------------------------

void CdocDoc::Mark()
{
    if (!CanMark())
        return;
    int record = m_data.m_logNext - 1;
    if (record < 0 || record >= DOC_MAX_SAMPLES)
        return;
    m_data.m_marks[size_t(record)] = 1;
    ModifyAndUpdateViews(HINT_MARKED, &record);
}

void CdocDoc::RememberMark()
{
    if (CanMark())
        m_rememberedMark = m_data.m_logNext - 1;
}

void CdocDoc::MarkRemembered()
{
    if (!CanMark() || m_rememberedMark < 0 || m_rememberedMark >= m_data.m_logNext)
        return;
    int record = m_rememberedMark;
    m_rememberedMark = -1;
    if (record >= DOC_MAX_SAMPLES)
        return;
    m_data.m_marks[size_t(record)] = 1;
    ModifyAndUpdateViews(HINT_MARKED, &record);
}

void CdocDoc::ForgetMark()
{
    m_rememberedMark = -1;
}

int CdocDoc::Store()
{
    if (m_state != DOC_STATE_RUNNING)
        return DOC_RESULT_NOT_ALLOWED;
    if (m_activity == ACTIVITY_SNAPSHOT)
        return TakeSnapshot() ? DOC_RESULT_DONE : DOC_RESULT_NOT_ALLOWED;
    if (m_activity == ACTIVITY_SCOPE)
        return m_scope.Store();
    return DOC_RESULT_NOT_ALLOWED;
}

bool CdocDoc::TakeSnapshot()
{
    int raw[DOC_RAW_VALUES];
    // A held Store takes the reading its run waited for, not the later ones.
    while (!m_takingHeld && TakeReading(raw))
        m_data.SetCurrentValues(raw, false, false);
    // Before the logger's first reading there is nothing to store: the row
    // would hold no reading, only what the run started with.
    if (!m_runReadingTaken)
        return false;
    // A full store takes no more: the user is told rather than the reading
    // silently dropped.
    if (m_data.m_logNext >= StoreLimit()) {
        zxMessageBox(_("The store is full: no more readings can be stored."));
        return true;
    }
    // Stores given between two readings each take the latest reading into
    // a row of their own: its number, and an earlier run's values there.
    m_data.SetRowValues();
    m_data.StoreCurrentValues();
    m_control.UpdateOutputs();
    m_unsavedData = true;
    UpdateViews(HINT_NEW_DATA, nullptr);
    return true;
}
