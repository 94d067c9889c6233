// Feeds arbitrary logger output to the driver of box types 10 and 12 on USB
// and Bluetooth LE: the USB reply framing, identification, the stored-file
// headers, marks and checksummed chunks with the rows made of them, the data
// stream, and the timing, oscilloscope and triggered captures. See
// xutXLoggerFuzzRun.h for how the input is read.
#include "common/gumResCore.h"
#include "devices/sensors/xhwSenFile.h"
#include "transport/zxMessageBox.h"
#include "xutXLoggerFuzzRun.h"

#include <cstdlib>
#include <wx/debug.h>
#include <wx/init.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer init;
    // A failed check, the toolkit's too, is a fault: the program would show it.
    wxSetAssertHandler([](const wxString&, int, const wxString&, const wxString&, const wxString&) {
        __builtin_trap();
    });
    zxSetBoxPresenter([](const CzxBoxCall&) { return 0; });
    ::setenv("QUORVANTI_RESOURCES_DIR", QV_RESOURCES_DIR, 1);
    static CgumResCore res;
    res.LoadStrings();
    static CxhwSenFile database;
    database.Load();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    xfuzzRun(data, size, [](bool usb, int32_t vendor, int32_t product) {
        return std::make_unique<CfuzzXLoggerPort>(usb, vendor, product);
    });
    return 0;
}
