#include "transport/zxSerialLine.h"

#include "transport/zxStopWatch.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <wx/utils.h>

namespace {

// How long a close lets the device send what it still holds before the rest
// is dropped: closing a terminal with output held back may otherwise block.
constexpr long kCloseDrainMs = 200;

} // namespace

CzxSerialLine::CzxSerialLine(int fd) : m_fd(fd) {}

CzxSerialLine::~CzxSerialLine()
{
    if (m_fd < 0)
        return;
    CzxStopWatch watch;
    int held = 0;
    while (::ioctl(m_fd, TIOCOUTQ, &held) == 0 && held > 0 && watch.Time() < kCloseDrainMs)
        wxMilliSleep(1);
    // Only what is still held is dropped: a pseudo-terminal counts none, and
    // its flush would drop bytes already sent that its far side has not yet
    // taken in.
    if (held > 0)
        ::tcflush(m_fd, TCOFLUSH);
    ::close(m_fd);
}
