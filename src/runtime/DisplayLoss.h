#pragma once
// What happens when the window's display goes away under a running program
// (the X server ends, or the connection to it breaks): one line on standard
// output naming the display, and exit status 1, at once.
//
// Without it, the C library of the window system reports the broken connection
// in its own words and exits through the exit handlers, which then talk to the
// lost display and the audio device again; under some SDL versions that exit
// never finishes, and the process lingers with the sound device held.

// Ends the program as above from the moment the window system notices the
// loss, on whatever thread notices it. Call once the window is open (SDL sets
// a handler of its own when it opens the display).
//
// It replaces the window system's I/O error handler that was set before (SDL's
// or Xlib's own) and does not chain to it: that handler reports the loss in its
// own words and exits through the exit handlers, which is what this avoids.
//
// A request written to a server that has gone away raises SIGPIPE, whose
// default action would end the process silently before the handler above is
// called. So, while SIGPIPE has its default action, it gets a handler that does
// nothing: the write then fails with EPIPE and the window system calls the
// handler. A write to any other closed pipe or socket of the program fails with
// EPIPE too instead of ending it. A caught signal is reset to its default
// action across exec, so a program started from this one sees SIGPIPE as
// usual (ignoring it instead would be inherited). A disposition set before (an
// inherited SIG_IGN, a handler of the program's) is left as it is.
void endOnDisplayLoss();
