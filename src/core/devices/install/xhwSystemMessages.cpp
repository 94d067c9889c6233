#include "devices/install/xhwSystemMessages.h"

#include "common/gumResCore.h"
#include "common/gumStringIds.h"
#include "transport/zxMessageBox.h"

#include <wx/intl.h>

namespace {

// The first line, then where the file should be (the folder whole: it is
// where the file must be put), then what to do.
void ShowFileMessage(const wxString& first, const wxFileName& file, bool restarted)
{
    const wxString nl = zxNewLine();
    wxString text = first + " \"" + file.GetFullName() + "\" " + gumGetString(STR_IN_FOLDER) + " " + file.GetPath();
    if (restarted)
        text += nl + nl + _("The logger has been restarted with the system software it had.");
    // Reinstalling the program would not help: the files do not come with it.
    text += nl + nl
            + _("Put a good copy of the file in this folder (the logger's supplier can give you one), then try again "
                "with File > Administrator > Reload Logger's System Software.");
    zxMessageBox(text);
}

} // namespace

void xhwShowSystemInstalledMessage()
{
    const wxString nl = zxNewLine();
    zxInfoBox(gumGetString(STR_SYSTEM_INSTALLED) + nl + nl + gumGetString(STR_SYSTEM_RESTART_LOGGER));
}

void xhwShowSystemFileMissingMessage(const wxFileName& file, bool restarted)
{
    ShowFileMessage(gumGetString(STR_SYSTEM_FILE_MISSING), file, restarted);
}

void xhwShowCorruptSystemFileMessage(const wxFileName& file, bool restarted)
{
    ShowFileMessage("Corrupt logger system file", file, restarted);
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
