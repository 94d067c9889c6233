/*
 * Shows message and question boxes through a replaceable presenter, so callers need not know how a
 * box is displayed. Each box function passes its kind, text and caption to Show() and turns the
 * answer into its own result. With no presenter set, the text goes to stderr and the answer is No.
 */
#include "transport/zxMessageBox.h"

#include "common/gumHelpers.h"

#include <cstdio>
#include <mutex>
#include <wx/defs.h>
#include <wx/intl.h>

namespace {

std::mutex g_presenterMutex;
zxBoxPresenter g_presenter;

int Show(zxBoxKind kind, const wxString& text, const wxString& caption)
{
    zxBoxPresenter presenter;
    {
        // Only the copy is made under the lock. The presenter runs outside it, so it may open
        // another box or call zxSetBoxPresenter() without deadlock.
        std::lock_guard<std::mutex> lock(g_presenterMutex);
        presenter = g_presenter;
    }
    if (presenter)
        return presenter(CzxBoxCall{kind, text, caption});
    std::fprintf(stderr, "%s: %s\n", caption.utf8_str().data(), text.utf8_str().data());
    return wxID_NO;
}

} // namespace

zxBoxPresenter zxSetBoxPresenter(zxBoxPresenter presenter)
{
    std::lock_guard<std::mutex> lock(g_presenterMutex);
    // After the swap the parameter holds the previous presenter, which the caller can put back
    // later.
    std::swap(g_presenter, presenter);
    return presenter;
}

int zxMessageBox(const wxString& text) { return zxMessageBox(text, zxAppTitle()); }

int zxMessageBox(const wxString& text, const wxString& caption)
{
    Show(zxBOX_ERROR, text, caption);
    return 0;
}

int zxInfoBox(const wxString& text) { return zxInfoBox(text, zxAppTitle()); }

int zxInfoBox(const wxString& text, const wxString& caption)
{
    Show(zxBOX_INFO, text, caption);
    return 0;
}

bool zxQuestionBox(const wxString& text) { return zxQuestionBox(text, zxAppTitle()); }

bool zxQuestionBox(const wxString& text, const wxString& caption)
{
    return Show(zxBOX_QUESTION, text, caption) == wxID_YES;
}

int zxQuestionCancelBox(const wxString& text, const wxString& caption)
{
    const int answer = Show(zxBOX_QUESTION_CANCEL, text, caption);
    // Any answer but Yes or No, such as wxID_OK, counts as Cancel.
    return answer == wxID_YES || answer == wxID_NO ? answer : int(wxID_CANCEL);
}

void zxNotImplementedBox() { zxNotImplementedBox(zxAppTitle()); }

void zxNotImplementedBox(const wxString& caption) { zxInfoBox(_("Not implemented yet"), caption); }

wxString zxAppTitle() { return _("Quorvanti"); }

wxString zxNewLine() { return gumGetMessageNewLine(); }
