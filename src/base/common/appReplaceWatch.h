#pragma once
#include "common/appFileStamp.h"

#include <functional>

// A save over a file seen before (opened or last saved there): before
// anything is written, the file found at the name is compared with the one
// seen, and where another is there, written or put in its place since, the
// question decides whether it is replaced all the same; just before the new
// file takes the name, the file there is compared again with the one found. The file the save
// leaves is noted, to be the one seen by the next save.
class CappReplaceWatch
{
public:
    // Nothing is asked where nothing was seen.
    CappReplaceWatch(const CappFileStamp& seen, std::function<bool()> askReplace)
        : m_seen(seen), m_askReplace(std::move(askReplace))
    {
    }

    // False when the user keeps the file found.
    bool MayReplace(const struct stat& found) const
    {
        return !m_seen.IsKnown() || CappFileStamp::Of(found) == m_seen || !m_askReplace || m_askReplace();
    }
    // Asked again just before the new file takes the name, of the file now
    // there (unknown: none) against the one found first, so that a save by
    // another meanwhile is not replaced unasked; false when the user keeps
    // it.
    bool MayStillReplace(const CappFileStamp& foundFirst, const CappFileStamp& now) const
    {
        return !m_seen.IsKnown() || !now.IsKnown() || now == foundFirst || !m_askReplace || m_askReplace();
    }
    void NoteSaved(const struct stat& saved) { m_saved = CappFileStamp::Of(saved); }
    const CappFileStamp& GetSaved() const { return m_saved; }

private:
    CappFileStamp m_seen;
    std::function<bool()> m_askReplace;
    CappFileStamp m_saved;
};
