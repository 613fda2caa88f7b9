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

// SIGPIPE's handler: nothing to do, the write that raised it fails with EPIPE.
void onBrokenPipe(int) { }

} // namespace

void endOnDisplayLoss()
{
    // Whichever comes first, a read that finds the connection closed or a
    // write that fails with EPIPE, Xlib calls the handler above (DisplayLoss.h).
    struct sigaction current;
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL
        && !(current.sa_flags & SA_SIGINFO)) {
        struct sigaction quiet = {};
        quiet.sa_handler = onBrokenPipe;
        sigemptyset(&quiet.sa_mask);
        quiet.sa_flags = SA_RESTART;
        sigaction(SIGPIPE, &quiet, nullptr);
    }
    XSetIOErrorHandler(onDisplayLost);
}
