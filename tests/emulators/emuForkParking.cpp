#include "emulators/emuForkParking.h"

#include "support/testWait.h"

#include <algorithm>
#include <chrono>
#include <pthread.h>
#include <vector>

namespace {

// The parkings alive: locked from a fork's start to its end in the parent,
// so that none comes or goes meanwhile.
std::mutex& Registry()
{
    static std::mutex lock;
    return lock;
}

std::vector<CemuForkParking*>& Parkings()
{
    static std::vector<CemuForkParking*> all;
    return all;
}

void Install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ::pthread_atfork(CemuForkParking::ParkAll, CemuForkParking::ResumeAll, CemuForkParking::AfterForkInChild);
    });
}

} // namespace

CemuForkParking::CemuForkParking()
{
    Install();
    std::lock_guard<std::mutex> lock(Registry());
    Parkings().push_back(this);
}

CemuForkParking::~CemuForkParking()
{
    std::lock_guard<std::mutex> lock(Registry());
    auto& all = Parkings();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void CemuForkParking::Checkpoint()
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!m_wanted)
        return;
    m_parked = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return !m_wanted; });
    m_parked = false;
}

void CemuForkParking::Leave()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_left = true;
    m_changed.notify_all();
}

void CemuForkParking::ParkAll()
{
    Registry().lock();
    for (CemuForkParking* parking : Parkings()) {
        std::unique_lock<std::mutex> lock(parking->m_lock);
        parking->m_wanted = true;
        parking->m_changed.wait_for(lock, std::chrono::milliseconds(qvtest::kWaitBoundMs),
                                    [parking] { return parking->m_parked || parking->m_left; });
    }
}

void CemuForkParking::ResumeAll()
{
    for (CemuForkParking* parking : Parkings()) {
        std::lock_guard<std::mutex> lock(parking->m_lock);
        parking->m_wanted = false;
        parking->m_changed.notify_all();
    }
    Registry().unlock();
}

void CemuForkParking::AfterForkInChild()
{
    // The child has no emulator threads: only the registry, locked by the
    // thread that forked, which is the child's own.
    Registry().unlock();
}
