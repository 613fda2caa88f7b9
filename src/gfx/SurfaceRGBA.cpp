/*
 * Classifies a surface's byte layout and copies any 1- to 4-byte layout into R, G, B, A bytes.
 * Layouts are classified by comparing the format's masks with masks chosen per byte order, so the
 * same mask values mean the same memory order on both kinds of host. The conversion reads each
 * pixel as an integer value and resolves it through the palette or SDL's mask decoding. It then
 * writes four bytes per pixel into a new surface made with the RGBA masks.
 */
#include "SurfaceRGBA.h"

#include <cstring>

namespace {

// Channel masks that put the bytes of a pixel in the order R, G, B, A in memory.
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
const Uint32 RGB_RMASK = 0xff0000, RGB_GMASK = 0x00ff00, RGB_BMASK = 0x0000ff;
// On a big-endian host, the most significant byte comes first in memory, so red sits in the top
// byte.
const Uint32 RGBA_RMASK = 0xff000000, RGBA_GMASK = 0x00ff0000, RGBA_BMASK = 0x0000ff00, RGBA_AMASK = 0x000000ff;
#else
// On a little-endian host, the least significant byte comes first in memory, so red sits in the
// low byte.
const Uint32 RGB_RMASK = 0x0000ff, RGB_GMASK = 0x00ff00, RGB_BMASK = 0xff0000;
const Uint32 RGBA_RMASK = 0x000000ff, RGBA_GMASK = 0x0000ff00, RGBA_BMASK = 0x00ff0000, RGBA_AMASK = 0xff000000;
#endif

// Returns the pixel as the integer SDL's masks apply to. memcpy reads 2- and 4-byte pixels without
// requiring aligned addresses. The default branch serves 4, since the caller has already rejected
// other sizes.
Uint32 readPixel(const Uint8* p, int bytesPerPixel)
{
    switch (bytesPerPixel) {
    case 1:
        return *p;
    case 2: {
        Uint16 v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case 3:
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
        return (Uint32(p[0]) << 16) | (Uint32(p[1]) << 8) | p[2];
#else
        // For example, the bytes 10 20 30 give 0x302010 here.
        return p[0] | (Uint32(p[1]) << 8) | (Uint32(p[2]) << 16);
#endif
    default: {
        Uint32 v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

}  // namespace

bool hasRGBBytes(const SDL_Surface* s)
{
    const SDL_PixelFormat* f = s->format;
    return !f->palette && f->BytesPerPixel == 3 && f->Rmask == RGB_RMASK && f->Gmask == RGB_GMASK
        && f->Bmask == RGB_BMASK;
}

bool hasRGBABytes(const SDL_Surface* s)
{
    const SDL_PixelFormat* f = s->format;
    return !f->palette && f->BytesPerPixel == 4 && f->Rmask == RGBA_RMASK && f->Gmask == RGBA_GMASK
        && f->Bmask == RGBA_BMASK && f->Amask == RGBA_AMASK;
}

SDL_Surface* convertToRGBA32(SDL_Surface* s)
{
    if (!s || s->w < 0 || s->h < 0)
        return nullptr;
    const SDL_PixelFormat* f = s->format;
    const int bpp = f->BytesPerPixel;
    // readPixel handles only 1 to 4 bytes per pixel.
    if (bpp < 1 || bpp > 4)
        return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurface(SDL_SWSURFACE, s->w, s->h, 32, RGBA_RMASK, RGBA_GMASK,
                                            RGBA_BMASK, RGBA_AMASK);
    if (!out)
        return nullptr;

    const bool keyed = (s->flags & SDL_SRCCOLORKEY) != 0;
    // Both surfaces stay locked while their pixels are read and written, and they are unlocked in
    // reverse order.
    SDL_LockSurface(s);
    SDL_LockSurface(out);
    for (int y = 0; y < s->h; ++y) {
        // Rows start at pitch steps because a row may be padded. The size_t product keeps large
        // offsets from overflowing int.
        const Uint8* src = static_cast<const Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
        Uint8* dst = static_cast<Uint8*>(out->pixels) + static_cast<size_t>(y) * out->pitch;
        for (int x = 0; x < s->w; ++x, src += bpp, dst += 4) {
            Uint32 value = readPixel(src, bpp);
            // These defaults stand when a palette index is out of range: opaque black.
            Uint8 r = 0, g = 0, b = 0, a = 255;
            if (f->palette) {
                // Look the index up ourselves: SDL does not check it against the palette size.
                if (value < static_cast<Uint32>(f->palette->ncolors)) {
                    const SDL_Color& c = f->palette->colors[value];
                    r = c.r;
                    g = c.g;
                    b = c.b;
                }
            } else {
                SDL_GetRGBA(value, f, &r, &g, &b, &a);
            }
            // The key is compared with the raw value, so for a palettised surface it is matched
            // against the index, not the colour.
            if (keyed && value == f->colorkey)
                a = 0;
            dst[0] = r;
            dst[1] = g;
            dst[2] = b;
            dst[3] = a;
        }
    }
    SDL_UnlockSurface(out);
    SDL_UnlockSurface(s);
    return out;
}
