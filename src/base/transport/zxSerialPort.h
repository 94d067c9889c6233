#pragma once
#include "transport/zxSerialLine.h"
#include "transport/zxThread.h"

#include <memory>
#include <string>
#include <wx/string.h>

// A byte port on a terminal device, raw at 9600 baud, 8 data bits, no parity,
// 1 stop bit. Its own thread moves bytes between the device and the two
// buffers; the logger thread writes into the one and reads from the other.
class CzxSerialPort
{
public:
    CzxSerialPort();
    virtual ~CzxSerialPort();
    CzxSerialPort(const CzxSerialPort&) = delete;
    CzxSerialPort& operator=(const CzxSerialPort&) = delete;

    // Closes the port first; an empty name means the number's default device.
    void SetPort(int port, const wxString& name);
    // False, with the device untouched, when another program holds it (its
    // lock file, its lock or its exclusive mode); while open the port holds
    // it alone, and marks it with a lock file of its own where the system
    // lets it (zxSerialLockFileTake). A device
    // this user may not open is noted (CzxRefusals).
    bool Open();
    // The buffers go with the terminal. The device gets back the settings it
    // was opened with, unless KeepSettings was called while it was open.
    void Close();
    // A logger answered on the open port: the settings stay as it needs them.
    void KeepSettings();
    bool IsOpen() const { return m_line != nullptr; }
    // Why the last Open failed, where another program held the port: the
    // process its lock file names, or kHolderUnknown for one holding its
    // lock or its exclusive mode; else 0.
    static constexpr long kHolderUnknown = -1;
    long GetHolder() const { return m_holder; }
    // The lock file that named the holder; empty where none did.
    const std::string& GetHolderLock() const { return m_holderLock; }

    // Also sets the device's own read limit in tenths of a second.
    void SetTimeout(float seconds);
    // The wait limit of Read alone. The device's own limit matters only to a
    // blocking read, which the port's thread never makes, and each change of
    // the device's settings wakes that thread for nothing.
    void SetReadTimeout(float seconds) { m_timeout = seconds; }
    float GetTimeout() const { return m_timeout; }
    // Queues the bytes for the port's thread.
    bool Write(const void* bytes, uint32_t n);
    // Exactly n bytes within the time-out, or none: what came stays queued.
    bool Read(void* buffer, uint32_t n);
    uint32_t WaitRXCount(uint32_t n, long ms);
    uint32_t GetRXCount();
    uint32_t GetTXCount();
    void Flush();
    int GetStatus() const { return -2; }

    // The path opened, or to be opened.
    wxString GetPath() const;

private:
    // Raw 8N1 at 9600 baud; false when the device refuses.
    bool ApplySettings();

    float m_timeout = 1.0f;
    long m_holder = 0;
    std::string m_holderLock;
    int m_port = 0;
    wxString m_name;
    // The lock file marking the open port, empty where none was made.
    std::string m_lockFile;
    // The open terminal, shared with the port's thread; none when closed.
    std::shared_ptr<CzxSerialLine> m_line;
    CzxThreadMgr m_threadMgr;
};

// The serial ports that the automatic logger search tries.
wxString zxSerialDefaultPortList();

// Each builder fills in its text and is true for port numbers 1 to 99.
// "ttyS" followed by the port number minus one.
bool zxSerialPortName(wxString& out, int port);
// The device of port n: "/dev/ttyS<n-1>", or, when QUORVANTI_SERIAL_PREFIX
// is set, that prefix followed by n.
bool zxSerialPortPath(wxString& out, int port);
// The serial devices bound to Bluetooth: "/dev/rfcomm<n-1>" and "rfcomm<n-1>".
bool zxRfcommPortPath(wxString& out, int port);
bool zxRfcommPortName(wxString& out, int port);
// The serial branch of the logger manager's port test: nothing to test.
int zxSerialCheckPort(int port);
