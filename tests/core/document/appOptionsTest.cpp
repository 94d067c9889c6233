// Test label: threads
#include "common/gumResCore.h"
#include "document/appOptions.h"
#include "support/testBoxes.h"
#include "support/testEnvironment.h"
#include "support/testOrdinaryUser.h"
#include "transport/zxMessageBox.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using qvtest::ReadFile;
using qvtest::WriteFile;

namespace {

// Points the user's and the all-users' settings folders at fresh folders.
class OptionsFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = qvtest::MakeTempDir("options");
        m_savedHome = std::getenv("XDG_CONFIG_HOME");
        m_savedDirs = std::getenv("XDG_CONFIG_DIRS");
        ::setenv("XDG_CONFIG_HOME", (m_dir + "/user").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (m_dir + "/all").c_str(), 1);
        // These are only paths, nothing is created yet, so a test starts with no settings at all
        // and makes just the files it needs. The last path lies under the user's folder although
        // it is called AllUsers: it is the copy meant for an administrator to install, not the
        // file in force for all users.
        m_allUsers = m_dir + "/all/Quorvanti/Settings.txt";
        m_userSettings = m_dir + "/user/Quorvanti/Settings.txt";
        m_userOptions = m_dir + "/user/Quorvanti/Options.txt";
        m_forAllUsers = m_dir + "/user/Quorvanti/AllUsers/Settings.txt";
    }

    // The environment belongs to the whole process, so tests that run later in the same process
    // would otherwise look for settings in this test's folder. setenv copies its strings, so the
    // members may go away afterwards.
    void TearDown() override
    {
        ::setenv("XDG_CONFIG_HOME", m_savedHome.c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", m_savedDirs.c_str(), 1);
    }

    std::string m_dir;
    std::string m_savedHome;
    std::string m_savedDirs;
    std::string m_allUsers;
    std::string m_userSettings;
    std::string m_userOptions;
    std::string m_forAllUsers;
    // Collects the message boxes the options code asks for while the fixture lives. Tests count
    // m_calls to prove that something was silent or was told exactly once, and search the text of
    // a call for paths and reasons.
    qvtest::CtestBoxes m_boxes;
};

// Compares two records through the key and value texts WriteValue gives for each index, so it sees
// precisely what a saved file would hold. A field that WriteValue does not give would go unnoticed
// here.
bool SameRecord(const CappOptionsFile& a, const CappOptionsFile& b)
{
    for (int i = 0; i < CappOptionsFile::kValueCount; ++i) {
        wxString ka, va, kb, vb;
        a.WriteValue(i, ka, va);
        b.WriteValue(i, kb, vb);
        if (ka != kb || va != vb)
            return false;
    }
    return true;
}

// Puts the text in read.txt and reads it into a record that starts with the defaults, so whatever
// the text does not set shows its default. The check is EXPECT_TRUE because the ASSERT macros
// return without a value and cannot stand in a function that returns a record.
CappOptionsFile ReadText(const std::string& dir, const std::string& text)
{
    const std::string path = dir + "/read.txt";
    WriteFile(path, text);
    CappOptionsFile record;
    EXPECT_TRUE(record.Read(path));
    return record;
}

TEST_F(OptionsFiles, WritesExactlyFourteenLinesAndReadsThemBack)
{
    // The values are chosen away from the defaults, for example PortBtooth 0 instead of 6,
    // PortSerial 99 instead of 4 and ManagerMode false instead of true. A field lost in writing or
    // reading would fall back to its default and fail the comparison below.
    CappOptionsFile record;
    record.ManagerMode = false;
    record.PortType = 2;
    record.PortBtooth = 0;
    record.PortSerial = 99;
    record.UserLevel = 1;
    record.FileFolder = wxString::FromUTF8("/home/ana/Données");
    record.UserSave = true;
    record.MaxSensingPlaces = 0;
    record.MaxTimingPlaces = 5;
    record.BluetoothName = "Lab logger";
    record.BluetoothAddress = "00-11-22-33-44-55";
    record.BluetoothSmart = false;
    record.BluetoothSmartUUID = "7c3e1101-4a1d-4f2b-9e85-3d6b20c4f9a1";
    record.BluetoothSmartName = "Tundrane 2";
    // Neither deep nor er exists, so Write has to make the missing folders itself.
    const std::string path = m_dir + "/deep/er/Options.txt";
    ASSERT_TRUE(record.Write(path));
    // Compares the whole file, so the order of the keys is fixed as well as their spelling. The é
    // of the folder must come out as the two UTF-8 bytes C3 A9. The literal is split after them
    // because the following e is a hexadecimal digit and would be taken into the escape.
    EXPECT_EQ(ReadFile(path),
              "PortBtooth=0\nPortSerial=99\nPortType=2\nUserLevel=1\nUserSave=1\n"
              "FileFolder=/home/ana/Donn\xC3\xA9" "es\nMaxSensingPlaces=0\nMaxTimingPlaces=5\n"
              "ManagerMode=0\nBluetoothName=Lab logger\nBluetoothAddress=00-11-22-33-44-55\n"
              "BluetoothSmart=0\nBluetoothSmartUUID=7c3e1101-4a1d-4f2b-9e85-3d6b20c4f9a1\n"
              "BluetoothSmartName=Tundrane 2\n");
    CappOptionsFile back;
    ASSERT_TRUE(back.Read(path));
    EXPECT_TRUE(SameRecord(record, back));

    wxString key, value;
    // Valid indexes run from 0 to 13, one for each line of the file; the first index past either
    // end is refused.
    EXPECT_FALSE(record.WriteValue(14, key, value));
    EXPECT_FALSE(record.WriteValue(-1, key, value));
    EXPECT_FALSE(back.Read(m_dir + "/missing.txt"));
}

TEST_F(OptionsFiles, EveryKeyTakesOnlyItsRange)
{
    struct Case
    {
        const char* line;
        bool accepted;
    };
    // The rows probe both sides of the limits: ports 0 to 99, port type 0 to 2, user level 1 to 4,
    // decimal places 0 to 5 and flags 0 or 1. A number must fill the whole value, so "+2" passes
    // but "2x", "2.0", an empty text and a number too large for 32 bits do not. An empty value is
    // fine for a text key such as FileFolder.
    const Case cases[] = {
        {"PortBtooth=0", true},       {"PortBtooth=99", true},       {"PortBtooth=100", false},
        {"PortBtooth=-1", false},     {"PortSerial=0", true},        {"PortSerial=100", false},
        {"PortType=0", true},         {"PortType=2", true},          {"PortType=3", false},
        {"UserLevel=1", true},        {"UserLevel=4", true},         {"UserLevel=0", false},
        {"UserLevel=5", false},       {"UserLevel=+2", true},        {"UserLevel=2x", false},
        {"UserLevel=", false},        {"UserLevel=2.0", false},      {"UserLevel=99999999999", false},
        {"MaxSensingPlaces=5", true}, {"MaxSensingPlaces=6", false}, {"MaxTimingPlaces=0", true},
        {"MaxTimingPlaces=-1", false}, {"UserSave=1", true},         {"UserSave=2", false},
        {"ManagerMode=0", true},      {"ManagerMode=yes", false},    {"BluetoothSmart=0", true},
        {"BluetoothSmart=", false},   {"FileFolder=", true},         {"BluetoothName=a=b", true},
        {"Colour=3", false},
    };
    for (const Case& c : cases) {
        CappOptionsFile record;
        const wxString line = c.line;
        // Splitting at the first equals sign leaves later ones in the value: "BluetoothName=a=b"
        // gives the key BluetoothName and the value "a=b".
        EXPECT_EQ(record.ReadValue(line.BeforeFirst('='), line.AfterFirst('=')), c.accepted) << c.line;
        CappOptionsFile defaults;
        // A refused value must leave the whole record at its defaults, not just its own field.
        // Accepted lines are not compared, since they may rightly change the record.
        if (!c.accepted) {
            EXPECT_TRUE(SameRecord(record, defaults)) << c.line;
        }
    }
}

TEST_F(OptionsFiles, ReadingTrimsIgnoresBadLinesAndMerges)
{
    // The text starts with a UTF-8 byte order mark. If it were kept as part of the first key,
    // "userlevel" would be unknown and the level would stay at 4 instead of becoming 2.
    const CappOptionsFile record = ReadText(m_dir,
                                            "\xEF\xBB\xBF"
                                            "  userlevel  =  2  \n"
                                            "# a comment without equals\n"
                                            "\n"
                                            "PORTSERIAL=0\r\n"
                                            "PortType=3\n"
                                            "MaxSensingPlaces=4\n"
                                            "MaxSensingPlaces=9\n"
                                            "FileFolder=\n"
                                            "BluetoothName= Lab = 2\n"
                                            "Unknown=1\n");
    EXPECT_EQ(record.UserLevel, 2);
    // The line ends in CR LF and its key is in capitals. With the CR left on, the value would not
    // be a plain number and the default of 4 would stay.
    EXPECT_EQ(record.PortSerial, 0);
    // PortType=3 is out of range, so the default 0 stays and the lines after it are still read.
    EXPECT_EQ(record.PortType, 0);
    EXPECT_EQ(record.MaxSensingPlaces, 4); // the last valid value
    EXPECT_TRUE(record.FileFolder.empty());
    // Only the ends of the value are trimmed; the spaces around the second equals sign belong to
    // the name.
    EXPECT_EQ(record.BluetoothName, "Lab = 2");
    // The text has no line for this key or for PortBtooth, so both keep their defaults.
    EXPECT_TRUE(record.ManagerMode);
    EXPECT_EQ(record.PortBtooth, 6);

    // Reading on top of a record changes only the keys the file gives.
    CappOptionsFile merged;
    merged.FileFolder = "/data";
    merged.UserLevel = 3;
    const std::string path = m_dir + "/only-level.txt";
    WriteFile(path, "UserLevel=1\n");
    ASSERT_TRUE(merged.Read(path));
    EXPECT_EQ(merged.UserLevel, 1);
    EXPECT_EQ(merged.FileFolder, "/data");

    // An empty file reads and changes nothing.
    WriteFile(path, "");
    EXPECT_TRUE(merged.Read(path));
    EXPECT_EQ(merged.UserLevel, 1);
}

TEST_F(OptionsFiles, WritingReplacesTheOldFileWhole)
{
    const std::string path = m_dir + "/Options.txt";
    WriteFile(path, "old contents\n");
    std::ifstream old(path, std::ios::binary); // still open on the old file
    CappOptionsFile record;
    record.UserLevel = 2;
    ASSERT_TRUE(record.Write(path));
    // The stream still refers to the file it opened, even after another file has taken over the
    // name. Had Write truncated and refilled that same file, this line would come out empty or as
    // the new text.
    std::string first;
    std::getline(old, first);
    EXPECT_EQ(first, "old contents"); // renamed over, never truncated in place
    // Thirteen characters are the whole first line, newline included, so this also shows that the
    // new file begins with the first key and has nothing left of the old text.
    EXPECT_EQ(ReadFile(path).substr(0, 13), "PortBtooth=6\n");
    int files = 0;
    // Looks only at the folder itself, not below it, and counts regular files. It has to run
    // before the blocker file is made, which would raise the count to 2.
    for (const auto& entry : fs::directory_iterator(m_dir))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1); // no temporary file left beside it

    // A file that cannot be written leaves nothing behind.
    WriteFile(m_dir + "/blocker", "x");
    // The path leads through a regular file, so its folder can neither exist nor be made. Unlike a
    // folder without write permission, this stops the superuser too, so the test gives the same
    // result for any account.
    EXPECT_FALSE(record.Write(m_dir + "/blocker/Options.txt"));
}

TEST_F(OptionsFiles, NoFilesMeansSilentDefaults)
{
    CappOptions options;
    // Missing files are not a failure: Load returns true and leaves the defaults, level 4 with all
    // features allowed.
    EXPECT_TRUE(options.Load(false));
    EXPECT_EQ(options.GetUserLevel(), 4);
    EXPECT_TRUE(options.m_settings.ManagerMode);
    EXPECT_TRUE(m_boxes.m_calls.empty());
    for (int n = 0; n < FEATURE_COUNT; ++n)
        EXPECT_TRUE(options.IsAllowed(n)) << n;

    // The argument decides only whether the missing file is told: the result is still true, but
    // now exactly one box appears.
    EXPECT_TRUE(options.Load(true));
    ASSERT_EQ(m_boxes.m_calls.size(), 1u);
    EXPECT_EQ(m_boxes.m_calls[0].text, "Could not load Settings file.");
}

TEST_F(OptionsFiles, MergeRulesOfSettingsAndOptions)
{
    struct Case
    {
        const char* allUsers;     // null: no file
        const char* userSettings; // null: no file
        const char* options;      // null: no file
        int level;
        bool managerMode;
        bool userSave;
        const char* folder;
    };
    // A row gives the files present and the values expected after loading them. In the last one
    // Options.txt lowers the level to 1, yet its UserSave=0 and ManagerMode=1 are passed over and
    // FileFolder, which it does not mention, stays /a from the settings.
    const Case cases[] = {
        // Only a level: every other field keeps its default.
        {"UserLevel=2\n", nullptr, nullptr, 2, true, false, ""},
        // The all-users file wins over the user's copy.
        {"UserLevel=2\n", "UserLevel=3\n", nullptr, 2, true, false, ""},
        {nullptr, "UserLevel=3\nManagerMode=0\n", nullptr, 3, false, false, ""},
        // Users may not keep options: Options.txt is ignored completely.
        {"UserLevel=2\nUserSave=0\n", nullptr, "UserLevel=4\nFileFolder=/x\n", 2, true, false, ""},
        // Users may keep options: read on top, but not these two values.
        {"UserLevel=2\nUserSave=1\nManagerMode=0\nFileFolder=/a\n", nullptr,
         "UserLevel=1\nUserSave=0\nManagerMode=1\n", 1, false, true, "/a"},
    };
    for (const Case& c : cases) {
        // Both trees are removed before each row, otherwise a file written for an earlier row
        // would still be found where this one has null.
        fs::remove_all(m_dir + "/all");
        fs::remove_all(m_dir + "/user");
        if (c.allUsers)
            WriteFile(m_allUsers, c.allUsers);
        if (c.userSettings)
            WriteFile(m_userSettings, c.userSettings);
        if (c.options)
            WriteFile(m_userOptions, c.options);
        CappOptions options;
        options.Load(false);
        // Labels a failure with the settings text. Each row must give at least one of the two
        // settings files, because a std::string cannot be made from a null pointer.
        const std::string what = c.allUsers ? c.allUsers : c.userSettings;
        EXPECT_EQ(options.GetUserLevel(), c.level) << what;
        EXPECT_EQ(options.GetCurrentCopy().ManagerMode, c.managerMode) << what;
        EXPECT_EQ(options.GetCurrentCopy().UserSave, c.userSave) << what;
        EXPECT_EQ(options.GetCurrentCopy().FileFolder, c.folder) << what;
        // The administrator's settings and the record in force must agree on manager mode,
        // whatever Options.txt says.
        EXPECT_EQ(options.m_settings.ManagerMode, c.managerMode) << what;
    }
    EXPECT_TRUE(m_boxes.m_calls.empty());
}

TEST(FeatureGate, CountsPerLevelAndOutOfRange)
{
    CappOptions options;
    // Indexed by level, so entry 0 is never used. The levels build up: level 2 allows 32 more than
    // level 1, level 3 another 58 and level 4 the last 15. A feature added or moved to another
    // level changes these totals.
    const int expected[5] = {0, 32, 64, 122, 137};
    for (int level = 1; level <= 4; ++level) {
        options.SetUserLevel(level);
        int allowed = 0;
        for (int n = 0; n < FEATURE_COUNT; ++n)
            allowed += options.IsAllowed(n) ? 1 : 0;
        EXPECT_EQ(allowed, expected[level]) << level;
        EXPECT_TRUE(options.IsAllowed(FEATURE_ALWAYS));
        EXPECT_TRUE(options.IsAllowed(FEATURE_WHOLE_NUMBERS));
        // Numbers outside 0 to 136 are refused at each level, even at level 4 where all 137
        // features are allowed.
        EXPECT_FALSE(options.IsAllowed(-1));
        EXPECT_FALSE(options.IsAllowed(137));
        EXPECT_FALSE(options.IsAllowed(100000));
    }
    // Pins the numbers of two features and the lowest level of three, so a feature inserted ahead
    // of them in the list shows up here even when the totals are adjusted.
    EXPECT_EQ(FEATURE_EXPORT, 20);
    EXPECT_EQ(FEATURE_OPTIONS, 35);
    EXPECT_EQ(CappOptions::GetFeatureLevel(FEATURE_EXPORT), 3);
    EXPECT_EQ(CappOptions::GetFeatureLevel(FEATURE_CALCULATE), 4);
    EXPECT_EQ(CappOptions::GetFeatureLevel(FEATURE_GRAPH_MENU), 2);
}

TEST(FeatureGate, SharedGateFollowsTheOptionsInForceAndRefusesWithoutThem)
{
    // Depends on no options object being alive, so no earlier test may leave one behind. Without
    // one the gate refuses even FEATURE_ALWAYS.
    EXPECT_EQ(appGetOptions(), nullptr);
    EXPECT_FALSE(appIsAllowed(FEATURE_ALWAYS));
    {
        // Constructing the object is enough to put it in force for the free functions; there is no
        // separate call to register it, and the end of the block takes it out again.
        CappOptions options;
        options.SetUserLevel(1);
        EXPECT_TRUE(appIsAllowed(FEATURE_ALWAYS));
        EXPECT_FALSE(appIsAllowed(FEATURE_EXPORT));
        EXPECT_FALSE(appIsAllowed(FEATURE_COUNT));
        options.SetUserLevel(3);
        EXPECT_TRUE(appIsAllowed(FEATURE_EXPORT));
        EXPECT_FALSE(appIsAllowed(FEATURE_CALCULATE));
    }
    EXPECT_FALSE(appIsAllowed(FEATURE_ALWAYS));
}

// The manager thread asks the gate, copies the record in force and searches
// the ports while the main thread makes and ends the options object: every read sees either a
// whole live object or none.
TEST(FeatureGate, AnotherThreadReadsWhileTheOptionsComeAndGo)
{
    constexpr int kCycles = 2000;
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    // The level of a default record, read before the thread starts. Each object made below keeps
    // this level, so it is the one value a reader may see.
    const int level = CappOptionsFile().UserLevel;
    std::atomic<bool> started{false};
    std::thread manager([&] {
        started = true;
        while (!stop) {
            appIsAllowed(FEATURE_ALWAYS);
            CappOptionsFile record;
            // 0 is not a valid level. Had appGetCurrentOptions reported success without filling
            // the record, the 0 would differ from the expected level and count as bad. A result of
            // false is fine, as it only means that no object was alive just then.
            record.UserLevel = 0;
            if (appGetCurrentOptions(record) && record.UserLevel != level)
                ++bad;
            // Set anew on each pass because the call changes it. The answer is not checked, since
            // it depends on whether an object is alive; the call is here to run against
            // construction and destruction.
            int port = 100;
            wxString name;
            appGetNextPort(port, name, false);
        }
    });
    // Waits until the thread is really running, otherwise the cycles could be over before its
    // first read and the test would prove nothing.
    while (!started)
        std::this_thread::yield();
    for (int i = 0; i < kCycles; ++i) {
        // The object dies at the end of each pass, so the loop switches between a live object and
        // none 2000 times while the other thread reads.
        auto options = std::make_unique<CappOptions>();
        EXPECT_EQ(appIsAllowed(FEATURE_ALWAYS), level >= 1);
    }
    stop = true;
    // The thread uses the local variables by reference, so it must have ended before they go and
    // before the count is judged.
    manager.join();
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(appGetOptions(), nullptr);
    CappOptionsFile record;
    EXPECT_FALSE(appGetCurrentOptions(record));
}

TEST(FeatureGate, LevelFlagsFollowTheLevel)
{
    struct Row
    {
        bool toolBar, title, gauge, table, digits;
    };
    // Row 0 only makes the level usable as the index. The flags do not simply add up: digits are
    // on at level 3 and off again at level 4, where title and table come on.
    const Row rows[5] = {{},
                         {false, false, false, false, false},
                         {false, false, true, false, false},
                         {true, false, true, false, true},
                         {true, true, true, true, false}};
    CappOptions options;
    for (int level = 1; level <= 4; ++level) {
        options.SetUserLevel(level);
        options.UpdateLevelFlags();
        const Row& r = rows[level];
        EXPECT_EQ(options.m_showToolBar, r.toolBar) << level;
        EXPECT_EQ(options.m_viewTitle, r.title) << level;
        EXPECT_EQ(options.m_viewGauge, r.gauge) << level;
        EXPECT_EQ(options.m_viewTable, r.table) << level;
        EXPECT_EQ(options.m_viewDigits, r.digits) << level;
    }
}

TEST(NextPort, OrderForEveryPortType)
{
    struct Case
    {
        int portType;
        bool smart;     // the record's BluetoothSmart
        bool leAllowed; // the caller's permission
        std::vector<int> order;
    };
    // Port 100 is USB, 103 Bluetooth LE, 102 Bluetooth, and small numbers are serial ports. The
    // search begins with 100 and returns to it after the last link. 103 takes part only if both
    // the record and the caller allow it. In the first row the calls turn 0 into 100, then 103, 1,
    // 2 and 100 again.
    const Case cases[] = {
        {0, true, true, {100, 103, 1, 2, 100}},
        {0, true, false, {100, 1, 2, 100}},
        {0, false, true, {100, 1, 2, 100}},
        {1, true, true, {100, 103, 102, 100}},
        {1, false, true, {100, 102, 100}},
        {2, true, true, {100, 103, 7, 100}},
        {2, true, false, {100, 7, 100}},
        {5, true, true, {100, 103, 1, 2, 100}}, // an unknown type searches automatically
    };
    for (const Case& c : cases) {
        CappOptionsFile record;
        record.PortType = c.portType;
        record.BluetoothSmart = c.smart;
        // Counts only when the port type is 2. The automatic search tries ports 1 and 2 whatever
        // stands here.
        record.PortSerial = 7;
        record.BluetoothAddress = "00-11-22";
        int port = 0; // nothing tried yet
        for (int expected : c.order) {
            // Filled with a wrong name before each call, so a port without a name must actively
            // clear it and the others must replace it.
            wxString name = "stale";
            // The port is both question and answer: the link tried last goes in and the next one
            // comes out, which is why it is kept over the whole inner loop.
            record.GetNextPort(port, name, c.leAllowed);
            EXPECT_EQ(port, expected) << "type " << c.portType;
            if (port == 100 || port == 103)
                EXPECT_TRUE(name.empty());
            else if (port == 102)
                EXPECT_EQ(name, "00-11-22");
            else
                EXPECT_EQ(name, wxString::Format("/dev/ttyS%d", port - 1));
        }
    }
}

// With no logger connected, applied options tell whether the search now
// tries other links: only a change of what a search of their port type
// tries counts.
TEST(NextPort, ApplyTellsWhenTheSearchTriesOtherLinks)
{
    struct Case
    {
        const char* what;
        int portType; // before the change
        std::function<void(CappOptionsFile&)> change;
        bool linkChanged;
    };
    // The same change can matter for one port type and not for another. A new PortSerial changes
    // nothing in the automatic search, which tries ports 1 and 2 anyway, but moves a search of
    // type 2 to another port.
    const Case cases[] = {
        {"nothing", 0, [](CappOptionsFile&) {}, false},
        {"the level", 2, [](CappOptionsFile& o) { o.UserLevel = 2; }, false},
        {"automatic to serial", 0, [](CappOptionsFile& o) { o.PortType = 2; }, true},
        {"serial to Bluetooth", 2, [](CappOptionsFile& o) { o.PortType = 1; }, true},
        {"serial port, automatic", 0, [](CappOptionsFile& o) { o.PortSerial = 2; }, false},
        {"serial port, serial", 2, [](CappOptionsFile& o) { o.PortSerial = 0; }, true},
        {"Bluetooth device, automatic", 0, [](CappOptionsFile& o) { o.BluetoothAddress = "00-11"; }, false},
        {"Bluetooth device, Bluetooth", 1, [](CappOptionsFile& o) { o.BluetoothAddress = "00-11"; }, true},
        {"Bluetooth LE allowed", 0, [](CappOptionsFile& o) { o.BluetoothSmart = false; }, true},
        {"Bluetooth LE logger", 2, [](CappOptionsFile& o) { o.BluetoothSmartUUID = "5A1E"; }, true},
    };
    for (const Case& c : cases) {
        CappOptions options;
        CappOptionsFile record = options.GetCurrentCopy();
        record.PortType = c.portType;
        // Puts the starting port type in force before the handler is set, so the handler records
        // only what the Set below reports.
        options.SetCurrent(record);
        std::vector<bool> linkChanged;
        options.m_applyHandler = [&](bool, bool, bool link) { linkChanged.push_back(link); };
        c.change(record);
        options.Set(record, false);
        // Comparing with a list of one value also checks that Set called the handler exactly once.
        EXPECT_EQ(linkChanged, std::vector<bool>{c.linkChanged}) << c.what;
    }
}

// A logger's link is kept by options whose search still tries it, by its
// name; over Bluetooth LE only for the logger selected before.
TEST(NextPort, KeptLinkIsOneTheNewSearchTries)
{
    struct Case
    {
        const char* what;
        int port;
        const char* name;
        std::function<void(CappOptionsFile&)> change;
        bool kept;
    };
    // USB and Bluetooth LE survive a change to another port type because those searches still try
    // them, provided LE stays on and the logger is the same. Port 1 is kept by the automatic
    // search, which includes it, and by type 2 only if PortSerial is 1.
    const Case cases[] = {
        {"USB, Bluetooth chosen", 100, "", [](CappOptionsFile& o) { o.PortType = 1; }, true},
        {"port 1, Bluetooth LE off", 1, "/dev/ttyS0", [](CappOptionsFile& o) { o.BluetoothSmart = false; }, true},
        {"port 1, port 1 chosen", 1, "/dev/ttyS0", [](CappOptionsFile& o) { o.PortType = 2, o.PortSerial = 1; }, true},
        {"port 1, port 2 chosen", 1, "/dev/ttyS0", [](CappOptionsFile& o) { o.PortType = 2, o.PortSerial = 2; }, false},
        {"port 1, Bluetooth chosen", 1, "/dev/ttyS0", [](CappOptionsFile& o) { o.PortType = 1; }, false},
        {"Bluetooth, same device", 102, "00-11-22", [](CappOptionsFile& o) { o.PortType = 1; }, true},
        {"Bluetooth, other device", 102, "00-11-22",
         [](CappOptionsFile& o) { o.PortType = 1, o.BluetoothAddress = "00-11"; }, false},
        {"Bluetooth LE, port 2 chosen", 103, "", [](CappOptionsFile& o) { o.PortType = 2, o.PortSerial = 2; }, true},
        {"Bluetooth LE off", 103, "", [](CappOptionsFile& o) { o.BluetoothSmart = false; }, false},
        {"Bluetooth LE, other logger", 103, "", [](CappOptionsFile& o) { o.BluetoothSmartUUID = "5A1F"; }, false},
    };
    for (const Case& c : cases) {
        CappOptionsFile was;
        // Port 102 is reached only by a search of type 1, so the record before the change must
        // have that type; the other links can come from the automatic search.
        was.PortType = c.port == 102 ? 1 : 0;
        was.BluetoothAddress = "00-11-22";
        was.BluetoothSmartUUID = "5A1E";
        CappOptionsFile record = was;
        c.change(record);
        EXPECT_EQ(record.KeepsLink(was, c.port, c.name), c.kept) << c.what;
    }
}

// The logger manager asks the options alive for its search, and none once
// they are gone.
TEST(NextPort, TheManagerSearchIsTheOptionsAlive)
{
    {
        CappOptions options;
        CappOptionsFile serial;
        serial.PortType = 2;
        serial.PortSerial = 9;
        options.SetCurrent(serial);
        const CappPortSearch* search = appGetPortSearch();
        ASSERT_EQ(search, &options);
        // Starting after USB with Bluetooth LE not allowed, the next link of a type 2 search is
        // the record's own serial port, here 9.
        int port = 100;
        wxString name;
        search->GetNextPort(port, name, false);
        EXPECT_EQ(port, 9);
        {
            CappOptions later;
            EXPECT_EQ(appGetPortSearch(), &later);
        }
        // Only the newest object is in force. When it ends, the earlier one does not take over
        // again although it is still alive, so an object made for a short while leaves the manager
        // without a search.
        EXPECT_EQ(appGetPortSearch(), nullptr);
    }
    EXPECT_EQ(appGetPortSearch(), nullptr);
}

TEST(NextPort, ManagerThreadReadsAWholeRecord)
{
    CappOptions options;
    CappOptionsFile usb;
    usb.PortType = 0;
    CappOptionsFile serial;
    serial.PortType = 2;
    serial.PortSerial = 9;
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread manager([&] {
        while (!stop) {
            const CappOptionsFile copy = options.GetCurrentCopy();
            // Only two pairs of type and port are ever stored: 0 with the default port 4, and 2
            // with port 9. A mixed pair such as 2 with 4 would mean the copy was taken halfway
            // through a replacement.
            if (!(copy.PortType == 0 && copy.PortSerial == 4) &&
                !(copy.PortType == 2 && copy.PortSerial == 9))
                ++bad;
            int port = 100;
            wxString name;
            options.GetNextPort(port, name, false);
            // From 100 the automatic record leads to port 1 and the serial one to port 9. Port 4
            // would appear if the new type were used with the old port number.
            if (port != 1 && port != 9)
                ++bad;
        }
    });
    for (int i = 0; i < 2000; ++i)
        options.SetCurrent(i % 2 ? usb : serial);
    stop = true;
    manager.join();
    EXPECT_EQ(bad, 0);
}

// The main thread replaces the record and reads its level through the lock
// while the manager thread copies it for the logger search.
TEST(NextPort, MainThreadReadsTheLevelWhileTheManagerThreadCopies)
{
    CappOptions options;
    std::atomic<bool> stop{false};
    std::thread manager([&] {
        while (!stop) {
            int port = 100;
            wxString name;
            options.GetNextPort(port, name, false);
        }
    });
    CappOptionsFile record = options.GetCurrentCopy();
    for (int i = 0; i < 2000; ++i) {
        // Runs through levels 1 to 4 again and again, so each Set really changes the level.
        // FEATURE_OPTIONS needs level 3 and is therefore allowed in half of the passes.
        record.UserLevel = 1 + i % 4;
        options.Set(record, false);
        EXPECT_EQ(options.GetUserLevel(), record.UserLevel);
        EXPECT_EQ(options.IsAllowed(FEATURE_OPTIONS), record.UserLevel >= 3);
    }
    stop = true;
    manager.join();
}

TEST_F(OptionsFiles, AdministratorSettingsInstalledForAllUsers)
{
    CappOptions options;
    options.Load(false);
    // Keeps the first two handler values of each call: whether the level changed and whether
    // manager mode changed. The third, about the link, is left out.
    std::vector<std::pair<bool, bool>> applied;
    options.m_applyHandler = [&](bool level, bool manager, bool) { applied.emplace_back(level, manager); };

    CappOptionsFile record = options.m_settings;
    record.UserLevel = 2;
    record.ManagerMode = false;
    record.UserSave = true;
    options.SaveAdminSettings(record, true);
    EXPECT_NE(ReadFile(m_allUsers).find("UserLevel=2\n"), std::string::npos);
    EXPECT_FALSE(options.m_settings.ManagerMode);
    EXPECT_EQ(options.GetUserLevel(), 2);
    EXPECT_TRUE(fs::exists(m_userOptions)); // users may save: their file follows
    ASSERT_EQ(applied.size(), 1u);
    // The level went from 4 to 2 and manager mode from on to off, so both are reported as changed,
    // in one call.
    EXPECT_EQ(applied[0], std::make_pair(true, true));
    EXPECT_FALSE(options.m_showToolBar); // level flags of level 2
    ASSERT_EQ(m_boxes.m_calls.size(), 1u);
    EXPECT_NE(m_boxes.m_calls[0].text.find(wxString(m_allUsers)), wxNOT_FOUND);

    // The Options dialog's OK applies for this run; Save writes Options.txt.
    fs::remove(m_userOptions);
    // The file written by the administrator's save has just been removed, so its absence after the
    // first Set below shows that Set with false applies the record without saving it.
    CappOptionsFile mine = options.GetCurrentCopy();
    mine.UserLevel = 3;
    options.Set(mine, false);
    EXPECT_FALSE(fs::exists(m_userOptions));
    EXPECT_EQ(applied.back(), std::make_pair(true, false));
    EXPECT_TRUE(options.m_showToolBar);
    options.Set(mine, true);
    EXPECT_NE(ReadFile(m_userOptions).find("UserLevel=3\n"), std::string::npos);
    // The same record is set a second time, so neither value changed. The handler is still called:
    // without a new call the last entry would remain the pair of true and false from before.
    EXPECT_EQ(applied.back(), std::make_pair(false, false));
}

TEST_F(OptionsFiles, AdministratorSettingsCopyWhenAllUsersFolderRefuses)
{
    // A file where the all-users folder should be: nothing can be written there.
    WriteFile(m_dir + "/all", "not a folder");
    CappOptions options;
    options.Load(false);
    CappOptionsFile record = options.m_settings;
    record.UserLevel = 1;
    record.ManagerMode = false;
    record.UserSave = true;
    options.SaveAdminSettings(record, true);
    // Not installed for all users: the two administrator's values stay.
    EXPECT_TRUE(options.m_settings.ManagerMode);
    // UserSave and ManagerMode bind all users, so they take effect only once the file is installed
    // for all. The chosen level is applied to this account at once.
    EXPECT_FALSE(options.m_settings.UserSave);
    EXPECT_EQ(options.GetUserLevel(), 1);
    // Searching for two neighbouring lines in one piece relies on UserSave following UserLevel in
    // the file.
    EXPECT_NE(ReadFile(m_userSettings).find("UserLevel=1\nUserSave=0\n"), std::string::npos);
    ASSERT_EQ(m_boxes.m_calls.size(), 1u);
    EXPECT_NE(m_boxes.m_calls[0].text.find("run Quorvanti as an Administrator"), wxNOT_FOUND);
    EXPECT_NE(m_boxes.m_calls[0].text.find(wxString(m_forAllUsers)), wxNOT_FOUND);
}

// The file the message says to copy holds every choice; the message says why
// it was not installed and which choices stay as they were until it is.
TEST_F(OptionsFiles, AdministratorSettingsCopyHoldsEveryChoiceAndTellsWhy)
{
    const char* const savedResources = std::getenv("QUORVANTI_RESOURCES_DIR");
    const std::string resources = savedResources ? savedResources : "";
    const std::string root = qvtest::MakeResourceTree("refusing");
    const std::string helper = root + "/QuorvantiRes/OSX/QuorvantiAdmin";
    // Stands in for the helper that would install the file with an administrator's rights. It
    // writes its reason to the error output and fails, and the message box checked below has to
    // pass that reason on.
    WriteFile(helper, "#!/bin/sh\necho 'Error executing command as another user: Request dismissed' >&2\nexit 126\n");
    // A file written as plain text is not executable, and without this the script could not run
    // and its own reason would never appear.
    fs::permissions(helper, fs::perms::owner_all);
    CgumResCore res;
    WriteFile(m_dir + "/all", "not a folder");

    CappOptions options;
    options.Load(false);
    CappOptionsFile record = options.m_settings;
    record.UserLevel = 2;
    record.ManagerMode = false;
    record.UserSave = true;
    options.SaveAdminSettings(record, true);
    ::setenv("QUORVANTI_RESOURCES_DIR", resources.c_str(), 1);

    // This account keeps the two choices until the file is installed.
    EXPECT_TRUE(options.m_settings.ManagerMode);
    EXPECT_FALSE(options.m_settings.UserSave);
    EXPECT_EQ(options.GetUserLevel(), 2);
    EXPECT_NE(ReadFile(m_userSettings).find("UserLevel=2\nUserSave=0\n"), std::string::npos);
    EXPECT_NE(ReadFile(m_userSettings).find("ManagerMode=1\n"), std::string::npos);
    // The two files differ on purpose. The user's own copy has UserSave=0 and ManagerMode=1, as
    // they were before, while the one to be installed has 1 and 0, as chosen.
    const std::string full = ReadFile(m_forAllUsers);
    EXPECT_NE(full.find("UserLevel=2\nUserSave=1\n"), std::string::npos) << full;
    EXPECT_NE(full.find("ManagerMode=0\n"), std::string::npos) << full;

    ASSERT_EQ(m_boxes.m_calls.size(), 1u);
    const wxString text = m_boxes.m_calls[0].text;
    EXPECT_NE(text.find("Request dismissed"), wxNOT_FOUND) << text;
    EXPECT_NE(text.find(wxString(m_forAllUsers) + zxNewLine()), wxNOT_FOUND) << text;
    EXPECT_NE(text.find(wxString(m_allUsers)), wxNOT_FOUND) << text;
    // The message tells the values that stay in force for now, so they are the opposite of what
    // the record asked for.
    EXPECT_NE(text.find("Manager mode: ticked"), wxNOT_FOUND) << text;
    EXPECT_NE(text.find("Allow users to save options: unticked"), wxNOT_FOUND) << text;

    // The administrator copies it as told: every user now starts with both choices.
    fs::remove(m_dir + "/all");
    // The plain file that blocked the folder has to go first, as a folder cannot be made under the
    // same name.
    fs::create_directories(m_dir + "/all/Quorvanti");
    fs::copy_file(m_forAllUsers, m_allUsers);
    CappOptions next;
    next.Load(false);
    // The user's own copy still holds the old values of both choices, so this also proves that the
    // installed file is the one that counts.
    EXPECT_FALSE(next.m_settings.ManagerMode);
    EXPECT_TRUE(next.m_settings.UserSave);
    EXPECT_EQ(next.GetUserLevel(), 2);
}

// Neither the all-users folder nor the folder of the copy for an
// administrator may be written: the user's own copy, which the installation
// would have replaced, still holds every other choice, now with the level
// chosen, and the message names the file that failed and why.
TEST_F(OptionsFiles, AdministratorSettingsThatCannotBeSavedAnywhereKeepTheUsersOwnCopy)
{
    CappOptions options;
    options.Load(false);
    CappOptionsFile record = options.m_settings;
    record.PortType = 2;
    record.UserLevel = 3;
    // Gives the user's copy a port type that is not the default. If the failed save lost the file
    // or wrote it from defaults, PortType would come back as 0.
    ASSERT_TRUE(record.Write(m_userSettings));
    WriteFile(m_dir + "/all", "not a folder");
    WriteFile(m_dir + "/user/Quorvanti/AllUsers", "not a folder");

    // Loads again so that the record to be saved starts from the file just written and only its
    // level is changed.
    options.Load(false);
    record = options.m_settings;
    record.UserLevel = 1;
    options.SaveAdminSettings(record, true);

    const std::string own = ReadFile(m_userSettings);
    EXPECT_NE(own.find("PortType=2\n"), std::string::npos) << own;
    EXPECT_NE(own.find("UserLevel=1\n"), std::string::npos) << own;
    ASSERT_EQ(m_boxes.m_calls.size(), 1u);
    const wxString text = m_boxes.m_calls[0].text;
    // A position of 0 means the message begins with this text: what failed, then the file's path
    // on a line of its own.
    EXPECT_EQ(text.find("Could not save the Administrator's Settings file." + zxNewLine() +
                        wxString(m_forAllUsers) + zxNewLine()),
              0u)
        << text;
    // The right side is where the last line starts. The text must be longer than that, so the path
    // is followed by a reason and not just by a line break.
    EXPECT_GT(text.size(), text.find_last_of('\n') + 1) << text;

    CappOptions next;
    next.Load(false);
    EXPECT_EQ(next.m_settings.PortType, 2);
    EXPECT_EQ(next.GetUserLevel(), 1);
}

// The settings and options saves keep the user's file as it was: private,
// and the class's group, also where the installation for all users removed
// the user's copy before it was written again.
TEST_F(OptionsFiles, SavesKeepTheModeAndTheGroup)
{
    QV_SKIP_UNLESS_SUPERUSER("to make a user of two groups");
    // The user will belong to both groups. Own is the group of its folders and classGroup that of
    // the files, so a rewritten file that merely took the writer's usual group would show the
    // wrong one.
    const gid_t own = 64101;
    const gid_t classGroup = 64102;
    uid_t user = 0;
    gid_t unused = 0;
    ASSERT_TRUE(qvtest::Nobody(user, unused));
    // Somewhere the user can reach, beside an all-users folder it may not write.
    char pattern[] = "/tmp/quorvanti-options-XXXXXX";
    // mkdtemp writes the final name into the array it is given, which is why pattern is an array
    // and not a pointer to a literal.
    const char* made = ::mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    const std::string root = made;
    const std::string mine = root + "/user/Quorvanti";
    fs::create_directories(mine);
    fs::create_directories(root + "/all/Quorvanti");
    // mkdtemp makes the folder accessible to its owner alone, here the superuser, so the ordinary
    // user could not reach anything below it without this.
    ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
    // Only the user's side changes hands. The all-users folder stays with the superuser, which is
    // what makes the installation fail for the ordinary user.
    for (const std::string& folder : {root + "/user", mine})
        ASSERT_EQ(::chown(folder.c_str(), user, own), 0);
    ::setenv("XDG_CONFIG_HOME", (root + "/user").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (root + "/all").c_str(), 1);

    const struct
    {
        const char* file;
        std::function<void(CappOptions&)> save;
        const char* saved;
    } cases[] = {
        {"Settings.txt",
         [](CappOptions& options) {
             CappOptionsFile record = options.m_settings;
             record.UserLevel = 1;
             options.SaveAdminSettings(record, false);
         },
         "UserLevel=1\n"},
        {"Options.txt",
         [](CappOptions& options) {
             // The Settings.txt left by the first case does not let users save options, so the
             // permission is given in memory before the record is copied and saved.
             options.m_settings.UserSave = true;
             CappOptionsFile record = options.GetCurrentCopy();
             record.UserLevel = 2;
             options.Set(record, true);
         },
         "UserLevel=2\n"},
    };
    for (const auto& c : cases) {
        const std::string path = mine + "/" + c.file;
        // Starts each case from a private file of the user in the class's group. The level of 3
        // differs from the 1 and 2 that are saved, so finding the new level proves the file was
        // really written.
        WriteFile(path, "UserLevel=3\n");
        ASSERT_EQ(::chown(path.c_str(), user, classGroup), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
        const std::string report = qvtest::AsOrdinaryUser(
            [&] {
                CappOptions options;
                options.Load(false);
                c.save(options);
                return std::string();
            },
            {own, classGroup});
        EXPECT_EQ(report, "") << c.file;
        EXPECT_NE(ReadFile(path).find(c.saved), std::string::npos) << c.file;
        struct stat status{};
        ASSERT_EQ(::stat(path.c_str(), &status), 0) << c.file;
        // The mask drops the file type and keeps all permission bits. A newly made file would
        // often be readable by others, so 0600 shows that the old mode was carried over.
        EXPECT_EQ(status.st_mode & 07777, 0600u) << c.file;
        EXPECT_EQ(status.st_gid, classGroup) << c.file;
    }
    // Confirms that nothing was installed for all users, so the user's own file really was the one
    // written.
    EXPECT_FALSE(fs::exists(root + "/all/Quorvanti/Settings.txt"));
    // This tree lies outside the fixture's folder, because the ordinary user had to reach it, so
    // the test removes it itself.
    fs::remove_all(root);
}

} // namespace
