/*
 * Copies out the band levels left last and clears `ready`, so the analyser can leave a new set.
 */
#include "WebScroller.h"

WebScroller::WebScroller(SDL_Surface* screen)
    : CScroller(screen)
{
}

void WebScroller::bands(float out[BANDS]) const
{
    for (int i = 0; i < BANDS; ++i)
        out[i] = levels[i];
}

void WebScroller::releaseBands() { ready.store(false, std::memory_order_release); }
