#include "DisplayLoss.h"

#include <X11/Xlib.h>
#include <signal.h>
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

void endOnDisplayLoss()
{
    // A request written to a server that has gone away raises SIGPIPE, whose
    // default action ends the process silently, before Xlib sees the error.
    // Ignored, the write fails with EPIPE and Xlib calls the handler above,
    // whichever comes first: a read that finds the connection closed or a write.
    signal(SIGPIPE, SIG_IGN);
    XSetIOErrorHandler(onDisplayLost);
}
