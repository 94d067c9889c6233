#include "common/appReplaceFile.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/filename.h>
#include <wx/log.h>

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
bool FlushFolder(const wxString& folder)
{
    const int descriptor = OpenFolder(folder);
    if (descriptor < 0)
        return errno == EACCES || errno == EPERM;
    const bool flushed = Flush(descriptor, true) == 0;
    const int error = errno;
    ::close(descriptor);
    return flushed || error == EINVAL || error == EROFS;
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

bool appReplaceFile(const wxString& given, const char* data, size_t size, const CappFileAccess& whenNew)
{
    wxString path;
    wxString refused;
    if (!FollowLinks(given, path, refused))
        return false;
    if (!MayReplace(path))
        return false;
    // The temporary file is created private; the saved file gets the old
    // file's access, or that of a new file.
    const CappFileAccess old = CappFileAccess::Of(path);
    wxString temp;
    {
        wxLogNull quiet; // the caller reports a failure its own way
        temp = wxFileName::CreateTempFileName(path + "-");
    }
    if (temp.empty())
        return false;
    const int descriptor = ::open(temp.fn_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool ok = descriptor >= 0;
    if (ok) {
        ok = WriteAll(descriptor, data, size);
        (old.IsKnown() ? old : whenNew).GiveTo(descriptor);
        // Without this the rename may reach the disk before the data does.
        ok = ok && Flush(descriptor, false) == 0;
        ok = (::close(descriptor) == 0) && ok;
    }
    if (ok)
        ok = ::rename(temp.fn_str(), path.fn_str()) == 0;
    if (!ok) {
        ::unlink(temp.fn_str());
        return false;
    }
    wxString folder = wxFileName(path).GetPath();
    if (folder.empty())
        folder = ".";
    return FlushFolder(folder);
}
