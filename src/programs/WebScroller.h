#pragma once
// WebScroller: the demo's scroller part as the browser runs it, unchanged but
// for two windows onto its music response that the page needs: the band levels
// its sprites show (for the live statistics the tests read), and a way to let
// the analyser leave the next set without drawing a frame (for the page's band
// mode, which records the levels of every chunk as the capture pulls them).
//
// Main thread, as CScroller.

#include "BandReader.h"
#include "CScroller.h"

class WebScroller : public CScroller, public BandReader {
public:
    explicit WebScroller(SDL_Surface* screen);

    // The four band levels the analyser left last: what the sprites show after
    // an update() that used them.
    void bands(float out[BANDS]) const override;
    // Lets the post-mix effect leave a new set, as a drawn frame does.
    void releaseBands();
};
