/*
 * Opens a box's link with the protocol that suits what is attached, and later questions the logger
 * by that same protocol. Opening stores the port kind and clears the packet and command flags; the
 * checks choose the family from these and, for boot loaders, from the identity, so a link must be
 * opened before it is checked. The checks that read values share one query and differ in what a
 * failure brings: a reset, a callback and then a reset, or a close that does not reset.
 */
#include "devices/manager/xhwLink.h"

#include "devices/box/xhwBox.h"
#include "devices/box/xhwBoxLink.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/serial/xhwComDriver.h"
#include "devices/command/xhwKestilonDriver.h"
#include "devices/multi/xhwMivaDriver.h"
#include "devices/simulated/xhwSimulatedDriver.h"
#include "devices/identity/xhwUSBDeviceV.h"
#include "devices/install/xhwBootLoader.h"

namespace {

// One packet device on the bus decides for the packet family, whatever else is listed. Without
// one, a command device goes before a boot loader, and anything else is opened as serial over USB.
bool OpenUsb(CxhwBox& box, const wxString& name, CxhwUSBDeviceV* devices)
{
    CxhwUSBDeviceV own;
    CxhwUSBDeviceV& list = devices ? *devices : own;
    // A caller's list that already has entries is used as it stands; an empty one is scanned here,
    // so the caller sees the result too.
    if (list.GetCount() == 0)
        list.ScanAll();
    if (list.GetCount() == 0) {
        box.SetIdentity(CxutBoxInfo());
        own.CloseAll();
        xhwResetLink(box);
        return false;
    }
    if (list.CountPacketDevices() == 0) {
        bool ok = false;
        if (list.CountCommandDevices() > 0)
            ok = xhwKestilonOpen(box, BOX_LINK_USB, name, &list);
        else if (list.CountBootLoaders() > 0)
            ok = xhwBootLoaderOpen(box, BOX_LINK_USB, name, &list);
        else
            ok = xhwComOpen(box, BOX_LINK_USB, name, &list);
        // Closes only the scan made here. A list passed in by the caller is not touched by this
        // call.
        own.CloseAll();
        return ok;
    }
    if (!xhwMivaConnect(box, list)) {
        own.CloseAll();
        xhwResetLink(box);
        return false;
    }
    // No close is needed on this path: xhwMivaConnect has already closed the list it was given.
    return true;
}

CxutBoxInfo SimulatedIdentity()
{
    CxutBoxInfo info;
    info.m_hardware = BOX_TYPE_SIMULATED;
    info.m_firmware = 1.0f;
    info.m_maxSensors = xutGetMaxSensors(BOX_TYPE_SIMULATED);
    info.m_varnok = true;
    info.m_comIsPortSlow = false;
    info.m_comIsPortUsb = false;
    return info;
}

} // namespace

bool xhwOpenLink(CxhwBox& box, int port, const wxString& name, CxhwUSBDeviceV* devices)
{
    // Kind and name are stored before anything is opened, and both flags are cleared, so the
    // family of an earlier link cannot steer the later checks.
    box.m_linkKind = port;
    box.m_linkName = name;
    box.m_packetLink = false;
    box.m_commandLink = false;
    switch (port) {
    case BOX_LINK_USB:
        return OpenUsb(box, name, devices);
    case BOX_LINK_BTLE:
        return xhwKestilonOpen(box, BOX_LINK_BTLE, name, nullptr);
    case BOX_LINK_SIMULATED:
        // There is no port to open: the old link is closed and a fixed identity completes the
        // opening.
        xhwCloseLink(box);
        box.SetIdentity(SimulatedIdentity());
        return true;
    default:
        return xhwComOpen(box, port, name, nullptr);
    }
}

bool xhwIsLinkOpen(CxhwBox& box, bool drain, bool slowDrain)
{
    const int kind = box.m_linkKind;
    if (kind == BOX_LINK_SIMULATED)
        return true;
    // The two flagged families close the link here when the logger is silent; the serial branch at
    // the end just returns its own answer.
    if (kind == BOX_LINK_BTLE || box.m_commandLink) {
        if (xhwKestilonIdentify(box, drain, slowDrain))
            return true;
        xhwCloseLink(box);
        return false;
    }
    if (box.m_packetLink) {
        if (xhwMivaIsOpen(box))
            return true;
        xhwCloseLink(box);
        return false;
    }
    return xhwComIsOpen(box, drain, slowDrain);
}

namespace {

// One check of the logger by its family; the link is left as the check
// left it, answered or not.
bool AskLogger(CxhwBox& box, bool first)
{
    // These starting values are what gets stored where a family's check does not write them: the
    // stamp the box already had, power 103 and readings of 0.
    wxString stamp = box.m_stamp;
    int power = 103;
    int values[CxhwBox::kInputs] = {0, 0, 0, 0, 0, 0};
    const int kind = box.m_linkKind;
    const int type = box.m_info.m_hardware;
    bool ok = false;
    if (kind == BOX_LINK_BTLE) {
        ok = xhwKestilonMonitor(box, first, stamp, power, values);
    } else if (kind == BOX_LINK_SIMULATED) {
        ok = xhwSimulatedCheck(box, first, stamp, power, values);
    } else if (box.m_packetLink) {
        // The packet check reports neither stamp nor power, so the stamp is emptied and power
        // stays at 103.
        stamp.clear();
        ok = xhwMivaCheckLink(box, false, values);
    } else if (!box.m_commandLink) {
        ok = xhwComMonitor(box, first, stamp, power, values);
    } else if (kind == BOX_LINK_USB
               && (type == BOX_TYPE_KESTILON_BOOT || type == BOX_TYPE_TUNDRANE2_BOOT)) {
        // The boot loaders are the USB devices 0x0011 and 0x0021 of these types.
        ok = xhwBootLoaderMonitor(box, first, stamp, power, values);
    } else {
        ok = xhwKestilonMonitor(box, first, stamp, power, values);
    }
    // Stored after a failed check as well, and before the caller resets or closes the link.
    box.SetRawValues(values);
    box.m_power = power;
    box.m_stamp = stamp;
    return ok;
}

} // namespace

bool xhwCheckLink(CxhwBox& box, bool first)
{
    const bool ok = AskLogger(box, first);
    if (!ok)
        xhwResetLink(box);
    return ok;
}

bool xhwRecheckSensors(CxhwBox& box)
{
    // As a first check: what waits on the link from a run is drained.
    const bool ok = AskLogger(box, true);
    if (!ok)
        xhwCloseLink(box);
    return ok;
}

bool xhwConnect(CxhwBox& box)
{
    return xhwCheckLink(box, true);
}

bool xhwRecheckLink(CxhwBox& box, const std::function<void()>& lost)
{
    const bool ok = AskLogger(box, false);
    if (!ok) {
        // An empty function is allowed and skipped; the reset follows either way.
        if (lost)
            lost();
        xhwResetLink(box);
    }
    return ok;
}
