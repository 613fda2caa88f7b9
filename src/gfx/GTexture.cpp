#include "GTexture.h"

#include "Check.h"
#include "GSurfacePixels.h"
#include "PictureFile.h"

#include <iostream>

GTexture::GTexture(const std::string& fileName)
    : fileName(fileName)
    , valid(false)
    , surface(nullptr)
    , textureId(0)
    , widthRatio(0)
    , heightRatio(0)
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
    // Loaded once: a second call would leave the first image and texture behind.
    if (valid || fileName.empty() || refuseDirectory(fileName))
        return;
    SDL_RWops* stream = SDL_RWFromFile(fileName.c_str(), "r");
    if (!stream)
        return;
    std::cout << "Loading " << fileName << std::endl;
    SDL_Surface* image = decodePicture(stream, fileName);
    if (!image)
        return;
    // The texture has a fixed size: a larger image has no place in it and is
    // refused like an undecodable one.
    if (image->w > TEXTURE_SIZE || image->h > TEXTURE_SIZE) {
        SDL_FreeSurface(image);
        return;
    }
    // Pixels that cannot be read as whole bytes are refused likewise.
    if (!GSurfacePixels::readable(image)) {
        SDL_FreeSurface(image);
        return;
    }
    SDL_LockSurface(image);
    // The bytes are read in the order the surface's masks give and the rows as
    // its pitch lays them out, whatever unpack state others left (a pixel map
    // sets the alignment to 1 for good); other layouts (palettised, greyscale,
    // 16-bit, 4 bytes without alpha, colour-keyed) go through an RGBA copy.
    GSurfacePixels pixels(image);
    if (!pixels.valid()) {
        SDL_UnlockSurface(image);
        SDL_FreeSurface(image);
        return;
    }
    surface = image;
    std::cout << "Loaded ok" << std::endl;

    DEMO_CHECK(glGetString(GL_VERSION) != nullptr,
        "GTexture uploads its picture when it is made: open the window (openDemoWindow()) first");
    glGenTextures(1, &textureId);
    glBindTexture(GL_TEXTURE_2D, textureId);
    glTexImage2D(
        GL_TEXTURE_2D, 0, GL_RGBA, TEXTURE_SIZE, TEXTURE_SIZE, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    pixels.beginUnpack();
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pixels.width(), pixels.height(), pixels.format(),
        GL_UNSIGNED_BYTE, pixels.pixels());
    pixels.endUnpack();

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
