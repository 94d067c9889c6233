#pragma once
// A document on the simulated logger without a display: the logger threads,
// the document and a main loop of the test's own that delivers the threads'
// events (the Bluetooth RFCOMM link's turns among them) and calls the 100 ms
// tick.
#include "document/appOptions.h"
#include "common/gumCommands.h"
#include "common/gumIds.h"
#include "common/gumResCore.h"
#include "core/data/dataTestSupport.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/manager/xhwBoxes.h"
#include "devices/sensors/xhwSenFile.h"
#include "devices/simulated/xhwSimulatedDriver.h"
#include "support/testBoxes.h"
#include "support/testWait.h"

#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <wx/utils.h>

namespace qvtest {

// The main loop of a headless document: the logger threads' events as they
// come and the document's 100 ms tick, on the calling thread.
class CtestDocLoop
{
public:
    // Serves no document until SetDoc when given none.
    explicit CtestDocLoop(CdocDoc* doc = nullptr) : m_doc(doc)
    {
        gumSetCommandPoster([this](int id, int value) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_posted.emplace_back(id, value);
        });
    }
    ~CtestDocLoop() { gumSetCommandPoster(nullptr); }
    CtestDocLoop(const CtestDocLoop&) = delete;
    CtestDocLoop& operator=(const CtestDocLoop&) = delete;

    // The document the loop serves from now on.
    void SetDoc(CdocDoc& doc) { m_doc = &doc; }

    // The main loop until done holds. Whether done came within the tests'
    // bound.
    bool RunUntil(const std::function<bool()>& done)
    {
        CzxStopWatch watch;
        long nextTick = 0;
        return qvtest::WaitUntil([&] {
            if (done())
                return true;
            std::deque<std::pair<int, int>> events;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                events.swap(m_posted);
            }
            for (const auto& [id, value] : events) {
                if (id == ID_EVT_BOX_CHANGED)
                    m_doc->OnBoxChanged();
                else if (id == ID_EVT_LINK_BROKEN)
                    m_doc->OnLinkBroken(uint32_t(value));
                else if (id == ID_EVT_BOX_REFRESH)
                    m_doc->OnBoxRefresh();
                else if (id == ID_EVT_BOX_SYSTEM)
                    m_doc->OnBoxSystemState();
                else if (id == ID_EVT_BT_DATA)
                    PumpBluetooth();
            }
            if (watch.Time() >= nextTick) {
                m_doc->OnTimerTick();
                ++m_ticks;
                nextTick += 100;
            }
            return done();
        });
    }

    // The main loop for n more ticks.
    bool RunTicks(int n)
    {
        const int64_t end = m_ticks + n;
        return RunUntil([this, end] { return m_ticks >= end; });
    }

private:
    // As the main frame serves the command: the Bluetooth RFCOMM link's turn
    // on this, the main, thread.
    static void PumpBluetooth()
    {
        if (CxhwBoxes* boxes = xhwGetBoxes())
            boxes->PumpBluetooth();
    }

    CdocDoc* m_doc;
    std::mutex m_mutex;
    std::deque<std::pair<int, int>> m_posted;
    int64_t m_ticks = 0;
};

template <class Owner = CtestDocOwner>
class CtestLiveDoc : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_res.LoadStrings());
        ASSERT_TRUE(m_db.Load());
        m_doc.m_owner = &m_owner;
        PrepareLogger();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(m_boxes.StartThreads());
        m_doc.OnNew();
        const int hardware = ExpectedHardware();
        RunUntil([this, hardware] { return m_doc.m_boxInfo.m_info.m_hardware == hardware; });
        ASSERT_EQ(m_doc.m_boxInfo.m_info.m_hardware, hardware);
    }

    // The logger the threads are to find; a fixture of another logger sets
    // up its emulator here.
    virtual void PrepareLogger() { m_boxes.SetSimulated(true); }
    virtual int ExpectedHardware() const { return BOX_TYPE_SIMULATED; }

    void TearDown() override
    {
        xhwSimulatedSetLinkBroken(false);
        m_boxes.StopThreads();
    }

    bool RunUntil(const std::function<bool()>& done) { return m_loop.RunUntil(done); }
    bool RunTicks(int n) { return m_loop.RunTicks(n); }

    CgumResCore m_res;
    CxhwSenFile m_db;
    CappOptions m_options;
    CtestBoxes m_boxesShown;
    CxhwBoxes m_boxes;
    CdocDoc m_doc;
    Owner m_owner;
    CtestDocLoop m_loop{&m_doc};
};

} // namespace qvtest
