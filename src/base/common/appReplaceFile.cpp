#include "common/appReplaceFile.h"
#include "transport/zxWaitBox.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wx/intl.h>

namespace {

// A descriptor, closed when it goes.
struct CappOpenFd
{
    explicit CappOpenFd(int descriptor = -1) : m_fd(descriptor) {}
    ~CappOpenFd() { Reset(-1); }
    CappOpenFd(const CappOpenFd&) = delete;
    CappOpenFd& operator=(const CappOpenFd&) = delete;
    void Reset(int descriptor)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = descriptor;
    }
    int m_fd;
};

// Where a save puts its file: the folder, held open, and the name in it.
struct CappTarget
{
    CappOpenFd m_folder;
    std::string m_folderText; // empty: the current folder
    std::string m_name;
    bool m_exists = false;
    struct stat m_old{};
    // The old file, held as found (O_PATH).
    CappOpenFd m_file;
};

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

std::function<bool(std::chrono::milliseconds)>& SaveWaitHook()
{
    static std::function<bool(std::chrono::milliseconds)> hook;
    return hook;
}

// A save of a large file to a slow disk takes a few seconds.
constexpr std::chrono::seconds kLongestWait{15};

// Holds the file open on the descriptor against other saves of it, waiting
// a while for one under way to end: written in place, a file cut to the
// length of one save and written by another at once would be neither. An
// open file description's lock, so that each save's descriptor holds it
// apart, within one program too; it goes with the descriptor. The save that
// writes the file holds it to write, one that renames over it to read, so
// that renames do not wait on each other. A file system that keeps no locks
// is saved as before. The wait is shown, naming the file, and the user may
// give it up. APP_REPLACE_NONE once held, else APP_REPLACE_BUSY when another
// save held it too long or APP_REPLACE_CANCELLED when the user gave up.
appReplaceStep HoldAgainstSaves(int descriptor, bool write, const wxString& name)
{
    struct flock lock{};
    lock.l_type = short(write ? F_WRLCK : F_RDLCK);
    lock.l_whence = SEEK_SET;
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<CzxWaitBox> box;
    for (;;) {
        if (::fcntl(descriptor, F_OFD_SETLK, &lock) == 0)
            return APP_REPLACE_NONE;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EACCES)
            return APP_REPLACE_NONE;
        if (!box)
            box = std::make_unique<CzxWaitBox>(
                wxString::Format(_("Waiting for another save of \"%s\" to end..."), name));
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (SaveWaitHook() ? !SaveWaitHook()(waited) : waited >= kLongestWait)
            return APP_REPLACE_BUSY;
        if (!box->Step())
            return APP_REPLACE_CANCELLED;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int Flush(int descriptor, bool folder)
{
    if (FlushHook())
        return FlushHook()(descriptor, folder);
    return ::fsync(descriptor);
}

wxString Text(const std::string& bytes)
{
    return wxString(bytes.data(), *wxConvFileName, bytes.size());
}

std::string Join(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder == "/" ? "/" + name : folder + "/" + name;
}

wxString FolderText(const CappTarget& target)
{
    return target.m_folderText.empty() ? wxString(".") : Text(target.m_folderText);
}

wxString PathText(const CappTarget& target)
{
    return Text(Join(target.m_folderText, target.m_name));
}

// In a folder that another user may write, another user may have left a
// link to have a file of this user's overwritten elsewhere, in the user's
// home too. The system guards only the folders everyone may write where only
// an entry's owner may remove it (/tmp); a class folder open to all, or to a
// group (the group bits hold an access list's mask too), is no safer, so a
// link there is followed only for its owner or the superuser's. The
// system would trust the folder owner's link too, but a class folder's owner
// may be just another pupil.
bool MayFollow(const struct stat& link, const struct stat& folder)
{
    const bool shared = (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return !shared || link.st_uid == ::geteuid() || link.st_uid == 0;
}

// Puts a name's parts before those still to walk; true when it starts at the
// top folder.
bool PushParts(const std::string& name, std::deque<std::string>& parts)
{
    std::deque<std::string> more;
    for (size_t start = 0; start <= name.size();) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (end > start)
            more.push_back(name.substr(start, end - start));
        start = end + 1;
    }
    parts.insert(parts.begin(), more.begin(), more.end());
    return !name.empty() && name[0] == '/';
}

// Walks to the file a save replaces a part at a time, as the system would,
// from a folder held open: each symbolic link on the way, to a folder too,
// is followed to the file it leads to, and the links stay. Every link is
// opened itself, and its owner and target read from that one link, so a
// link renamed meanwhile cannot pass another's check; a link the system
// would not follow for the user is refused. A link to no file yet leads to
// the file the save makes; a loop fails.
bool Walk(const wxString& given, CappTarget& target, CappReplaceFailure& why)
{
    const wxCharBuffer bytes = given.fn_str();
    const std::string path(bytes.data(), bytes.length());
    auto fail = [&](appReplaceStep step, int error, const wxString& name) {
        why.Set(step, error, name);
        return false;
    };
    if (path.empty())
        return fail(APP_REPLACE_FILE, given.empty() ? ENOENT : EILSEQ, given);
    // A name that ends in a slash names a folder.
    if (path.back() == '/')
        return fail(APP_REPLACE_FILE, EISDIR, given);
    std::deque<std::string> parts;
    const bool top = PushParts(path, parts);
    target.m_folderText = top ? "/" : "";
    target.m_folder.Reset(::open(top ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (target.m_folder.m_fd < 0)
        return fail(APP_REPLACE_FILE, errno, given);
    int links = 0;
    while (!parts.empty()) {
        const std::string part = parts.front();
        parts.pop_front();
        const bool last = parts.empty();
        if (part == "." || part == "..") {
            if (last)
                return fail(APP_REPLACE_FILE, EISDIR, given);
            if (part == "..") {
                target.m_folder.Reset(::openat(target.m_folder.m_fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (target.m_folder.m_fd < 0)
                    return fail(APP_REPLACE_FILE, errno, given);
                target.m_folderText = Join(target.m_folderText, part);
            }
            continue;
        }
        CappOpenFd entry(::openat(target.m_folder.m_fd, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (entry.m_fd < 0) {
            if (errno == ENOENT && last) {
                target.m_name = part;
                return true;
            }
            return fail(APP_REPLACE_FILE, errno, given);
        }
        struct stat status{};
        if (::fstat(entry.m_fd, &status) != 0)
            return fail(APP_REPLACE_FILE, errno, given);
        if (S_ISLNK(status.st_mode)) {
            // As many as the system follows.
            if (++links > 40)
                return fail(APP_REPLACE_FILE, ELOOP, given);
            struct stat folder{};
            if (::fstat(target.m_folder.m_fd, &folder) != 0)
                return fail(APP_REPLACE_FILE, errno, given);
            if (!MayFollow(status, folder))
                return fail(APP_REPLACE_LINK, 0, Text(Join(target.m_folderText, part)));
            char to[PATH_MAX];
            const ssize_t length = ::readlinkat(entry.m_fd, "", to, sizeof to);
            if (length <= 0 || size_t(length) >= sizeof to)
                return fail(APP_REPLACE_FILE, length < 0 ? errno : ENAMETOOLONG, given);
            const std::string next(to, size_t(length));
            // A name that ends in a slash names a folder.
            if (last && next.back() == '/')
                return fail(APP_REPLACE_FILE, EISDIR, given);
            // A relative target is read from the link's own folder.
            if (PushParts(next, parts)) {
                target.m_folderText = "/";
                target.m_folder.Reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (target.m_folder.m_fd < 0)
                    return fail(APP_REPLACE_FILE, errno, given);
            }
            if (parts.empty())
                return fail(APP_REPLACE_FILE, EISDIR, given);
            continue;
        }
        if (last) {
            if (S_ISDIR(status.st_mode))
                return fail(APP_REPLACE_FILE, EISDIR, given);
            target.m_name = part;
            target.m_exists = true;
            target.m_old = status;
            target.m_file.Reset(entry.m_fd);
            entry.m_fd = -1;
            return true;
        }
        if (!S_ISDIR(status.st_mode))
            return fail(APP_REPLACE_FILE, ENOTDIR, given);
        target.m_folder.Reset(entry.m_fd);
        entry.m_fd = -1;
        target.m_folderText = Join(target.m_folderText, part);
    }
    return fail(APP_REPLACE_FILE, EISDIR, given);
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

// A new file beside the target, under a name no one can foresee, made with
// the mode given (before the umask or the folder's default list); its name
// in name.
int MakeTemporary(const CappTarget& target, std::string& name, mode_t mode)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) {
            // Foreseeable, but the exclusive create below still holds.
            const auto mixed = uint64_t(::getpid()) * 2654435761u ^
                               uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                               uint64_t(attempt) << 40;
            for (size_t i = 0; i < sizeof random; ++i)
                random[i] = static_cast<unsigned char>(mixed >> (i * 8));
        }
        name = target.m_name + "-";
        for (unsigned char byte : random)
            name += letters[byte % (sizeof letters - 1)];
        const int descriptor =
            ::openat(target.m_folder.m_fd, name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, mode);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    errno = EEXIST;
    return -1;
}

// A name the file open on the descriptor may be read by (a list can be
// read only through a name): its own in /proc, or where the system shows
// no descriptors, its name in the target's folder.
std::string HeldName(int descriptor, const std::string& name, const CappTarget& target)
{
    const std::string held = "/proc/self/fd/" + std::to_string(descriptor);
    return ::access(held.c_str(), F_OK) == 0 ? held : Join(target.m_folderText, name);
}

// What is at the target's name now, itself; unknown when nothing is.
CappFileStamp StampAt(const CappTarget& target)
{
    struct stat status{};
    return ::fstatat(target.m_folder.m_fd, target.m_name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0
               ? CappFileStamp::Of(status)
               : CappFileStamp();
}

int OpenFolder(const CappTarget& target)
{
    if (FolderOpenHook())
        return FolderOpenHook()(FolderText(target));
    return ::openat(target.m_folder.m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Called after the rename, when the new file is already in place. A folder
// that may be written but not read, or a file system that does not flush
// folders (fsync answers EINVAL or EROFS there: some network and user-space
// ones), cannot be asked: the rename stands as it is, as databases that
// promise durable writes take it. Any other answer (EIO, no space) may have
// lost the rename.
bool FlushFolder(const CappTarget& target, CappReplaceFailure& failure)
{
    const int descriptor = OpenFolder(target);
    if (descriptor < 0) {
        if (errno == EACCES || errno == EPERM)
            return true;
        failure.Set(APP_REPLACE_DATA, errno, FolderText(target));
        return false;
    }
    const bool flushed = Flush(descriptor, true) == 0;
    const int error = errno;
    ::close(descriptor);
    if (flushed || error == EINVAL || error == EROFS)
        return true;
    failure.Set(APP_REPLACE_DATA, error, FolderText(target));
    return false;
}

// The rename asks only the folder: without this a file the user made
// read-only would be replaced all the same. A file gone meanwhile is new.
// In a folder only an entry's owner may remove from (/tmp), another user's
// file cannot be replaced: that is known before anything is written.
bool MayReplace(const CappTarget& target, CappReplaceFailure& why)
{
    if (!target.m_exists)
        return true;
    struct stat folder{};
    const uid_t user = ::geteuid();
    if (user != 0 && target.m_old.st_uid != user && ::fstat(target.m_folder.m_fd, &folder) == 0 &&
        (folder.st_mode & S_ISVTX) && folder.st_uid != user) {
        why.Set(APP_REPLACE_STICKY, EPERM, PathText(target));
        return false;
    }
    if (::faccessat(target.m_folder.m_fd, target.m_name.c_str(), W_OK, 0) == 0 || errno == ENOENT)
        return true;
    why.Set(APP_REPLACE_FILE, errno, PathText(target));
    return false;
}

// Whether the new file could be given the old one's owner and group: only
// the superuser may give a file away, and its owner only a group of its own.
bool MayKeepOwner(const struct stat& old)
{
    const uid_t user = ::geteuid();
    if (user == 0)
        return true;
    if (old.st_uid != user)
        return false;
    if (old.st_gid == ::getegid())
        return true;
    std::vector<gid_t> groups(size_t(std::max(::getgroups(0, nullptr), 0)));
    const int count = ::getgroups(int(groups.size()), groups.data());
    return count > 0 && std::find(groups.begin(), groups.begin() + count, old.st_gid) != groups.begin() + count;
}

// The whole of one file into another, from their starts, the other cut to
// its length.
bool CopyWhole(int from, int to)
{
    if (::lseek(from, 0, SEEK_SET) != 0 || ::lseek(to, 0, SEEK_SET) != 0)
        return false;
    char block[1 << 16];
    off_t copied = 0;
    for (;;) {
        const ssize_t got = ::read(from, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return ::ftruncate(to, copied) == 0;
        if (!WriteAll(to, block, size_t(got)))
            return false;
        copied += got;
    }
}

// The new content written into the old file itself, which keeps its owner,
// group, mode and access list, where a new file could not be given them.
// A copy of the old content is on the disk beside it before it is touched,
// and is put back should the write or its flush fail; it goes once the new
// content is flushed, and stays only where it could not be put back (a
// power cut meanwhile leaves it too). The new content overwrites the old
// before the file is cut to its length, so that putting the old back needs
// no more room than it had.
bool WriteInPlace(const CappTarget& target, const char* data, size_t size, CappReplaceFailure& why,
                  CappReplaceWatch* watch)
{
    const int folder = target.m_folder.m_fd;
    CappOpenFd file(::openat(folder, target.m_name.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (file.m_fd < 0) {
        why.Set(errno == EACCES ? APP_REPLACE_COPY : APP_REPLACE_FILE, errno, PathText(target));
        return false;
    }
    if (const appReplaceStep held = HoldAgainstSaves(file.m_fd, true, PathText(target))) {
        why.Set(held, EAGAIN, PathText(target));
        return false;
    }
    struct stat opened{};
    if (::fstat(file.m_fd, &opened) != 0 || opened.st_dev != target.m_old.st_dev ||
        opened.st_ino != target.m_old.st_ino) {
        // Put in its place since the walk: saved again, it is looked at anew.
        why.Set(APP_REPLACE_FILE, EAGAIN, PathText(target));
        return false;
    }
    std::string copyName;
    CappOpenFd copy(MakeTemporary(target, copyName, S_IRUSR | S_IWUSR));
    if (copy.m_fd < 0) {
        why.Set(APP_REPLACE_FOLDER, errno, FolderText(target));
        return false;
    }
    const auto dropCopy = [&] { ::unlinkat(folder, copyName.c_str(), 0); };
    if (!CopyWhole(file.m_fd, copy.m_fd) || Flush(copy.m_fd, false) != 0) {
        why.Set(APP_REPLACE_DATA, errno, FolderText(target));
        dropCopy();
        return false;
    }
    if (!FlushFolder(target, why)) {
        dropCopy();
        return false;
    }
    // Another's save while the copy was made: asked about as late as can be.
    struct stat named{};
    struct stat now{};
    if (::fstatat(folder, target.m_name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) {
        why.Set(APP_REPLACE_FILE, EAGAIN, PathText(target));
        dropCopy();
        return false;
    }
    if (watch && ::fstat(file.m_fd, &now) == 0 &&
        !watch->MayStillReplace(CappFileStamp::Of(target.m_old), CappFileStamp::Of(now))) {
        why.Set(APP_REPLACE_KEPT, 0, PathText(target));
        dropCopy();
        return false;
    }
    bool ok = ::lseek(file.m_fd, 0, SEEK_SET) == 0 && WriteAll(file.m_fd, data, size) &&
              ::ftruncate(file.m_fd, off_t(size)) == 0;
    int error = errno;
    if (ok && Flush(file.m_fd, false) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        if (CopyWhole(copy.m_fd, file.m_fd) && Flush(file.m_fd, false) == 0)
            dropCopy();
        else
            why.SetCopyLeft(Text(Join(target.m_folderText, copyName)));
        why.Set(APP_REPLACE_DATA, error, FolderText(target));
        return false;
    }
    struct stat saved{};
    if (watch && ::fstat(file.m_fd, &saved) == 0)
        watch->NoteSaved(saved);
    dropCopy();
    return true;
}

} // namespace

void appSetSaveWaitHook(std::function<bool(std::chrono::milliseconds waited)> hook)
{
    SaveWaitHook() = std::move(hook);
}

void appSetFlushHook(std::function<int(int descriptor, bool folder)> hook)
{
    FlushHook() = std::move(hook);
}

void appSetFolderOpenHook(std::function<int(const wxString& folder)> hook)
{
    FolderOpenHook() = std::move(hook);
}

bool appReplaceFile(const wxString& given, const char* data, size_t size, const CappFileAccess& whenNew,
                    CappReplaceFailure* failure, CappReplaceWatch* watch)
{
    CappReplaceFailure unasked;
    CappReplaceFailure& why = failure ? *failure : unasked;
    CappTarget target;
    if (!Walk(given, target, why))
        return false;
    if (!MayReplace(target, why))
        return false;
    // A file deleted meanwhile is simply written.
    if (watch && target.m_exists && !watch->MayReplace(target.m_old)) {
        why.Set(APP_REPLACE_KEPT, 0, PathText(target));
        return false;
    }
    // Only the superuser may give a file away: another's file keeps its
    // owner by being written itself.
    if (target.m_exists && S_ISREG(target.m_old.st_mode) && !MayKeepOwner(target.m_old))
        return WriteInPlace(target, data, size, why, watch);
    // The saved file gets the old file's access, its list read from the
    // file found (by its name where the system shows no descriptors), else
    // the one asked for, else what the system gives any file made there
    // (the folder's default list, or the umask): made so, and read back.
    const CappFileAccess old =
        target.m_exists ? CappFileAccess::Of(target.m_old, HeldName(target.m_file.m_fd, target.m_name, target))
                        : CappFileAccess();
    const bool asMade = !old.IsKnown() && !whenNew.IsKnown();
    std::string temp;
    const int descriptor = MakeTemporary(target, temp, asMade ? 0666 : 0600);
    if (descriptor < 0) {
        why.Set(APP_REPLACE_FOLDER, errno, FolderText(target));
        return false;
    }
    CappFileAccess made;
    struct stat status{};
    if (asMade && ::fstat(descriptor, &status) == 0)
        made = CappFileAccess::Of(status, HeldName(descriptor, temp, target));
    // Until it takes the old file's place, no one else may read it.
    if (asMade)
        ::fchmod(descriptor, S_IRUSR | S_IWUSR);
    bool ok = WriteAll(descriptor, data, size);
    int error = errno;
    // Without this the rename may reach the disk before the data does.
    if (ok && Flush(descriptor, false) != 0) {
        ok = false;
        error = errno;
    }
    // Only now that the new file will take the old one's place: until then
    // no one else may read it.
    if (ok && !(old.IsKnown() ? old : asMade ? made : whenNew).GiveTo(descriptor))
        why.SetListNotKept(PathText(target));
    struct stat saved{};
    if (ok && watch && ::fstat(descriptor, &saved) == 0)
        watch->NoteSaved(saved);
    if (::close(descriptor) != 0 && ok) {
        ok = false;
        error = errno;
    }
    appReplaceStep step = APP_REPLACE_DATA;
    const int folder = target.m_folder.m_fd;
    // A save writing the file there in place is waited for, and the file
    // held until it is renamed over, so that such a save does not write
    // into a file no longer at the name.
    CappOpenFd held;
    if (ok && target.m_exists)
        held.Reset(::openat(folder, target.m_name.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (held.m_fd >= 0) {
        if (const appReplaceStep wait = HoldAgainstSaves(held.m_fd, false, PathText(target))) {
            ok = false;
            error = EAGAIN;
            step = wait;
        }
    }
    // Another's save while this one was written and flushed: the window
    // left is the rename's own.
    if (ok && watch && !watch->MayStillReplace(target.m_exists ? CappFileStamp::Of(target.m_old) : CappFileStamp(),
                                               StampAt(target))) {
        ok = false;
        step = APP_REPLACE_KEPT;
    }
    // The folder took the new file: what stops the rename is the old one
    // (another user's, where only an entry's owner may remove it).
    if (ok && ::renameat(folder, temp.c_str(), folder, target.m_name.c_str()) != 0) {
        ok = false;
        error = errno;
        step = APP_REPLACE_FILE;
    }
    if (!ok) {
        ::unlinkat(folder, temp.c_str(), 0);
        why.Set(step, step == APP_REPLACE_KEPT ? 0 : error,
                step == APP_REPLACE_DATA ? FolderText(target) : PathText(target));
        return false;
    }
    return FlushFolder(target, why);
}
