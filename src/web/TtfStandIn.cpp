// A temporary stand-in for SDL_ttf in the browser, linked only while the web
// text layer (text/) is not in the tree: words come out as blocks, one per
// character, so the demo runs, but not with its font.

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstring>

struct _TTF_Font {
    int size;
};

namespace {
_TTF_Font g_font = { 0 };
}

int TTF_Init() { return 0; }

void TTF_Quit() { }

int TTF_WasInit() { return 1; }

TTF_Font* TTF_OpenFont(const char* file, int ptsize)
{
    SDL_RWops* stream = SDL_RWFromFile(file, "rb");
    if (!stream)
        return NULL;
    SDL_RWclose(stream);
    g_font.size = ptsize;
    return &g_font;
}

void TTF_CloseFont(TTF_Font* font) { (void)font; }

SDL_Surface* TTF_RenderUTF8_Solid(TTF_Font* font, const char* text, SDL_Color fg)
{
    const int advance = font->size * 6 / 10;
    const int height = font->size + 2;
    const int length = static_cast<int>(std::strlen(text));
    SDL_Surface* s
        = SDL_CreateRGBSurface(SDL_SWSURFACE, advance * (length > 0 ? length : 1), height, 8, 0, 0, 0, 0);
    if (!s)
        return NULL;
    s->format->palette->colors[1] = fg;
    SDL_SetColorKey(s, SDL_SRCCOLORKEY, 0);
    for (int i = 0; i < length; ++i) {
        if (text[i] == ' ')
            continue;
        for (int y = 3; y < height - 3; ++y)
            std::memset(static_cast<Uint8*>(s->pixels) + y * s->pitch + i * advance + 1, 1, advance - 2);
    }
    return s;
}
