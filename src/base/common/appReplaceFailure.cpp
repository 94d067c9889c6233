/*
 * Turns a failed or incomplete file replacement into sentences for the user. The saving code
 * records the step, the error and a name as it goes, and the text is built only when asked for,
 * from those fields. Steps with a cause of their own are told by step, the rest by the system's
 * error number.
 */
#include "common/appReplaceFailure.h"

#include <cerrno>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

// Leaves m_copyLeft and m_listNotKept alone: WriteInPlace calls SetCopyLeft before Set, and
// clearing here would lose the name of the kept copy.
void CappReplaceFailure::Set(appReplaceStep step, int error, const wxString& name)
{
    m_step = step;
    m_error = error;
    m_name = name;
}

wxString CappReplaceFailure::Reason() const
{
    // A kept file carries error 0, which StepReason would pass to the system for a message;
    // GetStep still tells it from success.
    if (m_step == APP_REPLACE_NONE || m_step == APP_REPLACE_KEPT)
        return wxString();
    if (m_copyLeft.empty())
        return StepReason();
    return StepReason() + " " + wxString::Format(_("Its earlier content is kept in \"%s\"."), m_copyLeft);
}

wxString CappReplaceFailure::StepReason() const
{
    // These steps are tested before the error number, since theirs would mislead:
    // APP_REPLACE_STICKY comes with EPERM, which the switch would tell as a missing permission on
    // the file.
    if (m_step == APP_REPLACE_COPY)
        return wxString::Format(_("\"%s\" is another user's file: a save writes into it, to keep its owner, "
                                  "and you may not read it to keep a copy meanwhile."),
                                m_name);
    if (m_step == APP_REPLACE_BUSY)
        return wxString::Format(_("Another save of \"%s\" is still under way: save again in a moment."), m_name);
    if (m_step == APP_REPLACE_CANCELLED)
        return wxString::Format(_("You cancelled the save while another save of \"%s\" was under way: the file "
                                  "was left as it was."),
                                m_name);
    if (m_step == APP_REPLACE_STICKY)
        return wxString::Format(_("The folder \"%s\" lets only a file's owner replace it, and \"%s\" is another "
                                  "user's."),
                                wxFileName(m_name).GetPath(), m_name);
    if (m_step == APP_REPLACE_LINK)
        return wxString::Format(_("\"%s\" is a symbolic link of another user in a shared folder, which is not "
                                  "followed."),
                                m_name);
    switch (m_error) {
    case EAGAIN:
        // A file written in place, put in its place by another save meanwhile.
        if (m_step == APP_REPLACE_FILE)
            return wxString::Format(_("\"%s\" was replaced by another save meanwhile: save again to replace it."),
                                    m_name);
        return wxSysErrorMsgStr(unsigned(m_error)) + ".";
    case EACCES:
    case EPERM:
        // The new file is made beside the old one: a file the user may write
        // still needs a folder they may write in.
        if (m_step == APP_REPLACE_FOLDER)
            return wxString::Format(_("You do not have permission to write in the folder \"%s\"."), m_name);
        return wxString::Format(_("You do not have permission to change the file \"%s\"."), m_name);
    case EROFS:
        return wxString::Format(_("The folder \"%s\" is on a disk that can only be read."),
                                m_step == APP_REPLACE_FOLDER ? m_name : wxFileName(m_name).GetPath());
    case ENOSPC:
        return _("The disk is full.");
    default:
        // The system's text has no full stop, and Reason may add a second sentence after it.
        return wxSysErrorMsgStr(unsigned(m_error)) + ".";
    }
}

// Does not look at m_step: appReplaceFile records the lost list before the rename, so a save that
// fails there has a note too.
wxString CappReplaceFailure::Note() const
{
    if (m_listNotKept.empty())
        return wxString();
    return wxString::Format(_("The access control list of \"%s\" could not be kept: only its owner may now use the "
                              "file."),
                            m_listNotKept);
}
