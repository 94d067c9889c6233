#pragma once
// The multi-device logger's combo and ports with one or two devices whose
// input reports are given, interleaved with what the logger driver asks of
// the combo. Shared by the fuzz target and the program that writes its
// seeds, which puts an emulated device behind each port.
//
// Input: byte 0 picks the devices (bit 0: the first is a short-report
// device, else a packet device; bit 1: a second device, bit 2 its kind),
// byte 1 their release; then records, each an action byte (low four bits
// the action, bit 4 the device, bits 5-7 a small parameter) and the bytes
// the action takes. A report is a whole input report's payload (64 bytes,
// 8 for a short-report device) handed to the port as the device's thread
// does. Nothing waits: a device may be set to answer settings, timing and
// calibration writes at once with a standing report (as a device answers
// within the port's first look), the combo's mode changes without waiting,
// and its refresh, which waits, only runs when such answers end it at once.
#include "devices/links/xutPktCombo.h"
#include "devices/links/xutPktDevice.h"
#include "devices/sensors/xhwSenFile.h"
#include "devices/sensors/xhwSensor.h"
#include "devices/sensors/xutSmartSenDef.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>
#include <wx/stopwatch.h>

enum
{
    PFUZZ_REPORT = 0,
    PFUZZ_AUTO = 1,
    PFUZZ_REOPEN = 2,
    PFUZZ_SENSORS = 3,
    PFUZZ_SETTINGS = 4,
    PFUZZ_LIVE = 5,
    PFUZZ_CLOCK = 6,
    PFUZZ_SAMPLES = 7,
    PFUZZ_TIMING = 8,
    PFUZZ_CAPTURE = 9,
    PFUZZ_CAPTURED = 10,
    PFUZZ_TIME = 11,
    PFUZZ_CALIBRATE = 12,
    PFUZZ_MASK = 13,
    PFUZZ_INFO = 14,
    PFUZZ_ACKS = 15,
};

// A device of the multi-device logger whose reports the run hands over.
class CfuzzPktDevice : public CxutPktDevice
{
public:
    CfuzzPktDevice(bool shortReport, int release, int index)
        : m_vendor(shortReport ? 0x2F1A : 0x3A7C), m_product(shortReport ? 0x0301 : 0x0101 + index),
          m_release(release), m_path(wxString::Format("fuzz%d", index))
    {
    }

    int GetVendorId() const override { return m_vendor; }
    int GetProductId() const override { return m_product; }
    int GetReleaseBCD() const override { return m_release; }
    wxString GetPath() const override { return m_path; }
    int GetReportLength() const override { return IsShortReport() ? 9 : 65; }
    bool Open(CxutPktPort* sink) override
    {
        m_sink = sink;
        m_open = true;
        return true;
    }
    void Close() override { m_open = false; }
    bool IsOpen() const override { return m_open; }
    bool IsReady() const override { return m_open; }
    bool WriteReport(const uint8_t* payload) override
    {
        const size_t n = IsShortReport() ? 8 : 64;
        OnFrame(payload, n);
        // Only the frames after which the port does nothing more are
        // answered here; any other answer is a report of the input.
        const bool answer = IsShortReport() || payload[1] == 1 || payload[1] == 4
                            || (payload[1] == 10 && payload[7] == 0xA9);
        if (m_auto && answer && m_sink && !m_answering) {
            std::vector<uint8_t> report = m_standing;
            if (!IsShortReport())
                report[0] = uint8_t((report[0] & ~0x30) | (payload[0] & 0x30));
            m_answering = true;
            m_sink->PutRXReport(report.data(), int(report.size()));
            m_answering = false;
        }
        return true;
    }
    void SetInterval(int) override {}

    void SetStanding(const uint8_t* report)
    {
        m_standing.assign(report, report + (IsShortReport() ? 8 : 64));
        m_auto = true;
    }
    void StopAnswering() { m_auto = false; }
    bool IsAnswering() const { return m_auto; }

protected:
    // Each frame or settings report the port sends.
    virtual void OnFrame(const uint8_t*, size_t) {}

private:
    const int m_vendor;
    const int m_product;
    const int m_release;
    const wxString m_path;
    CxutPktPort* m_sink = nullptr;
    bool m_open = false;
    bool m_auto = false;
    bool m_answering = false;
    std::vector<uint8_t> m_standing;
};

class CfuzzPktRun
{
public:
    using DeviceMaker = std::unique_ptr<CfuzzPktDevice> (*)(bool shortReport, int release, int index);

    static void Check(bool ok)
    {
        if (!ok)
            __builtin_trap();
    }

    // The devices of the header, plugged in and opened. The definition
    // blocks are the database's: each run starts them empty.
    CfuzzPktRun(uint8_t devices, uint8_t release, DeviceMaker make)
    {
        if (CxhwSenFile* database = xhwGetSenFile()) {
            static const CxutSmartSenDef empty;
            for (int i = 0; i < CxutPktCombo::kPorts; ++i)
                database->GetSmartDefs().Publish(i, empty);
        }
        m_clock.Start(0);
        m_clock.Pause();
        m_combo.SetRunClock(&m_clock);
        m_count = devices & 2 ? 2 : 1;
        std::vector<std::unique_ptr<CxutPktDevice>> list;
        for (int i = 0; i < m_count; ++i) {
            std::unique_ptr<CfuzzPktDevice> device = make(i == 0 ? devices & 1 : devices & 4, 0x0100 + release, i);
            m_devices[i] = device.get();
            list.push_back(std::move(device));
        }
        m_combo.ResetPorts(std::move(list));
        for (int i = 0; i < m_count; ++i)
            m_combo.GetPort(i).Open();
    }

    CxutPktCombo& Combo() { return m_combo; }
    CfuzzPktDevice& Device(int i) { return *m_devices[i < m_count ? i : 0]; }
    CxutPktPort& Port(int i) { return m_combo.GetPort(i < m_count ? i : 0); }
    static size_t ReportSize(const CfuzzPktDevice& device) { return device.IsShortReport() ? 8 : 64; }

    // One record from the input; false when the input ends inside it.
    bool Step(const uint8_t*& p, const uint8_t* end)
    {
        if (p >= end)
            return false;
        const uint8_t action = *p++;
        const int d = (action >> 4) & 1;
        const int a = action >> 5;
        CfuzzPktDevice& device = Device(d);
        CxutPktPort& port = Port(d);
        auto take = [&p, end](size_t n) -> const uint8_t* {
            if (size_t(end - p) < n)
                return nullptr;
            const uint8_t* at = p;
            p += n;
            return at;
        };
        switch (action & 0x0F) {
        case PFUZZ_REPORT: {
            const uint8_t* at = take(ReportSize(device));
            if (!at)
                return false;
            uint8_t report[64];
            std::memcpy(report, at, ReportSize(device));
            if ((a & 1) && !device.IsShortReport()) {
                uint8_t frame[64];
                port.GetLastFrame(frame);
                report[0] = uint8_t((report[0] & ~0x30) | (frame[0] & 0x30));
            }
            port.PutRXReport(report, int(ReportSize(device)));
            break;
        }
        case PFUZZ_AUTO:
            if (a & 1) {
                const uint8_t* at = take(ReportSize(device));
                if (!at)
                    return false;
                device.SetStanding(at);
            } else {
                device.StopAnswering();
            }
            break;
        case PFUZZ_REOPEN:
            port.Close();
            port.Open();
            break;
        case PFUZZ_SENSORS:
            Sensors(a & 1);
            break;
        case PFUZZ_SETTINGS:
            // A mode change without waiting for the devices to follow.
            m_combo.SetRunFlag(a & 4);
            if ((a & 3) == 3)
                m_combo.SendSettings(true);
            else
                m_combo.SetMode(a & 3, false, 0.0f);
            break;
        case PFUZZ_LIVE: {
            int values[6];
            m_combo.ReadLiveValues(values);
            break;
        }
        case PFUZZ_CLOCK:
            for (int i = 0; i < m_count; ++i) {
                if (a & 1)
                    Port(i).StartClock();
                else
                    Port(i).StopClock();
            }
            break;
        case PFUZZ_SAMPLES: {
            const uint8_t* at = take(2);
            if (!at)
                return false;
            int out[6 * 20];
            int n = -1;
            const int max = at[1] % 24;
            m_combo.ReadSamples(out, n, m_next, 1 + at[0], max);
            Check(n >= 0 && n <= 20 && n <= max);
            m_next += int64_t(n) * (1 + at[0]);
            break;
        }
        case PFUZZ_TIMING: {
            int64_t time = 0;
            int mask = 0;
            bool got = false;
            m_combo.ReadTimingEvent(time, mask, got);
            Check(mask >= 0 && mask < 64);
            break;
        }
        case PFUZZ_CAPTURE: {
            const uint8_t* at = take(4);
            if (!at)
                return false;
            const int count = 1 + ((at[0] | at[1] << 8) % CxutPktPort::kMaxScope);
            const int period = 1 + ((at[2] | at[3] << 8) % 10000);
            if (a & 1)
                m_combo.StartScope(a >> 1, count, period, 0);
            else
                m_combo.StartFastSampling(a >> 1, count, period, 1);
            break;
        }
        case PFUZZ_CAPTURED: {
            std::vector<int> values(1002);
            int n = -1;
            if (m_combo.ReadScope(a % 6, values.data(), n, int(values.size())))
                Check(n >= 0 && n <= int(values.size()));
            int live[6];
            bool got = false;
            m_combo.ReadFastSample(a % 6, live, got);
            break;
        }
        case PFUZZ_TIME: {
            const uint8_t* at = take(2);
            if (!at)
                return false;
            m_time += at[0] | at[1] << 8;
            m_clock.Start(long(m_time));
            m_clock.Pause();
            break;
        }
        case PFUZZ_CALIBRATE: {
            const uint8_t* at = take(2);
            if (!at)
                return false;
            // Only a device that answers the write at once keeps this from
            // waiting for its reply.
            const int channel = a % CxutPktCombo::kChannels;
            const int p = m_combo.GetChannelPort(channel);
            if (p < 0 || p >= m_count || !Device(p).IsAnswering())
                break;
            const float gain = 0.4f + at[0] / 200.0f;
            const float offset = float(int8_t(at[1])) * 3.5f;
            const int result = m_combo.SetSensorCalibration(channel, m_records[channel], gain, offset);
            Check(result == 0 || result == 1 || result == 2 || result == 14 || result == 15);
            break;
        }
        case PFUZZ_MASK: {
            const uint8_t* at = take(1);
            if (!at)
                return false;
            m_combo.SetChannelMask(at[0], a & 1);
            break;
        }
        case PFUZZ_INFO:
            Info(a);
            break;
        case PFUZZ_ACKS:
            m_combo.ResendAndWait(0.0f);
            m_combo.AllInMode(a % 3);
            m_combo.SyncDataCounters();
            break;
        }
        return true;
    }

    void Run(const uint8_t* p, const uint8_t* end)
    {
        while (Step(p, end)) {
        }
        for (int i = 0; i < m_count; ++i)
            Device(i).StopAnswering();
        m_combo.ClosePorts();
    }

private:
    // The combo's own refresh waits for every device to be idle and to
    // acknowledge: only when packet devices answer at once.
    bool CanRefresh()
    {
        if (m_combo.IsAnyPortBusy())
            return false;
        for (int i = 0; i < m_count; ++i)
            if (Device(i).IsShortReport() || !Device(i).IsAnswering())
                return false;
        return true;
    }

    void Sensors(bool apply)
    {
        if (CanRefresh()) {
            m_combo.UpdateSensors(m_records);
        } else {
            m_combo.ReassignChannels();
            for (int c = 0; c < CxutPktCombo::kChannels; ++c) {
                const int p = m_combo.GetChannelPort(c);
                if (p >= 0)
                    m_combo.GetPort(p).UpdateSensor(m_combo.GetChannelSlot(c), m_records[c]);
            }
        }
        for (int c = 0; c < CxutPktCombo::kChannels; ++c) {
            const CxhwSensor& record = m_records[c];
            for (int raw : {0, 0x1234, 0x8000, 0xFFFF})
                (void)record.Convert(raw);
        }
        if (apply)
            m_combo.ApplySensorSettings(m_records);
    }

    void Info(int a)
    {
        Check(m_combo.GetChannelCount() <= CxutPktCombo::kChannels);
        (void)m_combo.GetLowestRelease();
        (void)m_combo.GetCommonVersion();
        (void)m_combo.HasOldShortReportPort();
        (void)m_combo.HasNewShortReportPort();
        for (int c = -1; c <= CxutPktCombo::kChannels; ++c)
            for (int shade = 0; shade < 4; ++shade)
                (void)m_combo.GetChannelTableEntry(c, shade);
        for (int i = 0; i < m_count; ++i) {
            CxutPktPort& port = Port(i);
            Check(port.GetSlotCount() <= CxutPktPort::kSlots);
            for (int slot = -1; slot <= CxutPktPort::kSlots; ++slot)
                (void)port.GetSlotKind(slot);
            for (int at = -1; at <= 33; ++at)
                (void)port.GetDefinitionByte(at * (a + 1));
            uint8_t values[16];
            port.ReadValues(values);
        }
    }

    wxStopWatch m_clock;
    int64_t m_time = 0;
    int64_t m_next = 0;
    CxutPktCombo m_combo;
    int m_count = 0;
    CfuzzPktDevice* m_devices[2] = {};
    CxhwSensorV m_records;
};
