#pragma once
// WebHost: the frame loop's host for the live demo in the browser. Events come
// from the web platform's SDL queue (the frame timer and the page's keys), as
// WindowHost takes them; around them it keeps the sound going and the bands on
// the sound being heard:
//   - every wait tops the mixed sound up (WebAudioOut), after the frame
//     before has been shown rather than between the timer's tick and the
//     frame it brings;
//   - just before a frame is drawn (the poll that finds no more events), the
//     mixer's post-mix effects run on the chunk being heard;
//   - each frame shown is reported to the page with the band levels its
//     sprites used; frames drawn back to back (the start pause's backlog) let
//     the browser show one of them now and then;
//   - while the page pauses the demo (hidden, its sound held), no frame is
//     drawn;
//   - a failure the page has seen ends the run as a quit does.
//
// Uses the caller's WebAudioOut and BandReader. Main thread, GL context current.

#include "WindowHost.h"

class BandReader;
class WebAudioOut;

class WebHost : public WindowHost {
public:
    // `bands` may be null (no statistics of the bands then).
    WebHost(WebAudioOut& audio, const BandReader* bands);

    bool waitEvent(SDL_Event& event) override;
    bool pollEvent(SDL_Event& event) override;
    void showFrame() override;

private:
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    static void quitEvent(SDL_Event& event);

    WebAudioOut& audio;
    const BandReader* bandReader;
    // The music time heard and the start of the chunk the effects got, for
    // the frame about to be drawn.
    double heardMs;
    double chunkMs;
    // When the program last let the browser run.
    double lastYieldMs;
};
