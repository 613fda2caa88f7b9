#pragma once
// FrameHost: where a run of the frame loop takes its events and shows its
// frames. The demo's window takes them from SDL's event queue and shows a frame
// by swapping buffers (WindowHost); the capture makes frame events on a virtual
// timer and shows a frame by reading it back for the encoder; tests script
// their own.
//
// Called on the main thread, by runFrameLoop() and the demo's start pause.

#include <SDL.h>

class FrameHost {
public:
    virtual ~FrameHost() { }

    // Waits until an event is there and takes it. False if the wait failed;
    // the caller then waits again.
    virtual bool waitEvent(SDL_Event& event) = 0;
    // Takes an event that is already there, without waiting. False if none is.
    virtual bool pollEvent(SDL_Event& event) = 0;
    // Shows the frame that has just been drawn.
    virtual void showFrame() = 0;
};
