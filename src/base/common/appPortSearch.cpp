#include "common/appPortSearch.h"

#include <mutex>

namespace {

// Taken by the manager thread for a whole search and by the main thread while
// the options come and go.
std::mutex g_lock;
const CappPortSearch* g_search = nullptr;

} // namespace

void appSetPortSearch(const CappPortSearch* search)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_search = search;
}

void appClearPortSearch(const CappPortSearch* search)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_search == search)
        g_search = nullptr;
}

bool appGetNextPort(int& port, wxString& name, bool bluetoothLEAllowed)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_search)
        return false;
    g_search->GetNextPort(port, name, bluetoothLEAllowed);
    return true;
}

const CappPortSearch* appGetPortSearch()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_search;
}
