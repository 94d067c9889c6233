#pragma once
#include <string>
#include <vector>

// Terminal programs mark a serial port they use with a lock file named
// "LCK..<device>" in the system's lock folder, holding their process id.

// The folders such lock files are looked for in.
std::vector<std::string> zxSerialLockFolders();
// Test hook: the folders looked in instead (none: the system's again).
void zxSetSerialLockFolders(std::vector<std::string> folders);
// The process whose lock file in one of the folders names the device (by the
// path's own name or the name of the device it leads to), or 0; the file in
// file. The folder may be written by every user: only a regular file
// naming a living process other than this one holds the port, and only
// where that process runs as the file's owner (or the file is the
// superuser's) and is this program or a terminal program. Any other is
// stale: an empty file, a word, a link, a FIFO, a folder, a process that
// has ended (collected by its parent or not), another user's process, or
// one that takes no ports (a kernel thread, a pupil's sleep).
long zxSerialLockFileHolder(const std::string& device, const std::vector<std::string>& folders,
                            std::string* file = nullptr);

// Marks the device as this process's, as terminal programs mark theirs, so
// that they and other users' copies of this program name it as its holder: a
// lock file of the path's own name, in the first of the folders this user
// may write, replacing a stale one. Its path, or empty where none was made
// (no folder writable, or a lock that holds already there). A stale lock of
// another user that the folder keeps (sticky, as the system's is) is passed
// over. The file goes however the program ends that it sees: at exit, and
// on a signal that ends it (SIGTERM, SIGHUP, SIGINT, a crash).
std::string zxSerialLockFileTake(const std::string& device, const std::vector<std::string>& folders);
// Removes a lock file made by zxSerialLockFileTake, while it still names
// this process.
void zxSerialLockFileLetGo(const std::string& file);
// Removes every lock file this process still has, for ends no handler here
// sees (the display lost). Safe in a signal handler.
void zxSerialLockFilesRemove();

// The program a process runs and the user it runs as, to name in a message;
// empty where the system does not tell (the process has ended, or the system
// hides other users' processes).
void zxProcessNames(long pid, std::string& program, std::string& user);
