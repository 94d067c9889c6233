#include "common/appFileAccess.h"

#include <sys/stat.h>
#include <unistd.h>

CappFileAccess CappFileAccess::Of(const wxString& path)
{
    struct stat status;
    return ::stat(path.fn_str(), &status) == 0 ? Of(status) : CappFileAccess();
}

CappFileAccess CappFileAccess::Of(const struct stat& status)
{
    CappFileAccess access;
    access.m_known = true;
    access.m_owner = status.st_uid;
    access.m_group = status.st_gid;
    // Never the set-user-ID, set-group-ID or sticky bit: another user's
    // set-user-ID file, saved by this user, would become a program of this
    // user's that whoever may write it could change.
    access.m_mode = status.st_mode & 0777;
    return access;
}

void CappFileAccess::GiveTo(int descriptor) const
{
    mode_t mode = 0;
    if (m_known) {
        mode = m_mode;
        struct stat made;
        const bool same = ::fstat(descriptor, &made) == 0 && made.st_uid == m_owner && made.st_gid == m_group;
        // Only the superuser may give a file away; its owner may give it any
        // group of its own.
        if (!same && ::fchown(descriptor, m_owner, m_group) != 0 && ::fchown(descriptor, uid_t(-1), m_group) != 0)
            mode &= ~mode_t(S_IRWXG);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(descriptor, mode);
}
