#pragma once
// The frame loop: draws the parts of a run, one frame per frame event, handing
// over from each part to the next, until the last part is over or the user
// quits. The caller supplies the events and shows the frames (FrameHost), and
// the time that the parts read (the clock that the program links, Clock.h):
// the demo runs it on its window and the wall clock, the capture on a virtual
// timer and clock, the tests on events and a clock of their own.
//
// Frame events are counted as soon as they are taken from the host, and every
// waiting event is taken before each frame. So the frames that are due wait in
// a counter, not in SDL's event queue: the queue never fills with frame events,
// and a quit (Escape, a window close, SIGTERM) always finds room in it and ends
// the loop before the next frame is drawn.
//
// Main thread, with the GL context current.

#include "CPart.h"
#include "FrameHost.h"

#include <SDL.h>

#include <vector>

// The most frame events that wait to be drawn: what SDL 1.2's event queue
// holds. When drawing falls behind the timer by more, further frames are
// dropped, as they were when the queue itself held them.
const unsigned int MAX_DUE_FRAMES = 127;

// How a run of the loop ended.
enum class LoopEnd {
    PartsOver, // the last part's update() returned false; it got its end()
    Quit, // Escape or SDL_QUIT; the current part got no end()
};

// Escape pressed, or SDL_QUIT (the window's close button, SIGTERM, SIGINT).
bool isQuitEvent(const SDL_Event& event);

// A frame event: SDL_USEREVENT, whatever its code.
bool isFrameEvent(const SDL_Event& event);

// The demo's start pause: returns once `pauseMicros` of the linked clock have
// passed, while the frame timer goes on. Every event is taken from the host as
// it comes: frame events are counted into *dueFrames (at most MAX_DUE_FRAMES),
// to be drawn back to back when the loop starts; a quit ends the pause at once
// and returns false. The host's waitEvent() must return at least once per frame
// period (the frame timer's events see to that), so the pause ends at most one
// period late.
bool runStartPause(FrameHost& host, unsigned int pauseMicros, unsigned int* dueFrames);

// Runs the loop over `parts`, from parts[0], which must have begun. `dueFrames`
// frames are drawn back to back first (the backlog of the demo's start pause),
// then one per frame event. Each frame: the colour and depth buffers are
// cleared, the identity is loaded on the model-view matrix, the current part
// updates, and the host shows the frame; when a part is over it gets its end()
// and the next one begins; the last part's final frame is not shown. Other
// events change nothing. The caller keeps and releases the parts.
LoopEnd runFrameLoop(std::vector<CPart*>& parts, FrameHost& host, unsigned int dueFrames = 0);
