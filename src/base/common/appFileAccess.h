#pragma once
#include <sys/stat.h>
#include <sys/types.h>
#include <wx/string.h>

// A file's owner, group and permissions, which a save that replaces the file
// keeps (appReplaceFile), and which a file removed and written anew may be
// given back.
class CappFileAccess
{
public:
    // Those of the file the name leads to, through symbolic links; none when
    // there is no such file. The permissions are the read, write and execute
    // bits alone.
    static CappFileAccess Of(const wxString& path);
    // Those of a file's status.
    static CappFileAccess Of(const struct stat& status);

    bool IsKnown() const { return m_known; }

    // Gives them to an open file: the owner and the group where the user may
    // set them, else the group alone; a group the user may not give it has
    // its permission bits dropped, so that no one gains access. Without them
    // the file gets the permissions of a new file.
    void GiveTo(int descriptor) const;

private:
    bool m_known = false;
    uid_t m_owner = 0;
    gid_t m_group = 0;
    mode_t m_mode = 0;
};
