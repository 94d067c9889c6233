/*
 * Reports a call made off the main thread through wxOnAssert; with wxDEBUG_LEVEL at 0 it does
 * nothing.
 */
#include "common/gumMainThread.h"

#include <wx/debug.h>
#include <wx/thread.h>

void gumAssertMainThread(const char* file, int line, const char* function)
{
#if wxDEBUG_LEVEL
    if (!wxIsMainThread())
        wxOnAssert(file, line, function, "wxIsMainThread()", "called from a worker thread");
#else
    wxUnusedVar(file);
    wxUnusedVar(line);
    wxUnusedVar(function);
#endif
}
