/*
 * Keeps one SDL window per test program and reads back what it draws. window() starts SDL on first
 * use, registers closeWindow for exit and caches the surface in g_window. useOwnDisplay() must run
 * before that: it starts a PrivateDisplay and points DISPLAY at it. pixel(), pixelIs() and
 * screenshot() read the GL read buffer, while shownPixel() asks the X server what is on screen.
 * The surface helpers build SDL surfaces in fixed layouts from RGBA byte arrays.
 */
#include "GLWindow.h"
#include "DemoGL.h"
#include "Process.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdlib>
#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

// Xlib last: its macros (None, Bool, Status) must not reach the other headers.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace testgl {

namespace {
// Set by the first successful window(). A non-null value both caches the window and tells
// useOwnDisplay() that it is too late to switch servers.
SDL_Surface* g_window = nullptr;
// Owned here: made by useOwnDisplay() and deleted by stopDisplay(), which atexit runs at program
// end.
PrivateDisplay* g_display = nullptr;

void stopDisplay()
{
    delete g_display;
    g_display = nullptr;
}

void closeWindow()
{
#if defined(__SANITIZE_ADDRESS__)
    // Check for leaks now, while the GL driver and its threads are still in
    // place. The check at process exit would come after SDL_Quit has torn them
    // down: it then finds the driver's own allocations without a module to name
    // them, and a thread that is still ending can crash its thread walk.
    __lsan_do_leak_check();
#endif
    SDL_Quit();
}
} // namespace

bool useOwnDisplay()
{
    if (g_window) {
        ADD_FAILURE() << "useOwnDisplay() after the window was opened";
        return false;
    }
    // Repeated calls are harmless: the server started by the first call stays in use.
    if (g_display)
        return true;
    g_display = new PrivateDisplay();
    // An empty name means Xvfb never reported a display number within the PrivateDisplay
    // constructor's wait.
    if (g_display->name().empty()) {
        ADD_FAILURE() << "Xvfb did not start";
        stopDisplay();
        return false;
    }
    // Registered before the window's closeWindow(), so it runs after it.
    atexit(stopDisplay);
    // Overwrites DISPLAY for this whole process, so SDL's X11 driver connects to the private
    // server when window() opens the window, and processes started later inherit it.
    setenv("DISPLAY", g_display->name().c_str(), 1);
    return true;
}

SDL_Surface* window()
{
    if (g_window)
        return g_window;
    // If SDL_Init fails nothing is cached, so the next call tries again.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) < 0) {
        ADD_FAILURE() << "SDL_Init: " << SDL_GetError();
        return nullptr;
    }
    // Registered right after SDL_Init succeeds, so SDL_Quit runs at exit even when the window
    // itself fails to open.
    atexit(closeWindow);
    g_window = openDemoWindow();
    if (!g_window)
        ADD_FAILURE() << "SDL_SetVideoMode: " << SDL_GetError();
    return g_window;
}

void pixelProjection()
{
    SDL_Surface* screen = window();
    if (!screen)
        return;
    setPixelProjection(screen->w, screen->h);
    // This GL state is set again on every call, so each test starts from the same state whatever
    // an earlier test left enabled.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glColor4f(1, 1, 1, 1);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

Rgba pixel(int x, int y)
{
    // If the read fails, every channel stays zero.
    unsigned char p[4] = { 0, 0, 0, 0 };
    // Without a window the height falls back to 768. GL counts rows from the bottom, so with
    // height 768, y = 0 reads row 767.
    int height = g_window ? g_window->h : 768;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Rgba { p[0], p[1], p[2], p[3] };
}

Rgba shownPixel(int x, int y)
{
    Rgba result { 0, 0, 0, 0 };
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Without window-manager info there is no X window to read, and the result stays (0, 0, 0, 0).
    if (SDL_GetWMInfo(&info) <= 0)
        return result;
    // glFinish makes the GL commands, the last swap included, complete. XSync then waits until the
    // server has handled every earlier request, so the image read is current.
    glFinish();
    // SDL's lock keeps its own use of the shared X connection from interleaving with these Xlib
    // calls; the unlock is reached whether or not an image came back.
    info.info.x11.lock_func();
    Display* display = info.info.x11.display;
    XSync(display, False);
    XImage* image = XGetImage(display, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image) {
        unsigned long value = XGetPixel(image, 0, 0);
        // Each channel is masked, then shifted down by its mask's count of trailing zero bits:
        // with red_mask 0xff0000 and value 0x336699, red is 0x33.
        result.r = static_cast<int>((value & image->red_mask) >> __builtin_ctzl(image->red_mask));
        result.g = static_cast<int>((value & image->green_mask) >> __builtin_ctzl(image->green_mask));
        result.b = static_cast<int>((value & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
        // An X image carries no alpha, so the pixel is reported opaque.
        result.a = 255;
        XDestroyImage(image);
    }
    info.info.x11.unlock_func();
    return result;
}

bool near(const Rgba& got, const Rgba& want, int tolerance)
{
    return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance
        && std::abs(got.b - want.b) <= tolerance;
}

std::string describe(const Rgba& c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

::testing::AssertionResult pixelIs(int x, int y, const Rgba& want, int tolerance)
{
    Rgba got = pixel(x, y);
    if (near(got, want, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << "pixel (" << x << ", " << y << ") is " << describe(got) << ", want " << describe(want);
}

bool screenshot(const char* path)
{
    if (!g_window)
        return false;
    int w = g_window->w, h = g_window->h;
    // Rows are tightly packed because of the alignment set below. At width 1023 a row is 3069
    // bytes; the default alignment of 4 would pad it to 3072 and overrun this buffer.
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // glReadPixels fills rows from the bottom of the window up, so the PNG is written flipped to
    // put the top row first. This stb setting is global and stays on.
    stbi_flip_vertically_on_write(1);
    return stbi_write_png(path, w, h, 3, pixels.data(), w * 3) != 0;
}

unsigned int glError()
{
    // GL keeps error flags until they are read, possibly several at once. The loop reads until
    // GL_NO_ERROR, so the next call sees only new errors; with no error this returns GL_NO_ERROR.
    unsigned int first = glGetError();
    while (glGetError() != GL_NO_ERROR) { }
    return first;
}

SDL_Surface* makeSurface(Layout layout, int w, int h, const std::vector<unsigned char>& rgba)
{
    SDL_Surface* s = nullptr;
    switch (layout) {
    case Layout::RGB24:
        // Red comes from the lowest byte of each pixel value, green and blue from the bytes above
        // it.
        s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0x0000ff, 0x00ff00, 0xff0000, 0);
        break;
    case Layout::RGBA32:
        s = SDL_CreateRGBSurface(
            SDL_SWSURFACE | SDL_SRCALPHA, w, h, 32, 0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000);
        break;
    // BGRA32 puts blue in the lowest byte and red in the third.
    case Layout::BGRA32:
        s = SDL_CreateRGBSurface(
            SDL_SWSURFACE | SDL_SRCALPHA, w, h, 32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000);
        break;
    case Layout::XRGB32:
        s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0);
        break;
    case Layout::RGB565:
        // Five bits of red, six of green and five of blue in one 16-bit value.
        s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xf800, 0x07e0, 0x001f, 0);
        break;
    case Layout::Palette8: {
        s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 8, 0, 0, 0, 0);
        if (!s)
            return nullptr;
        // One palette entry per distinct colour of the picture.
        SDL_Color colors[256];
        int used = 0;
        SDL_LockSurface(s);
        // Builds the palette on the fly. Each pixel's colour is searched among the entries so far
        // and appended when new, so entries appear in order of first use, and the pixel stores its
        // entry's index.
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const unsigned char* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
                int index = 0;
                while (index < used
                    && !(colors[index].r == p[0] && colors[index].g == p[1] && colors[index].b == p[2]))
                    ++index;
                if (index == used && used < 256) {
                    colors[used].r = p[0];
                    colors[used].g = p[1];
                    colors[used].b = p[2];
                    colors[used].unused = 0;
                    ++used;
                }
                // An 8-bit pixel is one byte, so its offset is the row times pitch plus x; pitch
                // may exceed w.
                static_cast<Uint8*>(s->pixels)[y * s->pitch + x] = static_cast<Uint8>(index);
            }
        }
        SDL_UnlockSurface(s);
        // The palette is set after unlocking and covers only the entries used.
        SDL_SetColors(s, colors, 0, used);
        return s;
    }
    }
    // Every masked layout ends here. fillSurface hands a null surface from a failed create
    // straight back.
    return fillSurface(s, rgba);
}

SDL_Surface* fillSurface(SDL_Surface* s, const std::vector<unsigned char>& rgba)
{
    if (!s)
        return nullptr;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            const unsigned char* p = &rgba[(static_cast<size_t>(y) * s->w + x) * 4];
            // SDL_MapRGBA packs the four channels into a pixel value laid out by this surface's
            // masks.
            Uint32 value = SDL_MapRGBA(s->format, p[0], p[1], p[2], p[3]);
            // memcpy writes only BytesPerPixel bytes of that value, so 2- and 3-byte pixels at any
            // address are written without a wider store.
            Uint8* dst = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
            std::memcpy(dst, &value, s->format->BytesPerPixel);
        }
    }
    SDL_UnlockSurface(s);
    return s;
}

SDL_Surface* borrowedSurface(
    int w, int h, int depth, int pitch, Uint32 rmask, Uint32 gmask, Uint32 bmask, Uint32 amask)
{
    // One static 4 KiB block, made on the first call and shared by every borrowed surface.
    static std::vector<Uint8> memory(4096);
    // Checked before SDL sees the memory: pitch 64 with h 65 needs 4160 bytes and is refused.
    if (static_cast<size_t>(pitch) * h > memory.size()) {
        ADD_FAILURE() << "borrowedSurface: " << pitch << " x " << h << " bytes do not fit in "
                      << memory.size();
        return nullptr;
    }
    return SDL_CreateRGBSurfaceFrom(memory.data(), w, h, depth, pitch, rmask, gmask, bmask, amask);
}

} // namespace testgl
