#pragma once
#include "devices/box/xhwBoxLink.h"

#include <functional>
#include <wx/string.h>

class CxhwBox;
class CxhwUSBDeviceV;

// The link operations of the box thread: they open the link of a port kind
// with the protocol of what is attached, and check and identify the logger
// again (closing and resetting are the box's own).

// Opens the link of a port (1 to 99 serial, 100 USB, 101 the simulated
// logger, 102 Bluetooth RFCOMM, 103 Bluetooth LE); on USB the given device
// list, or a scan of the box's own.
bool xhwOpenLink(CxhwBox& box, int port, const wxString& name, CxhwUSBDeviceV* devices);
// The first check identifies the logger and its sensors; later checks refresh
// them, serve a pending request and read the current readings. A failed check
// resets the link.
bool xhwCheckLink(CxhwBox& box, bool first);
bool xhwConnect(CxhwBox& box);
// Whether the logger still answers on the open link (identifying it again,
// after draining waiting input: 0.3 s a byte when slow, else 0.02 s). Each
// link family answers its own way.
bool xhwIsLinkOpen(CxhwBox& box, bool drain, bool slowDrain);
// A later check, as the monitor makes it: where the logger does not answer,
// lost runs before the reset publishes the empty description.
bool xhwRecheckLink(CxhwBox& box, const std::function<void()>& lost = {});
// The link checked as the search does, then the sensors read again; a
// failure closes the link and keeps the identity.
bool xhwRecheckSensors(CxhwBox& box);
