#pragma once
#include <wx/string.h>

// The step at which a file's replacement failed (appReplaceFile).
enum appReplaceStep
{
    APP_REPLACE_NONE,
    // A symbolic link on the way, another user's in a shared folder.
    APP_REPLACE_LINK,
    // The old file: the user may not write it, or the rename over it failed.
    APP_REPLACE_FILE,
    // Another user's file in a folder that lets only a file's owner replace
    // it.
    APP_REPLACE_STICKY,
    // The folder: the new file could not be made there.
    APP_REPLACE_FOLDER,
    // The new data: their write or flush, or the folder's flush.
    APP_REPLACE_DATA,
    // The user kept the file found at the name, changed since it was seen.
    APP_REPLACE_KEPT,
    // Another's file, to be written in place, which the user may not read to
    // keep a copy of meanwhile.
    APP_REPLACE_COPY,
    // Another save of the same file went on longer than a save waits for it.
    APP_REPLACE_BUSY,
    // The user gave up the wait for another save of the same file.
    APP_REPLACE_CANCELLED,
};

// Why a file could not be replaced: the failed step, the system's error there
// and the name it failed on, told to the user in a sentence; and what a
// replacement that stood could not keep.
class CappReplaceFailure
{
public:
    void Set(appReplaceStep step, int error, const wxString& name);

    appReplaceStep GetStep() const { return m_step; }
    int GetError() const { return m_error; }
    // Empty when nothing failed, or the user chose to keep the file.
    wxString Reason() const;

    // A save that stood but could not keep the old file's access control
    // list: the new file is open to its owner alone.
    void SetListNotKept(const wxString& name) { m_listNotKept = name; }
    // What a save that stood tells; empty when it kept everything.
    wxString Note() const;
    // A file written in place whose old content could not be put back after
    // a failure: the copy of it, left beside it.
    void SetCopyLeft(const wxString& name) { m_copyLeft = name; }

private:
    wxString StepReason() const;

    appReplaceStep m_step = APP_REPLACE_NONE;
    int m_error = 0;
    wxString m_name;
    wxString m_listNotKept;
    wxString m_copyLeft;
};
