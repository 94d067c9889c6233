#pragma once
// What the serial family's fuzz targets share: the toolkit, a string table
// and a small sensor database, made once, and the check of a promise.
#include "common/gumResCore.h"
#include "devices/sensors/xhwSenFile.h"
#include "transport/zxMessageBox.h"

#include <wx/init.h>

namespace qvfuzz {

inline void SetUpSerial()
{
    static wxInitializer init;
    zxSetBoxPresenter([](const CzxBoxCall&) { return 0; });
    static CgumResCore res;
    res.m_strings.assign(CgumResCore::kStringCount, wxString());
    static CxhwSenFile database;
    database.LoadLines({"%%TABLE Linear", "0, 0x0000", "1, 0xFFFF;",
                        "%%SENSOR 0,No sensor,,100,0,1,Linear,100,0,0,170,0",
                        "%%SENSOR 1,Temperature,'C,110,-20,1,Linear,130,-20,0,70,1",
                        "%%SENSOR 2,Thermocouple,'C,1000,0,0,Linear,1000,0,0,99,1",
                        "%%SENSOR 7,Voltage,V,10,-10,2,Linear,20,-10,0,73,4"});
}

// A reader broke what it promises its callers.
inline void Expect(bool held)
{
    if (!held)
        __builtin_trap();
}

} // namespace qvfuzz
