#include "support/guiSupport.h"

#include "support/testWait.h"

#include "app/gumApp.h"
#include "common/gumCommands.h"
#include "app/gumFrame.h"
#include "docview/gumDoc.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <ostream>
#include <vector>
#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/graphics.h>
#include <wx/print.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/window.h>
#include <wx/utils.h>
// After the toolkit's headers, which its macros would change.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

wxAppConsole* wxCreateApp();

namespace qvtest {

CgumApp& CreateApp()
{
    static bool created = false;
    if (!created) {
        created = true;
        wxApp::SetInitializerFunction(wxCreateApp);
        static int argc = 1;
        static char name[] = "quorvanti";
        static char* argv[] = {name, nullptr};
        if (!wxEntryStart(argc, argv))
            std::abort();
        std::atexit([] { wxEntryCleanup(); });
    }
    return wxGetApp();
}

namespace {

// The main loop while the test runs outside any: one of its own for the call.
class ActiveLoop
{
public:
    ActiveLoop()
    {
        if (!wxEventLoopBase::GetActive()) {
            m_loop = std::make_unique<wxEventLoop>();
            wxEventLoopBase::SetActive(m_loop.get());
        }
    }
    ~ActiveLoop()
    {
        if (m_loop)
            wxEventLoopBase::SetActive(nullptr);
    }

    // One round of the loop: queued events, what the toolkit holds, idle
    // time. Whether anything was there to handle.
    static bool Round()
    {
        bool handled = wxTheApp->HasPendingEvents();
        wxTheApp->ProcessPendingEvents();
        while (wxEventLoopBase::GetActive()->Pending()) {
            wxEventLoopBase::GetActive()->Dispatch();
            handled = true;
        }
        return wxTheApp->ProcessIdle() || handled;
    }

private:
    std::unique_ptr<wxEventLoop> m_loop;
};

// An X connection of the test's own, beside the toolkit's.
struct XConnection
{
    XConnection() : m_display(XOpenDisplay(nullptr)) {}
    ~XConnection()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Display* m_display;
};

// A key of the display's keyboard and the modifiers that pick the level
// of it that types a character.
struct KeyStroke
{
    KeyCode key = 0;
    bool shift = false;
    bool level3 = false; // held with AltGr
};

// The key symbol of the character, as keyboard maps name it (the Latin-1
// ones are the characters themselves, the Euro sign has one of its own).
KeySym SymbolOf(wxUniChar c)
{
    static void* gdk = dlopen("libgdk-3.so.0", RTLD_NOW | RTLD_NOLOAD);
    using ToKeyval = unsigned (*)(unsigned);
    static auto toKeyval = gdk ? reinterpret_cast<ToKeyval>(dlsym(gdk, "gdk_unicode_to_keyval")) : nullptr;
    if (c == '\r')
        return XK_Return;
    if (c.GetValue() < 0x100 || !toKeyval)
        return c.GetValue();
    return toKeyval(c.GetValue());
}

// The key that types the character on the display's keyboard layout, at its
// lowest level: by itself, with Shift, with AltGr (the key that gives
// ISO_Level3_Shift) or with both; false when no key of the layout types it
// so.
bool KeyOfCharacter(Display* display, wxUniChar c, KeyStroke& stroke)
{
    const KeySym symbol = SymbolOf(c);
    XkbDescPtr keyboard = XkbGetMap(display, XkbAllClientInfoMask, XkbUseCoreKbd);
    if (!keyboard)
        return false;
    const unsigned level3 = XkbKeysymToModifiers(display, XK_ISO_Level3_Shift);
    const unsigned picks[] = {0, ShiftMask, level3, level3 | ShiftMask};
    // Without such a key only Shift picks a level.
    const unsigned count = level3 && XKeysymToKeycode(display, XK_ISO_Level3_Shift) ? 4 : 2;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) {
        for (int key = keyboard->min_key_code; key <= keyboard->max_key_code && !found; ++key) {
            unsigned consumed = 0;
            KeySym typed = NoSymbol;
            if (XkbTranslateKeyCode(keyboard, KeyCode(key), picks[i], &consumed, &typed) && typed == symbol) {
                stroke = KeyStroke{KeyCode(key), (picks[i] & ShiftMask) != 0, i >= 2};
                found = true;
            }
        }
    }
    XkbFreeKeyboard(keyboard, 0, True);
    return found;
}

unsigned long TopLevelXid(wxWindow* window);

// Whether the server has its keyboard focus in the window's top-level window:
// the toolkit learns of a change of focus only later, as when a dialog closes
// and the window manager gives the focus back to the window beneath.
bool ServerFocusIn(Display* display, wxWindow* window)
{
    const Window top = TopLevelXid(window);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    while (top && focus && focus != PointerRoot && focus != top) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, focus, &root, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        focus = parent == root ? 0 : parent;
    }
    return top && focus == top;
}

// Presses or releases the key as the user does, through the server's test
// extension; whether the server was asked.
bool FakeKey(Display* display, KeyCode key, bool down)
{
    return key != 0 && XTestFakeKeyEvent(display, key, down ? True : False, CurrentTime);
}

} // namespace

void HandlePending()
{
    ActiveLoop loop;
    // Handling an event may queue others; idle handlers that always ask for
    // more idle time must not hold the test, hence the count of rounds.
    for (int round = 0; round < 100 && ActiveLoop::Round(); ++round) {
    }
}

bool PressKey(CgumApp& app, int code)
{
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = code;
    const bool taken = app.FilterEvent(key) == 1;
    HandlePending();
    return taken;
}

bool PumpUntil(const std::function<bool()>& done)
{
    wxStopWatch watch;
    ActiveLoop loop;
    while (!done()) {
        if (watch.Time() >= kWaitBoundMs)
            return done();
        ActiveLoop::Round();
        wxMilliSleep(2);
    }
    return true;
}

bool TypeKeys(wxWindow* field, const wxString& text, int modifiers)
{
    auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(field));
    // The window manager may give the window the focus late, and the toolkit
    // tells of a change of focus after it was asked for: the field has it
    // when it still has it once what was pending is handled.
    auto has = [&] { return top && top->IsActive() && wxWindow::FindFocus() == field; };
    const bool focused = PumpUntil([&] {
        if (has()) {
            HandlePending();
            if (has())
                return true;
        }
        if (top && !top->IsActive())
            top->Raise();
        field->SetFocus();
        return false;
    });
    if (!focused)
        return false;
    return TypeKeysWhereFocused(text, modifiers);
}

bool TypeKeysWhereFocused(const wxString& text, int modifiers)
{
    // Each character is one key besides its modifiers, released once its
    // character was handled; a key may move the focus (the grid opens its
    // editor), so the releases are counted wherever they go.
    class KeyUps : public wxEventFilter
    {
    public:
        int FilterEvent(wxEvent& event) override
        {
            if (event.GetEventType() == wxEVT_KEY_UP)
                m_count += !IsModifierKey(static_cast<wxKeyEvent&>(event).GetRawKeyCode());
            return Event_Skip;
        }
        size_t m_count = 0;
    } released;
    // Each key as the server's keyboard map has it, with Shift and AltGr
    // where the layout puts the character on a higher level of the key.
    XConnection x;
    if (!x.m_display)
        return false;
    if (!PumpUntil([&] {
            wxWindow* focus = wxWindow::FindFocus();
            return focus && ServerFocusIn(x.m_display, focus);
        }))
        return false;
    std::vector<KeyStroke> strokes;
    for (const wxUniChar c : text) {
        KeyStroke stroke;
        if (!KeyOfCharacter(x.m_display, c, stroke))
            return false;
        strokes.push_back(stroke);
    }
    Display* display = x.m_display;
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    const KeyCode altGr = XKeysymToKeycode(display, XK_ISO_Level3_Shift);
    std::vector<KeyCode> held;
    if (modifiers & wxMOD_CONTROL)
        held.push_back(XKeysymToKeycode(display, XK_Control_L));
    wxEvtHandler::AddFilter(&released);
    bool sent = true;
    for (const KeyStroke& stroke : strokes) {
        std::vector<KeyCode> keys = held;
        if (stroke.shift)
            keys.push_back(shift);
        if (stroke.level3)
            keys.push_back(altGr);
        for (const KeyCode key : keys)
            sent = FakeKey(display, key, true) && sent;
        sent = FakeKey(display, stroke.key, true) && FakeKey(display, stroke.key, false) && sent;
        for (auto key = keys.rbegin(); key != keys.rend(); ++key)
            sent = FakeKey(display, *key, false) && sent;
    }
    XSync(display, False);
    const bool typed = sent && PumpUntil([&] { return released.m_count >= text.length(); });
    wxEvtHandler::RemoveFilter(&released);
    return typed;
}

namespace {

// Runs the shell command, ended after the seconds; its exit status, or -1
// when it did not exit by itself.
int RunBounded(const std::string& command, int seconds)
{
    const int status = std::system(("timeout " + std::to_string(seconds) + " " + command).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool SetKeyboardLayout(const std::string& layout)
{
    return RunBounded("setxkbmap -layout '" + layout + "'", kWaitBoundMs / 1000) == 0;
}

} // namespace

ScopedKeyboardLayout::ScopedKeyboardLayout(const std::string& layout) : m_ok(SetKeyboardLayout(layout)) {}

ScopedKeyboardLayout::~ScopedKeyboardLayout() { SetKeyboardLayout("us"); }

bool IsOnDisplay(wxWindow* window)
{
    return window && IsWidgetOnDisplay(window->GetHandle());
}

namespace {

// The toolkit's double-click time, set to ms when that is not negative;
// what it was, -1 when the toolkit could not be reached.
int SwapDoubleClickTime(int ms)
{
    static void* gtk = dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_NOLOAD);
    static void* gobject = dlopen("libgobject-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!gtk || !gobject)
        return -1;
    using Settings = void* (*)();
    using Property = void (*)(void*, const char*, ...);
    static auto settings = reinterpret_cast<Settings>(dlsym(gtk, "gtk_settings_get_default"));
    static auto get = reinterpret_cast<Property>(dlsym(gobject, "g_object_get"));
    static auto set = reinterpret_cast<Property>(dlsym(gobject, "g_object_set"));
    void* object = settings ? settings() : nullptr;
    if (!object || !get || !set)
        return -1;
    int was = -1;
    get(object, "gtk-double-click-time", &was, nullptr);
    if (ms >= 0)
        set(object, "gtk-double-click-time", ms, nullptr);
    return was;
}

} // namespace

ScopedDoubleClickTime::ScopedDoubleClickTime(int ms) : m_was(SwapDoubleClickTime(ms)) {}

ScopedDoubleClickTime::~ScopedDoubleClickTime()
{
    if (m_was >= 0)
        SwapDoubleClickTime(m_was);
}

bool IsWidgetOnDisplay(void* widget)
{
    static void* gtk = dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_NOLOAD);
    static void* gdk = dlopen("libgdk-3.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!gtk || !gdk || !widget)
        return false;
    using Flag = int (*)(void*);
    using Widget = void* (*)(void*);
    static auto mapped = reinterpret_cast<Flag>(dlsym(gtk, "gtk_widget_get_mapped"));
    static auto toplevel = reinterpret_cast<Widget>(dlsym(gtk, "gtk_widget_get_toplevel"));
    static auto gdkWindow = reinterpret_cast<Widget>(dlsym(gtk, "gtk_widget_get_window"));
    static auto state = reinterpret_cast<Flag>(dlsym(gdk, "gdk_window_get_state"));
    if (!mapped || !toplevel || !gdkWindow || !state)
        return false;
    if (!mapped(widget))
        return false;
    // Withdrawn until the toolkit asks for the window, and again once the
    // server has unmapped it.
    constexpr int kWithdrawn = 1;
    void* top = gdkWindow(toplevel(widget));
    return top && !(state(top) & kWithdrawn);
}

namespace {

// The X window of the window's top-level window, or none.
unsigned long TopLevelXid(wxWindow* window)
{
    static void* gtk = dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_NOLOAD);
    static void* gdk = dlopen("libgdk-3.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!gtk || !gdk || !window)
        return 0;
    using Widget = void* (*)(void*);
    using Xid = unsigned long (*)(void*);
    static auto toplevel = reinterpret_cast<Widget>(dlsym(gtk, "gtk_widget_get_toplevel"));
    static auto gdkWindow = reinterpret_cast<Widget>(dlsym(gtk, "gtk_widget_get_window"));
    static auto xid = reinterpret_cast<Xid>(dlsym(gdk, "gdk_x11_window_get_xid"));
    if (!toplevel || !gdkWindow || !xid)
        return 0;
    void* top = gdkWindow(toplevel(window->GetHandle()));
    return top ? xid(top) : 0;
}

wxRect ServerRect(Display* display, Window window)
{
    XWindowAttributes attributes;
    Window child = 0;
    int x = 0, y = 0;
    if (!XGetWindowAttributes(display, window, &attributes)
        || !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return wxRect();
    return wxRect(x, y, attributes.width, attributes.height);
}

// A connection to the server, the window's top-level window there and where
// the server has it; the place is empty when any of them cannot be had.
struct ServerTopLevel
{
    explicit ServerTopLevel(wxWindow* window) : m_xid(TopLevelXid(window))
    {
        if (m_x.m_display && m_xid)
            m_rect = ServerRect(m_x.m_display, m_xid);
    }
    bool Found() const { return !m_rect.IsEmpty(); }

    XConnection m_x;
    Window m_xid;
    wxRect m_rect;
};

} // namespace

unsigned long ServerTopLevelWindow(wxWindow* window)
{
    return TopLevelXid(window);
}

wxRect ServerRect(wxWindow* window)
{
    return ServerTopLevel(window).m_rect;
}

namespace {

// Asks the window manager to give the window the client area, as a pager
// does for the user (the window manager moves its frame and tells the
// window, as after a drag); whether it was asked.
bool AskWindowManager(Display* display, Window window, const wxRect& client)
{
    constexpr long kStaticGravity = 10;
    constexpr long kAll = 0xf << 8;
    constexpr long kFromUser = 2 << 12;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_MOVERESIZE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = kStaticGravity | kAll | kFromUser;
    event.xclient.data.l[1] = client.x;
    event.xclient.data.l[2] = client.y;
    event.xclient.data.l[3] = client.width;
    event.xclient.data.l[4] = client.height;
    const bool sent = XSendEvent(display, DefaultRootWindow(display), False,
                                 SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
    return sent;
}

} // namespace

bool DragAsUser(wxWindow* window, const wxPoint& by, const wxSize& grow)
{
    const ServerTopLevel top(window);
    return top.Found()
        && AskWindowManager(top.m_x.m_display, top.m_xid,
                            wxRect(top.m_rect.GetPosition() + by, top.m_rect.GetSize() + grow));
}

bool SizeIgnoringMinimum(wxWindow* window, const wxSize& client)
{
    const ServerTopLevel top(window);
    if (!top.Found())
        return false;
    Display* display = top.m_x.m_display;
    const Window xid = top.m_xid;
    // The window manager here keeps to the hints, so they go: without a
    // minimum it takes a base size as one.
    XSizeHints* hints = XAllocSizeHints();
    if (!hints)
        return false;
    long supplied = 0;
    if (XGetWMNormalHints(display, xid, hints, &supplied)) {
        hints->flags &= ~(PMinSize | PBaseSize);
        XSetWMNormalHints(display, xid, hints);
    }
    XFree(hints);
    return AskWindowManager(display, xid, wxRect(top.m_rect.GetPosition(), client));
}

bool WaitForFrame(wxWindow* window)
{
    static void* gtk = dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_NOLOAD);
    static void* gdk = dlopen("libgdk-3.so.0", RTLD_NOW | RTLD_NOLOAD);
    static void* gobject = dlopen("libgobject-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!gtk || !gdk || !gobject || !IsOnDisplay(window))
        return false;
    using Widget = void* (*)(void*);
    using Request = void (*)(void*, int);
    using Connect = unsigned long (*)(void*, const char*, void (*)(void*, void*), void*, void*, int);
    using Disconnect = void (*)(void*, unsigned long);
    static auto toplevel = reinterpret_cast<Widget>(dlsym(gtk, "gtk_widget_get_toplevel"));
    static auto frameClock = reinterpret_cast<Widget>(dlsym(gtk, "gtk_widget_get_frame_clock"));
    static auto request = reinterpret_cast<Request>(dlsym(gdk, "gdk_frame_clock_request_phase"));
    static auto connect = reinterpret_cast<Connect>(dlsym(gobject, "g_signal_connect_data"));
    static auto disconnect = reinterpret_cast<Disconnect>(dlsym(gobject, "g_signal_handler_disconnect"));
    if (!toplevel || !frameClock || !request || !connect || !disconnect)
        return false;
    void* clock = frameClock(toplevel(window->GetHandle()));
    if (!clock)
        return false;
    int painted = 0;
    const unsigned long handler = connect(
        clock, "after-paint", [](void*, void* count) { ++*static_cast<int*>(count); }, &painted, nullptr, 0);
    constexpr int kLayout = 1 << 3;
    constexpr int kPaint = 1 << 4;
    constexpr int kAfterPaint = 1 << 6;
    request(clock, kLayout | kPaint | kAfterPaint);
    const bool done = PumpUntil([&painted] { return painted > 0; });
    disconnect(clock, handler);
    return done;
}

bool WaitForTicks(wxEvtHandler& owner, int ticks)
{
    int ticked = 0;
    auto count = [&ticked](wxTimerEvent& event) {
        ++ticked;
        event.Skip();
    };
    owner.Bind(wxEVT_TIMER, count);
    // Counted as a tick comes in; the owner has handled it by the end of the round.
    const bool done = PumpUntil([&] { return ticked >= ticks; });
    owner.Unbind(wxEVT_TIMER, count);
    return done;
}

namespace {

bool Deleted(wxWindow* window)
{
    return !wxPendingDelete.Member(window) && !wxTopLevelWindows.Find(window);
}

} // namespace

bool DestroyWindow(wxWindow* window)
{
    if (!window)
        return true;
    window->Destroy();
    return PumpUntil([window] { return Deleted(window); });
}

bool CloseWindow(wxWindow* window)
{
    if (!window)
        return true;
    window->Close(true);
    return PumpUntil([window] { return Deleted(window); });
}

bool CloseMainFrame(CgumApp& app)
{
    return CloseWindow(app.m_frame);
}

bool WaitForMainFrame(CgumApp& app)
{
    return PumpUntil([&app] { return app.m_frame && app.m_frame->IsMaximized() && app.m_frame->IsActive(); });
}

bool WaitForLoggerSearch(CgumApp& app)
{
    return PumpUntil([&app] {
        CgumDoc* doc = app.GetCurrentDocument();
        return doc && !doc->m_doc.m_waitingForFind;
    });
}

void PostCommandAndWait(int id, int value)
{
    // The command is handled, by whichever handler routing gives it to, once
    // the frame's queue has been emptied.
    CgumFrame* frame = wxGetApp().m_frame;
    gumPostCommand(id, value);
    PumpUntil([frame] { return wxGetApp().m_frame != frame || !wxTheApp->HasPendingEvents(); });
    HandlePending();
}

namespace {

// The window drawn by the toolkit into an image of its own, whatever covers
// it on the display.
wxImage DrawWindow(wxWindow* window)
{
    static void* gtk = dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_NOLOAD);
    static void* cairo = dlopen("libcairo.so.2", RTLD_NOW);
    if (!gtk || !cairo)
        return wxImage();
    using SurfaceCreate = void* (*)(int, int, int);
    using Create = void* (*)(void*);
    using Draw = void (*)(void*, void*);
    using Release = void (*)(void*);
    using GetData = unsigned char* (*)(void*);
    using GetStride = int (*)(void*);
    auto surfaceCreate = reinterpret_cast<SurfaceCreate>(dlsym(cairo, "cairo_image_surface_create"));
    auto create = reinterpret_cast<Create>(dlsym(cairo, "cairo_create"));
    auto destroy = reinterpret_cast<Release>(dlsym(cairo, "cairo_destroy"));
    auto flush = reinterpret_cast<Release>(dlsym(cairo, "cairo_surface_flush"));
    auto surfaceDestroy = reinterpret_cast<Release>(dlsym(cairo, "cairo_surface_destroy"));
    auto getData = reinterpret_cast<GetData>(dlsym(cairo, "cairo_image_surface_get_data"));
    auto getStride = reinterpret_cast<GetStride>(dlsym(cairo, "cairo_image_surface_get_stride"));
    auto draw = reinterpret_cast<Draw>(dlsym(gtk, "gtk_widget_draw"));
    if (!surfaceCreate || !create || !destroy || !flush || !surfaceDestroy || !getData || !getStride || !draw)
        return wxImage();
    const wxSize size = window->GetSize();
    if (size.x <= 0 || size.y <= 0)
        return wxImage();
    void* surface = surfaceCreate(0 /* ARGB32 */, size.x, size.y);
    void* context = create(surface);
    draw(window->GetHandle(), context);
    destroy(context);
    flush(surface);
    const unsigned char* data = getData(surface);
    const int stride = getStride(surface);
    wxImage image(size.x, size.y);
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            const unsigned char* p = data + y * stride + x * 4; // B, G, R, A, alpha premultiplied
            const int a = p[3];
            auto channel = [a](int c) { return a ? std::min(255, c * 255 / a) : 255; };
            image.SetRGB(x, y, channel(p[2]), channel(p[1]), channel(p[0]));
        }
    }
    surfaceDestroy(surface);
    return image;
}

// What the display shows in the rectangle, as the X server has it.
wxImage GrabDisplay(const wxRect& rect)
{
    XConnection x;
    if (!x.m_display || rect.IsEmpty())
        return wxImage();
    XImage* shot = XGetImage(x.m_display, DefaultRootWindow(x.m_display), rect.x, rect.y, rect.width, rect.height,
                             AllPlanes, ZPixmap);
    if (!shot)
        return wxImage();
    wxImage image(rect.width, rect.height);
    for (int y = 0; y < rect.height; ++y) {
        for (int x = 0; x < rect.width; ++x) {
            const unsigned long pixel = XGetPixel(shot, x, y);
            image.SetRGB(x, y, (pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff);
        }
    }
    XDestroyImage(shot);
    return image;
}

std::string SavePng(wxImage& image, const std::string& name)
{
    // A light fixture starts no application, which would add the handler.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    std::filesystem::create_directories(QV_SCREENSHOT_DIR);
    const std::string path = std::string(QV_SCREENSHOT_DIR) + "/" + name + ".png";
    if (!image.SaveFile(path, wxBITMAP_TYPE_PNG))
        return {};
    return path;
}

} // namespace

std::string SaveScreenshot(wxWindow* window, const std::string& name)
{
    if (!window)
        return {};
    // Laid out and painted as the display shows it.
    HandlePending();
    WaitForFrame(window);
    wxImage image = DrawWindow(window);
    if (!image.IsOk())
        image = GrabDisplay(window->GetScreenRect());
    return SavePng(image, name);
}

std::string SaveDisplayScreenshot(wxWindow* window, const std::string& name)
{
    if (!window)
        return {};
    HandlePending();
    WaitForFrame(window);
    wxImage image = GrabDisplay(wxRect(wxPoint(), wxGetDisplaySize()));
    return SavePng(image, name);
}

namespace {

// A printer's drawing context over a cairo context: the page's size in
// pixels at the printer's resolution, as the toolkit's printer context tells.
class PageDC : public wxDC
{
public:
    PageDC(wxGraphicsContext* context, int width, int height, int ppi)
        : wxDC(new Impl(this, width, height, ppi))
    {
        static_cast<Impl*>(GetImpl())->SetGraphicsContext(context);
    }

private:
    class Impl : public wxGCDCImpl
    {
    public:
        Impl(wxDC* owner, int width, int height, int ppi)
            : wxGCDCImpl(owner), m_width(width), m_height(height), m_ppi(ppi)
        {
        }
        void DoGetSize(int* width, int* height) const override
        {
            if (width)
                *width = m_width;
            if (height)
                *height = m_height;
        }
        wxSize GetPPI() const override { return wxSize(m_ppi, m_ppi); }

    private:
        int m_width;
        int m_height;
        int m_ppi;
    };
};

} // namespace

// Prints one page of a printout into a PDF file through cairo, as the GTK
// print operation does (the library is the one the toolkit already uses).
bool PrintToPdf(wxPrintout& printout, const std::string& path)
{
    void* cairo = dlopen("libcairo.so.2", RTLD_NOW);
    if (!cairo)
        return false;
    using SurfaceCreate = void* (*)(const char*, double, double);
    using Create = void* (*)(void*);
    using Destroy = void (*)(void*);
    auto surfaceCreate = reinterpret_cast<SurfaceCreate>(dlsym(cairo, "cairo_pdf_surface_create"));
    auto create = reinterpret_cast<Create>(dlsym(cairo, "cairo_create"));
    auto showPage = reinterpret_cast<Destroy>(dlsym(cairo, "cairo_show_page"));
    auto destroy = reinterpret_cast<Destroy>(dlsym(cairo, "cairo_destroy"));
    auto finish = reinterpret_cast<Destroy>(dlsym(cairo, "cairo_surface_finish"));
    auto surfaceDestroy = reinterpret_cast<Destroy>(dlsym(cairo, "cairo_surface_destroy"));
    if (!surfaceCreate || !create || !showPage || !destroy || !finish || !surfaceDestroy)
        return false;
    const int width = 595; // A4 in points, 72 per inch
    const int height = 842;
    void* surface = surfaceCreate(path.c_str(), width, height);
    void* context = create(surface);
    bool printed = false;
    {
        PageDC dc(wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(context), width, height, 72);
        printout.SetDC(&dc);
        printout.SetPPIScreen(96, 96);
        printout.SetPPIPrinter(72, 72);
        printout.SetPageSizePixels(width, height);
        printout.SetPageSizeMM(210, 297);
        printout.SetPaperRectPixels(wxRect(0, 0, width, height));
        printout.OnPreparePrinting();
        printout.OnBeginPrinting();
        if (printout.OnBeginDocument(1, 1)) {
            printed = printout.OnPrintPage(1);
            printout.OnEndDocument();
        }
        printout.OnEndPrinting();
        printout.SetDC(nullptr);
    }
    showPage(context);
    destroy(context);
    finish(surface);
    surfaceDestroy(surface);
    return printed;
}

int RunProgram(const std::map<std::string, std::string>& env, int timeoutSeconds)
{
    std::string command = "env";
    for (const auto& [key, value] : env)
        command += " '" + key + "=" + value + "'";
    command += " '" QV_APP_PATH "'";
    return RunBounded(command, timeoutSeconds);
}

} // namespace qvtest

void PrintTo(const wxRect& rect, std::ostream* out)
{
    *out << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
}
