/*
 * Sorts USB devices into kinds by their ids and lets a scan of the device list keep one kind.
 * ScanKind stores the wanted kind and starts the base class's Scan, for which Accept asks
 * Classify. CountKind and GetKind put the listed items through Classify again, so the wanted kind
 * of the last scan still filters what they find.
 */
#include "devices/identity/xhwUSBDeviceV.h"

const std::vector<CxhwUSBIdSpan>& xhwUSBIdSpans()
{
    static const std::vector<CxhwUSBIdSpan> spans = {
        {0x04D8, 0x003C, 0x003C, USB_KIND_BOOT},
        {0x3A7C, 0x0010, 0x0010, USB_KIND_COMMAND},
        {0x3A7C, 0x0020, 0x0020, USB_KIND_COMMAND},
        {0x3A7C, 0x0011, 0x0011, USB_KIND_BOOT},
        {0x3A7C, 0x0021, 0x0021, USB_KIND_BOOT},
        {0x3A7C, 0x0101, 0x010F, USB_KIND_PACKET},
        {0x2F1A, 0x0100, 0x0100, USB_KIND_SERIAL},
        {0x2F1A, 0x0118, 0x0118, USB_KIND_SERIAL},
        {0x2F1A, 0x0120, 0x0120, USB_KIND_SERIAL},
        {0x2F1A, 0x0128, 0x0128, USB_KIND_SERIAL},
        {0x2F1A, 0x0130, 0x0130, USB_KIND_SERIAL},
        {0x2F1A, 0x0301, 0x0301, USB_KIND_PACKET},
        {0x2F1A, 0x0400, 0x040F, USB_KIND_PACKET},
    };
    return spans;
}

int xhwClassifyUSBDevice(int vendorId, int productId)
{
    for (const CxhwUSBIdSpan& span : xhwUSBIdSpans())
        if (vendorId == span.m_vendorId && productId >= span.m_firstProductId && productId <= span.m_lastProductId)
            return span.m_kind;
    return USB_KIND_NONE;
}

bool CxhwUSBDeviceV::Classify(const CzxUSBDeviceVItem& item, int& kind)
{
    kind = xhwClassifyUSBDevice(item.m_vendorId, item.m_productId);
    if (kind == USB_KIND_NONE)
        return false;
    return kind == m_wanted || m_wanted == USB_KIND_ANY;
}

bool CxhwUSBDeviceV::Accept(const CzxUSBDeviceVItem& item)
{
    int kind = 0;
    return Classify(item, kind);
}

int CxhwUSBDeviceV::ScanKind(int kind, const CzxUSBDeviceV* known)
{
    // Set before Scan, because Accept compares with it, and kept afterwards: after a scan for
    // command devices CountSerialDevices gives 0.
    m_wanted = kind;
    return Scan(known);
}

int CxhwUSBDeviceV::CountKind(int kind)
{
    int count = 0;
    for (int i = 0; i < GetCount(); ++i) {
        int found = 0;
        if (Classify(GetItem(i), found) && found == kind)
            ++count;
    }
    return count;
}

CzxUSBDeviceVItem* CxhwUSBDeviceV::GetKind(int kind, int n)
{
    for (int i = 0; i < GetCount(); ++i) {
        int found = 0;
        // n falls only on a device of the kind, so n = 1 passes over the first match and returns
        // the second.
        if (Classify(GetItem(i), found) && found == kind && n-- == 0)
            return &GetItem(i);
    }
    return nullptr;
}
