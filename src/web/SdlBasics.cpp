// SDL 1.2's start-up, error text, ticks and video functions for the browser.
// There is one thread: what SDL runs on threads of its own (the timer, the
// audio device) the web platform runs on the page's main thread (SdlEvents.cpp,
// WebAudioOut). The window is the page's canvas; SDL_SetVideoMode makes its
// WebGL context, through which emscripten's legacy GL emulation draws.

#include "WebPage.h"

#include <SDL.h>
#include <emscripten.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The subsystems started, SDL_Init's flags.
Uint32 g_subsystems = 0;
// SDL's error text: one, as in SDL, for the whole program.
char g_error[512] = "";
// The time of SDL_Init, for SDL_GetTicks.
double g_startMs = 0.0;

// The screen surface: the canvas, drawn only through GL, so without pixels.
SDL_PixelFormat g_screenFormat;
SDL_Surface g_screen;

} // namespace

int SDL_Init(Uint32 flags)
{
    if (g_subsystems == 0)
        g_startMs = emscripten_get_now();
    g_subsystems |= flags & SDL_INIT_EVERYTHING;
    return 0;
}

int SDL_InitSubSystem(Uint32 flags) { return SDL_Init(flags); }

void SDL_QuitSubSystem(Uint32 flags) { g_subsystems &= ~flags; }

Uint32 SDL_WasInit(Uint32 flags)
{
    if (flags == 0)
        flags = SDL_INIT_EVERYTHING;
    return g_subsystems & flags;
}

void SDL_Quit() { g_subsystems = 0; }

void SDL_SetError(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(g_error, sizeof g_error, fmt, args);
    va_end(args);
}

char* SDL_GetError() { return g_error; }

void SDL_ClearError() { g_error[0] = '\0'; }

void SDL_Error(SDL_errorcode code)
{
    switch (code) {
    case SDL_ENOMEM:
        SDL_SetError("Out of memory");
        break;
    case SDL_EFREAD:
        SDL_SetError("Error reading from datastream");
        break;
    case SDL_EFWRITE:
        SDL_SetError("Error writing to datastream");
        break;
    case SDL_EFSEEK:
        SDL_SetError("Error seeking in datastream");
        break;
    default:
        SDL_SetError("Unknown SDL error");
        break;
    }
}

Uint32 SDL_GetTicks() { return static_cast<Uint32>(emscripten_get_now() - g_startMs); }

// Waits without blocking the page: the program sleeps (ASYNCIFY) while the
// browser runs.
void SDL_Delay(Uint32 ms) { emscripten_sleep(ms); }

int SDL_EnableKeyRepeat(int delay, int interval)
{
    (void)delay;
    (void)interval;
    return 0;
}

int SDL_GL_SetAttribute(SDL_GLattr attr, int value)
{
    (void)attr;
    (void)value;
    return 0;
}

SDL_Surface* SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags)
{
    if (!(flags & SDL_OPENGL) || !web_createGLContext(width, height)) {
        SDL_SetError("This browser has no WebGL");
        return NULL;
    }
    std::memset(&g_screenFormat, 0, sizeof g_screenFormat);
    g_screenFormat.BitsPerPixel = static_cast<Uint8>(bpp);
    g_screenFormat.BytesPerPixel = static_cast<Uint8>((bpp + 7) / 8);
    g_screenFormat.Rmask = 0x00FF0000;
    g_screenFormat.Gmask = 0x0000FF00;
    g_screenFormat.Bmask = 0x000000FF;
    g_screenFormat.Rshift = 16;
    g_screenFormat.Gshift = 8;
    g_screenFormat.alpha = 255;
    std::memset(&g_screen, 0, sizeof g_screen);
    g_screen.flags = flags;
    g_screen.format = &g_screenFormat;
    g_screen.w = width;
    g_screen.h = height;
    g_screen.pitch = static_cast<Uint16>(width * g_screenFormat.BytesPerPixel);
    g_screen.clip_rect.w = static_cast<Uint16>(width);
    g_screen.clip_rect.h = static_cast<Uint16>(height);
    g_screen.refcount = 1;
    return &g_screen;
}

SDL_Surface* SDL_GetVideoSurface() { return g_screen.w > 0 ? &g_screen : NULL; }

// The browser shows what was drawn when the program next yields to it.
void SDL_GL_SwapBuffers() { }

void SDL_WM_SetCaption(const char* title, const char* icon)
{
    (void)title;
    (void)icon;
}
