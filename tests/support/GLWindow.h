#pragma once
// The one window of a GL test program: SDL video (and timer) started and a
// 1024x768 double-buffered OpenGL window opened on first use, with the demo's
// 45-degree perspective projection, kept open until the program exits.
// Needs a display: the tests run under Xvfb.

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include <vector>

namespace testgl {

// The window's surface; opens the window on the first call. Fails the calling
// test (and returns null) if no window can be opened.
SDL_Surface* window();

// Makes the window open on an X server of its own (a PrivateDisplay, ended at
// exit) instead of the one in DISPLAY, which the test programs that CTest runs
// side by side share: there another program's window can cover this one, which
// changes what shownPixel() sees and sends exposure and focus events into SDL's
// queue. For tests that read the window as the X server shows it or count the
// events in the queue. Call it before the first window(); fails the calling
// test (and returns false) if the server does not start.
bool useOwnDisplay();

// Sets a pixel projection like the scroller's: origin at the top left, y down,
// one unit per pixel; model-view identity; depth test off, blending off,
// texturing off; clears colour and depth to black.
void pixelProjection();

// An RGBA pixel of the frame being drawn, at window coordinates (x, y) counted
// from the top-left corner, y downwards. It is read from the current read
// buffer, left as it is: the back buffer of the window's own framebuffer, or
// the colour buffer of the framebuffer object that some SDL 1.2
// implementations (sdl12-compat) draw the window's GL into. Naming GL_BACK
// would fail on the latter. Alpha is 255 where the window has no alpha channel.
struct Rgba {
    int r, g, b, a;
};
Rgba pixel(int x, int y);

// The pixel at (x, y), counted from the top-left corner, as the X server shows
// the window: what the last buffer swap put on screen.
Rgba shownPixel(int x, int y);

// True when every channel of `got` is within `tolerance` of `want` (alpha not compared).
bool near(const Rgba& got, const Rgba& want, int tolerance = 3);

// "(r, g, b)", for failure messages.
std::string describe(const Rgba& c);

// Success when the pixel() at (x, y) is near `want`; the failure
// names the pixel and both colours.
::testing::AssertionResult pixelIs(int x, int y, const Rgba& want, int tolerance = 3);

// Writes the frame being drawn (as pixel() reads it) to a PNG file, for
// looking at a failing case by eye.
bool screenshot(const char* path);

// The current GL error, cleared.
unsigned int glError();

// A surface of w x h pixels in the given layout, filled from `rgba` (w*h
// RGBA quadruples, row by row). Layouts: 24-bit RGB as SDL_image decodes it,
// 32-bit RGBA as decoded, 32-bit BGRA as made for text, 8-bit palettised,
// 16-bit 565, 32-bit without alpha mask. The caller owns the surface.
enum class Layout { RGB24, RGBA32, BGRA32, Palette8, RGB565, XRGB32 };
SDL_Surface* makeSurface(Layout layout, int w, int h, const std::vector<unsigned char>& rgba);

// Writes `rgba` (w*h RGBA quadruples, row by row, for the surface's w x h
// pixels) into `s`, a surface with channel masks (not palettised), each pixel
// as the surface's format maps it. Returns `s`; nothing happens for null.
SDL_Surface* fillSurface(SDL_Surface* s, const std::vector<unsigned char>& rgba);

// A surface of w x h pixels over memory the program keeps (4 KiB, never freed),
// with rows `pitch` bytes apart: for row layouts that SDL's own allocation
// never makes. The surface does not own the memory, and every such surface
// shares it: use one at a time. The caller owns the surface.
SDL_Surface* borrowedSurface(
    int w, int h, int depth, int pitch, Uint32 rmask, Uint32 gmask, Uint32 bmask, Uint32 amask);

} // namespace testgl
