#include "transport/zxSerialLock.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The process a lock file names: ten digits and a new line as most lockers
// write it, or the four bytes of the number as older ones did; 0 when it
// cannot be read.
long LockOwner(const std::string& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return 0;
    char text[64];
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0)
        return 0;
    text[got] = '\0';
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (std::isdigit(static_cast<unsigned char>(*p))) {
        char* end = nullptr;
        const long pid = std::strtol(p, &end, 10);
        return pid > 0 && pid < INT_MAX ? pid : 0;
    }
    if (got == sizeof(int32_t)) {
        int32_t pid = 0;
        std::memcpy(&pid, text, sizeof pid);
        return pid > 0 ? pid : 0;
    }
    return 0;
}

bool Lives(long pid)
{
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

} // namespace

std::vector<std::string> zxSerialLockFolders()
{
    return {"/var/lock", "/run/lock"};
}

bool zxSerialLockFileHeld(const std::string& device, const std::vector<std::string>& folders)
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
            const std::string file = folder + "/LCK.." + name;
            if (::access(file.c_str(), F_OK) != 0)
                continue;
            const long pid = LockOwner(file);
            if (pid == 0 || (pid != long(::getpid()) && Lives(pid)))
                return true;
        }
    }
    return false;
}
