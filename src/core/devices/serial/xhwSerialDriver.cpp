/*
 * Routes the operations of a serial driver to the routines that carry them out. Polling, setup
 * logging, the scope, outputs and the display stamp go straight to routines shared by the family.
 * Power, timing, the clock and stored files go through a table row found by the driver's type, and
 * the base class stands in where a model has no clock or file routine. The methods here change
 * nothing in the driver itself; they work on the box passed in.
 */
#include "devices/serial/xhwSerialDriver.h"

#include "devices/box/xhwBox.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/serial/xhwComDriver.h"
#include "devices/serial/xhwSerialModels.h"

namespace {

// The routines of one model; null where the model has none.
struct Model
{
    int m_type;
    // Called without a null check, as are the three timing routines, so every row must fill these
    // four.
    int (*m_power)(CxhwBox&);
    // The clock and stored-file routines may be null; the call then goes to the CxhwDriver method
    // instead.
    int (*m_setClock)(CxhwBox&, const wxDateTime&);
    int (*m_checkClock)(CxhwBox&);
    bool (*m_startTiming)(CxhwBox&);
    bool (*m_readTiming)(CxhwBox&);
    bool (*m_stopTiming)(CxhwBox&);
    int (*m_fileCount)(CxhwBox&);
    int (*m_fileMask)(CxhwBox&);
    // Takes the file before the slot number, the reverse of ReadStoredFileHeader's own arguments.
    int (*m_fileHeader)(CxhwBox&, CxutFetchFile&, int);
    int (*m_fetch)(CxhwBox&, int);
};

// Rows are filled by position, so entries must follow the field order of Model. Several neighbours
// share a signature, and the compiler would accept them swapped. A new model needs a row here, or
// ModelOf gives it the first one.
const Model kModels[] = {
    {BOX_TYPE_2, xhwType2GetPower, xhwType2SetClock, xhwType2CheckClock, xhwType2StartTiming,
     xhwComReadTiming, xhwComStopTiming, nullptr, xhwType2GetStoredFileMask, nullptr,
     xhwType2FetchFile},
    {BOX_TYPE_3, xhwType3GetPower, nullptr, nullptr, xhwComStartTiming, xhwComReadTiming,
     xhwComStopTiming, nullptr, nullptr, nullptr, nullptr},
    {BOX_TYPE_PARDOVINE, xhwPardovineGetPower, xhwPardovineSetClock, xhwPardovineCheckClock,
     xhwComStartTiming, xhwComReadTiming, xhwComStopTiming, xutComCountStoredFiles,
     xutComGetStoredFileMask, xutComReadFileInfo, xutComFetchFile},
    {BOX_TYPE_TUNDRANE, xhwTundraneGetPower, xhwTundraneSetClock, xhwTundraneCheckClock,
     xhwComStartTiming, xhwComReadTiming, xhwComStopTiming, xutComCountStoredFiles,
     xutComGetStoredFileMask, xutComReadFileInfo, xutComFetchFile},
    {BOX_TYPE_LUMIVASTA, xhwLumivastaGetPower, xhwLumivastaSetClock, xhwLumivastaCheckClock,
     xhwLumivastaStartTiming, xhwLumivastaReadTiming, xhwLumivastaStopTiming,
     xhwLumivastaCountStoredFiles, xhwLumivastaGetStoredFileMask, xhwLumivastaReadFileInfo,
     xhwLumivastaFetchFile},
    // Its stored files are counted as the type 6 does and read as slots.
    {BOX_TYPE_ZEMBROW, xhwZembrowGetPower, xhwZembrowSetClock, xhwZembrowCheckClock,
     xhwComStartTiming, xhwComReadTiming, xhwComStopTiming, xhwLumivastaCountStoredFiles,
     xutComGetStoredFileMask, xutComReadFileInfo, xutComFetchFile},
    {BOX_TYPE_CINDRALLY, xhwCindrallyGetPower, nullptr, nullptr, xhwComStartTiming,
     xhwComReadTiming, xhwComStopTiming, nullptr, nullptr, nullptr, nullptr},
};

// Every driver of this class is made for one of the models.
const Model& ModelOf(int type)
{
    for (const Model& model : kModels)
        if (model.m_type == type)
            return model;
    // A type without a row gets the type 2 routines, so callers receive a valid row for any type
    // and do not check.
    return kModels[0];
}

} // namespace

bool CxhwSerialDriver::GetTimingMask(CxhwBox& box, int& mask)
{
    // A negative mask in the type's traits means that the type alone does not settle it, so the
    // shared routine finds it through the box; otherwise the base class answers.
    if (xhwGetBoxTypeTraits(m_type).m_timingMask < 0)
        return xhwComGetTimingMask(box, mask);
    return CxhwDriver::GetTimingMask(box, mask);
}

int CxhwSerialDriver::GetPower(CxhwBox& box)
{
    return ModelOf(m_type).m_power(box);
}

bool CxhwSerialDriver::StartPolling(CxhwBox& box, int values[6])
{
    return xhwComStartPolling(box, values);
}

bool CxhwSerialDriver::Poll(CxhwBox& box, int values[6])
{
    return xhwComPoll(box, values);
}

bool CxhwSerialDriver::StopPolling(CxhwBox& box)
{
    return xhwComStopPolling(box);
}

bool CxhwSerialDriver::StartSetupLogging(CxhwBox& box)
{
    return xhwComStartSetupLogging(box);
}

bool CxhwSerialDriver::ReadSetupLogging(CxhwBox& box, int values[6], int& count)
{
    return xhwComReadSetupLogging(box, values, count);
}

bool CxhwSerialDriver::StopSetupLogging(CxhwBox& box)
{
    return xhwComStopSetupLogging(box);
}

bool CxhwSerialDriver::StartScope(CxhwBox& box)
{
    return xhwComStartScope(box);
}

bool CxhwSerialDriver::ReadScope(CxhwBox& box, int* values, int& count)
{
    return xhwComReadScope(box, values, count);
}

bool CxhwSerialDriver::CaptureScope(CxhwBox& box)
{
    return xhwComCaptureScope(box);
}

bool CxhwSerialDriver::StopScope(CxhwBox& box)
{
    return xhwComStopScope(box);
}

bool CxhwSerialDriver::StartTiming(CxhwBox& box)
{
    // A model may join its own start to the shared reading and stopping, as type 2 does, so all
    // three calls must use the same row.
    return ModelOf(m_type).m_startTiming(box);
}

bool CxhwSerialDriver::ReadTiming(CxhwBox& box)
{
    return ModelOf(m_type).m_readTiming(box);
}

bool CxhwSerialDriver::StopTiming(CxhwBox& box)
{
    return ModelOf(m_type).m_stopTiming(box);
}

bool CxhwSerialDriver::SetOutputs(CxhwBox& box, int mask, bool force)
{
    return xhwComSetOutputs(box, mask, force);
}

void CxhwSerialDriver::ReadName(CxhwBox& box, wxString& text, int& kind)
{
    xhwComReadStamp(box, text, kind);
}

int CxhwSerialDriver::WriteName(CxhwBox& box, const wxString& text, int value, int& kind)
{
    return xhwComWriteStamp(box, text, value, kind);
}

int CxhwSerialDriver::SetClock(CxhwBox& box, const wxDateTime& time)
{
    const Model& model = ModelOf(m_type);
    // BOX_TYPE_3 and BOX_TYPE_CINDRALLY have no clock routines and end up in the base class.
    return model.m_setClock ? model.m_setClock(box, time) : CxhwDriver::SetClock(box, time);
}

int CxhwSerialDriver::CheckClock(CxhwBox& box)
{
    const Model& model = ModelOf(m_type);
    return model.m_checkClock ? model.m_checkClock(box) : CxhwDriver::CheckClock(box);
}

int CxhwSerialDriver::GetStoredFileCount(CxhwBox& box)
{
    const Model& model = ModelOf(m_type);
    // Each file call tests its own pointer, because a model may have some and not others: type 2
    // has a mask and a fetch routine but no count or header.
    return model.m_fileCount ? model.m_fileCount(box) : CxhwDriver::GetStoredFileCount(box);
}

int CxhwSerialDriver::GetStoredFileMask(CxhwBox& box)
{
    const Model& model = ModelOf(m_type);
    return model.m_fileMask ? model.m_fileMask(box) : CxhwDriver::GetStoredFileMask(box);
}

int CxhwSerialDriver::ReadStoredFileHeader(CxhwBox& box, int n, CxutFetchFile& file)
{
    const Model& model = ModelOf(m_type);
    return model.m_fileHeader ? model.m_fileHeader(box, file, n)
                              : CxhwDriver::ReadStoredFileHeader(box, n, file);
}

int CxhwSerialDriver::FetchFile(CxhwBox& box, int n)
{
    const Model& model = ModelOf(m_type);
    // The routine's result code is passed on unchanged, such as the 12 that type 6 gives for a
    // file without readings.
    return model.m_fetch ? model.m_fetch(box, n) : CxhwDriver::FetchFile(box, n);
}
