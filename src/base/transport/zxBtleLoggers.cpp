/*
 * Merges remembered, connected and discovered devices into one list and tracks which entry is
 * selected. The selection is held as an identifier, not an index, so it survives reordering;
 * indexes are worked out on demand. A lookup by peripheral matches just the entries that have a
 * device, a lookup by identifier matches the others too. The adding methods differ in what they
 * keep: AddLogger updates an entry in place, AddPeripheral updates it and moves it to the end, and
 * DidDiscover replaces it where it stands.
 */
#include "transport/zxBtleLoggers.h"

#include "transport/zxBtlePlatform.h"

CzxBtleLogger* CzxBtleLoggers::GetLogger(int index)
{
    // The pointer leads into the vector, so adding, removing or moving entries makes it invalid.
    return index >= 0 && size_t(index) < m_loggers.size() ? &m_loggers[size_t(index)] : nullptr;
}

// With rememberedName false a missing name stays empty, which lets LoadSelected try the name from
// the options before AddLogger turns to the remembered one.
CzxBtleLogger CzxBtleLoggers::FromPeripheral(const CzxBtlePeripheral& peripheral, bool rememberedName) const
{
    CzxBtleLogger logger;
    logger.hasPeripheral = true;
    logger.identifier = CzxBtleIdentifiers::Canonical(peripheral.identifier);
    logger.name = peripheral.name;
    if (logger.name.empty() && rememberedName)
        logger.name = m_identifiers.NameOf(logger.identifier);
    return logger;
}

int CzxBtleLoggers::IndexForPeripheral(const CzxBtlePeripheral& peripheral) const
{
    const wxString id = CzxBtleIdentifiers::Canonical(peripheral.identifier);
    for (size_t i = 0; i < m_loggers.size(); ++i) {
        if (m_loggers[i].hasPeripheral && m_loggers[i].identifier == id)
            return int(i);
    }
    return -1;
}

int CzxBtleLoggers::IndexForIdentifier(const wxString& identifier) const
{
    const wxString id = CzxBtleIdentifiers::Canonical(identifier);
    for (size_t i = 0; i < m_loggers.size(); ++i) {
        // Without the check for empty, a text that is no UUID would match an entry that has no
        // identifier.
        if (!id.empty() && m_loggers[i].identifier == id)
            return int(i);
    }
    return -1;
}

int CzxBtleLoggers::IndexForLogger(const CzxBtleLogger& logger) const
{
    if (logger.hasPeripheral)
        return IndexForPeripheral({logger.identifier, logger.name});
    if (!logger.identifier.empty())
        return IndexForIdentifier(logger.identifier);
    return -1;
}

void CzxBtleLoggers::Clear()
{
    m_loggers.clear();
}

void CzxBtleLoggers::MoveLoggerToEnd(const CzxBtleLogger& logger)
{
    const CzxBtleLogger moved = logger; // it may be the entry itself
    const int index = IndexForLogger(moved);
    if (index < 0)
        return;
    // The copy passed in goes to the end, not the erased entry, so callers pass the listed entry
    // itself to keep what the open has found.
    m_loggers.erase(m_loggers.begin() + index);
    m_loggers.push_back(moved);
}

void CzxBtleLoggers::AddLogger(const CzxBtleLogger& logger)
{
    const int index = IndexForLogger(logger);
    if (index < 0) {
        CzxBtleLogger added = logger;
        if (added.name.empty())
            added.name = m_identifiers.NameOf(added.identifier);
        m_loggers.push_back(added);
        return;
    }
    // Only filled fields overwrite the entry: an empty name or identifier changes nothing,
    // hasPeripheral can only turn on, and the characteristics and the notify flag stay.
    CzxBtleLogger& existing = m_loggers[size_t(index)];
    if (!logger.name.empty())
        existing.name = logger.name;
    if (!logger.identifier.empty())
        existing.identifier = logger.identifier;
    if (logger.hasPeripheral)
        existing.hasPeripheral = true;
    if (existing.name.empty())
        existing.name = m_identifiers.NameOf(existing.identifier);
}

void CzxBtleLoggers::AddPeripheral(const CzxBtlePeripheral& peripheral)
{
    const int index = IndexForPeripheral(peripheral);
    const CzxBtleLogger logger = FromPeripheral(peripheral, true);
    if (index < 0) {
        m_loggers.push_back(logger);
        return;
    }
    // A copy, because the erase below would leave a reference pointing at another entry. It
    // carries the characteristics and the notify flag along; with entries A and B, adding A again
    // gives B, A.
    CzxBtleLogger existing = m_loggers[size_t(index)];
    if (!logger.name.empty())
        existing.name = logger.name;
    if (existing.name.empty())
        existing.name = m_identifiers.NameOf(existing.identifier);
    m_loggers.erase(m_loggers.begin() + index);
    m_loggers.push_back(existing);
}

void CzxBtleLoggers::AddPeripherals(const std::vector<CzxBtlePeripheral>& peripherals)
{
    for (const CzxBtlePeripheral& peripheral : peripherals)
        AddPeripheral(peripheral);
}

// The new entry starts with no characteristics and notify off, so the next open has to find them
// again. Keeping the index stops the list from jumping while a scan repeats its reports.
void CzxBtleLoggers::DidDiscover(const CzxBtlePeripheral& peripheral)
{
    const CzxBtleLogger logger = FromPeripheral(peripheral, false);
    if (logger.identifier.empty())
        return;
    const int index = IndexForPeripheral(peripheral);
    if (index < 0)
        m_loggers.push_back(logger);
    else
        m_loggers[size_t(index)] = logger;
}

void CzxBtleLoggers::AddIdentifiersAndConnected()
{
    if (!m_platform)
        return;
    // Remembered devices go in first and connected ones second, so the connected ones end up last,
    // also when they are in both groups. An identifier the platform cannot retrieve adds no entry
    // but stays remembered.
    std::vector<CzxBtlePeripheral> known;
    for (const wxString& identifier : m_identifiers.GetIdentifiers()) {
        CzxBtlePeripheral peripheral;
        if (m_platform->Retrieve(identifier, peripheral))
            known.push_back(peripheral);
    }
    AddPeripherals(known);
    AddPeripherals(m_platform->RetrieveConnected(zxBtleServiceUUID));
}

void CzxBtleLoggers::DisconnectAll()
{
    if (!m_platform)
        return;
    for (const CzxBtleLogger& logger : m_loggers) {
        if (logger.hasPeripheral)
            m_platform->Disconnect(logger.identifier);
    }
}

int CzxBtleLoggers::GetSelectedIndex() const
{
    const int index = IndexForIdentifier(m_selected);
    // With three entries and no selection this is 3, one past the end; SetSelectedIndex(3) turns
    // that back into no selection.
    return index < 0 ? int(m_loggers.size()) : index;
}

bool CzxBtleLoggers::IsSelectedValid() const
{
    const int index = IndexForIdentifier(m_selected);
    return index >= 0 && m_loggers[size_t(index)].hasPeripheral;
}

void CzxBtleLoggers::SetSelectedIndex(int index)
{
    if (index < 0 || size_t(index) >= m_loggers.size())
        m_selected.clear();
    else
        m_selected = m_loggers[size_t(index)].identifier;
}

void CzxBtleLoggers::SetSelectedNone()
{
    m_selected.clear();
}

void CzxBtleLoggers::InitDialog()
{
    AddIdentifiersAndConnected();
    const int index = IndexForIdentifier(m_selected);
    if (index >= 0)
        MoveLoggerToEnd(m_loggers[size_t(index)]);
}

// A text that is no UUID clears the selection; a UUID the platform cannot retrieve leaves it as it
// was.
void CzxBtleLoggers::LoadSelected(const wxString& identifier, const wxString& name)
{
    if (CzxBtleIdentifiers::Canonical(identifier).empty()) {
        m_selected.clear();
        return;
    }
    CzxBtlePeripheral peripheral;
    if (!m_platform->Retrieve(identifier, peripheral))
        return;
    CzxBtleLogger logger = FromPeripheral(peripheral, false);
    if (logger.name.empty())
        logger.name = name;
    AddLogger(logger);
    // AddLogger has just added or updated this entry, so the index is never -1 here.
    MoveLoggerToEnd(m_loggers[size_t(IndexForLogger(logger))]);
    m_selected = logger.identifier;
}

// Clears the selection at the end, so LoadSelected has to come after this call.
void CzxBtleLoggers::LoadUserDefaults()
{
    m_identifiers.Load();
    AddIdentifiersAndConnected();
    m_selected.clear();
}
