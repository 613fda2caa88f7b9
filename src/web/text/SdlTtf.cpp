// SDL_ttf 2.0's functions for the web build, drawn by FontFace, so that the
// demo's words come out of the browser as they come out of the native SDL_ttf:
// the same 8-bit palettised surfaces with colour key 0, the same sizes and
// pixels. The browser's own SDL_ttf draws with a canvas font instead. These
// definitions take its place; the native demo links the real SDL_ttf.
//
// Only what the demo and its tests call, and the font's metrics and the size
// of a text, with the library's default style. Failures set SDL's error text,
// which TTF_GetError() reads, in SDL_ttf's words. Main thread only.

#include "FontFace.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

struct _TTF_Font {
    std::unique_ptr<FontFace> face;
};

namespace {

// How often TTF_Init() has been called without its TTF_Quit(): the library's
// state, which its C interface keeps outside any object, as SDL_ttf does.
int initCount = 0;

void setError(const std::string& text) { SDL_SetError("%s", text.c_str()); }

// The whole stream, read in pieces; false if reading fails.
bool readAll(SDL_RWops* source, std::vector<unsigned char>& bytes)
{
    const size_t PIECE = 64 * 1024;
    for (;;) {
        const size_t used = bytes.size();
        bytes.resize(used + PIECE);
        const int got = SDL_RWread(source, bytes.data() + used, 1, static_cast<int>(PIECE));
        if (got < 0) {
            bytes.clear();
            return false;
        }
        bytes.resize(used + static_cast<size_t>(got));
        if (got == 0)
            return true;
    }
}

} // namespace

extern "C" {

int TTF_Init(void)
{
    ++initCount;
    return 0;
}

int TTF_WasInit(void) { return initCount; }

void TTF_Quit(void)
{
    if (initCount > 0)
        --initCount;
}

TTF_Font* TTF_OpenFontIndexRW(SDL_RWops* src, int freesrc, int ptsize, long index)
{
    if (!initCount) {
        setError("Library not initialized");
        if (src && freesrc)
            SDL_RWclose(src);
        return nullptr;
    }
    if (!src) {
        setError("Passed a NULL font source");
        return nullptr;
    }
    std::vector<unsigned char> bytes;
    const bool read = readAll(src, bytes);
    if (freesrc)
        SDL_RWclose(src);
    if (!read) {
        setError("Couldn't load font file: cannot read the stream");
        return nullptr;
    }
    std::string error;
    std::unique_ptr<FontFace> face = FontFace::open(std::move(bytes), ptsize, index, error);
    if (!face) {
        setError(error);
        return nullptr;
    }
    TTF_Font* font = new TTF_Font;
    font->face = std::move(face);
    return font;
}

TTF_Font* TTF_OpenFontRW(SDL_RWops* src, int freesrc, int ptsize)
{
    return TTF_OpenFontIndexRW(src, freesrc, ptsize, 0);
}

TTF_Font* TTF_OpenFontIndex(const char* file, int ptsize, long index)
{
    // SDL_RWFromFile() leaves its own error text ("Couldn't open ...").
    SDL_RWops* source = SDL_RWFromFile(file, "rb");
    if (!source)
        return nullptr;
    return TTF_OpenFontIndexRW(source, 1, ptsize, index);
}

TTF_Font* TTF_OpenFont(const char* file, int ptsize) { return TTF_OpenFontIndex(file, ptsize, 0); }

void TTF_CloseFont(TTF_Font* font) { delete font; }

int TTF_FontHeight(const TTF_Font* font) { return font->face->height(); }
int TTF_FontAscent(const TTF_Font* font) { return font->face->ascent(); }
int TTF_FontDescent(const TTF_Font* font) { return font->face->descent(); }
int TTF_FontLineSkip(const TTF_Font* font) { return font->face->lineSkip(); }

int TTF_SizeUTF8(TTF_Font* font, const char* text, int* w, int* h)
{
    if (!initCount) {
        setError("Library not initialized");
        return -1;
    }
    int width = 0;
    int height = 0;
    std::string error;
    if (!font->face->size(text, width, height, error)) {
        setError(error);
        return -1;
    }
    if (w)
        *w = width;
    if (h)
        *h = height;
    return 0;
}

SDL_Surface* TTF_RenderUTF8_Solid(TTF_Font* font, const char* text, SDL_Color fg)
{
    SolidText drawn;
    std::string error;
    // Without the library, SDL_ttf cannot measure the text and says so.
    if (!initCount) {
        setError("Text has zero width");
        return nullptr;
    }
    if (!font->face->renderSolid(text, FontColor { fg.r, fg.g, fg.b }, drawn, error)) {
        setError(error);
        return nullptr;
    }
    SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, drawn.width, drawn.height, 8, 0, 0, 0, 0);
    if (!surface)
        return nullptr;
    SDL_Palette* palette = surface->format->palette;
    if (!palette || palette->ncolors < 2) {
        SDL_FreeSurface(surface);
        setError("Couldn't make a palettised surface");
        return nullptr;
    }
    // Only the colour channels, as SDL_ttf sets them; the rest of the palette
    // stays as the surface was made.
    for (int i = 0; i < 2; ++i) {
        palette->colors[i].r = drawn.palette[i].r;
        palette->colors[i].g = drawn.palette[i].g;
        palette->colors[i].b = drawn.palette[i].b;
    }
    SDL_SetColorKey(surface, SDL_SRCCOLORKEY, 0);
    const size_t rowBytes = static_cast<size_t>(std::min<int>(drawn.pitch, surface->pitch));
    for (int y = 0; y < drawn.height; ++y) {
        std::memcpy(static_cast<Uint8*>(surface->pixels) + static_cast<long>(y) * surface->pitch,
            drawn.pixels.data() + static_cast<size_t>(y) * drawn.pitch, rowBytes);
    }
    return surface;
}

} // extern "C"
