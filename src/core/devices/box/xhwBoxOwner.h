#pragma once

class CzxStopWatch;
class wxString;

// What a box and its drivers read of the manager that owns them: the run's
// settings and the clock of its time stamps. The logger manager implements it.
class CxhwBoxOwner
{
public:
    virtual ~CxhwBoxOwner() = default;

    virtual double GetSamplePeriod() const = 0;
    virtual bool IsSlowPolling() const = 0;
    virtual int GetScopeSetting() const = 0;
    // Milliseconds since the manager was built: the time stamps of streams.
    virtual const CzxStopWatch& GetClock() const = 0;
    // Box thread: it has acknowledged a state, or noted the answer of a
    // host-clocked run's poll; the manager's thread, which may wait for
    // either, looks again.
    virtual void OnBoxAcknowledged() {}
    // The box thread, as the logger it had stops answering on its link (a
    // port's number or a link kind, and its name), before it says so.
    virtual void NoteLoggerLost(int port, const wxString& name) {}
};
