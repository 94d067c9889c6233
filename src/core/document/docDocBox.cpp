// The document's side of the logger link: the events the logger threads post
// (6094 to 6097), the channels rebuilt from the logger's description, the
// deferred logger hints and the system-software prompts.
#include "document/docDoc.h"

#include "common/gumResCore.h"
#include "devices/manager/xhwBoxes.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/identity/xhwSystemImage.h"
#include "devices/install/xhwBootLoader.h"
#include "devices/install/xhwSystemInstall.h"
#include "devices/install/xhwSystemMessages.h"
#include "common/gumStringIds.h"
#include "transport/zxMessageBox.h"

#include <wx/intl.h>

namespace {

// Whether the logger's thread took the request and began the installation.
bool PostInstallRequest()
{
    CxhwBoxes* boxes = xhwGetBoxes();
    if (!boxes)
        return false;
    CxutBoxRequest request;
    request.m_code = BOX_REQUEST_INSTALL_SYSTEM;
    boxes->PostRequest(request);
    return request.m_answer == BOX_ANSWER_DONE;
}

// A logger that runs only its boot loader and is not to be given new system
// software is started on the system it has: left there it does nothing.
void ReleaseBootLoader(const CxutBoxInfo& info)
{
    CxhwBoxes* boxes = xhwGetBoxes();
    if (!boxes || !info.m_bootstrapFlag)
        return;
    CxutBoxRequest request;
    request.m_code = BOX_REQUEST_LEAVE_BOOT_LOADER;
    boxes->PostRequest(request);
}

} // namespace

bool docAskSystemUpdate()
{
    const wxString twoLines = zxNewLine() + zxNewLine();
    return zxQuestionBox(gumGetString(STR_SYSTEM_NEWER_AVAILABLE) + twoLines +
                         gumGetString(STR_SYSTEM_INSTALL_TAKES_MINUTES) + twoLines +
                         gumGetString(STR_SYSTEM_INSTALL_NOW));
}

void CdocDoc::OnBoxUpdate(bool force)
{
    if (CxhwBoxes* boxes = xhwGetBoxes())
        boxes->GetPublicInfo(m_boxInfo);
    const bool identity = m_boxInfo.m_info.m_changed;
    // Whichever event takes the change first, the logger found is checked.
    if (identity)
        m_systemCheckPending = true;
    bool sensors = false;
    bool raw = false;
    for (int i = 0; i < CxhwSensorV::kCount; ++i) {
        const CxhwSensor& sensor = m_boxInfo.m_sensors[i];
        sensors = sensors || sensor.m_changedId || sensor.m_changedCal || sensor.m_changedEnable;
        raw = raw || sensor.m_changedRaw;
    }
    // The start page tells which devices this user may not open.
    const wxString refused = GetRefusedText(&m_heldText);
    const bool refusals = refused != m_refusedText;
    m_refusedText = refused;
    const bool status = m_boxInfo.m_stampChanged || m_boxInfo.m_powerChanged || refusals;
    const bool waiting = m_waitingForFind;

    if (waiting) {
        // The first logger found builds the channels from scratch.
        m_waitingForFind = false;
        m_data.AddReadingField(true, true);
        m_data.AddTimeField(true, true);
        m_data.SyncSensorFields(true, false, -1, -1);
        m_data.AssignColours();
        UpdateViews(HINT_CHANNELS_RESET, nullptr);
        m_graph.ChooseDefaultAxes();
        if (m_owner)
            m_owner->RenewFrameTitle();
    } else if (identity || sensors) {
        m_data.SyncSensorFields(false, false, -1, -1);
        m_data.AssignColours();
        UpdateViews(HINT_CHANNELS_RESET, nullptr);
        m_graph.ChooseRunAxes();
        if (m_owner)
            m_owner->RenewFrameTitle();
    }
    if (identity || sensors || raw) {
        int values[CxhwSensorV::kCount];
        m_boxInfo.m_sensors.GetRawValues(values);
        m_data.SetCurrentValues(values, false, false);
        m_control.UpdateOutputs();
    }
    // Several updates between two ticks give one hint, the first in order.
    if (waiting || identity || force)
        m_hintLinked = true;
    else if (sensors)
        m_hintSensors = true;
    else if (raw)
        m_hintValues = true;
    else if (status)
        m_hintStatus = true;
}

void CdocDoc::FlushBoxHints()
{
    int hint = 0;
    if (m_hintLinked)
        hint = HINT_BOX_LINKED;
    else if (m_hintSensors)
        hint = HINT_BOX_SENSORS;
    else if (m_hintValues)
        hint = HINT_BOX_VALUES;
    else if (m_hintStatus)
        hint = HINT_BOX_STATUS;
    m_hintLinked = m_hintSensors = m_hintValues = m_hintStatus = false;
    if (hint != 0)
        UpdateViews(hint, nullptr);
}

void CdocDoc::OnBoxChanged()
{
    // A file's readings keep the logger they were recorded with apart
    // (m_fileBoxInfo): the copy of the connected one follows it, so that
    // Start is offered once a logger is there, without touching the
    // channels.
    if (m_state == DOC_STATE_STOPPED && m_data.m_dataSource == DATA_SOURCE_FILE) {
        if (CxhwBoxes* boxes = xhwGetBoxes()) {
            boxes->GetPublicInfo(m_boxInfo);
            bool changed = m_boxInfo.m_info.m_changed || m_boxInfo.m_stampChanged || m_boxInfo.m_powerChanged;
            for (int i = 0; i < CxhwSensorV::kCount; ++i) {
                const CxhwSensor& sensor = m_boxInfo.m_sensors[i];
                changed = changed || sensor.m_changedId || sensor.m_changedCal || sensor.m_changedEnable;
            }
            if (changed)
                UpdateViews(HINT_BOX_STATUS, nullptr);
        }
        return;
    }
    if (m_state != DOC_STATE_READY)
        return;
    OnBoxUpdate(false);
    if (m_systemCheckPending && !m_systemPrompt) {
        m_systemCheckPending = false;
        CheckSystemSoftware();
    }
}

void CdocDoc::OnLinkBroken(uint32_t run)
{
    // A run this document asked for earlier may fail after the next one
    // started: only the current run's failure ends the run.
    if (m_state != DOC_STATE_RUNNING || run != m_boxRun)
        return;
    // The readings taken before the link broke are kept: whatever waits in
    // the queue is stored first.
    TickRun();
    if (m_state != DOC_STATE_RUNNING)
        return;
    // A run on no readings that failed as it began leaves nothing.
    CxhwBoxes* boxes = xhwGetBoxes();
    if (m_readyRun != 0 && m_readyRun == m_boxRun && m_data.m_records == 0 && boxes && boxes->IsRunUnanswered())
        BackToReady();
    else
        EndRun();
    const wxString held = LetHeldPressesGo();
    zxMessageBox(_("Link to logger broken") + (held.empty() ? wxString() : zxNewLine() + held));
}

void CdocDoc::OnBoxRefresh()
{
    if (m_state != DOC_STATE_READY)
        return;
    OnBoxUpdate(true);
    UpdateViews(HINT_BOX_LINKED, nullptr);
}

void CdocDoc::OnBoxSystemState()
{
    if (m_state != DOC_STATE_READY)
        return;
    m_systemPrompt = true;
    OnBoxUpdate(true);
    if (CxhwBoxes* boxes = xhwGetBoxes())
        boxes->SearchAgainAfterInstall();
    UpdateViews(HINT_BOX_LINKED, nullptr);
    const CxhwSystemImage& install = m_boxInfo.m_install;
    switch (install.m_result) {
    case SYSTEM_RESULT_DONE: xhwShowSystemInstalledMessage(); break;
    case SYSTEM_RESULT_FILE_MISSING: xhwShowSystemFileMissingMessage(install.m_fileName, install.m_noImage); break;
    case SYSTEM_RESULT_FILE_CORRUPT: xhwShowCorruptSystemFileMessage(install.m_fileName, install.m_noImage); break;
    case SYSTEM_RESULT_WRONG_LOGGER: xhwShowWrongLoggerMessage(install.m_boxType); break;
    case SYSTEM_RESULT_NEEDS_USB: xhwShowUsbCableMessage(); break;
    default: xhwShowSystemInstallFailedMessage(); break;
    }
    m_systemPrompt = false;
    if (m_systemCheckPending) {
        m_systemCheckPending = false;
        CheckSystemSoftware();
    }
}

void CdocDoc::CheckSystemSoftware()
{
    if (m_systemPrompt) {
        m_systemCheckPending = true;
        return;
    }
    m_systemPrompt = true;
    // An installation under way clears the flag when it has finished.
    if (m_boxInfo.m_install.m_stage != 0)
        return;
    const int type = m_boxInfo.m_info.m_hardware;
    if (type < 0 || type > 100 || !xhwSystemUpdateOffer[type]) {
        m_systemPrompt = false;
        return;
    }
    // No update is offered that cannot be done. A logger waiting in its
    // boot loader is given back the firmware it has (the installer, finding
    // no file, restarts it) and the end of that tells the user; once per
    // type, so that a logger whose firmware does not start is not restarted
    // over and over.
    wxFileName file;
    if (xhwIsFirmwareFileMissing(type, file)) {
        if (m_boxInfo.m_info.m_bootstrapFlag) {
            xhwSystemUpdateOffer[type] = false;
            PostInstallRequest();
        }
        m_systemPrompt = false;
        return;
    }
    // A file found corrupt is not offered again until it changes: as with
    // no file, a logger in its boot loader is given back its own system.
    if (xhwIsSystemFileKnownBad(type, file)) {
        ReleaseBootLoader(m_boxInfo.m_info);
        m_systemPrompt = false;
        return;
    }
    if (!m_boxInfo.m_info.m_bootstrapFlag) {
        // Loggers reporting 0.99 or less are never offered an update.
        const float carried = xhwGetSystemVersion(type);
        const float firmware = m_boxInfo.m_info.m_firmware;
        if (!(carried > firmware) || !(firmware > 0.99f)) {
            m_systemPrompt = false;
            return;
        }
    }
    if (docAskSystemUpdate()) {
        PostInstallRequest();
    } else {
        // Declined for the logger, whether it is found in its boot loader or
        // running the firmware it comes back with.
        xhwSystemUpdateOffer[type] = false;
        xhwSystemUpdateOffer[xhwGetBootLoaderApplication(type)] = false;
        ReleaseBootLoader(m_boxInfo.m_info);
    }
    m_systemPrompt = false;
}

// A transfer ended part-way leaves the logger in its boot loader, and the
// user was told not to stop it.
bool CdocDoc::RefuseWhileInstalling() const
{
    CxhwBoxes* boxes = xhwGetBoxes();
    if (!boxes || !boxes->IsInstallingSystem())
        return false;
    zxInfoBox(_("The system software is being installed in the logger. Please wait until it has finished."));
    return true;
}

void CdocDoc::ReloadSystemSoftware()
{
    if (m_state != DOC_STATE_READY)
        return;
    if (m_systemPrompt || m_boxInfo.m_install.m_stage != 0) {
        m_systemPrompt = true;
        return;
    }
    m_systemPrompt = true;
    // Asked for, a file once found corrupt is tried again.
    xhwForgetBadSystemFiles();
    const int type = m_boxInfo.m_info.m_hardware;
    wxFileName file;
    if (type == BOX_TYPE_NONE) {
        zxMessageBox(_("No logger is connected."));
    } else if (xhwIsFirmwareFileMissing(type, file)) {
        // As when such a logger is found: no question that cannot be done.
        if (!m_boxInfo.m_info.m_bootstrapFlag)
            xhwShowSystemFileMissingMessage(file);
        else if (!PostInstallRequest())
            xhwShowSystemInstallFailedMessage();
    } else {
        const wxString twoLines = zxNewLine() + zxNewLine();
        if (!zxQuestionBox(gumGetString(STR_SYSTEM_INSTALL_TAKES_MINUTES) + twoLines
                           + gumGetString(STR_SYSTEM_INSTALL_NOW)))
            ReleaseBootLoader(m_boxInfo.m_info);
        else if (!PostInstallRequest())
            xhwShowSystemInstallFailedMessage();
    }
    m_systemPrompt = false;
}
