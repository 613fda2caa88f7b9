#pragma once
// WindowHost: the frame loop's host for a real window. Events come from SDL's
// event queue, where the frame timer, the window system and SDL's signal
// handlers put them; a frame is shown by swapping the window's buffers.
//
// Main thread, with the window open (openDemoWindow()).

#include "FrameHost.h"

class WindowHost : public FrameHost {
public:
    bool waitEvent(SDL_Event& event) override;
    bool pollEvent(SDL_Event& event) override;
    void showFrame() override;
};
