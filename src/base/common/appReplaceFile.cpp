#include "common/appReplaceFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::function<int(int, bool)>& FlushHook()
{
    static std::function<int(int, bool)> hook;
    return hook;
}

std::function<int(const wxString&)>& FolderOpenHook()
{
    static std::function<int(const wxString&)> hook;
    return hook;
}

int Flush(int descriptor, bool folder)
{
    if (FlushHook())
        return FlushHook()(descriptor, folder);
    return ::fsync(descriptor);
}

// The folder that holds a name.
wxString FolderOf(const wxString& name)
{
    const int slash = name.Find('/', true);
    return slash == wxNOT_FOUND ? wxString(".") : slash == 0 ? wxString("/") : name.Left(size_t(slash));
}

// The system follows a link in a folder that everyone may write but only an
// entry's owner remove from (/tmp) only for the link's owner or the folder's:
// another user may have left it there to have a file of this user's
// overwritten. Links read here would escape that guard.
bool MayFollow(const wxString& link)
{
    struct stat linkStatus{};
    struct stat folderStatus{};
    if (::lstat(link.fn_str(), &linkStatus) != 0 || ::stat(FolderOf(link).fn_str(), &folderStatus) != 0)
        return false;
    const bool shared = (folderStatus.st_mode & S_ISVTX) && (folderStatus.st_mode & S_IWOTH);
    return !shared || linkStatus.st_uid == ::geteuid() || linkStatus.st_uid == folderStatus.st_uid;
}

// The name a save replaces: a symbolic link is followed to the file it
// leads to, there the new file is made and renamed, and the link stays. A
// link to no file yet leads to the file the save makes; a loop is left as it
// is, for the save to fail on. False, with the link, where a link may not be
// followed.
bool FollowLinks(const wxString& path, wxString& name, wxString& refused)
{
    name = path;
    for (int i = 0; i < 40; ++i) {
        char target[PATH_MAX];
        const ssize_t length = ::readlink(name.fn_str(), target, sizeof target);
        if (length <= 0 || size_t(length) >= sizeof target)
            return true;
        if (!MayFollow(name)) {
            refused = name;
            return false;
        }
        const wxString next(target, *wxConvFileName, size_t(length));
        const int slash = name.Find('/', true);
        // A relative target is read from the link's own folder.
        name = next.StartsWith("/") || slash == wxNOT_FOUND ? next : name.Left(size_t(slash) + 1) + next;
    }
    name = path;
    return true;
}

bool WriteAll(int descriptor, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t done = ::write(descriptor, data, size);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += done;
        size -= size_t(done);
    }
    return true;
}

int OpenFolder(const wxString& folder)
{
    if (FolderOpenHook())
        return FolderOpenHook()(folder);
    return ::open(folder.fn_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Called after the rename, when the new file is already in place. A folder
// that may be written but not read, or a file system that does not flush
// folders (fsync answers EINVAL or EROFS there: some network and user-space
// ones), cannot be asked: the rename stands as it is, as databases that
// promise durable writes take it. Any other answer (EIO, no space) may have
// lost the rename.
bool FlushFolder(const wxString& folder, CappReplaceFailure& failure)
{
    const int descriptor = OpenFolder(folder);
    if (descriptor < 0) {
        if (errno == EACCES || errno == EPERM)
            return true;
        failure.Set(APP_REPLACE_DATA, errno, folder);
        return false;
    }
    const bool flushed = Flush(descriptor, true) == 0;
    const int error = errno;
    ::close(descriptor);
    if (flushed || error == EINVAL || error == EROFS)
        return true;
    failure.Set(APP_REPLACE_DATA, error, folder);
    return false;
}

// The rename asks only the folder: without this a file the user made
// read-only would be replaced all the same. A file not there yet is new.
bool MayReplace(const wxString& path)
{
    return ::access(path.fn_str(), W_OK) == 0 || errno == ENOENT;
}

} // namespace

void appSetFlushHook(std::function<int(int descriptor, bool folder)> hook)
{
    FlushHook() = std::move(hook);
}

void appSetFolderOpenHook(std::function<int(const wxString& folder)> hook)
{
    FolderOpenHook() = std::move(hook);
}

bool appReplaceFile(const wxString& given, const char* data, size_t size, const CappFileAccess& whenNew,
                    CappReplaceFailure* failure)
{
    CappReplaceFailure unasked;
    CappReplaceFailure& why = failure ? *failure : unasked;
    wxString path;
    wxString refused;
    if (!FollowLinks(given, path, refused)) {
        why.Set(APP_REPLACE_LINK, 0, refused);
        return false;
    }
    if (!MayReplace(path)) {
        why.Set(APP_REPLACE_FILE, errno, path);
        return false;
    }
    const wxString folder = FolderOf(path);
    // The temporary file is created private; the saved file gets the old
    // file's access, or that of a new file.
    const CappFileAccess old = CappFileAccess::Of(path);
    const wxCharBuffer name = path.fn_str();
    if (name.length() == 0) {
        why.Set(APP_REPLACE_FILE, EILSEQ, path);
        return false;
    }
    std::string temp = std::string(name.data(), name.length()) + "-XXXXXX";
    const int descriptor = ::mkostemp(&temp[0], O_CLOEXEC);
    if (descriptor < 0) {
        why.Set(APP_REPLACE_FOLDER, errno, folder);
        return false;
    }
    bool ok = WriteAll(descriptor, data, size);
    int error = errno;
    (old.IsKnown() ? old : whenNew).GiveTo(descriptor);
    // Without this the rename may reach the disk before the data does.
    if (ok && Flush(descriptor, false) != 0) {
        ok = false;
        error = errno;
    }
    if (::close(descriptor) != 0 && ok) {
        ok = false;
        error = errno;
    }
    appReplaceStep step = APP_REPLACE_DATA;
    // The folder took the new file: what stops the rename is the old one
    // (another user's, where only an entry's owner may remove it).
    if (ok && ::rename(temp.c_str(), name.data()) != 0) {
        ok = false;
        error = errno;
        step = APP_REPLACE_FILE;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        why.Set(step, error, step == APP_REPLACE_FILE ? path : folder);
        return false;
    }
    return FlushFolder(folder, why);
}
