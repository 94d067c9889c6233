// A copy of the program whose display goes away (a logout) takes its serial
// port's lock file with it, though the toolkit ends it at once.
#include "app/gumDisplayLost.h"
#include "emulators/emuPty.h"
#include "support/guiSupport.h"
#include "transport/zxSerialLock.h"
#include "transport/zxSerialPort.h"

#include <X11/Xlib.h>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(DisplayLost, TheSerialPortsLockGoesWithTheProgram)
{
    qvtest::CreateApp();
    CemuPty pty;
    ASSERT_TRUE(pty.IsOpen());
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qvLost" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string device = (dir / "ttyS1").string();
    ASSERT_EQ(::symlink(pty.SlavePath().c_str(), device.c_str()), 0);
    const std::string lock = (dir / "LCK..ttyS1").string();
    // As the program does once the toolkit has its display, which the test's
    // application has.
    gumRemoveLocksIfDisplayLost();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t copy = ::fork();
    ASSERT_GE(copy, 0);
    if (copy == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::signal(SIGPIPE, SIG_IGN);
        zxSetSerialLockFolders({dir.string()});
        // Left open as the copy ends.
        CzxSerialPort& port = *new CzxSerialPort;
        port.SetPort(0, device);
        Display* display = ::XOpenDisplay(nullptr);
        if (!display || !port.Open())
            ::_exit(3);
        (void)!::write(ready[1], "r", 1);
        // The display server goes away.
        ::shutdown(ConnectionNumber(display), SHUT_RDWR);
        ::XSync(display, False);
        ::_exit(4);
    }
    ::close(ready[1]);
    char byte = 0;
    const bool opened = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(copy, &status, 0), copy);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 3 && WEXITSTATUS(status) != 4) << status;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(lock)));
    std::filesystem::remove_all(dir);
}
