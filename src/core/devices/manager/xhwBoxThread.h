#pragma once
#include "transport/zxThread.h"

// The box thread: runs the box state that the manager thread asks for.
class CxhwBoxThread : public CzxThread
{
public:
    static constexpr const char* kName = "qv-box";
    ExitCode Entry() override;
};
