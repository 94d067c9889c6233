#include "transport/zxSerialPort.h"

#include "transport/zxRefusals.h"
#include "transport/zxSerialLock.h"
#include "transport/zxSerialReadWriteThread.h"
#include "transport/zxStopWatch.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <wx/utils.h>

namespace {

constexpr int kThreadPriority = 100;

long TimeoutMs(float seconds)
{
    return long(std::floor(double(seconds) * 1000.0 + 0.5));
}

} // namespace

CzxSerialPort::CzxSerialPort() = default;

CzxSerialPort::~CzxSerialPort()
{
    // Owners close first; a port left open must not leave its thread behind.
    Close();
}

void CzxSerialPort::SetPort(int port, const wxString& name)
{
    Close();
    m_port = port;
    m_name = name;
}

wxString CzxSerialPort::GetPath() const
{
    if (!m_name.empty())
        return m_name;
    wxString path;
    zxSerialPortPath(path, m_port);
    return path;
}

bool CzxSerialPort::ApplySettings()
{
    const int fd = m_line->GetFd();
    termios t;
    if (::tcgetattr(fd, &t) != 0)
        return false;
    t.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                           IXOFF | IXANY);
    t.c_oflag = 0;
    t.c_cflag &= ~tcflag_t(CSIZE | CSTOPB | CREAD | PARENB | PARODD | HUPCL | CLOCAL);
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    t.c_lflag &= ~tcflag_t(ECHO | ECHOE | ECHOK | ECHONL | ISIG | ICANON | IEXTEN | TOSTOP | NOFLSH);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 10;
    if (::cfsetispeed(&t, B9600) != 0 || ::cfsetospeed(&t, B9600) != 0)
        return false;
    return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

bool CzxSerialPort::Open()
{
    Close();
    m_holder = 0;
    m_holderLock.clear();
    if (m_name.empty() && (m_port < 1 || m_port > 99))
        return false;
    const wxString path = GetPath();
    const wxCharBuffer native = path.mb_str(*wxConvCurrent);
    if (!native.data() || native.length() == 0)
        return false;
    // A port another program uses is left alone, as terminal programs leave
    // each other's: not opened when a lock file names it, closed untouched
    // when it holds the port's lock.
    if (const long holder = zxSerialLockFileHolder(native.data(), zxSerialLockFolders(), &m_holderLock)) {
        m_holder = holder;
        return false;
    }
    const int fd = ::open(native.data(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // Another program holds the port in exclusive mode (as this one
        // holds its own), having left no lock file to name it by.
        if (error == EBUSY)
            m_holder = kHolderUnknown;
        // A port this user may not open is told of, with the reason.
        CzxRefusals::Note(path, error);
        return false;
    }
    m_line = std::make_shared<CzxSerialLine>(fd);
    if (!m_line->Claim()) {
        m_holder = kHolderUnknown;
        m_line.reset();
        return false;
    }
    if (!ApplySettings()) {
        m_line.reset();
        return false;
    }
    SetTimeout(1.0f);
    if (!m_threadMgr.Start(new CzxSerialReadWriteThread(m_line), kThreadPriority)) {
        m_line.reset();
        return false;
    }
    m_threadMgr.SetState(zxTHREAD_RUN);
    // Where the system lets it, the port is marked as this program's for
    // the others, which may not see its lock or exclusive mode for whom.
    m_lockFile = zxSerialLockFileTake(native.data(), zxSerialLockFolders());
    return true;
}

void CzxSerialPort::Close()
{
    if (!m_line)
        return;
    // The thread goes first. One that a stop had to let go of keeps its share
    // of the terminal, which then closes as that thread ends.
    m_threadMgr.Stop();
    m_line.reset();
    zxSerialLockFileLetGo(m_lockFile);
    m_lockFile.clear();
}

void CzxSerialPort::KeepSettings()
{
    if (m_line)
        m_line->KeepSettings();
}

void CzxSerialPort::SetTimeout(float seconds)
{
    m_timeout = seconds;
    termios t;
    if (!m_line || ::tcgetattr(m_line->GetFd(), &t) != 0)
        return;
    // Tenths of a second, at most what the device's field holds.
    const double tenths = double(seconds) * 10.0;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = cc_t(tenths <= 0.0 ? 0 : tenths >= 255.0 ? 255 : int(tenths));
    ::tcsetattr(m_line->GetFd(), TCSANOW, &t);
}

bool CzxSerialPort::Write(const void* bytes, uint32_t n)
{
    if (!m_line || !m_line->GetTX().Put(bytes, n))
        return false;
    // The thread waits on the device until it is told of them.
    m_threadMgr.WakeThread();
    return true;
}

bool CzxSerialPort::Read(void* buffer, uint32_t n)
{
    if (!m_line)
        return false;
    m_line->WaitRX(n, TimeoutMs(m_timeout));
    return m_line->GetRX().Get(buffer, n);
}

uint32_t CzxSerialPort::WaitRXCount(uint32_t n, long ms)
{
    if (!m_line)
        return 0; // nothing comes to a closed port
    return m_line->WaitRX(n, ms);
}

uint32_t CzxSerialPort::GetRXCount()
{
    return m_line ? m_line->GetRX().GetCount() : 0;
}

uint32_t CzxSerialPort::GetTXCount()
{
    return m_line ? m_line->GetTX().GetCount() : 0;
}

void CzxSerialPort::Flush()
{
    if (!m_line)
        return;
    m_line->GetTX().Clear();
    m_line->GetRX().Clear();
    ::tcflush(m_line->GetFd(), TCIOFLUSH);
}

wxString zxSerialDefaultPortList()
{
    return "(ttyS0,ttyS1)";
}

bool zxSerialPortName(wxString& out, int port)
{
    out = wxString::Format("ttyS%d", port - 1);
    return port >= 1 && port <= 99;
}

bool zxSerialPortPath(wxString& out, int port)
{
    wxString prefix;
    if (wxGetEnv("QUORVANTI_SERIAL_PREFIX", &prefix) && !prefix.empty())
        out = wxString::Format("%s%d", prefix, port);
    else
        out = wxString::Format("/dev/ttyS%d", port - 1);
    return port >= 1 && port <= 99;
}

bool zxRfcommPortPath(wxString& out, int port)
{
    out = wxString::Format("/dev/rfcomm%d", port - 1);
    return port >= 1 && port <= 99;
}

bool zxRfcommPortName(wxString& out, int port)
{
    out = wxString::Format("rfcomm%d", port - 1);
    return port >= 1 && port <= 99;
}

int zxSerialCheckPort(int port)
{
    return 0;
}
