#pragma once
// The demo's part list, made in one place for the programs that run the whole
// demo: the demo itself and the capture.
//
// Main thread.

#include "CPart.h"

#include <SDL.h>

#include <vector>

// The demo's parts for a screen of `screen`'s size (the window's surface, or a
// surface of the same size that stands for it): the scroller. The caller owns
// the parts (releaseParts()).
std::vector<CPart*> makeDemoParts(SDL_Surface* screen);
