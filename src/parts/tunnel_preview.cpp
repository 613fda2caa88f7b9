// tunnel-preview: shows the tunnel part alone, in the demo's window setup (a
// 1024x768 double-buffered OpenGL window with the 45-degree perspective), one
// frame per 33 ms timer tick, until the part is over, Escape is pressed or the
// window is closed. It reads data/tunnel/ below the working directory and plays
// no music. Exit status 0, or 1 when SDL or the window cannot be started.

#include "CTunnel.h"
#include "Driver.h"
#include "Projection.h"

#include <GL/gl.h>
#include <SDL.h>

#include <cstdio>

namespace {

const int SCREEN_WIDTH = 1024;
const int SCREEN_HEIGHT = 768;
const int SCREEN_BPP = 32;
const Uint32 FRAME_PERIOD_MS = 33;

// Draws frames on timer ticks until the part is over or the user quits.
void runTunnel(CTunnel& tunnel)
{
    for (;;) {
        SDL_Event event;
        if (SDL_WaitEvent(&event) == 0)
            continue;
        switch (event.type) {
        case SDL_QUIT:
            return;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_ESCAPE)
                return;
            break;
        case SDL_USEREVENT:
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glLoadIdentity();
            if (!tunnel.update())
                return;
            SDL_GL_SwapBuffers();
            break;
        default:
            break;
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) < 0) {
        printf("Unable to init SDL: %s\n", SDL_GetError());
        return 1;
    }
    atexit(SDL_Quit);

    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Surface* screen = SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BPP,
                                           SDL_HWSURFACE | SDL_OPENGL | SDL_ASYNCBLIT | SDL_DOUBLEBUF);
    if (!screen) {
        printf("Unable to set 1024x768 video: %s\n", SDL_GetError());
        return 1;
    }
    setPerspectiveProjection(screen->w, screen->h);

    CTunnel* tunnel = new CTunnel(screen);
    tunnel->init();
    SDL_TimerID frameTimer = SDL_AddTimer(FRAME_PERIOD_MS, timerCallback, NULL);
    tunnel->begin();

    runTunnel(*tunnel);

    tunnel->end();
    tunnel->deinit();
    delete tunnel;
    SDL_RemoveTimer(frameTimer);
    return 0;
}
