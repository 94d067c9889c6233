#include "app/gumDisplayLost.h"

#include "transport/zxSerialLock.h"

#include <X11/Xlib.h>

namespace {

XIOErrorHandler g_toolkitHandler = nullptr;

int OnDisplayLost(Display* display)
{
    zxSerialLockFilesRemove();
    // The toolkit's handler ends the program as it would have.
    return g_toolkitHandler ? g_toolkitHandler(display) : 0;
}

} // namespace

void gumRemoveLocksIfDisplayLost()
{
    const XIOErrorHandler before = ::XSetIOErrorHandler(OnDisplayLost);
    if (before != OnDisplayLost)
        g_toolkitHandler = before;
}
