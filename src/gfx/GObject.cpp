/*
 * Implements the drawable base: both texture upload paths, from a surface or from a file name,
 * first pass acceptSurface(), which takes the surface over and makes the texture name once, then
 * read the pixels through GSurfacePixels and record the texture's alpha kind and whether it is
 * mipmapped. The file-name overloads load with loadTexture(), hand the result to the surface
 * overload and free it if it was not taken. draw() wraps the subclass's render() in the object's
 * transform, polygon mode, colour and texture, restoring the matrix and leaving texturing
 * disabled.
 */
#include "GObject.h"

#include "Check.h"
#include "GSurfacePixels.h"
#include "PictureFile.h"

#include <GL/glu.h>

#include <iostream>

GObject::GObject()
    : position(0.0f, 0.0f, 0.0f)
    , rotation(0.0f, 0.0f, 0.0f)
    , scaling(1.0f, 1.0f, 1.0f)
    , rgba { 0.0f, 0.0f, 0.0f, 0.0f }
    , hasColor(false)
    , surface(nullptr)
    , texId(0)
    , hasTexture(false)
    , textureEnabled(true)
    , wireframe(false)
    , smoothFilter(true)
    , textureAlpha(GSurfacePixels::ALPHA_OPAQUE)
    , mipmapped(false)
{
}

GObject::~GObject()
{
    if (hasTexture && surface)
        SDL_FreeSurface(surface);
}

bool GObject::acceptSurface(SDL_Surface* s)
{
    // Refusing the surface already held keeps the free below from releasing the very surface that
    // would then be stored again.
    if (!s || s == surface)
        return false;
    // A surface without whole bytes per pixel cannot be uploaded; it is not
    // taken over, so the caller still owns it.
    if (!GSurfacePixels::readable(s))
        return false;
    DEMO_CHECK(glGetString(GL_VERSION) != nullptr,
        "a texture upload needs a current GL context: open the window (openDemoWindow()) first");
    // The old surface goes, but texId is kept, so a later upload replaces the contents of the same
    // GL texture object.
    if (surface)
        SDL_FreeSurface(surface);
    surface = s;
    if (texId == 0)
        glGenTextures(1, &texId);
    return true;
}

void GObject::addTexture(SDL_Surface* s, bool smooth)
{
    if (!acceptSurface(s))
        return;
    glBindTexture(GL_TEXTURE_2D, texId);
    SDL_LockSurface(s);
    {
        // The bytes are read in the order the surface's masks give, converted
        // first where OpenGL cannot read them in place.
        GSurfacePixels pixels(s);
        // Nothing is known of a texture whose pixels could not be read.
        textureAlpha = GSurfacePixels::ALPHA_PARTIAL;
        if (pixels.valid()) {
            textureAlpha = pixels.alpha();
            pixels.beginUnpack();
            glTexImage2D(GL_TEXTURE_2D, 0, pixels.internalFormat(), pixels.width(), pixels.height(), 0,
                pixels.format(), GL_UNSIGNED_BYTE, pixels.pixels());
            pixels.endUnpack();
        }
    }
    SDL_UnlockSurface(s);
    // Filters are set after the upload here; setTexParams() binds texId again, so the order of
    // binding does not matter.
    setTexParams(smooth);
    // Cleared so a subclass can tell a single-level texture, whose filters are those
    // setTexParams() chose, from a mipmap chain.
    mipmapped = false;
    hasTexture = true;
}

void GObject::addTexture(const std::string& name, bool smooth)
{
    SDL_Surface* loaded = loadTexture(name);
    addTexture(loaded, smooth);
    // If the surface was taken, `loaded` equals `surface` and stays; if loading failed it is null;
    // only a decoded but unreadable picture is freed. Example: a 1-bit image is refused by
    // acceptSurface() and freed here.
    releaseUnaccepted(loaded);
}

void GObject::addMipMap(SDL_Surface* s, bool smooth)
{
    if (!acceptSurface(s))
        return;
    glBindTexture(GL_TEXTURE_2D, texId);
    setTexParams(smooth);
    SDL_LockSurface(s);
    {
        GSurfacePixels pixels(s);
        textureAlpha = GSurfacePixels::ALPHA_PARTIAL;
        if (pixels.valid()) {
            textureAlpha = pixels.alpha() == GSurfacePixels::ALPHA_OPAQUE ? GSurfacePixels::ALPHA_OPAQUE
                                                                          : GSurfacePixels::ALPHA_PARTIAL;
            pixels.beginUnpack();
            gluBuild2DMipmaps(GL_TEXTURE_2D, pixels.internalFormat(), pixels.width(), pixels.height(),
                pixels.format(), GL_UNSIGNED_BYTE, pixels.pixels());
            pixels.endUnpack();
        }
    }
    SDL_UnlockSurface(s);
    mipmapped = true;
    hasTexture = true;
}

void GObject::addMipMap(const std::string& name, bool smooth)
{
    SDL_Surface* loaded = loadTexture(name);
    addMipMap(loaded, smooth);
    releaseUnaccepted(loaded);
}

void GObject::releaseUnaccepted(SDL_Surface* loaded)
{
    // A picture the object could not take (one without whole bytes per pixel)
    // was loaded here and is freed here.
    if (loaded && loaded != surface)
        SDL_FreeSurface(loaded);
}

void GObject::draw()
{
    glPushMatrix();
    glTranslatef(position.x, position.y, position.z);
    glRotatef(rotation.x, 1.0f, 0.0f, 0.0f);
    glRotatef(rotation.y, 0.0f, 1.0f, 0.0f);
    glRotatef(rotation.z, 0.0f, 0.0f, 1.0f);
    glScalef(scaling.x, scaling.y, scaling.z);
    enableStates();
    // Polygon mode is global GL state and is not restored, so it is set on every draw rather than
    // only when the switch changes.
    glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_LINE : GL_FILL);
    if (hasColor)
        glColor4f(rgba[0], rgba[1], rgba[2], rgba[3]);
    // One flag decides both the enabling and the matching disable after render(), so the two
    // always pair up.
    const bool textured = hasTexture && textureEnabled;
    if (textured) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texId);
    } else {
        // Disabled explicitly so a texture left on by earlier drawing does not show on an
        // untextured object.
        glDisable(GL_TEXTURE_2D);
    }
    render();
    if (textured)
        glDisable(GL_TEXTURE_2D);
    // Client states are cleared before the pop, the reverse of the order in which they were set.
    disableStates();
    glPopMatrix();
}

void GObject::enableStates() { }

void GObject::disableStates() { }

void GObject::setTexParams(bool smooth)
{
    glBindTexture(GL_TEXTURE_2D, texId);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // Remembered so subclasses can tell which filter is in force without asking the GL.
    smoothFilter = smooth;
}

void GObject::enableTexture(bool on) { textureEnabled = on; }

void GObject::enableWireframe(bool on) { wireframe = on; }

void GObject::move(float x, float y, float z) { position = GVector3D(x, y, z); }

void GObject::move(const GVector3D& v) { position = v; }

void GObject::rotate(float x, float y, float z) { rotation = GVector3D(x, y, z); }

void GObject::rotate(const GVector3D& v) { rotation = v; }

void GObject::scale(float x, float y, float z) { scaling = GVector3D(x, y, z); }

void GObject::scale(const GVector3D& v) { scaling = v; }

void GObject::color(float r, float g, float b, float a)
{
    rgba[0] = r;
    rgba[1] = g;
    rgba[2] = b;
    rgba[3] = a;
    hasColor = true;
}

SDL_Surface* GObject::loadTexture(const std::string& name)
{
    if (name.empty() || refuseDirectory(name))
        return nullptr;
    SDL_RWops* stream = SDL_RWFromFile(name.c_str(), "r");
    if (!stream) {
        std::cout << "No such texname: " << name << std::endl;
        return nullptr;
    }
    return decodePicture(stream, name);
}
