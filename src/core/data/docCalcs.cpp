// The formula set: taking formulas into and out of use, order numbers, and
// which formulas depend on which channels.
#include "data/docCalcs.h"

#include "data/docData.h"
#include "data/docField.h"
#include "document/docDoc.h"

#include <algorithm>
#include <array>
#include <new>

CdocCalcs::~CdocCalcs() = default;

// The new formula joins the pool but is not yet in use, because m_count stays the same. The set
// keeps ownership of the returned object.
CdocCalc* CdocCalcs::CreateCalc()
{
    std::unique_ptr<CdocCalc> calc(new (std::nothrow) CdocCalc);
    if (!calc)
        return nullptr;
    calc->m_doc = m_doc;
    m_calcs.push_back(std::move(calc));
    return m_calcs.back().get();
}

bool CdocCalcs::CreateMore(int n)
{
    for (int i = 0; i < n; ++i)
        if (!CreateCalc())
            return false;
    return true;
}

// Grows the pool until it holds n objects. A failure partway keeps the ones already made, and
// m_count is untouched.
bool CdocCalcs::Reserve(int n)
{
    while (int(m_calcs.size()) < n)
        if (!CreateCalc())
            return false;
    return true;
}

// Returns the index of the last formula added, or -1 with m_count unchanged. With 18 in use, a
// request for 3 fails because only 2 places remain.
int CdocCalcs::Add(int n)
{
    if (n < 1 || n > DOC_MAX_CALCS - m_count || !Reserve(m_count + n))
        return -1;
    // Pool objects may still hold a formula that was removed or cleared earlier, so each is reset
    // before it comes into use.
    for (int i = m_count; i < m_count + n; ++i)
        m_calcs[size_t(i)]->Reset();
    m_count += n;
    return m_count - 1;
}

// Frees the objects themselves, so pointers from GetAt or FindByChannel dangle afterwards; Clear
// only sets the count to 0 and keeps them.
void CdocCalcs::DeleteAll()
{
    m_calcs.clear();
    m_count = 0;
}

CdocCalc* CdocCalcs::GetAt(int index) const
{
    return index >= 0 && index < m_count && index < int(m_calcs.size()) ? m_calcs[size_t(index)].get() : nullptr;
}

int CdocCalcs::IndexOf(const CdocCalc* calc) const
{
    for (int i = 0; i < m_count; ++i)
        if (calc && GetAt(i) == calc)
            return i;
    return -1;
}

void CdocCalcs::RemoveAt(int index)
{
    if (!GetAt(index))
        return;
    // The removed object goes behind the formulas in use, ready for reuse by Add. Later formulas
    // move down one index, but their addresses stay the same.
    std::unique_ptr<CdocCalc> calc = std::move(m_calcs[size_t(index)]);
    m_calcs.erase(m_calcs.begin() + index);
    m_calcs.push_back(std::move(calc));
    --m_count;
}

void CdocCalcs::Move(int from, int to)
{
    if (from == to || !GetAt(from) || !GetAt(to))
        return;
    std::unique_ptr<CdocCalc> calc = std::move(m_calcs[size_t(from)]);
    m_calcs.erase(m_calcs.begin() + from);
    // The insertion comes after the removal, so "to" is the final index: moving 1 to 3 in A B C D
    // gives A C D B.
    m_calcs.insert(m_calcs.begin() + to, std::move(calc));
}

CdocCalc* CdocCalcs::FindByChannel(const CdocField* field) const
{
    // By key, not by the cached pointer: channel objects are reused, so a
    // stale pointer could name a different channel.
    if (!field || field->m_key == 0)
        return nullptr;
    for (int i = 0; i < m_count; ++i)
        if (GetAt(i)->m_field.m_key == field->m_key)
            return GetAt(i);
    return nullptr;
}

// Null when the channel is missing or is no longer a formula channel, which keeps a calculation
// from writing over measured or typed data.
CdocField* CdocCalcs::GetResult(CdocCalc& calc) const
{
    CdocField* field = m_doc ? m_doc->m_data.m_fields.Find(calc.m_field) : nullptr;
    return field && field->m_content == CONTENT_FORMULA ? field : nullptr;
}

// Orders 5, -1, 2, 5 become 1, 3, 0, 2: the 2 comes first, the two 5s keep their list order, and
// the unnumbered formula goes last.
void CdocCalcs::RenumberOrder()
{
    // Numbered formulas keep their relative order (list order among equal
    // numbers) and close up from 0; unnumbered ones follow in list order.
    std::array<CdocCalc*, DOC_MAX_CALCS> numbered{};
    int count = 0;
    for (int i = 0; i < m_count && count < DOC_MAX_CALCS; ++i)
        if (GetAt(i)->m_order >= 0)
            numbered[size_t(count++)] = GetAt(i);
    std::stable_sort(numbered.begin(), numbered.begin() + count,
                     [](const CdocCalc* a, const CdocCalc* b) { return a->m_order < b->m_order; });
    for (int i = 0; i < count; ++i)
        numbered[size_t(i)]->m_order = i;
    for (int i = 0; i < m_count; ++i)
        if (GetAt(i)->m_order < 0)
            GetAt(i)->m_order = count++;
}

void CdocCalcs::ClearMarks()
{
    for (int i = 0; i < m_count; ++i)
        GetAt(i)->m_visited = false;
}

// Depth-first search through the channels a formula reads and the formulas that make them. The
// marks must be clear at the start, which UsesField sees to.
bool CdocCalcs::UsesFieldRecursive(CdocCalc* calc, const CdocField* field)
{
    if (!calc || calc->m_visited)
        return false;
    // Marking before the descent ends the search in formulas that read each other in a circle.
    // Meeting a marked formula again can answer false, since a hit found through it ends the whole
    // search with true.
    calc->m_visited = true;
    if (!m_doc || !field)
        return false;
    const CdocFieldV& fields = m_doc->m_data.m_fields;
    const int count = std::min(calc->m_tokens.m_count, DOC_MAX_CALC_TOKENS);
    for (int i = 0; i < count; ++i) {
        CdocCalcToken& token = calc->m_tokens.m_tokens[i];
        if (token.m_kind != CALC_TOKEN_CHANNEL)
            continue;
        const CdocField* used = fields.Find(token.m_field);
        if (!used)
            continue;
        // Tested before the descent, so a formula that reads its own result channel counts as
        // using it.
        if (used == field)
            return true;
        // For a channel that no formula makes, FindByChannel gives null and the call returns false
        // at once.
        if (UsesFieldRecursive(FindByChannel(used), field))
            return true;
    }
    return false;
}

// The marks live in the formulas and are shared by all searches, so each search clears them first
// and none may start inside another.
bool CdocCalcs::UsesField(CdocCalc* calc, const CdocField* field)
{
    ClearMarks();
    return UsesFieldRecursive(calc, field);
}

bool CdocCalcs::UsesKey(CdocCalc* calc, CdocFieldKey key)
{
    const CdocField* field = m_doc ? m_doc->m_data.m_fields.Find(key) : nullptr;
    return field && UsesField(calc, field);
}

bool CdocCalcs::IsFieldUsed(const CdocField* field)
{
    for (int i = 0; i < m_count; ++i)
        if (UsesField(GetAt(i), field))
            return true;
    return false;
}

// True when the formula depends, directly or through other formulas, on a reading, elapsed time or
// sensor channel. Manual and timing channels do not count.
bool CdocCalcs::UsesSourceField(CdocCalc* calc)
{
    if (!m_doc)
        return false;
    const CdocFieldV& fields = m_doc->m_data.m_fields;
    for (int i = 0; i < fields.GetCount(); ++i) {
        const int content = fields.GetAt(i)->m_content;
        const bool source = content == CONTENT_READING || content == CONTENT_ELAPSED_TIME || content == CONTENT_SENSOR;
        if (source && UsesField(calc, fields.GetAt(i)))
            return true;
    }
    return false;
}

// True when a has to be calculated after b because it reads b's result, directly or through other
// formulas. If both read each other, the lower order number goes first: a with 3 follows b with 1.
bool CdocCalcs::MustFollow(CdocCalc* a, CdocCalc* b)
{
    if (!a || !b)
        return false;
    const CdocField* resultA = GetResult(*a);
    const CdocField* resultB = GetResult(*b);
    if (!resultB || !UsesField(a, resultB))
        return false;
    // Two formulas that read each other go by their order numbers.
    return !resultA || !UsesField(b, resultA) || b->m_order < a->m_order;
}

// Fills each place in turn with a formula that need not wait for a later one. If A reads B's
// result and B reads C's, the candidate for place 0 goes from A to B to C, and swapping A with C
// gives C, B, A.
void CdocCalcs::SortByDependency()
{
    for (int i = 0; i < m_count; ++i) {
        int candidate = i;
        for (int k = i + 1; k < m_count; ++k)
            if (MustFollow(GetAt(candidate), GetAt(k)))
                candidate = k;
        if (candidate != i)
            std::swap(m_calcs[size_t(i)], m_calcs[size_t(candidate)]);
    }
}
