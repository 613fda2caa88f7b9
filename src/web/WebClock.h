#pragma once
// The browser's clock (Clock.h's currentTime()): the demo's clock that the
// page keeps (web_now: performance.now, stopped while the demo is paused)
// while the demo plays live; a virtual clock for the still
// modes, which stands at the music time the capture's host sets before each
// frame, as the capture's own clock does.
//
// Main thread (the page's only one).

namespace webclock {

// From now on the clock reads the time set with setVirtual(), from 0.
void useVirtual();
// Sets the virtual clock to `micros` after its origin (CaptureHost::SetClock).
void setVirtual(unsigned long long micros);

} // namespace webclock
