#include "transport/zxSerialLock.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex g_foldersLock;
// Never destroyed: a port may be opened as the program ends.
std::vector<std::string>& TestFolders()
{
    static auto* folders = new std::vector<std::string>;
    return *folders;
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The process a lock file names: its number in ASCII (ten characters and a
// new line as most lockers write it) or the four bytes of the number as
// older ones did; 0 when it names none. Only a regular file counts: a link
// is not followed, and a FIFO is opened without waiting for a writer.
long LockOwner(const std::string& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return 0;
    struct stat st{};
    char text[64];
    ssize_t got = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0)
        return 0;
    const char* p = text;
    const char* end = text + got;
    while (p < end && IsBlank(*p))
        ++p;
    if (p < end && *p >= '0' && *p <= '9') {
        long pid = 0;
        for (; p < end && *p >= '0' && *p <= '9'; ++p) {
            pid = pid * 10 + (*p - '0');
            if (pid >= INT_MAX)
                return 0;
        }
        while (p < end && IsBlank(*p))
            ++p;
        // A number followed by anything else is a word, not a process;
        // unless it is four bytes, whose first may be a digit's character.
        if (p == end)
            return pid;
    }
    if (got == ssize_t(sizeof(int32_t))) {
        int32_t pid = 0;
        std::memcpy(&pid, text, sizeof pid);
        return pid > 0 ? pid : 0;
    }
    return 0;
}

// A process that has ended but that its parent has not yet collected (a
// zombie) still answers kill, and holds nothing: where the system's first
// process collects no orphans, as in some containers, it stays so for good.
bool HasEnded(long pid)
{
    const std::string file = "/proc/" + std::to_string(pid) + "/stat";
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[512];
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0)
        return false;
    // "pid (name) state ...": the name may hold any character, ")" too.
    const std::string stat(text, size_t(got));
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
        return false;
    const char state = stat[close + 2];
    return state == 'Z' || state == 'X';
}

bool Lives(long pid)
{
    return (::kill(pid_t(pid), 0) == 0 || errno == EPERM) && !HasEnded(pid);
}

} // namespace

std::vector<std::string> zxSerialLockFolders()
{
    std::lock_guard<std::mutex> lock(g_foldersLock);
    if (!TestFolders().empty())
        return TestFolders();
    return {"/var/lock", "/run/lock"};
}

void zxSetSerialLockFolders(std::vector<std::string> folders)
{
    std::lock_guard<std::mutex> lock(g_foldersLock);
    TestFolders() = std::move(folders);
}

long zxSerialLockFileHolder(const std::string& device, const std::vector<std::string>& folders)
{
    std::vector<std::string> names{BaseName(device)};
    if (char* real = ::realpath(device.c_str(), nullptr)) {
        const std::string name = BaseName(real);
        std::free(real);
        if (name != names.front())
            names.push_back(name);
    }
    for (const std::string& folder : folders) {
        for (const std::string& name : names) {
            const long pid = LockOwner(folder + "/LCK.." + name);
            // As terminal programs judge a stale lock: init never holds a
            // port, and a lock naming no living process holds nothing.
            if (pid > 1 && pid != long(::getpid()) && Lives(pid))
                return pid;
        }
    }
    return 0;
}

std::string zxSerialLockFileTake(const std::string& device, const std::vector<std::string>& folders)
{
    const std::string name = "LCK.." + BaseName(device);
    const long self = long(::getpid());
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%10ld\n", self);
    for (const std::string& folder : folders) {
        const std::string file = folder + "/" + name;
        for (int tries = 0; tries < 2; ++tries) {
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd >= 0) {
                // Readable by every user, whatever this one's mask.
                const bool whole = ::fchmod(fd, 0644) == 0 && ::write(fd, text, size_t(length)) == length;
                ::close(fd);
                if (whole)
                    return file;
                ::unlink(file.c_str());
                break;
            }
            // A folder this user may not write: the next one.
            if (errno != EEXIST)
                break;
            // One left behind is stale and goes, as terminal programs take
            // it; one of a living process (another program that took the
            // port just now, or this one's for a port of the same name)
            // stays.
            const long pid = LockOwner(file);
            if (pid == self || (pid > 1 && Lives(pid)))
                return std::string();
            // Another user's, in a folder that only lets its owner remove it.
            if (::unlink(file.c_str()) != 0)
                break;
        }
    }
    return std::string();
}

void zxSerialLockFileLetGo(const std::string& file)
{
    if (!file.empty() && LockOwner(file) == long(::getpid()))
        ::unlink(file.c_str());
}

void zxProcessNames(long pid, std::string& program, std::string& user)
{
    program.clear();
    user.clear();
    const std::string folder = "/proc/" + std::to_string(pid);
    struct stat st{};
    if (pid <= 0 || ::stat(folder.c_str(), &st) != 0)
        return;
    const int fd = ::open((folder + "/comm").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char name[64];
        const ssize_t got = ::read(fd, name, sizeof name);
        ::close(fd);
        if (got > 0)
            program.assign(name, size_t(got));
        while (!program.empty() && IsBlank(program.back()))
            program.pop_back();
    }
    // The folder is the process's user's.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(st.st_uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        user = found->pw_name;
    else
        user = std::to_string(st.st_uid);
}
