// Test label: threads
// Every link the options can choose, and every family behind it, through the
// program's own path: the options' port choice as the options dialog applies
// it, the logger manager started as the application starts it, its connect
// loop, the family's open, and a run whose readings reach the document.
#include "core/document/testLoggers.h"
#include "core/files/docFileMemory.h"
#include "emulators/emuBootLoader.h"
#include "emulators/emuSerialPty.h"
#include "support/testEnvironment.h"
#include "transport/zxThread.h"
#include "transport/zxTime.h"

#include <atomic>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSerialPort = 3;

// The serial-family logger on the far side of a pseudo-terminal, reached as
// the serial port that the program's serial ports lead to.
class CptyLogger : public qvtest::CtestLogger
{
public:
    explicit CptyLogger(void (*identity)(CemuSerialLogger&) = qvtest::SerialIdentity)
    {
        m_marks = &m_own;
        m_emu.With([this, identity](CemuSerialLogger& l) {
            identity(l);
            l.SetMarks(&m_own);
        });
    }
    ~CptyLogger() override
    {
        if (!m_link.empty())
            ::unlink(m_link.c_str());
    }

    void Attach(CxhwBoxes&) override
    {
        ASSERT_TRUE(m_emu.IsOpen());
        m_link = std::string(std::getenv("QUORVANTI_SERIAL_PREFIX")) + std::to_string(kSerialPort);
        ASSERT_EQ(::symlink(m_emu.SlavePath().c_str(), m_link.c_str()), 0);
    }
    int Hardware() const override { return BOX_TYPE_ZEMBROW; }
    void StopAnswering() override
    {
        m_emu.With([](CemuSerialLogger& l) { l.Identity().answering = false; });
    }

private:
    CemuMarks m_own;
    CemuSerialPty m_emu;
    std::string m_link;
    CzxUSBSimHost m_noUsb;
    CzxUSBHostScope m_scope{m_noUsb};
};

// A newer logger in its USB boot loader: identified as one, it runs nothing.
class CbootLoader : public qvtest::CtestLogger
{
public:
    void Attach(CxhwBoxes&) override { m_host.Add(m_emu); }
    int Hardware() const override { return BOX_TYPE_KESTILON_BOOT; }

private:
    CzxUSBSimHost m_host;
    CzxUSBHostScope m_scope{m_host};
    std::shared_ptr<CemuBootLoader> m_emu = std::make_shared<CemuBootLoader>(0x3A7C, 0x0011);
};

struct LinkRow
{
    const char* name;
    std::function<std::unique_ptr<qvtest::CtestLogger>()> make;
    // The options' port choice, as the options dialog sets it.
    std::function<void(CappOptionsFile&)> choose;
    // False for a logger that is only identified.
    bool runs = true;
    // A streamed run's period (s), and how many of the logger's readings
    // each of its rows moves on.
    double period = 0.0;
    int64_t spacing = 1;
};

void PrintTo(const LinkRow& row, std::ostream* out) { *out << row.name; }

void Automatic(CappOptionsFile& o) { o.PortType = 0; }

void SerialPort(CappOptionsFile& o)
{
    o.PortType = 2;
    o.PortSerial = kSerialPort;
}

// The serial-family logger whose answer to each clock check comes late,
// waiting when the next command is asked.
template <class Logger>
std::unique_ptr<qvtest::CtestLogger> LateClock()
{
    return std::make_unique<Logger>(qvtest::LateClockIdentity);
}

const LinkRow kLinks[] = {
    {"UsbSerialFamily", qvtest::Make<qvtest::CtestSerialUSBLogger>, Automatic},
    {"UsbSerialFamilyLateClock", LateClock<qvtest::CtestSerialUSBLogger>, Automatic},
    {"UsbCommand", qvtest::Make<qvtest::CtestXLoggerUSBLogger>, Automatic},
    {"UsbPacket", qvtest::Make<qvtest::CtestPacketLogger>, Automatic},
    {"UsbBootLoader", qvtest::Make<CbootLoader>, Automatic, false},
    {"SerialPort", qvtest::Make<CptyLogger>, SerialPort},
    {"SerialPortLateClock", LateClock<CptyLogger>, SerialPort},
    {"BluetoothRfcomm", qvtest::Make<qvtest::CtestRfcommLogger>, qvtest::CtestRfcommLogger::Choose},
    {"BluetoothLE", qvtest::Make<qvtest::CtestBtleLogger>, qvtest::CtestBtleLogger::Choose},
    {"Simulated", qvtest::Make<qvtest::CtestSimulatedLogger>, Automatic},
};

class Links : public qvtest::CtestLiveDoc<>, public testing::WithParamInterface<LinkRow>
{
protected:
    void PrepareLogger() override
    {
        // The serial ports lead to a folder of the test's own.
        const std::string folder = qvtest::MakeTempDir("links");
        ::setenv("QUORVANTI_SERIAL_PREFIX", (folder + "/tty").c_str(), 1);
        m_logger = GetParam().make();
        m_logger->Attach(m_boxes);
        CappOptionsFile options = m_options.GetCurrentCopy();
        GetParam().choose(options);
        m_options.Set(options, false);
    }

    int ExpectedHardware() const override { return m_logger->Hardware(); }

    void TearDown() override
    {
        qvtest::CtestLiveDoc<>::TearDown();
        ::unsetenv("QUORVANTI_SERIAL_PREFIX");
    }

    std::unique_ptr<qvtest::CtestLogger> m_logger;
};

TEST_P(Links, TheLoggerIsFoundAndItsReadingsReachTheDocument)
{
    CdocFieldKey key;
    if (GetParam().runs) {
        // Its sensor shown, as a user waits to see it.
        ASSERT_TRUE(RunUntil([&] { return m_doc.m_data.m_fields.FindSensor(key, 0); }));
        const int64_t before = m_logger->Marks().LastMark();
        m_doc.SetActivity(ACTIVITY_AUTOLOG);
        ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
        ASSERT_TRUE(RunUntil([this] { return m_doc.m_data.m_records >= 5; }));
        m_doc.Stop();
        ASSERT_TRUE(m_doc.m_data.m_fields.FindSensor(key, 0));
        EXPECT_TRUE(qvtest::CtestMarkReader().CheckRecords(*key.m_field, m_doc.m_data.m_records, before,
                                                           m_logger->Marks().LastMark()));
    }
    // Quitting while linked, as the program quits: the document closes,
    // and at once the threads stop within the stop's own bounds, none let
    // go of.
    m_boxes.RequestIdleOnClose();
    m_boxes.StopThreads();
    EXPECT_EQ(zxReapThreadsLetGo(), 0);
    // An offer of newer system software may come; the run never broke.
    for (const CzxBoxCall& call : m_boxesShown.m_calls)
        EXPECT_NE(call.text, "Link to logger broken");
}

INSTANTIATE_TEST_SUITE_P(Table, Links, testing::ValuesIn(kLinks),
                         [](const testing::TestParamInfo<LinkRow>& info) { return info.param.name; });

// The newer logger with the older firmware, whose readings the host polls.
std::unique_ptr<qvtest::CtestLogger> PolledCommand()
{
    return std::make_unique<qvtest::CtestXLoggerUSBLogger>("1.02");
}

// Every family whose readings the host polls on its own clock, on a link
// where its emulator can stop answering.
const LinkRow kPolled[] = {
    {"SerialPort", qvtest::Make<CptyLogger>, SerialPort},
    {"UsbSerialFamily", qvtest::Make<qvtest::CtestSerialUSBLogger>, Automatic},
    {"UsbCommand", PolledCommand, Automatic},
};

// A polled logger that stops answering mid-run, with the times that bound
// its rows, all on the logger manager's clock, on which the host clock keeps
// its grid: when the grid began at the latest (the manager starts it after
// its sampling hook), when the logger answered last (before the host took
// the answer: each poll of these loggers is one request) and when the first
// request for a reading it left unanswered reached it (after the host took
// its last answer).
class LinkLost : public Links
{
protected:
    void SetUp() override
    {
        Links::SetUp();
        m_boxes.SetSamplingHook([this] { m_began = Now(); });
        m_logger->Marks().SetPollHook([this](bool answered) {
            int64_t none = -1;
            if (answered)
                m_answered = Now();
            else
                m_unanswered.compare_exchange_strong(none, Now());
        });
    }

    void TearDown() override
    {
        m_logger->Marks().SetPollHook(nullptr);
        m_boxes.SetSamplingHook(nullptr);
        Links::TearDown();
    }

    int64_t Now() { return zxWatchTime(m_boxes.GetClock()); }

    std::atomic<int64_t> m_began{-1};
    std::atomic<int64_t> m_answered{-1};
    std::atomic<int64_t> m_unanswered{-1};
};

// The run keeps the readings the logger gave and ends there: no row for a
// time on the grid after the logger's last answer, however long the driver
// waits before it gives the link up, and the host clock's copies of the
// latest reading fill the grid up to that answer.
TEST_P(LinkLost, StoredRowsEndAtTheLastAnswer)
{
    CdocFieldKey key;
    ASSERT_TRUE(RunUntil([&] { return m_doc.m_data.m_fields.FindSensor(key, 0); }));
    m_boxesShown.m_calls.clear(); // an offer of newer system software
    const int64_t before = m_logger->Marks().LastMark();
    m_doc.SetActivity(ACTIVITY_PERIODIC);
    m_doc.m_setup.m_setup = SETUP_LOG_PERIODIC_ADVANCED;
    m_doc.m_setup.m_readings = 2001;
    m_doc.m_setup.m_period = 0.05;
    ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE);
    // The grid had begun once a reading of the run was queued.
    ASSERT_TRUE(RunUntil([this] { return m_boxes.GetSampleCount() > 0 || m_doc.m_data.m_records > 0; }));
    const int64_t queued = Now();
    ASSERT_TRUE(RunUntil([this] { return m_doc.m_data.m_records >= 10; }));
    m_logger->StopAnswering();
    ASSERT_TRUE(RunUntil([this] { return m_doc.m_state != DOC_STATE_RUNNING; }));
    EXPECT_EQ(m_doc.m_state, DOC_STATE_STOPPED);
    ASSERT_EQ(m_boxesShown.m_calls.size(), 1u);
    EXPECT_EQ(m_boxesShown.m_calls[0].text, "Link to logger broken");

    // Record i stands for the time i intervals after the grid began.
    const CdocData& data = m_doc.m_data;
    ASSERT_GE(m_began, 0);
    ASSERT_GE(m_answered, 0);
    ASSERT_GE(m_unanswered, 0);
    const double interval = data.m_interval * 1000.0;
    const double last = (data.m_records - 1) * interval;
    std::ostringstream times;
    times << data.m_records << " records every " << interval << " ms; from the grid's start the logger answered "
          << zxTimeDiff(m_answered, m_began) << " ms on last and left a poll unanswered at "
          << zxTimeDiff(m_unanswered, m_began) << " ms; a reading was first queued at "
          << zxTimeDiff(queued, m_began) << " ms";
    // No row after the last answer, and none missing up to it: the grid had
    // begun by the time a reading was first queued.
    EXPECT_LE(last, double(zxTimeDiff(m_unanswered, m_began))) << times.str();
    EXPECT_GT(last + interval, double(zxTimeDiff(m_answered, queued))) << times.str();
    ASSERT_TRUE(data.m_fields.FindSensor(key, 0));
    EXPECT_TRUE(qvtest::CtestMarkReader().CheckRecords(*key.m_field, data.m_records, before,
                                                       m_logger->Marks().LastMark()));

    // The saved file ends where the run did.
    qvtest::CtestDocOwner owner;
    auto saved = std::make_unique<CdocDoc>();
    saved->m_owner = &owner;
    ASSERT_TRUE(qvtest::ReadDocBytes(*saved, qvtest::WriteDocBytes(m_doc)));
    EXPECT_EQ(saved->m_data.m_records, data.m_records);
}

INSTANTIATE_TEST_SUITE_P(Polled, LinkLost, testing::ValuesIn(kPolled),
                         [](const testing::TestParamInfo<LinkRow>& info) { return info.param.name; });

// The newer logger's streams, on each link, at periods where the logger's
// readings come one to a row and five to a row.
const LinkRow kStreamed[] = {
    {"UsbAt1ms", qvtest::Make<qvtest::CtestXLoggerUSBLogger>, Automatic, true, 0.001, 1},
    {"UsbAt50ms", qvtest::Make<qvtest::CtestXLoggerUSBLogger>, Automatic, true, 0.05, 5},
    {"BluetoothLEAt50ms", qvtest::Make<qvtest::CtestBtleLogger>, qvtest::CtestBtleLogger::Choose, true, 0.05, 1},
};

class StreamStart : public Links
{
};

// The logger's first readings reach the host some milliseconds after the run
// began; the run begins with the first of them, and no row stands for a time
// before it. From there each row is the reading its period falls on. A run
// started again after a stop does the same from its own first reading.
TEST_P(StreamStart, FirstRowIsTheLoggersFirstReading)
{
    CdocFieldKey key;
    ASSERT_TRUE(RunUntil([&] { return m_doc.m_data.m_fields.FindSensor(key, 0); }));
    m_doc.SetActivity(ACTIVITY_PERIODIC);
    m_doc.m_setup.m_setup = SETUP_LOG_PERIODIC_ADVANCED;
    m_doc.m_setup.m_readings = 2001;
    m_doc.m_setup.m_period = GetParam().period;
    constexpr int kRows = 40;
    for (int run = 1; run <= 2; ++run) {
        ASSERT_EQ(m_doc.Start(), DOC_RESULT_DONE) << "run " << run;
        ASSERT_TRUE(
            RunUntil([this] { return m_doc.m_data.m_logNext >= kRows || m_doc.m_state != DOC_STATE_RUNNING; }));
        ASSERT_EQ(m_doc.m_state, DOC_STATE_RUNNING) << "run " << run << " ended";
        m_doc.Stop();

        const CdocData& data = m_doc.m_data;
        ASSERT_NEAR(data.m_interval, GetParam().period, 1e-9);
        const std::vector<CemuMarks::Start> starts = m_logger->Marks().Starts();
        ASSERT_FALSE(starts.empty());
        const int64_t first = starts.back().firstMark;
        ASSERT_TRUE(data.m_fields.FindSensor(key, 0));
        qvtest::CtestMarkReader reader;
        std::vector<int64_t> want;
        std::vector<int64_t> got;
        for (int i = 0; i < kRows; ++i) {
            want.push_back(first + i * GetParam().spacing);
            got.push_back(reader.MarkOf(*key.m_field, key.m_field->m_samples[i], want.back()));
        }
        EXPECT_EQ(got, want) << "the marks of the first rows of run " << run;
    }
}

INSTANTIATE_TEST_SUITE_P(Streamed, StreamStart, testing::ValuesIn(kStreamed),
                         [](const testing::TestParamInfo<LinkRow>& info) { return info.param.name; });

} // namespace
