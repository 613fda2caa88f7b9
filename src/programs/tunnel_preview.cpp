// tunnel-preview: shows the tunnel part alone, in the demo's window and frame
// loop, one frame per 33 ms timer tick, until the part is over, Escape is
// pressed or the window is closed. It reads data/tunnel/ below the working
// directory and plays no music. Exit status 0, or 1 when SDL or the window
// cannot be started or its display goes away.

#include "CTunnel.h"
#include "DemoGL.h"
#include "DisplayLoss.h"
#include "Driver.h"
#include "FrameLoop.h"
#include "WindowHost.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const Uint32 FRAME_PERIOD_MS = 33;

} // namespace

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) < 0) {
        printf("Unable to init SDL: %s\n", SDL_GetError());
        return 1;
    }
    atexit(SDL_Quit);

    SDL_Surface* screen = openDemoWindow();
    if (!screen) {
        printf("Unable to set 1024x768 video: %s\n", SDL_GetError());
        return 1;
    }
    endOnDisplayLoss();

    CTunnel* tunnel = new CTunnel(screen);
    tunnel->init();
    SDL_TimerID frameTimer = SDL_AddTimer(FRAME_PERIOD_MS, timerCallback, NULL);
    tunnel->begin();

    std::vector<CPart*> parts { tunnel };
    WindowHost host;
    // The loop ends a part that is over; a quit leaves that to us, so the
    // tunnel's GL state is undone either way.
    if (runFrameLoop(parts, host) == LoopEnd::Quit)
        tunnel->end();

    tunnel->deinit();
    delete tunnel;
    SDL_RemoveTimer(frameTimer);
    return 0;
}
