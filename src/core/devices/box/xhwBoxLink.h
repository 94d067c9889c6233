#pragma once

class CxhwBox;

// The link operations the drivers share: closing, resetting or dropping
// every link family the box holds.

// Closes every link family; the identity stays.
void xhwCloseLink(CxhwBox& box);
// Closes every link family, releases their devices and forgets the logger.
void xhwResetLink(CxhwBox& box);
void xhwResetAndClose(CxhwBox& box);
// Drops every link of the box at once, from the main thread, without draining:
// the last resort when the box thread does not end.
void xhwAbortLink(CxhwBox& box);
