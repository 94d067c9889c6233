/*
 * Runs a system installation from request to final result and supplies the steps the installers
 * share. xhwStartSystemInstall answers the request, then calls xhwInstallSystem, which picks the
 * installer by box type; the installers call back here to enter the loader, report progress, test
 * for a cancel and wait for the restart. They pass state through box.m_install, which is published
 * before each refresh event is posted. A separate list, guarded by its own lock, remembers files
 * found corrupt so that they can be recognised until they change on disk.
 */
#include "devices/install/xhwSystemInstall.h"

#include "common/gumCommands.h"
#include "common/gumIds.h"
#include "common/gumResCore.h"
#include "devices/box/xhwBox.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/box/xhwBoxLink.h"
#include "devices/box/xhwDriver.h"
#include "devices/install/xhwBootLoader.h"
#include "devices/install/xhwSystemImageSend.h"
#include "transport/zxStopWatch.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>
#include <wx/datetime.h>
#include <wx/ffile.h>
#include <wx/log.h>

namespace {

constexpr uint8_t kEnterBootstrap[2] = {0x06, 0x88};
constexpr uint8_t kBootStart = 20;
// How long the restart wait listens between two status requests.
constexpr double kListenMs = 6000.0;

// Atomic, as it can be set while a wait runs; xhwWaitForRestart reads it once at its start, so a
// change counts from the next wait.
std::atomic<double> g_restartScale{1.0};

// One version of a file: a file read whole tells its contents by their hash.
struct CSystemFileStamp
{
    wxFileOffset size = -1;
    int64_t time = 0;
    uint64_t digest = 0;

    // The digest catches a file rewritten with the same size and time. Equal contents with a new
    // time still count as another version.
    bool operator==(const CSystemFileStamp& other) const
    {
        return size == other.size && time == other.time && digest == other.digest;
    }
};

struct CBadSystemFile
{
    int boxType;
    wxString path;
    CSystemFileStamp stamp;
};

std::mutex g_badLock;
std::vector<CBadSystemFile> g_badFiles;

// On false the stamp may be partly filled and must not be used. An empty file is stamped like any
// other.
bool StampSystemFile(const wxString& path, CSystemFileStamp& stamp)
{
    wxFFile file;
    {
        // A missing file is an expected outcome, so wxWidgets must not log an error for it.
        wxLogNull quiet;
        if (!file.Open(path, "rb"))
            return false;
    }
    stamp.size = file.Length();
    const wxDateTime time = wxFileName(path).GetModificationTime();
    stamp.time = time.IsValid() ? time.GetValue().GetValue() : 0;
    // FNV-1a in 64 bits: each byte is XORed in before the multiplication, so the order of the
    // bytes counts too.
    uint64_t hash = 0xcbf29ce484222325ull;
    uint8_t buffer[4096];
    for (size_t n; (n = file.Read(buffer, sizeof buffer)) > 0;)
        for (size_t i = 0; i < n; ++i)
            hash = (hash ^ buffer[i]) * 0x100000001b3ull;
    if (file.Error())
        return false;
    stamp.digest = hash;
    return true;
}

// The types for which system software can be installed.
bool CanInstall(int boxType)
{
    switch (boxType) {
    case 4: case 5: case 6: case 8: case 9: case 10: case 11: case 12: case 13:
        return true;
    default:
        return false;
    }
}

// Rounds because a float such as 0.7f lies just below its decimal value: 699.99999 would be cut to
// 699, but gives 700 here.
long Milliseconds(double seconds)
{
    return long(std::floor(seconds * 1000.0 + 0.5));
}

bool Stopped(CxhwBox& box)
{
    return xhwIsInstallCancelled(box);
}

bool FailBootstrap(CxhwBox& box, int result)
{
    xhwResetLink(box);
    box.m_install.m_result = result;
    return false;
}

} // namespace

// Zero, a negative value and NaN all fall back to 1, so the scaled listening time stays above 0.
void xhwSetRestartWaitScale(double scale)
{
    g_restartScale = scale > 0.0 ? scale : 1.0;
}

void xhwStartSystemInstall(CxhwBox& box)
{
    CxutBoxRequest request;
    if (!box.BeginRequest(request))
        return;
    request.m_time = wxDateTime::Now().GetValue().GetValue();
    if (!CanInstall(box.m_info.m_hardware)) {
        request.m_answer = BOX_ANSWER_UNSUPPORTED;
        box.EndRequest(request);
        return;
    }
    box.m_install.Reset();
    box.m_install.m_stage = 1;
    request.m_answer = BOX_ANSWER_DONE;
    // The request is answered before the long work begins: done here means accepted, and the
    // outcome follows in m_install.m_result.
    box.EndRequest(request);
    box.m_install.m_progress = 0.0f;
    box.Publish();
    gumPostCommand(ID_EVT_BOX_REFRESH, 0);
    xhwInstallSystem(box);
    // Only a corrupt file is remembered; a missing file or a silent logger says nothing about the
    // contents.
    if (box.m_install.m_result == SYSTEM_RESULT_FILE_CORRUPT)
        xhwRememberBadSystemFile(box.m_install.m_boxType, box.m_install.m_fileName);
    box.m_install.m_progress = 1.0f;
    box.m_install.m_stage = 0;
    box.Publish();
    gumPostCommand(ID_EVT_BOX_REFRESH, 0);
    gumPostCommand(ID_EVT_BOX_SYSTEM, 0);
}

// Keeps at most one entry for a type and one for a path. With (5, A) and (8, B) in the list,
// remembering (5, B) drops both. A file that cannot be stamped leaves the list as it was.
void xhwRememberBadSystemFile(int boxType, const wxFileName& file)
{
    CBadSystemFile bad{boxType, file.GetFullPath(), CSystemFileStamp()};
    if (!StampSystemFile(bad.path, bad.stamp))
        return;
    std::lock_guard<std::mutex> lock(g_badLock);
    g_badFiles.erase(std::remove_if(g_badFiles.begin(), g_badFiles.end(),
                                    [&](const CBadSystemFile& b) { return b.boxType == boxType || b.path == bad.path; }),
                     g_badFiles.end());
    g_badFiles.push_back(bad);
}

// An entry matches by type or by path, and the remembered file is then stamped again: if it was
// replaced or removed, it no longer counts. An invalid file name leaves only the match by type.
bool xhwIsSystemFileKnownBad(int boxType, const wxFileName& file)
{
    const wxString path = file.IsOk() ? file.GetFullPath() : wxString();
    std::vector<CBadSystemFile> bad;
    {
        std::lock_guard<std::mutex> lock(g_badLock);
        // Copied so that the lock is not held while whole files are read and hashed.
        bad = g_badFiles;
    }
    for (const CBadSystemFile& b : bad) {
        if (b.boxType != boxType && (path.empty() || b.path != path))
            continue;
        CSystemFileStamp now;
        if (StampSystemFile(b.path, now) && now == b.stamp)
            return true;
    }
    return false;
}

void xhwForgetBadSystemFiles()
{
    std::lock_guard<std::mutex> lock(g_badLock);
    g_badFiles.clear();
}

bool xhwInstallSystem(CxhwBox& box)
{
    const int type = box.m_info.m_hardware;
    box.m_install.m_boxType = type;
    switch (type) {
    case BOX_TYPE_PARDOVINE: return xhwInstallSystemBox4(box);
    case BOX_TYPE_TUNDRANE: return xutUpdateFirmwareBox5(box);
    case BOX_TYPE_LUMIVASTA: return xutUpdateFirmwareBox6(box);
    case BOX_TYPE_ZEMBROW: return xutUpdateFirmwareBox8(box);
    case BOX_TYPE_CINDRALLY: return xutUpdateFirmwareBox9(box);
    case BOX_TYPE_KESTILON:
    case BOX_TYPE_TUNDRANE2:
        return box.Driver().InstallSystem(box);
    case BOX_TYPE_KESTILON_BOOT:
    case BOX_TYPE_TUNDRANE2_BOOT:
        return xhwBootLoaderInstallFirmware(box);
    default:
        return false;
    }
}

// Publishing comes before the event, so that whoever handles the refresh finds the new value.
void xhwSetInstallProgress(CxhwBox& box, float fraction)
{
    box.m_install.m_progress = std::clamp(fraction, 0.0f, 1.0f);
    box.Publish();
    gumPostCommand(ID_EVT_BOX_REFRESH, 0);
}

// A box that has left the connected state stops the work just as a user's cancel does.
bool xhwIsInstallCancelled(CxhwBox& box)
{
    return box.GetState() != BOX_STATE_CONNECT || box.m_install.m_cancel;
}

// The family is padded to two digits and the revision is not: family 4, revision 0 gives
// Sys040.bin. Without a resource core the path is built from the resources directory.
wxFileName xhwGetSystemFilePath(int family, int revision)
{
    const wxString name = wxString::Format("Sys%2.2d%d", family, revision);
    wxFileName path;
    if (const CgumResCore* res = gumGetResCore()) {
        res->GetResourceFile(path, wxString(), name, "bin");
    } else {
        path = wxFileName(CgumResCore::GetResourcesDir(), name, "bin");
        path.AppendDir("QuorvantiRes");
    }
    return path;
}

// With send false this only checks the link and the type. Otherwise it repeats the enter command
// until the loader flag is found set or the time is up; a failure resets the link and records the
// result.
bool xhwEnterBootstrap(CxhwBox& box, int boxType, bool send, float seconds)
{
    const long limit = Milliseconds(seconds);
    CzxStopWatch watch;
    for (;;) {
        if (Stopped(box))
            return FailBootstrap(box, SYSTEM_RESULT_NO_ANSWER);
        if (!box.IsLinkOpen(true, false))
            return FailBootstrap(box, SYSTEM_RESULT_NO_ANSWER);
        if (box.m_info.m_hardware != boxType)
            return FailBootstrap(box, SYSTEM_RESULT_WRONG_LOGGER);
        if (!send || box.m_info.m_bootstrapFlag)
            return true;
        box.m_com.Write(2, kEnterBootstrap);
        if (boxType == BOX_TYPE_LUMIVASTA) {
            // Type 6 is judged by the status byte alone, with the time counted from the command;
            // other bytes and silence are passed over until the limit.
            watch.Start(0);
            for (;;) {
                if (box.m_com.ReadByte(1.0f) == LOGGER_STATUS_BOOTSTRAP)
                    return true;
                if (watch.Time() > limit)
                    return FailBootstrap(box, SYSTEM_RESULT_NO_ANSWER);
            }
        }
        while (watch.Time() < limit) {
            const int byte = box.m_com.ReadByte(0.3f);
            // The status byte is not yet success here: the next pass must reopen or confirm the
            // link and find the loader flag set.
            if (byte < 0 || byte == LOGGER_STATUS_BOOTSTRAP)
                break;
        }
        // Bounded even when no time-out is given: a logger that keeps
        // answering as its application must not hold the box thread.
        if (watch.Time() > limit)
            return FailBootstrap(box, SYSTEM_RESULT_NO_ANSWER);
    }
}

// Each pass listens first and then asks for the status, so a logger is not asked before one
// listening time has gone by. With seconds at 0 or less there is no time limit.
bool xhwWaitForRestart(CxhwBox& box, float seconds)
{
    const double scale = g_restartScale;
    const double limit = Milliseconds(seconds) * scale;
    const double listen = kListenMs * scale;
    // The limit is tested only between passes, so the last one may overrun it: at scale 1, a pass
    // begun just before 60000 ms ends near 66000, which the progress must still fit.
    const double span = listen + limit;
    CzxStopWatch watch;
    for (;;) {
        if (seconds > 0.0f && watch.Time() >= limit)
            return false;
        CzxStopWatch pass;
        while (pass.Time() < listen) {
            if (Stopped(box))
                return false;
            xhwSetInstallProgress(box, float(watch.Time() / span));
            // Short reads let a cancel take effect quickly; at small scales they shrink to the
            // listening time, such as 0.06 seconds at scale 0.01.
            box.m_com.ReadByte(float(std::min(0.2, listen / 1000.0)));
        }
        if (Stopped(box))
            return false;
        int status = 0;
        if (!box.m_com.RequestStatus(&status))
            continue;
        // An answer from the loader is not a restart: the logger is told to start its system and
        // the wait goes on.
        if (status != LOGGER_STATUS_BOOTSTRAP)
            return true;
        if (Stopped(box))
            return false;
        box.m_com.ReadByte(0.5f);
        box.m_com.WriteByte(kBootStart);
        box.m_com.ReadByte(0.5f);
        box.m_com.WriteByte(kBootStart);
        box.m_com.ReadByte(0.5f);
    }
}
