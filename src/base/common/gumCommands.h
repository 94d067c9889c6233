#pragma once
#include <cstdint>
#include <functional>

// Queues a command (id and integer value) for the main frame, from any thread.
// The application installs the poster while its main frame exists; without one
// the command is dropped.
void gumPostCommand(int id, int value);

using gumCommandPoster = std::function<void(int id, int value)>;
void gumSetCommandPoster(gumCommandPoster poster);

// Milliseconds of a steady clock (never 0): the time each posted command
// carries as its event's time stamp, so that what the user did at the logger
// counts only for what stood when it was done.
int64_t gumCommandTime();
