/*
 * Answers box operations with computed signals instead of hardware. One generator turns an
 * activity and a time in microseconds into six raw values; plain reads take that time from a
 * shared stopwatch, while the scope walks its own position along it in sample steps. A scope must
 * be started before it is captured or read, since the start chooses the input and the time origin;
 * timing likewise needs its start to reset the watch and the step counter. Scope state, link
 * switch, poll counter and read hook are program-wide, not kept per box.
 */
#include "devices/simulated/xhwSimulatedDriver.h"

#include "common/gumHelpers.h"
#include "common/gumResCore.h"
#include "devices/box/xhwBox.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/box/xhwBoxOwner.h"
#include "devices/box/xhwStoredFileList.h"
#include "devices/install/xhwSystemInstall.h"
#include "devices/box/xutFetchHeader.h"
#include "common/gumStringIds.h"
#include "transport/zxTime.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <random>

// Everything here is computed in double or 64-bit integers: the simulated
// clock runs for days in microseconds, and random numbers reach 2^31 - 1.

namespace {

std::atomic<bool> g_linkBroken{false};
// Reads count before the broken link is tested, so failed reads count too; a link check on a
// broken link returns before it reaches the counter.
std::atomic<int64_t> g_polls{0};

std::mutex g_readHookLock;
std::function<void(int values[6])> g_readHook;

constexpr double kRandomMax = 2147483647.0;
constexpr int kFullScale = 0xFFFF;
constexpr int kScopeArm = 32000;
// GenerateTiming has the same step as the literal 125000 microseconds, so the two must change
// together.
constexpr int kTimingStepMs = 125;
// 31 steps of 125 ms make a cycle of 3.875 s, both for the gate states and for the timing events.
constexpr int kTimingCycle = 31;

// The simulated clock: runs from the first use, for the whole program.
const CzxStopWatch& SimulatedClock()
{
    static const CzxStopWatch clock;
    return clock;
}

// Each thread draws from its own generator, so that a fetch seeded with 0
// gives the same values whoever else draws meanwhile.
std::mt19937& Generator()
{
    // The start seed is the same in every thread, so two threads draw the same sequence until one
    // of them is reseeded.
    thread_local std::mt19937 generator(1);
    return generator;
}

// The oscilloscope's program-wide state; used by the box thread only.
struct SimulatedScope
{
    int64_t m_position = 0; // microseconds since the scope started
    int64_t m_startMs = 0;
    bool m_armed = false;
    int m_captured = 0;
    // The reading before the next one, kept across reads so that a rise falling between two reads
    // still triggers.
    int m_previous = 0;
};

SimulatedScope& Scope()
{
    static SimulatedScope scope;
    return scope;
}

// Relies on the caller having cleared values: steps with no gate active return without writing
// anything.
void GenerateTiming(int64_t microseconds, int values[6])
{
    const int64_t step = (microseconds / 125000) % kTimingCycle;
    if (step < 5)
        return;
    // The end of the first gate is drawn anew on each call, from 10 to 14, so steps 5 to 9 are
    // certainly on and 14 is off. At 1,500,000 microseconds the step is 12, which is on when r1 is
    // 13 or 14.
    const int r1 = xhwSimulatedRandom() % 5 + 10;
    if (step < r1) {
        values[0] = kFullScale;
        return;
    }
    if (step < 20)
        return;
    // r2 lies between 25 and 29: steps 20 to 24 give values[1], steps 29 and 30 give values[2],
    // and 25 to 28 can go either way.
    const int r2 = xhwSimulatedRandom() % 5 + 25;
    if (step < r2)
        values[1] = kFullScale;
    else
        values[2] = kFullScale;
}

int ScopeValue(CxhwBox& box, int64_t microseconds)
{
    int values[6];
    xhwSimulatedGenerate(box.GetActivity(), microseconds, values);
    const int input = box.m_run.m_scopeInput;
    // An input outside the six reads as a constant 0, which never reaches kScopeArm and so never
    // triggers.
    return input >= 0 && input < 6 ? values[input] : 0;
}

// The rate row of the scope setting gives the sample spacing and the length of
// a trace; the trigger is disarmed.
bool SetUpCapture(CxhwBox& box, bool rereadSetting)
{
    if (rereadSetting && box.GetManager())
        box.m_scopeRateIndex = box.GetManager()->GetScopeSetting();
    CxutBoxPublicInfo info;
    box.GetPublicInfo(info);
    CxutRateTable table;
    info.GetScopeRates(table);
    if (table.m_count <= 0)
        return false;
    const int row = std::clamp(box.m_scopeRateIndex, 0, int(table.m_count) - 1);
    // Spacing is a whole number of 50 microsecond steps, from 50 microseconds to 10 ms. A period
    // of 120 gives 2 steps, so 100 microseconds; a period of 30 gives 0, raised to 1.
    const int steps = std::clamp(int(table.m_rows[row].m_period / 50), 1, 200);
    box.m_run.m_deviceInterval = steps * 0.00005;
    box.m_run.m_deviceIntervalUs = steps * 50;
    box.m_run.m_readingsToTake = table.m_rows[row].m_readings;
    SimulatedScope& scope = Scope();
    scope.m_armed = false;
    scope.m_captured = 0;
    // Starting from the present value means a signal already above the arm level does not trigger;
    // it must fall below and rise again. The scope input must be set before this.
    scope.m_previous = ScopeValue(box, scope.m_position);
    return true;
}

void SensorIds(int activity, CxhwSensorV& ids)
{
    static const int kRun[4][2] = {{9, 7}, {8, 7}, {1, 7}, {19, 7}};
    for (int i = 0; i < CxhwSensorV::kCount; ++i) {
        ids[i].m_idCode = 0;
        ids[i].m_idType = 0;
    }
    for (int i = 0; i < 4; ++i) {
        // Activity 4 identifies the first three inputs alike and leaves the fourth blank; other
        // activities take the rows of kRun. Entries after the fourth stay cleared.
        if (activity == 4) {
            ids[i].m_idCode = i < 3 ? 17 : 0;
            ids[i].m_idType = i < 3 ? 131 : 0;
        } else {
            ids[i].m_idCode = kRun[i][0];
            ids[i].m_idType = kRun[i][1];
        }
    }
}

} // namespace

void xhwSimulatedSetLinkBroken(bool broken)
{
    g_linkBroken = broken;
}

void xhwSimulatedSetReadHook(std::function<void(int values[6])> hook)
{
    std::lock_guard<std::mutex> lock(g_readHookLock);
    g_readHook = std::move(hook);
}

int64_t xhwSimulatedPollCount()
{
    return g_polls;
}

int32_t xhwSimulatedRandom()
{
    // Dropping the lowest of the 32 bits leaves 31, so the result is never negative and % on it is
    // never negative either.
    return int32_t(Generator()() >> 1);
}

void xhwSimulatedSeed(uint32_t seed)
{
    Generator().seed(seed);
}

int64_t xhwSimulatedNow()
{
    return zxWatchTime(SimulatedClock()) * 1000;
}

void xhwSimulatedGenerate(int activity, int64_t microseconds, int values[6])
{
    // Cleared first because not every entry is written below: outside timing, values[4] and
    // values[5] stay 0.
    std::fill(values, values + 6, 0);
    if (activity == 4) {
        GenerateTiming(microseconds, values);
        return;
    }
    const double t = double(microseconds);
    const double m = t / 1000.0;
    // Swings between 7000 and 57000 around 32000, the level at which the scope triggers, so a
    // trace on this input starts on its rising half.
    values[1] = int(std::sin(m / 1000.0) * 25000.0 + 32000.0);
    // A ramp from 20000 to just under 60000 that repeats every 2 seconds: both 500 ms and 2500 ms
    // give 30000.
    values[2] = int(std::fmod(20.0 * m, 40000.0) + 20000.0);
    // Amplitude (0.5 to 1.4) and ripple (4 to 7) are drawn on each call, so the same time can give
    // a different values[3]. The extremes, about 2315 and 24148, stay within 16 bits.
    const double amplitude = (xhwSimulatedRandom() % 10) / 10.0 + 0.5;
    const double ripple = xhwSimulatedRandom() % 4 + 4;
    values[3] = int(std::sin(m / 5000.0) * amplitude * 6616.0 + 13232.0
                    + std::sin(m / 50.0) * 6616.0 / ripple);
    const double p = std::fmod(m, 50000.0);
    // The first second of each ten is flat: at 10,500 ms the whole seconds are 10 and the value is
    // 32768, while at 12,000 ms the sine applies. The sine therefore never sees p below 1000.
    if (int64_t(std::floor(p / 1000.0)) % 10 == 0)
        values[0] = 32768;
    else
        values[0] = int(std::sin(t / (std::sqrt(p / 2000.0) * 1000.0 + 1000.0)) * 26000.0 + 32768.0);
}

bool xhwSimulatedCheck(CxhwBox& box, bool first, wxString& stamp, int& power, int values[6])
{
    (void)power; // the check leaves the caller's power as it was preset
    // Tested before anything is touched, so a failed check leaves the stamp, sensors and readings
    // as they were.
    if (g_linkBroken)
        return false;
    stamp.clear();
    CxhwSensorV ids;
    SensorIds(box.GetActivity(), ids);
    {
        // Held for the sensor update alone; the readings below may run a slow hook, which must not
        // block others waiting for the samples.
        wxMutexLocker lock(box.m_sampleMutex);
        box.m_sensors.UpdateIds(ids);
    }
    // 1,000,000 / 32 gives 31,250 ticks a second, the unit in which the timing read reports its
    // running ticks.
    box.m_ticksPerSecond = 1000000.0 / kSimulatedTickMicroseconds;
    int mask = 0;
    box.GetTimingMask(mask);
    box.m_timingMask = mask;
    box.m_timingIdentify = 7;
    xhwSimulatedReadValues(box, values);

    CxutBoxRequest pending;
    box.GetRequest(pending);
    // One pending request is served per check, after the readings are taken. An install ends the
    // check with false; the other requests let it succeed.
    switch (pending.m_code) {
    case BOX_REQUEST_SET_NAME:
        box.ServeNameRequest();
        break;
    case BOX_REQUEST_SET_CLOCK:
        box.ServeClockRequest();
        break;
    case BOX_REQUEST_LIST_FILES:
        zxBoxFetchFileList(box);
        break;
    case BOX_REQUEST_INSTALL_SYSTEM:
        xhwStartSystemInstall(box);
        return false;
    default:
        // The name is read on the first check alone, and not when a request was served in its
        // place; otherwise stamp stays empty.
        if (first) {
            int kind = 0;
            box.ReadName(stamp, kind);
        }
        break;
    }
    return true;
}

bool xhwSimulatedReadValues(CxhwBox& box, int values[6])
{
    ++g_polls;
    xhwSimulatedGenerate(box.GetActivity(), xhwSimulatedNow(), values);
    std::function<void(int values[6])> hook;
    {
        std::lock_guard<std::mutex> lock(g_readHookLock);
        // Copied under the lock and called outside it, so a slow hook does not hold up
        // xhwSimulatedSetReadHook, and a hook may replace itself without a deadlock.
        hook = g_readHook;
    }
    if (hook)
        hook(values);
    return !g_linkBroken;
}

// ---- Oscilloscope --------------------------------------------------------

bool xhwSimulatedStartScope(CxhwBox& box)
{
    box.m_run.m_scopeMode = true;
    box.m_run.m_multiInput = false;
    CxutBoxPublicInfo info;
    box.GetPublicInfo(info);
    const int input = info.FindScopeInput(false, 0);
    if (input < 0 || input >= CxhwBox::kInputs)
        return false; // no input can feed the trace
    // Set before SetUpCapture, which samples this input to initialise the trigger.
    box.m_run.m_scopeInput = input;
    if (box.GetManager())
        box.m_scopeRateIndex = box.GetManager()->GetScopeSetting();
    SimulatedScope& scope = Scope();
    // Start time and position are reset together; reads compare the two to find how many samples
    // are due.
    scope.m_startMs = zxWatchTime(SimulatedClock());
    scope.m_position = 0;
    return SetUpCapture(box, false);
}

bool xhwSimulatedCaptureScope(CxhwBox& box)
{
    // Takes up a changed rate setting and waits for a new trigger, but leaves the position alone,
    // so the signal runs on without a jump.
    return SetUpCapture(box, true);
}

// Generates the samples that have fallen due since the last read and passes on those that belong
// to a triggered trace. A count of 0 with a true result means the scope is still waiting.
bool xhwSimulatedReadScope(CxhwBox& box, int* values, int& count)
{
    ++g_polls;
    count = 0;
    if (g_linkBroken)
        return false;
    SimulatedScope& scope = Scope();
    const int64_t interval = std::max(box.m_run.m_deviceIntervalUs, 1);
    const int toTake = int(box.m_run.m_readingsToTake);
    const int64_t elapsed = zxTimeDiff(zxWatchTime(SimulatedClock()), scope.m_startMs);
    // The + 1 includes the sample at the position itself. With a 100 microsecond interval, 20 ms
    // after the start gives 20000 / 100 + 1 = 201 samples and moves the position to 20,100; an
    // immediate second read gives -1 + 1 = 0.
    const int64_t due = (elapsed * 1000 - scope.m_position) / interval + 1;
    // The cap also bounds count, so values needs room for the smaller of a whole trace and 1001
    // readings. Samples left over are made up by later reads.
    const int64_t n = std::max<int64_t>(0, std::min<int64_t>({due, toTake, 1001}));
    for (int64_t j = 0; j < n; ++j) {
        const int value = ScopeValue(box, scope.m_position + j * interval);
        // Triggers on a rise through the level, and the reading that crosses it becomes the first
        // of the trace.
        if (!scope.m_armed && value >= kScopeArm && scope.m_previous < kScopeArm) {
            scope.m_armed = true;
            scope.m_captured = 0;
        }
        if (scope.m_armed && scope.m_captured < toTake) {
            values[count++] = value;
            if (++scope.m_captured >= toTake)
                scope.m_armed = false;
        }
        scope.m_previous = value;
    }
    scope.m_position += n * interval;
    // Past 1000 s both sides move by the same amount, 1,000,000,000 microseconds and 1,000,000 ms,
    // so the number of samples due is unchanged while the figures stay small.
    if (scope.m_position > 1000000000) {
        scope.m_position -= 1000000000;
        scope.m_startMs = zxWrapTime(scope.m_startMs + 1000000);
    }
    return true;
}

// ---- Timing --------------------------------------------------------------

bool xhwSimulatedStartTiming(CxhwBox& box)
{
    box.m_watch1.Start(0);
    box.m_simStep = 0;
    // Placed one step in the past so that the first read makes step 0 at once instead of waiting
    // 125 ms.
    box.m_simLastStep = zxWrapTime(zxWatchTime(box.m_watch1) - kTimingStepMs);
    return true;
}

bool xhwSimulatedReadTiming(CxhwBox& box)
{
    ++g_polls;
    if (g_linkBroken)
        return false;
    const int64_t now = zxWatchTime(box.m_watch1);
    // Too early for a step: the read succeeds with nothing new. At most one step is made per call,
    // however late it comes.
    if (zxTimeDiff(now, box.m_simLastStep) < kTimingStepMs)
        return true;
    box.m_simLastStep = now;
    const int k = box.m_simStep++;

    CxutTimerStatus status = box.m_timing.GetStatus();
    CxutTimerEvent event;
    event.States = status.States;
    if (k == 0) {
        event.Ticks = 1;
        event.States = 0;
    } else {
        event.Ticks = uint64_t(xhwSimulatedRandom() * 8160.0 / kRandomMax);
        // Gate states change at fixed steps: k = 9 sets state 1, 17 clears it, 20 sets state 2 and
        // 22 clears it, repeating every 31 steps. Other steps keep the present state and so make
        // no event.
        switch ((k + 1) % kTimingCycle) {
        case 10: event.States = 1; break;
        case 18:
        case 23: event.States = 0; break;
        case 21: event.States = 2; break;
        default: break;
        }
    }
    // No change of state, so just the running time since the last event is reported; 250 ms
    // becomes 7812 ticks.
    if (event.States == status.States) {
        // The running ticks count in the logger's own ticks, as the timing
        // reader divides them by the ticks per second.
        const int64_t wholeMs = box.m_watch1.TimeInMicro().GetValue() / 1000;
        status.Ticks = uint64_t(double(wholeMs) * 1000.0 / kSimulatedTickMicroseconds);
        return box.PutTiming(status, nullptr, 0);
    }
    // The watch restarts at the event, and the step just made is its origin,
    // so that the steps stay 125 ms apart.
    box.m_watch1.Start(0);
    box.m_simLastStep = 0;
    status.Ticks = 0;
    status.States = event.States;
    return box.PutTiming(status, &event, 1);
}

// ---- Stored file ---------------------------------------------------------

int xhwSimulatedFetchFile(CxhwBox& box, int)
{
    // The file number is ignored: every stored file has this same content.
    CxutFetchHeader header;
    header.m_date = 0;
    header.m_time = 0;
    header.m_kind = 3;
    header.m_readings = 9;
    header.m_interval = 0.0;
    header.m_duration = 0.0;
    header.m_docName = gumGetString(STR_SIMULATED_DATA);
    header.m_title = gumGetString(STR_SIMULATED_READINGS_FETCHED) + gumGetNewLine() + gumGetNewLine() +
                     gumGetString(STR_SIMULATED_READINGS_MADE_UP);
    CxhwSensorV ids;
    for (int i = 0; i < CxhwSensorV::kCount; ++i) {
        // Only the first input has a sensor, matching the rows below, where only the first column
        // gets a drawn value.
        ids[i].m_idCode = i == 0 ? 69 : 0;
        ids[i].m_idType = i == 0 ? 7 : 0;
    }
    header.m_sensors.UpdateIds(ids);
    header.m_sensors.AssignAll();

    box.m_samples.Clear();
    box.m_fetch.SetHeader(header);

    xhwSimulatedSeed(0);
    for (int i = 0; i < header.m_readings; ++i) {
        // Asked before each row, so a fetch ended from elsewhere stops early with 1; 0 means all
        // nine rows were put.
        if (box.GetState() != BOX_STATE_FETCH)
            return 1;
        float row[6];
        // Scales the draw to 10 to 90: a draw of 0 gives 10.0 and the largest gives 90.0.
        row[0] = float(xhwSimulatedRandom() * 80.0 / kRandomMax + 10.0);
        for (int j = 1; j < 6; ++j)
            row[j] = -987654.0f;
        box.PutStoredData(row, 6);
    }
    return 0;
}
