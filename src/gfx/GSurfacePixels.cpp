#define GL_GLEXT_PROTOTYPES 1
#include "GSurfacePixels.h"

#include <GL/glext.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace {

// Where the GL has neither a row length for unpacking nor the BGR(A) formats
// (WebGL 1, the browser's build), every picture but tightly packed RGB(A) rows
// takes the tightly packed RGBA copy.
#ifdef GFX_PACKED_RGBA_UPLOADS
const bool PACKED_RGBA_ONLY = true;
#else
const bool PACKED_RGBA_ONLY = false;
#endif

// Position in memory of the byte that `mask` selects in a pixel of
// `bytesPerPixel` bytes, or -1 if the mask is not one whole byte.
int byteOf(Uint32 mask, int bytesPerPixel)
{
    for (int k = 0; k < bytesPerPixel; ++k) {
        if (mask == (0xffu << (8 * k)))
            return SDL_BYTEORDER == SDL_LIL_ENDIAN ? k : bytesPerPixel - 1 - k;
    }
    return -1;
}

// The pixel value at `p` as SDL stores it for the given pixel size.
Uint32 readPixel(const Uint8* p, int bytesPerPixel)
{
    switch (bytesPerPixel) {
    case 1:
        return p[0];
    case 2: {
        Uint16 v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case 3:
        if (SDL_BYTEORDER == SDL_LIL_ENDIAN)
            return static_cast<Uint32>(p[0]) | static_cast<Uint32>(p[1]) << 8
                | static_cast<Uint32>(p[2]) << 16;
        return static_cast<Uint32>(p[0]) << 16 | static_cast<Uint32>(p[1]) << 8 | static_cast<Uint32>(p[2]);
    default: {
        Uint32 v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    }
}

// The channel that `mask` selects, scaled to 0..255 (a 5-bit 31 becomes 255).
Uint8 expandChannel(Uint32 value, Uint32 mask)
{
    if (mask == 0)
        return 0;
    int shift = __builtin_ctz(mask);
    uint64_t max = mask >> shift;
    uint64_t bits = (value & mask) >> shift;
    return static_cast<Uint8>((bits * 255 + max / 2) / max);
}

uint64_t roundUp(uint64_t n, uint64_t multiple) { return (n + multiple - 1) / multiple * multiple; }

} // namespace

bool GSurfacePixels::readable(const SDL_Surface* s)
{
    if (!s || !s->format)
        return false;
    const SDL_PixelFormat* f = s->format;
    if (f->BytesPerPixel < 1 || f->BytesPerPixel > 4 || f->BitsPerPixel < 8)
        return false;
    if (s->w < 0 || s->h < 0)
        return false;
    if (s->w == 0 || s->h == 0)
        return true;
    return static_cast<int64_t>(s->pitch) >= static_cast<int64_t>(s->w) * f->BytesPerPixel;
}

GSurfacePixels::GSurfacePixels(SDL_Surface* surface)
    : ok(false)
    , copy(nullptr)
    , data(nullptr)
    , w(0)
    , h(0)
    , internal(GL_RGBA)
    , pixelFormat(GL_RGBA)
    , rowLength(0)
    , alignment(4)
    , rowBytes(0)
    , unpackSaved(false)
    , savedRowLength(0)
    , savedAlignment(4)
    , savedSkipRows(0)
    , savedSkipPixels(0)
    , savedSwapBytes(0)
    , savedUnpackBuffer(0)
{
    // The pixels are there only while the surface is locked.
    if (!readable(surface) || (surface->w > 0 && surface->h > 0 && !surface->pixels))
        return;
    const SDL_PixelFormat* f = surface->format;
    const int bpp = f->BytesPerPixel;
    w = surface->w;
    h = surface->h;

    // Layouts OpenGL reads in place: whole-byte channels in RGB(A) or BGR(A)
    // order, no palette, no colour key.
    bool direct = false;
    if (!f->palette && !(surface->flags & SDL_SRCCOLORKEY) && f->BitsPerPixel == 8 * bpp) {
        int r = byteOf(f->Rmask, bpp), g = byteOf(f->Gmask, bpp), b = byteOf(f->Bmask, bpp);
        if (bpp == 3 && f->Amask == 0 && g == 1) {
            if (r == 0 && b == 2) {
                direct = true;
                internal = GL_RGB;
                pixelFormat = GL_RGB;
            } else if (r == 2 && b == 0) {
                direct = true;
                internal = GL_RGB;
                pixelFormat = GL_BGR;
            }
        } else if (bpp == 4 && f->Amask != 0 && byteOf(f->Amask, bpp) == 3 && g == 1) {
            if (r == 0 && b == 2) {
                direct = true;
                pixelFormat = GL_RGBA;
            } else if (r == 2 && b == 0) {
                direct = true;
                pixelFormat = GL_BGRA;
            }
        }
    }

    if (direct && w > 0 && h > 0) {
        // Describe SDL's row stride to OpenGL: first as tight rows rounded up
        // to an alignment, else as a row length in pixels.
        const uint64_t tight = static_cast<uint64_t>(w) * bpp;
        const uint64_t pitch = static_cast<uint64_t>(surface->pitch);
        bool described = false;
        for (GLint a : { 4, 8, 2, 1 }) {
            if (roundUp(tight, a) == pitch) {
                rowLength = 0;
                alignment = a;
                described = true;
                break;
            }
        }
        if (!described && pitch % bpp == 0) {
            rowLength = static_cast<GLint>(pitch / bpp);
            alignment = 1;
            described = true;
        }
        direct = described;
    }

    if (direct && PACKED_RGBA_ONLY && (rowLength != 0 || pixelFormat == GL_BGR || pixelFormat == GL_BGRA))
        direct = false;

    if (direct) {
        data = surface->pixels;
        rowBytes = static_cast<size_t>(surface->pitch);
        ok = true;
        return;
    }

    copy = convertToRGBA(surface);
    if (!copy)
        return;
    data = copy->pixels;
    rowBytes = static_cast<size_t>(copy->pitch);
    pixelFormat = GL_RGBA;
    // Only a picture with an alpha mask or a colour key has transparency to keep.
    bool keyed = (surface->flags & SDL_SRCCOLORKEY) != 0;
    internal = (keyed || (!f->palette && f->Amask != 0)) ? GL_RGBA : GL_RGB;
    if (copy->pitch == 4 * w) {
        rowLength = 0;
        alignment = 4;
    } else {
        rowLength = copy->pitch / 4;
        alignment = 1;
    }
    ok = true;
}

GSurfacePixels::Alpha GSurfacePixels::alpha() const
{
    // Only GL_RGBA and GL_BGRA keep an alpha channel, always in the fourth byte.
    if (!ok || internal != GL_RGBA || (pixelFormat != GL_RGBA && pixelFormat != GL_BGRA))
        return ALPHA_OPAQUE;
    bool opaque = true;
    for (GLsizei y = 0; y < h; ++y) {
        const unsigned char* row = static_cast<const unsigned char*>(data) + y * rowBytes;
        for (GLsizei x = 0; x < w; ++x) {
            const unsigned char a = row[4 * x + 3];
            if (a != 255) {
                if (a != 0)
                    return ALPHA_PARTIAL;
                opaque = false;
            }
        }
    }
    return opaque ? ALPHA_OPAQUE : ALPHA_BINARY;
}

bool GSurfacePixels::opaqueRects(std::vector<TexelRect>* out, size_t limit) const
{
    out->clear();
    if (!ok || internal != GL_RGBA || (pixelFormat != GL_RGBA && pixelFormat != GL_BGRA))
        return false;
    // Rectangles still open at the row above, by run: a run of the current
    // row that matches one extends it; an open rectangle that no run matches
    // is closed. Both lists stay in order of their left edge.
    std::vector<size_t> open;
    std::vector<size_t> next;
    for (GLsizei y = 0; y < h; ++y) {
        const unsigned char* row = static_cast<const unsigned char*>(data) + y * rowBytes;
        next.clear();
        size_t k = 0; // the first open rectangle not yet passed
        for (GLsizei x = 0; x < w;) {
            if (row[4 * x + 3] != 255) {
                ++x;
                continue;
            }
            const int left = x;
            while (x < w && row[4 * x + 3] == 255)
                ++x;
            while (k < open.size() && (*out)[open[k]].left < left)
                ++k;
            if (k < open.size() && (*out)[open[k]].left == left && (*out)[open[k]].right == x) {
                (*out)[open[k]].bottom = y + 1;
                next.push_back(open[k]);
                ++k;
                continue;
            }
            if (out->size() == limit) {
                out->clear();
                return false;
            }
            out->push_back(TexelRect { left, y, x, y + 1 });
            next.push_back(out->size() - 1);
        }
        open.swap(next);
    }
    return true;
}

GSurfacePixels::~GSurfacePixels()
{
    if (unpackSaved)
        endUnpack();
    if (copy)
        SDL_FreeSurface(copy);
}

void GSurfacePixels::beginUnpack()
{
    if (unpackSaved)
        return;
    if (PACKED_RGBA_ONLY) {
        // Only the alignment describes packed rows.
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &savedAlignment);
        unpackSaved = true;
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        return;
    }
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &savedRowLength);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &savedAlignment);
    glGetIntegerv(GL_UNPACK_SKIP_ROWS, &savedSkipRows);
    glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &savedSkipPixels);
    glGetIntegerv(GL_UNPACK_SWAP_BYTES, &savedSwapBytes);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &savedUnpackBuffer);
    unpackSaved = true;

    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    // With a pixel-unpack buffer bound the pointer would be read as an offset.
    if (savedUnpackBuffer != 0)
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
}

void GSurfacePixels::endUnpack()
{
    if (!unpackSaved)
        return;
    if (PACKED_RGBA_ONLY) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, savedAlignment);
        unpackSaved = false;
        return;
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, savedRowLength);
    glPixelStorei(GL_UNPACK_ALIGNMENT, savedAlignment);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, savedSkipRows);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, savedSkipPixels);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, savedSwapBytes);
    if (savedUnpackBuffer != 0)
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(savedUnpackBuffer));
    unpackSaved = false;
}

SDL_Surface* GSurfacePixels::convertToRGBA(const SDL_Surface* surface)
{
    if (!readable(surface) || (surface->w > 0 && surface->h > 0 && !surface->pixels))
        return nullptr;
    // Masks that put red, green, blue, alpha in this byte order in memory.
    const bool little = SDL_BYTEORDER == SDL_LIL_ENDIAN;
    const Uint32 rmask = little ? 0x000000ffu : 0xff000000u;
    const Uint32 gmask = little ? 0x0000ff00u : 0x00ff0000u;
    const Uint32 bmask = little ? 0x00ff0000u : 0x0000ff00u;
    const Uint32 amask = little ? 0xff000000u : 0x000000ffu;
    SDL_Surface* out
        = SDL_CreateRGBSurface(SDL_SWSURFACE, surface->w, surface->h, 32, rmask, gmask, bmask, amask);
    if (!out)
        return nullptr;
    if (surface->w <= 0 || surface->h <= 0)
        return out;

    const SDL_PixelFormat* f = surface->format;
    const int bpp = f->BytesPerPixel;
    const bool keyed = (surface->flags & SDL_SRCCOLORKEY) != 0;
    const SDL_Palette* palette = f->palette;
    // SDL_CreateRGBSurface gives 32-bit rows of exactly 4 * width bytes here;
    // the loop still steps by the pitch it reports.
    if (SDL_MUSTLOCK(out))
        SDL_LockSurface(out);
    for (int y = 0; y < surface->h; ++y) {
        const Uint8* src
            = static_cast<const Uint8*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
        Uint8* dst = static_cast<Uint8*>(out->pixels) + static_cast<size_t>(y) * out->pitch;
        for (int x = 0; x < surface->w; ++x, src += bpp, dst += 4) {
            Uint32 value = readPixel(src, bpp);
            Uint8 r = 0, g = 0, b = 0, a = 255;
            if (palette) {
                // Greyscale pictures come with a grey palette and masks as well:
                // the palette is what gives the colours.
                if (static_cast<int>(value) < palette->ncolors) {
                    r = palette->colors[value].r;
                    g = palette->colors[value].g;
                    b = palette->colors[value].b;
                }
            } else {
                r = expandChannel(value, f->Rmask);
                g = expandChannel(value, f->Gmask);
                b = expandChannel(value, f->Bmask);
                if (f->Amask)
                    a = expandChannel(value, f->Amask);
            }
            if (keyed && value == f->colorkey)
                a = 0;
            dst[0] = r;
            dst[1] = g;
            dst[2] = b;
            dst[3] = a;
        }
    }
    if (SDL_MUSTLOCK(out))
        SDL_UnlockSurface(out);
    return out;
}
