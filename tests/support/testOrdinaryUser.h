#pragma once
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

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
