#pragma once
// GObject: the abstract base of every drawable of the graphics kit. It holds a
// transform (position, rotation in degrees, scale), an optional colour, an
// optional texture with the image surface it was made from, and two switches
// (texturing, wireframe). draw() applies all of that around the subclass's
// render(), so a subclass only emits its geometry in local coordinates and, if
// it needs them, sets and clears its own client states.
//
// Owns: the texture's surface, from the moment addTexture/addMipMap accepts it
// until another surface replaces it or the object is destroyed. The GL texture
// name is made on the first upload, reused by later ones and never deleted.
// Drawables live on the heap, are held by pointer and never copied.
//
// Main thread only. Uploads and draw() need the window's GL context (uploads
// check that one is current); the transform, colour and switch setters do not.

#include "GSurfacePixels.h"
#include "Geometry.h"

#include <GL/gl.h>
#include <SDL.h>

#include <string>

class GObject {
public:
    // Untextured, uncoloured, filled, at the origin, unit scale, texturing on.
    GObject();
    // Frees the surface if the object has a texture.
    virtual ~GObject();

    // Makes `s` the object's texture (one level) and takes the surface over.
    // Nothing happens for a null surface, for the surface already held (not
    // even a filter change), and for a surface whose pixels cannot be read
    // (fewer than 8 bits per pixel), which then stays the caller's. `smooth`
    // chooses linear (true) or nearest-texel (false) filtering.
    virtual void addTexture(SDL_Surface* s, bool smooth);
    // addTexture(loadTexture(name), smooth).
    virtual void addTexture(const std::string& name, bool smooth);
    // Like addTexture, with a full mipmap chain. The filters stay those of
    // setTexParams, which are not mipmap filters.
    virtual void addMipMap(SDL_Surface* s, bool smooth);
    // addMipMap(loadTexture(name), smooth).
    virtual void addMipMap(const std::string& name, bool smooth);
    // Pushes the matrix, applies translation, rotation about x, y, z and scale
    // (so a vertex is scaled first, then turned about z, y, x, then moved),
    // sets polygon mode, colour and texture, calls render(), leaves
    // GL_TEXTURE_2D disabled and pops the matrix.
    virtual void draw();
    // Emits the geometry in the object's local coordinates.
    virtual void render() = 0;
    // Client states around render(); nothing in GObject.
    virtual void enableStates();
    virtual void disableStates();
    // Binds the texture and sets clamp-to-edge wrapping and linear (true) or
    // nearest (false) filters; the texture stays bound.
    virtual void setTexParams(bool smooth);

    // Switches texturing; the texture stays loaded either way.
    void enableTexture(bool on);
    void enableWireframe(bool on);
    // Set (replace) the position, the rotation in degrees and the scale.
    void move(float x, float y, float z);
    void move(const GVector3D& v);
    void rotate(float x, float y, float z);
    void rotate(const GVector3D& v);
    void scale(float x, float y, float z);
    void scale(const GVector3D& v);
    // Sets the colour that draw() applies; nothing clears it again.
    void color(float r, float g, float b, float a);

    // Opens and decodes an image file. Null for an empty name (silently), for
    // a file that cannot be opened (after the line "No such texname: <name>")
    // and for one that does not decode (after the line that decodePicture()
    // prints, naming the file and the reason). The caller owns the result.
    SDL_Surface* loadTexture(const std::string& name);

protected:
    GVector3D position;
    GVector3D rotation;
    GVector3D scaling;
    float rgba[4];
    bool hasColor;
    SDL_Surface* surface;
    GLuint texId;
    bool hasTexture;
    bool textureEnabled;
    bool wireframe;
    bool smoothFilter;
    // What the uploaded texture's alpha channel holds: ALPHA_OPAQUE when every
    // texel is opaque (or there is no texture). A mipmapped texture is never
    // ALPHA_BINARY, since its smaller levels average neighbouring texels.
    GSurfacePixels::Alpha textureAlpha;
    // The texture has a mipmap chain (addMipMap), whose filters a caller may change.
    bool mipmapped;

private:
    // Steps shared by addTexture and addMipMap: refuses what cannot be taken,
    // frees the old surface, takes the new one and makes the texture name.
    // False when nothing is to happen.
    bool acceptSurface(SDL_Surface* s);
    // Frees a surface loaded by a file-name overload that the object did not take.
    void releaseUnaccepted(SDL_Surface* loaded);

    GObject(const GObject&) = delete;
    GObject& operator=(const GObject&) = delete;
};
