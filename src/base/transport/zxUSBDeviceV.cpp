/*
 * Fills a fixed array of found devices from the host's listing. A scan first empties the list,
 * then builds each candidate in the slot just past the count, and raising the count is what makes
 * the slot part of the list.
 */
#include "transport/zxUSBDeviceV.h"

#include <vector>

CzxUSBDeviceV::CzxUSBDeviceV() = default;

CzxUSBDeviceV::~CzxUSBDeviceV() = default;

bool CzxUSBDeviceV::Accept(const CzxUSBDeviceVItem&)
{
    return true;
}

int CzxUSBDeviceV::Scan(const CzxUSBDeviceV* known)
{
    // Emptied before anything is compared, so known has to be another list to filter anything out.
    // A failed listing leaves this one empty.
    CloseAll();
    CzxUSBHost& host = zxGetUSBHost();
    std::vector<CzxUSBHostInfo> found;
    if (!host.List(found))
        return 0;
    for (const CzxUSBHostInfo& info : found) {
        if (m_count >= kItems)
            break;
        CzxUSBDeviceVItem& item = m_items[m_count];
        item.m_itemDevice = std::make_unique<CzxUSBDevice>();
        bool keep = item.m_itemDevice->ReadProperties(host, info);
        if (keep) {
            item.m_vendorId = item.m_itemDevice->GetVendorId();
            item.m_productId = item.m_itemDevice->GetProductId();
            item.m_path = item.m_itemDevice->GetPath();
            // Accept runs last, with ids and path filled in, and not for a path already known.
            keep = !(known && known->FindPath(item.m_path) >= 0) && Accept(item);
        }
        if (keep)
            ++m_count;
        else
            item.m_itemDevice.reset();
    }
    return m_count;
}

bool CzxUSBDeviceV::Add(int32_t vendorId, int32_t productId, const wxString& path)
{
    if (m_count >= kItems)
        return false;
    CzxUSBDeviceVItem& item = m_items[m_count];
    item.m_itemDevice.reset();
    item.m_vendorId = vendorId;
    item.m_productId = productId;
    item.m_path = path;
    ++m_count;
    return true;
}

void CzxUSBDeviceV::CloseAll()
{
    // Ids and paths stay in their slots; the zero count hides them from FindPath.
    for (int i = 0; i < m_count; ++i)
        m_items[i].m_itemDevice.reset();
    m_count = 0;
}

int CzxUSBDeviceV::FindPath(const wxString& path) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_items[i].m_path == path)
            return i;
    return -1;
}
