#pragma once
#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/string.h>

class CxhwBox;
class CxhwUSBDeviceV;

// A logger that runs only its USB boot loader (box types 11 and 13).

// Opens the first listed boot loader (a scan when the list holds none); false,
// with the link reset, when none can be opened.
bool xhwBootLoaderOpen(CxhwBox& box, int port, const wxString& name, CxhwUSBDeviceV* devices);
// Queries the boot loader and takes its identity; false with the link closed.
bool xhwBootLoaderIdentify(CxhwBox& box, bool drain, bool slowDrain);
// The link check of an open boot loader: it serves the install request and
// the request to leave the boot loader, and no other; after either it returns
// false so that the box thread connects afresh.
bool xhwBootLoaderMonitor(CxhwBox& box, bool first, wxString& stamp, int& power, int values[6]);
// The type of the logger whose boot loader a type is (10 for 11, 12 for 13);
// any other type is its own.
int xhwGetBootLoaderApplication(int boxType);

// The firmware file of box types 10 to 13 ("Kestilon.hex" or
// "Tundrane2.hex"), the locale's copy first.
wxFileName xhwGetFirmwareFilePath(int boxType);
// Whether the logger is one whose firmware file is known before it is
// touched (box types 10 to 13) and that file is not there; file is where it
// was looked for.
bool xhwIsFirmwareFileMissing(int boxType, wxFileName& file);
// Reads the firmware file of the box type: every line a whole HEX record,
// some of them data. The descriptor takes the file's name; false with the
// result 9 (missing or unreadable) or 10 (corrupt).
bool xhwBootLoaderReadFirmware(CxhwBox& box, int boxType, wxArrayString& lines);
// Writes the lines read through the open boot loader, then resets the link.
// A file that fits none of the device's memory leaves it unerased: the boot
// loader is told to start the firmware the logger has.
bool xhwBootLoaderFlash(CxhwBox& box, const wxArrayString& lines);
// Installs the firmware file of the logger's type through its boot loader.
// When the file cannot be read, the boot loader is told to start the
// firmware the logger has ("no image") and the link is reset.
bool xhwBootLoaderInstallFirmware(CxhwBox& box);
