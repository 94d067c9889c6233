/*
 * Shuts the box's three link objects and, for a reset, also detaches their devices and blanks what
 * was known of the logger, publishing last so that the emptied state is what goes out.
 */
#include "devices/box/xhwBoxLink.h"

#include "devices/box/xhwBox.h"
#include "devices/identity/xutBoxInfo.h"
#include "devices/links/xutPktCombo.h"
#include "devices/sensors/xhwSensor.h"

void xhwCloseLink(CxhwBox& box)
{
    box.GetPktCombo().ClosePorts();
    box.m_com.Close(false);
    box.m_xlogger.Close();
}

void xhwResetLink(CxhwBox& box)
{
    CxutPktCombo& combo = box.GetPktCombo();
    combo.ClosePorts();
    combo.ResetPorts({});
    box.m_com.Close(false);
    box.m_com.GetUSBPort().SetDevice(nullptr);
    box.m_xlogger.CloseAndDetach();
    box.SetIdentity(CxutBoxInfo());
    {
        // Sensors are replaced under the sample mutex, and the braces release it before the calls
        // below.
        wxMutexLocker lock(box.m_sampleMutex);
        box.m_sensors.CopyAll(CxhwSensorV());
    }
    box.m_fetch.ClearFiles();
    box.ClearRequest();
    box.NoteFoundLink(false);
    box.Publish();
}

void xhwResetAndClose(CxhwBox& box)
{
    xhwResetLink(box);
}
