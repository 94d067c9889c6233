/*
 * Records, per thread, the devices the system refused to open, and looks up user, group and error
 * texts. Collectors form a stack through t_collector: each remembers the one it displaced and puts
 * it back when destroyed, so they must end in reverse order on the thread that made them.
 */
#include "transport/zxRefusals.h"

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

thread_local CzxRefusals* t_collector = nullptr;

} // namespace

CzxRefusals::CzxRefusals() : m_outer(t_collector)
{
    t_collector = this;
}

CzxRefusals::~CzxRefusals()
{
    t_collector = m_outer;
}

bool CzxRefusals::IsRefusal(int error)
{
    return error == EACCES || error == EPERM;
}

void CzxRefusals::Note(const wxString& path, int error)
{
    if (!t_collector || !IsRefusal(error))
        return;
    // A path is listed once, with its first error: EACCES followed by EPERM leaves EACCES.
    for (const CzxRefusal& refusal : t_collector->m_refused)
        if (refusal.m_path == path)
            return;
    t_collector->m_refused.push_back({path, error});
}

wxString zxUserName()
{
    const uid_t uid = ::geteuid();
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry also returns 0, but leaves found null.
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return wxString::FromUTF8(found->pw_name);
    return wxString::Format("%lu", (unsigned long)uid);
}

bool zxDeviceGroup(const wxString& path, wxString& group)
{
    group.clear();
    struct stat st{};
    const wxCharBuffer native = path.mb_str(*wxConvCurrent);
    if (!native.data() || ::stat(native.data(), &st) != 0)
        return false;
    // Both group bits are needed: mode 0660 passes, 0640 does not.
    if (st.st_gid == 0 || (st.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP))
        return false;
    std::vector<char> buffer(16384);
    struct group entry{};
    struct group* found = nullptr;
    if (::getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    group = wxString::FromUTF8(found->gr_name);
    return !group.empty();
}

wxString zxErrorText(int error)
{
    char text[256];
    // The GNU form: the text may be the library's own rather than the buffer.
    return wxString(::strerror_r(error, text, sizeof text), *wxConvCurrent);
}
