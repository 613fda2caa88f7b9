#pragma once
// The demo's OpenGL set-up, in one place for every program that draws it: the
// demo, the tunnel preview, the capture, the tests and the benchmarks.
//
// Main thread. The projections need a current GL context; openDemoWindow()
// makes one (SDL's window), the capture makes its own without a window.

#include <SDL.h>

// Opens the demo's 1024x768, 32-bit, double-buffered OpenGL window (SDL video
// must be initialised) and sets the perspective projection below. Returns the
// window's surface (owned by SDL), or null with SDL_GetError() saying why.
SDL_Surface* openDemoWindow();

// The demo's default projection: the viewport over the whole screen, a
// 45-degree perspective (near plane 1, far plane 100, aspect width/height in
// single precision) and an identity model-view matrix, which is left current.
// The driver sets it at start-up, and a part that changes it restores it in
// its end().
void setPerspectiveProjection(int width, int height);

// The pixel projection of the scroller: the viewport over the whole screen,
// origin at the top-left corner, y downwards, one unit per pixel, depth -1..1;
// an identity model-view matrix, which is left current.
void setPixelProjection(int width, int height);
