#include "devices/install/xhwSystemMessages.h"

#include "common/gumResCore.h"
#include "common/gumStringIds.h"
#include "transport/zxMessageBox.h"

#include <wx/intl.h>

namespace {

// The first line, then where the file should be, then what to do.
void ShowFileMessage(const wxString& first, const wxFileName& file)
{
    wxString folder = file.GetPath();
    if (folder.length() >= 40)
        folder = folder.Left(36) + "...";
    const wxString nl = zxNewLine();
    zxMessageBox(first + " \"" + file.GetFullName() + "\" " + gumGetString(STR_IN_FOLDER) + " " + folder + nl + nl
                 + gumGetString(STR_REINSTALL_PROGRAM));
}

} // namespace

void xhwShowSystemInstalledMessage()
{
    const wxString nl = zxNewLine();
    zxInfoBox(gumGetString(STR_SYSTEM_INSTALLED) + nl + nl + gumGetString(STR_SYSTEM_RESTART_LOGGER));
}

void xhwShowSystemFileMissingMessage(const wxFileName& file)
{
    ShowFileMessage(gumGetString(STR_SYSTEM_FILE_MISSING), file);
}

void xhwShowCorruptSystemFileMessage(const wxFileName& file)
{
    ShowFileMessage("Corrupt logger system file", file);
}

void xhwShowWrongLoggerMessage(int boxType)
{
    int entry = 0;
    switch (boxType) {
    case 4: entry = STR_WRONG_LOGGER_PARDOVINE; break;
    case 5: entry = STR_WRONG_LOGGER_TUNDRANE; break;
    case 6: entry = STR_WRONG_LOGGER_LUMIVASTA; break;
    case 8: entry = STR_WRONG_LOGGER_ZEMBROW; break;
    case 9: entry = STR_WRONG_LOGGER_CINDRALLY; break;
    default: return;
    }
    zxMessageBox(gumGetString(entry));
}

void xhwShowUsbCableMessage()
{
    zxMessageBox(_("Please connect the logger with a USB cable"));
}

void xhwShowSystemInstallFailedMessage()
{
    zxMessageBox(gumGetString(STR_SYSTEM_INSTALL_FAILED));
}
