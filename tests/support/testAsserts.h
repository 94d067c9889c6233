#pragma once
#include <mutex>
#include <string>
#include <vector>
#include <wx/debug.h>
#include <wx/string.h>

namespace qvtest {

// Makes every failed assertion of the program's own code and the tests' fail
// the running test, whatever thread it fired on; the toolkit's own checks keep
// its handler. Called in main.
void FailTestsOnAssert();

// Records the assertions that fire while it lives instead of failing the test.
// Made and ended on the main thread, with no other thread running.
class AssertCapture
{
public:
    AssertCapture();
    ~AssertCapture();
    AssertCapture(const AssertCapture&) = delete;
    AssertCapture& operator=(const AssertCapture&) = delete;

    // The functions that asserted, in order.
    std::vector<std::string> Functions() const;

private:
    static void Record(const wxString& file, int line, const wxString& function, const wxString& condition,
                       const wxString& message);

    mutable std::mutex m_lock;
    std::vector<std::string> m_functions;
    wxAssertHandler_t m_previous = nullptr;
};

} // namespace qvtest
