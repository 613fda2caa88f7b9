#include "GTexture.h"

#include "SurfaceRGBA.h"

#include <SDL_image.h>

#include <iostream>

namespace {

// The GL unpack alignment that makes glTexSubImage2D step exactly `pitch` bytes
// from one row to the next, or 0 if no alignment does.
GLint alignmentForPitch(int rowBytes, int pitch)
{
    for (GLint alignment = 8; alignment >= 1; alignment /= 2) {
        int stride = (rowBytes + alignment - 1) / alignment * alignment;
        if (stride == pitch)
            return alignment;
    }
    return 0;
}

// Puts the image into a layout that the byte-wise upload reads right: three
// bytes R, G, B or four bytes R, G, B, A, with rows the unpack alignment can
// step. Anything else is converted to RGBA bytes. Returns the surface to keep
// (the same one or its converted copy, the other one freed), or null if the
// image cannot be made uploadable (it is freed then).
SDL_Surface* makeUploadable(SDL_Surface* s)
{
    const int bpp = s->format->BytesPerPixel;
    if ((hasRGBBytes(s) || hasRGBABytes(s)) && alignmentForPitch(s->w * bpp, s->pitch) != 0)
        return s;
    SDL_Surface* converted = convertToRGBA32(s);
    SDL_FreeSurface(s);
    return converted;
}

}  // namespace

GTexture::GTexture(const std::string& fileName)
    : fileName(fileName), valid(false), surface(nullptr), textureId(0), widthRatio(0), heightRatio(0)
{
    load();
}

GTexture::~GTexture()
{
    if (is_valid())
        SDL_FreeSurface(surface);
}

void GTexture::load()
{
    if (fileName.empty())
        return;
    SDL_RWops* stream = SDL_RWFromFile(fileName.c_str(), "r");
    if (!stream)
        return;
    std::cout << "Loading " << fileName << std::endl;
    SDL_Surface* image = IMG_Load_RW(stream, 1);
    if (!image)
        return;
    // The texture has a fixed size: a larger image has no place in it and is
    // refused like an undecodable one.
    if (image->w > TEXTURE_SIZE || image->h > TEXTURE_SIZE) {
        SDL_FreeSurface(image);
        return;
    }
    image = makeUploadable(image);
    if (!image)
        return;
    surface = image;
    std::cout << "Loaded ok" << std::endl;

    glGenTextures(1, &textureId);
    glBindTexture(GL_TEXTURE_2D, textureId);
    SDL_LockSurface(surface);
    const GLenum format = surface->format->BytesPerPixel == 3 ? GL_RGB : GL_RGBA;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, TEXTURE_SIZE, TEXTURE_SIZE, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);

    // Read the rows as the surface lays them out, whatever unpack state others
    // left (a pixel map sets the alignment to 1 for good).
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignmentForPitch(surface->w * surface->format->BytesPerPixel, surface->pitch));
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, surface->w, surface->h, format, GL_UNSIGNED_BYTE, surface->pixels);
    glPopClientAttrib();

    widthRatio = static_cast<float>(surface->w) / static_cast<float>(TEXTURE_SIZE);
    heightRatio = static_cast<float>(surface->h) / static_cast<float>(TEXTURE_SIZE);
    SDL_UnlockSurface(surface);
    valid = true;
}

void GTexture::draw()
{
    if (!valid)
        return;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textureId);
}
