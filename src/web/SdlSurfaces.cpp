// SDL 1.2's software surfaces for the browser, in C memory: the demo locks
// them and reads their pixels, its text arrives as palettised colour-keyed
// surfaces, and the scroller blits those onto 32-bit ones. Surfaces are made
// as SDL 1.2 makes them: rows padded to 4 bytes, an 8-bit surface with a
// 256-colour palette, default masks for 24 and 32 bits without masks.

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace {

// shift is the position of the mask's lowest set bit and loss is 8 minus its run of set bits:
// 0x0000F800 gives shift 11 and loss 3, and 0x00FF0000 gives shift 16 and loss 0.
void maskInfo(Uint32 mask, Uint8* shift, Uint8* loss)
{
    *shift = 0;
    *loss = 8;
    // A zero mask would never end the first loop; with loss 8, SDL_MapRGBA's channel >> 8 is 0, so
    // the channel drops out.
    if (mask == 0)
        return;
    Uint32 m = mask;
    while (!(m & 1)) {
        m >>= 1;
        ++*shift;
    }
    while (m & 1) {
        m >>= 1;
        --*loss;
    }
}

SDL_PixelFormat* allocFormat(int bpp, Uint32 r, Uint32 g, Uint32 b, Uint32 a)
{
    SDL_PixelFormat* f = static_cast<SDL_PixelFormat*>(std::calloc(1, sizeof(SDL_PixelFormat)));
    if (!f)
        return NULL;
    f->BitsPerPixel = static_cast<Uint8>(bpp);
    // Bytes per pixel round up: 15 bits take 2 bytes and 24 take 3.
    f->BytesPerPixel = static_cast<Uint8>((bpp + 7) / 8);
    f->alpha = SDL_ALPHA_OPAQUE;
    if (bpp > 8) {
        // Only 24 and 32 bits get default masks; a 16-bit format with no masks keeps all three at
        // zero.
        if (r == 0 && g == 0 && b == 0 && bpp >= 24) {
            r = 0x00FF0000;
            g = 0x0000FF00;
            b = 0x000000FF;
        }
        f->Rmask = r;
        f->Gmask = g;
        f->Bmask = b;
        f->Amask = a;
        maskInfo(r, &f->Rshift, &f->Rloss);
        maskInfo(g, &f->Gshift, &f->Gloss);
        maskInfo(b, &f->Bshift, &f->Bloss);
        maskInfo(a, &f->Ashift, &f->Aloss);
        return f;
    }
    // A palettised format keeps zero masks; its pixels are palette indices, which the palette
    // branches of SDL_MapRGBA and SDL_GetRGBA resolve.
    f->Rloss = f->Gloss = f->Bloss = f->Aloss = 8;
    f->palette = static_cast<SDL_Palette*>(std::calloc(1, sizeof(SDL_Palette)));
    const int colours = 1 << bpp;
    if (f->palette)
        f->palette->colors = static_cast<SDL_Color*>(std::calloc(colours, sizeof(SDL_Color)));
    // Frees whatever part was allocated, so the caller only has to report out of memory.
    if (!f->palette || !f->palette->colors) {
        if (f->palette)
            std::free(f->palette);
        std::free(f);
        return NULL;
    }
    f->palette->ncolors = colours;
    // SDL 1.2 starts a 1-bit palette black and white, the others black.
    if (colours == 2) {
        f->palette->colors[1].r = f->palette->colors[1].g = f->palette->colors[1].b = 0xFF;
    }
    return f;
}

void freeFormat(SDL_PixelFormat* f)
{
    if (!f)
        return;
    if (f->palette) {
        std::free(f->palette->colors);
        std::free(f->palette);
    }
    std::free(f);
}

// Reads bpp bytes lowest first, the order writePixel stores them in, so a value that is written
// and then read comes back unchanged; 4 bytes take the default case.
Uint32 readPixel(const Uint8* p, int bpp)
{
    switch (bpp) {
    case 1:
        return p[0];
    case 2:
        return static_cast<Uint32>(p[0]) | static_cast<Uint32>(p[1]) << 8;
    case 3:
        return static_cast<Uint32>(p[0]) | static_cast<Uint32>(p[1]) << 8 | static_cast<Uint32>(p[2]) << 16;
    default:
        return static_cast<Uint32>(p[0]) | static_cast<Uint32>(p[1]) << 8 | static_cast<Uint32>(p[2]) << 16
            | static_cast<Uint32>(p[3]) << 24;
    }
}

void writePixel(Uint8* p, int bpp, Uint32 v)
{
    for (int k = 0; k < bpp; ++k)
        p[k] = static_cast<Uint8>(v >> (8 * k));
}

// Clips `rect` (null: the whole surface) to the surface's clip rectangle.
bool clip(const SDL_Surface* s, const SDL_Rect* rect, SDL_Rect* out)
{
    // A null rect stands for the whole surface from 0,0. Example: x -5 and w 20 against a clip of
    // 0 to 10 give x0 0 and x1 min(15, 10) = 10, so w is 10. An empty overlap returns false and
    // leaves out untouched.
    int x = rect ? rect->x : 0, y = rect ? rect->y : 0;
    int w = rect ? rect->w : s->w, h = rect ? rect->h : s->h;
    const SDL_Rect& c = s->clip_rect;
    int x0 = x > c.x ? x : c.x, y0 = y > c.y ? y : c.y;
    int x1 = x + w < c.x + c.w ? x + w : c.x + c.w;
    int y1 = y + h < c.y + c.h ? y + h : c.y + c.h;
    if (x1 <= x0 || y1 <= y0)
        return false;
    out->x = static_cast<Sint16>(x0);
    out->y = static_cast<Sint16>(y0);
    out->w = static_cast<Uint16>(x1 - x0);
    out->h = static_cast<Uint16>(y1 - y0);
    return true;
}

} // namespace

SDL_Surface* SDL_CreateRGBSurface(
    Uint32 flags, int width, int height, int depth, Uint32 Rmask, Uint32 Gmask, Uint32 Bmask, Uint32 Amask)
{
    // A zero width or height passes this check and gives a surface whose pixels stay null.
    if (width < 0 || height < 0 || depth < 1 || depth > 32) {
        SDL_SetError("Invalid surface size or depth");
        return NULL;
    }
    SDL_Surface* s = static_cast<SDL_Surface*>(std::calloc(1, sizeof(SDL_Surface)));
    if (!s) {
        SDL_Error(SDL_ENOMEM);
        return NULL;
    }
    s->format = allocFormat(depth, Rmask, Gmask, Bmask, Amask);
    if (!s->format) {
        std::free(s);
        SDL_Error(SDL_ENOMEM);
        return NULL;
    }
    // Only SDL_SRCALPHA survives from the caller's flags, and any alpha mask turns it on.
    s->flags = (flags & SDL_SRCALPHA) | (Amask ? SDL_SRCALPHA : 0);
    s->w = width;
    s->h = height;
    // Rows are padded to 4 bytes: a width of 10 at 3 bytes per pixel is 30 bytes, so the pitch is
    // 32.
    s->pitch = static_cast<Uint16>((width * s->format->BytesPerPixel + 3) & ~3);
    if (width > 0 && height > 0) {
        s->pixels = std::calloc(static_cast<size_t>(s->pitch) * height, 1);
        if (!s->pixels) {
            freeFormat(s->format);
            std::free(s);
            SDL_Error(SDL_ENOMEM);
            return NULL;
        }
    }
    s->clip_rect.w = static_cast<Uint16>(width);
    s->clip_rect.h = static_cast<Uint16>(height);
    // SDL_FreeSurface releases the surface once this count drops to zero.
    s->refcount = 1;
    return s;
}

SDL_Surface* SDL_CreateRGBSurfaceFrom(void* pixels, int width, int height, int depth, int pitch, Uint32 Rmask,
    Uint32 Gmask, Uint32 Bmask, Uint32 Amask)
{
    // Made at 0 by 0 so that no pixel memory is allocated; the caller's buffer is then attached,
    // and SDL_PREALLOC stops SDL_FreeSurface from freeing it, so the caller owns it and must keep
    // it alive.
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 0, 0, depth, Rmask, Gmask, Bmask, Amask);
    if (!s)
        return NULL;
    s->flags |= SDL_PREALLOC;
    s->pixels = pixels;
    s->w = width;
    s->h = height;
    s->pitch = static_cast<Uint16>(pitch);
    s->clip_rect.w = static_cast<Uint16>(width);
    s->clip_rect.h = static_cast<Uint16>(height);
    return s;
}

void SDL_FreeSurface(SDL_Surface* s)
{
    // The video surface is never released here, and only the last reference frees the memory.
    if (!s || s == SDL_GetVideoSurface())
        return;
    if (--s->refcount > 0)
        return;
    if (!(s->flags & SDL_PREALLOC))
        std::free(s->pixels);
    freeFormat(s->format);
    std::free(s);
}

int SDL_LockSurface(SDL_Surface* s)
{
    // Locking only counts the nesting; pixels live in C memory and can be read without it.
    ++s->locked;
    return 0;
}

void SDL_UnlockSurface(SDL_Surface* s)
{
    // Unlocking a surface that is not locked leaves the count at zero.
    if (s->locked > 0)
        --s->locked;
}

int SDL_SetColorKey(SDL_Surface* s, Uint32 flag, Uint32 key)
{
    // SDL_UpperBlit compares the key with raw pixel values, so on a palettised surface it is a
    // palette index; turning the key off resets it to 0.
    if (flag & SDL_SRCCOLORKEY) {
        s->flags |= SDL_SRCCOLORKEY;
        s->format->colorkey = key;
    } else {
        s->flags &= ~SDL_SRCCOLORKEY;
        s->format->colorkey = 0;
    }
    return 0;
}

int SDL_SetAlpha(SDL_Surface* s, Uint32 flag, Uint8 alpha)
{
    // Sets or clears SDL_SRCALPHA, which SDL_UpperBlit checks, and stores the per-surface value in
    // the format.
    if (flag & SDL_SRCALPHA)
        s->flags |= SDL_SRCALPHA;
    else
        s->flags &= ~SDL_SRCALPHA;
    s->format->alpha = alpha;
    return 0;
}

int SDL_SetPalette(SDL_Surface* s, int flags, SDL_Color* colors, int first, int ncolors)
{
    (void)flags;
    SDL_Palette* palette = s->format->palette;
    if (!palette)
        return 0;
    if (first < 0 || first >= palette->ncolors)
        return 0;
    // The count is clamped to the palette's end: with 256 colours, first 250 and 10 colours, 6 are
    // copied and the result is 0; only a full copy returns 1.
    int n = ncolors;
    if (first + n > palette->ncolors)
        n = palette->ncolors - first;
    std::memcpy(&palette->colors[first], colors, n * sizeof(SDL_Color));
    return n == ncolors ? 1 : 0;
}

int SDL_SetColors(SDL_Surface* s, SDL_Color* colors, int first, int ncolors)
{
    return SDL_SetPalette(s, SDL_LOGPAL | SDL_PHYSPAL, colors, first, ncolors);
}

Uint32 SDL_MapRGBA(const SDL_PixelFormat* const f, const Uint8 r, const Uint8 g, const Uint8 b, const Uint8 a)
{
    // Squared RGB distance picks the colour, the lowest index winning ties, and alpha is ignored.
    // On a 1-bit palette, 200,200,200 lies 120000 from black and 9075 from white, so it maps to 1.
    if (f->palette) {
        // The nearest colour of the palette.
        int best = 0;
        unsigned int bestDistance = ~0u;
        for (int i = 0; i < f->palette->ncolors; ++i) {
            const SDL_Color& c = f->palette->colors[i];
            const int dr = c.r - r, dg = c.g - g, db = c.b - b;
            const unsigned int d = static_cast<unsigned int>(dr * dr + dg * dg + db * db);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        return static_cast<Uint32>(best);
    }
    // Each channel loses its low loss bits and moves to its shift; with default 32-bit masks, r
    // 0x12 becomes 0x120000. Alpha is masked by Amask, so a format without alpha gets none.
    return (static_cast<Uint32>(r >> f->Rloss) << f->Rshift)
        | (static_cast<Uint32>(g >> f->Gloss) << f->Gshift)
        | (static_cast<Uint32>(b >> f->Bloss) << f->Bshift)
        | ((static_cast<Uint32>(a >> f->Aloss) << f->Ashift) & f->Amask);
}

Uint32 SDL_MapRGB(const SDL_PixelFormat* const f, const Uint8 r, const Uint8 g, const Uint8 b)
{
    if (f->palette)
        return SDL_MapRGBA(f, r, g, b, SDL_ALPHA_OPAQUE);
    // As SDL 1.2: an opaque pixel has every alpha bit set.
    return SDL_MapRGBA(f, r, g, b, 0) | f->Amask;
}

void SDL_GetRGBA(Uint32 pixel, const SDL_PixelFormat* const f, Uint8* r, Uint8* g, Uint8* b, Uint8* a)
{
    if (f->palette) {
        // An index past the palette's end reads colour 0, and palette colours are always opaque.
        const SDL_Color& c = f->palette->colors[pixel < static_cast<Uint32>(f->palette->ncolors) ? pixel : 0];
        *r = c.r;
        *g = c.g;
        *b = c.b;
        *a = SDL_ALPHA_OPAQUE;
        return;
    }
    // Channels of fewer than 8 bits are widened as SDL 1.2 does: the high bits
    // repeated into the low ones.
    Uint32 v = (pixel & f->Rmask) >> f->Rshift;
    *r = static_cast<Uint8>((v << f->Rloss) + (v >> (8 - (f->Rloss << 1))));
    // Example: a 5-bit red of 0x1F with loss 3 gives (31 << 3) + (31 >> 2) = 248 + 7 = 255, so
    // full intensity stays full.
    v = (pixel & f->Gmask) >> f->Gshift;
    *g = static_cast<Uint8>((v << f->Gloss) + (v >> (8 - (f->Gloss << 1))));
    v = (pixel & f->Bmask) >> f->Bshift;
    *b = static_cast<Uint8>((v << f->Bloss) + (v >> (8 - (f->Bloss << 1))));
    if (f->Amask) {
        v = (pixel & f->Amask) >> f->Ashift;
        *a = static_cast<Uint8>((v << f->Aloss) + (v >> (8 - (f->Aloss << 1))));
    } else {
        *a = SDL_ALPHA_OPAQUE;
    }
}

void SDL_GetRGB(Uint32 pixel, const SDL_PixelFormat* const f, Uint8* r, Uint8* g, Uint8* b)
{
    Uint8 a;
    SDL_GetRGBA(pixel, f, r, g, b, &a);
}

int SDL_FillRect(SDL_Surface* dst, SDL_Rect* rect, Uint32 color)
{
    SDL_Rect area;
    // Writes the raw value's low bpp bytes into the clipped area; an area wholly outside the clip
    // still returns 0.
    if (!clip(dst, rect, &area))
        return 0;
    const int bpp = dst->format->BytesPerPixel;
    for (int y = area.y; y < area.y + area.h; ++y) {
        Uint8* p = static_cast<Uint8*>(dst->pixels) + static_cast<size_t>(y) * dst->pitch + area.x * bpp;
        for (int x = 0; x < area.w; ++x, p += bpp)
            writePixel(p, bpp, color);
    }
    return 0;
}

// The general blit, pixel by pixel: colour-keyed source pixels are skipped; a
// source with SDL_SRCALPHA and an alpha channel is blended over the
// destination, whose alpha stays; every other pixel is copied, mapped to the
// destination's format (opaque where the source has no alpha).
int SDL_UpperBlit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect)
{
    if (!src || !dst) {
        SDL_SetError("SDL_UpperBlit: passed a NULL surface");
        return -1;
    }
    SDL_Rect from;
    if (!clip(src, srcrect, &from)) {
        if (dstrect)
            dstrect->w = dstrect->h = 0;
        return 0;
    }
    // Only dstrect's x and y are read; the size comes from the clipped source rectangle.
    const int dx0 = dstrect ? dstrect->x : 0, dy0 = dstrect ? dstrect->y : 0;
    SDL_Rect want = { static_cast<Sint16>(dx0), static_cast<Sint16>(dy0), from.w, from.h };
    SDL_Rect to;
    if (!clip(dst, &want, &to)) {
        if (dstrect)
            dstrect->w = dstrect->h = 0;
        return 0;
    }
    // When the destination's clip cuts off the left or top, the source start moves by the same
    // amount: dstrect x -3 with from.x 0 gives to.x 0 and sx0 3, so the first three source columns
    // are skipped.
    const int sx0 = from.x + (to.x - dx0), sy0 = from.y + (to.y - dy0);
    const SDL_PixelFormat* sf = src->format;
    const SDL_PixelFormat* df = dst->format;
    const int sbpp = sf->BytesPerPixel, dbpp = df->BytesPerPixel;
    const bool keyed = (src->flags & SDL_SRCCOLORKEY) != 0;
    // Blending needs both the flag and an alpha channel; otherwise source alpha is copied or made
    // opaque.
    const bool blend = (src->flags & SDL_SRCALPHA) != 0 && sf->Amask != 0;
    for (int y = 0; y < to.h; ++y) {
        const Uint8* s
            = static_cast<const Uint8*>(src->pixels) + static_cast<size_t>(sy0 + y) * src->pitch + sx0 * sbpp;
        Uint8* d
            = static_cast<Uint8*>(dst->pixels) + static_cast<size_t>(to.y + y) * dst->pitch + to.x * dbpp;
        for (int x = 0; x < to.w; ++x, s += sbpp, d += dbpp) {
            const Uint32 v = readPixel(s, sbpp);
            if (keyed && v == sf->colorkey)
                continue;
            Uint8 r, g, b, a;
            SDL_GetRGBA(v, sf, &r, &g, &b, &a);
            if (blend) {
                Uint8 dr, dg, db, da;
                SDL_GetRGBA(readPixel(d, dbpp), df, &dr, &dg, &db, &da);
                // Adds (source - destination) * a / 256, so a of 255 falls one step short: r 255
                // over dr 0 gives 254.
                r = static_cast<Uint8>(dr + (((r - dr) * a) >> 8));
                g = static_cast<Uint8>(dg + (((g - dg) * a) >> 8));
                b = static_cast<Uint8>(db + (((b - db) * a) >> 8));
                // The destination keeps its own alpha; only its colour moves toward the source.
                writePixel(d, dbpp, SDL_MapRGBA(df, r, g, b, da));
            } else if (sf->Amask) {
                writePixel(d, dbpp, SDL_MapRGBA(df, r, g, b, a));
            } else {
                writePixel(d, dbpp, SDL_MapRGB(df, r, g, b));
            }
        }
    }
    // dstrect is written back as the clipped destination area, and its w and h are zeroed when
    // nothing is drawn.
    if (dstrect)
        *dstrect = to;
    return 0;
}

int SDL_LowerBlit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect)
{
    // Shares SDL_UpperBlit's clipping and per-pixel path; there is no separate unclipped blit.
    return SDL_UpperBlit(src, srcrect, dst, dstrect);
}
