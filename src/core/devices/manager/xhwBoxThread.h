#pragma once
#include "transport/zxThread.h"

// The box thread: runs the box state that the manager thread asks for.
class CxhwBoxThread : public CzxThread
{
public:
    ExitCode Entry() override;
};
