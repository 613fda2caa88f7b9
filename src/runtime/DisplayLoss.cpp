#include "DisplayLoss.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Called by Xlib on the thread whose request or read found the connection
// broken. Nothing of the run can go on without the display, and the exit
// handlers would reach for it again: the process ends here, its files and
// devices closed by the kernel. What the program printed before comes first.
int onDisplayLost(Display* display)
{
    printf("Lost the display %s: the X server has gone away\n", DisplayString(display));
    fflush(stdout);
    _exit(1);
}

} // namespace

void endOnDisplayLoss() { XSetIOErrorHandler(onDisplayLost); }
