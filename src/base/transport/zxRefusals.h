#pragma once
#include <vector>
#include <wx/string.h>

// A device the system did not let this user open: its path and the system's
// error (EACCES, EPERM).
struct CzxRefusal
{
    wxString m_path;
    int m_error = 0;
};

// Collects the devices that the transports are refused while it lives, on
// the thread that made it: the one that opens a link learns which of the
// devices under it this user may not open, however deep the opening went.
// Collectors nest; the innermost takes what is noted.
class CzxRefusals
{
public:
    CzxRefusals();
    ~CzxRefusals();
    CzxRefusals(const CzxRefusals&) = delete;
    CzxRefusals& operator=(const CzxRefusals&) = delete;

    const std::vector<CzxRefusal>& Get() const { return m_refused; }

    // The transports, as an open fails with the system's error: a refusal
    // is noted by this thread's collector, if it has one; any other error
    // (the device gone, busy) is not one.
    static void Note(const wxString& path, int error);
    static bool IsRefusal(int error);

private:
    std::vector<CzxRefusal> m_refused;
    CzxRefusals* m_outer;
};

// The name of the user this program runs as; its number where the system
// does not tell.
wxString zxUserName();
// The group that owns the device, where that group may read and write it and
// is not the superuser's: a user added to it may open the device. False
// otherwise.
bool zxDeviceGroup(const wxString& path, wxString& group);
// The system's words for an error (strerror).
wxString zxErrorText(int error);
