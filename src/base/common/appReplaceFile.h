#pragma once
#include "common/appFileAccess.h"
#include "common/appReplaceFailure.h"
#include "common/appReplaceWatch.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <wx/string.h>

// Writes a file whole beside the target and renames it over the old one. The
// target is the file the name leads to, through symbolic links, which stay;
// a link on the way, to a folder too, in a folder that another user may
// write (through its group or as everyone), is refused and nothing is written
// unless the link is the user's or the superuser's. The name is
// walked from folders held open, so the links checked are those followed.
// The new file keeps the old one's owner, group, permissions and access
// control list as far as the user may give them (CappFileAccess), but never a
// set-user-ID, set-group-ID or sticky bit, or takes whenNew's where there was
// no old file, or else what the system gives any file made in the folder (its
// default access list, else the umask); a list that cannot be kept leaves the new file to its owner
// alone, and failure's note says so. Watch, where given, is asked before
// anything is written whether a file changed since it was seen may be
// replaced (a refusal fails with APP_REPLACE_KEPT), asked again just before
// the rename where the file there is no longer the one found, and learns the
// new file. The new file's data reach the disk before the rename and the rename
// reaches the disk after it, so a power cut leaves the old file or the new
// one, never a part of either. Where a new file could not be given the old
// one's owner and group (only the superuser may give a file away, and its
// owner only a group of its own), the data are written into the old file
// itself, which keeps them all: a copy of its old content is flushed beside
// it first, put back should the write or its flush fail, and removed once
// the new content is flushed (a power cut meanwhile leaves the copy); a file
// the user may not read, which could not be copied, is refused
// (APP_REPLACE_COPY). Two saves of one file take turns: the one writing in
// place holds the file from its copy to its flush, and the one renaming
// holds it from its last look to its rename; the other waits a while for
// it (else APP_REPLACE_BUSY), shown to the user as a wait naming the file
// (CzxWaitBox) that the user may give up (APP_REPLACE_CANCELLED, nothing
// written), and then finds the file changed, as after any save by another. False when the new data may not be in the
// file: the user may not write the old file, or the new file's write, flush
// or rename failed (the old file is left untouched), or the folder's flush
// failed after the rename. A folder that cannot be opened for reading, or
// whose file system does not flush folders, is flushed as far as it can be:
// that is no failure. On a failure, failure (where given) tells why.
bool appReplaceFile(const wxString& path, const char* data, size_t size,
                    const CappFileAccess& whenNew = CappFileAccess(), CappReplaceFailure* failure = nullptr,
                    CappReplaceWatch* watch = nullptr);

// Replaces the wait for another save of the same file to end, for tests:
// asked each time the file is found still held, with the time waited so far,
// whether to wait on; an empty function restores the real bound.
void appSetSaveWaitHook(std::function<bool(std::chrono::milliseconds waited)> hook);

// Replaces the flush of a file or folder descriptor (fsync) for tests that
// need it to fail (-1 with errno set); an empty function restores the real
// flush.
void appSetFlushHook(std::function<int(int descriptor, bool folder)> hook);

// Replaces the opening of the folder to flush (open, a descriptor or -1 with
// errno set), for tests of a folder that cannot be opened; an empty function
// restores the real open.
void appSetFolderOpenHook(std::function<int(const wxString& folder)> hook);
