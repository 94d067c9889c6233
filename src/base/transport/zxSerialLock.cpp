#include "transport/zxSerialLock.h"

#include <cerrno>
#include <atomic>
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
long LockOwner(const std::string& file, uid_t* owner = nullptr)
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
    if (owner)
        *owner = st.st_uid;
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

// The name a process runs under (its command, as the system shortens it;
// empty where the system does not tell), and its user; false where the
// process is gone, or hidden.
bool ProcessOf(long pid, std::string& program, uid_t& user)
{
    program.clear();
    const std::string folder = "/proc/" + std::to_string(pid);
    struct stat st{};
    if (pid <= 0 || ::stat(folder.c_str(), &st) != 0)
        return false;
    // The folder is the process's user's.
    user = st.st_uid;
    const int fd = ::open((folder + "/comm").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    char name[64];
    const ssize_t got = ::read(fd, name, sizeof name);
    ::close(fd);
    if (got > 0)
        program.assign(name, size_t(got));
    while (!program.empty() && IsBlank(program.back()))
        program.pop_back();
    return true;
}

// Whether a program of that name takes serial ports under lock files: this
// program, and the terminal programs.
bool TakesPorts(const std::string& program)
{
    static const char* const kTerminals[] = {"minicom", "picocom", "microcom", "tio",     "screen",
                                             "cu",      "gtkterm", "cutecom",  "moserial", "putty"};
    for (const char* terminal : kTerminals)
        if (program == terminal)
            return true;
    std::string self;
    uid_t user = 0;
    return ProcessOf(long(::getpid()), self, user) && !program.empty() && program == self;
}

// The one rule of whom a lock file is believed: the folder may be written
// by every user, so a lock counts only while the process it names lives,
// runs as the file's owner (or the file is the superuser's), and is a
// program that takes serial ports. Any other is stale: a word, a number
// nobody holds, another user's process, a kernel thread or a pupil's
// sleep, or a number reused since its holder was killed.
bool Holds(long pid, uid_t fileOwner)
{
    std::string program;
    uid_t user = 0;
    return pid > 1 && Lives(pid) && ProcessOf(pid, program, user) && (fileOwner == 0 || fileOwner == user)
           && TakesPorts(program);
}

// The lock files this process made, kept where a signal handler can remove
// them: it may neither allocate nor take a lock.
constexpr int kMaxOwnLocks = 16;
struct OwnLock
{
    std::atomic<bool> used{false};
    char path[PATH_MAX] = {};
};
OwnLock g_ownLocks[kMaxOwnLocks];

// Removes a lock file of the list while it names this process: a child
// forked with the list leaves its parent's alone. Safe in a signal handler.
void RemoveOwnLock(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return;
    char text[32];
    const ssize_t got = ::read(fd, text, sizeof text);
    ::close(fd);
    long pid = 0;
    ssize_t i = 0;
    while (i < got && IsBlank(text[i]))
        ++i;
    for (; i < got && text[i] >= '0' && text[i] <= '9' && pid < INT_MAX; ++i)
        pid = pid * 10 + (text[i] - '0');
    if (pid == long(::getpid()))
        ::unlink(path);
}

void RemoveOwnLocks()
{
    for (OwnLock& lock : g_ownLocks)
        if (lock.used.load(std::memory_order_acquire))
            RemoveOwnLock(lock.path);
}

// The signals that end the program, as a user, a logout or a crash sends
// them, with what they did before.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_before[sizeof kEndingSignals / sizeof kEndingSignals[0]];

void OnEndingSignal(int signal)
{
    const int error = errno;
    RemoveOwnLocks();
    // Then the signal does what it did before: ends the program, or reaches
    // the handler that was there.
    for (size_t i = 0; i < sizeof kEndingSignals / sizeof kEndingSignals[0]; ++i)
        if (kEndingSignals[i] == signal)
            ::sigaction(signal, &g_before[i], nullptr);
    errno = error;
    ::raise(signal);
}

// Once, before the first lock is made: its lock goes however the program
// ends that it sees. A signal the program was told to ignore stays so.
void RemoveLocksAtEnd()
{
    static std::once_flag once;
    std::call_once(once, [] {
        std::atexit(RemoveOwnLocks);
        for (size_t i = 0; i < sizeof kEndingSignals / sizeof kEndingSignals[0]; ++i) {
            struct sigaction action{};
            action.sa_handler = OnEndingSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            if (::sigaction(kEndingSignals[i], nullptr, &g_before[i]) == 0 && g_before[i].sa_handler != SIG_IGN)
                ::sigaction(kEndingSignals[i], &action, nullptr);
        }
    });
}

// The slot the file is listed in, or -1 where none is free.
int Remember(const std::string& file)
{
    if (file.size() >= PATH_MAX)
        return -1;
    static std::mutex taking;
    std::lock_guard<std::mutex> lock(taking);
    for (int i = 0; i < kMaxOwnLocks; ++i) {
        OwnLock& own = g_ownLocks[i];
        if (own.used.load(std::memory_order_relaxed))
            continue;
        std::memcpy(own.path, file.c_str(), file.size() + 1);
        own.used.store(true, std::memory_order_release);
        return i;
    }
    return -1;
}

void Forget(int slot)
{
    g_ownLocks[slot].used.store(false, std::memory_order_release);
}

// One listing of the file: a port of the same name may be open twice.
void Forget(const std::string& file)
{
    for (int i = 0; i < kMaxOwnLocks; ++i) {
        if (g_ownLocks[i].used.load(std::memory_order_acquire) && file == g_ownLocks[i].path) {
            Forget(i);
            return;
        }
    }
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

long zxSerialLockFileHolder(const std::string& device, const std::vector<std::string>& folders, std::string* file)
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
            const std::string lock = folder + "/LCK.." + name;
            uid_t owner = 0;
            const long pid = LockOwner(lock, &owner);
            if (pid != long(::getpid()) && Holds(pid, owner)) {
                if (file)
                    *file = lock;
                return pid;
            }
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
    RemoveLocksAtEnd();
    for (const std::string& folder : folders) {
        const std::string file = folder + "/" + name;
        for (int tries = 0; tries < 2; ++tries) {
            // Listed before it is made, so that no signal comes between.
            const int slot = Remember(file);
            if (slot < 0)
                return std::string();
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            const int error = errno;
            if (fd >= 0) {
                // Readable by every user, whatever this one's mask.
                const bool whole = ::fchmod(fd, 0644) == 0 && ::write(fd, text, size_t(length)) == length;
                ::close(fd);
                if (whole)
                    return file;
                Forget(slot);
                ::unlink(file.c_str());
                break;
            }
            Forget(slot);
            // A folder this user may not write: the next one.
            if (error != EEXIST)
                break;
            // A stale one goes; one that holds (another program that took
            // the port just now, or this one's for a port of the same name)
            // stays.
            uid_t owner = 0;
            const long pid = LockOwner(file, &owner);
            if (pid == self || Holds(pid, owner))
                return std::string();
            // Another user's, in a folder that only lets its owner remove it:
            // passed over.
            if (::unlink(file.c_str()) != 0)
                break;
        }
    }
    return std::string();
}

void zxSerialLockFileLetGo(const std::string& file)
{
    if (file.empty())
        return;
    Forget(file);
    if (LockOwner(file) == long(::getpid()))
        ::unlink(file.c_str());
}

void zxSerialLockFilesRemove()
{
    RemoveOwnLocks();
}

void zxProcessNames(long pid, std::string& program, std::string& user)
{
    user.clear();
    uid_t uid = 0;
    if (!ProcessOf(pid, program, uid))
        return;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        user = found->pw_name;
    else
        user = std::to_string(uid);
}
