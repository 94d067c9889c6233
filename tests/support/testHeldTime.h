#pragma once
#include <atomic>
#include <chrono>
#include <thread>

namespace qvtest {

// Counts, while it lives, the moments this process was not run (a loaded
// machine, a stopped process). A test of how often something happens for
// each reading or pass allows for what such a moment brings about: the
// program catching up on the readings whose time passed meanwhile, or a
// sleeping thread woken to be stopped.
class HeldTime
{
public:
    HeldTime()
        : m_thread([this] {
              auto last = Clock::now();
              while (!m_stop) {
                  std::this_thread::sleep_for(kTick);
                  const auto now = Clock::now();
                  const auto late = std::chrono::duration_cast<std::chrono::milliseconds>(now - last - kTick);
                  if (late > kHeld) {
                      ++m_holds;
                      m_heldMs += long(late.count());
                  }
                  last = now;
              }
          })
    {
    }
    ~HeldTime()
    {
        m_stop = true;
        m_thread.join();
    }
    HeldTime(const HeldTime&) = delete;
    HeldTime& operator=(const HeldTime&) = delete;

    // How many times the process was held, and for how long in all.
    int Holds() const { return m_holds; }
    long HeldMs() const { return m_heldMs; }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kTick{5};
    static constexpr std::chrono::milliseconds kHeld{20};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_holds{0};
    std::atomic<long> m_heldMs{0};
    std::thread m_thread;
};

} // namespace qvtest
