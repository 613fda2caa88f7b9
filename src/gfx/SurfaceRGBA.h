#pragma once
// Pixel-layout helpers for the uploads that read a surface's memory as plain
// bytes (GTexture, GPixMap): they tell whether a surface's bytes already are
// red, green, blue (and alpha) in memory order, and make an RGBA copy of any
// other layout that SDL describes (palettised, 16-bit, 4-byte without alpha,
// blue first, colour-keyed).
//
// Pure CPU work on surfaces; any thread, no GL context needed.

#include <SDL.h>

// True when every pixel is three bytes red, green, blue in memory order (no palette).
bool hasRGBBytes(const SDL_Surface* s);

// True when every pixel is four bytes red, green, blue, alpha in memory order
// (no palette, alpha mask set).
bool hasRGBABytes(const SDL_Surface* s);

// A new 32-bit surface holding the colours of `s` as bytes red, green, blue,
// alpha, rows of exactly w * 4 bytes. Palette, masks and colour key are honoured:
// a colour-keyed pixel gets alpha 0, a layout without alpha gets alpha 255, and
// a palette index beyond the palette reads as opaque black. Null when `s` is
// null, has an unknown pixel size or memory runs out. The caller frees the result;
// `s` is left as it was.
SDL_Surface* convertToRGBA32(SDL_Surface* s);
