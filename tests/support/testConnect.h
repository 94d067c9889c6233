#pragma once
#include "devices/box/xhwBoxLink.h"
#include "devices/manager/xhwLink.h"
#include "support/testWait.h"

#include <wx/string.h>

namespace qvtest {

// Opens the link on a port and identifies the logger behind it. An
// identification that a starved emulator answers too late is tried again, as
// the manager's connect loop does; only a logger that never answers fails.
inline bool ConnectOnPort(CxhwBox& box, int port)
{
    return WaitUntil([&] {
        xhwCloseLink(box);
        return xhwOpenLink(box, port, wxString(), nullptr) && xhwConnect(box);
    });
}

} // namespace qvtest
