#include "transport/zxSerialLine.h"

#include "transport/zxDeadline.h"
#include "transport/zxStopWatch.h"

#include <cerrno>
#include <chrono>
#include <sys/file.h>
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

bool CzxSerialLine::Claim()
{
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return false;
    m_claimed = true;
    m_exclusive = ::ioctl(m_fd, TIOCEXCL) == 0;
    m_saved = ::tcgetattr(m_fd, &m_found) == 0;
    return true;
}

void CzxSerialLine::NoteReceived()
{
    bool enough = false;
    {
        // Taken so that a reader between its look and its wait cannot miss it.
        std::lock_guard<std::mutex> lock(m_rxLock);
        // A reply trickles in a few bytes at a time: the reader is woken
        // once it has all it waits for, not for each part.
        enough = m_rxWanted > 0 && m_rx.GetCount() >= m_rxWanted;
    }
    if (enough)
        m_rxArrived.notify_all();
}

uint32_t CzxSerialLine::WaitRX(uint32_t n, long ms)
{
    CzxDeadline deadline(ms);
    std::unique_lock<std::mutex> lock(m_rxLock);
    for (;;) {
        const uint32_t count = m_rx.GetCount();
        const long left = count >= n ? 0 : deadline.Left();
        if (left <= 0) {
            m_rxWanted = 0;
            return count;
        }
        m_rxWanted = n;
        m_rxArrived.wait_for(lock, std::chrono::milliseconds(left));
    }
}

CzxSerialLine::~CzxSerialLine()
{
    if (m_fd < 0)
        return;
    // Another program's terminal is only closed: its output and settings are
    // its own.
    if (m_claimed) {
        CzxStopWatch watch;
        int held = 0;
        while (::ioctl(m_fd, TIOCOUTQ, &held) == 0 && held > 0 && watch.Time() < kCloseDrainMs)
            wxMilliSleep(1);
        // Only what is still held is dropped: a pseudo-terminal counts none,
        // and its flush would drop bytes already sent that its far side has
        // not yet taken in.
        if (held > 0)
            ::tcflush(m_fd, TCOFLUSH);
        if (m_saved && m_restore)
            ::tcsetattr(m_fd, TCSANOW, &m_found);
        if (m_exclusive)
            ::ioctl(m_fd, TIOCNXCL);
        ::flock(m_fd, LOCK_UN);
    }
    ::close(m_fd);
}
