#include "common/appReplaceFile.h"

#include <cerrno>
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

// The temporary file is created private; the saved file gets the old file's
// permissions, or those of a new file.
void SetFinalMode(const wxString& path, int descriptor)
{
    struct stat old;
    mode_t mode = 0;
    if (::stat(path.fn_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(descriptor, mode);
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

bool appReplaceFile(const wxString& path, const char* data, size_t size)
{
    if (!MayReplace(path))
        return false;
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
        SetFinalMode(path, descriptor);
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
