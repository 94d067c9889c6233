/*
 * Keeps the identity of a logger and answers what follows from it: whether it changed, its time
 * resolution and its features. Assign takes over a new identity and uses IsDifferent to gather
 * changes in m_changed. The other answers start from the hardware type and look at the firmware
 * version where the type leaves them open.
 */
#include "devices/identity/xutBoxInfo.h"

#include "devices/identity/xhwBoxTypes.h"

#include <cmath>

CxutBoxInfo::CxutBoxInfo() = default;

void CxutBoxInfo::Clear()
{
    // The bootstrap fields and m_changed keep their values here; ClearBootstrap resets the former.
    m_hardware = 0;
    m_firmware = 0.0f;
    m_maxSensors = 3;
    m_model.clear();
    m_varnok = false;
    m_compatible = false;
    m_loggerBusy = false;
    m_comIsPortSlow = false;
    m_comIsPortUsb = false;
    m_mivaOldShort = false;
    m_mivaNewShort = false;
    m_mivaOption = 0;
    m_commonVersion = -1;
}

void CxutBoxInfo::ClearBootstrap()
{
    m_bootstrapFlag = false;
    m_bootstrapFamily = 0;
    m_bootstrapRevision = 0;
    m_model.clear();
}

bool CxutBoxInfo::IsDifferent(const CxutBoxInfo& other) const
{
    // A firmware that is not a number never equals anything.
    const bool firmwareDiffers = std::isnan(m_firmware) || std::isnan(other.m_firmware)
                                 || m_firmware != other.m_firmware;
    return m_hardware != other.m_hardware || firmwareDiffers || m_maxSensors != other.m_maxSensors
           || m_model != other.m_model || m_varnok != other.m_varnok || m_compatible != other.m_compatible
           || m_bootstrapFlag != other.m_bootstrapFlag || m_bootstrapFamily != other.m_bootstrapFamily
           || m_bootstrapRevision != other.m_bootstrapRevision || m_loggerBusy != other.m_loggerBusy
           || m_comIsPortSlow != other.m_comIsPortSlow || m_comIsPortUsb != other.m_comIsPortUsb;
}

void CxutBoxInfo::Assign(const CxutBoxInfo& other)
{
    // Worked out before the copy, which overwrites both the old identity and m_changed. A
    // difference found earlier stays: with m_changed true, assigning an equal identity leaves it
    // true.
    const bool changed = m_changed || IsDifferent(other);
    *this = other;
    m_changed = changed;
}

double CxutBoxInfo::GetTimeResolution() const
{
    switch (m_hardware) {
    case BOX_TYPE_KESTILON:
    case BOX_TYPE_KESTILON_BOOT:
        // Compared in hundredths: over USB version 1.03 gives 0.001 and 1.02 still 0.01, as does
        // any version over another link.
        return m_comIsPortUsb && xhwFirmwareHundredths(m_firmware) > 102 ? 0.001 : 0.01;
    case BOX_TYPE_TUNDRANE2:
    case BOX_TYPE_TUNDRANE2_BOOT:
        return 0.001;
    case BOX_TYPE_MIVA:
        return 0.01;
    default:
        return 0.05;
    }
}

int32_t xutGetMaxSensors(int32_t boxType)
{
    return xhwGetBoxTypeTraits(boxType).m_inputs;
}

bool xutHasFeature(int feature, const CxutBoxInfo& info)
{
    if (info.m_hardware == 0)
        return false;
    if (info.m_hardware == BOX_TYPE_MIVA)
        return xhwIsMivaFeature(feature, info.m_mivaOption != 0);
    return xhwIsFirmwareAtLeast(info.m_firmware, xhwGetFeatureVersion(info.m_hardware, feature));
}
