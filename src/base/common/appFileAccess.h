#pragma once
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <wx/string.h>

// A file's owner, group, permissions and access control list, which a save
// that replaces the file keeps (appReplaceFile), and which a file removed and
// written anew may be given back.
class CappFileAccess
{
public:
    // Those of the file the name leads to, through symbolic links; none when
    // there is no such file. The permissions are the read, write and execute
    // bits alone.
    static CappFileAccess Of(const wxString& path);
    // Those of a file's status, with the access list read through the name
    // (the file's own, or one of /proc/self/fd).
    static CappFileAccess Of(const struct stat& status, const std::string& name);

    bool IsKnown() const { return m_known; }

    // Gives them to an open file: the owner and the group where the user may
    // set them, else the group alone; a group the user may not give it has
    // its permission bits dropped, so that no one gains access. Unknown ones
    // give nothing. False when the access list could not be read or given:
    // the file then has no more access than the owner's.
    bool GiveTo(int descriptor) const;

private:
    bool m_known = false;
    uid_t m_owner = 0;
    gid_t m_group = 0;
    mode_t m_mode = 0;
    // The list as the system keeps it (empty: none), or unread.
    std::string m_list;
    bool m_listUnread = false;
};

// Replaces the setting of an open file's access list (fsetxattr, 0 or -1 with
// errno set), for tests of a list that cannot be set; an empty function
// restores the real one.
void appSetAccessListHook(std::function<int(int descriptor, const std::string& list)> hook);
