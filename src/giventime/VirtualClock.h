#pragma once
// The clock of the demo on given time (the capture's), linked in place of the
// wall clock (Clock.h): it stands at the music time of the frame being drawn,
// which the frame host (CaptureHost) sets before each frame. So the parts see
// exactly one frame period pass per frame, however long a frame takes to draw
// and encode.
//
// Owns nothing but the time it reports. The capture's render thread sets it;
// any thread may read it.

namespace virtualclock {

// Sets the time that currentTime() reports to `micros` microseconds after the
// clock's origin (a fixed, arbitrary moment: only differences are read).
void set(unsigned long long micros);

} // namespace virtualclock
