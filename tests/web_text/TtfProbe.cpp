// ttf_probe FONT CASES: text_probe's output drawn by the real SDL_ttf
// (TTF_RenderUTF8_Solid), in the same format, so that FontFace's output of
// any build can be compared with SDL_ttf's byte for byte.

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const int POINT_SIZE = 30;

std::string fromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

} // namespace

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
    TTF_Font* font = TTF_OpenFont(argv[1], POINT_SIZE);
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
    std::string line;
    while (std::getline(cases, line)) {
        std::istringstream in(line);
        std::string name;
        int r = 0, g = 0, b = 0;
        std::string hex;
        in >> name >> r >> g >> b >> hex;
        const SDL_Color ink = { static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b), 0 };
        SDL_Surface* text = TTF_RenderUTF8_Solid(font, fromHex(hex).c_str(), ink);
        if (!text) {
            std::printf("%s failed: %s\n", name.c_str(), TTF_GetError());
            continue;
        }
        const SDL_Color* palette = text->format->palette->colors;
        std::printf("%s %d %d %d %d,%d,%d %d,%d,%d\n", name.c_str(), text->w, text->h, text->pitch,
            palette[0].r, palette[0].g, palette[0].b, palette[1].r, palette[1].g, palette[1].b);
        for (int y = 0; y < text->h; ++y) {
            const Uint8* row = static_cast<const Uint8*>(text->pixels) + y * text->pitch;
            for (int x = 0; x < text->pitch; ++x)
                std::putchar("0123456789abcdef"[row[x] & 0xf]);
            std::putchar('\n');
        }
        SDL_FreeSurface(text);
    }
    TTF_CloseFont(font);
    TTF_Quit();
    return 0;
}
