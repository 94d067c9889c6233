#include "common/appFileAccess.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const char kListName[] = "system.posix_acl_access";
// The list's header and entries, as the system keeps them (little-endian):
// the version, then a tag, permissions and an id for each entry.
constexpr size_t kListHeader = 4;
constexpr size_t kListEntry = 8;
constexpr uint16_t kListGroupOwner = 0x04;

std::function<int(int, const std::string&)>& ListHook()
{
    static std::function<int(int, const std::string&)> hook;
    return hook;
}

// Whether the list is one the system could have given: a version 2 header
// and whole entries.
bool IsList(const std::string& list)
{
    return list.size() >= kListHeader && (list.size() - kListHeader) % kListEntry == 0 && list[0] == 2 &&
           list[1] == 0 && list[2] == 0 && list[3] == 0;
}

// Read through a name: an O_PATH descriptor cannot be asked (EBADF).
bool ReadList(const std::string& name, std::string& list)
{
    list.clear();
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::getxattr(name.c_str(), kListName, nullptr, 0);
        if (size < 0)
            return errno == ENODATA || errno == ENOTSUP;
        list.resize(size_t(size));
        const ssize_t read = ::getxattr(name.c_str(), kListName, list.data(), list.size());
        if (read >= 0) {
            list.resize(size_t(read));
            return IsList(list);
        }
        if (errno != ERANGE) // grown meanwhile: ask again
            return false;
    }
    return false;
}

int SetList(int descriptor, const std::string& list)
{
    if (ListHook())
        return ListHook()(descriptor, list);
    return ::fsetxattr(descriptor, kListName, list.data(), list.size(), 0);
}

// The owning group's entry given no access: the file's group is no longer the
// one the entry was made for.
void DropGroupOwner(std::string& list)
{
    for (size_t at = kListHeader; at + kListEntry <= list.size(); at += kListEntry) {
        const uint16_t tag = uint16_t(uint8_t(list[at]) | uint8_t(list[at + 1]) << 8);
        if (tag == kListGroupOwner)
            list[at + 2] = list[at + 3] = 0;
    }
}

} // namespace

void appSetAccessListHook(std::function<int(int descriptor, const std::string& list)> hook)
{
    ListHook() = std::move(hook);
}

CappFileAccess CappFileAccess::Of(const wxString& path)
{
    struct stat status;
    const wxCharBuffer name = path.fn_str();
    return ::stat(name, &status) == 0 ? Of(status, std::string(name.data(), name.length())) : CappFileAccess();
}

CappFileAccess CappFileAccess::Of(const struct stat& status, const std::string& name)
{
    CappFileAccess access;
    access.m_known = true;
    access.m_owner = status.st_uid;
    access.m_group = status.st_gid;
    // Never the set-user-ID, set-group-ID or sticky bit: another user's
    // set-user-ID file, saved by this user, would become a program of this
    // user's that whoever may write it could change.
    access.m_mode = status.st_mode & 0777;
    access.m_listUnread = !ReadList(name, access.m_list);
    return access;
}

bool CappFileAccess::GiveTo(int descriptor) const
{
    if (!m_known)
        return true;
    mode_t mode = m_mode;
    std::string list = m_list;
    struct stat made;
    const bool same = ::fstat(descriptor, &made) == 0 && made.st_uid == m_owner && made.st_gid == m_group;
    // Only the superuser may give a file away; its owner may give it any
    // group of its own.
    if (!same && ::fchown(descriptor, m_owner, m_group) != 0 && ::fchown(descriptor, uid_t(-1), m_group) != 0) {
        mode &= ~mode_t(S_IRWXG);
        DropGroupOwner(list);
    }
    // The permissions of a file with a list are its owner's, its mask's and
    // everyone's: where the list cannot be kept, the mask's entries would
    // gain the group's bits, so only the owner's are kept. A list the new
    // file took from its folder's default goes: the old file had none. A
    // file system that keeps no modes or lists (a memory stick's) refuses
    // both, and has nothing to keep.
    if (m_listUnread) {
        ::fchmod(descriptor, m_mode & S_IRWXU);
        return false;
    }
    ::fchmod(descriptor, mode);
    const bool kept = list.empty() ? ::fremovexattr(descriptor, kListName) == 0 || errno == ENODATA ||
                                         errno == ENOTSUP
                                   : SetList(descriptor, list) == 0;
    if (!kept)
        ::fchmod(descriptor, m_mode & S_IRWXU);
    return kept;
}
