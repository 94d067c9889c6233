#pragma once

// What reaches windows (the views, dialogs, message boxes) belongs to the main
// thread; a worker posts to it instead (gumPostCommand). A call from another
// thread is reported as a failed assertion of the toolkit, so a test's
// assertion handler sees it.
void gumAssertMainThread(const char* file, int line, const char* function);

#define QV_ASSERT_MAIN_THREAD() gumAssertMainThread(__FILE__, __LINE__, __func__)
