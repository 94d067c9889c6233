/*
 * Checks that gumRunAdminHelper copies a file by running a helper script, and that a failed run
 * returns false with words to show the user. The fixture tests write a small shell script into a
 * resource tree of their own, so its exit code and error output pick the outcome. The
 * AdminHelperScript tests do without the fixture and run the shipped script. In both groups a
 * CgumResCore object is alive while the helper is called.
 */
#include "common/gumAdminHelper.h"
#include "common/gumResCore.h"
#include "support/testEnvironment.h"
#include "support/testOrdinaryUser.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// gtest constructs m_res before SetUp makes the tree. TearDown points QUORVANTI_RESOURCES_DIR back
// at the common folder, so that a later test in the same process does not look for its helper in
// this test's tree.
class AdminHelper : public testing::Test
{
protected:
    void SetUp() override { m_root = qvtest::MakeResourceTree("admin"); }
    void TearDown() override { ::setenv("QUORVANTI_RESOURCES_DIR", QV_TEST_RESOURCES_DIR, 1); }

    void InstallHelper(const std::string& script)
    {
        const std::string path = m_root + "/QuorvantiRes/OSX/QuorvantiAdmin";
        qvtest::WriteFile(path, "#!/bin/sh\n" + script);
        // The file is started through its "#!" line, so it needs the execute bit; this call
        // replaces the whole mode with 0700.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }

    std::string m_root;
    CgumResCore m_res;
};

TEST_F(AdminHelper, CopiesThroughTheHelper)
{
    InstallHelper("cp \"$1\" \"$2\"\n");
    const std::string source = m_root + "/my settings.txt";
    const std::string dest = m_root + "/all users/Settings.txt";
    qvtest::WriteFile(source, "Level=2\n");
    std::filesystem::create_directories(m_root + "/all users");
    EXPECT_TRUE(gumRunAdminHelper(source, dest));
    EXPECT_EQ(qvtest::ReadFile(dest), "Level=2\n");
    // A second copy over the existing file counts as a change too.
    qvtest::WriteFile(source, "Level=3\n");
    EXPECT_TRUE(gumRunAdminHelper(source, dest));
}

TEST_F(AdminHelper, PathsWithQuotesAndSpacesReachTheHelperWhole)
{
    // A path split at a space would raise the argument count, and the script would then exit with
    // 2 before copying anything.
    InstallHelper("[ $# -eq 2 ] || exit 2\ncp \"$1\" \"$2\"\n");
    const std::string folder = m_root + "/say \"hi\" there";
    std::filesystem::create_directories(folder);
    const std::string source = folder + "/my \"settings\".txt";
    const std::string dest = folder + "/Settings.txt";
    qvtest::WriteFile(source, "Level=1\n");
    EXPECT_TRUE(gumRunAdminHelper(wxString::FromUTF8(source), wxString::FromUTF8(dest)));
    EXPECT_EQ(qvtest::ReadFile(dest), "Level=1\n");
}

TEST_F(AdminHelper, FailsWhenHelperMissingOrNothingChanges)
{
    wxString why;
    EXPECT_FALSE(gumRunAdminHelper(m_root + "/a", m_root + "/b", &why));
    EXPECT_NE(why.find("is missing"), wxNOT_FOUND) << why;
    EXPECT_NE(why.find("QuorvantiAdmin"), wxNOT_FOUND) << why;
    // Exit code 0 is not enough for success: this script writes nothing to /b, so the call must
    // still return false.
    InstallHelper("exit 0\n");
    EXPECT_FALSE(gumRunAdminHelper(m_root + "/a", m_root + "/b", &why));
    EXPECT_NE(why.find("changed nothing"), wxNOT_FOUND) << why;
}

// Why the helper refused reaches the caller in words, not only the terminal.
TEST_F(AdminHelper, TellsWhyTheHelperRefused)
{
    // Exit codes 127, 126 and 3 have sentences of their own, and for 127 the two error lines
    // follow in brackets, joined by a space. Code 1 shows the script's own error text, while code
    // 5, with no output, falls back to the number.
    const struct
    {
        const char* script;
        const char* why;
    } cases[] = {
        {"echo 'Error executing command as another user: Not authorized' >&2\n"
         "echo 'This incident has been reported.' >&2\nexit 127\n",
         "An administrator's password was refused or could not be asked for. (Error executing command as "
         "another user: Not authorized This incident has been reported.)"},
        {"exit 126\n", "The request for an administrator's password was dismissed."},
        {"exit 3\n", "No program that asks for an administrator's password (pkexec) is installed on this computer."},
        {"echo 'install: cannot create regular file' >&2\nexit 1\n", "install: cannot create regular file"},
        {"exit 5\n", "ended with code 5"},
    };
    for (const auto& c : cases) {
        InstallHelper(c.script);
        wxString why;
        EXPECT_FALSE(gumRunAdminHelper(m_root + "/a", m_root + "/b", &why)) << c.script;
        EXPECT_NE(why.find(c.why), wxNOT_FOUND) << why;
    }
}

// Without pkexec the shipped helper lets the program say so plainly, rather
// than pass on the shell's "exec: pkexec: not found".
TEST(AdminHelperScript, ShippedScriptWithoutPkexecIsToldInWords)
{
    CgumResCore res;
    // Where the ordinary user may look: the tests' own folder is private.
    char pattern[] = "/tmp/quorvanti-no-pkexec-XXXXXX";
    // mkdtemp fills in the X's in place, so pattern must be a writable array, not a pointer to a
    // literal.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string bin = pattern;
    // This folder becomes the whole PATH: id is still found by name, but pkexec is not, even where
    // it is installed.
    std::filesystem::create_symlink("/usr/bin/id", bin + "/id");
    // mkdtemp creates the folder with mode 0700; another user needs read and execute rights to
    // find anything in it.
    std::filesystem::permissions(bin, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                          std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                          std::filesystem::perms::others_exec);
    const std::string why = qvtest::AsOrdinaryUser([&] {
        ::setenv("PATH", bin.c_str(), 1);
        wxString text;
        const bool copied = gumRunAdminHelper("/nonexistent/in.txt", "/nonexistent/out.txt", &text);
        // A copy that wrongly succeeds puts "copied" in front, so the one comparison below catches
        // both a wrong result and a wrong text.
        return std::string(copied ? "copied" : "") + text.utf8_string();
    });
    std::filesystem::remove_all(bin);
    EXPECT_EQ(why, "No program that asks for an administrator's password (pkexec) is installed on this computer.");
}

TEST(AdminHelperScript, ShippedScriptCopiesAsRoot)
{
    QV_SKIP_UNLESS_SUPERUSER("to copy as the superuser does");
    CgumResCore res;
    const std::string dir = qvtest::MakeTempDir("shipped");
    qvtest::WriteFile(dir + "/in.txt", "x=1\n");
    // The folder "deep" does not exist yet, so the shipped script has to create it, unlike the
    // plain cp used above.
    EXPECT_TRUE(gumRunAdminHelper(dir + "/in.txt", dir + "/deep/out.txt"));
    EXPECT_EQ(qvtest::ReadFile(dir + "/deep/out.txt"), "x=1\n");
}

} // namespace
