/*
 * Runs the whole program as a child process in situations where its start must fail, and expects a
 * non-zero exit code and exactly one box. Each test prepares the obstacle first, then RunChild()
 * passes the resources directory and a log path through the environment and returns the exit code
 * with the logged boxes.
 */
#include "support/guiSupport.h"
#include "support/testEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/init.h>
#include <wx/snglinst.h>
#include <wx/utils.h>

namespace {

// Runs the program in a child process that answers its boxes into a log.
struct ChildRun
{
    int code = -1;
    std::string boxes;
};

ChildRun RunChild(const std::string& resources)
{
    // A new directory for each run keeps the boxes of an earlier child out of the comparison.
    const std::string log = qvtest::MakeTempDir("child") + "/boxes.log";
    ChildRun run;
    run.code = qvtest::RunProgram({{"QUORVANTI_BOX_LOG", log}, {"QUORVANTI_RESOURCES_DIR", resources}}, 30);
    run.boxes = qvtest::ReadFile(log);
    return run;
}

std::string CopyResources(const std::string& name)
{
    const std::string root = qvtest::MakeTempDir(name);
    std::filesystem::copy(QV_TEST_RESOURCES_DIR, root, std::filesystem::copy_options::recursive);
    return root;
}

} // namespace

TEST(StartupProcess, SecondStartSaysAlreadyRunning)
{
    wxInitializer init;
    // Must outlive the child: its destructor gives up the instance lock.
    wxSingleInstanceChecker first;
    // The name has to match the one the program uses, or the child would start normally.
    ASSERT_TRUE(first.Create(wxString::Format("Quorvanti-%s", wxGetUserId())));
    // If the program is already running for this user, the test ends here, as the child would then
    // be refused for another reason.
    ASSERT_FALSE(first.IsAnotherRunning());
    const ChildRun run = RunChild(QV_TEST_RESOURCES_DIR);
    EXPECT_NE(run.code, 0);
    // A logged box is its kind, title and text, parted by tabs and ended by a newline. Comparing
    // the whole log also rules out a second box.
    EXPECT_EQ(run.boxes, "info\tQuorvanti\tQuorvanti is already running\n");
}

TEST(StartupProcess, MissingStringTableEndsStart)
{
    const std::string root = CopyResources("nostrings");
    const std::string path = root + "/QuorvantiRes/Strings.txt";
    std::filesystem::remove(path);
    const ChildRun run = RunChild(root);
    EXPECT_NE(run.code, 0);
    EXPECT_EQ(run.boxes, "error\tQuorvanti\t" + path + "\n");
}

TEST(StartupProcess, EmptySensorDatabaseEndsStart)
{
    const std::string root = CopyResources("nosensors");
    const std::string path = root + "/QuorvantiRes/Sensors.txt";
    // The file stays in place but has no content, and is reported like one that cannot be opened.
    qvtest::WriteFile(path, "");
    const ChildRun run = RunChild(root);
    EXPECT_NE(run.code, 0);
    EXPECT_EQ(run.boxes, "error\tQuorvanti\tCannot open the file " + path + "\n");
}
