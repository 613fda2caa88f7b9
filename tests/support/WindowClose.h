#pragma once
// What a window manager's close button does, for whole-process tests on a
// private X server (which runs no window manager): find the program's window
// and send it the close request of the WM_DELETE_WINDOW protocol.

#include <string>

namespace testx {

// The first mapped top-level window on `display` that takes the close request
// (WM_DELETE_WINDOW among its WM_PROTOCOLS); 0 if there is none or the display
// cannot be opened.
unsigned long closableWindow(const std::string& display);

// Sends `window` on `display` the client message a window manager sends when
// the user closes it: type WM_PROTOCOLS, format 32, WM_DELETE_WINDOW and the
// time in its first two fields. False if it could not be sent.
bool sendCloseRequest(const std::string& display, unsigned long window);

} // namespace testx
