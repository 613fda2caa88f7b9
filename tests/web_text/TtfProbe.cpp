// ttf_probe FONT CASES: text_probe's output drawn by the real SDL_ttf
// (TTF_RenderUTF8_Solid), in the same format, so that FontFace's output of
// any build can be compared with SDL_ttf's byte for byte.

#include "ProbeCases.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <fstream>

// Exits with 2 on bad usage, and with 1 and one line on standard error when SDL_ttf, the font or
// the cases file cannot be opened. A case that fails to draw is printed and the loop goes on, so
// the exit status stays 0.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: ttf_probe FONT CASES\n");
        return 2;
    }
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "ttf_probe: %s\n", TTF_GetError());
        return 1;
    }
    TTF_Font* font = TTF_OpenFont(argv[1], PROBE_POINT_SIZE);
    if (!font) {
        std::fprintf(stderr, "ttf_probe: %s: %s\n", argv[1], TTF_GetError());
        return 1;
    }
    std::ifstream cases(argv[2]);
    if (!cases) {
        std::fprintf(stderr, "ttf_probe: cannot read %s\n", argv[2]);
        return 1;
    }
    std::printf("font %d %d %d %d\n", TTF_FontAscent(font), TTF_FontDescent(font), TTF_FontHeight(font),
        TTF_FontLineSkip(font));
    ProbeCase probe;
    while (readProbeCase(cases, probe)) {
        // The alpha field is 0, as in TextCases.h's colours, so both probes draw with the same
        // SDL_Color.
        const SDL_Color ink = { probe.red, probe.green, probe.blue, 0 };
        SDL_Surface* text = TTF_RenderUTF8_Solid(font, probe.text.c_str(), ink);
        if (!text) {
            std::printf("%s failed: %s\n", probe.name.c_str(), TTF_GetError());
            continue;
        }
        // A solid render is an 8-bit paletted surface where index 0 holds the background and index
        // 1 the ink; these are the two colours the output format prints.
        const SDL_Color* palette = text->format->palette->colors;
        const std::uint8_t background[3] = { palette[0].r, palette[0].g, palette[0].b };
        const std::uint8_t drawn[3] = { palette[1].r, palette[1].g, palette[1].b };
        // Passing the pitch rather than the width prints the padding bytes at the end of each row,
        // so they are compared too.
        printProbeSurface(probe.name, text->w, text->h, text->pitch,
            static_cast<const std::uint8_t*>(text->pixels), background, drawn);
        SDL_FreeSurface(text);
    }
    TTF_CloseFont(font);
    TTF_Quit();
    return 0;
}
