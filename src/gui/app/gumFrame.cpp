/*
 * Turns keys, menu choices and posted commands into actions of the main window, and keeps its tool
 * bar, content and title in step with the options. FilterKey matches a key against a table and
 * posts a command id, which the event table then hands to a handler. UpdateWindowUI has the
 * current state compared with the last one seen, and UpdateLayout does its work only on a
 * difference or when forced. The handlers share the options, boxes and current document held by
 * the application object, so those must exist before the frame is built.
 */
#include "app/gumFrame.h"

#include "document/appOptions.h"
#include "app/barActivity.h"
#include "app/barHelp.h"
#include "app/barSide.h"
#include "app/barTool.h"
#include "app/gudOptions.h"
#include "app/gumApp.h"
#include "common/gumCommands.h"
#include "app/gumDocManager.h"
#include "common/gumIds.h"
#include "app/gumWin.h"
#include "app/gumWindowHelpers.h"
#include "dialogs/gudAbout.h"
#include "dialogs/gudTechnicalSupport.h"
#include "docview/gumDoc.h"
#include "transport/zxMessageBox.h"
#include "views/guvBoxesPanel.h"
#include "views/guvTableWin.h"

#include <algorithm>
#include <memory>
#include <vector>
#include <wx/accel.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/textentry.h>

// A range entry covers every id between its two ends, so the numeric order of the ids decides what
// it catches: an id moved or inserted in a range gains or loses the handler.
wxBEGIN_EVENT_TABLE(CgumFrame, wxDocParentFrame)
    EVT_MENU(ID_USER_LEVEL, CgumFrame::OnCycleUserLevel)
    EVT_MENU(wxID_EXIT, CgumFrame::OnExit)
    EVT_UPDATE_UI(wxID_EXIT, CgumFrame::OnUnchangedUI)
    EVT_MENU(wxID_HELP, CgumFrame::OnHelpContents)
    EVT_UPDATE_UI(wxID_HELP, CgumFrame::OnUnchangedUI)
    EVT_MENU(ID_HELP_INTRO, CgumFrame::OnHelpIntroduction)
    EVT_UPDATE_UI(ID_HELP_INTRO, CgumFrame::OnUnchangedUI)
    EVT_MENU(ID_WEB_SITE, CgumFrame::OnWebSite)
    EVT_UPDATE_UI(ID_WEB_SITE, CgumFrame::OnUnchangedUI)
    EVT_MENU(ID_TECHNICAL_SUPPORT, CgumFrame::OnTechnicalSupport)
    EVT_UPDATE_UI(ID_TECHNICAL_SUPPORT, CgumFrame::OnUnchangedUI)
    EVT_MENU(wxID_ABOUT, CgumFrame::OnAbout)
    EVT_UPDATE_UI(wxID_ABOUT, CgumFrame::OnUnchangedUI)
    EVT_MENU(ID_ADMIN_SETTINGS, CgumFrame::OnAdminSettings)
    EVT_UPDATE_UI(ID_ADMIN_SETTINGS, CgumFrame::OnUnchangedUI)
    EVT_MENU(ID_VIEW_TOOLBAR, CgumFrame::OnToggleToolBar)
    EVT_UPDATE_UI(ID_VIEW_TOOLBAR, CgumFrame::OnUpdateToolBar)
    EVT_UPDATE_UI(ID_TOOL_OPTIONS, CgumFrame::OnUpdateOptions)
    EVT_MENU(ID_TOOL_OPTIONS, CgumFrame::OnOptions)
    EVT_SIZE(CgumFrame::OnSize)
    EVT_MENU(ID_EVT_BT_DATA, CgumFrame::OnRunBluetoothRequest)
    EVT_MENU(ID_EVT_BUTTON_CLICK, CgumFrame::OnDeviceButtonClick)
    EVT_MENU(ID_EVT_BUTTON_LONG, CgumFrame::OnDeviceButtonHold)
    EVT_MENU(ID_EVT_BUTTON_PRESS, CgumFrame::OnDeviceButtonPress)
    EVT_MENU(ID_BARS_FLAG_ON, CgumFrame::OnLargeTools)
    EVT_MENU(ID_BARS_FLAG_OFF, CgumFrame::OnSmallTools)
    EVT_UPDATE_UI_RANGE(ID_BARS_FLAG_ON, ID_BARS_FLAG_OFF, CgumFrame::OnDisableUI)
    // The document's commands, inert while no document answers them.
    EVT_UPDATE_UI_RANGE(ID_SET_CLOCK, ID_RELOAD_SYSTEM, CgumFrame::OnDisableUI)
    EVT_UPDATE_UI(ID_FETCH, CgumFrame::OnDisableUI)
    EVT_UPDATE_UI_RANGE(ID_COPY_GRAPH, ID_VIEW_TIME_AND_DATE, CgumFrame::OnDisableUI)
    EVT_UPDATE_UI_RANGE(ID_ANNOTATE, ID_EXPORT_TEMPLATE, CgumFrame::OnDisableUI)
    EVT_UPDATE_UI_RANGE(ID_DELETE_ALL, ID_INFORMATION, CgumFrame::OnDisableUI)
    EVT_UPDATE_UI_RANGE(ID_GRAPH_FONT, ID_BEST_FIT, CgumFrame::OnDisableUI)
    EVT_UPDATE_UI_RANGE(ID_TABLE_OPTIONS, ID_TOOL_AREA, CgumFrame::OnDisableUI)
    EVT_UPDATE_UI_RANGE(ID_MODE_SNAPSHOT, ID_MODE_SETUP, CgumFrame::OnDisableUI)
    EVT_UPDATE_UI_RANGE(ID_THEME_STANDARD, ID_THEME_HIGH_CONTRAST, CgumFrame::OnDisableUI)
wxEND_EVENT_TABLE()

namespace {

// With no document open the state counts as 1, which is also the initial value of m_state.
int CurrentState()
{
    CdocDoc* doc = wxGetApp().GetCurrentDocDoc();
    return doc ? doc->m_state : 1;
}

// One unmodified key, the command it gives and the feature that must be allowed for it.
struct PlainKey
{
    int code;
    int command;
    int feature; // -1: not gated
};

// Codes are compared exactly, so letters must stand here in upper case. Several keys may give one
// command, as '+', '=' and 'A' do for ID_AUTO_ZOOM, but each code appears once.
const PlainKey kPlainKeys[] = {
    {'+', ID_AUTO_ZOOM, -1},          {'=', ID_AUTO_ZOOM, -1},         {'A', ID_AUTO_ZOOM, -1},
    {'-', ID_DEFAULT_ZOOM, -1},       {'D', ID_DEFAULT_ZOOM, -1},      {'G', ID_GRAPH_GRID, FEATURE_GRAPH_GRID},
    {'H', ID_GRAPH_HEAVY, FEATURE_GRAPH_HEAVY}, {'I', ID_INFORMATION, FEATURE_INFORMATION},
    {'L', ID_START, -1},              {'M', ID_MARK, FEATURE_MARK},    {'N', ID_NOTES, FEATURE_NOTES},
    {'O', ID_START_OVERLAY, -1},      {'P', ID_STOP, -1},              {'R', ID_RESTART, -1},
    {'S', ID_STORE, -1},              {'T', ID_VIEW_TABLE, FEATURE_VIEW_TABLE},
};

bool AnyDialogShown()
{
    for (const wxWindow* window : wxTopLevelWindows) {
        // A modeless dialog counts as much as a modal one; a hidden one does not.
        if (dynamic_cast<const wxDialog*>(window) && window->IsShown())
            return true;
    }
    return false;
}

// Whether the key is another window's to handle: a text field's, another
// top-level window's, or anything's while a dialog is shown or the frame is
// not the active window. The window the key came to is asked as well as the
// focus, which the toolkit may leave unnamed or stale after a pop-up menu.
bool KeyIsElsewhere(const wxKeyEvent& event, wxTopLevelWindow& frame)
{
    if (AnyDialogShown() || !frame.IsActive())
        return true;
    // Either window may be null and is then passed over. If both are, the key stays with the
    // frame.
    for (wxWindow* window : {wxDynamicCast(event.GetEventObject(), wxWindow), wxWindow::FindFocus()}) {
        if (window && (dynamic_cast<wxTextEntry*>(window) || wxGetTopLevelParent(window) != &frame))
            return true;
    }
    return false;
}

// Whether the key begins the edit of the cell chosen in the table while it
// holds the focus: a number typed on a table cell is the cell's, its sign
// too, although the grid is no text field. The table says which keys begin
// one. The focus is asked as well as the window the key came to: the
// toolkit hands a key the grid leaves to the grid's parents too.
bool KeyBeginsCellEdit(wxKeyEvent& event)
{
    for (wxWindow* window : {wxDynamicCast(event.GetEventObject(), wxWindow), wxWindow::FindFocus()}) {
        auto* grid = dynamic_cast<CguvTableWin*>(window);
        // The focus may sit on a child of the table rather than the table itself, so the direct
        // parent is tried too, one level up and no further.
        if (!grid && window)
            grid = dynamic_cast<CguvTableWin*>(window->GetParent());
        // Without this a '-' meant for a cell would be looked up in kPlainKeys and give
        // ID_DEFAULT_ZOOM.
        if (grid && grid->KeyBeginsEdit(event))
            return true;
    }
    return false;
}

} // namespace

CgumFrame::CgumFrame(CgumDocManager* manager, wxFrame* parent, wxWindowID id, const wxString& title,
                     const wxPoint& position, const wxSize& size, long style)
    : wxDocParentFrame(manager, parent, id, title, position, size, style, "frame")
{
    // Nothing handles erasing: the theme's background is drawn without the
    // drawing context an erase event would need at every paint.
    SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    SetIcon(wxGetApp().m_res.m_icons[ICON_APP]);
    CreateMenuBar();
    CreateToolBar();
    // Kept hidden until the forced UpdateLayout at the end of the constructor shows it if the
    // option says so.
    if (m_toolBar)
        m_toolBar->Hide();
    m_content = new CgumWin(this);
    m_content->Show(true);

    wxRect area;
    gumGetDisplayArea(this, area);
    const int cw = GetCharWidth();
    const int ch = GetCharHeight();
    // The smaller of two thirds of the display and 100 by 30 characters. On a 1920 by 1080 area
    // with characters of 7 by 15 this gives min(1280, 700) by min(720, 450), so 700 by 450.
    SetMinSize(wxSize(std::min(2 * area.width / 3, 100 * cw), std::min(2 * area.height / 3, 30 * ch)));

    m_state = CurrentState();
    m_toolBarShown = wxGetApp().m_options.m_showToolBar;

    // Worker threads reach the user interface through this queue only.
    gumSetCommandPoster([this](int commandId, int value) {
        wxCommandEvent event(wxEVT_MENU, commandId);
        event.SetInt(value);
        // Stamped when the command is posted, so time spent waiting in the queue does not alter
        // it.
        event.SetTimestamp(long(gumCommandTime()));
        // QueueEvent takes ownership of the clone; the local event is gone as soon as the lambda
        // returns.
        GetEventHandler()->QueueEvent(event.Clone());
    });
    // Both this handler and the poster capture the frame, so Destroy and the destructor must clear
    // them.
    wxGetApp().m_options.m_applyHandler = [this](bool level, bool manager, bool link) {
        ApplyOptions(level, manager, link);
    };
    // Forced, because the two members were just set to the current values and StateChanged would
    // report no difference.
    UpdateLayout(true);
}

// Repeats the clearing done in Destroy for a frame that is deleted directly. The application
// object may already be gone by then, and m_frame is cleared only if it still names this frame.
CgumFrame::~CgumFrame()
{
    gumSetCommandPoster(nullptr);
    if (wxTheApp) {
        wxGetApp().m_options.m_applyHandler = nullptr;
        if (wxGetApp().m_frame == this)
            wxGetApp().m_frame = nullptr;
    }
}

// The toolkit defers the deletion of a top-level window, so the links to the frame are cut at once
// and no command is posted to a frame that is waiting to be deleted.
bool CgumFrame::Destroy()
{
    gumSetCommandPoster(nullptr);
    wxGetApp().m_options.m_applyHandler = nullptr;
    wxGetApp().m_frame = nullptr;
    return wxDocParentFrame::Destroy();
}

// Stores the new values while comparing, so a change is reported once: a second call straight
// after returns false, and whoever gets true must act on it.
bool CgumFrame::StateChanged()
{
    const int state = CurrentState();
    const bool shown = wxGetApp().m_options.m_showToolBar;
    const bool changed = state != m_state || shown != m_toolBarShown;
    m_state = state;
    m_toolBarShown = shown;
    return changed;
}

void CgumFrame::UpdateLayout(bool force)
{
    // StateChanged comes first so that it runs even when the update is forced. With the operands
    // swapped, a forced update would go on with an old m_toolBarShown.
    if (!StateChanged() && !force)
        return;
    // Taken before the tool bar is shown or hidden, so that the outer size can be put back
    // afterwards.
    const wxRect rect = GetRect();
    if (m_toolBar && m_toolBar->IsShown() != m_toolBarShown)
        m_toolBar->Show(m_toolBarShown);
    SetSize(rect.x, rect.y, rect.width, rect.height, wxSIZE_AUTO_WIDTH | wxSIZE_AUTO_HEIGHT);
    // Setting an unchanged size need not raise a size event, so one is sent by hand and handled at
    // once, fitting the content to the client area the tool bar leaves.
    wxSizeEvent event(GetSize(), GetId());
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
    Layout();
    UpdateTitle(wxGetApp().GetCurrentDocument());
}

// The toolkit calls this regularly in idle time, which is how a changed document state or tool bar
// option gets noticed without anyone announcing it.
void CgumFrame::UpdateWindowUI(long flags)
{
    UpdateLayout(false);
    wxDocParentFrame::UpdateWindowUI(flags);
}

void CgumFrame::UpdateTitle(wxDocument* doc)
{
    // Without a document the application's manager makes the title; with no manager either, the
    // old title stays.
    wxDocManager* manager = doc ? doc->GetDocumentManager() : wxGetApp().m_docManager;
    if (manager)
        SetTitle(manager->MakeFrameTitle(doc));
}

void CgumFrame::RefreshTitle()
{
    UpdateTitle(wxGetApp().GetCurrentDocument());
}

CbarTool* CgumFrame::CreateToolBar()
{
    // The base class calls OnCreateToolBar, which sets m_toolBar, so the member is tested only
    // after this call.
    wxDocParentFrame::CreateToolBar(wxTB_DEFAULT_STYLE, wxID_ANY, "toolbar");
    if (m_toolBar)
        m_toolBar->UpdateIfChanged(true);
    return m_toolBar;
}

wxToolBar* CgumFrame::OnCreateToolBar(long style, wxWindowID id, const wxString& name)
{
    m_toolBar = barNewToolBar(this);
    return m_toolBar;
}

// Runs for size events and from Layout, possibly before m_content exists, hence the test. A hidden
// content window keeps its size.
void CgumFrame::FitContent()
{
    wxGetApp().m_boxes->PumpBluetooth();
    if (m_content && m_content->IsShown()) {
        const wxSize client = GetClientSize();
        m_content->SetSize(0, 0, client.x, client.y, wxSIZE_AUTO_WIDTH | wxSIZE_AUTO_HEIGHT);
    }
}

void CgumFrame::OnSize(wxSizeEvent& event)
{
    FitContent();
}

bool CgumFrame::Layout()
{
    FitContent();
    if (m_content)
        m_content->Layout();
    return wxDocParentFrame::Layout();
}

// Returns -1 to let the key travel on and 1 when it has been used up, the values
// wxApp::FilterEvent works with.
int CgumFrame::FilterKey(wxKeyEvent& event)
{
    if (KeyIsElsewhere(event, *this) || KeyBeginsCellEdit(event))
        return -1;
    const int code = event.GetKeyCode();
    const bool command = event.ControlDown(); // the Command key of a Mac is Ctrl here
    const bool shift = event.ShiftDown();
    const bool alt = event.AltDown();
    int id = 0;
    if (command && shift && alt) {
        if (code != 'T')
            return -1;
        id = ID_ADMIN_SETTINGS;
    } else if (command || shift || alt) {
        if (command && shift && !alt && (code == '+' || code == '='))
            id = ID_BARS_FLAG_ON;
        else if (command && shift && !alt && code == '-')
            id = ID_BARS_FLAG_OFF;
        else
            return -1;
    } else {
        const PlainKey* found = nullptr;
        for (const PlainKey& key : kPlainKeys) {
            if (key.code == code)
                found = &key;
        }
        if (!found)
            return -1;
        // A key whose feature is not allowed is passed on rather than swallowed; -1 skips the
        // question.
        if (found->feature >= 0 && !appIsAllowed(found->feature))
            return -1;
        id = found->command;
    }

    // Asks the update handlers whether the command is enabled, as a menu would. Only an explicit
    // "disabled" stops the key: a handler that sets nothing, such as OnUnchangedUI, lets it
    // through.
    wxUpdateUIEvent update(id);
    update.SetEventObject(GetEventHandler());
    if (GetEventHandler()->ProcessEvent(update) && update.GetSetEnabled() && !update.GetEnabled())
        return -1;
    gumPostCommand(id, 0);
    return 1;
}

// Only names the command and runs nothing; the caller acts on the id.
int CgumFrame::RunCommandOfKey(const wxKeyEvent& event, const wxWindow* waitWindow)
{
    const auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
    // The wait window is a top-level window of its own, so KeyIsElsewhere would turn its keys
    // away; they are let past that test.
    const bool inWait = waitWindow && window && wxGetTopLevelParent(const_cast<wxWindow*>(window)) == waitWindow;
    if (!inWait && KeyIsElsewhere(event, *this))
        return 0;
    const int code = event.GetKeyCode();
    for (const int id : {ID_START, ID_STOP, ID_STORE}) {
        // The table is for unmodified keys only. 'L' gives ID_START here, while F11 finds the same
        // command through its menu item below.
        if (event.GetModifiers() == wxMOD_NONE)
            for (const PlainKey& key : kPlainKeys)
                if (key.code == code && key.command == id)
                    return id;
        const wxMenuItem* item = GetMenuBar() ? GetMenuBar()->FindItem(id) : nullptr;
        // GetAccel returns a new object that the caller must delete.
        const std::unique_ptr<wxAcceleratorEntry> accel(item ? item->GetAccel() : nullptr);
        // The toolkit's accelerator flags and key modifiers share their bit values, so they can be
        // compared directly.
        if (accel && accel->GetKeyCode() == code && accel->GetFlags() == event.GetModifiers())
            return id;
    }
    return 0;
}

void CgumFrame::OnCycleUserLevel(wxCommandEvent& event)
{
    CappOptions& options = wxGetApp().m_options;
    const int level = options.GetUserLevel();
    // Steps 1, 2, 3, 4 and back to 1: level 3 gives 4, and 4 fails the test and gives 1.
    options.SetUserLevel(level <= 3 ? level + 1 : 1);
    options.UpdateLevelFlags();
    if (CdocDoc* doc = wxGetApp().GetCurrentDocDoc()) {
        doc->LoadViewOptions();
        doc->UpdateViews(HINT_OPTIONS, nullptr);
    }
    // Rebuilt after the level and its flags are set, since the menus ask appIsAllowed item by
    // item.
    CreateMenuBar();
    RefreshTitle();
    UpdateLayout(true);
}

// What applying options changes beyond the options themselves.
void CgumFrame::ApplyOptions(bool levelChanged, bool managerChanged, bool letLoggerGo)
{
    CappOptions& options = wxGetApp().m_options;
    if (levelChanged) {
        if (CdocDoc* doc = wxGetApp().GetCurrentDocDoc()) {
            doc->LoadViewOptions();
            doc->ModifyAndUpdateViews(HINT_OPTIONS, nullptr);
        }
    }
    if (levelChanged || managerChanged) {
        CreateMenuBar();
        UpdateLayout(true);
    }
    if (CgumDocManager* manager = wxGetApp().m_docManager)
        manager->m_dataDir = options.GetCurrentCopy().FileFolder;
    if (letLoggerGo) {
        // No reading may come from a link the options no longer search: a
        // run ends as Stop ends it, keeping what it took. The dialog asked.
        if (CdocDoc* doc = wxGetApp().GetCurrentDocDoc())
            doc->Stop();
        // Comes after Stop, so that the run is ended before the search begins.
        wxGetApp().m_boxes->SearchAgain();
    }
}

void CgumFrame::OnExit(wxCommandEvent& event)
{
    // Not forced, so the close can still be vetoed, for example when the user cancels the saving
    // of a document.
    Close(false);
}

void CgumFrame::OnHelpContents(wxCommandEvent& event)
{
    if (appIsAllowed(FEATURE_HELP_CONTENTS))
        wxGetApp().ShowHelp(wxString(), nullptr);
    else
        wxGetApp().ShowHelp(_("Introduction.htm"), this);
}

void CgumFrame::OnHelpIntroduction(wxCommandEvent& event)
{
    wxGetApp().ShowHelp(_("Introduction.htm"), this);
}

void CgumFrame::OnWebSite(wxCommandEvent& event)
{
    gumLaunchBrowser(gumGetMakerAddress(), 0);
}

void CgumFrame::OnTechnicalSupport(wxCommandEvent& event)
{
    gudShowTechnicalSupport();
}

// Shown without blocking; a hidden box goes with the frame.
void CgumFrame::OnAbout(wxCommandEvent& event)
{
    (new CgudAbout(this))->Show();
}

void CgumFrame::OnAdminSettings(wxCommandEvent& event)
{
    gudShowAdminSettings();
}

// Only flips the option; the next UpdateWindowUI sees the difference and shows or hides the bar.
void CgumFrame::OnToggleToolBar(wxCommandEvent& event)
{
    CappOptions& options = wxGetApp().m_options;
    if (appIsAllowed(FEATURE_TOOLBAR))
        options.m_showToolBar = !options.m_showToolBar;
}

void CgumFrame::OnUpdateToolBar(wxUpdateUIEvent& event)
{
    event.Enable(true);
    event.Check(wxGetApp().m_options.m_showToolBar);
}

void CgumFrame::OnUpdateOptions(wxUpdateUIEvent& event)
{
    event.Enable(appIsAllowed(FEATURE_OPTIONS));
}

void CgumFrame::OnOptions(wxCommandEvent& event)
{
    if (appIsAllowed(FEATURE_OPTIONS))
        gudShowOptions();
}

void CgumFrame::OnRunBluetoothRequest(wxCommandEvent& event)
{
    wxGetApp().m_boxes->PumpBluetooth();
}

// Acts only while no document is open, when a click starts a new one.
void CgumFrame::OnDeviceButtonClick(wxCommandEvent& event)
{
    if (!wxGetApp().GetCurrentDocDoc())
        gumPostCommand(wxID_NEW, 0);
}

void CgumFrame::OnDeviceButtonHold(wxCommandEvent& event)
{
    if (!wxGetApp().GetCurrentDocDoc())
        gumPostCommand(wxID_EXIT, 0);
}

// Handled without action, so the command goes no further.
void CgumFrame::OnDeviceButtonPress(wxCommandEvent& event) {}

void CgumFrame::OnLargeTools(wxCommandEvent& event)
{
    SetToolSize(true);
}

void CgumFrame::OnSmallTools(wxCommandEvent& event)
{
    SetToolSize(false);
}

// Every bar takes the size for good; the frame's size no longer chooses it.
void CgumFrame::SetToolSize(bool large)
{
    std::vector<CbarBase*> bars;
    if (m_content) {
        bars.push_back(m_content->m_sideBar);
        if (CguvBoxesPanel* boxes = m_content->m_boxesPanel) {
            bars.push_back(boxes->m_activityBar);
            bars.push_back(boxes->m_helpBar);
        }
    }
    // Bars that do not exist are null here and skipped.
    for (CbarBase* bar : bars) {
        if (bar && large)
            bar->SetLargeIcons();
        else if (bar)
            bar->SetSmallIcons();
    }
    if (m_toolBar && large)
        m_toolBar->SetLargeIcons();
    else if (m_toolBar)
        m_toolBar->SetSmallIcons();
    // Forced, because StateChanged does not look at icon sizes.
    UpdateLayout(true);
}

// Empty on purpose: the event counts as answered, but nothing is set, so the item keeps its state.
void CgumFrame::OnUnchangedUI(wxUpdateUIEvent& event) {}

void CgumFrame::OnDisableUI(wxUpdateUIEvent& event)
{
    event.Enable(false);
}
