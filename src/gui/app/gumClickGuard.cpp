#include "app/gumClickGuard.h"

#include "app/gumApp.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <gtk/gtk.h>
#include <wx/anybutton.h>
#include <wx/checkbox.h>
#include <wx/event.h>
#include <wx/radiobut.h>
#include <wx/toolbar.h>
#include <wx/window.h>

namespace {

// The desktop's double-click time (ms) and distance (pixels), as the
// window system counts a double click.
void DoubleClickSettings(int& time, int& distance)
{
    time = 400;
    distance = 5;
    if (GtkSettings* settings = gtk_settings_get_default())
        g_object_get(settings, "gtk-double-click-time", &time, "gtk-double-click-distance", &distance, nullptr);
}

gboolean OnToolButton(GtkWidget* widget, GdkEventButton* event, gpointer)
{
    if (event->button != 1 || !wxTheApp)
        return FALSE;
    const CgumClickGuard::Button button = event->type == GDK_BUTTON_PRESS     ? CgumClickGuard::PRESS
                                          : event->type == GDK_BUTTON_RELEASE ? CgumClickGuard::RELEASE
                                                                              : CgumClickGuard::REPEAT;
    // The tool's own button: a tool rebuilt is another.
    return wxGetApp().m_clickGuard.Drops(button, widget, false, event->time,
                                         wxPoint(int(event->x_root), int(event->y_root)));
}

// Each tool's button at or inside the widget, once.
void WatchToolItems(GtkWidget* widget)
{
    static const char kWatched[] = "quorvanti-click-guard";
    if (GTK_IS_TOOL_ITEM(widget)) {
        GtkWidget* button = gtk_bin_get_child(GTK_BIN(widget));
        if (!button || g_object_get_data(G_OBJECT(button), kWatched))
            return;
        g_object_set_data(G_OBJECT(button), kWatched, button);
        g_signal_connect(button, "button-press-event", G_CALLBACK(OnToolButton), nullptr);
        g_signal_connect(button, "button-release-event", G_CALLBACK(OnToolButton), nullptr);
        return;
    }
    if (!widget || !GTK_IS_CONTAINER(widget))
        return;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* child = children; child; child = child->next)
        WatchToolItems(GTK_WIDGET(child->data));
    g_list_free(children);
}

// The presses on windows of the toolkit's own (a message box, a file
// chooser), which the application's filter never sees: they begin a series
// as any other press, so that a hurried click on a box's Yes acts on nothing
// beneath once the box has gone. They are never dropped.
gboolean OnNativeButton(GSignalInvocationHint*, guint count, const GValue* values, gpointer data)
{
    auto* widget = count > 1 ? GTK_WIDGET(g_value_get_object(&values[0])) : nullptr;
    const auto* event = count > 1 ? static_cast<const GdkEventButton*>(g_value_get_boxed(&values[1])) : nullptr;
    if (!widget || !event || event->button != 1 || event->type != GDK_BUTTON_PRESS)
        return TRUE;
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    for (const wxWindow* window : wxTopLevelWindows)
        if (window->GetHandle() == top)
            return TRUE;
    static_cast<CgumClickGuard*>(data)->Saw(top, event->time, wxPoint(int(event->x_root), int(event->y_root)));
    return TRUE;
}

} // namespace

CgumClickGuard::~CgumClickGuard()
{
    if (m_nativeHook)
        g_signal_remove_emission_hook(g_signal_lookup("button-press-event", GTK_TYPE_WIDGET), m_nativeHook);
}

void CgumClickGuard::Saw(const void* target, unsigned long time, const wxPoint& onScreen)
{
    // Each widget the press climbs through emits it again.
    if (time == m_sawTime)
        return;
    m_beforeSaw = {m_target, m_time, m_at};
    Drops(PRESS, target, true, time, onScreen);
    m_dropping = false;
    m_sawTime = time;
}

bool CgumClickGuard::Drops(Button button, const void* target, bool keepsDoubleClick, unsigned long time,
                           const wxPoint& onScreen)
{
    // The toolkit may hand on the second press of a double click only as the
    // double click (it comes at that press's time): it is judged as the press.
    // A control that hands a press on to its parent (a list to itself whole)
    // sends the same press again, at its time and point: judged once.
    const bool samePress = button == PRESS && time != 0 && time == m_time && onScreen == m_at;
    if (button == RELEASE || samePress || (button == REPEAT && (time == m_time || time == 0))) {
        const bool dropping = m_dropping;
        if (button == RELEASE)
            m_dropping = false;
        return dropping;
    }
    // A window of ours outside our top-level windows (a popup) is seen by
    // the hook too: the filter judges its press as the press it is.
    if (time != 0 && time == m_sawTime) {
        m_target = m_beforeSaw.target;
        m_time = m_beforeSaw.time;
        m_at = m_beforeSaw.at;
    }
    // A press after one dropped whose release never came is judged afresh.
    int doubleClickMs = 0;
    int distance = 0;
    DoubleClickSettings(doubleClickMs, distance);
    // The window system's times are 32-bit milliseconds that wrap.
    const bool close = time != 0 && m_time != 0 && uint32_t(time - m_time) < uint32_t(std::max(doubleClickMs, 0))
                       && std::abs(onScreen.x - m_at.x) <= distance && std::abs(onScreen.y - m_at.y) <= distance;
    m_dropping = close && (target != m_target || !keepsDoubleClick);
    // A series is judged by the window its first press took: a third press
    // on what took that one's place is dropped as the second was.
    if (!close)
        m_target = target;
    m_time = time;
    m_at = onScreen;
    return m_dropping;
}

int CgumClickGuard::FilterMouse(wxEvent& event)
{
    if (!m_nativeHook && gdk_display_get_default())
        m_nativeHook = g_signal_add_emission_hook(g_signal_lookup("button-press-event", GTK_TYPE_WIDGET), 0,
                                                  &OnNativeButton, this, nullptr);
    const wxEventType type = event.GetEventType();
    const Button button = type == wxEVT_LEFT_DOWN ? PRESS
                          : type == wxEVT_LEFT_UP ? RELEASE
                                                  : REPEAT;
    if (button == REPEAT && type != wxEVT_LEFT_DCLICK)
        return -1;
    auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
    if (!window)
        return -1;
    auto& mouse = static_cast<wxMouseEvent&>(event);
    const bool drop = Drops(button, window, !ActsOnPress(*window), static_cast<unsigned long>(mouse.GetTimestamp()),
                            window->ClientToScreen(mouse.GetPosition()));
    return drop ? 1 : -1;
}

bool CgumClickGuard::ActsOnPress(const wxWindow& window)
{
    // The language's own casts: the toolkit's type information names no
    // class of its own for every kind of button.
    return dynamic_cast<const wxAnyButton*>(&window) || dynamic_cast<const wxCheckBox*>(&window)
           || dynamic_cast<const wxRadioButton*>(&window);
}

void CgumClickGuard::WatchTools(wxToolBar& bar)
{
    WatchToolItems(static_cast<GtkWidget*>(bar.GetHandle()));
}
