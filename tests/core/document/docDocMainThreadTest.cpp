// Test label: threads
// The document's calls that reach windows belong to the main thread: from a
// worker each one fails an assertion, from the main thread none does.
#include "core/data/dataTestSupport.h"
#include "support/testAsserts.h"

#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Both tests walk one table of named calls, giving each entry a fresh document and owner. One
// makes the call on a second thread, the other on the test's own, and the captured assertions
// decide the result, so a new row is covered by both.
struct OwnerCall
{
    // Must match the function name the capture reports, since the worker test compares the two.
    const char* function;
    std::function<void(CdocDoc&)> call;
};

const OwnerCall kOwnerCalls[] = {
    {"UpdateViews", [](CdocDoc& doc) { doc.UpdateViews(HINT_BOX_STATUS, nullptr); }},
    {"ModifyAndUpdateViews", [](CdocDoc& doc) { doc.ModifyAndUpdateViews(HINT_BOX_STATUS, nullptr); }},
    {"ShowNewChannelDetails",
     [](CdocDoc& doc) {
         CdocFieldKey key;
         doc.ShowNewChannelDetails(key, 0);
     }},
    {"ShowCalcChannelDetails",
     [](CdocDoc& doc) {
         CdocFieldKey key;
         doc.ShowCalcChannelDetails(key, 0);
     }},
    {"ShowCalcResultDetails",
     [](CdocDoc& doc) {
         CdocFieldKey key;
         doc.ShowCalcResultDetails(key, 0);
     }},
    {"ConfirmDiscard", [](CdocDoc& doc) { doc.ConfirmDiscard(wxString(), false); }},
    {"RunMatchDialog", [](CdocDoc& doc) { doc.RunMatchDialog(); }},
};

TEST(DocMainThread, OwnerCallsFromAWorkerAssert)
{
    for (const OwnerCall& entry : kOwnerCalls) {
        SCOPED_TRACE(entry.function);
        qvtest::CtestDocOwner owner;
        CdocDoc doc;
        doc.m_owner = &owner;
        qvtest::AssertCapture capture;
        std::thread worker([&] { entry.call(doc); });
        // Joined before the capture is read and before the document the lambda holds by reference
        // goes; destroying an unjoined thread would terminate the program.
        worker.join();
        const std::vector<std::string> asserted = capture.Functions();
        // Stops the whole test, because front() on an empty vector is undefined.
        ASSERT_FALSE(asserted.empty());
        // Only the first assertion is compared; later ones from the same call are ignored.
        EXPECT_EQ(asserted.front(), entry.function);
    }
}

TEST(DocMainThread, OwnerCallsFromTheMainThreadPass)
{
    for (const OwnerCall& entry : kOwnerCalls) {
        SCOPED_TRACE(entry.function);
        qvtest::CtestDocOwner owner;
        CdocDoc doc;
        doc.m_owner = &owner;
        qvtest::AssertCapture capture;
        entry.call(doc);
        EXPECT_TRUE(capture.Functions().empty());
    }
}

} // namespace
