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
void endOnDisplayLoss();
