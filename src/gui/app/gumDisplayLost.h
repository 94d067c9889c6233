#pragma once

// The toolkit ends the program at once where the display's connection is
// lost (a logout): the serial ports' lock files go first. Called once the
// toolkit has opened its display, as it sets its own handler then.
void gumRemoveLocksIfDisplayLost();
