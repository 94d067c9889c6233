/*
 * Owns a document's channel objects and finds the ones in use by position, key or content.
 * Removing a channel moves its object behind those in use, and adding takes objects from there
 * before allocating, so pointers survive reordering while positions don't. A CdocFieldKey
 * therefore remembers a position only as a hint, checked against the key before use. The finders
 * that fill a key pass their position through Answer, which clears the key on failure. m_doc must
 * be set before channels are created or taken, because each object copies it then.
 */
#include "data/docFieldV.h"

#include "data/docField.h"

#include <algorithm>
#include <new>

CdocFieldV::CdocFieldV()
{
    m_fields.reserve(DOC_MAX_FIELDS);
}

// Defined here because deleting the owned channels needs the full CdocField type, which the header
// only declares.
CdocFieldV::~CdocFieldV() = default;

// The new channel is a spare, owned by the list, until Add counts it in. Null means the allocation
// failed.
CdocField* CdocFieldV::CreateField()
{
    std::unique_ptr<CdocField> field(new (std::nothrow) CdocField);
    if (!field)
        return nullptr;
    field->m_doc = m_doc;
    m_fields.push_back(std::move(field));
    return m_fields.back().get();
}

// Here n counts channels in use and spares together. Those made before a failure stay as spares.
bool CdocFieldV::Reserve(int n)
{
    while (GetAllocated() < n)
        if (!CreateField())
            return false;
    return true;
}

void CdocFieldV::TakeChannels(CdocFieldV& other)
{
    // Taking from itself would end by clearing its own channels.
    if (&other == this)
        return;
    for (std::unique_ptr<CdocField>& field : other.m_fields) {
        if (GetAllocated() >= DOC_MAX_FIELDS)
            break;
        field->m_doc = m_doc;
        m_fields.push_back(std::move(field));
    }
    // Channels that didn't fit are still owned by the other list, and are destroyed here.
    other.m_fields.clear();
    other.m_count = 0;
}

// Returns the position of the last channel added, or -1 with none added: with 18 in use, Add(2)
// returns 19 and Add(3) is refused.
int CdocFieldV::Add(int n)
{
    // Comparing n with the room left avoids the overflow that m_count + n could have for a huge n.
    if (n < 1 || n > DOC_MAX_FIELDS - m_count)
        return -1;
    if (!Reserve(m_count + n))
        return -1;
    // Only the key is replaced; a reused spare otherwise keeps the state it had.
    for (int i = m_count; i < m_count + n; ++i)
        m_fields[size_t(i)]->AssignNewKey();
    m_count += n;
    return m_count - 1;
}

void CdocFieldV::RemoveAt(int position)
{
    if (position < 0 || position >= m_count)
        return;
    std::unique_ptr<CdocField> field = std::move(m_fields[size_t(position)]);
    m_fields.erase(m_fields.begin() + position);
    // The object goes behind the spares and stays allocated, while later channels move up one
    // position.
    m_fields.push_back(std::move(field));
    --m_count;
}

void CdocFieldV::Move(int from, int to)
{
    if (from < 0 || from >= m_count || to < 0 || to >= m_count || from == to)
        return;
    std::unique_ptr<CdocField> field = std::move(m_fields[size_t(from)]);
    m_fields.erase(m_fields.begin() + from);
    // The erase comes first, so "to" is the final position: moving 0 to 2 in A B C D gives B C A
    // D.
    m_fields.insert(m_fields.begin() + to, std::move(field));
}

CdocField* CdocFieldV::GetAt(int position) const
{
    return position >= 0 && position < m_count ? m_fields[size_t(position)].get() : nullptr;
}

int CdocFieldV::IndexOf(const CdocFieldHdr* field) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_fields[size_t(i)].get() == field)
            return i;
    return -1;
}

int CdocFieldV::Search(int key) const
{
    if (key == 0)
        return -1;
    for (int i = 0; i < m_count; ++i)
        if (m_fields[size_t(i)]->m_key == key)
            return i;
    return -1;
}

// Works like Find but leaves the reference as it is, so an outdated position costs a search on
// each call.
CdocField* CdocFieldV::Lookup(const CdocFieldKey& ref) const
{
    if (ref.m_key == 0)
        return nullptr;
    // Another channel may now stand at the remembered position, so its key must match too.
    if (CdocField* cached = GetAt(ref.m_index); cached && cached->m_key == ref.m_key)
        return cached;
    return GetAt(Search(ref.m_key));
}

CdocField* CdocFieldV::Find(CdocFieldKey& ref) const
{
    CdocField* field = nullptr;
    CdocField* cached = ref.m_key == 0 ? nullptr : GetAt(ref.m_index);
    if (cached && cached->m_key == ref.m_key) {
        field = cached;
    } else {
        // The new position is stored for the next call. For a channel no longer in use it becomes
        // -1, and the key itself stays.
        ref.m_index = Search(ref.m_key);
        field = GetAt(ref.m_index);
    }
    ref.m_field = field;
    return field;
}

bool CdocFieldV::Answer(CdocFieldKey& out, int position) const
{
    CdocField* field = GetAt(position);
    if (!field) {
        out.Clear();
        return false;
    }
    out = CdocFieldKey(field->m_key, position, field);
    return true;
}

// Passing one more than the last position found continues the search; a negative start counts as
// 0.
bool CdocFieldV::FindContent(CdocFieldKey& out, int first, int content) const
{
    for (int i = std::max(first, 0); i < m_count; ++i)
        if (m_fields[size_t(i)]->m_content == content)
            return Answer(out, i);
    return Answer(out, -1);
}

bool CdocFieldV::FindSensor(CdocFieldKey& out, int input) const
{
    for (int i = 0; i < m_count; ++i) {
        const CdocField& field = *m_fields[size_t(i)];
        // The content is tested as well because timing channels keep their result number in
        // m_socket too.
        if (field.m_content == CONTENT_SENSOR && field.m_socket == input)
            return Answer(out, i);
    }
    return Answer(out, -1);
}

bool CdocFieldV::FindTiming(CdocFieldKey& out, int result) const
{
    for (int i = 0; i < m_count; ++i) {
        const CdocField& field = *m_fields[size_t(i)];
        if (field.m_content == CONTENT_TIMING && field.m_socket == result)
            return Answer(out, i);
    }
    return Answer(out, -1);
}

namespace {

template <typename Test> int NthMatching(const CdocFieldV& fields, int n, Test test)
{
    // n counts matches from 0 and falls only on a match: with matches at 2, 4 and 5, n = 1 gives
    // 4. A negative n finds nothing.
    for (int i = 0; i < fields.GetCount(); ++i)
        if (test(*fields.GetAt(i)) && n-- == 0)
            return i;
    return -1;
}

} // namespace

bool CdocFieldV::GetSensor(CdocFieldKey& out, int n) const
{
    return Answer(out, NthMatching(*this, n, [](const CdocField& f) { return f.m_content == CONTENT_SENSOR; }));
}

bool CdocFieldV::GetNonTime(CdocFieldKey& out, int n) const
{
    return Answer(out, NthMatching(*this, n, [](const CdocField& f) {
                      return f.m_content != CONTENT_READING && f.m_content != CONTENT_ELAPSED_TIME;
                  }));
}

bool CdocFieldV::GetNonSource(CdocFieldKey& out, int n) const
{
    return Answer(out, NthMatching(*this, n, [](const CdocField& f) {
                      return f.m_content != CONTENT_READING && f.m_content != CONTENT_ELAPSED_TIME &&
                             f.m_content != CONTENT_SENSOR;
                  }));
}

bool CdocFieldV::FindMarker(CdocFieldKey& out, int first) const
{
    for (int i = std::max(first, 0); i < m_count; ++i) {
        const CdocField& field = *m_fields[size_t(i)];
        // Name and unit must both match, in upper or lower case.
        if (field.m_name.IsSameAs("MARKER", false) && field.m_unit.IsSameAs("MARK", false))
            return Answer(out, i);
    }
    return Answer(out, -1);
}

bool CdocFieldV::HasData() const
{
    for (int i = 0; i < m_count; ++i) {
        const CdocField& field = *m_fields[size_t(i)];
        if (field.m_content != CONTENT_READING && field.m_content != CONTENT_ELAPSED_TIME && field.HasData())
            return true;
    }
    return false;
}

// Counts the channels ahead of this one, leaving out reading and elapsed-time channels: after one
// of each, the second sensor gets 1. A field that is left out or not in use gets the full count.
int CdocFieldV::GetLetterNumber(const CdocFieldHdr* field) const
{
    int number = 0;
    for (int i = 0; i < m_count; ++i) {
        const CdocField* f = m_fields[size_t(i)].get();
        if (f->m_content == CONTENT_READING || f->m_content == CONTENT_ELAPSED_TIME)
            continue;
        if (f == field)
            return number;
        ++number;
    }
    return number;
}
