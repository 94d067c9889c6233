#pragma once
#include "document/appOptions.h"
#include "common/gumResCore.h"
#include "core/data/dataTestSupport.h"
#include "devices/manager/xhwBoxes.h"
#include "support/testBoxes.h"

#include <gtest/gtest.h>
#include <vector>

namespace qvtest {

// A document on the simulated logger with a logger manager whose threads do
// not run: the test puts the readings, traces or gate events into the
// manager's queues itself, as the logger would, and calls the ticks.
class CtestRunDoc : public testing::Test
{
protected:
    CtestRunDoc();

    // The logger's inputs from the first on, then the new document over them.
    void OpenNew(const std::vector<CxhwSensor>& sensors);

    // The channel of content, or for CONTENT_SENSOR the n-th sensor channel.
    CdocField* Channel(int content, int n = 0);
    // The sensor channel of an input, the raw-time channel of a result.
    CdocField* Sensor(int input);
    CdocField* Timing(int result);

    CgumResCore m_res;
    CappOptions m_options; // user level 4: every feature allowed
    CtestBoxes m_boxesShown;
    CxhwBoxes m_boxes;
    CdocDoc m_doc;
    CtestDocOwner m_owner;
};

} // namespace qvtest
