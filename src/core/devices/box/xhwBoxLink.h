#pragma once

class CxhwBox;

// The link operations the drivers share: closing or resetting every link
// family the box holds.

// Closes every link family; the identity stays.
void xhwCloseLink(CxhwBox& box);
// Closes every link family, releases their devices and forgets the logger.
void xhwResetLink(CxhwBox& box);
void xhwResetAndClose(CxhwBox& box);
