/*
 * Serves a logger that runs its boot loader: opens the link, identifies the loader, answers the
 * box's requests and writes the firmware file. Open keeps the USB ids in the box and Identify
 * turns them into the box type, so Open comes first. Identify also stores that type as hardware
 * and bootstrap family, from which the installation takes its file and fills the install
 * descriptor. An installation runs through ReadFirmware and then Flash, and both ways out of it
 * end with the link reset.
 */
#include "devices/install/xhwBootLoader.h"

#include "common/gumResCore.h"
#include "devices/box/xhwBox.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/box/xhwBoxLink.h"
#include "devices/identity/xhwUSBDeviceV.h"
#include "devices/install/xhwSystemInstall.h"
#include "devices/identity/xhwSystemImage.h"
#include "devices/install/xhwSystemImageFiles.h"
#include "devices/install/xutXLFlash.h"

namespace {

constexpr int32_t kGenericVendor = 0x04D8;
constexpr int32_t kGenericProduct = 0x003C;
constexpr int32_t kKestilonBoot = 0x0011;
constexpr int32_t kTundrane2Boot = 0x0021;

// The generic ids count as box type 11, so type 13 is known by its own ids alone. Other ids give
// no type, and Identify then refuses the device.
int BootTypeOf(int32_t vendor, int32_t product)
{
    if ((vendor == kXLoggerVendor && product == kKestilonBoot)
        || (vendor == kGenericVendor && product == kGenericProduct))
        return BOX_TYPE_KESTILON_BOOT;
    if (vendor == kXLoggerVendor && product == kTundrane2Boot)
        return BOX_TYPE_TUNDRANE2_BOOT;
    return BOX_TYPE_NONE;
}

// A file that cannot be given leaves the logger's firmware as it was: the
// boot loader starts it, so that the logger is not left in its boot loader.
void LeaveBootLoader(CxhwBox& box)
{
    // m_noImage is set only when the restart succeeds. The link must still be open here, so
    // callers reset it afterwards.
    CxutXLFlash flash(box);
    if (flash.Restart())
        box.m_install.m_noImage = true;
}

} // namespace

bool xhwBootLoaderOpen(CxhwBox& box, int port, const wxString&, CxhwUSBDeviceV* devices)
{
    xhwCloseLink(box);
    box.m_linkKind = port;
    box.m_commandLink = true;
    box.m_xlogger.SetLinkKind(port);
    // A provisional identity: type 11 stands for either loader until Identify has found the type
    // from the ids.
    CxutBoxInfo preset;
    preset.m_hardware = BOX_TYPE_KESTILON_BOOT;
    preset.m_firmware = 1.0f;
    preset.m_maxSensors = xutGetMaxSensors(BOX_TYPE_KESTILON_BOOT);
    box.SetIdentity(preset);
    if (port == BOX_LINK_USB) {
        CxhwUSBDeviceV own;
        CxhwUSBDeviceV& list = devices ? *devices : own;
        if (list.CountBootLoaders() == 0)
            list.ScanBootLoaders();
        CzxUSBDeviceVItem* item = list.GetBootLoader(0);
        // The ids are copied out before the device is moved to the link and the list is closed, so
        // they depend on neither.
        const int32_t vendor = item ? item->m_vendorId : 0;
        const int32_t product = item ? item->m_productId : 0;
        if (!item || !box.m_xlogger.AttachUSBDevice(std::move(item->m_itemDevice))) {
            list.CloseAll();
            xhwResetLink(box);
            return false;
        }
        list.CloseAll();
        box.m_bootVendor = vendor;
        box.m_bootProduct = product;
    }
    if (!box.m_xlogger.Open()) {
        xhwResetLink(box);
        return false;
    }
    return true;
}

bool xhwBootLoaderIdentify(CxhwBox& box, bool drain, bool slowDrain)
{
    CxutXLogger& link = box.m_xlogger;
    if (!link.IsConnected() && !link.Open()) {
        xhwCloseLink(box);
        return false;
    }
    if (drain)
        link.DrainInput(slowDrain);
    CxutXLFlash flash(box);
    const int type = BootTypeOf(box.m_bootVendor, box.m_bootProduct);
    // The type is tested first, so that no query goes to a device with unknown ids.
    if (type == BOX_TYPE_NONE || !flash.Query(1.0f)) {
        xhwCloseLink(box);
        return false;
    }
    CxutBoxInfo info;
    info.m_hardware = type;
    info.m_firmware = 1.0f;
    info.m_maxSensors = xutGetMaxSensors(type);
    info.m_bootstrapFlag = true;
    info.m_bootstrapFamily = type;
    info.m_bootstrapRevision = 0;
    info.m_comIsPortSlow = link.IsWireless();
    info.m_comIsPortUsb = link.IsUSBLink();
    box.SetIdentity(info);
    return true;
}

bool xhwBootLoaderMonitor(CxhwBox& box, bool, wxString&, int&, int[6])
{
    // Done at each check, so that a loader that no longer answers is noticed before a request is
    // looked at.
    if (!xhwBootLoaderIdentify(box, false, false))
        return false;
    CxutBoxRequest request;
    box.GetRequest(request);
    if (request.m_code == BOX_REQUEST_INSTALL_SYSTEM) {
        xhwStartSystemInstall(box);
        return false;
    }
    if (request.m_code == BOX_REQUEST_LEAVE_BOOT_LOADER) {
        // The answer is given before the link is reset. A request that BeginRequest refuses still
        // leads to the reset, but without a restart.
        if (box.BeginRequest(request)) {
            CxutXLFlash flash(box);
            request.m_answer = flash.Restart() ? BOX_ANSWER_DONE : BOX_ANSWER_FAILED;
            box.EndRequest(request);
        }
        // The logger comes back as itself: the box thread connects afresh.
        xhwResetLink(box);
        return false;
    }
    return true;
}

int xhwGetBootLoaderApplication(int boxType)
{
    switch (boxType) {
    case BOX_TYPE_KESTILON_BOOT: return BOX_TYPE_KESTILON;
    case BOX_TYPE_TUNDRANE2_BOOT: return BOX_TYPE_TUNDRANE2;
    default: return boxType;
    }
}

wxFileName xhwGetFirmwareFilePath(int boxType)
{
    // Any type but 12 and 13 gets the Kestilon name, so callers must pass one of types 10 to 13.
    const bool tundrane = boxType == BOX_TYPE_TUNDRANE2 || boxType == BOX_TYPE_TUNDRANE2_BOOT;
    const wxString name = tundrane ? "Tundrane2" : "Kestilon";
    wxFileName path;
    if (const CgumResCore* res = gumGetResCore()) {
        res->GetResourceFile(path, wxString(), name, "hex");
    } else {
        path = wxFileName(CgumResCore::GetResourcesDir(), name, "hex");
        path.AppendDir("QuorvantiRes");
    }
    return path;
}

bool xhwIsFirmwareFileMissing(int boxType, wxFileName& file)
{
    switch (boxType) {
    case BOX_TYPE_KESTILON:
    case BOX_TYPE_KESTILON_BOOT:
    case BOX_TYPE_TUNDRANE2:
    case BOX_TYPE_TUNDRANE2_BOOT:
        file = xhwGetFirmwareFilePath(boxType);
        return !file.FileExists();
    default:
        return false;
    }
}

bool xhwBootLoaderReadFirmware(CxhwBox& box, int boxType, wxArrayString& lines)
{
    CxhwSystemImage& image = box.m_install;
    image.m_boxType = boxType;
    image.m_fileFamily = box.m_info.m_bootstrapFamily;
    image.m_fileRevision = box.m_info.m_bootstrapRevision;
    image.m_fileName = xhwGetFirmwareFilePath(boxType);
    const int read = xutReadHexFile(image.m_fileName, lines);
    if (read != SYSTEM_RESULT_DONE) {
        image.m_result = read;
        return false;
    }
    // A file can pass xutReadHexFile without data, for instance with the end record :00000001FF
    // alone. The search stops at the first record that carries bytes.
    bool data = false;
    CxutHexRecord record;
    for (size_t i = 0; i < lines.size() && !data; ++i)
        data = xutParseHexRecord(lines[i], record) && record.m_type == 0 && record.m_count > 0;
    if (!data) {
        image.m_result = SYSTEM_RESULT_FILE_CORRUPT;
        return false;
    }
    return true;
}

bool xhwBootLoaderFlash(CxhwBox& box, const wxArrayString& lines)
{
    CxhwSystemImage& image = box.m_install;
    CxutXLFlash flash(box);
    const bool ok = flash.Flash(lines);
    image.m_result = flash.GetResult();
    // Only the file's load gives this result, before anything is erased.
    if (!ok && image.m_result == SYSTEM_RESULT_FILE_CORRUPT)
        LeaveBootLoader(box);
    xhwResetLink(box);
    return ok;
}

bool xhwBootLoaderInstallFirmware(CxhwBox& box)
{
    wxArrayString lines;
    // After Identify the hardware type is the loader's own, 11 or 13, which gives the same file as
    // 10 or 12.
    if (!xhwBootLoaderReadFirmware(box, box.m_info.m_hardware, lines)) {
        LeaveBootLoader(box);
        xhwResetLink(box);
        return false;
    }
    return xhwBootLoaderFlash(box, lines);
}
