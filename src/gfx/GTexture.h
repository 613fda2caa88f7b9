#pragma once
// GTexture: a texture that loads itself from an image file when it is made. It
// keeps the decoded image and a 1024 x 1024 RGBA OpenGL texture whose corner
// holds the image, with the fraction of the texture the image covers
// (texture coordinates (0, 0) to (widthRatio, heightRatio) show exactly the image).
//
// Owns the decoded surface once loading succeeded; the GL texture name is never
// deleted. Loading prints "Loading <name>" and "Loaded ok" on standard output;
// a file that opens but does not decode prints decodePicture()'s line instead
// of "Loaded ok".
//
// Main thread only, with the window's GL context current (construction and draw).

#include <SDL.h>
#include <SDL_opengl.h>

#include <string>

class GTexture {
public:
    // Side of the square GL texture; images larger than this are refused.
    static const int TEXTURE_SIZE = 1024;

    // Stores the name and loads the file at once.
    explicit GTexture(const std::string& fileName);
    virtual ~GTexture();

    // Loads the file named at construction; success shows only in is_valid().
    // Does nothing once the texture is valid.
    void load();
    // Enables 2D texturing and binds the texture if it loaded; else does nothing.
    void draw();

    bool is_valid() const { return valid; }
    float getWidthRatio() const { return widthRatio; }
    float getHeightRatio() const { return heightRatio; }
    // The GL texture name; meaningful only when is_valid().
    GLuint getTextureId() const { return textureId; }
    // The decoded image as SDL_image made it; null unless is_valid(). Borrowed.
    const SDL_Surface* getSurface() const { return surface; }

private:
    GTexture(const GTexture&) = delete;
    GTexture& operator=(const GTexture&) = delete;

    std::string fileName;
    bool valid;
    SDL_Surface* surface;
    GLuint textureId;
    float widthRatio;
    float heightRatio;
};
