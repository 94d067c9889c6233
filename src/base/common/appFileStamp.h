#pragma once
#include <ctime>
#include <sys/stat.h>
#include <sys/types.h>
#include <wx/string.h>

// What tells a file from one written or put in its place since it was seen:
// its size and its last change to the nanosecond, which every file system
// keeps as it was. Its inode number is no sign: a memory stick's file system
// makes up another each time it reads the file in afresh, and the stick may
// come back as another device.
class CappFileStamp
{
public:
    static CappFileStamp Of(const struct stat& status);
    // Of the file the name leads to, through symbolic links; none when there
    // is no such file.
    static CappFileStamp Of(const wxString& path);

    bool IsKnown() const { return m_known; }
    bool operator==(const CappFileStamp& other) const;
    bool operator!=(const CappFileStamp& other) const { return !(*this == other); }

private:
    bool m_known = false;
    off_t m_size = 0;
    timespec m_changed{};
};
