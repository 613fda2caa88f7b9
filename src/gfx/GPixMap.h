#pragma once
// GPixMap: a picture put on the screen pixel for pixel, unscaled and
// untransformed, with its top-left corner at a fixed place of the window. The
// picture's pixels are copied once, when it is loaded, into an OpenGL
// pixel-unpack buffer, and each draw() hands that buffer to glDrawPixels, top
// row first, downwards from the corner. The model-view transform has no effect.
//
// Owns the picture's surface (`surface`) and the pixel buffer (whose name it
// keeps in `texId`): loading a second picture releases the first one's surface
// and buffer, and the destructor releases both. A pixel map never sets
// `hasTexture`, so it draws with texturing off.
//
// Main thread only; addTexture(name), addMipMap(name), draw() and destruction
// after a load need the window's GL context.

#include "GObject.h"

#include <string>

class GPixMap : public GObject {
public:
    // Turns the top-down y of setPosition into OpenGL's bottom-up window y.
    static const float WINDOW_HEIGHT;

    // No picture; top-left corner at the window's top-left corner.
    GPixMap();
    // Releases the picture's surface and the pixel buffer.
    ~GPixMap() override;

    // The picture's top-left corner, in pixels from the window's left and top edges.
    void setPosition(float x, float y);

    // The inherited texture operations stay available (they upload a texture,
    // which a pixel map does not draw).
    using GObject::addMipMap;
    using GObject::addTexture;

    // Loads the picture and copies its pixels into a new pixel buffer, as three
    // bytes red, green, blue per pixel (a picture without alpha) or four bytes
    // with alpha, in rows without padding; other layouts (palettised, 16-bit,
    // blue first, four bytes without alpha, colour-keyed) are converted to RGBA
    // first. Sets the GL unpack alignment to 1, which stays. A picture that does
    // not load leaves the pixel map as it was ("No such texname: " for a file
    // that cannot be opened).
    virtual void addTexture(const std::string& name);
    // addTexture(name): pixel maps have no mipmaps.
    virtual void addMipMap(const std::string& name);

    // Draws the pixels at the window position (nothing without a picture);
    // leaves the pixel zoom at (1, -1).
    void render() override;

    float getWindowX() const { return windowX; }
    float getWindowY() const { return windowY; }
    // The pixel buffer's name; 0 before the first picture.
    GLuint getBufferId() const { return texId; }
    // The picture as kept for drawing; null before the first picture. Borrowed.
    const SDL_Surface* getSurface() const { return surface; }

private:
    float windowX;
    float windowY;
};
