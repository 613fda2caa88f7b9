/*
 * Takes events straight from SDL's queue and shows each frame by swapping the GL buffers.
 */
#include "WindowHost.h"

bool WindowHost::waitEvent(SDL_Event& event) { return SDL_WaitEvent(&event) != 0; }

bool WindowHost::pollEvent(SDL_Event& event) { return SDL_PollEvent(&event) != 0; }

void WindowHost::showFrame() { SDL_GL_SwapBuffers(); }
