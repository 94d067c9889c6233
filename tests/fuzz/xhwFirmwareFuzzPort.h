#pragma once
// The USB boot loader's side of the command link: it answers only the
// commands that have a reply, so its reports arrive as they are read, each
// kept whole. The reset that ends an installation is refused, as by a device
// already gone, so that a run does not rest for the restart.
#include "devices/install/xutXLFlash.h"
#include "xutXLoggerFuzzPort.h"

class CfuzzBootPort : public CfuzzXLoggerPort
{
public:
    CfuzzBootPort() : CfuzzXLoggerPort(true, kXLoggerVendor, 0x0011) {}

    bool Write(uint32_t n, const uint8_t* bytes) override
    {
        if (n > 0 && bytes[0] == BOOT_CMD_RESET)
            return false;
        return CfuzzXLoggerPort::Write(n, bytes);
    }

protected:
    bool ArrivesOnWrite() override { return false; }
};
