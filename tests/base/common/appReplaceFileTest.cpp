#include "common/appOptionsFile.h"
#include "common/appReplaceFile.h"
#include "support/testAccessList.h"
#include "support/testEnvironment.h"
#include "support/testOrdinaryUser.h"
#include "support/testWait.h"
#include "transport/zxWaitBox.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <wx/dir.h>

namespace {

bool Replace(const wxString& path, const std::string& bytes)
{
    return appReplaceFile(path, bytes.data(), bytes.size());
}

size_t FilesIn(const std::string& dir)
{
    wxArrayString files;
    wxDir::GetAllFiles(dir, &files);
    return files.size();
}

// A pupil's save of a file in a process of its own, as when two pupils'
// programs save at once. It tells the test, a line each, where it is:
// "inside" its write in place (held there until released, where asked to),
// "waiting" for another save, "asked" about a changed file; and last how it
// ended: "saved", "kept" or "refused" and the step.
class CpupilSave
{
public:
    struct Plan
    {
        bool hold = false;   // held inside its write in place until released
        bool giveUp = false; // gives up at once where another save holds the file
        bool answer = true;  // whether to replace a file changed since it was seen
    };

    CpupilSave(const std::string& file, const std::string& bytes, const CappFileStamp& seen, const Plan& plan,
               uid_t user, gid_t own, gid_t pupils)
    {
        int events[2];
        int release[2];
        if (::pipe2(events, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0)
            return;
        std::fflush(nullptr);
        m_child = ::fork();
        if (m_child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int out = events[1];
            auto tell = [out](const std::string& line) {
                const std::string text = line + "\n";
                return ::write(out, text.data(), text.size()) == ssize_t(text.size());
            };
            bool inside = false;
            appSetFlushHook([&](int descriptor, bool folder) {
                if (plan.hold && !folder && !inside) {
                    inside = true;
                    tell("inside");
                    char go = 0;
                    while (::read(release[0], &go, 1) < 0 && errno == EINTR) {
                    }
                }
                return ::fsync(descriptor);
            });
            bool waiting = false;
            appSetSaveWaitHook([&](std::chrono::milliseconds waited) {
                if (!waiting)
                    tell("waiting");
                waiting = true;
                return !plan.giveUp && waited < std::chrono::milliseconds(qvtest::kWaitBoundMs);
            });
            const gid_t groups[] = {pupils};
            if (::setgroups(1, groups) != 0 || ::setgid(own) != 0 || ::setuid(user) != 0) {
                tell("could not become the pupil");
                ::_exit(0);
            }
            CappReplaceWatch watch(seen, [&] { return tell("asked"), plan.answer; });
            CappReplaceFailure failure;
            if (appReplaceFile(file, bytes.data(), bytes.size(), CappFileAccess(), &failure, &watch))
                tell("saved");
            else if (failure.GetStep() == APP_REPLACE_KEPT)
                tell("kept");
            else
                tell("refused " + std::to_string(failure.GetStep()));
            ::_exit(0);
        }
        ::close(events[1]);
        ::close(release[0]);
        m_events = events[0];
        m_release = release[1];
    }

    ~CpupilSave()
    {
        if (m_release >= 0)
            ::close(m_release);
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
        if (m_events >= 0)
            ::close(m_events);
    }

    // The next line it tells; empty where it ended without one.
    std::string Next()
    {
        std::string line;
        qvtest::WaitUntil([&] {
            for (;;) {
                const size_t end = m_pending.find('\n');
                if (end != std::string::npos) {
                    line = m_pending.substr(0, end);
                    m_pending.erase(0, end + 1);
                    return true;
                }
                pollfd p{m_events, POLLIN, 0};
                if (m_events < 0 || ::poll(&p, 1, 0) <= 0)
                    return false;
                char block[256];
                const ssize_t n = ::read(m_events, block, sizeof block);
                if (n <= 0)
                    return true;
                m_pending.append(block, size_t(n));
            }
        });
        return line;
    }

    // Every line it tells until it ends, joined by spaces.
    std::string Rest()
    {
        std::string all;
        for (std::string line = Next(); !line.empty(); line = Next())
            all += (all.empty() ? "" : " ") + line;
        return all;
    }

    void Release()
    {
        const char go = 1;
        if (m_release >= 0 && ::write(m_release, &go, 1) == 1) {
            ::close(m_release);
            m_release = -1;
        }
    }

private:
    pid_t m_child = -1;
    int m_events = -1;
    int m_release = -1;
    std::string m_pending;
};

class ReplaceFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = qvtest::MakeTempDir("replace");
        m_path = m_dir + "/run.qvd";
        ASSERT_TRUE(Replace(m_path, "old"));
    }
    void TearDown() override
    {
        appSetFlushHook({});
        appSetFolderOpenHook({});
        appSetSaveWaitHook({});
        for (const std::string& dir : m_reachable)
            std::filesystem::remove_all(dir);
    }

    // A folder an ordinary user can reach (the temporary home is private),
    // removed at the end.
    std::string Reachable()
    {
        char pattern[] = "/tmp/quorvanti-replace-XXXXXX";
        if (!::mkdtemp(pattern) || ::chmod(pattern, 0755) != 0)
            return std::string();
        m_reachable.push_back(pattern);
        return pattern;
    }

    // For a test as an ordinary user (a pupil of kPupils): the user, its own
    // group, and a folder it can reach.
    void MeetThePupil()
    {
        ASSERT_TRUE(qvtest::Nobody(m_user, m_own));
        m_root = Reachable();
        ASSERT_FALSE(m_root.empty());
    }
    static constexpr uid_t kTeacher = 64105;
    static constexpr gid_t kPupils = 64102;

    // Makes a folder with its owner and mode.
    static void MakeFolder(const std::string& dir, uid_t owner, mode_t mode)
    {
        std::filesystem::create_directories(dir);
        ASSERT_EQ(::chown(dir.c_str(), owner, gid_t(-1)), 0) << dir;
        ASSERT_EQ(::chmod(dir.c_str(), mode), 0) << dir;
    }

    std::string m_dir;
    std::string m_path;
    std::vector<std::string> m_reachable;
    uid_t m_user = 0;
    gid_t m_own = 0;
    std::string m_root;
};

// The new data reach the disk before the rename, which reaches the disk after:
// at the file's flush the old file is still in place, at the folder's flush
// the new one is.
TEST_F(ReplaceFile, FlushesTheFileBeforeTheRenameAndTheFolderAfterIt)
{
    std::vector<std::string> seen;
    appSetFlushHook([&](int, bool folder) {
        seen.push_back((folder ? "folder:" : "file:") + qvtest::ReadFile(m_path));
        return 0;
    });
    ASSERT_TRUE(Replace(m_path, "new"));
    EXPECT_EQ(seen, (std::vector<std::string>{"file:old", "folder:new"}));
    EXPECT_EQ(qvtest::ReadFile(m_path), "new");
    EXPECT_EQ(FilesIn(m_dir), 1u);
}

// A failed flush is a failed save. Before the rename the old file stays whole
// and the temporary file goes; after it the new file is whole in its place.
TEST_F(ReplaceFile, AFailedFlushIsAFailedSave)
{
    struct Case
    {
        bool failFolder;
        const char* left;
    } const cases[] = {{false, "old"}, {true, "new"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Replace(m_path, "old"));
        appSetFlushHook([&](int, bool folder) {
            errno = EIO;
            return folder == c.failFolder ? -1 : 0;
        });
        EXPECT_FALSE(Replace(m_path, "new")) << c.failFolder;
        appSetFlushHook({});
        EXPECT_EQ(qvtest::ReadFile(m_path), c.left) << c.failFolder;
        EXPECT_EQ(FilesIn(m_dir), 1u) << c.failFolder;
    }
}

// A folder that cannot be opened for reading, or a file system that does not
// flush folders, leaves the renamed file as it is: the save stands, and so
// does the next one. A folder that cannot be opened for another cause fails.
TEST_F(ReplaceFile, AFolderThatCannotBeFlushedHereIsNoFailure)
{
    struct Case
    {
        int openError; // 0: the folder opens
        int flushError;
        bool saved;
    } const cases[] = {
        {0, EINVAL, true}, {0, EROFS, true}, {EACCES, 0, true}, {EPERM, 0, true},
        {0, EIO, false},   {0, ENOSPC, false}, {EMFILE, 0, false},
    };
    for (const Case& c : cases) {
        if (c.openError)
            appSetFolderOpenHook([&](const wxString&) { return errno = c.openError, -1; });
        appSetFlushHook([&](int, bool folder) { return folder ? (errno = c.flushError, -1) : 0; });
        for (const char* bytes : {"first", "second"}) {
            EXPECT_EQ(Replace(m_path, bytes), c.saved) << c.openError << " " << c.flushError;
            EXPECT_EQ(qvtest::ReadFile(m_path), bytes);
        }
        appSetFolderOpenHook({});
        EXPECT_EQ(FilesIn(m_dir), 1u);
    }
}

// A save by another pupil while this one's new file is written and flushed is
// asked about too, just before the rename: No keeps their file, and the new
// one goes; Yes replaces it. A save that found nothing changed asks nothing.
TEST_F(ReplaceFile, AFileChangedWhileTheNewOneIsFlushedIsAskedAbout)
{
    const struct
    {
        const char* name;
        bool meanwhile; // another's save during the flush
        bool answer;
        const char* left;
        int asked;
    } cases[] = {
        {"unchanged", false, false, "new", 0},
        {"kept", true, false, "theirs", 1},
        {"replaced", true, true, "new", 1},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Replace(m_path, "old"));
        int asked = 0;
        CappReplaceWatch watch(CappFileStamp::Of(m_path), [&] { return ++asked, c.answer; });
        appSetFlushHook([&](int, bool folder) {
            if (!folder && c.meanwhile) {
                // A second later: the disk may keep times coarser than saves.
                qvtest::WriteFile(m_path + ".theirs", "theirs");
                const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 1, 0}};
                ::utimensat(AT_FDCWD, (m_path + ".theirs").c_str(), times, 0);
                std::filesystem::rename(m_path + ".theirs", m_path);
            }
            return 0;
        });
        CappReplaceFailure failure;
        EXPECT_EQ(appReplaceFile(m_path, "new", 3, CappFileAccess(), &failure, &watch), c.answer || !c.meanwhile)
            << c.name;
        appSetFlushHook({});
        EXPECT_EQ(failure.GetStep(), c.answer || !c.meanwhile ? APP_REPLACE_NONE : APP_REPLACE_KEPT) << c.name;
        EXPECT_EQ(asked, c.asked) << c.name;
        EXPECT_EQ(qvtest::ReadFile(m_path), c.left) << c.name;
        EXPECT_EQ(FilesIn(m_dir), 1u) << c.name;
    }
}

// The options and settings files go through the same flushed replacement.
TEST_F(ReplaceFile, OptionsFilesAreFlushedToo)
{
    int flushes = 0;
    appSetFlushHook([&](int, bool) { return ++flushes, 0; });
    ASSERT_TRUE(appWriteFileReplacing(m_dir + "/options.ini", "a=1\n"));
    EXPECT_EQ(flushes, 2);
    EXPECT_EQ(qvtest::ReadFile(m_dir + "/options.ini"), "a=1\n");
}

// A save through a symbolic link, or a chain of them, to a folder too,
// replaces the file at its end, which a link to no file yet makes; the links
// stay. Names may hold spaces and letters beyond ASCII. A loop of links
// leads nowhere: the save fails and leaves them.
TEST_F(ReplaceFile, ASaveThroughLinksReplacesTheFileTheyLeadTo)
{
    namespace fs = std::filesystem;
    fs::create_directories(m_dir + "/data");
    fs::create_directories(m_dir + "/more");
    ASSERT_TRUE(Replace(m_dir + "/more/target.qvd", "old"));
    fs::create_symlink("data/hop.qvd", m_dir + "/chain.qvd");
    fs::create_symlink("../more/target.qvd", m_dir + "/data/hop.qvd");
    fs::create_symlink(m_dir + "/data/made.qvd", m_dir + "/ahead.qvd");
    fs::create_symlink("loop-b.qvd", m_dir + "/loop-a.qvd");
    fs::create_symlink("loop-a.qvd", m_dir + "/loop-b.qvd");
    fs::create_symlink("data", m_dir + "/Klasse 7ä");
    fs::create_symlink("../more/Zeit für Wärme.qvd", m_dir + "/data/Zeit ü.qvd");
    const struct
    {
        const char* name;
        const char* target; // empty: none
    } cases[] = {
        {"chain.qvd", "more/target.qvd"},
        {"ahead.qvd", "data/made.qvd"},
        {"loop-a.qvd", ""},
        {"Klasse 7ä/Zeit ü.qvd", "more/Zeit für Wärme.qvd"},
        {"data/../chain.qvd", "more/target.qvd"},
    };
    for (const auto& c : cases) {
        const std::string name = m_dir + "/" + c.name;
        EXPECT_EQ(Replace(wxString::FromUTF8(name), "new"), *c.target != 0) << c.name;
        EXPECT_TRUE(fs::is_symlink(name)) << c.name;
        if (*c.target) {
            EXPECT_EQ(qvtest::ReadFile(m_dir + "/" + c.target), "new") << c.name;
        }
    }
    EXPECT_TRUE(fs::is_symlink(m_dir + "/data/hop.qvd"));
    // run.qvd, the three targets and the seven links: no temporary file left.
    size_t entries = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_dir))
        entries += fs::is_directory(entry.symlink_status()) ? 0 : 1;
    EXPECT_EQ(entries, 11u);
}

// In a folder that another user may write (/tmp, a class folder open to all,
// or one a class's group may write), a symbolic link is followed only for the
// link's owner or the superuser: another user's link there may lead to a file
// of the user's, which a save must then leave as it is, the folder owner's
// too where that is just another pupil. Each link on the way counts, a link
// to a folder on the way too, and the options files are written the same
// way.
TEST_F(ReplaceFile, AnotherUsersLinkInASharedFolderIsNotFollowed)
{
    QV_SKIP_UNLESS_SUPERUSER("to make another user's link");
    namespace fs = std::filesystem;
    uid_t user = 0;
    gid_t group = 0;
    ASSERT_TRUE(qvtest::Nobody(user, group));
    const uid_t other = 64105;
    char pattern[] = "/tmp/quorvanti-links-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
    const std::string home = root + "/home";
    const std::string notes = home + "/notes.txt";
    const struct
    {
        const char* folder;
        mode_t mode;
    } folders[] = {{"home", 0755}, {"shared", 01777}, {"open", 0777}, {"closed", 01775}, {"class", 02775}, {"project", 02775}};
    for (const auto& f : folders) {
        fs::create_directories(root + "/" + f.folder);
        ASSERT_EQ(::chmod((root + "/" + f.folder).c_str(), f.mode), 0);
    }
    ASSERT_EQ(::chown((root + "/home").c_str(), user, group), 0);
    // Another pupil's, for a group project.
    ASSERT_EQ(::chown((root + "/project").c_str(), other, group), 0);
    const struct
    {
        const char* link;
        const char* to;
        uid_t owner;
        bool followed;
        const char* under; // what the saved name has after the link
    } cases[] = {
        {"shared/theirs.qvd", notes.c_str(), other, false, ""},
        {"shared/mine.qvd", notes.c_str(), user, true, ""},
        {"shared/folders.qvd", notes.c_str(), 0, true, ""},
        {"open/theirs.qvd", notes.c_str(), other, false, ""},
        {"open/folders.qvd", notes.c_str(), 0, true, ""},
        {"open/evil", home.c_str(), other, false, "/notes.txt"},
        {"closed/theirs.qvd", notes.c_str(), other, false, ""},
        {"class/theirs.qvd", notes.c_str(), other, false, ""},
        {"class/mine.qvd", notes.c_str(), user, true, ""},
        {"class/folders.qvd", notes.c_str(), 0, true, ""},
        {"class/p1", home.c_str(), other, false, "/notes.txt"},
        {"home/mine.qvd", "../shared/theirs.qvd", user, false, ""},
        {"shared/evil", home.c_str(), other, false, "/notes.txt"},
        {"shared/ours", home.c_str(), user, true, "/notes.txt"},
        {"home/through.qvd", "../shared/evil/notes.txt", user, false, ""},
        {"project/theirs.qvd", notes.c_str(), other, false, ""},
        {"project/sub", home.c_str(), other, false, "/notes.txt"},
        {"project/mine.qvd", notes.c_str(), user, true, ""},
    };
    for (const auto& c : cases) {
        const std::string link = root + "/" + c.link;
        ASSERT_EQ(::symlink(c.to, link.c_str()), 0) << c.link;
        ASSERT_EQ(::lchown(link.c_str(), c.owner, group), 0) << c.link;
    }
    for (const auto& c : cases) {
        qvtest::WriteFile(notes, "notes");
        ASSERT_EQ(::chown(notes.c_str(), user, group), 0);
        const std::string link = root + "/" + c.link;
        const std::string name = link + c.under;
        const std::string report = qvtest::AsOrdinaryUser([&] {
            std::string text;
            text += Replace(name, "saved") ? "saved " : "refused ";
            text += qvtest::ReadFile(notes) + "; ";
            text += appWriteFileReplacing(name, "a=1") ? "written " : "refused ";
            return text + qvtest::ReadFile(notes);
        });
        EXPECT_EQ(report, c.followed ? "saved saved; written a=1" : "refused notes; refused notes") << c.link;
        EXPECT_TRUE(fs::is_symlink(link)) << c.link;
        EXPECT_EQ(FilesIn(home), 3u) << c.link; // the notes and two links: no temporary file
    }
    fs::remove_all(root);
}

// A saved file never carries the set-user-ID, set-group-ID or sticky bit,
// whoever's file it replaces: another user's set-user-ID file in a class
// folder, were it replaced by a new file of the user's, would run as the
// user for whoever may write it; written in place, it stays its owner's, and
// the system takes the bits off as for any write by another user. Until a
// new file takes the old one's place it is the user's alone: another user's
// file in a shared folder (as /tmp), which the save may not replace, lends it
// no access meanwhile.
TEST_F(ReplaceFile, ASavedFileCarriesNoSetIdBitAndOpensToNoOneEarly)
{
    QV_SKIP_UNLESS_SUPERUSER("to make another user's file");
    uid_t user = 0;
    gid_t group = 0;
    ASSERT_TRUE(qvtest::Nobody(user, group));
    const uid_t other = 64105;
    const std::string root = Reachable();
    ASSERT_FALSE(root.empty());
    // Whether the new file could be read or written by others before its
    // rename, seen where its data are flushed.
    bool opened = false;
    std::string file;
    appSetFlushHook([&](int descriptor, bool folder) {
        struct stat status{};
        struct stat old{};
        const bool made = !folder && ::fstat(descriptor, &status) == 0 &&
                          (::stat(file.c_str(), &old) != 0 || old.st_ino != status.st_ino);
        opened = opened || (made && (status.st_mode & 077) != 0);
        return 0;
    });
    const struct
    {
        const char* name;
        mode_t folderMode;
        uid_t owner;
        gid_t group;
        mode_t mode;
        const char* after;
    } cases[] = {
        {"own-set-user", 0777, user, group, 04755, "saved 0755, the user's"},
        {"own-set-group", 0777, user, group, 02750, "saved 0750, the user's"},
        {"own-sticky", 0777, user, group, 01644, "saved 0644, the user's"},
        {"their-set-user", 0777, other, other, 04777, "saved 0777, another's"},
        {"their-set-ids", 0777, other, other, 06777, "saved 0777, another's"},
        {"their-shared", 01777, other, other, 0606, "refused 0606, another's"},
    };
    for (const auto& c : cases) {
        const std::string folder = root + "/" + c.name;
        MakeFolder(folder, 0, c.folderMode);
        file = folder + "/results.qvd";
        qvtest::WriteFile(file, "old");
        ASSERT_EQ(::chown(file.c_str(), c.owner, c.group), 0) << c.name;
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0) << c.name;
        const std::string report = qvtest::AsOrdinaryUser([&] {
            const std::string saved = Replace(file, "saved") ? "saved" : "refused";
            return opened ? saved + ", opened early" : saved;
        });
        struct stat status{};
        ASSERT_EQ(::stat(file.c_str(), &status), 0) << c.name;
        char line[64];
        std::snprintf(line, sizeof line, " %04o, %s", unsigned(status.st_mode & 07777),
                      status.st_uid == user ? "the user's" : "another's");
        EXPECT_EQ(report + line, c.after) << c.name;
        EXPECT_EQ(FilesIn(folder), 1u) << c.name; // no temporary file left
    }
}

// Another user swaps their link in a shared folder (as /tmp) for the user's
// own, and back, while the user saves through it, again and again: each save
// follows the link it checked, the user's own, or refuses the other's; never
// the other's link with the checks of the user's. The other's leads to the
// user's notes, which stay as they were.
TEST_F(ReplaceFile, ALinkSwappedWhileSavingIsFollowedOnlyAsChecked)
{
    QV_SKIP_UNLESS_SUPERUSER("to make another user's link");
    uid_t user = 0;
    gid_t group = 0;
    ASSERT_TRUE(qvtest::Nobody(user, group));
    const uid_t other = 64105;
    const std::string root = Reachable();
    ASSERT_FALSE(root.empty());
    const std::string home = root + "/home";
    const std::string shared = root + "/shared";
    const std::string stock = root + "/stock"; // the two links, linked in by turns
    MakeFolder(home, user, 0755);
    MakeFolder(shared, 0, 01777);
    MakeFolder(stock, 0, 0755);
    const std::string notes = home + "/notes.txt";
    const std::string run = home + "/run.qvd";
    for (const std::string& file : {notes, run}) {
        qvtest::WriteFile(file, "old");
        ASSERT_EQ(::chown(file.c_str(), user, group), 0);
    }
    const std::string theirs = stock + "/theirs";
    const std::string mine = stock + "/mine";
    ASSERT_EQ(::symlink(notes.c_str(), theirs.c_str()), 0);
    ASSERT_EQ(::lchown(theirs.c_str(), other, other), 0);
    ASSERT_EQ(::symlink(run.c_str(), mine.c_str()), 0);
    ASSERT_EQ(::lchown(mine.c_str(), user, group), 0);
    const std::string name = shared + "/results.qvd";
    const std::string next = shared + "/next";
    ASSERT_EQ(::link(mine.c_str(), name.c_str()), 0);
    // No flush: the saves come faster, and the swaps meet more of them.
    appSetFlushHook([](int, bool) { return 0; });

    const pid_t parent = ::getpid();
    const pid_t swapper = ::fork();
    ASSERT_GE(swapper, 0);
    if (swapper == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        while (::getppid() == parent) {
            for (const std::string* link : {&theirs, &mine}) {
                ::link(link->c_str(), next.c_str());
                ::rename(next.c_str(), name.c_str());
            }
        }
        ::_exit(0);
    }
    const std::string report = qvtest::AsOrdinaryUser([&] {
        int saves = 0;
        int followed = 0;
        int refused = 0;
        bool kept = true;
        qvtest::WaitUntil([&] {
            ++(Replace(name, "new") ? followed : refused);
            kept = qvtest::ReadFile(notes) == "old";
            return !kept || (++saves >= 500 && followed > 0 && refused > 0);
        });
        if (!kept)
            return "notes replaced at save " + std::to_string(saves + 1);
        return std::string(followed > 0 && refused > 0 ? "notes kept, both links met" : "notes kept");
    });
    ::kill(swapper, SIGKILL);
    ::waitpid(swapper, nullptr, 0);
    EXPECT_EQ(report, "notes kept, both links met");
    EXPECT_EQ(qvtest::ReadFile(notes), "old");
    EXPECT_EQ(qvtest::ReadFile(run), "new");
    EXPECT_EQ(FilesIn(home), 2u); // no temporary file left
}

// A save never changes who owns a file or who may use it. Where the new file
// could not be given the old one's owner and group (another user's file the
// user may write, or the user's own of a group the user is not in), the new
// content is written into the file itself, a copy of the old kept beside it
// until the write is flushed: the owner, group, mode and access list stay as
// they were. A write that fails part-way puts the old content back; a file
// the user may not read, which could not be copied, is refused. Nothing is
// left beside the file.
TEST_F(ReplaceFile, ASaveKeepsWhoOwnsTheFileAndWhoMayUseIt)
{
    QV_SKIP_UNLESS_SUPERUSER("to act as a pupil on another user's file");
    ASSERT_NO_FATAL_FAILURE(MeetThePupil());
    const gid_t staff = 64103;
    const std::string entry = "u:" + std::to_string(m_user) + ":rw-";
    const struct
    {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t mode;
        std::string list; // none when empty
        int failFlush;    // the file flush that fails, 0: none
        std::string after;
    } cases[] = {
        {"marks", kTeacher, staff, 0640, "u::rw-," + entry + ",g::r--,m::rw-,o::---", 0, "saved new"},
        {"their-group", kTeacher, kPupils, 0660, "", 0, "saved new"},
        {"own-foreign", m_user, staff, 0660, "", 0, "saved new"},
        {"mine", m_user, kPupils, 0640, "", 0, "saved new"},
        {"marks-failed", kTeacher, staff, 0640, "u::rw-," + entry + ",g::r--,m::rw-,o::---", 2,
         "refused (" + std::to_string(APP_REPLACE_DATA) + ") old"},
        {"write-only", kTeacher, kPupils, 0620, "", 0, "refused (" + std::to_string(APP_REPLACE_COPY) + ") old"},
    };
    for (const auto& c : cases) {
        const std::string folder = m_root + "/" + c.name;
        MakeFolder(folder, 0, 02777);
        const std::string file = folder + "/marks.qvd";
        qvtest::WriteFile(file, "old");
        ASSERT_EQ(::chown(file.c_str(), c.owner, c.group), 0) << c.name;
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0) << c.name;
        std::string refused;
        if (!c.list.empty() && !qvtest::SetList(file, c.list, refused))
            GTEST_SKIP() << refused;
        const std::string before = qvtest::AccessOf(file);
        int flushes = 0;
        appSetFlushHook([&](int descriptor, bool folder) {
            const bool fail = !folder && ++flushes == c.failFlush;
            return fail ? (errno = EIO, -1) : ::fsync(descriptor);
        });
        const std::string report = qvtest::AsOrdinaryUser(
            [&] {
                CappReplaceFailure failure;
                if (appReplaceFile(file, "new", 3, CappFileAccess(), &failure))
                    return std::string("saved ");
                return "refused (" + std::to_string(failure.GetStep()) + ") ";
            },
            {m_own, kPupils});
        appSetFlushHook({});
        EXPECT_EQ(report + qvtest::ReadFile(file), c.after) << c.name;
        EXPECT_EQ(qvtest::AccessOf(file), before) << c.name;
        EXPECT_EQ(FilesIn(folder), 1u) << c.name; // no copy left
    }
}

// In a folder that lets only a file's owner replace it (sticky: 1777, or a
// class's 3775), a save over another pupil's file that the user may write
// says that the folder stops it, not the file.
TEST_F(ReplaceFile, ASaveStoppedByAStickyFolderSaysSo)
{
    QV_SKIP_UNLESS_SUPERUSER("to act as a pupil on another user's file");
    ASSERT_NO_FATAL_FAILURE(MeetThePupil());
    for (const mode_t mode : {mode_t(01777), mode_t(03775)}) {
        const std::string folder = m_root + "/" + std::to_string(mode);
        MakeFolder(folder, 0, mode);
        ASSERT_EQ(::chown(folder.c_str(), 0, kPupils), 0);
        ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
        const std::string file = folder + "/run.qvd";
        qvtest::WriteFile(file, "old");
        ASSERT_EQ(::chown(file.c_str(), kTeacher, kPupils), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
        const std::string report = qvtest::AsOrdinaryUser(
            [&] {
                CappReplaceFailure failure;
                return appReplaceFile(file, "new", 3, CappFileAccess(), &failure) ? std::string("saved")
                                                                                  : failure.Reason().utf8_string();
            },
            {m_own, kPupils});
        EXPECT_EQ(report, "The folder \"" + folder + "\" lets only a file's owner replace it, and \"" + file +
                              "\" is another user's.")
            << mode;
        EXPECT_EQ(qvtest::ReadFile(file), "old");
    }
}

// Another's file being written in place that another save puts a new file in
// place of, while the copy of the old is made, is left to that save: the new
// file stays as it was put there, nothing is left beside it, and the save
// says why.
TEST_F(ReplaceFile, AFileReplacedWhileItsCopyIsMadeIsLeftToThatSave)
{
    QV_SKIP_UNLESS_SUPERUSER("to act as a pupil on another user's file");
    ASSERT_NO_FATAL_FAILURE(MeetThePupil());
    const std::string folder = m_root;
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    const std::string file = folder + "/run.qvd";
    qvtest::WriteFile(file, "old");
    ASSERT_EQ(::chown(file.c_str(), kTeacher, kTeacher), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    appSetFlushHook([&](int, bool folder) {
        if (!folder) {
            qvtest::WriteFile(file + ".theirs", "theirs");
            std::filesystem::rename(file + ".theirs", file);
        }
        return 0;
    });
    const std::string report = qvtest::AsOrdinaryUser([&] {
        CappReplaceFailure failure;
        return appReplaceFile(file, "new", 3, CappFileAccess(), &failure) ? std::string("saved")
                                                                          : failure.Reason().utf8_string();
    });
    appSetFlushHook({});
    EXPECT_EQ(report, "\"" + file + "\" was replaced by another save meanwhile: save again to replace it.");
    EXPECT_EQ(qvtest::ReadFile(file), "theirs");
    EXPECT_EQ(FilesIn(folder), 1u);
}

// Two pupils' saves of the teacher's file, each written in place, at once:
// they take turns. The second waits for the first to end and then finds the
// file changed, as after any save by another: Yes replaces it whole, No keeps
// the first's; one that gives up waiting says so. The teacher's own save,
// which renames a new file over it, waits the same way. The file is always
// one save whole, never the first's with the rest of another's.
TEST_F(ReplaceFile, TwoSavesOfOneFileAtOnceTakeTurns)
{
    QV_SKIP_UNLESS_SUPERUSER("to act as two pupils on the teacher's file");
    ASSERT_NO_FATAL_FAILURE(MeetThePupil());
    ASSERT_EQ(::chmod(m_root.c_str(), 0777), 0);
    const std::string file = m_root + "/marks.qvd";
    const std::string first(300000, '1');
    const std::string second = std::string(120000, '2') + "\n";
    const std::string busy = "refused " + std::to_string(APP_REPLACE_BUSY);
    const struct
    {
        const char* name;
        bool teacher; // the second save is the teacher's, else another pupil's
        CpupilSave::Plan plan;
        const char* told; // by the second
        const std::string& left;
    } cases[] = {
        {"replaced", false, {false, false, true}, "waiting asked saved", second},
        {"kept", false, {false, false, false}, "waiting asked kept", first},
        {"given up", false, {false, true, true}, "waiting ", first},
        {"the teacher's, replaced", true, {false, false, true}, "waiting asked saved", second},
        {"the teacher's, kept", true, {false, false, false}, "waiting asked kept", first},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::WriteFile(file, "old");
        ASSERT_EQ(::chown(file.c_str(), kTeacher, kTeacher), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
        // Both opened it before either saved.
        const CappFileStamp seen = CappFileStamp::Of(file);
        CpupilSave one(file, first, seen, {true, false, true}, m_user, m_own, kPupils);
        ASSERT_EQ(one.Next(), "inside");
        std::string told;
        if (c.teacher) {
            appSetSaveWaitHook([&](std::chrono::milliseconds waited) {
                if (told.empty())
                    told = "waiting";
                one.Release();
                return waited < std::chrono::milliseconds(qvtest::kWaitBoundMs);
            });
            CappReplaceWatch watch(seen, [&] { return told += " asked", c.plan.answer; });
            CappReplaceFailure failure;
            const bool saved = appReplaceFile(file, second.data(), second.size(), CappFileAccess(), &failure, &watch);
            appSetSaveWaitHook({});
            told += saved ? " saved" : failure.GetStep() == APP_REPLACE_KEPT ? " kept" : " refused";
            one.Release();
        } else {
            CpupilSave two(file, second, seen, c.plan, m_user, m_own, kPupils);
            told = two.Next();
            one.Release();
            told += " " + two.Rest();
        }
        EXPECT_EQ(told, c.plan.giveUp ? c.told + busy : std::string(c.told));
        EXPECT_EQ(one.Rest(), "saved");
        EXPECT_TRUE(qvtest::ReadFile(file) == c.left) << qvtest::ReadFile(file).size() << " bytes";
        EXPECT_EQ(FilesIn(m_root), 1u);
    }
}

// A save that finds the file held by another save shows that it waits, for
// which file, through the wait the windows present, each turn of which
// serves them: given up, it writes nothing, leaves nothing beside the file
// and says why; once the other save ends, it saves whole.
TEST_F(ReplaceFile, ASaveThatWaitsForAnotherIsShownAndMayBeGivenUp)
{
    struct Shown : CzxWaitPresenter
    {
        void Begin(const wxString& what) override { m_what.push_back(what); }
        bool Step() override { return m_step(++m_steps); }
        void End() override { ++m_ends; }
        std::function<bool(int)> m_step;
        std::vector<wxString> m_what;
        int m_steps = 0;
        int m_ends = 0;
    };
    const struct
    {
        const char* name;
        bool giveUp; // else the other save ends
        const char* left;
        appReplaceStep step;
    } cases[] = {
        {"given up", true, "old", APP_REPLACE_CANCELLED},
        {"its turn", false, "new", APP_REPLACE_NONE},
    };
    appSetSaveWaitHook(
        [](std::chrono::milliseconds waited) { return waited < std::chrono::milliseconds(qvtest::kWaitBoundMs); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Replace(m_path, "old"));
        int other = ::open(m_path.c_str(), O_RDWR | O_CLOEXEC);
        struct flock lock{};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        ASSERT_EQ(::fcntl(other, F_OFD_SETLK, &lock), 0);
        Shown shown;
        shown.m_step = [&](int steps) {
            if (steps < 2)
                return true;
            if (c.giveUp)
                return false;
            if (other >= 0)
                ::close(other);
            other = -1;
            return true;
        };
        CzxWaitPresenter* before = zxSetWaitPresenter(&shown);
        CappReplaceFailure failure;
        const bool saved = appReplaceFile(m_path, "new", 3, CappFileAccess(), &failure);
        zxSetWaitPresenter(before);
        if (other >= 0)
            ::close(other);
        EXPECT_EQ(saved, !c.giveUp);
        EXPECT_EQ(failure.GetStep(), c.step);
        EXPECT_EQ(shown.m_what, std::vector<wxString>{"Waiting for another save of \"" + m_path + "\" to end..."});
        EXPECT_GE(shown.m_steps, 2);
        EXPECT_EQ(shown.m_ends, 1);
        EXPECT_EQ(qvtest::ReadFile(m_path), c.left);
        EXPECT_EQ(FilesIn(m_dir), 1u);
        if (c.giveUp) {
            EXPECT_EQ(failure.Reason(), "You cancelled the save while another save of \"" + m_path +
                                            "\" was under way: the file was left as it was.");
        }
    }
}

// The same, unheld, round after round: whichever saves last, the file is
// one of the two saves whole.
TEST_F(ReplaceFile, ManySavesOfOneFileAtOnceLeaveOneWhole)
{
    QV_SKIP_UNLESS_SUPERUSER("to act as two pupils on the teacher's file");
    ASSERT_NO_FATAL_FAILURE(MeetThePupil());
    ASSERT_EQ(::chmod(m_root.c_str(), 0777), 0);
    const std::string file = m_root + "/marks.qvd";
    const std::string first(1260000, '1');
    const std::string second = std::string(630000, '2') + "\n";
    qvtest::WriteFile(file, "old");
    ASSERT_EQ(::chown(file.c_str(), kTeacher, kTeacher), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        // Each replaces whatever the other left.
        std::string told;
        {
            CpupilSave one(file, first, CappFileStamp(), {}, m_user, m_own, kPupils);
            CpupilSave two(file, second, CappFileStamp(), {}, m_user, m_own, kPupils);
            told = one.Rest() + ", " + two.Rest();
        }
        EXPECT_TRUE(told == "saved, saved" || told == "waiting saved, saved" || told == "saved, waiting saved")
            << told;
        const std::string left = qvtest::ReadFile(file);
        ASSERT_TRUE(left == first || left == second) << left.size() << " bytes";
    }
    EXPECT_EQ(FilesIn(m_root), 1u);
}

// Written in place, the file is cut to the new content's length, and a
// change by another just before the write (after the copy of the old
// content) is asked about: No keeps it, Yes replaces it whole.
TEST_F(ReplaceFile, ASaveInPlaceLooksJustBeforeItWritesAndLeavesNoTail)
{
    QV_SKIP_UNLESS_SUPERUSER("to act as a pupil on another user's file");
    ASSERT_NO_FATAL_FAILURE(MeetThePupil());
    ASSERT_EQ(::chmod(m_root.c_str(), 0777), 0);
    const std::string file = m_root + "/marks.qvd";
    const std::string theirs = "theirs, written into the file meanwhile";
    const struct
    {
        const char* name;
        bool meanwhile;
        bool answer;
        std::string left;
    } cases[] = {
        {"unchanged", false, false, "saved, not asked: new"},
        {"kept", true, false, "kept, asked: " + theirs},
        {"replaced", true, true, "saved, asked: new"},
    };
    for (const auto& c : cases) {
        qvtest::WriteFile(file, "the old marks, longer than the new");
        ASSERT_EQ(::chown(file.c_str(), kTeacher, kTeacher), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
        const CappFileStamp seen = CappFileStamp::Of(file);
        // The copy's flush is the last step before the write.
        bool changed = false;
        appSetFlushHook([&](int descriptor, bool folder) {
            if (!folder && c.meanwhile && !changed) {
                changed = true;
                std::FILE* out = std::fopen(file.c_str(), "r+");
                if (out) {
                    std::fwrite(theirs.data(), 1, theirs.size(), out);
                    std::fclose(out);
                }
            }
            return ::fsync(descriptor);
        });
        const std::string report = qvtest::AsOrdinaryUser([&] {
            bool asked = false;
            CappReplaceWatch watch(seen, [&] { return asked = true, c.answer; });
            CappReplaceFailure failure;
            const bool saved = appReplaceFile(file, "new", 3, CappFileAccess(), &failure, &watch);
            return std::string(saved ? "saved" : failure.GetStep() == APP_REPLACE_KEPT ? "kept" : "refused") +
                   (asked ? ", asked: " : ", not asked: ");
        });
        appSetFlushHook({});
        EXPECT_EQ(report + qvtest::ReadFile(file), c.left) << c.name;
        EXPECT_EQ(FilesIn(m_root), 1u) << c.name;
    }
}

} // namespace
