/*
 * Answers the list request by filling the box's m_fetch mailbox. The request is refused if the
 * type has no file slots; otherwise it is answered before the reading starts and ended once the
 * listing returns. Feature 20 decides between headers, read through the driver, and letters made
 * from a slot mask.
 */
#include "devices/box/xhwStoredFileList.h"

#include "common/gumResCore.h"
#include "devices/box/xhwBox.h"
#include "devices/identity/xhwBoxTypes.h"
#include "devices/box/xhwDriver.h"
#include "common/gumStringIds.h"

#include <algorithm>
#include <wx/intl.h>

void zxBoxFetchFileList(CxhwBox& box)
{
    CxutBoxRequest request;
    if (!box.BeginRequest(request))
        return;
    // Once answered, the mailbox never shows an earlier listing or its
    // failure: the list and its result start afresh.
    box.m_fetch.ClearFiles();
    box.m_fetch.SetListResult(0);
    if (xhwGetStoredFileSlots(box.m_info.m_hardware) == 0) {
        request.m_answer = BOX_ANSWER_UNSUPPORTED;
        box.EndRequest(request);
        return;
    }
    // Answered at once: the user interface then watches the mailbox while the
    // list is built.
    request.m_answer = BOX_ANSWER_DONE;
    box.AnswerRequest(request);
    if (box.HasFeature(20))
        xhwListStoredFileHeaders(box);
    else
        xhwListStoredFileLetters(box);
    box.EndRequest(request);
}

bool zxBoxIsFetchStopped(CxhwBox& box)
{
    // The request is fetched afresh on each call, so a replacement made during a long listing is
    // noticed before the next header.
    CxutBoxRequest pending;
    box.GetRequest(pending);
    return box.GetState() != BOX_STATE_CONNECT || pending.m_code != BOX_REQUEST_LIST_FILES;
}

void xhwListStoredFileHeaders(CxhwBox& box)
{
    box.Driver().ListStoredFileHeaders(box);
}

void xhwListStoredFileHeadersEach(CxhwBox& box)
{
    box.m_fetch.ClearFiles();
    const int n = box.GetStoredFileCount();
    const int listed = std::min(n, int(CxutFetch::kMaxFiles));
    // Set before the headers are read, so it is the number expected: a header that fails is
    // skipped and fewer files may follow. A count of -1 is stored as it is and the loop does not
    // run.
    box.m_fetch.SetListResult(listed);
    for (int i = 0; i < listed; ++i) {
        if (zxBoxIsFetchStopped(box))
            return;
        CxutFetchFile file;
        if (box.ReadStoredFileHeader(i, file) == 0)
            box.m_fetch.AddFile(file);
    }
}

void xhwListStoredFileLetters(CxhwBox& box)
{
    box.m_fetch.ClearFiles();
    const int mask = box.GetStoredFileMask();
    if (mask < 0) {
        // Tells a mask that could not be read from an empty logger, whose result is 0.
        box.m_fetch.SetListResult(-2);
        return;
    }
    const wxString prefix = gumGetString(STR_FILE) + " ";
    const wxString letters = _("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    int count = 0;
    // Bit i stands for slot i: a mask of 5 lists numbers 0 and 2, lettered A and C in the
    // untranslated alphabet, with a result of 2.
    for (int i = 0; i < 6; ++i) {
        if (!(mask & (1 << i)))
            continue;
        CxutFetchFile file;
        file.m_number = i;
        file.m_name = prefix;
        // The alphabet is translatable, so it may be empty or short; the remainder keeps the index
        // inside it.
        if (!letters.empty())
            file.m_name += letters[size_t(i) % letters.length()];
        box.m_fetch.AddFile(file);
        ++count;
    }
    box.m_fetch.SetListResult(count);
}
