/*
 * Chooses once, from the environment, whether message boxes are shown as dialogs or logged and
 * answered at once; an unset or empty log name means dialogs.
 */
#include "app/gumTestHooks.h"

#include "app/zxMessageDialog.h"

#include <wx/ffile.h>
#include <wx/utils.h>

void gumInstallBoxPresenter()
{
    wxString log;
    if (!wxGetEnv("QUORVANTI_BOX_LOG", &log) || log.empty()) {
        zxSetBoxPresenter(zxShowMessageDialog);
        return;
    }
    wxString answer;
    wxGetEnv("QUORVANTI_BOX_ANSWER", &answer);
    const bool yes = answer.IsSameAs("yes", false);
    // Copies are captured because the presenter outlives this function.
    zxSetBoxPresenter([log, yes](const CzxBoxCall& call) {
        static const char* const kinds[] = {"error", "info", "question", "question"};
        wxFFile file(log, "ab");
        if (file.IsOpened()) {
            wxString text = call.text;
            // Keeps a box with several lines of text on one log line.
            text.Replace("\n", "\\n");
            file.Write(wxString::Format("%s\t%s\t%s\n", kinds[call.kind], call.caption, text),
                       wxConvUTF8);
        }
        // The box is answered even if the log could not be opened.
        if (call.kind != zxBOX_QUESTION && call.kind != zxBOX_QUESTION_CANCEL)
            return int(wxID_OK);
        return yes ? int(wxID_YES) : int(wxID_NO);
    });
}
