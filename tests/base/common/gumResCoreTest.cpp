/*
 * Runs a CgumResCore against a scratch resource tree and checks the string table, the message
 * boxes for a failed load, and the paths it works out for resources, settings and document
 * folders. Table tests go through Load, which writes Strings.txt and parses it at once, and then
 * look texts up by number. Path tests compare full file names, after adding a file or folder or
 * moving QUORVANTI_RESOURCES_DIR where a fallback is at stake. That variable belongs to the whole
 * process, so TearDown points it back at the shared test resources.
 */
#include "common/gumResCore.h"
#include "support/testBoxes.h"
#include "support/testEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>

using qvtest::WriteFile;

namespace {

class StringTable : public testing::Test
{
protected:
    void SetUp() override { m_root = qvtest::MakeResourceTree("res"); }
    void TearDown() override { ::setenv("QUORVANTI_RESOURCES_DIR", QV_TEST_RESOURCES_DIR, 1); }

    bool Load(const std::string& bytes)
    {
        WriteFile(m_root + "/QuorvantiRes/Strings.txt", bytes);
        return m_res.LoadStrings();
    }

    std::string m_root;
    // Fixture members are constructed before SetUp runs, so this object exists before the tree
    // does. The worksheet tests also change the resources variable after construction and expect
    // the next call to follow it.
    CgumResCore m_res;
    qvtest::CtestBoxes m_boxes;
};

TEST_F(StringTable, ReadsEachKindOfLine)
{
    // A numbered line keeps everything after its first colon, so entry 1 holds further colons. A
    // "#" line starts a text of several lines, which ends at an empty line or at the next "#"
    // line. A trailing underscore joins a line to the next: "Q_" and "R" become "QR".
    ASSERT_TRUE(Load("' a comment\n"
                     "1:a:b:c\n"
                     "  2:blank before\n"
                     "3 :blank after\n"
                     "4x:letter after\n"
                     "55\n"
                     "#6\nP\nQ_\nR\n-\n\n"
                     "#7\nOne\n#8\nTwo\n"
                     "#9005\nsecond\n\n"
                     "9006:ignored\n"
                     "0:zero\n"
                     "-1:negative\n"
                     "99999999999999999999:overlong\n"
                     "2598:last\n"
                     "#x\nnot a number\n"));
    EXPECT_EQ(m_res.GetString(1), "a:b:c");
    EXPECT_EQ(m_res.GetString(2), "blank before");
    EXPECT_EQ(m_res.GetString(3), "");
    // A blank or a letter between number and colon leaves the entry empty, but blanks before the
    // number do no harm, as entry 2 shows.
    EXPECT_EQ(m_res.GetString(4), "");
    EXPECT_EQ(m_res.GetString(55), "55");
    EXPECT_EQ(m_res.GetString(6), "P\nQR\n");
    EXPECT_EQ(m_res.GetString(7), "One\n");
    EXPECT_EQ(m_res.GetString(8), "Two\n");
    // Numbers from 9000 go to a table of their own. Here the "#" form fills 9005, while the colon
    // form for 9006 is passed over.
    EXPECT_EQ(m_res.GetString9000(9005), "second\n");
    EXPECT_EQ(m_res.GetString9000(9006), "");
    // Numbers outside 1 to 2598 give the question marks, even though the file has a line for 0. A
    // number in range without a text, such as 100 below, gives an empty string instead.
    EXPECT_EQ(m_res.GetString(0), "??????????");
    EXPECT_EQ(m_res.GetString(2598), "last");
    EXPECT_EQ(m_res.GetString(2599), "??????????");
    EXPECT_EQ(m_res.GetString(-1), "??????????");
    EXPECT_EQ(m_res.GetString(100), "");
    EXPECT_EQ(m_res.m_strings.size(), 2599u);
    EXPECT_EQ(m_res.m_strings9000.size(), 130u);
    // The negative, overlong and non-numeric lines are skipped without a message, and the load
    // still succeeds.
    EXPECT_TRUE(m_boxes.m_calls.empty());
}

TEST_F(StringTable, EndsTextWithOneLineBreakAndAcceptsAnyLineEnd)
{
    // A line holding just "-" stands for an empty line, and a final break is added only where the
    // text lacks one. "A" and one dash give "A\n", the same as "A" alone would; "B" and two dashes
    // give "B\n\n".
    ASSERT_TRUE(Load("#10\r\nA\r\n-\r\n\r\n#11\rB\r-\r-\r\r12:c\r\n"));
    EXPECT_EQ(m_res.GetString(10), "A\n");
    EXPECT_EQ(m_res.GetString(11), "B\n\n");
    EXPECT_EQ(m_res.GetString(12), "c");
}

TEST_F(StringTable, ReadsBytesAsLatin1)
{
    ASSERT_TRUE(Load("1:\xb5s\n2:\xc2\xb5s\n"));
    EXPECT_EQ(m_res.GetString(1), wxString(L"\u00b5s"));
    EXPECT_EQ(m_res.GetString(2).length(), 3u); // UTF-8 arrives as two characters and s
}

TEST_F(StringTable, MissingOrEmptyFileShowsPathAndFails)
{
    const std::string path = m_root + "/QuorvantiRes/Strings.txt";
    // No strings file has been written yet, so this is the missing case. Load then writes one of
    // zero bytes, and the two failures show one box each.
    EXPECT_FALSE(m_res.LoadStrings());
    EXPECT_FALSE(Load(""));
    ASSERT_EQ(m_boxes.m_calls.size(), 2u);
    for (const CzxBoxCall& call : m_boxes.m_calls) {
        EXPECT_EQ(call.kind, zxBOX_ERROR);
        EXPECT_EQ(call.text, wxString(path)); // the emptied table gives no text before it
        EXPECT_EQ(call.caption, "Quorvanti");
    }
}

TEST_F(StringTable, LanguageCopyWins)
{
    WriteFile(m_root + "/QuorvantiRes/fr/Strings.txt", "1:french\n");
    m_res.SetLanguage("fr");
    // Load writes the general file alone, so reading "french" proves that the language folder was
    // preferred. There is no "de" copy, so the second load falls back to the general file.
    ASSERT_TRUE(Load("1:general\n"));
    EXPECT_EQ(m_res.GetString(1), "french");
    m_res.SetLanguage("de");
    ASSERT_TRUE(m_res.LoadStrings());
    EXPECT_EQ(m_res.GetString(1), "general");
}

TEST_F(StringTable, GlobalLookupFollowsTheLiveObject)
{
    ASSERT_TRUE(Load("5:five\n"));
    EXPECT_EQ(gumGetString(5), "five");
    EXPECT_EQ(gumGetResCore(), &m_res);
}

TEST_F(StringTable, ResourceFileFallsBackToGeneralPath)
{
    wxFileName file;
    m_res.SetLanguage("fr");
    m_res.GetResourceFile(file, "bitmaps", "scope", "png");
    // The French folder has no such file yet, so the general path comes back. The same call after
    // the file is written gives the French one.
    EXPECT_EQ(file.GetFullPath(), wxString(m_root + "/QuorvantiRes/bitmaps/scope.png"));
    WriteFile(m_root + "/QuorvantiRes/fr/bitmaps/scope.png", "x");
    m_res.GetResourceFile(file, "bitmaps", "scope", "png");
    EXPECT_EQ(file.GetFullPath(), wxString(m_root + "/QuorvantiRes/fr/bitmaps/scope.png"));
    m_res.GetResourceFile(file, "", "QuorvantiAdmin", "");
    EXPECT_EQ(file.GetFullName(), "QuorvantiAdmin");
}

TEST_F(StringTable, SettingsLiveInTheXdgFolders)
{
    wxFileName file;
    m_res.GetUserOptionsFile(file);
    EXPECT_EQ(file.GetFullPath(), wxString(qvtest::TempHome() + "/.config/Quorvanti/Options.txt"));
    m_res.GetSettingsFile(file);
    EXPECT_EQ(file.GetFullPath(), wxString(qvtest::TempHome() + "/etc-xdg/Quorvanti/Settings.txt"));
}

TEST_F(StringTable, WorksheetsFolderBesideTheProgram)
{
    // resources dir = root/a/b/c; three levels up is root.
    const std::string resources = m_root + "/a/b/c";
    std::filesystem::create_directories(resources);
    std::filesystem::create_directories(m_root + "/Quorvanti Worksheets");
    ::setenv("QUORVANTI_RESOURCES_DIR", resources.c_str(), 1);
    wxFileName folder;
    m_res.GetWorksheetsFolder(folder);
    EXPECT_EQ(folder.GetPath(), wxString(m_root + "/Quorvanti Worksheets"));
    // Both folders exist from here on, and the one inside the resources folder wins over the one
    // three levels up.
    std::filesystem::create_directories(resources + "/Quorvanti Worksheets");
    m_res.GetWorksheetsFolder(folder);
    EXPECT_EQ(folder.GetPath(), wxString(resources + "/Quorvanti Worksheets"));
}

TEST_F(StringTable, WorksheetsAndTemplatesFallBackToTheAllUsersApplicationFolder)
{
    const std::string resources = m_root + "/a/b/c";
    // Neither place searched first holds a worksheets folder here, which is what makes the lookup
    // go on to the all-users folder.
    std::filesystem::create_directories(resources);
    ::setenv("QUORVANTI_RESOURCES_DIR", resources.c_str(), 1);
    wxFileName folder;
    m_res.GetWorksheetsFolder(folder);
    EXPECT_EQ(folder.GetPath(), wxString(qvtest::TempHome() + "/etc-xdg/Quorvanti/Quorvanti Worksheets"));
    m_res.GetTemplatesFolder(folder);
    EXPECT_EQ(folder.GetPath(), wxString(qvtest::TempHome() + "/etc-xdg/Quorvanti/Quorvanti Templates"));
}

} // namespace
