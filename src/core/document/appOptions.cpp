/*
 * Keeps the program's options, decides which file they come from and gates features by user level.
 * The administrator's record in m_settings fixes manager mode and whether users may save; the
 * record in force starts from it and may be overlaid by the user's own options. A change first
 * works out its effect on the connected logger, then replaces the record, then calls Apply to pass
 * it on. Two locks protect readers on other threads: g_optionsLock for the object's lifetime and
 * m_currentLock for the record, taken in that order when both are needed.
 */
#include "document/appOptions.h"

#include "common/appReplaceFailure.h"
#include "common/gumAdminHelper.h"
#include "common/gumResCore.h"
#include "devices/manager/xhwBoxes.h"
#include "transport/zxBtle.h"
#include "transport/zxMessageBox.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

namespace {

// Look-ups go by position and read only level; feature shows a reader which row is which. A row
// dropped from the middle would shift the levels after it and leave a last entry of level 0.
struct FeatureLevel
{
    int feature;
    int level;
};

// Entry n holds feature n.
const FeatureLevel kFeatures[FEATURE_COUNT] = {
    {0, 1}, {1, 3}, {2, 2}, {3, 4}, {4, 3}, {5, 4}, {6, 3}, {7, 3}, {8, 2}, {9, 2},
    {10, 4}, {11, 2}, {12, 3}, {13, 3}, {14, 3}, {15, 3}, {16, 1}, {17, 3}, {18, 2}, {19, 2},
    {20, 3}, {21, 2}, {22, 3}, {23, 1}, {24, 4}, {25, 2}, {26, 2}, {27, 2}, {28, 2}, {29, 3},
    {30, 3}, {31, 3}, {32, 2}, {33, 3}, {34, 2}, {35, 3}, {36, 3}, {37, 2}, {38, 2}, {39, 1},
    {40, 2}, {41, 1}, {42, 1}, {43, 2}, {44, 2}, {45, 3}, {46, 2}, {47, 3}, {48, 3}, {49, 3},
    {50, 2}, {51, 3}, {52, 2}, {53, 3}, {54, 3}, {55, 3}, {56, 2}, {57, 3}, {58, 3}, {59, 3},
    {60, 3}, {61, 2}, {62, 4}, {63, 1}, {64, 1}, {65, 1}, {66, 1}, {67, 1}, {68, 1}, {69, 3},
    {70, 3}, {71, 1}, {72, 1}, {73, 3}, {74, 4}, {75, 2}, {76, 4}, {77, 3}, {78, 3}, {79, 3},
    {80, 4}, {81, 3}, {82, 3}, {83, 4}, {84, 4}, {85, 4}, {86, 4}, {87, 3}, {88, 3}, {89, 4},
    {90, 2}, {91, 3}, {92, 2}, {93, 3}, {94, 1}, {95, 1}, {96, 4}, {97, 2}, {98, 2}, {99, 4},
    {100, 3}, {101, 1}, {102, 1}, {103, 3}, {104, 3}, {105, 3}, {106, 3}, {107, 3}, {108, 1}, {109, 1},
    {110, 1}, {111, 3}, {112, 2}, {113, 2}, {114, 1}, {115, 3}, {116, 1}, {117, 2}, {118, 1}, {119, 2},
    {120, 3}, {121, 3}, {122, 3}, {123, 1}, {124, 3}, {125, 3}, {126, 3}, {127, 1}, {128, 1}, {129, 1},
    {130, 1}, {131, 3}, {132, 1}, {133, 1}, {134, 3}, {135, 3}, {136, 1},
};

// The all-users file. Without a resource core the path falls back to a fixed name in the shared
// support folder, so options can be located before one exists.
wxString SettingsPath()
{
    if (CgumResCore* res = gumGetResCore()) {
        wxFileName file;
        res->GetSettingsFile(file);
        return file.GetFullPath();
    }
    return wxFileName(CgumResCore::GetAllUsersAppSupportDir(), "Settings", "txt").GetFullPath();
}

// The user's own copy of the settings, read by Load when the all-users file cannot be read.
wxString UserSettingsPath()
{
    if (CgumResCore* res = gumGetResCore()) {
        wxFileName file;
        res->GetUserSettingsFile(file);
        return file.GetFullPath();
    }
    return wxFileName(CgumResCore::GetUserAppSupportDir(), "Settings", "txt").GetFullPath();
}

// Beside the user's own copy, the whole record for an administrator to copy to
// the all-users folder: the user's own copy cannot carry the two choices only
// that folder may make.
wxString ForAllUsersPath()
{
    wxFileName file(UserSettingsPath());
    // Adds a folder and keeps the file name, so Settings.txt becomes AllUsers/Settings.txt under
    // the same folder.
    file.AppendDir("AllUsers");
    return file.GetFullPath();
}

wxString CheckedText(bool ticked) { return ticked ? _("ticked") : _("unticked"); }

// Separate from both settings files: this one holds a user's saved options and counts only while
// UserSave is on.
wxString UserOptionsPath()
{
    if (CgumResCore* res = gumGetResCore()) {
        wxFileName file;
        res->GetUserOptionsFile(file);
        return file.GetFullPath();
    }
    return wxFileName(CgumResCore::GetUserAppSupportDir(), "Options", "txt").GetFullPath();
}

// The logger manager's thread reads the options while the main thread may
// make or end them: the pointer, and every read through it from another
// thread, go under this lock, so that no read outlives the object.
std::mutex g_optionsLock;
CappOptions* g_options = nullptr;

} // namespace

CappOptions::CappOptions()
{
    // Done before the object is published below, so other threads cannot reach it half prepared.
    UpdateLevelFlags();
    std::lock_guard<std::mutex> lock(g_optionsLock);
    // The newest object takes over as the application's options, even if an older one is still
    // alive.
    g_options = this;
    appSetPortSearch(this);
}

CappOptions::~CappOptions()
{
    // Waits for a reader inside appIsAllowed or appGetCurrentOptions to finish; the members are
    // destroyed only after this body ends, when no new reader can find the object.
    std::lock_guard<std::mutex> lock(g_optionsLock);
    // An older object that ends must not unhook a newer one. When the newest ends, the pointer
    // becomes null; an older one still alive does not return to it.
    if (g_options == this)
        g_options = nullptr;
    appClearPortSearch(this);
}

CappOptions* appGetOptions()
{
    // The lock covers reading the pointer, not its later use by the caller.
    std::lock_guard<std::mutex> lock(g_optionsLock);
    return g_options;
}

bool appIsAllowed(int feature)
{
    // Held through the call, so the object cannot end in the middle; IsAllowed takes m_currentLock
    // inside it. Code holding m_currentLock must therefore not call this.
    std::lock_guard<std::mutex> lock(g_optionsLock);
    return g_options && g_options->IsAllowed(feature);
}

bool appGetCurrentOptions(CappOptionsFile& record)
{
    std::lock_guard<std::mutex> lock(g_optionsLock);
    if (!g_options)
        return false;
    record = g_options->GetCurrentCopy();
    return true;
}

int CappOptions::GetFeatureLevel(int n)
{
    // The table's levels run from 1 to 4, so 5 is above every real one.
    if (n < 0 || n >= FEATURE_COUNT)
        return 5;
    return kFeatures[n].level;
}

bool CappOptions::IsAllowed(int n) const
{
    // A feature number from outside the table is never allowed.
    if (n < 0 || n >= FEATURE_COUNT)
        return false;
    // FEATURE_EXPORT, for example, has level 3: user level 2 is refused and 3 is allowed.
    return GetUserLevel() >= kFeatures[n].level;
}

// Derives the default views from the user level. Level 2 shows just the gauge; level 3 the tool
// bar, gauge and digits; level 4 everything but the digits, because the table replaces them.
void CappOptions::UpdateLevelFlags()
{
    const int level = GetUserLevel();
    m_showToolBar = level >= GetFeatureLevel(FEATURE_DEFAULT_TOOLBAR);
    m_viewTitle = level >= GetFeatureLevel(FEATURE_DEFAULT_TITLE);
    m_viewGauge = level >= GetFeatureLevel(FEATURE_DEFAULT_GAUGE);
    m_viewTable = level >= GetFeatureLevel(FEATURE_DEFAULT_TABLE);
    // Must come after m_viewTable is set, as it reads the new value.
    m_viewDigits = level >= GetFeatureLevel(FEATURE_DEFAULT_DIGITS) && !m_viewTable;
}

// Reads the settings, then the user's options over them. A failure shows in the message, not in
// the result, which is true either way. The level flags and the apply handler are not touched
// here, so a caller that depends on them must see to that afterwards.
bool CappOptions::Load(bool report)
{
    bool ok = m_settings.Read(SettingsPath());
    // The user's copy is a fallback only; once the all-users file can be read, it is not looked
    // at.
    if (!ok)
        ok = m_settings.Read(UserSettingsPath());
    CappOptionsFile current = m_settings;
    // With UserSave off, an options file left from earlier is ignored.
    if (m_settings.UserSave) {
        if (current.Read(UserOptionsPath()))
            ok = true;
        // Taken back from the settings, so that a user's options file cannot switch on manager
        // mode or its own permission to save.
        current.ManagerMode = m_settings.ManagerMode;
        current.UserSave = m_settings.UserSave;
    }
    SetCurrent(current);
    if (!ok && report)
        zxInfoBox(_("Could not load Settings file."), _("Message"));
    return true;
}

// Does not look at UserSave itself; callers test it first. With report off, the result is the only
// sign of a failure.
bool CappOptions::SaveUserOptions(const CappOptionsFile& record, bool report)
{
    const bool ok = record.Write(UserOptionsPath());
    if (!ok && report)
        zxMessageBox(_("Could not save options file."));
    return ok;
}

// Tries to write the all-users file directly, and if that fails stages the record and has the
// administrator helper copy it into place. The options in memory are left alone; the caller
// updates them according to the result.
bool CappOptions::InstallAdminSettings(const CappOptionsFile& record, bool report, wxString* why)
{
    const wxString allUsers = SettingsPath();
    bool ok = record.Write(allUsers);
    if (!ok) {
        // The helper copies the file meant for an administrator, not the
        // user's own copy, which a failure must leave as it was.
        const wxString staged = ForAllUsersPath();
        CappReplaceFailure failure;
        if (!record.Write(staged, CappFileAccess(), &failure)) {
            if (why)
                *why = failure.Reason().empty() ? wxString::Format(_("%s could not be written."), staged)
                                                : failure.Reason();
            return false;
        }
        ok = gumRunAdminHelper(staged, allUsers, why);
        if (ok) {
            // Installed: the user's own copy would only hide it.
            wxLogNull quiet;
            // Either file may be absent, so the results are ignored and wxLogNull keeps wxWidgets
            // from logging the failures.
            wxRemoveFile(staged);
            wxRemoveFile(UserSettingsPath());
        }
    }
    if (ok && report)
        zxInfoBox(_("To set the default options for all users of this computer, the Administrator's "
                    "Settings file has been saved to:") +
                  zxNewLine() + allUsers);
    return ok;
}

bool CappOptions::SaveAdminSettingsCopy(const CappOptionsFile& record, bool report,
                                        const CappFileAccess& userCopyWas, const wxString& whyNotInstalled)
{
    // The user's own copy keeps the two choices of the settings in force; the
    // file to install carries them as chosen. Each is written whatever
    // became of the other.
    CappOptionsFile own = record;
    // Without this the user's copy, which Load falls back to, could grant the two choices by
    // itself.
    own.ManagerMode = m_settings.ManagerMode;
    own.UserSave = m_settings.UserSave;
    const wxString forAllUsers = ForAllUsersPath();
    CappReplaceFailure failure;
    wxString failed;
    if (!record.Write(forAllUsers, CappFileAccess(), &failure))
        failed = forAllUsers;
    CappReplaceFailure ownFailure;
    // The write stands first in the condition so that it happens even after the first one failed;
    // the second half only keeps the first failure as the one to report.
    if (!own.Write(UserSettingsPath(), userCopyWas, &ownFailure) && failed.empty()) {
        failed = UserSettingsPath();
        failure = ownFailure;
    }
    const wxString nl = zxNewLine();
    if (!failed.empty()) {
        wxString text = _("Could not save the Administrator's Settings file.") + nl + failed;
        if (!failure.Reason().empty())
            text += nl + failure.Reason();
        zxMessageBox(text);
        return false;
    }
    if (report) {
        wxString text = _("To set the default options for all users of this computer, run Quorvanti as an "
                          "Administrator.");
        if (!whyNotInstalled.empty())
            text += nl + _("They could not be installed for all users:") + " " + whyNotInstalled;
        text += nl + _("An Administrator's Settings file has been saved to:") + nl + forAllUsers + nl +
                _("To set the default options for all users of a computer, copy this file to:") + nl +
                SettingsPath();
        // Lists just the choices that differ, with the value still in force: ticking manager mode
        // here gives a line saying it is unticked.
        if (record.ManagerMode != own.ManagerMode || record.UserSave != own.UserSave) {
            text += nl + _("Until it is copied there, only the settings for all users can change these "
                           "choices, and they stay as they were:");
            if (record.ManagerMode != own.ManagerMode)
                text += nl + _("Manager mode") + ": " + CheckedText(own.ManagerMode);
            if (record.UserSave != own.UserSave)
                text += nl + _("Allow users to save options") + ": " + CheckedText(own.UserSave);
        }
        zxInfoBox(text);
    }
    return true;
}

// Installs the record for all users or, failing that, saves copies to install later. Either way
// the remaining options take effect in this session. The record comes by value because the failure
// path alters it.
void CappOptions::SaveAdminSettings(CappOptionsFile record, bool report)
{
    // The old state and the effect on the logger must be captured before m_settings and the record
    // in force are replaced; afterwards there would be nothing to compare with.
    const bool managerWas = m_settings.ManagerMode;
    const CappOptionsFile was = GetCurrentCopy();
    const bool letLoggerGo = LetsLoggerGo(record);
    // The installation removes the user's copy; one written again keeps its
    // access, a private one staying private.
    const CappFileAccess userCopyWas = CappFileAccess::Of(UserSettingsPath());
    wxString whyNotInstalled;
    if (InstallAdminSettings(record, report, &whyNotInstalled)) {
        m_settings = record;
    } else {
        SaveAdminSettingsCopy(record, report, userCopyWas, whyNotInstalled);
        // A file that reached no other user cannot change these two.
        record.ManagerMode = m_settings.ManagerMode;
        record.UserSave = m_settings.UserSave;
        m_settings = record;
    }
    SetCurrent(m_settings);
    // Load lays the options file over the settings, so an older one left there would undo these
    // choices at the next start.
    if (m_settings.UserSave)
        SaveUserOptions(GetCurrentCopy(), report);
    Apply(GetUserLevel() != was.UserLevel, m_settings.ManagerMode != managerWas, letLoggerGo);
}

// Changes the record in force and leaves m_settings alone, which is why Apply is told that manager
// mode has not changed.
void CappOptions::Set(const CappOptionsFile& record, bool save)
{
    const CappOptionsFile was = GetCurrentCopy();
    const bool letLoggerGo = LetsLoggerGo(record);
    SetCurrent(record);
    Apply(GetUserLevel() != was.UserLevel, false, letLoggerGo);
    // The record is copied again after Apply, so anything the handler changed in it is saved too.
    if (save && m_settings.UserSave)
        SaveUserOptions(GetCurrentCopy(), true);
}

// Call this before SetCurrent: it compares the given record with the one in force, and afterwards
// would compare the record with itself.
bool CappOptions::LetsLoggerGo(const CappOptionsFile& record) const
{
    const CappOptionsFile was = GetCurrentCopy();
    if (was.SearchesAs(record))
        return false;
    CxhwBoxes* boxes = xhwGetBoxes();
    if (boxes && boxes->IsSimulated())
        return false;
    int port = 0;
    wxString name;
    // With no logger connected there is no link to keep, so any change of the search counts.
    if (!boxes || !boxes->GetLoggerLink(port, name))
        return true;
    return !record.KeepsLink(was, port, name);
}

// Passes the record in force on to Bluetooth, the level flags and the application. It holds no
// lock while the handler runs, so the handler may use the accessors below, whose mutex is not
// recursive.
void CappOptions::Apply(bool levelChanged, bool managerChanged, bool letLoggerGo)
{
    const CappOptionsFile current = GetCurrentCopy();
    zxGetBtle().SetSelectedLogger(current.BluetoothSmartUUID, current.BluetoothSmartName);
    // Refreshed before the handler, so that menus and layout built there see the new flags.
    if (levelChanged)
        UpdateLevelFlags();
    if (m_applyHandler)
        m_applyHandler(levelChanged, managerChanged, letLoggerGo);
}

// Returns a copy, so the caller has one consistent record however often it is replaced meanwhile.
CappOptionsFile CappOptions::GetCurrentCopy() const
{
    std::lock_guard<std::mutex> lock(m_currentLock);
    return m_current;
}

int CappOptions::GetUserLevel() const
{
    std::lock_guard<std::mutex> lock(m_currentLock);
    return m_current.UserLevel;
}

// Only stores the record; flags, Bluetooth selection and handler follow through Apply.
void CappOptions::SetCurrent(const CappOptionsFile& record)
{
    std::lock_guard<std::mutex> lock(m_currentLock);
    m_current = record;
}

// The level flags keep their old values until UpdateLevelFlags runs, directly or through Apply.
void CappOptions::SetUserLevel(int level)
{
    std::lock_guard<std::mutex> lock(m_currentLock);
    m_current.UserLevel = level;
}

void CappOptions::GetNextPort(int& port, wxString& name, bool bluetoothLEAllowed) const
{
    // Works on a copy, so m_currentLock is not held while the next port is chosen.
    GetCurrentCopy().GetNextPort(port, name, bluetoothLEAllowed);
}
