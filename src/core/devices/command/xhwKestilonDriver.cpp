/*
 * Drives a logger of the command family over the link held in the box, from opening and
 * identifying it to live values, streaming, names and the hand-over to the boot loader. Opening
 * gives the box a provisional identity, which a successful identify replaces with the one the
 * logger reports. The monitor step identifies first and lets that result decide which further
 * exchanges to make. USB and Bluetooth LE have their own command bytes and reply layouts, so the
 * exchanges for ids, values and names branch on the link type.
 */
#include "devices/command/xhwKestilonDriver.h"

#include "devices/box/xhwBox.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/box/xhwBoxOwner.h"
#include "devices/box/xhwBoxLink.h"
#include "devices/box/xhwStoredFileList.h"
#include "devices/identity/xhwUSBDeviceV.h"
#include "devices/install/xhwBootLoader.h"
#include "devices/identity/xhwSystemImage.h"
#include "devices/install/xhwSystemInstall.h"
#include "transport/zxBtle.h"

#include <algorithm>
#include <cctype>
#include <vector>
#include <wx/utils.h>

namespace {

// Inputs covered by one exchange: the USB reply has a group of three bytes for each, and the
// Bluetooth LE request buffers are sized from it.
constexpr int kIds = 4;

// The ASCII test has to come first, because std::isalnum is undefined for values that do not fit
// an unsigned char.
bool IsNameCharacter(wxUniChar c)
{
    return c.IsAscii() && std::isalnum(int(c.GetValue()));
}

// Tested as a byte: a byte beyond ASCII is no character of the locale.
bool IsNameByte(uint8_t b)
{
    return b < 0x80 && std::isalnum(b);
}

// A system installation goes only over a ready USB link; otherwise the
// result asks for the cable.
bool NeedsUsb(CxhwBox& box)
{
    CxutXLogger& link = box.m_xlogger;
    if (link.IsUSBLink() && link.IsReady())
        return false;
    box.m_install.m_result = SYSTEM_RESULT_NEEDS_USB;
    return true;
}

} // namespace

bool xhwKestilonNewFirmware(const CxhwBox& box)
{
    // Compared in whole hundredths, so float rounding cannot tip the result: 1.02 gives 102 and
    // counts as old, 1.03 gives 103 and counts as new.
    return xhwFirmwareHundredths(box.m_info.m_firmware) > 102;
}

bool xhwKestilonOpen(CxhwBox& box, int port, const wxString&, CxhwUSBDeviceV* devices)
{
    xhwCloseLink(box);
    box.m_linkKind = port;
    box.m_commandLink = true;
    box.m_xlogger.SetLinkKind(port);
    // Until the logger has been identified the box passes for type 10 with firmware 1.0, so a
    // version test made before then picks the older commands.
    CxutBoxInfo preset;
    preset.m_hardware = BOX_TYPE_KESTILON;
    preset.m_firmware = 1.0f;
    preset.m_maxSensors = xutGetMaxSensors(BOX_TYPE_KESTILON);
    preset.m_varnok = false;
    preset.m_comIsPortSlow = true;
    preset.m_comIsPortUsb = false;
    box.SetIdentity(preset);
    if (port == BOX_LINK_USB) {
        // The local list stands in when the caller passes none. A list that already holds command
        // devices is used as it is, without a new scan.
        CxhwUSBDeviceV own;
        CxhwUSBDeviceV& list = devices ? *devices : own;
        if (list.CountCommandDevices() == 0)
            list.ScanCommandDevices();
        CzxUSBDeviceVItem* item = list.GetCommandDevice(0);
        // The device is moved to the link before CloseAll runs on the list; in the other order the
        // list would be closed with the device still in it.
        if (!item || !box.m_xlogger.AttachUSBDevice(std::move(item->m_itemDevice))) {
            list.CloseAll();
            xhwResetLink(box);
            return false;
        }
        list.CloseAll();
    }
    if (!box.m_xlogger.Open()) {
        xhwResetLink(box);
        return false;
    }
    return true;
}

bool xhwKestilonIdentify(CxhwBox& box, bool drain, bool slowDrain)
{
    CxutXLogger& link = box.m_xlogger;
    if (!link.IsConnected() && !link.Open()) {
        xhwCloseLink(box);
        return false;
    }
    CxutBoxInfo info;
    if (link.ReadBoxInfo(info, drain, slowDrain)) {
        // The two port flags describe the link, not the logger, so they are filled in here before
        // the identity is stored.
        info.m_comIsPortSlow = link.IsWireless();
        info.m_comIsPortUsb = link.IsUSBLink();
        if (!info.m_bootstrapFlag) {
            // Results 0 and 2 let the identification go on, any other value ends it. The
            // connection is tested again so that a logger lost during the check is not reported as
            // identified. A logger with the bootstrap flag set skips both tests.
            const int clock = box.CheckClock();
            if ((clock != 0 && clock != 2) || !link.IsConnected()) {
                xhwCloseLink(box);
                return false;
            }
        }
        box.SetIdentity(info);
        return true;
    }
    // No identity came back. The stop byte goes out on a link that is still open, with -1.0 in
    // place of a version because none was read, and then the link is closed.
    if (link.IsOpen()) {
        link.SendByte(0x1B);
        link.WaitForVersion(-1.0);
    }
    xhwCloseLink(box);
    return false;
}

bool xhwKestilonStopMode(CxhwBox& box)
{
    CxutXLogger& link = box.m_xlogger;
    if (!link.IsOpen())
        return false;
    if (link.IsBtleLink()) {
        // The choice rests on the firmware stored in the box, so the identity must be the current
        // one: above 1.02 the stop byte is 0x0D, up to 1.02 it is 0x1B.
        link.SendByte(xhwKestilonNewFirmware(box) ? 0x0D : 0x1B);
        return link.WaitForVersion(box.m_info.m_firmware);
    }
    link.SendByte(0x1B);
    wxMilliSleep(40);
    const bool ok = link.WaitForVersion(box.m_info.m_firmware);
    wxMilliSleep(40);
    return ok;
}

bool xhwKestilonStopAndIdentify(CxhwBox& box)
{
    // The result of the stop is ignored; the draining identify that follows decides whether the
    // logger answers.
    xhwKestilonStopMode(box);
    return xhwKestilonIdentify(box, true, false);
}

bool xhwKestilonReadSensorIds(CxhwBox& box, CxhwSensorV& sensors)
{
    CxutXLogger& link = box.m_xlogger;
    const int n = std::min(box.GetInputCount(), kIds);
    // Both arrays start at zero and are written to every sensor below, even after a failed
    // exchange, so an input without an answer ends with id 0 and type 0.
    int codes[CxhwSensorV::kCount] = {};
    int types[CxhwSensorV::kCount] = {};
    bool ok = false;
    if (link.IsUSBLink()) {
        uint8_t reply[16];
        ok = link.SendByte(0x06) && link.Read(16, reply, 1.0);
        if (ok) {
            for (int i = 0; i < n; ++i) {
                codes[i] = reply[3 * i];
                // The type is not taken from the USB reply; the fixed 3 is also what the
                // stored-file header decoder assigns.
                types[i] = 3;
            }
        }
    } else if (link.IsBtleLink()) {
        // All requests go out in one write and the two-byte replies are read back in input order.
        // Two inputs send 04 00 04 01.
        uint8_t request[2 * kIds];
        for (int i = 0; i < n; ++i) {
            request[2 * i] = 0x04;
            request[2 * i + 1] = uint8_t(i);
        }
        ok = link.Write(2 * n, request);
        for (int i = 0; ok && i < n; ++i) {
            uint8_t reply[2];
            ok = link.Read(2, reply, 1.0);
            if (ok) {
                codes[i] = reply[0];
                types[i] = reply[1];
            }
        }
    }
    for (int i = 0; i < CxhwSensorV::kCount; ++i) {
        CxhwSensor& sensor = sensors[i];
        // The flag is set here but not cleared, so a change noted earlier survives a reading that
        // finds the same id again.
        if (sensor.m_idCode != codes[i] || sensor.m_idType != types[i])
            sensor.m_changedId = true;
        sensor.m_idCode = codes[i];
        sensor.m_idType = types[i];
    }
    return ok;
}

bool xhwKestilonReadValues(CxhwBox& box, int values[6])
{
    // Four inputs are read at most, so entries 4 and 5 stay 0. A failure part way over Bluetooth
    // LE leaves the values read before it in place.
    std::fill(values, values + 6, 0);
    CxutXLogger& link = box.m_xlogger;
    if (link.IsUSBLink()) {
        uint8_t reply[16];
        if (!link.SendByte(0x06) || !link.Read(16, reply, 1.0))
            return false;
        // Each group is the sensor id followed by the value, low byte first: 34 12 gives 0x1234,
        // or 4660.
        for (int i = 0; i < kIds; ++i)
            values[i] = reply[3 * i + 1] | reply[3 * i + 2] << 8;
        return true;
    }
    if (!link.IsBtleLink())
        return false;
    uint8_t request[3 * kIds];
    for (int i = 0; i < kIds; ++i) {
        const int calType = box.m_sensors[i].m_calType;
        request[3 * i] = 0x10;
        // A calibration type above 127 sets bit 3 beside the input number, and its low five bits
        // follow in the third byte. Type 130 on input 2 sends 10 0A 02.
        request[3 * i + 1] = uint8_t((calType > 127 ? 8 : 0) + i);
        request[3 * i + 2] = uint8_t(calType % 32);
    }
    if (!link.Write(3 * kIds, request))
        return false;
    for (int i = 0; i < kIds; ++i) {
        uint8_t reply[2];
        if (!link.Read(2, reply, 0.5))
            return false;
        // Over Bluetooth LE the high byte comes first, the reverse of the USB reply.
        values[i] = reply[0] * 256 + reply[1];
    }
    return true;
}

bool xhwKestilonMonitor(CxhwBox& box, bool first, wxString& name, int& power, int values[6])
{
    bool ok = xhwKestilonIdentify(box, first, first);
    // Taken after the identify, which refreshes these flags. Skipping leaves out the normal
    // exchanges without failing the step.
    const bool skip = box.m_info.m_bootstrapFlag || box.m_info.m_loggerBusy;
    CxhwSensorV ids;
    if (ok && !skip)
        ok = xhwKestilonReadSensorIds(box, ids);
    {
        // The lock is taken after the exchange with the logger, so a thread waiting for the mutex
        // does not wait for the link as well. The update also runs on failed and skipped steps.
        wxMutexLocker lock(box.m_sampleMutex);
        box.m_sensors.UpdateIds(ids);
    }
    if (ok && !skip) {
        // A tick of 1/3 microsecond, as the type table gives for types 10 and 12, makes 3,000,000
        // ticks per second.
        box.m_ticksPerSecond = 1000000.0 / box.GetTimingTickMicroseconds();
        int mask = 0;
        ok = box.GetTimingMask(mask);
        box.m_timingMask = mask;
    }
    box.m_timingIdentify = box.GetTimingIdentify();
    power = box.GetPower();
    if (ok && !skip)
        ok = xhwKestilonReadValues(box, values);
    if (ok && !skip) {
        // The first step switches the outputs off and ignores the result; later steps send the
        // requested outputs, and a failure there fails the step.
        if (first)
            box.SwitchOutputsOff();
        else
            ok = box.SetOutputs(box.GetRequestedOutputs(), false);
    }
    CxutBoxRequest pending;
    box.GetRequest(pending);
    switch (pending.m_code) {
    case BOX_REQUEST_SET_NAME:
        if (ok && !skip)
            box.ServeNameRequest();
        break;
    case BOX_REQUEST_SET_CLOCK:
        if (ok && !skip)
            box.ServeClockRequest();
        break;
    case BOX_REQUEST_LIST_FILES:
        if (ok && !skip)
            zxBoxFetchFileList(box);
        break;
    // Unlike the other requests this one is served in the skipped state too, so a logger already
    // in its boot loader can get a system. The step returns false whether or not the installation
    // starts.
    case BOX_REQUEST_INSTALL_SYSTEM:
        if (ok)
            xhwStartSystemInstall(box);
        return false;
    default:
        // The name is read on the first normal step, and on later ones while it is still empty. A
        // pending request takes the place of this read until a later step.
        if (ok && ((first && !skip) || name.empty())) {
            int kind = 0;
            box.ReadName(name, kind);
        }
        break;
    }
    return ok;
}

bool xhwKestilonRestartInBootLoader(CxhwBox& box)
{
    if (NeedsUsb(box))
        return false;
    CxutXLogger& link = box.m_xlogger;
    link.SendByte('F');
    // Gives the restart byte time to go out before the link is reset.
    wxMilliSleep(50);
    // The logger is leaving the bus: the device goes with the link, and the
    // boot loader comes as a new device.
    xhwResetLink(box);
    return true;
}

bool xhwKestilonInstallSystem(CxhwBox& box)
{
    if (NeedsUsb(box))
        return false;
    // Read before the logger is touched: a file that cannot be given leaves
    // the logger running its own firmware, not waiting in its boot loader.
    wxArrayString lines;
    if (!xhwBootLoaderReadFirmware(box, box.m_info.m_hardware, lines))
        return false;
    if (!xhwKestilonRestartInBootLoader(box))
        return false;
    CzxStopWatch watch;
    // The limit is tested between attempts, so one begun just before it still runs to its end. The
    // first boot loader that identifies gets the single flash attempt, and its result is final.
    while (watch.TimeInMicro().GetValue() < 5000000) {
        if (xhwBootLoaderOpen(box, BOX_LINK_USB, wxString(), nullptr)
            && xhwBootLoaderIdentify(box, false, false))
            return xhwBootLoaderFlash(box, lines);
        wxMilliSleep(100);
    }
    box.m_install.m_result = SYSTEM_RESULT_NO_ANSWER;
    return false;
}

bool xhwKestilonStartStream(CxhwBox& box, double period)
{
    const CxhwBoxOwner* manager = box.GetManager();
    // The link receives the address of the owner's clock, not a copy, and null for a box without
    // an owner.
    box.m_xlogger.SetRunClock(manager ? &manager->GetClock() : nullptr);
    return box.m_xlogger.StartStream(period);
}

bool xhwKestilonReadStream(CxhwBox& box, int* values, int& count, int max, int nextTime,
                           int step)
{
    // Cleared first so that a refused call reports no readings. The buffer size is not passed on
    // to the link, which is why a small buffer has to be refused here.
    count = 0;
    // The link hands out at most its own 20 readings a call.
    if (max < CxutXLogger::kMaxStreamReadings)
        return false;
    return box.m_xlogger.ReadStream(values, count, nextTime, step);
}

bool xhwKestilonStopStream(CxhwBox& box)
{
    box.SwitchOutputsOff();
    return box.m_xlogger.StopStream();
}

bool xhwKestilonSetOutputs(CxhwBox& box, int mask, bool force)
{
    // Neither type can switch outputs: the mask is only remembered.
    if (force || mask != box.m_run.m_lastSentOutputs)
        box.m_run.m_lastSentOutputs = mask;
    return true;
}

void xhwKestilonReadName(CxhwBox& box, wxString& text, int& kind)
{
    text.clear();
    kind = 1;
    CxutXLogger& link = box.m_xlogger;
    if (link.IsBtleLink()) {
        wxString identifier;
        CzxBtle& btle = zxGetBtle();
        // Over Bluetooth LE the name comes from the adapter's entry for the selected logger; no
        // command is sent to the logger here.
        btle.GetLogger(btle.GetSelectedIndex(), text, identifier);
        return;
    }
    uint8_t reply[63];
    if (!link.IsUSBLink() || !link.SendByte(0x38) || !link.Read(63, reply, 0.3))
        return;
    // Reading ends at the first byte that is no letter or digit, so a stored "Lab 2" comes back as
    // "Lab". A failed exchange leaves the text empty.
    for (int i = 0; i < 15 && IsNameByte(reply[i]); ++i)
        text += wxUniChar(reply[i]);
}

wxString xhwKestilonNameToSend(const wxString& text)
{
    wxString sent;
    // Looks at the first 32 characters and keeps up to 15 of them: "Lab 2-b" becomes "Lab2b".
    // Dropping the other characters lets the name survive the read-back, which stops at them.
    for (size_t i = 0; i < text.length() && i < 32 && sent.length() < 15; ++i)
        if (IsNameCharacter(text[i]))
            sent += text[i];
    return sent;
}

// Returns 0 when the name read back matches, 1 when four attempts bring no match, and 2 when the
// link is not USB, in which case nothing is sent.
int xhwKestilonWriteName(CxhwBox& box, const wxString& text, int& kind)
{
    kind = 1;
    CxutXLogger& link = box.m_xlogger;
    if (!link.IsUSBLink())
        return 2;
    const wxString sent = xhwKestilonNameToSend(text);
    std::vector<uint8_t> command;
    command.push_back(0x39);
    for (wxUniChar c : sent)
        command.push_back(uint8_t(c.GetValue()));
    // The closing zero ends the name; with the command byte and 15 characters the command is at
    // most 17 bytes long.
    command.push_back(0);
    link.Write(int(command.size()), command.data());
    // The result of the write is not used; the name read back decides. Each attempt waits 100 ms
    // first to give the logger time to store it.
    for (int attempt = 0; attempt < 4; ++attempt) {
        wxMilliSleep(100);
        wxString back;
        int backKind = 0;
        box.ReadName(back, backKind);
        if (back == sent)
            return 0;
    }
    return 1;
}
