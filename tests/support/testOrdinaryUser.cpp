/*
 * Runs a test body without the superuser's rights and brings back its text. An ordinary user calls
 * the body directly; the superuser forks a child that changes its user and sends the text through
 * a pipe, which the parent drains before it reaps the child.
 */
#include "support/testOrdinaryUser.h"
#include "support/testWait.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qvtest {

bool Nobody(uid_t& uid, gid_t& gid)
{
    const passwd* user = ::getpwnam("nobody");
    if (!user)
        return false;
    uid = user->pw_uid;
    gid = user->pw_gid;
    return true;
}

std::string AsOrdinaryUser(const std::function<std::string()>& body, const std::vector<gid_t>& groups,
                           const std::function<void()>& inChild)
{
    if (::geteuid() != 0)
        return body();
    uid_t uid = 0;
    gid_t gid = 0;
    if (!Nobody(uid, gid))
        return "no user nobody";
    std::vector<gid_t> others;
    // Groups {5, 7, 9} make 5 the child's own group and leave 7 and 9 as supplementary ones.
    if (!groups.empty()) {
        gid = groups.front();
        others.assign(groups.begin() + 1, groups.end());
    }
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return "no pipe";
    // Output still buffered at the fork would be copied into the child and could be printed twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (inChild)
            inChild();
        // This text is what gets reported if a change below fails. The user goes last, because
        // after setuid the process may no longer change its groups.
        std::string text = "could not become nobody";
        if (::setgroups(others.size(), others.data()) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0)
            text = body();
        for (size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(report[1], text.data() + done, text.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    std::string text;
    // Reading while the child runs keeps a text larger than the pipe from blocking it. Polling
    // without a wait leaves the time limit to WaitUntil, and a read of 0 means the child's end has
    // closed.
    bool ended = child > 0 && WaitUntil([&] {
        pollfd p{report[0], POLLIN, 0};
        while (::poll(&p, 1, 0) > 0) {
            char block[4096];
            const ssize_t n = ::read(report[0], block, sizeof block);
            if (n <= 0)
                return true;
            text.append(block, size_t(n));
        }
        return false;
    });
    ::close(report[0]);
    if (child > 0) {
        // A child that outlasts the wait is killed, as waitpid could otherwise block; its text
        // then ends in "child status 9".
        if (!ended)
            ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            text += "\nchild status " + std::to_string(status);
    }
    return text;
}

} // namespace qvtest
