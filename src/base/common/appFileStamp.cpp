/*
 * Builds stamps from stat results and compares them; a failed stat, whatever its cause, gives an
 * unknown stamp.
 */
#include "common/appFileStamp.h"

CappFileStamp CappFileStamp::Of(const struct stat& status)
{
    CappFileStamp stamp;
    stamp.m_known = true;
    stamp.m_size = status.st_size;
    stamp.m_changed = status.st_mtim;
    return stamp;
}

CappFileStamp CappFileStamp::Of(const wxString& path)
{
    struct stat status;
    return ::stat(path.fn_str(), &status) == 0 ? Of(status) : CappFileStamp();
}

// Two unknown stamps are equal, so a file still absent counts as unchanged; a known and an unknown
// one differ.
bool CappFileStamp::operator==(const CappFileStamp& other) const
{
    if (m_known != other.m_known)
        return false;
    return !m_known || (m_size == other.m_size && m_changed.tv_sec == other.m_changed.tv_sec &&
                        m_changed.tv_nsec == other.m_changed.tv_nsec);
}
