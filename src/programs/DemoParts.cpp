/*
 * Builds the part list: a single new scroller that the caller releases.
 */
#include "DemoParts.h"

#include "CScroller.h"

std::vector<CPart*> makeDemoParts(SDL_Surface* screen)
{
    std::vector<CPart*> parts;
    parts.push_back(new CScroller(screen));
    return parts;
}
