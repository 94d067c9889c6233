#pragma once
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// A process that lives until the test ends, for a lock file to name, named
// as a terminal program; ended with the test, and with the test's process.
class CtestLivingProcess
{
public:
    explicit CtestLivingProcess(const char* name = "minicom")
    {
        int named[2];
        if (::pipe(named) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::prctl(PR_SET_NAME, name);
            (void)!::write(named[1], "n", 1);
            ::pause();
            ::_exit(0);
        }
        char byte = 0;
        ::close(named[1]);
        if (m_pid > 0 && ::read(named[0], &byte, 1) != 1)
            m_pid = -1;
        ::close(named[0]);
    }
    ~CtestLivingProcess()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    CtestLivingProcess(const CtestLivingProcess&) = delete;
    CtestLivingProcess& operator=(const CtestLivingProcess&) = delete;
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};
