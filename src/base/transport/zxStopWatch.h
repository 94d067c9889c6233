#pragma once
#include <wx/stopwatch.h>

// Measures every time-out of drivers, protocols and links; starts at 0 when built.
class CzxStopWatch : public wxStopWatch
{
public:
    CzxStopWatch() { Start(0); }
    virtual ~CzxStopWatch();

    // Elapsed time as the time-outs count it: slowed by the stretch below.
    long Time() const;
    wxLongLong TimeInMicro() const;
};

// Every time-out runs this many times longer (1 in the program). Tests of
// what a device says, whose emulator answers from a thread of its own, set it
// so that only a device that never answers meets a time-out, however slow
// the machine; tests of the time-outs themselves keep 1.
void zxSetTimeOutStretch(int factor);
int zxGetTimeOutStretch();
