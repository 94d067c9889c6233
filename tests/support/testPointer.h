#pragma once
// Needs the toolkit's include folders: see tests/CMakeLists.txt.
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <vector>
#include "support/guiSupport.h"

#include <wx/gdicmn.h>

namespace qvtest {

// The left button pressed and released through the display server as a
// hurried hand does, each press a number of milliseconds after the event
// before it; counts the presses and releases that reach the program, as the
// toolkit gets them before any window. Each press is timed by the server;
// when it reaches the program, the desktop's double-click time is made as
// the click asks, from the time since the press before: just longer, so
// that the press is a double click's, or just as long, so that it is not.
class CtestPointer
{
public:
    enum Timing
    {
        // A press of its own, whatever the time before.
        ALONE,
        INSIDE,
        OUTSIDE,
    };

    CtestPointer()
        : m_press(g_signal_add_emission_hook(g_signal_lookup("button-press-event", GTK_TYPE_WIDGET), 0, &OnButton,
                                             this, nullptr)),
          m_release(g_signal_add_emission_hook(g_signal_lookup("button-release-event", GTK_TYPE_WIDGET), 0,
                                               &OnButton, this, nullptr))
    {
        g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &m_doubleClickWas, nullptr);
        gdk_display_set_double_click_time(gdk_display_get_default(), kPairsMs);
    }
    ~CtestPointer()
    {
        g_signal_remove_emission_hook(g_signal_lookup("button-press-event", GTK_TYPE_WIDGET), m_press);
        g_signal_remove_emission_hook(g_signal_lookup("button-release-event", GTK_TYPE_WIDGET), m_release);
        g_object_set(gtk_settings_get_default(), "gtk-double-click-time", m_doubleClickWas, nullptr);
    }
    CtestPointer(const CtestPointer&) = delete;
    CtestPointer& operator=(const CtestPointer&) = delete;

    void MoveTo(const wxPoint& at)
    {
        XTestFakeMotionEvent(Display(), -1, at.x, at.y, 0);
        XFlush(Display());
    }
    void Press(Timing timing, unsigned long afterMs)
    {
        m_timings.push_back(timing);
        XTestFakeButtonEvent(Display(), 1, True, afterMs);
        XFlush(Display());
    }
    void Release(unsigned long afterMs = 0)
    {
        ++m_releasesSent;
        XTestFakeButtonEvent(Display(), 1, False, afterMs);
        XFlush(Display());
    }
    // Clicks, the first alone unless they go on from those before, each next
    // press the gap after the release before.
    void Clicks(int count, Timing timing, unsigned long gapMs, bool first = true)
    {
        for (int i = 0; i < count; ++i) {
            Press(i == 0 && first ? ALONE : timing, i == 0 && first ? 0 : gapMs);
            Release(10);
        }
    }
    // Returns once the server has made every press and release sent, and
    // the program has handled them: for presses that may reach no window.
    void Handled()
    {
        XSync(Display(), False);
        HandlePending();
    }
    // Whether every press and release sent has reached the program.
    bool Arrived() const
    {
        return m_presses == int(m_timings.size()) && m_releases == m_releasesSent;
    }

    int m_presses = 0;
    int m_releases = 0;
    int m_releasesSent = 0;

private:
    static ::Display* Display() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

    static gboolean OnButton(GSignalInvocationHint*, guint count, const GValue* values, gpointer data)
    {
        auto& self = *static_cast<CtestPointer*>(data);
        const auto* event = count > 1 ? static_cast<const GdkEventButton*>(g_value_get_boxed(&values[1])) : nullptr;
        // Each widget the event climbs through emits it again.
        if (!event || event->button != 1 || (event->type == self.m_lastType && event->time == self.m_lastTime))
            return TRUE;
        self.m_lastType = event->type;
        self.m_lastTime = event->time;
        if (event->type == GDK_BUTTON_RELEASE) {
            ++self.m_releases;
        } else if (event->type == GDK_BUTTON_PRESS) {
            const size_t i = size_t(self.m_presses++);
            const Timing timing = i < self.m_timings.size() ? self.m_timings[i] : ALONE;
            const unsigned long gap = event->time - self.m_time;
            const int ms = timing == ALONE ? 1 : int(gap) + (timing == INSIDE ? 1 : 0);
            g_object_set(gtk_settings_get_default(), "gtk-double-click-time", ms, nullptr);
            // The toolkit pairs the presses it queues as a double click
            // before they reach the program: always, where the program's
            // double click is meant.
            gdk_display_set_double_click_time(gdk_display_get_default(), kPairsMs);
            self.m_time = event->time;
        }
        return TRUE;
    }

    static constexpr guint kPairsMs = 600000;

    gulong m_press;
    gulong m_release;
    int m_doubleClickWas = 400;
    std::vector<Timing> m_timings;
    unsigned long m_time = 0;
    GdkEventType m_lastType = GDK_NOTHING;
    guint32 m_lastTime = 0;
};

} // namespace qvtest
