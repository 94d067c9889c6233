#pragma once
#include "devices/box/xhwDriver.h"

// No logger, or one the program does not know (box types 0 and 1): every
// operation is refused, the constants are those of no logger.
class CxhwNoBoxDriver final : public CxhwDriver
{
public:
    using CxhwDriver::CxhwDriver;
};
