#pragma once
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <wx/gdicmn.h>

class CgumApp;
class wxEvtHandler;
class wxPrintout;
class wxString;
class wxWindow;

namespace qvtest {

// Creates the application object and the toolkit for this process (once).
CgumApp& CreateApp();

// Handles events until the timers owned by the handler have ticked the
// number of times, each tick handled by its owner.
bool WaitForTicks(wxEvtHandler& owner, int ticks);

// Handles the events pending now and the idle time after them, waiting for
// nothing more: what an action queued has run, and nothing that is yet to come.
void HandlePending();

// Handles events until done() holds; whether it held within the tests' one
// wait bound (support/testWait.h).
bool PumpUntil(const std::function<bool()>& done);

// A key pressed in the program, as the application's filter sees it before
// any window, and what it queued handled; whether the filter took it.
bool PressKey(CgumApp& app, int code);

// Gives the field the keyboard focus (its top-level window raised as the
// window manager lets it) and types the text into it with real key presses,
// as the user does: each character with the key, and Shift or AltGr where
// needed, that types it on the display's keyboard layout, and Ctrl as well
// for a shortcut (wxMOD_CONTROL). Whether the field got the focus, the
// layout has each character and the program the release of each key, taken
// or refused. "\r" presses Return.
bool TypeKeys(wxWindow* field, const wxString& text, int modifiers = 0);
// The same into whichever window holds the keyboard focus, moving it
// nowhere: where the user's next keys go, once the server has the focus
// where the program has it.
bool TypeKeysWhereFocused(const wxString& text, int modifiers = 0);

// Gives the test's display the keyboard layout ("fr", "us") as a desktop
// does, through the X server's keyboard map, and puts back the US layout
// the display starts with at the end.
class ScopedKeyboardLayout
{
public:
    explicit ScopedKeyboardLayout(const std::string& layout);
    ~ScopedKeyboardLayout();
    ScopedKeyboardLayout(const ScopedKeyboardLayout&) = delete;
    ScopedKeyboardLayout& operator=(const ScopedKeyboardLayout&) = delete;
    bool Ok() const { return m_ok; }

private:
    bool m_ok = false;
};

// The window system's double-click time, as a desktop's settings give it,
// for the test's display; put back at the end.
class ScopedDoubleClickTime
{
public:
    explicit ScopedDoubleClickTime(int ms);
    ~ScopedDoubleClickTime();
    ScopedDoubleClickTime(const ScopedDoubleClickTime&) = delete;
    ScopedDoubleClickTime& operator=(const ScopedDoubleClickTime&) = delete;

private:
    int m_was = 400;
};

// Whether the toolkit shows the window: it has mapped it and its top-level
// window is not withdrawn. (IsShownOnScreen tells only that it and its parents
// are to be shown.) The toolkit counts a top-level window shown as soon as it
// asks the server for it, before the window manager has put it on the screen:
// WaitForFrame waits for that.
bool IsOnDisplay(wxWindow* window);
// The same for a widget of the toolkit (a GtkWidget), such as a menu's.
bool IsWidgetOnDisplay(void* widget);

// Where the X server has the window's top-level window: its client area on
// the screen, whatever the toolkit has been told so far.
wxRect ServerRect(wxWindow* window);
// The X window of the window's top-level window, 0 when it has none.
unsigned long ServerTopLevelWindow(wxWindow* window);

// Moves the window's top-level window by the offset and sizes its client area
// by the growth as the window manager does when the user drags its title bar
// or its corner; whether the window manager was asked.
bool DragAsUser(wxWindow* window, const wxPoint& by, const wxSize& grow);

// Sizes the client area of the window's top-level window as a window manager
// that ignores the minimum size the window asks for does (as tiling ones
// do): smaller than that, if need be; whether the window manager was asked.
// The toolkit's own next resize may undo it.
bool SizeIgnoringMinimum(wxWindow* window, const wxSize& client);

// Handles events until the toolkit has laid out and painted the window's
// top-level window once more (a frame of its frame clock, which a new window
// gets only once the server has mapped it); false when the window is not on
// the display.
bool WaitForFrame(wxWindow* window);

// Destroys the window and handles events until the toolkit has deleted it
// (a top-level window goes when the loop is next idle).
bool DestroyWindow(wxWindow* window);

// Closes the top-level window as its close box does and handles events
// until the toolkit has deleted it.
bool CloseWindow(wxWindow* window);

// Closes the application's main window, as at the end of a test.
bool CloseMainFrame(CgumApp& app);

// Handles events until the window manager has maximised the main window, as
// the program asks at start-up, and given it the focus: from then on the
// panels keep their sizes and the controls their look.
bool WaitForMainFrame(CgumApp& app);

// Handles events until the current document has had its first answer from
// the logger search (which builds the logger's channels), so that a test's
// own channels are not joined by them later.
bool WaitForLoggerSearch(CgumApp& app);

// Queues the command for the main frame as a worker thread would, and returns
// once the main loop has handled it.
void PostCommandAndWait(int id, int value);

// Saves what the window shows as a PNG under the build's screenshot folder;
// returns the path, or an empty text when nothing could be captured.
std::string SaveScreenshot(wxWindow* window, const std::string& name);
// The same for the whole display once the window is painted: where it is.
std::string SaveDisplayScreenshot(wxWindow* window, const std::string& name);

// Prints the printout's first page into an A4 PDF file through cairo, as the
// toolkit's print operation does; whether the page printed.
bool PrintToPdf(wxPrintout& printout, const std::string& path);

// Runs the built program with extra environment; returns its exit code.
int RunProgram(const std::map<std::string, std::string>& env, int timeoutSeconds);

} // namespace qvtest

// A rectangle as a failed check tells it.
void PrintTo(const wxRect& rect, std::ostream* out);
