#pragma once
#include "transport/zxUSBDeviceBase.h"
#include "transport/zxUSBDeviceIO.h"
#include "transport/zxUSBHost.h"

#include <memory>
#include <wx/string.h>

class CzxUSBPort;

// One USB HID device of a host, found by a scan. Opened, it has an I/O thread
// that reads its input reports and hands them on whole to the owning port;
// output reports are written on the caller's thread.
class CzxUSBDevice : public CzxUSBDeviceBase
{
public:
    CzxUSBDevice();
    // Releases the device.
    ~CzxUSBDevice() override;

    int32_t GetVendorId() const override { return m_vendorId; }
    int32_t GetProductId() const override { return m_productId; }
    int32_t GetReleaseBCD() const override { return m_releaseBCD; }
    const wxString& GetPath() const { return m_path; }

    // Takes the identity of a device that the host listed; false when it has
    // no path to open it by.
    bool ReadProperties(CzxUSBHost& host, const CzxUSBHostInfo& info);

    // A device this user may not open is noted (CzxRefusals).
    bool Open();
    void Close();
    // Closes and forgets the device, as it was before it was identified.
    void Release();
    // After the device has gone away: ends the I/O thread and forgets it.
    void Reset();
    bool IsOpen() const;
    // Open and still plugged in.
    bool IsReady() const;
    // One report: the report id, then report length - 1 payload bytes.
    bool WriteReport(const uint8_t* report);

    // The port the input reports go to. Changing it waits for a report on
    // its way to the port it replaces, if any: none reaches that port after.
    void SetPort(CzxUSBPort* port);

private:
    void Forget();
    // Lets go of the opening, its I/O thread stopped or let go of.
    void DropIO();
    bool WritePaced(const uint8_t* report);

    CzxUSBHost* m_host = nullptr;
    wxString m_path;
    int32_t m_vendorId = 0;
    int32_t m_productId = 0;
    int32_t m_releaseBCD = 0;
    CzxUSBPort* m_port = nullptr;
    // The opening, none while closed. Changed only while the I/O thread is
    // stopped or let go of and no report is on its way to the port.
    std::shared_ptr<CzxUSBDeviceIO> m_io;
};
