/*
 * Gives the process a temporary home, points its environment at it, and makes folders and files
 * for the tests. IsolateEnvironment sets g_home, on which MakeTempDir and MakeResourceTree build,
 * so it has to run before them: with g_home empty their paths would be relative to the working
 * directory.
 */
#include "support/testEnvironment.h"
#include "transport/zxSerialLock.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace qvtest {

namespace {
std::string g_home;

void RemoveHome()
{
    // With an error code remove_all reports failure without throwing, and an exception leaving an
    // exit handler would terminate the program.
    std::error_code error;
    if (!g_home.empty())
        fs::remove_all(g_home, error);
}
} // namespace

void IsolateEnvironment()
{
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/quorvanti-test-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made)
        throw std::runtime_error("cannot make a temporary home");
    g_home = made;
    ::setenv("HOME", g_home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (g_home + "/.config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (g_home + "/etc-xdg").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (g_home + "/.local/share").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (g_home + "/.cache").c_str(), 1);
    ::setenv("XDG_DOCUMENTS_DIR", (g_home + "/Documents").c_str(), 1);
    ::setenv("TZ", "UTC", 1);
    ::setenv("QUORVANTI_RESOURCES_DIR", QV_TEST_RESOURCES_DIR, 1);
    ::unsetenv("QUORVANTI_BOX_LOG");
    ::unsetenv("QUORVANTI_SERIAL_PREFIX");
    // The emulated ports are named tty1, tty2...: a lock another program
    // left in the system's folder for a port of that name must not hold them.
    fs::create_directories(g_home + "/lock");
    zxSetSerialLockFolders({g_home + "/lock"});
    // Exit handlers do not run on _exit, so a forked child that ends that way leaves its parent's
    // folder alone.
    std::atexit(RemoveHome);
}

const std::string& TempHome() { return g_home; }

std::string MakeTempDir(const std::string& name)
{
    static int counter = 0;
    // One counter serves all names: "a" and then "b" give a-1 and b-2.
    const fs::path dir = fs::path(g_home) / (name + "-" + std::to_string(++counter));
    fs::create_directories(dir);
    return dir.string();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    // A file that cannot be opened gives an empty string, just as an empty file does.
    buffer << in.rdbuf();
    return buffer.str();
}

std::string MakeResourceTree(const std::string& name)
{
    // The variable stays set after the call, so later code in this process sees this tree too.
    const std::string root = MakeTempDir(name);
    fs::create_directories(fs::path(root) / "QuorvantiRes");
    ::setenv("QUORVANTI_RESOURCES_DIR", root.c_str(), 1);
    return root;
}

} // namespace qvtest
