// The demo's entry point. It takes no arguments and reads its assets from data/
// below the working directory.

#include "Driver.h"
#include "CScroller.h"

namespace {

std::vector<CPart*> makeParts(SDL_Surface* screen)
{
    std::vector<CPart*> parts;
    parts.push_back(new CScroller(screen));
    return parts;
}

}  // namespace

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    return runDemo(makeParts);
}
