// Feeds arbitrary input reports to the multi-device logger's ports, packet
// and short-report devices alike, between the combo operations the logger
// driver uses: live values, the definition block downloaded in chunks and
// the calibration replies, streamed samples, captures, timing events and
// calibration writes. See xutPktFuzzRun.h for how the input is read.
#include "common/gumCommands.h"
#include "common/gumResCore.h"
#include "devices/sensors/xhwSenFile.h"
#include "transport/zxMessageBox.h"
#include "xutPktFuzzRun.h"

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
    gumSetCommandPoster([](int, int) {});
    ::setenv("QUORVANTI_RESOURCES_DIR", QV_RESOURCES_DIR, 1);
    static CgumResCore res;
    res.LoadStrings();
    static CxhwSenFile database;
    database.Load();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    CfuzzPktRun run(data[0], data[1], [](bool shortReport, int release, int index) {
        return std::make_unique<CfuzzPktDevice>(shortReport, release, index);
    });
    run.Run(data + 2, data + size);
    return 0;
}
