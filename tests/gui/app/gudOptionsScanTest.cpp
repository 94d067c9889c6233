// The Options dialog and the Bluetooth LE scan dialog in the running program
// with the simulated logger, whose simulated Bluetooth LE adapter has two
// loggers in range.
#include "document/appOptions.h"
#include "app/gudOptions.h"
#include "app/gumApp.h"
#include "app/gumFrame.h"
#include "common/gumIds.h"
#include "dialogs/gudBLEScan.h"
#include "docview/gumDoc.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/manager/xhwBoxes.h"
#include "core/document/testLoggers.h"
#include "support/dialogDriver.h"
#include "support/appTest.h"
#include "support/guiSupport.h"
#include "support/testBoxes.h"
#include "support/testEnvironment.h"
#include "support/testWaitTap.h"
#include "transport/zxBtle.h"
#include "transport/zxBtleIdentifiers.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

using qvtest::DialogDriver;

namespace {

const wxString kSim1 = "Kestilon SIM-1";
const wxString kSim2 = "Tundrane 2 SIM-2";

class OptionsScan : public qvtest::CappTest
{
protected:
    void SetUp() override
    {
        ::setenv("QUORVANTI_SIMULATE", "1", 1);
        qvtest::CappTest::SetUp();
        ASSERT_TRUE(qvtest::PumpUntil([this] {
            CdocDoc* doc = m_app->GetCurrentDocDoc();
            return doc && doc->m_boxInfo.m_info.m_hardware == BOX_TYPE_SIMULATED;
        }));
    }

    void TearDown() override
    {
        qvtest::CappTest::TearDown();
        ::unsetenv("QUORVANTI_SIMULATE");
    }

    // A click on the scan check box, which toggles it before the event.
    static void ToggleScan(CgudBLEScan& dialog)
    {
        dialog.m_scanBox->SetValue(!dialog.m_scanBox->GetValue());
        wxCommandEvent click(wxEVT_CHECKBOX, ID_BLE_SCAN_CHECK);
        click.SetEventObject(dialog.m_scanBox);
        dialog.GetEventHandler()->ProcessEvent(click);
    }

    static void Pick(CgudBLEScan& dialog, int row)
    {
        dialog.m_list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        wxListEvent selected(wxEVT_LIST_ITEM_SELECTED, ID_BLE_SCAN_LIST);
        selected.m_itemIndex = row;
        selected.SetEventObject(dialog.m_list);
        dialog.GetEventHandler()->ProcessEvent(selected);
    }

    static std::vector<wxString> Rows(CgudBLEScan& dialog)
    {
        std::vector<wxString> rows;
        for (int row = 0; row < dialog.m_list->GetItemCount(); ++row)
            rows.push_back(dialog.m_list->GetItemText(row));
        return rows;
    }

    static int SelectedRow(CgudBLEScan& dialog)
    {
        return int(dialog.m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
    }

    static bool OkEnabled(CgudBLEScan& dialog) { return dialog.FindWindow(wxID_OK)->IsEnabled(); }

    wxString UserOptionsFile()
    {
        wxFileName file;
        m_app->m_res.GetUserOptionsFile(file);
        return file.GetFullPath();
    }

};

TEST_F(OptionsScan, ScanListsTheLastFoundFirstAndTheOptionsTakeThePick)
{
    CxhwBoxes& boxes = *m_app->m_boxes;
    const int searching = boxes.GetState();
    bool scanned = false;
    DialogDriver<CgudOptions> options([&](CgudOptions& dialog) {
        DialogDriver<CgudBLEScan> scan([&](CgudBLEScan& scanDialog) {
            scanned = true;
            // The logger search pauses while the dialog is open.
            EXPECT_EQ(boxes.GetAckState(), BOXES_STATE_IDLE);
            // Nothing remembered yet: an empty list, no scan, OK disabled.
            EXPECT_TRUE(Rows(scanDialog).empty());
            EXPECT_FALSE(scanDialog.m_scanBox->GetValue());
            EXPECT_FALSE(zxGetBtle().IsScanning());
            EXPECT_FALSE(OkEnabled(scanDialog));
            ToggleScan(scanDialog);
            EXPECT_TRUE(zxGetBtle().IsScanning());
            ASSERT_TRUE(qvtest::PumpUntil([&] { return Rows(scanDialog).size() == 2; }));
            EXPECT_EQ(Rows(scanDialog), (std::vector<wxString>{kSim2, kSim1}));
            EXPECT_TRUE(scanDialog.m_scanBox->GetValue());
            EXPECT_FALSE(OkEnabled(scanDialog));
            Pick(scanDialog, 1);
            EXPECT_EQ(scanDialog.m_selectedIndex, 0);
            EXPECT_TRUE(OkEnabled(scanDialog));
            EXPECT_FALSE(qvtest::SaveScreenshot(&scanDialog, "bluetooth-scan").empty());
            Press(scanDialog, wxID_OK);
        });
        Press(dialog, ID_OPTIONS_SMART_SEARCH);
        EXPECT_TRUE(scan.m_done);
        // The scan stopped with the dialog, and the search goes on.
        EXPECT_FALSE(zxGetBtle().IsScanning());
        EXPECT_EQ(boxes.GetState(), searching);
        EXPECT_EQ(dialog.m_smartName, kSim1);
        EXPECT_EQ(dialog.m_smartUUID, "5A1E0001-7C3E-4A1D-9E85-3D6B20C4F9A1");
        EXPECT_EQ(dialog.m_smartNameText->GetLabel(), kSim1);
        EXPECT_TRUE(dialog.m_smartBox->GetValue());
        Press(dialog, wxID_OK);
    });
    ASSERT_EQ(searching, BOXES_STATE_CONNECT);
    Command(ID_TOOL_OPTIONS);
    ASSERT_TRUE(options.m_done);
    ASSERT_TRUE(scanned);
    const CappOptionsFile applied = m_app->m_options.GetCurrentCopy();
    EXPECT_EQ(applied.BluetoothSmartName, kSim1);
    EXPECT_EQ(applied.BluetoothSmartUUID, "5A1E0001-7C3E-4A1D-9E85-3D6B20C4F9A1");
    // Applied: the link now holds it as the selected logger, last in its list.
    EXPECT_EQ(zxGetBtle().GetSelectedIndex(), zxGetBtle().GetLoggerCount() - 1);
}

// How the logger search, busy with a logger slow to answer, meets the
// Bluetooth Smart "Search...".
enum SlowSearch
{
    GIVES_WAY,   // the logger answers while the program waits
    GIVEN_UP,    // the user presses Escape in the wait
    NEVER_PAUSES // the logger answers only after the wait's bound
};

struct BusySearch
{
    const char* name;
    SlowSearch search;
    const char* said; // nullptr: nothing
};

void PrintTo(const BusySearch& search, std::ostream* out)
{
    *out << search.name;
}

class OptionsScanBusy : public OptionsScan, public testing::WithParamInterface<BusySearch>
{
};

// "Search..." while the logger search identifies a logger slow to answer
// waits for the search to pause, as the other waits for the logger do: the
// scan dialog shows once it has; Escape gives the wait up and nothing is
// said; a search that does not pause within the bound is named as what is
// busy, not Bluetooth. The search goes on after each.
TEST_P(OptionsScanBusy, SearchWaitsForTheLoggerSearch)
{
    const BusySearch& c = GetParam();
    CxhwBoxes& boxes = *m_app->m_boxes;
    ASSERT_EQ(boxes.GetState(), BOXES_STATE_CONNECT);
    bool scanned = false;
    int waits = 0;
    DialogDriver<CgudOptions> options([&](CgudOptions& dialog) {
        DialogDriver<CgudBLEScan> scan([&](CgudBLEScan& scanDialog) {
            scanned = true;
            scanDialog.EndModal(wxID_CANCEL);
        });
        qvtest::CheldSimulatedLogger slow;
        ASSERT_TRUE(qvtest::PumpUntil([&] { return slow.IsAsked(); }));
        bool acted = false;
        qvtest::CtestWaitTap tap([&] {
            if (acted)
                return;
            acted = true;
            if (c.search == GIVES_WAY) {
                slow.Release();
            } else if (c.search == GIVEN_UP) {
                wxUIActionSimulator keys;
                keys.Char(WXK_ESCAPE);
            }
        });
        Press(dialog, ID_OPTIONS_SMART_SEARCH);
        waits = tap.Waits();
        slow.Release();
        Press(dialog, wxID_CANCEL);
    });
    m_boxes->m_calls.clear();
    Command(ID_TOOL_OPTIONS);
    ASSERT_TRUE(options.m_done);
    EXPECT_EQ(waits, 1) << "the search is waited for";
    EXPECT_EQ(scanned, c.search == GIVES_WAY);
    std::vector<std::string> said;
    for (const CzxBoxCall& call : m_boxes->m_calls)
        said.push_back(call.text.ToStdString());
    EXPECT_EQ(said, c.said ? std::vector<std::string>{c.said} : std::vector<std::string>{});
    EXPECT_EQ(boxes.GetState(), BOXES_STATE_CONNECT);
    ASSERT_TRUE(qvtest::PumpUntil([&] {
        CdocDoc* doc = m_app->GetCurrentDocDoc();
        return doc && doc->m_boxInfo.m_info.m_hardware == BOX_TYPE_SIMULATED
               && boxes.m_box.GetAckState() == BOX_STATE_MONITOR;
    })) << "the search finds the logger again";
}

INSTANTIATE_TEST_SUITE_P(
    Searches, OptionsScanBusy,
    testing::Values(BusySearch{"GivesWay", GIVES_WAY, nullptr}, BusySearch{"GivenUp", GIVEN_UP, nullptr},
                    BusySearch{"NeverPauses", NEVER_PAUSES,
                               "Cannot search while the program is still looking for a logger on the other "
                               "links. Please try again."}),
    [](const testing::TestParamInfo<BusySearch>& info) { return std::string(info.param.name); });

TEST_F(OptionsScan, PoweredOffAdapterIsReportedAndCancelChangesNothing)
{
    CzxBtleManager::Shared().UseSimulated().SetState(BTLE_STATE_POWERED_OFF);
    wxString identifier = "unchanged", name = "unchanged";
    DialogDriver<CgudBLEScan> scan([&](CgudBLEScan& dialog) {
        EXPECT_EQ(dialog.GetTitle(), "Bluetooth Smart Devices");
        EXPECT_FALSE(dialog.m_failedText->IsShown());
        ToggleScan(dialog);
        EXPECT_FALSE(dialog.m_scanBox->GetValue());
        EXPECT_TRUE(dialog.m_failedText->IsShown());
        EXPECT_EQ(dialog.m_failedText->GetLabel(), "Scan failed to start - Bluetooth is powered off");
        EXPECT_FALSE(qvtest::SaveScreenshot(&dialog, "bluetooth-scan-powered-off").empty());
        dialog.EndModal(wxID_CANCEL);
    });
    EXPECT_FALSE(gudShowBLEScan(nullptr, identifier, name, false));
    ASSERT_TRUE(scan.m_done);
    EXPECT_EQ(identifier, "unchanged");
    EXPECT_EQ(name, "unchanged");
}

TEST_F(OptionsScan, PickSurvivesDiscoveriesAndClearKeepsScanning)
{
    CzxBtleAdapter& adapter = CzxBtleManager::Shared().UseSimulated();
    adapter.AddInRange({"5A1E0003-7C3E-4A1D-9E85-3D6B20C4F9A1", ""});
    wxString identifier, name = "before";
    DialogDriver<CgudBLEScan> scan([&](CgudBLEScan& dialog) {
        ToggleScan(dialog);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return Rows(dialog).size() == 3; }));
        // An unnamed logger is listed as Unknown.
        EXPECT_EQ(Rows(dialog), (std::vector<wxString>{"Unknown", kSim2, kSim1}));
        Pick(dialog, 2);
        adapter.AddInRange({"5A1E0004-7C3E-4A1D-9E85-3D6B20C4F9A1", "Late"});
        ASSERT_TRUE(qvtest::PumpUntil([&] { return Rows(dialog).size() == 4; }));
        EXPECT_EQ(dialog.m_selectedIndex, 0);
        EXPECT_EQ(SelectedRow(dialog), 3);
        EXPECT_EQ(dialog.m_list->GetItemText(3), kSim1);

        // Clear during a scan: an empty list, the remembered ones forgotten, still scanning.
        Press(dialog, ID_BLE_SCAN_CLEAR);
        EXPECT_TRUE(zxGetBtle().IsScanning());
        EXPECT_TRUE(dialog.m_scanBox->GetValue());
        EXPECT_FALSE(OkEnabled(dialog));
        EXPECT_EQ(CzxBtleManager::Shared().GetIdentifiers().GetCount(), 0u);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return Rows(dialog).size() == 4; }));
        // The unnamed one, found third, is returned with its empty name.
        EXPECT_EQ(dialog.m_list->GetItemText(1), "Unknown");
        Pick(dialog, 1);
        EXPECT_EQ(dialog.m_selectedIndex, 2);
        Press(dialog, wxID_OK);
    });
    EXPECT_TRUE(gudShowBLEScan(nullptr, identifier, name, true));
    ASSERT_TRUE(scan.m_done);
    // Closing the dialog stopped the scan.
    EXPECT_FALSE(zxGetBtle().IsScanning());
    EXPECT_EQ(name, "");
    EXPECT_EQ(identifier, "5A1E0003-7C3E-4A1D-9E85-3D6B20C4F9A1");
}

TEST_F(OptionsScan, LevelAppliesForThisRunAndOnlySaveWritesTheFile)
{
    m_app->m_options.m_settings.UserSave = true;
    const wxString file = UserOptionsFile();
    ASSERT_FALSE(wxFileExists(file));
    DialogDriver<CgudOptions> first([&](CgudOptions& dialog) {
        EXPECT_TRUE(dialog.m_saveButton->IsShown());
        Press(dialog, ID_OPTIONS_LEVEL); // 4 -> 1
        EXPECT_EQ(dialog.m_userLevel, 1);
        const wxBitmap& shown = dialog.m_levelButton->GetBitmap();
        EXPECT_EQ(shown.GetSize(), wxSize(32, 32));
        Press(dialog, wxID_OK);
    });
    Command(ID_TOOL_OPTIONS);
    ASSERT_TRUE(first.m_done);
    EXPECT_EQ(m_app->m_options.GetUserLevel(), 1);
    EXPECT_FALSE(wxFileExists(file));

    // Level 1 has no Options command; the administrator's key still opens the dialog,
    // so the options go back to level 3 through a fresh Options run there.
    m_app->m_options.SetUserLevel(3);
    DialogDriver<CgudOptions> second([&](CgudOptions& dialog) {
        Press(dialog, ID_OPTIONS_LEVEL); // 3 -> 4
        Press(dialog, ID_OPTIONS_LEVEL); // 4 -> 1
        Press(dialog, ID_OPTIONS_LEVEL); // 1 -> 2
        Press(dialog, ID_OPTIONS_SAVE);
    });
    Command(ID_TOOL_OPTIONS);
    ASSERT_TRUE(second.m_done);
    EXPECT_EQ(m_app->m_options.GetUserLevel(), 2);
    ASSERT_TRUE(wxFileExists(file));
    EXPECT_NE(qvtest::ReadFile(file.ToStdString()).find("UserLevel=2\n"), std::string::npos);
}

TEST_F(OptionsScan, CancelledFolderChooserKeepsTheDataFolder)
{
    const std::string folder = qvtest::MakeTempDir("data");
    const std::string chosen = qvtest::MakeTempDir("chosen");
    std::vector<wxString> starts;
    wxString answer;
    gudSetFolderChooser([&](const wxString& message, const wxString& start) {
        EXPECT_EQ(message, "Select a directory");
        starts.push_back(start);
        return answer;
    });
    DialogDriver<CgudOptions> options([&](CgudOptions& dialog) {
        dialog.m_folder = folder;
        dialog.TransferDataToWindow();
        Press(dialog, ID_OPTIONS_BROWSE); // cancelled
        EXPECT_EQ(dialog.m_folder, folder);
        answer = chosen;
        Press(dialog, ID_OPTIONS_BROWSE);
        EXPECT_EQ(dialog.m_folder, chosen);
        answer.clear();
        Press(dialog, ID_OPTIONS_BROWSE); // cancelled again
        Press(dialog, wxID_OK);
    });
    Command(ID_TOOL_OPTIONS);
    gudSetFolderChooser(nullptr);
    ASSERT_TRUE(options.m_done);
    EXPECT_EQ(starts, (std::vector<wxString>{folder, folder, chosen}));
    EXPECT_EQ(m_app->m_options.GetCurrentCopy().FileFolder, chosen);
}

const wxString kSim1Id = "5A1E0001-7C3E-4A1D-9E85-3D6B20C4F9A1";

// The user's list of remembered loggers, written before the program starts:
// three names only the list knows, one of them by an editor in ISO-8859-1
// and one in UTF-8, and the simulated logger in range.
class RememberedScan : public OptionsScan
{
protected:
    void SetUp() override
    {
        m_file = CzxBtleIdentifiers().GetPath().utf8_string();
        std::filesystem::create_directories(std::filesystem::path(m_file).parent_path());
        qvtest::WriteFile(m_file, "0B0E0001-0000-4000-8000-000000000001\tLab logger\n"
                                  "0B0E0002-0000-4000-8000-000000000002\tCaf\xE9 bench\n"
                                  "0B0E0003-0000-4000-8000-000000000003\tSch\xC3\xBCler Ger\xC3\xA4t 1\n" +
                                      kSim1Id.utf8_string() + "\t" + kSim1.utf8_string() + "\n");
        OptionsScan::SetUp();
    }

    std::string m_file;
};

// The remembered logger in range is listed, and the scan that rewrites the list
// keeps them all, in UTF-8; Cancel leaves it so.
TEST_F(RememberedScan, AListWithAnIso88591NameIsReadWholeAndWrittenBackWhole)
{
    const wxString cafe = wxString::FromUTF8("Caf\xC3\xA9 bench");
    const wxString pupils = wxString::FromUTF8("Sch\xC3\xBCler Ger\xC3\xA4t 1");
    DialogDriver<CgudOptions> options([&](CgudOptions& dialog) {
        DialogDriver<CgudBLEScan> scan([&](CgudBLEScan& scanDialog) {
            // The list shows the remembered loggers in range.
            EXPECT_EQ(Rows(scanDialog), (std::vector<wxString>{kSim1}));
            ToggleScan(scanDialog);
            ASSERT_TRUE(qvtest::PumpUntil([&] { return Rows(scanDialog).size() == 2; }));
            EXPECT_EQ(Rows(scanDialog), (std::vector<wxString>{kSim2, kSim1}));
            Press(scanDialog, wxID_CANCEL);
        });
        Press(dialog, ID_OPTIONS_SMART_SEARCH);
        EXPECT_TRUE(scan.m_done);
        Press(dialog, wxID_CANCEL);
    });
    Command(ID_TOOL_OPTIONS);
    ASSERT_TRUE(options.m_done);
    const std::string saved = qvtest::ReadFile(m_file);
    for (const char* line : {"0B0E0001-0000-4000-8000-000000000001\tLab logger\n",
                             "0B0E0002-0000-4000-8000-000000000002\tCaf\xC3\xA9 bench\n",
                             "0B0E0003-0000-4000-8000-000000000003\tSch\xC3\xBCler Ger\xC3\xA4t 1\n",
                             "5A1E0001-7C3E-4A1D-9E85-3D6B20C4F9A1\tKestilon SIM-1\n",
                             "5A1E0002-7C3E-4A1D-9E85-3D6B20C4F9A1\tTundrane 2 SIM-2\n"})
        EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;

    // The next start reads it back the same.
    CzxBtleIdentifiers again;
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.GetNames(), (std::vector<wxString>{"Lab logger", cafe, pupils, kSim1, kSim2}));
}

} // namespace
