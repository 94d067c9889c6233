/*
 * Drives the running application's main frame from the inside and checks how panels, menus, keys,
 * dialogs and printing react. The tests send commands, keys and button events through the event
 * handlers, then pump the event loop until the expected state shows, because much of the frame's
 * reaction comes only when the loop runs. Modal dialogs are answered by a DialogDriver that must
 * exist before the command that opens them, as the command does not return until the dialog ends.
 * The application, its frame and the recorded message boxes come from the base fixture, and the
 * program is expected to start at level 4 with a ready document open. Tests that need the start
 * page close that document first.
 */
#include "app/barSide.h"
#include "app/barTool.h"
#include "app/gudOptions.h"
#include "app/gumApp.h"
#include "app/gumDocManager.h"
#include "app/gumFrame.h"
#include "app/gumIdle.h"
#include "common/gumIds.h"
#include "app/gumPageMargins.h"
#include "app/gumWin.h"
#include "docview/gumDoc.h"
#include "support/dialogDriver.h"
#include "support/appTest.h"
#include "support/guiSupport.h"
#include "support/testBoxes.h"
#include "support/testEnvironment.h"
#include "views/guvBoxesPanel.h"
#include "views/guvDigitsPanel.h"
#include "views/guvGraphPanel.h"
#include "views/guvMeterPanel.h"
#include "views/guvScopePanel.h"
#include "views/guvTablePanel.h"
#include "views/guvView.h"

#include <functional>
#include <memory>
#include <wx/filename.h>
#include <wx/print.h>
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

namespace {

// Starts the whole application in this process, as the program does.
class Frame : public qvtest::CappTest
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in the base SetUp only leaves that function, not this one. The check
        // below therefore has to come before m_frame is used, or a failed start would end in a
        // crash instead of a reported failure.
        qvtest::CappTest::SetUp();
        if (HasFatalFailure())
            return;
        m_content = m_frame->m_content;
    }

    // The update-UI answer for an id, through the same routing.
    bool Enabled(int id)
    {
        // The answer counts as disabled only if some handler called Enable(false). If no handler
        // answers, GetSetEnabled() is false and the result is true, since wxWidgets then leaves
        // the item as it stands.
        wxUpdateUIEvent event(id);
        event.SetEventObject(m_frame);
        m_frame->GetEventHandler()->ProcessEvent(event);
        return !event.GetSetEnabled() || event.GetEnabled();
    }

    // Null when no document is open, so tests that close the document compare this with nullptr
    // before they use it again.
    CdocDoc* Doc() { return m_app->GetCurrentDocDoc(); }

    // Borrowed from the frame in SetUp and not owned here, so it may be used only while the frame
    // exists.
    CgumWin* m_content = nullptr;
};

using qvtest::DialogDriver;

wxKeyEvent KeyDown(int code, bool control = false, bool shift = false, bool alt = false)
{
    // The event has no event object unless the caller sets one. Tests that care which window the
    // key came from do so themselves.
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.SetControlDown(control);
    event.SetShiftDown(shift);
    event.SetAltDown(alt);
    return event;
}

// The menu bar as text: each menu's title, then its items (separators "-",
// submenus "> title: items").
std::string Describe(wxMenu* menu)
{
    // Calls itself for submenus, so nesting shows as nested parentheses: New, a separator and a
    // submenu Export with items A and B give "New|-|>Export(A|B)". GetItemLabelText drops
    // mnemonics and accelerators, so the expected texts hold plain labels.
    std::string text;
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (!text.empty())
            text += "|";
        if (item->IsSeparator())
            text += "-";
        else if (item->IsSubMenu())
            text += ">" + item->GetItemLabelText().ToStdString() + "(" + Describe(item->GetSubMenu()) + ")";
        else
            text += item->GetItemLabelText().ToStdString();
    }
    return text;
}

std::string Screenshot(wxWindow* window, const std::string& name)
{
    // Refresh only marks the window as needing a repaint. Update paints it at once, so that the
    // capture shows the present state.
    window->Refresh();
    window->Update();
    return qvtest::SaveScreenshot(window, name);
}

std::vector<std::string> DescribeBar(wxMenuBar* bar)
{
    // One string for each menu in bar order, such as "Logging: Start|Stop|Store". Index 0 is
    // therefore the File menu, which the manager mode check relies on.
    std::vector<std::string> menus;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        menus.push_back(wxMenuItem::GetLabelText(bar->GetMenuLabel(i)).ToStdString() + ": " +
                        Describe(bar->GetMenu(i)));
    return menus;
}

// After a screen capture the display stops showing later repaints of this
// process, so each test below takes one screenshot, at its end.
TEST_F(Frame, StartPageWithNoDocument)
{
    std::vector<wxString> launched;
    // The replacement keeps the address and reports success, so no real browser starts. It refers
    // to the local vector, so it has to be taken out again before the test returns.
    gumSetBrowserLauncher([&](const wxString& address, int) {
        launched.push_back(address);
        return true;
    });
    m_app->m_docManager->CloseDocuments(false);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return m_content->m_idle->IsShown(); }));
    ASSERT_EQ(m_app->GetCurrentDocDoc(), nullptr);
    EXPECT_TRUE(m_content->m_sideBar->IsShown());
    EXPECT_FALSE(m_content->m_meterPanel->IsShown());
    EXPECT_FALSE(m_content->m_boxesPanel->IsShown());
    EXPECT_FALSE(m_content->m_graphPanel->IsShown());
    EXPECT_EQ(m_frame->GetTitle(), "Quorvanti");
    // Find gives the position of the text or wxNOT_FOUND, which is -1, so a match at position 0
    // also passes.
    EXPECT_GT(m_content->m_idle->ToText().Find("Start an experiment"), wxNOT_FOUND);
    // The side bar offers a new experiment or quitting.
    EXPECT_EQ(m_content->m_sideBar->GetToolsCount(), 2u);
    EXPECT_NE(m_content->m_sideBar->FindById(wxID_NEW), nullptr);
    EXPECT_NE(m_content->m_sideBar->FindById(wxID_EXIT), nullptr);
    // The start page fills the working area beside the side bar.
    EXPECT_GT(m_content->m_idle->GetSize().x, m_content->GetSize().x / 2);

    // A link opens the browser with its target as written; the page stays.
    wxHtmlLinkInfo link("docs/../intro.html");
    wxHtmlLinkEvent click(m_content->m_idle->GetId(), link);
    click.SetEventObject(m_content->m_idle);
    m_content->m_idle->GetEventHandler()->ProcessEvent(click);
    ASSERT_EQ(launched.size(), 1u);
    // The path must arrive without being tidied: had the page resolved the "..", this would read
    // "intro.html".
    EXPECT_EQ(launched[0], "docs/../intro.html");
    EXPECT_GT(m_content->m_idle->ToText().Find("Start an experiment"), wxNOT_FOUND);
    gumSetBrowserLauncher(nullptr);
    EXPECT_FALSE(Screenshot(m_frame, "frame-start-page").empty());
}

TEST_F(Frame, MeterAndBoxesAfterNew)
{
    // The document from the start is closed first, so what is seen below belongs to the one that
    // New creates.
    m_app->m_docManager->CloseDocuments(false);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return m_content->m_idle->IsShown(); }));
    Command(wxID_NEW);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return m_content->m_meterPanel->IsShown(); }));
    ASSERT_NE(Doc(), nullptr);
    EXPECT_FALSE(m_content->m_idle->IsShown());
    EXPECT_TRUE(m_content->m_boxesPanel->IsShown());
    EXPECT_FALSE(m_content->m_graphPanel->IsShown());
    // The document's name is left open, but the separator shows that one is there: without a
    // document the title is just "Quorvanti".
    EXPECT_TRUE(m_frame->GetTitle().EndsWith(" - Quorvanti"));
    EXPECT_NE(m_content->m_sideBar->FindById(ID_START), nullptr);
    EXPECT_NE(m_content->m_sideBar->FindById(wxID_CLOSE), nullptr);
    EXPECT_FALSE(Screenshot(m_frame, "frame-after-new").empty());
}

TEST_F(Frame, PanelsFollowStateAndViewSwitches)
{
    // Stored data: the graph, with table or digits as the switches say.
    Doc()->m_viewTable = false;
    Doc()->m_viewDigits = false;
    // Both switches are cleared before the state changes, so the graph is laid out alone and the
    // height read below is that of the whole column.
    Doc()->SetState(DOC_STATE_STOPPED);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return m_content->m_graphPanel->IsShown(); }));
    EXPECT_FALSE(m_content->m_meterPanel->IsShown());
    EXPECT_FALSE(m_content->m_tablePanel->IsShown());
    const int column = m_content->m_graphPanel->GetSize().y;
    Doc()->m_viewTable = true;
    // The switch is a plain field and setting it moves nothing by itself. The panels pick it up
    // while the loop is pumped.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return m_content->m_tablePanel->IsShown(); }));
    EXPECT_FALSE(m_content->m_digitsPanel->IsShown());
    EXPECT_LT(m_content->m_graphPanel->GetSize().y, column); // two thirds now
    EXPECT_EQ(m_content->m_tablePanel->GetSize().x, m_content->m_graphPanel->GetSize().x);

    // Activity alone changes nothing; an oscilloscope run shows the scope.
    Doc()->m_activity = ACTIVITY_SCOPE;
    qvtest::HandlePending(); // the panels follow the state when the loop is idle
    EXPECT_FALSE(m_content->m_scopePanel->IsShown());
    Doc()->SetState(DOC_STATE_RUNNING);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return m_content->m_scopePanel->IsShown(); }));
    EXPECT_NEAR(m_content->m_scopePanel->GetSize().x, m_content->m_graphPanel->GetSize().x, 1);
    EXPECT_NE(m_content->m_sideBar->FindById(ID_STORE), nullptr);
    EXPECT_FALSE(Screenshot(m_frame, "frame-scope-run").empty());
    // Ends the run, so that the document is not closed in the running state when the fixture is
    // torn down.
    Doc()->SetState(DOC_STATE_STOPPED);
}

TEST_F(Frame, MenusHoldExactlyTheItemsOfEachLevel)
{
    // The text stops inside the open parenthesis of the Administrator submenu. The string admin
    // goes on from there, closes it after "Administrator's Settings..." and ends the File menu.
    // Levels 1 and 2 share this beginning, levels 3 and 4 the longer one below.
    const std::string file12 = "File: New|Open...|Save|Save As...|-|Fetch From Logger...|-|Page Setup...|"
                               "Page Margins...|Print Preview|Print...|-|>Administrator(" ;
    const std::string admin = "Set Logger's Clock|Set Logger's Security Stamp|Reload Logger's System Software|"
                              "-|Administrator's Settings...)|-|Exit Quorvanti";
    const std::string file34 = "File: New|Open...|Save|Save As...|-|Worksheet...|Template...|"
                               "Fetch From Logger...|Import...|>Export(Data Analysis (SID Format)...|"
                               "InspireData (TEXT Format)...|Microsoft Excel (CSV Format)...|"
                               "OpenOffice.org Calc (CSV Format)...|-|Software Independent Data (SID)...|"
                               "Comma Separated Values (CSV)...|Tab Separated Values (TSV)...|Text (TXT)...|-|"
                               "Template...)|-|Page Setup...|Page Margins...|Print Preview|Print...|-|"
                               ">Administrator(";
    const std::string colour = ">Colour(Standard|High Contrast)";
    const std::string help2 = "Help: Introduction|Contents|-|Ombex Portal|-|Technical Support|About Quorvanti";
    // Indexed by the user level itself. Levels count from 1, so entry 0 stays empty.
    const std::vector<std::string> expected[5] = {
        {},
        {file12 + admin, "View: Gauge|-|Digits|-|" + colour, "Logging: Start|Stop|Store",
         "Help: Introduction|-|About Quorvanti"},
        {file12 + admin, "Edit: Copy Graph|Copy Table|-|Title...",
         "View: Title|Gauge|-|Table|Digits|-|Notes|-|" + colour,
         "Graph: Font...|Annotate...|-|Auto Zoom|Default Zoom|-|Y Axis Scale (Left)...|-|Grid|Lines|Points|"
         "Bars|Heavy",
         "Data: Edit Details...", "Logging: Start|Stop|Store|-|Set up...", "Tools: Position|Reading", help2},
        {file34 + admin, "Edit: Copy Graph|Copy Table|-|Delete Last|Delete All|-|Title...",
         "View: Title|Gauge|-|Table|Digits|-|Time And Date|Toolbar|-|Notes|Information|-|" + colour,
         "Graph: Font...|Annotate...|-|Auto Zoom|Default Zoom|-|X Axis Scale...|Y Axis Scale (Left)...|"
         "Y Axis Scale (Right)...|-|Grid|Lines|Points|Bars|Heavy|-|Best Line Fit",
         "Data: Edit Details...|Smooth...|Tare to...|Unit Conversions...|Invert Values...|-|Add Channel...|"
         "Duplicate Channel...|Function Plot...|-|Delete Channel...",
         "Logging: Start|Stop|Mark|Store|-|Overlay|Control...|Set up...",
         "Tools: Position|Reading|Change|Difference|-|Options...", help2},
        {file34 + admin, "Edit: Copy Graph|Copy Table|-|Delete Last|Delete All|-|Title...",
         "View: Title|Gauge|-|Table|Digits|-|Time And Date|Toolbar|-|Notes|Information|-|" + colour,
         "Graph: Font...|Annotate...|-|Auto Zoom|Default Zoom|-|X Axis Scale...|Y Axis Scale (Left)...|"
         "Y Axis Scale (Right)...|-|Grid|Lines|Points|Bars|Heavy|-|Best Line Fit",
         "Data: Edit Details...|Smooth...|Tare to...|Unit Conversions...|Custom Scale...|Invert Values...|-|"
         "Add Channel...|Duplicate Channel...|Function Plot...|Calculate...|-|Delete Channel...",
         "Logging: Start|Stop|Mark|Store|-|Overlay|Control...|Set up...",
         "Tools: Position|Reading|Change|Difference|Gradient|Area|-|Options...", help2},
    };
    // The level command cycles 4, 1, 2, 3, 4 and rebuilds the bar each time.
    ASSERT_EQ(m_app->m_options.GetUserLevel(), 4);
    // The level expected after i commands. The first round sends no command and checks the bar as
    // the program built it at level 4.
    const int order[] = {4, 1, 2, 3, 4};
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            Command(ID_USER_LEVEL);
        const int level = order[i];
        ASSERT_EQ(m_app->m_options.GetUserLevel(), level);
        const std::vector<std::string> menus = DescribeBar(m_frame->GetMenuBar());
        // This has to stop the test on a mismatch, because the loop below uses the same index for
        // both lists. Level 1 has four menus and level 2 has eight.
        ASSERT_EQ(menus.size(), expected[level].size()) << "level " << level;
        for (size_t m = 0; m < menus.size(); ++m)
            EXPECT_EQ(menus[m], expected[level][m]) << "level " << level;
    }
    // Level 1 hides the tool bar at the next idle moment; level 4 brings it back.
    Command(ID_USER_LEVEL);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return !m_frame->m_toolBar->IsShown(); }));
    EXPECT_FALSE(Doc()->m_viewGauge);
    // Three steps lead from level 1 through 2 and 3 back to 4.
    for (int i = 0; i < 3; ++i)
        Command(ID_USER_LEVEL);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return m_frame->m_toolBar->IsShown(); }));
    EXPECT_TRUE(Doc()->m_viewTable);

    // Without manager mode the Administrator submenu keeps only the clock.
    m_app->m_options.m_settings.ManagerMode = false;
    // Changing the setting does not alter the bar already shown, so it is built again before it is
    // read.
    m_frame->CreateMenuBar();
    // The parenthesis right after the clock item in the text searched for proves that nothing
    // follows it in the submenu.
    const std::string fileMenu = DescribeBar(m_frame->GetMenuBar())[0];
    EXPECT_NE(fileMenu.find(">Administrator(Set Logger's Clock)"), std::string::npos) << fileMenu;
}

TEST_F(Frame, KeyMapPostsOnlyWhatUpdateUIAllows)
{
    // The document answers each key's command; its own handlers come first.
    int stores = 0;
    // This counts the grid commands, and stores counts the Notes commands, whatever its name
    // suggests.
    int grids = 0;
    CgumDoc* doc = m_app->GetCurrentDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->m_doc.m_state, DOC_STATE_READY);
    // Handlers bound at run time are tried before the class's event table. As these two do not
    // call Skip, the document's own reaction does not run and only the counters change.
    doc->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++stores; }, ID_NOTES);
    doc->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++grids; }, ID_GRAPH_GRID);

    // Notes is always enabled: the command is posted.
    int asked = 0;
    // Skip passes the question on to the document's own handler, so counting does not change the
    // answer. The counter later tells a key refused after asking from one refused without asking.
    doc->Bind(wxEVT_UPDATE_UI, [&](wxUpdateUIEvent& e) { ++asked; e.Skip(); }, ID_NOTES);
    wxKeyEvent s = KeyDown('N');
    // FilterEvent returns 1 when the key has been used up and -1 when it is to go on to its window
    // as usual.
    EXPECT_EQ(m_app->FilterEvent(s), 1);
    // The command is posted, not run within FilterEvent, so the counter can change only after the
    // loop has been pumped.
    EXPECT_TRUE(qvtest::PumpUntil([&] { return stores == 1; }));
    EXPECT_GT(asked, 0);

    // The grid needs data, which a ready document does not hold: nothing posted.
    wxKeyEvent g = KeyDown('G');
    EXPECT_EQ(m_app->FilterEvent(g), -1);

    // A text control with the focus keeps its keys.
    auto* text = new wxTextCtrl(m_content, wxID_ANY, "typing");
    text->SetFocus();
    // The focus may arrive later than the call that asks for it. Without this wait the next key
    // could be judged as if the frame still had it.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return wxWindow::FindFocus() == text; }));
    const int askedBefore = asked;
    EXPECT_EQ(m_app->FilterEvent(s), -1);
    EXPECT_EQ(asked, askedBefore);
    text->Destroy();
    m_frame->SetFocus();
    // The focus must have left the text control, or the refusals below would prove nothing about
    // dialogs. No focus at all is also accepted, since the cast of a null pointer gives null.
    ASSERT_TRUE(qvtest::PumpUntil([] { return !dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus()); }));

    // A dialog shown, modal or not, keeps the keys from the frame's commands,
    // also while the frame is the active window.
    auto* dialog = new wxDialog(m_frame, wxID_ANY, "modeless");
    dialog->Show();
    // Raises the frame until it is active again. Otherwise the key might be refused just because
    // the dialog is the active window, which is not the case tested here.
    ASSERT_TRUE(qvtest::PumpUntil([&] {
        if (m_frame->IsActive())
            return true;
        m_frame->Raise();
        return false;
    }));
    // The key now comes from the frame's own content, so the open dialog is what remains to
    // explain the refusal.
    s.SetEventObject(m_content);
    EXPECT_EQ(m_app->FilterEvent(s), -1);
    EXPECT_EQ(asked, askedBefore);
    dialog->Destroy();

    // Gated keys are refused without asking anyone; Ctrl with a letter is not a key of the map.
    m_app->m_options.SetUserLevel(1);
    EXPECT_EQ(m_app->FilterEvent(g), -1);
    m_app->m_options.SetUserLevel(4);
    wxKeyEvent ctrlG = KeyDown('G', true);
    EXPECT_EQ(m_app->FilterEvent(ctrlG), -1);
    wxKeyEvent digit = KeyDown('5');
    EXPECT_EQ(m_app->FilterEvent(digit), -1);
    // Only the key going down counts. If the release counted too, one stroke would post its
    // command twice.
    wxKeyEvent up(wxEVT_KEY_UP);
    up.m_keyCode = 'N';
    EXPECT_EQ(m_app->FilterEvent(up), -1);
    qvtest::HandlePending(); // a posted command would have run
    // Still the one command from the first N, although that key was sent again with the text
    // control focused, with the dialog shown and as a release.
    EXPECT_EQ(stores, 1);
    EXPECT_EQ(grids, 0);

    // No document to answer: the frame disables the command and the key goes on.
    Command(wxID_CLOSE);
    ASSERT_EQ(m_app->GetCurrentDocument(), nullptr);
    EXPECT_EQ(m_app->FilterEvent(s), -1);
}

TEST_F(Frame, ControlShiftAltTOpensAdministratorsSettingsAtAnyLevel)
{
    // The strictest setting: with manager mode off, the Administrator submenu is cut down to the
    // clock, yet the key must still open the settings.
    m_app->m_options.SetUserLevel(1);
    m_app->m_options.m_settings.ManagerMode = false;
    m_frame->CreateMenuBar();
    std::vector<wxString> titles;
    // The first round runs with the document open. It is closed at the end of that round, so the
    // second shows that the key needs none.
    for (int round = 0; round < 2; ++round) {
        DialogDriver<CgudOptions> driver([&](CgudOptions& dialog) {
            titles.push_back(dialog.GetTitle());
            EXPECT_TRUE(dialog.m_adminMode);
            // In this mode the OK button itself does the saving and is labelled so, which is why
            // the separate Save button is hidden.
            EXPECT_EQ(dialog.m_okButton->GetLabel(), "Save");
            EXPECT_FALSE(dialog.m_saveButton->IsShown());
            EXPECT_TRUE(dialog.m_managerBox->IsShown());
            qvtest::SaveScreenshot(&dialog, "admin-settings");
            dialog.EndModal(wxID_CANCEL);
        });
        wxKeyEvent key = KeyDown('T', true, true, true);
        EXPECT_EQ(m_app->FilterEvent(key), 1);
        // The dialog need not have been shown by the time FilterEvent returns. The wait also keeps
        // the driver alive until it has answered.
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.m_done; }));
        m_app->m_docManager->CloseDocuments(false); // and again without a document
        qvtest::HandlePending();
    }
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0], "Administrator's Settings");
    // The three modifiers alone are not enough; another letter goes on as an ordinary key.
    wxKeyEvent other = KeyDown('X', true, true, true);
    EXPECT_EQ(m_app->FilterEvent(other), -1);
}

TEST_F(Frame, AdministratorsSettingsSavedForAllUsersAndApplied)
{
    DialogDriver<CgudOptions> driver([&](CgudOptions& dialog) {
        wxCommandEvent level(wxEVT_BUTTON, ID_OPTIONS_LEVEL); // 4 -> 1 -> 2
        dialog.GetEventHandler()->ProcessEvent(level);
        dialog.GetEventHandler()->ProcessEvent(level);
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(dialog.m_okButton);
        dialog.GetEventHandler()->ProcessEvent(ok);
    });
    Command(ID_ADMIN_SETTINGS);
    EXPECT_TRUE(driver.m_done);
    // Both must change: the administrator's stored setting and the level now in force, which
    // started at 4.
    EXPECT_EQ(m_app->m_options.m_settings.UserLevel, 2);
    EXPECT_EQ(m_app->m_options.GetUserLevel(), 2);
    wxFileName settings;
    m_app->m_res.GetSettingsFile(settings);
    // The line end is part of the text searched for, so that a value merely beginning with 2 would
    // not match.
    EXPECT_NE(qvtest::ReadFile(settings.GetFullPath().ToStdString()).find("UserLevel=2\n"), std::string::npos);
    ASSERT_EQ(m_boxes->m_calls.size(), 1u); // where it was saved
    // Applied: level 2 has no Export and no Options.
    EXPECT_EQ(m_frame->GetMenuBar()->FindItem(ID_EXPORT_CSV), nullptr);
    EXPECT_EQ(m_frame->GetMenuBar()->FindItem(ID_TOOL_OPTIONS), nullptr);
    // The question goes through the frame's handlers, not the menu, so this shows that the command
    // itself is refused and not just missing from the bar.
    EXPECT_FALSE(Enabled(ID_TOOL_OPTIONS));
}

TEST_F(Frame, OptionsDialogHidesAdministratorsChoices)
{
    // Takes the right to save away from users, which is what hides the Save button in the last
    // part of this test.
    m_app->m_options.m_settings.UserSave = false;
    CgudOptions dialog(m_frame, ID_OPTIONS_DIALOG, "Options");
    CappOptionsFile record = m_app->m_options.GetCurrentCopy();
    record.UserLevel = 2;
    record.ManagerMode = false; // what a user's file may say; never taken
    dialog.SetValues(record);
    // A dialog fills its controls as it is shown. This one never is, so the transfer has to be
    // called by hand.
    dialog.TransferDataToWindow();
    std::vector<int> levels;
    wxCommandEvent level(wxEVT_BUTTON, ID_OPTIONS_LEVEL);
    for (int i = 0; i < 4; ++i) {
        dialog.GetEventHandler()->ProcessEvent(level);
        levels.push_back(dialog.m_userLevel);
    }
    // Starting from the record's level 2, each press goes one up and wraps after 4: 3, 4, 1, 2.
    EXPECT_EQ(levels, (std::vector<int>{3, 4, 1, 2}));
    wxCommandEvent port(wxEVT_CHOICE, ID_OPTIONS_PORT);
    dialog.GetEventHandler()->ProcessEvent(port);
    EXPECT_TRUE(dialog.m_serial);
    EXPECT_FALSE(dialog.m_automatic);
    CappOptionsFile back;
    dialog.GetValues(back);
    // The record given to SetValues said false, so a true here shows that the user's value was not
    // carried through the dialog.
    EXPECT_TRUE(back.ManagerMode);
    EXPECT_EQ(back.PortType, 2);

    // Options mode through its command: no manager boxes, no Save when not allowed.
    DialogDriver<CgudOptions> driver([&](CgudOptions& shown) {
        EXPECT_FALSE(shown.m_managerBox->IsShown());
        EXPECT_FALSE(shown.m_userSaveBox->IsShown());
        EXPECT_FALSE(shown.m_saveButton->IsShown());
        EXPECT_EQ(shown.GetTitle(), "Options");
        shown.EndModal(wxID_CANCEL);
    });
    Command(ID_TOOL_OPTIONS);
    EXPECT_TRUE(driver.m_done);
}

TEST_F(Frame, PrintPreviewAndPrintToPdf)
{
    // Ready: nothing to print.
    EXPECT_FALSE(Enabled(wxID_PRINT));
    EXPECT_FALSE(Enabled(wxID_PREVIEW));
    // Page setup and margins do not depend on stored data, so they are open even while printing is
    // not.
    EXPECT_TRUE(Enabled(wxID_PAGE_SETUP));
    EXPECT_TRUE(Enabled(ID_PAGE_MARGINS));
    Doc()->SetState(DOC_STATE_STOPPED);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return Enabled(wxID_PRINT); }));
    EXPECT_TRUE(Enabled(wxID_PREVIEW));

    Command(wxID_PREVIEW);
    wxPreviewFrame* preview = nullptr;
    // The command returns no window, so the preview is looked for among the program's top-level
    // windows.
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* found = dynamic_cast<wxPreviewFrame*>(window))
            preview = found;
    }
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetTitle(), "Print Preview");
    EXPECT_TRUE(qvtest::PumpUntil([&] { return qvtest::IsOnDisplay(preview); }));
    EXPECT_FALSE(Screenshot(preview, "print-preview").empty());
    EXPECT_TRUE(qvtest::CloseWindow(preview));

    CguvView* view = m_app->m_docManager->GetPrintableView();
    ASSERT_NE(view, nullptr);
    const std::string pdf = qvtest::MakeTempDir("print") + "/graph.pdf";
    // OnCreatePrintout hands over a new object that the caller must delete, hence the unique_ptr.
    std::unique_ptr<wxPrintout> printout(view->OnCreatePrintout());
    ASSERT_TRUE(qvtest::PrintToPdf(*printout, pdf));
    const std::string bytes = qvtest::ReadFile(pdf);
    ASSERT_EQ(bytes.substr(0, 5), "%PDF-");
    int pages = 0;
    // The search text is also the beginning of "/Type /Pages", the node that holds the page list.
    // Comparing 12 characters tells them apart: with one such node and one page there are two
    // matches, which add 0 and 1.
    for (size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
        pages += bytes.compare(at, 12, "/Type /Pages") == 0 ? 0 : 1;
    EXPECT_EQ(pages, 1);
}

TEST_F(Frame, PageMarginsDialogEditsMillimetres)
{
    DialogDriver<CgumPageMargins> driver([](CgumPageMargins& dialog) {
        EXPECT_EQ(dialog.m_left->GetValue(), "10");
        dialog.m_left->ChangeValue("15");
        dialog.m_bottom->ChangeValue("25");
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        dialog.GetEventHandler()->ProcessEvent(ok);
    });
    Command(ID_PAGE_MARGINS);
    ASSERT_TRUE(driver.m_done);
    const wxPageSetupDialogData& data = *m_app->m_docManager->m_pageSetupData;
    // The points hold left and top, then right and bottom. Only left and bottom were edited, so
    // the other two keep their 10 mm.
    EXPECT_EQ(data.GetMarginTopLeft(), wxPoint(15, 10));
    EXPECT_EQ(data.GetMarginBottomRight(), wxPoint(10, 25));

    DialogDriver<CgumPageMargins> cancel([](CgumPageMargins& dialog) {
        dialog.m_left->ChangeValue("40");
        dialog.EndModal(wxID_CANCEL);
    });
    Command(ID_PAGE_MARGINS);
    // The 40 typed before Cancel must be dropped, leaving the 15 from the accepted dialog.
    EXPECT_EQ(m_app->m_docManager->m_pageSetupData->GetMarginTopLeft(), wxPoint(15, 10));
}

// On A4 each pair of opposite margins may take 210 - 50 mm: what leaves the
// graph less is refused with the message, the dialog stays open with the
// texts as typed, and the margins stay as they were until OK takes a pair
// that fits.
TEST_F(Frame, PageMarginsRefuseWhatLeavesTheGraphTooLittleRoom)
{
    const char* const kRoom = "These margins leave too little room for the graph.\nLeft and right together, and top "
                              "and bottom together, may be at most 160 mm.";
    // The pairs test both sides of the limit in both directions: 80 + 81 = 161 across and 81 + 80
    // = 161 down are refused, while 80 + 80 = 160 is accepted either way. In each refused row the
    // other direction is well within the limit, so a single bad pair is enough.
    struct Pair
    {
        const char* left;
        const char* top;
        const char* right;
        const char* bottom;
        bool refused;
    } const kPairs[] = {
        {"999", "10", "10", "10", true}, {"100", "10", "100", "10", true}, {"80", "10", "81", "10", true},
        {"10", "81", "10", "80", true},  {"80", "20", "80", "30", false}, {"30", "80", "15", "80", false},
    };
    // No Page Setup yet: the paper is not known, and A4 is assumed.
    for (const Pair& pair : kPairs) {
        SCOPED_TRACE(wxString::Format("%s %s %s %s", pair.left, pair.top, pair.right, pair.bottom).utf8_string());
        // Read anew for each pair, because an accepted pair becomes the starting point of the
        // next. A refusal must leave exactly these values.
        const wxPoint topLeft = m_app->m_docManager->m_pageSetupData->GetMarginTopLeft();
        const wxPoint bottomRight = m_app->m_docManager->m_pageSetupData->GetMarginBottomRight();
        // Emptied for each pair, so that the count below covers this dialog's message alone.
        m_boxes->m_calls.clear();
        bool stayed = false;
        wxString kept;
        DialogDriver<CgumPageMargins> driver([&](CgumPageMargins& dialog) {
            dialog.m_left->ChangeValue(pair.left);
            dialog.m_top->ChangeValue(pair.top);
            dialog.m_right->ChangeValue(pair.right);
            dialog.m_bottom->ChangeValue(pair.bottom);
            Press(dialog, wxID_OK);
            // An accepted OK ends the modal state at once, while the dialog object lives on until
            // the command returns. That is why its text can still be read in the next line.
            stayed = dialog.IsModal();
            kept = dialog.m_left->GetValue();
            // A refused dialog is still waiting and must be closed here, or the command below
            // would not return. One that was accepted has already ended.
            if (stayed)
                Press(dialog, wxID_CANCEL);
        });
        Command(ID_PAGE_MARGINS);
        ASSERT_TRUE(driver.m_done);
        const wxPageSetupDialogData& data = *m_app->m_docManager->m_pageSetupData;
        EXPECT_EQ(stayed, pair.refused);
        EXPECT_EQ(kept, pair.left);
        if (pair.refused) {
            ASSERT_EQ(m_boxes->m_calls.size(), 1u);
            EXPECT_EQ(m_boxes->m_calls[0].text, kRoom);
            EXPECT_EQ(data.GetMarginTopLeft(), topLeft);
            EXPECT_EQ(data.GetMarginBottomRight(), bottomRight);
        } else {
            EXPECT_TRUE(m_boxes->m_calls.empty());
            EXPECT_EQ(data.GetMarginTopLeft(), wxPoint(atoi(pair.left), atoi(pair.top)));
            EXPECT_EQ(data.GetMarginBottomRight(), wxPoint(atoi(pair.right), atoi(pair.bottom)));
        }
    }
}

TEST_F(Frame, PushButtonAndToolBarSwitchWithoutDocument)
{
    m_app->m_docManager->CloseDocuments(false);
    qvtest::HandlePending();
    EXPECT_FALSE(Enabled(ID_START)); // document commands are inert
    EXPECT_TRUE(Enabled(ID_ADMIN_SETTINGS));
    // The press alone must not create a document; the click that follows does.
    Command(ID_EVT_BUTTON_PRESS);
    EXPECT_EQ(Doc(), nullptr);
    Command(ID_EVT_BUTTON_CLICK);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return Doc() != nullptr; }));

    Command(ID_VIEW_TOOLBAR);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return !m_frame->m_toolBar->IsShown(); }));
    EXPECT_FALSE(m_app->m_options.m_showToolBar);
    // The content panel keeps exactly the client area.
    EXPECT_TRUE(qvtest::PumpUntil([&] { return m_content->GetSize() == m_frame->GetClientSize(); }));
    Command(ID_VIEW_TOOLBAR);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return m_frame->m_toolBar->IsShown(); }));
    EXPECT_TRUE(qvtest::PumpUntil([&] { return m_content->GetSize() == m_frame->GetClientSize(); }));

    m_app->m_options.SetUserLevel(2); // no tool-bar switch at level 2
    Command(ID_VIEW_TOOLBAR);
    // The command must do nothing here. Had it worked, the switch, which was turned back on above,
    // would now be false.
    EXPECT_TRUE(m_app->m_options.m_showToolBar);
    m_app->m_options.SetUserLevel(4);

    // What holding the button does depends on there being no document, so the one made by the
    // click is closed first.
    m_app->m_docManager->CloseDocuments(false);
    qvtest::HandlePending();
    Command(ID_EVT_BUTTON_LONG); // held with no document: quit
    // The application's frame pointer becomes null once the window is really gone, which happens
    // only as the loop runs on.
    EXPECT_TRUE(qvtest::PumpUntil([&] { return m_app->m_frame == nullptr; }));
}

} // namespace
