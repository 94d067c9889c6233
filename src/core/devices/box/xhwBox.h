#pragma once
#include "devices/buffers/xhwHostClock.h"
#include "devices/buffers/xhwSampleFIFO.h"
#include "devices/sensors/xhwSensor.h"
#include "devices/buffers/xhwStoredFIFO.h"
#include "devices/buffers/xutTimerFIFO.h"
#include "devices/identity/xhwSystemImage.h"
#include "devices/links/xutCom.h"
#include "devices/identity/xutBoxInfo.h"
#include "devices/box/xutBoxPublicInfo.h"
#include "devices/box/xutBoxRequest.h"
#include "devices/box/xutFetch.h"
#include "devices/links/xutXLogger.h"
#include "transport/zxStopWatch.h"
#include "transport/zxThread.h"

#include <atomic>
#include <memory>
#include <cstdint>
#include <wx/string.h>

class CxhwBoxFamilies;
class CxhwBoxOwner;
class CxhwDriver;
class CxutPktCombo;
class CxutPktDeviceSource;
class CxutFetchFile;
class wxDateTime;

// Box states; 0 idle, 1 stop and 2 pause are the thread base's own.
enum
{
    BOX_STATE_RESET = 3,
    BOX_STATE_READY = 4,
    BOX_STATE_SEARCH = 5,
    BOX_STATE_CONNECT = 6,
    BOX_STATE_MONITOR = 7,
    BOX_STATE_SAMPLING = 8,
    BOX_STATE_SETUP_LOGGING = 9,
    BOX_STATE_TIMING = 10,
    BOX_STATE_SCOPE = 11,
    BOX_STATE_FETCH = 12,
    BOX_STATE_CLOSE = 13,
};

// What the drivers keep while an operation runs.
struct CxhwBoxRunState
{
    bool m_multiInput = false;
    // The three mode flags: the logger samples on its own (the box thread
    // paces the readings), set-up logging, scope mode. The box thread's own;
    // the manager learns who paces a run through CxhwBox::AckSampling.
    bool m_fastPolling = false;
    bool m_setupLogging = false;
    bool m_scopeMode = false;
    int m_lastInput = 0;
    int m_scopeInput = 0;
    int m_samplesPerFrame = 0;
    double m_deviceInterval = 0.01;
    int m_deviceIntervalUs = 10000;
    double m_readingsToTake = 0.0;
    double m_received = 0.0;
    // -1: nothing sent yet, so the next mask is always sent.
    int m_lastSentOutputs = -1;
    // When the serial family's last keep-alive zero went out (ms, wrapped).
    int64_t m_heartbeat = 0;
    // The serial family's monitor passes since it last asked more than the
    // readings.
    int m_monitorPasses = 0;
};

// The connected logger: its link, what the box thread learnt of it (the
// working state) and the published copy of that, the queues through which
// readings leave it and the request slot. Its thread manager runs the box
// thread; the base's mutex is the box mutex.
class CxhwBox : public CzxThreadMgr
{
public:
    static constexpr int kInputs = 6;
    // Room a driver may fill in one scope read.
    static constexpr int kScopeValues = 1002;

    // The families outlive the box.
    explicit CxhwBox(const CxhwBoxFamilies& families);
    ~CxhwBox() override;

    void SetManager(CxhwBoxOwner* manager) { m_manager = manager; }
    CxhwBoxOwner* GetManager() const { return m_manager; }

    // Publication (box mutex).
    bool Publish();
    bool GetPublicInfo(CxutBoxPublicInfo& out);
    // Whether the published description shows a system installation under
    // way; the change marks are left for GetPublicInfo.
    bool IsInstalling();
    void SetSensorCalibration(int input, int calibIndex, int calType);
    void SetSensorEnable(int input, bool enable);
    void SetRequestedOutputs(int mask);
    int GetRequestedOutputs();
    // The document's Activity, handed over by the manager, so that the box
    // thread never reads the document itself.
    void SetActivity(int activity);
    int GetActivity();
    // The link the logger was identified on (box mutex): noted as it is
    // identified, forgotten when the link is reset.
    void NoteFoundLink(bool found);
    // Its port (a serial port's number or a BOX_LINK_ kind) and name; false
    // while no logger is identified.
    bool GetFoundLink(int& port, wxString& name);

    // Raw readings of the working sensors (sample mutex).
    void SetRawValues(const int values[kInputs]);
    void TakeRawValues(int values[kInputs], bool reset);

    // Runs and their queues. Every run the main thread asks for has a number,
    // carried with the request to the box thread; the sample, stored-data and
    // timing queues take readings only of the run they are open for, so
    // nothing a superseded run still sends reaches the next one.
    //
    // Main thread, as it asks for a run: empties the queues, which take
    // nothing until the box thread opens them for that run.
    void ClearQueues(uint32_t run);
    // Box thread: the run it works for now (the tag of the request it took).
    // Its puts carry it.
    void SetThreadRun(uint32_t run) { m_threadRun = run; }
    uint32_t GetThreadRun() const { return m_threadRun; }
    // Box thread, as it starts its run, before it acknowledges: empties the
    // queues and opens them for its run. False, and they stay closed, when
    // another run has been asked for since.
    bool OpenQueuesForRun();
    // The latest raw readings, count times, into the sample queue for the
    // box thread's run; the host clock gives the run it paces.
    bool PushHostSample(int count, bool reset);
    bool PushHostSampleFor(uint32_t run, int count, bool reset);
    // The host clock of a run whose readings the host polls (box mutex; times
    // on the manager's clock). A time on its grid gets a copy of the latest
    // reading only once the logger has answered a poll of the run at or after
    // it: none is made up while the box thread waits out a poll the logger
    // leaves unanswered. Manager thread: starts the run's grid now.
    void StartHostClock(uint32_t run, double period);
    // Box thread: the logger has answered a poll of the box thread's run,
    // whose readings are stored.
    void NoteAnswer();
    // Either thread: pushes the readings of the run's grid due by the
    // logger's latest answer, the first with the counter reset.
    void PushAnsweredSamples(uint32_t run);
    // Box thread: milliseconds until the run's next poll is due, the first
    // time on the grid the logger's latest answer does not cover (0 once it
    // has come); -1 before the run's host clock has started, which wakes the
    // box thread.
    int64_t UntilHostPollDue(uint32_t run);
    // Puts of the box thread, for its run. What another run sends is dropped
    // without a failure.
    bool PutSamples(const int* values, uint32_t n);
    bool PutSamplesFor(uint32_t run, const int* values, uint32_t n);
    bool PutStoredData(const float* values, uint32_t n);
    bool PutTiming(const CxutTimerStatus& status, const CxutTimerEvent* events, uint32_t n);

    // Taking from the queues (each queue's own mutex).
    bool GetSamples(int* destination, uint32_t n);
    bool GetStoredData(float* destination, uint32_t n);
    int GetSampleCount();
    int GetSamplesUpTo(int* destination, uint32_t n);
    uint32_t GetTimingEvents(CxutTimerStatus& status, CxutTimerEvent* events, uint32_t max);

    // Pending scope captures (box mutex).
    void AddScopeRequest();
    void TakeScopeRequest();
    bool IsScopePending();
    int GetScopeRequests();
    // Takes count of them, never going below none.
    void TakeScopeRequests(int count);

    // The request slot (box mutex). A new request replaces an unserved one.
    // Returns the serial number of a newly posted request. A record with code
    // 0 is the box thread's answer: it counts only for the request the box
    // thread took with BeginRequest, so an answer never lands on a request
    // posted or withdrawn in the meantime.
    uint64_t SetRequest(const CxutBoxRequest& request);
    void GetRequest(CxutBoxRequest& request);
    // Box thread: takes the pending request for serving. False when there is
    // none or the poster has withdrawn it; afterwards it can no longer be
    // withdrawn.
    bool BeginRequest(CxutBoxRequest& request);
    // Box thread: stores the served request back, code 0 and its answer.
    void EndRequest(const CxutBoxRequest& request);
    // Box thread: stores the answer of the request it serves while it goes on
    // serving it (the code stays).
    void AnswerRequest(const CxutBoxRequest& request);
    // Box thread: the slot becomes an empty request (the link was reset).
    void ClearRequest();
    // Poster: withdraws its timed-out request when the box thread has not
    // begun it; true when withdrawn.
    bool WithdrawRequest(uint64_t serial);

    // Serving of requests by the box thread.
    void ServeNameRequest();
    void ServeClockRequest();
    void ServePhRequest();

    void PumpBluetooth();
    // The link needs the main thread to serve its Bluetooth RFCOMM work.
    bool IsRfcommLink() const;
    void SwitchOutputsOff();
    void ResetRunState(bool clearCaptures);
    void ResetOutputMask() { m_run.m_lastSentOutputs = -1; }

    // Box thread: whether a mode flag of the run is set.
    bool AnyModeFlag() const;
    // Box thread: acknowledges the sampling request it took, telling whether
    // it pushes the run's readings itself (a logger that streams or samples
    // on its own) or the manager's host clock is to.
    void AckSampling(bool pacedByBox);
    // Manager thread, once sampling is acknowledged: whether the box pushes
    // the readings of the run.
    bool IsPacedByBox();

    // The logger's identity; its driver follows the type.
    void SetIdentity(const CxutBoxInfo& info);
    // The driver of the type in m_info, chosen again whenever the type
    // changed since the last call (m_info may be written directly).
    CxhwDriver& Driver() const;
    // Whether the logger still answers on the open link, as its link family
    // tells (CxhwBoxFamilies::IsLinkOpen).
    bool IsLinkOpen(bool drain, bool slowDrain);

    // Per-type constants and every logger operation, answered by the driver.
    bool HasFeature(int feature) const;
    bool HasOutputFeature() const;
    int GetInputCount();
    double GetTimingTickMicroseconds() const;
    bool GetTimingMask(int& mask);
    int GetTimingIdentify();
    int GetPower();
    int GetPowerOf(int source);
    int GetOutputDeviceMask();
    int GetInputColourIndex(int boxType, int input, int range);

    bool StartPolling(int values[kInputs]);
    bool Poll(int values[kInputs]);
    bool StopPolling();
    bool StartStream(double period);
    bool ReadStream(int* values, int& count, int max, int nextTime, int step);
    bool StopStream();
    bool StartSetupLogging();
    bool ReadSetupLogging(int values[kInputs], bool& got);
    bool StopSetupLogging();
    bool StartScope();
    bool ReadScope(int* values, int& count);
    bool CaptureScope();
    bool StopScope();
    bool StartTiming();
    bool ReadTiming();
    bool StopTiming();
    bool SetOutputs(int mask, bool force);
    void ReadName(wxString& text, int& kind);
    int WriteName(const wxString& text, int value, int& kind);
    int SetClock(const wxDateTime& time);
    int CheckClock();
    int CalibratePh(int input, float gain, float offset);
    int GetStoredFileCount();
    int GetStoredFileMask();
    int ReadStoredFileHeader(int n, CxutFetchFile& file);
    int FetchFile(int n);

    // Working state: written by the box thread (the sensors also under the
    // sample mutex while the host clock may read them), read by the drivers.
    // The link kind and the packet flag are also read on the main thread.
    std::atomic<int> m_linkKind{0};
    // The name the link was opened by: a serial port's device, a Bluetooth
    // device's address.
    wxString m_linkName;
    std::atomic<bool> m_packetLink{false};
    bool m_commandLink = false;
    CxutBoxInfo m_info;
    CxhwSensorV m_sensors;
    wxString m_stamp;
    int m_power = 0;
    int m_timingMask = 0;
    int m_timingIdentify = 0;
    double m_ticksPerSecond = 0.0;
    CxhwSampleFIFO m_samples;
    CxhwStoredFIFO m_stored;
    CxutFetch m_fetch;
    CxhwBoxRunState m_run;
    wxMutex m_sampleMutex;
    int m_scopeRateIndex = 0;
    CxutTimerFIFO m_timing;
    CzxStopWatch m_watch1;
    int m_lastTimingTick = 0;
    int m_simStep = 0;
    int64_t m_simLastStep = 0;
    CzxStopWatch m_watch2;
    uint8_t m_command[8] = {};
    // The byte link of the serial family.
    CxutCom m_com;
    CxhwSystemImage m_install;
    // The command link of box types 10 and 12.
    CxutXLogger m_xlogger;
    // The USB ids of the boot loader the command link was opened on.
    int32_t m_bootVendor = 0;
    int32_t m_bootProduct = 0;
    // The devices of box type 7, made when first asked for.
    CxutPktCombo& GetPktCombo();
    // Where they are found: the USB devices, unless a test gives its own.
    void SetPktDeviceSource(CxutPktDeviceSource* source);

private:
    // Runs put when the queues are open for its run; drops it otherwise.
    template <class Put>
    bool PutForRun(uint32_t run, Put put);

    const CxhwBoxFamilies& m_families;
    std::unique_ptr<CxutPktCombo> m_pktCombo;
    // Box thread, as m_info.
    mutable std::unique_ptr<CxhwDriver> m_driver;
    CxhwBoxOwner* m_manager = nullptr;
    // Guarded by the box mutex.
    CxutBoxPublicInfo m_public;
    int m_foundPort = 0;
    wxString m_foundName;
    CxutBoxRequest m_request;
    uint64_t m_requestSerial = 0;
    uint64_t m_servingSerial = 0;
    bool m_requestBegun = false;
    int m_scopePending = 0;
    // The queues' gate: the run they are for and whether the box thread has
    // opened them for it. Taken after the box mutex, before a queue's.
    wxMutex m_gateMutex;
    uint32_t m_gateRun = 0;
    bool m_gateOpen = true;
    // Guarded by the box mutex: the host clock and the run it paces.
    CxhwHostClock m_hostClock;
    uint32_t m_hostRun = 0;
    double m_hostPeriod = 0.0;
    // Box thread.
    uint32_t m_threadRun = 0;
    bool m_pacedByBox = false;
    int m_requestedOutputs = 0;
    int m_activity = 0;
};

// Bit i set: input i can time now on this logger.
int xhwGetTimingIdentify(const CxutBoxInfo& info, const CxhwSensorV& sensors, int mask);

// Box type 7, type 10 on Bluetooth LE or with firmware above 1.02, and type
// 12 stream their readings; the others are polled by the host.
bool xhwStreamsOwnReadings(const CxutBoxInfo& info, int linkKind);

// Answers of the name and clock requests by the driver's result.
int xhwNameRequestAnswer(int result);
int xhwClockRequestAnswer(int result);
