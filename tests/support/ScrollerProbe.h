#pragma once
// The scroller as its tests see it: the part, with what no frame shows opened.
// That is the hand-over between the audio thread and update(), the band levels
// (finer than a pixel and replaced between two frames) and the flag that hands
// them over, and the list of word quads (a word drawn twice over itself leaves
// no trace in a frame), and the layout of one pass of words, so that a word
// can be tried against a given font. The tests observe everything else from outside:
// pixels, GL state and the public interface.

#include "CScroller.h"

class ScrollerProbe : public CScroller {
public:
    explicit ScrollerProbe(SDL_Surface* screen)
        : CScroller(screen)
    {
    }
    using CScroller::drawState;
    using CScroller::layoutPass;
    using CScroller::levels;
    using CScroller::mirrorLevels;
    using CScroller::ready;
    using CScroller::scroll;
    using CScroller::words;

    // Hands `bands` over as the effect does.
    void setFreshLevels(const float (&bands)[BANDS])
    {
        for (int i = 0; i < BANDS; ++i) {
            levels[i] = bands[i];
            mirrorLevels[i] = bands[BANDS - 1 - i];
        }
        ready.store(true);
    }
};
