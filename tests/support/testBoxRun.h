#pragma once
#include "devices/manager/xhwBoxes.h"

namespace qvtest {

// Plays the box thread as it starts the run the manager was asked for last:
// its puts are that run's from now on, and the queues open for it (emptied
// once, on the run's first call).
inline void BeginBoxRun(CxhwBoxes& boxes)
{
    if (boxes.m_box.GetThreadRun() == boxes.GetRequestedRun())
        return;
    boxes.m_box.SetThreadRun(boxes.GetRequestedRun());
    boxes.m_box.OpenQueuesForRun();
}

} // namespace qvtest
