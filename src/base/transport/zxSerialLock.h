#pragma once
#include <string>
#include <vector>

// Terminal programs mark a serial port they use with a lock file named
// "LCK..<device>" in the system's lock folder, holding their process id.

// The folders such lock files are looked for in.
std::vector<std::string> zxSerialLockFolders();
// Whether a lock file in one of the folders names the device (by the path's
// own name or the name of the device it leads to) for a process that still
// lives. A lock whose process is gone is stale and does not count; one whose
// process cannot be read does.
bool zxSerialLockFileHeld(const std::string& device, const std::vector<std::string>& folders);
