#pragma once
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

// The first statement of a test that needs the superuser (to act as two
// users, to mount a disk): as anyone else the test is skipped, saying why.
// The build finds the statement there and runs such a test of a headless
// program under CTest on its own, so that its skip counts as one.
#define QV_SKIP_UNLESS_SUPERUSER(why)                                                                        \
    if (::geteuid() != 0)                                                                                    \
    GTEST_SKIP() << "needs the superuser " << why

namespace qvtest {

// The ordinary user the superuser runs as: "nobody".
bool Nobody(uid_t& uid, gid_t& gid);

// Runs the body as an ordinary user and returns what it reports: permissions
// do not stop the superuser, who runs it as "nobody" in a child process, in
// the groups given (the first its own) or else in nobody's group alone.
// inChild runs in the child before it gives up the superuser's rights. An
// ordinary user runs the body itself.
std::string AsOrdinaryUser(const std::function<std::string()>& body, const std::vector<gid_t>& groups = {},
                           const std::function<void()>& inChild = {});

} // namespace qvtest
