/*
 * Routes toolkit assertions either into test failures or into a recording object. One handler is
 * installed at a time, and each installation keeps the handler it replaced, to forward to or to
 * restore.
 */
#include "support/testAsserts.h"

#include <gtest/gtest.h>

namespace qvtest {

namespace {

AssertCapture* g_capture = nullptr;
wxAssertHandler_t g_toolkitHandler = nullptr;

// The program's own sources and the tests'; the toolkit's own checks (such
// as its platform description under a light fixture) keep its handler.
bool IsOurs(const wxString& file)
{
    for (const char* folder : {"/src/base/", "/src/core/", "/src/gui/", "/tests/"}) {
        if (file.Contains(folder))
            return true;
    }
    return false;
}

void FailTest(const wxString& file, int line, const wxString& function, const wxString& condition,
              const wxString& message)
{
    if (!IsOurs(file)) {
        if (g_toolkitHandler)
            g_toolkitHandler(file, line, function, condition, message);
        return;
    }
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "assertion failed in " << function.utf8_str().data() << ": " << condition.utf8_str().data() << " "
        << message.utf8_str().data();
}

} // namespace

void FailTestsOnAssert()
{
    // Call this once: a second call would save FailTest as the toolkit's handler, and a toolkit
    // assertion would then recurse without end.
    g_toolkitHandler = wxSetAssertHandler(FailTest);
}

AssertCapture::AssertCapture()
{
    // Set before the handler is installed, since Record dereferences it; the destructor undoes
    // both in reverse order. Captures must not nest, as the inner one's end clears the pointer.
    g_capture = this;
    m_previous = wxSetAssertHandler(Record);
}

AssertCapture::~AssertCapture()
{
    wxSetAssertHandler(m_previous);
    g_capture = nullptr;
}

std::vector<std::string> AssertCapture::Functions() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_functions;
}

void AssertCapture::Record(const wxString&, int, const wxString& function, const wxString&, const wxString&)
{
    // Assertions may fire on several threads at once.
    std::lock_guard<std::mutex> lock(g_capture->m_lock);
    g_capture->m_functions.push_back(function.ToStdString());
}

} // namespace qvtest
