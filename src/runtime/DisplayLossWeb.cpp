// The browser's side of DisplayLoss.h: the page is the display, and it does not
// go away under a running program (closing the tab ends the program with it),
// so there is nothing to watch for.

#include "DisplayLoss.h"

void endOnDisplayLoss() { }
