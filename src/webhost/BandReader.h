#pragma once
// BandReader: where the live host reads the band levels a frame's sprites used,
// for the page's statistics. The demo's scroller provides them as the browser
// runs it (WebScroller, with the programs); the web platform, a floor below the
// parts, knows only this interface.
//
// Main thread.

class BandReader {
public:
    virtual ~BandReader() { }

    // The four band levels the sprites show.
    virtual void bands(float out[4]) const = 0;
};
