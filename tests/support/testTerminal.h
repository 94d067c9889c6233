#pragma once
// Another program on a serial port, as the tests play it: a terminal program
// that sets the line up its own way and may hold the port's lock.
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace qvtest {

// 115200 baud in line mode with echo, as a terminal program leaves a port.
inline bool SetTerminalProgramSettings(int fd)
{
    termios t;
    if (::tcgetattr(fd, &t) != 0)
        return false;
    t.c_iflag |= ICRNL | IXON;
    t.c_oflag |= OPOST | ONLCR;
    t.c_lflag |= ICANON | ECHO | ECHOE | ISIG | IEXTEN;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return ::cfsetispeed(&t, B115200) == 0 && ::cfsetospeed(&t, B115200) == 0
           && ::tcsetattr(fd, TCSANOW, &t) == 0;
}

// The settings of a terminal, as text to compare and print.
inline std::string TerminalSettings(int fd)
{
    termios t;
    if (::tcgetattr(fd, &t) != 0)
        return "unreadable";
    std::string text = "iflag " + std::to_string(t.c_iflag) + " oflag " + std::to_string(t.c_oflag) + " cflag "
                       + std::to_string(t.c_cflag) + " lflag " + std::to_string(t.c_lflag) + " speed "
                       + std::to_string(::cfgetispeed(&t)) + "/" + std::to_string(::cfgetospeed(&t)) + " cc";
    for (int i = 0; i < NCCS; ++i)
        text += " " + std::to_string(int(t.c_cc[i]));
    return text;
}

// Whether the terminal is in exclusive mode (no other open of it succeeds but
// for the superuser).
inline bool IsExclusive(int fd)
{
    int exclusive = 0;
    return ::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
}

// Another process that holds a device open under its lock (flock) while it
// lives, as a terminal program does.
class CtestPortHolder
{
public:
    explicit CtestPortHolder(const std::string& device)
    {
        int ready[2];
        int quit[2];
        if (::pipe(ready) != 0)
            return;
        if (::pipe(quit) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        m_child = ::fork();
        if (m_child == 0) {
            // Only calls safe in a child of a process with threads.
            ::close(ready[0]);
            ::close(quit[1]);
            const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            const char held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
            (void)!::write(ready[1], &held, 1);
            char byte;
            while (::read(quit[0], &byte, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(quit[0]);
        m_quit = quit[1];
        char held = 0;
        if (m_child > 0 && ::read(ready[0], &held, 1) == 1)
            m_holding = held == 1;
        ::close(ready[0]);
    }
    ~CtestPortHolder() { LetGo(); }
    CtestPortHolder(const CtestPortHolder&) = delete;
    CtestPortHolder& operator=(const CtestPortHolder&) = delete;

    bool IsHolding() const { return m_holding; }
    pid_t Pid() const { return m_child; }

    // The process closes the device and ends.
    void LetGo()
    {
        if (m_quit >= 0) {
            ::close(m_quit);
            m_quit = -1;
        }
        if (m_child > 0) {
            int status = 0;
            ::waitpid(m_child, &status, 0);
            m_child = -1;
        }
        m_holding = false;
    }

private:
    pid_t m_child = -1;
    int m_quit = -1;
    bool m_holding = false;
};

} // namespace qvtest
