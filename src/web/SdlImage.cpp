// SDL_image's loader for the browser, through stb_image: a PNG becomes a
// surface as SDL_image makes it, 24-bit RGB or 32-bit RGBA with red in the
// first byte, or an 8-bit surface with a grey palette for a grey picture.
// stb_image expands palettised pictures to RGB(A), which shows the same colours.

#include <SDL.h>
#include <SDL_image.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

#include <cstring>
#include <vector>

namespace {

// The whole stream, from where it stands to its end.
bool readAll(SDL_RWops* src, std::vector<unsigned char>* out)
{
    unsigned char block[16384];
    for (;;) {
        const int n = SDL_RWread(src, block, 1, sizeof block);
        if (n <= 0)
            return true;
        out->insert(out->end(), block, block + n);
    }
}

SDL_Surface* toSurface(const unsigned char* pixels, int w, int h, int channels)
{
    SDL_Surface* s = NULL;
    if (channels == 1) {
        s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 8, 0, 0, 0, 0);
        if (s) {
            for (int i = 0; i < 256; ++i) {
                SDL_Color& c = s->format->palette->colors[i];
                c.r = c.g = c.b = static_cast<Uint8>(i);
            }
        }
    } else if (channels == 3) {
        s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0x0000FF, 0x00FF00, 0xFF0000, 0);
    } else {
        s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
    }
    if (!s)
        return NULL;
    const int bpp = s->format->BytesPerPixel;
    for (int y = 0; y < h; ++y) {
        const unsigned char* from = pixels + static_cast<size_t>(y) * w * channels;
        Uint8* to = static_cast<Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
        if (channels == bpp) {
            std::memcpy(to, from, static_cast<size_t>(w) * bpp);
            continue;
        }
        // Grey with alpha: to RGBA.
        for (int x = 0; x < w; ++x) {
            to[4 * x] = to[4 * x + 1] = to[4 * x + 2] = from[2 * x];
            to[4 * x + 3] = from[2 * x + 1];
        }
    }
    return s;
}

} // namespace

SDL_Surface* IMG_Load_RW(SDL_RWops* src, int freesrc)
{
    if (!src) {
        IMG_SetError("Passed a NULL data source");
        return NULL;
    }
    std::vector<unsigned char> bytes;
    readAll(src, &bytes);
    if (freesrc)
        SDL_RWclose(src);
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels
        = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 0);
    if (!pixels) {
        IMG_SetError("Unsupported image format");
        return NULL;
    }
    SDL_Surface* surface = toSurface(pixels, w, h, channels);
    stbi_image_free(pixels);
    return surface;
}

SDL_Surface* IMG_Load(const char* file) { return IMG_Load_RW(SDL_RWFromFile(file, "rb"), 1); }
