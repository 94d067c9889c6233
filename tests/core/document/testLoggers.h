#pragma once
// Emulated loggers that a document finds through the logger manager's own
// connect loop, each marking its readings, and the reading of the marks back
// from the values a document stored.
#include "core/devices/sensors/xutSmartBlock.h"
#include "core/document/testLiveDoc.h"
#include "emulators/emuBTPeer.h"
#include "emulators/emuBTRemote.h"
#include "emulators/emuMarks.h"
#include "emulators/emuPktUSBDevice.h"
#include "emulators/emuSerialUSB.h"
#include "emulators/emuXLoggerFar.h"
#include "emulators/emuXLoggerUSB.h"
#include "transport/zxBtleAdapter.h"
#include "transport/zxBtleManager.h"
#include "transport/zxUSBSimHost.h"
#include "transport/zxWaitBox.h"
#include "support/testWait.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace qvtest {

// A logger of the tables: where it is, how its readings carry their marks.
class CtestLogger
{
public:
    virtual ~CtestLogger() = default;
    // Made ready for the threads about to start.
    virtual void Attach(CxhwBoxes& boxes) = 0;
    virtual int Hardware() const = 0;
    CemuMarks& Marks() { return *m_marks; }
    // The logger leaves and comes back, as a cable pulled and put back.
    virtual void Unplug() {}
    virtual void Plug() {}
    // The logger stays on the link but answers nothing from now on, as one
    // whose power failed; each request for a reading it leaves unanswered
    // is noted (CemuMarks::NoteUnanswered). Only the polled loggers have it.
    virtual void StopAnswering() {}
    // What the logger notes as the start of a streamed run at this period;
    // -1 when a run notes none it must have.
    virtual int StartFor(double) const { return -1; }
    // Whether the emulated logger answers oscilloscope runs.
    virtual bool HasScope() const { return true; }
    // Whether its fast runs' readings carry marks.
    virtual bool MarksFast() const { return false; }
    // Whether it gives a run of this kind (3 fast, 4 timing, 5 scope) data
    // with no trigger or gate of the test's. Still thin: the serial and newer
    // (USB and Bluetooth LE) emulators give no capture, timing or trace data,
    // so those runs of theirs are not waited for.
    virtual bool GivesData(int) const { return false; }

protected:
    CemuMarks* m_marks = nullptr;
};

// One of the loggers below, for the tables of cases.
template <class Logger>
std::unique_ptr<CtestLogger> Make()
{
    return std::make_unique<Logger>();
}

// The program's own simulated logger; its read hook marks input 0, each
// reading one the host polled for.
class CtestSimulatedLogger : public CtestLogger
{
public:
    CtestSimulatedLogger() { m_marks = &m_own; }
    ~CtestSimulatedLogger() override
    {
        xhwSimulatedSetReadHook(nullptr);
        xhwSimulatedSetLinkBroken(false);
    }

    void Attach(CxhwBoxes& boxes) override
    {
        boxes.SetSimulated(true);
        xhwSimulatedSetReadHook([this](int values[6]) {
            values[0] = CemuMarks::Raw(m_own.NextPolledMark());
            m_own.Delay();
        });
    }
    int Hardware() const override { return BOX_TYPE_SIMULATED; }
    bool MarksFast() const override { return true; }
    // Still thin: its fast run takes one reading and holds, neither storing
    // nor ending, so that run is not waited for.
    bool GivesData(int which) const override { return which != 3; }
    void Unplug() override { xhwSimulatedSetLinkBroken(true); }
    void Plug() override { xhwSimulatedSetLinkBroken(false); }

private:
    CemuMarks m_own;
};

// The simulated logger holding back its readings until released, as a
// logger slow to answer: while held, an identification stays under way. The
// hook's state outlives this object, for a read the box thread has begun.
class CheldSimulatedLogger
{
public:
    CheldSimulatedLogger()
    {
        std::shared_ptr<State> state = m_state;
        xhwSimulatedSetReadHook([state](int[6]) {
            state->asked = true;
            WaitUntil([&] { return !state->held; });
        });
    }
    ~CheldSimulatedLogger()
    {
        Release();
        if (m_releaser)
            zxSetWaitPresenter(m_releaser->m_shown);
        xhwSimulatedSetReadHook(nullptr);
    }
    bool IsAsked() const { return m_state->asked; }
    void Release() { m_state->held = false; }
    // Lets the logger answer from within the next wait the program shows for
    // it (main thread): the answer comes only once that wait is under way.
    void ReleaseInTheWait()
    {
        if (!m_releaser)
            m_releaser = std::make_unique<Releaser>(m_state);
    }

private:
    struct State
    {
        std::atomic<bool> held{true};
        std::atomic<bool> asked{false};
    };
    // Stands between the waits and the presenter the program installed.
    struct Releaser : CzxWaitPresenter
    {
        explicit Releaser(std::shared_ptr<State> state) : m_state(std::move(state)), m_shown(zxSetWaitPresenter(this))
        {
        }
        void Begin(const wxString& what) override
        {
            if (m_shown)
                m_shown->Begin(what);
        }
        bool Step() override
        {
            m_state->held = false;
            return !m_shown || m_shown->Step();
        }
        void End() override
        {
            if (m_shown)
                m_shown->End();
        }
        std::shared_ptr<State> m_state;
        CzxWaitPresenter* m_shown;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
    std::unique_ptr<Releaser> m_releaser;
};

// A serial-family logger's identity: box type 8 with one sensor.
inline void SerialIdentity(CemuSerialLogger& l)
{
    l.Config().boxType = BOX_TYPE_ZEMBROW;
    l.Identity().id = 40;
    l.Identity().version = "1.02";
    l.Identity().switchReply = 1; // no output accessory
    l.Identity().sensorCode[0] = 2;
    l.Identity().sensorType[0] = 2;
}

// The same logger, busy, with its clock stopped: each identification finds
// the clock unset, gives up waiting for the year and sets the clock, and
// the year comes after that.
inline void LateClockIdentity(CemuSerialLogger& l)
{
    SerialIdentity(l);
    l.Config().lateClock = true;
}

// A serial-family logger (box type 8) on the simulated USB bus.
class CtestSerialUSBLogger : public CtestLogger
{
public:
    explicit CtestSerialUSBLogger(void (*identity)(CemuSerialLogger&) = SerialIdentity) : m_identity(identity)
    {
        m_marks = &m_emu->Marks();
    }

    void Attach(CxhwBoxes&) override
    {
        m_emu->With(m_identity);
        m_host.Add(m_emu);
    }
    int Hardware() const override { return BOX_TYPE_ZEMBROW; }
    void Unplug() override { m_emu->Unplug(); }
    void Plug() override { m_emu->Plug(); }
    void StopAnswering() override
    {
        m_emu->With([](CemuSerialLogger& l) { l.Identity().answering = false; });
    }

private:
    void (*m_identity)(CemuSerialLogger&);
    CzxUSBSimHost m_host;
    CzxUSBHostScope m_scope{m_host};
    std::shared_ptr<CemuSerialUSB> m_emu = std::make_shared<CemuSerialUSB>();
};

// The serial-family logger paired over classic Bluetooth: the RFCOMM link's
// system side is simulated, and served only in the main thread's turns.
class CtestRfcommLogger : public CtestLogger
{
public:
    CtestRfcommLogger()
    {
        m_remote->Configure([](CemuBTRemote::Setup& s) { s.answering = true; });
        m_remote->UseSerialLogger(SerialIdentity);
        m_marks = &m_remote->Marks();
        CemuBTPeer::Install(m_remote);
    }
    ~CtestRfcommLogger() override { CemuBTPeer::Uninstall(); }

    // The options' port choice, as the options dialog applies the paired
    // device.
    static void Choose(CappOptionsFile& o)
    {
        o.PortType = 1;
        o.BluetoothName = "Zembrow BT";
        o.BluetoothAddress = "00-1b-dc-0f-2a-41";
    }

    void Attach(CxhwBoxes&) override {}
    int Hardware() const override { return BOX_TYPE_ZEMBROW; }
    // How many times the program has opened the channel.
    int Opens() { return m_remote->CountOpens(); }

private:
    std::shared_ptr<CemuBTRemote> m_remote = std::make_shared<CemuBTRemote>();
    CzxUSBSimHost m_noUsb;
    CzxUSBHostScope m_scope{m_noUsb};
};

// A newer USB logger (box type 10): with firmware above 1.02 it streams its
// own readings, with 1.02 or below the host polls them.
class CtestXLoggerUSBLogger : public CtestLogger
{
public:
    explicit CtestXLoggerUSBLogger(const char* version = "1.05") : m_version(version)
    {
        m_marks = &m_emu->Marks();
    }
    ~CtestXLoggerUSBLogger() override { m_emu->Peer().StopPacing(); }

    void Attach(CxhwBoxes&) override
    {
        {
            std::lock_guard<std::mutex> lock(m_emu->Peer().Mutex());
            CemuXLoggerConfig& config = m_emu->Peer().Logger().Config();
            config.version = m_version;
            config.sensorCode[0] = 2;
        }
        m_emu->Peer().Pace();
        m_host.Add(m_emu);
    }
    int Hardware() const override { return BOX_TYPE_KESTILON; }
    void Unplug() override { m_emu->Unplug(); }
    void Plug() override { m_emu->Plug(); }
    void StopAnswering() override
    {
        std::lock_guard<std::mutex> lock(m_emu->Peer().Mutex());
        m_emu->Peer().Logger().Config().answering = false;
    }
    // The step of the logger's records: the period's own digits, in ms.
    int StartFor(double period) const override
    {
        if (period >= 1.0)
            return 100;
        const long ms = long(std::floor(period * 1000.0));
        return ms % 100 == 0 ? 100 : ms % 10 == 0 ? 10 : 1;
    }
    bool HasScope() const override { return false; }

private:
    std::string m_version;
    CzxUSBSimHost m_host;
    CzxUSBHostScope m_scope{m_host};
    std::shared_ptr<CemuXLoggerUSB> m_emu = std::make_shared<CemuXLoggerUSB>(0x0010);
};

// The newer logger (box type 10) in range of the simulated Bluetooth LE
// adapter, found by the scan dialog and chosen (as Choose sets the options);
// it streams its readings. Unplugged, the adapter goes off and every link
// with it, with no word to the program, as a logger carried out of range.
class CtestBtleLogger : public CtestLogger
{
public:
    CtestBtleLogger()
    {
        m_marks = &m_far.Marks();
        m_far.With([](CemuXLogger& l) { l.Config().sensorCode[0] = 2; });
    }
    ~CtestBtleLogger() override { m_far.Peer().StopPacing(); }

    // The options' port choice, as the options dialog sets it.
    static void Choose(CappOptionsFile& o)
    {
        o.PortType = 0;
        o.BluetoothSmart = true;
        o.BluetoothSmartUUID = CemuXLoggerFar::kIdentifier;
        o.BluetoothSmartName = CemuXLoggerFar::kName;
    }

    void Attach(CxhwBoxes&) override
    {
        CappOptionsFile options = appGetOptions()->GetCurrentCopy();
        Choose(options);
        appGetOptions()->Set(options, false);
        m_far.Peer().Pace();
    }
    int Hardware() const override { return BOX_TYPE_KESTILON; }
    void Unplug() override { CzxBtleManager::Shared().UseSimulated().SetState(BTLE_STATE_POWERED_OFF); }
    void Plug() override { CzxBtleManager::Shared().UseSimulated().SetState(BTLE_STATE_POWERED_ON); }
    // The stream's start, which over this link gives no period.
    int StartFor(double) const override { return 0x20; }
    bool HasScope() const override { return false; }

private:
    CemuXLoggerFar m_far{false};
    CzxUSBSimHost m_noUsb;
    CzxUSBHostScope m_scope{m_noUsb};
};

// The multi-device packet logger (box type 7): one packet device with a
// smart sensor on its first slot.
class CtestPacketLogger : public CtestLogger
{
public:
    CtestPacketLogger() { m_marks = &m_emu->Marks(); }

    void Attach(CxhwBoxes&) override { m_host.Add(m_emu); }
    int Hardware() const override { return BOX_TYPE_MIVA; }
    bool GivesData(int) const override { return true; }
    void Unplug() override { m_emu->Unplug(); }
    void Plug() override { m_emu->Plug(); }

private:
    CzxUSBSimHost m_host;
    CzxUSBHostScope m_scope{m_host};
    std::shared_ptr<CemuPktUSBDevice> m_emu = CemuPktUSBDevice::Packet(qvtest::OneSlotBlock(), 0x0200);
};

// The mark of a value a document stored, through its channel's conversion.
class CtestMarkReader
{
public:
    // The mark nearest to near whose reading the channel stores as value;
    // -1 none, or where two marks give that one value.
    int64_t MarkOf(const CdocField& field, float value, int64_t near)
    {
        std::map<float, int>& raws = RawsOf(field);
        const auto at = raws.find(value);
        if (at == raws.end() || at->second < 0)
            return -1;
        return CemuMarks::MarkOf(at->second, near);
    }

    // Every record holds a reading the logger gave after the mark before,
    // in the order given, none newer than newest. Marks wrap, and the live
    // view's readings between records may be many: each record is read just
    // after the one before.
    testing::AssertionResult CheckRecords(const CdocField& field, int records, int64_t before, int64_t newest)
    {
        int64_t last = before + 1;
        for (int i = 0; i < records; ++i) {
            const int64_t mark = MarkOf(field, field.m_samples[i], last + 511);
            if (mark <= before || mark < last || mark > newest)
                return testing::AssertionFailure() << "record " << i << " (" << field.m_samples[i] << ") has mark "
                                                   << mark << ": the run began after mark " << before
                                                   << ", the record before has " << last << ", the newest is "
                                                   << newest;
            last = mark;
        }
        return testing::AssertionSuccess();
    }

private:
    // Stored value to raw reading, for the raw readings that carry marks and
    // the channel's conversion as it is now (-1 where two give one value).
    std::map<float, int>& RawsOf(const CdocField& field)
    {
        const CxhwSensor& sensor = field.m_fieldSensor;
        std::ostringstream key;
        key << sensor.m_calib.m_index << " " << sensor.m_calType << " " << field.m_gain << " " << field.m_offset;
        std::map<float, int>& raws = m_raws[key.str()];
        if (raws.empty()) {
            for (int64_t mark = 0; mark < 1024; ++mark) {
                const int raw = CemuMarks::Raw(mark);
                const float v = sensor.Convert(raw) * field.m_gain + field.m_offset;
                const auto [at, added] = raws.emplace(v, raw);
                if (!added)
                    at->second = -1;
            }
        }
        return raws;
    }

    std::map<std::string, std::map<float, int>> m_raws;
};

} // namespace qvtest
