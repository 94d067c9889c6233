#pragma once
#include <string>
#include <sys/types.h>

namespace qvtest {

// An X server of this process's own with a window manager on it, so that
// nothing on the screen (focus, clipboard, pointer grabs, stacking) is shared
// with a test program running beside this one. Start points DISPLAY at it;
// the server and the manager stop with this object, or with the process
// however it ends.
class PrivateDisplay
{
public:
    PrivateDisplay() = default;
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // Whether the server and its window manager are up; error says why not.
    // The screen is 1600 × 1000 unless QV_TEST_SCREEN asks for another size
    // ("WIDTHxHEIGHT", as ScreenOfSize sets it for a child).
    bool Start(std::string& error);
    void Stop();

    // ":N", empty before Start.
    const std::string& Name() const { return m_name; }

private:
    pid_t m_server = -1;
    pid_t m_manager = -1;
    std::string m_name;
};

// Whether a window manager has announced itself on the display.
bool HasWindowManager(const std::string& display);

// Whether the test running now has a screen of the size. When it has not, it
// is run again, alone, in a child process whose display has that size, and
// the child's failure becomes its own: the caller then does nothing more.
bool ScreenOfSize(int width, int height);

} // namespace qvtest
