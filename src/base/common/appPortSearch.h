#pragma once
#include <wx/string.h>

// The order in which the logger manager tries the ports. The application's
// options answer it; the devices reach them only through this seam.
class CappPortSearch
{
public:
    virtual ~CappPortSearch() = default;
    // From the port tried last, the next one (and its device name).
    virtual void GetNextPort(int& port, wxString& name, bool bluetoothLEAllowed) const = 0;
};

// Registers the search in force (the one registered last and still alive).
void appSetPortSearch(const CappPortSearch* search);
// Forgets the search if it is the one in force; waits for a search running on
// another thread, so that the search's owner may go once this returns.
void appClearPortSearch(const CappPortSearch* search);
// Asks the search in force for the port after port, under the seam's lock;
// false, with nothing changed, when there is none.
bool appGetNextPort(int& port, wxString& name, bool bluetoothLEAllowed);
// Whether a search is registered, and which (for the tests).
const CappPortSearch* appGetPortSearch();
