/*
 * Gives the tool bars their shared behaviour: a table of tool kinds, the icon size and the rebuild
 * on a change. At a UI update StateChanged tells whether what the bar shows is out of date, and if
 * so UpdateTools fills it again. An UpdateTools such as the activity bar's clears the bar, sets
 * the bitmap size, adds kinds by number and ends with FinishTools, which realises the bar and lays
 * out the windows around it.
 */
#include "app/barBase.h"

#include "app/gumApp.h"
#include "app/gumClickGuard.h"
#include "app/gumFrame.h"
#include "app/gumWindowHelpers.h"
#include "common/gumIds.h"
#include "document/docDoc.h"

#include <algorithm>
#include <gtk/gtk.h>
#include <wx/dcclient.h>
#include <wx/image.h>

namespace {

// Callers pass a row's index to AddCommandTool, so a new kind belongs at the end: a row put in
// between would shift the numbers after it. The activity bar's 26, for example, is the AutoLog
// row.
struct ToolKind
{
    int command;
    const char* label;
    const char* tooltip;
    const char* status;
    int picture; // -1: the picture of the user level
};

// The tool kinds of the bars; a kind with no command adds nothing.
const ToolKind kKinds[] = {
    {wxID_NEW, "New", "Start a new experiment", "New file", BMP_NEW},
    {wxID_OPEN, "Open", "Open an existing data file", "Open file", BMP_OPEN},
    {ID_START, "Start", "Start logging and graphing data", "Start logging", BMP_START},
    {ID_STOP, "Stop", "Stop logging and graphing data", "Stop logging", BMP_STOP},
    {0, "", "", "", 0},
    {ID_USER_LEVEL, "Level", "Change level", "Level", -1},
    {wxID_HELP, "Help", "Display information about this program", "Help", BMP_HELP},
    {wxID_CLOSE, "Cancel", "Cancel", "Cancel", BMP_CANCEL},
    {ID_VIEW_TABLE, "Table", "Show the table", "Table", BMP_TABLE},
    {ID_VIEW_DIGITS, "Digits", "Show the digits", "Digits", BMP_DIGITS},
    {ID_INFORMATION, "Information", "Display information and statistics", "Information", BMP_INFORMATION},
    {ID_DELETE_LAST, "Delete Last", "Delete the last reading", "Delete Last", BMP_DELETE_LAST},
    {wxID_NEW, "New", "Choose a new experiment", "New", BMP_START},
    {wxID_EXIT, "Quit", "Quit the program", "Quit", BMP_STOP},
    {ID_START, "Start", "Start logging", "Start", BMP_START},
    {wxID_CLOSE, "Stop", "Stop checking the sensors", "Stop", BMP_STOP},
    {wxID_OPEN, "Open", "Open an existing data file", "Open file", BMP_OPEN},
    {ID_FETCH, "Fetch", "Fetch data from the logger", "Fetch", BMP_FETCH},
    {ID_START, "Start", "Start logging", "Start", BMP_START},
    {ID_STOP, "Stop", "Stop logging", "Stop", BMP_STOP},
    {ID_STORE, "Store", "Store current values", "Store", BMP_START},
    {ID_MARK, "Mark", "Mark current reading", "Mark", BMP_START},
    {wxID_NEW, "New", "Choose a new experiment", "New", BMP_STOP},
    {wxID_SAVE, "Save", "Save current data to a file", "Save file", BMP_SAVE},
    {wxID_PRINT, "Print", "Print current graph", "Print graph", BMP_PRINT},
    {ID_MODE_SNAPSHOT, "Snapshot", "Begin snapshot data logging", "Snapshot", BMP_SNAPSHOT},
    {ID_MODE_AUTOLOG, "AutoLog", "Begin fully automatic data logging", "AutoLog", BMP_AUTOLOG},
    {ID_MODE_SCOPE, "Oscilloscope", "Oscilloscope mode (requires analogue sensor)", "Oscilloscope", BMP_SCOPE},
    {ID_MODE_SETUP, "Set up", "Set up timing or periodic data logging", "Set up", BMP_SETUP},
};

// The toolkit's tool bar at or inside the widget; none without one.
GtkToolbar* FindGtkToolbar(GtkWidget* widget)
{
    if (!widget)
        return nullptr;
    if (GTK_IS_TOOLBAR(widget))
        return GTK_TOOLBAR(widget);
    if (!GTK_IS_CONTAINER(widget))
        return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkToolbar* found = nullptr;
    for (GList* child = children; child && !found; child = child->next)
        found = FindGtkToolbar(GTK_WIDGET(child->data));
    // Frees only the list; the widgets still belong to their container.
    g_list_free(children);
    return found;
}

int LevelPicture()
{
    switch (wxGetApp().m_options.GetUserLevel()) {
    case 2:
        return BMP_LEVEL2;
    case 3:
        return BMP_LEVEL3;
    case 4:
        return BMP_LEVEL4;
    default:
        return BMP_LEVEL1;
    }
}

} // namespace

wxBitmap barToolPicture(const wxBitmap& picture, const wxSize& size)
{
    if (picture.IsOk())
        return picture;
    // An unset size may hold 0 or -1, which no image can have, so each side is at least 1.
    wxImage empty(std::max(size.x, 1), std::max(size.y, 1));
    empty.InitAlpha();
    for (int y = 0; y < empty.GetHeight(); ++y) {
        for (int x = 0; x < empty.GetWidth(); ++x)
            empty.SetAlpha(x, y, 0);
    }
    return wxBitmap(empty);
}

CbarBase::CbarBase(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                   const wxString& name)
    : wxToolBar(parent, id, position, size, style, name)
{
    // Virtual calls in a constructor do not reach a derived class, so a derived bar saves its
    // state in its own constructor.
    CbarBase::SaveState();
}

CbarBase::~CbarBase() = default;

void CbarBase::UpdateWindowUI(long flags)
{
    // StateChanged may also record the new state, so a second call here could report no change.
    if (StateChanged())
        RebuildTools();
    wxToolBar::UpdateWindowUI(flags);
}

void CbarBase::RebuildTools()
{
    UpdateTools();
}

bool CbarBase::Realize()
{
    const bool done = wxToolBar::Realize();
    // FinishTools comes through here, so tools added by a rebuild are watched too.
    CgumClickGuard::WatchTools(*this);
    return done;
}

// An empty rectangle means that the tool was not found or has no window or layout yet.
wxRect barToolOnScreen(const wxToolBar& bar, int position)
{
    GtkToolbar* toolbar = FindGtkToolbar(static_cast<GtkWidget*>(bar.GetHandle()));
    GtkToolItem* item = toolbar && position >= 0 ? gtk_toolbar_get_nth_item(toolbar, position) : nullptr;
    GdkWindow* window = item ? gtk_widget_get_window(GTK_WIDGET(item)) : nullptr;
    if (!window)
        return wxRect();
    GtkAllocation area;
    gtk_widget_get_allocation(GTK_WIDGET(item), &area);
    // The toolkit's size before its first layout.
    if (area.width <= 1 || area.height <= 1)
        return wxRect();
    int x = 0;
    int y = 0;
    // A tool's allocation is relative to its window, so the window's origin is added: origin (100,
    // 50) and area (8, 4) give (108, 54).
    gdk_window_get_origin(window, &x, &y);
    return wxRect(x + area.x, y + area.y, area.width, area.height);
}

void CbarBase::SaveState() {}

bool CbarBase::StateChanged()
{
    return false;
}

void CbarBase::UpdateTools() {}

void CbarBase::AddCommandTool(unsigned int kind)
{
    if (kind >= sizeof kKinds / sizeof kKinds[0] || kKinds[kind].command == 0)
        return;
    const ToolKind& k = kKinds[kind];
    // The -1 must be resolved before the index is cast to size_t, where it would become a huge
    // number.
    const int picture = k.picture < 0 ? LevelPicture() : k.picture;
    const wxBitmap& bitmap = wxGetApp().m_res.m_sideBitmaps[size_t(picture)].Get(m_largeIcons);
    AddTool(k.command, wxGetTranslation(k.label), barToolPicture(bitmap, GetToolBitmapSize()), wxNullBitmap,
            wxITEM_NORMAL, wxGetTranslation(k.tooltip), wxGetTranslation(k.status));
}

void CbarBase::UpdateIfChanged(bool force)
{
    // Asked even when forced: a derived StateChanged may store what it saw, and skipping it would
    // cause a second rebuild at the next UI update.
    const bool changed = StateChanged();
    if (changed || force)
        RebuildTools();
}

void CbarBase::SetLargeIcons()
{
    // A size chosen by hand ends the automatic one: CheckIconSize then reports no change.
    m_autoIconSize = false;
    m_largeIcons = 1;
    RebuildTools();
}

void CbarBase::SetSmallIcons()
{
    m_autoIconSize = false;
    m_largeIcons = 0;
    RebuildTools();
}

bool CbarBase::UseLargeIcons() const
{
    if (wxTheApp && wxGetApp().m_frame) {
        const wxSize size = wxGetApp().m_frame->GetSize();
        // Both sides must reach the limit: 1024 by 479 gets small icons.
        return size.x >= 800 && size.y >= 480;
    }
    // Without a main frame the display's area decides.
    wxRect area;
    gumGetDisplayArea(this, area);
    return area.width >= 800 && area.height >= 480;
}

bool CbarBase::CheckIconSize()
{
    if (!m_autoIconSize)
        return false;
    const int large = UseLargeIcons() ? 1 : 0;
    if (large == m_largeIcons)
        return false;
    m_largeIcons = large;
    return true;
}

void CbarBase::FitBitmapSize(const CgumBitmapPair& pair)
{
    const wxBitmap& picture = pair.Get(m_largeIcons);
    if (picture.IsOk() && picture.GetSize() != GetToolBitmapSize())
        SetToolBitmapSize(picture.GetSize());
}

void CbarBase::FinishTools(int toolMode, int rows)
{
    CgumRes& res = wxGetApp().m_res;
    const int mode = res.SetToolMode(toolMode);
    Realize();
    // The mode holds for Realize alone; the value SetToolMode returned is set again.
    res.SetToolMode(mode);
    // With no row count each tool gets a row: 4 tools make 4 rows, and an empty bar still has 1.
    SetRows(rows > 0 ? rows : std::max(int(GetToolsCount()), 1));
    Layout();
    // The parent's own parent too: a panel that holds a bar grows or shrinks with it.
    if (wxWindow* parent = GetParent()) {
        // The cached best size goes first, or Layout could work with the size from before the
        // rebuild.
        parent->InvalidateBestSize();
        parent->Layout();
        if (parent->GetParent())
            parent->GetParent()->Layout();
    }
}

void CbarBase::PaintLikeParent()
{
    wxPaintDC dc(this);
    if (GetParent())
        dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
}

int barCurrentDocState()
{
    CdocDoc* doc = wxTheApp ? wxGetApp().GetCurrentDocDoc() : nullptr;
    // Without an application or a document the state counts as 1, the value m_state starts with in
    // the activity bar.
    return doc ? doc->m_state : 1;
}
