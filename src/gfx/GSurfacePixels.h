#pragma once
// GSurfacePixels: the pixel memory of an SDL surface as OpenGL is to read it
// for a texture upload, so that the texture shows the colours the picture holds.
//
// Surfaces whose bytes already are red, green, blue (and alpha) in one of the
// orders OpenGL reads (GL_RGB, GL_BGR, GL_RGBA, GL_BGRA) are read in place,
// rows and padding included: no copy. Every other layout (palettised, greyscale
// with its palette, 16-bit, 4 bytes without an alpha mask, colour-keyed, other
// channel orders, rows no unpack state can describe) is converted into a
// temporary tightly packed 32-bit RGBA copy, which this object owns and frees;
// a colour-keyed pixel becomes fully transparent there. Built with
// GFX_PACKED_RGBA_UPLOADS (the browser's build: WebGL 1 has no row length and
// no BGR(A)), only tightly packed RGB and RGBA rows are read in place, and
// beginUnpack() sets the alignment alone.
//
// The surface stays the caller's. It must be locked (SDL_LockSurface) and alive
// for as long as this object lives. Main thread only. The constructor needs no
// GL context; beginUnpack()/endUnpack() do.

#include <GL/gl.h>
#include <SDL.h>

#include <cstddef>
#include <vector>

class GSurfacePixels {
public:
    // What the alpha channel of a picture holds: nothing (or 255 everywhere),
    // only 0 and 255, or values in between.
    enum Alpha { ALPHA_OPAQUE, ALPHA_BINARY, ALPHA_PARTIAL };

    explicit GSurfacePixels(SDL_Surface* surface);
    // Restores the unpack state if beginUnpack() was not matched, frees the copy.
    ~GSurfacePixels();

    // False for a null surface, a layout that cannot be read (fewer than 8 bits
    // per pixel, rows shorter than their pixels) or a copy that could not be
    // made: nothing is to be uploaded then.
    bool valid() const { return ok; }
    // True when pixels() points into a converted copy, not into the surface.
    bool converted() const { return copy != nullptr; }

    // GL_RGB or GL_RGBA: the texture keeps an alpha channel only when the
    // picture has one (an alpha mask or a colour key).
    GLint internalFormat() const { return internal; }
    // GL_RGB, GL_BGR, GL_RGBA or GL_BGRA, with type GL_UNSIGNED_BYTE.
    GLenum format() const { return pixelFormat; }
    GLsizei width() const { return w; }
    GLsizei height() const { return h; }
    const void* pixels() const { return data; }
    // Reads every pixel's alpha (of a texture with an alpha channel); needs no
    // GL context. ALPHA_OPAQUE for an invalid surface.
    Alpha alpha() const;

    // A rectangle of texels: columns left to right - 1, rows top to bottom - 1,
    // row 0 being the first row in memory.
    struct TexelRect {
        int left;
        int top;
        int right;
        int bottom;
    };
    // Covers the fully opaque texels (alpha 255) of a texture with an alpha
    // channel exactly, with rectangles that do not overlap: each row's runs of
    // such texels, a run extended downwards over the rows below that have the
    // same run. True with the rectangles in `out` (row by row, top first);
    // false, with `out` emptied, for an invalid surface, one without an alpha
    // channel, or when more than `limit` rectangles would be needed. Needs no
    // GL context.
    bool opaqueRects(std::vector<TexelRect>* out, size_t limit) const;

    // Sets the unpack state that describes these rows (row length, alignment,
    // no skipped rows or pixels, no byte swapping, no unpack buffer bound) and
    // keeps the state it found, which endUnpack() puts back.
    void beginUnpack();
    void endUnpack();

    // A new tightly packed 32-bit surface (pitch = 4 * width) whose bytes are
    // red, green, blue, alpha in memory order, holding the colours of `surface`
    // (which must be locked); alpha is 255 where the picture has none and 0 on
    // colour-keyed pixels. Null if the layout cannot be read or memory runs
    // out. The caller owns the result.
    static SDL_Surface* convertToRGBA(const SDL_Surface* surface);

    // True when the surface's pixels can be read at all: whole bytes per pixel
    // (8 to 32 bits) and rows that hold their pixels. Needs no lock.
    static bool readable(const SDL_Surface* surface);

private:
    GSurfacePixels(const GSurfacePixels&) = delete;
    GSurfacePixels& operator=(const GSurfacePixels&) = delete;

    bool ok;
    SDL_Surface* copy;
    const void* data;
    GLsizei w;
    GLsizei h;
    GLint internal;
    GLenum pixelFormat;
    GLint rowLength;
    GLint alignment;
    // Bytes from one row of pixels() to the next.
    size_t rowBytes;

    // Unpack state found by beginUnpack().
    bool unpackSaved;
    GLint savedRowLength;
    GLint savedAlignment;
    GLint savedSkipRows;
    GLint savedSkipPixels;
    GLint savedSwapBytes;
    GLint savedUnpackBuffer;
};
