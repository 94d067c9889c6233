#include "common/gumCommands.h"

#include <chrono>
#include <mutex>

namespace {
std::mutex g_posterMutex;
gumCommandPoster g_poster;
} // namespace

void gumSetCommandPoster(gumCommandPoster poster)
{
    std::lock_guard<std::mutex> lock(g_posterMutex);
    g_poster = std::move(poster);
}

void gumPostCommand(int id, int value)
{
    // Held while posting, so that the frame cannot go away in between.
    std::lock_guard<std::mutex> lock(g_posterMutex);
    if (g_poster)
        g_poster(id, value);
}

int64_t gumCommandTime()
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(since).count() + 1;
}
