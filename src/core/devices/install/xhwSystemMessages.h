#pragma once
#include <wx/filename.h>

// The messages of a finished system-software installation, by its result;
// shown on the main thread when the installation has ended.
void xhwShowSystemInstalledMessage();
// The file messages say, with restarted, that the logger was given back the
// system it had (the descriptor's "no image").
void xhwShowSystemFileMissingMessage(const wxFileName& file, bool restarted = false);
void xhwShowCorruptSystemFileMessage(const wxFileName& file, bool restarted = false);
void xhwShowWrongLoggerMessage(int boxType);
void xhwShowUsbCableMessage();
void xhwShowSystemInstallFailedMessage();
