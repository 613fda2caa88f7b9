#define GL_GLEXT_PROTOTYPES 1
#include "GPixMap.h"

#include "Check.h"
#include "GSurfacePixels.h"
#include "Screen.h"

#include <cstring>
#include <vector>

const float GPixMap::WINDOW_HEIGHT = static_cast<float>(SCREEN_HEIGHT);

namespace {

// Channel masks that put a pixel's bytes in memory as red, green, blue (and alpha).
const bool LITTLE = SDL_BYTEORDER == SDL_LIL_ENDIAN;
const Uint32 RGB_RED = LITTLE ? 0x0000ffu : 0xff0000u;
const Uint32 RGB_GREEN = 0x00ff00u;
const Uint32 RGB_BLUE = LITTLE ? 0xff0000u : 0x0000ffu;
const Uint32 RGBA_RED = LITTLE ? 0x000000ffu : 0xff000000u;
const Uint32 RGBA_GREEN = LITTLE ? 0x0000ff00u : 0x00ff0000u;
const Uint32 RGBA_BLUE = LITTLE ? 0x00ff0000u : 0x0000ff00u;
const Uint32 RGBA_ALPHA = LITTLE ? 0xff000000u : 0x000000ffu;

// True when glDrawPixels can read the surface's pixels as they lie, with
// GL_RGB (three bytes, no alpha mask) or GL_RGBA (four bytes with alpha).
bool drawableAsIs(const SDL_Surface* s)
{
    const SDL_PixelFormat* f = s->format;
    if (f->palette || (s->flags & SDL_SRCCOLORKEY))
        return false;
    if (f->BytesPerPixel == 3)
        return f->Rmask == RGB_RED && f->Gmask == RGB_GREEN && f->Bmask == RGB_BLUE && f->Amask == 0;
    if (f->BytesPerPixel == 4)
        return f->Rmask == RGBA_RED && f->Gmask == RGBA_GREEN && f->Bmask == RGBA_BLUE
            && f->Amask == RGBA_ALPHA;
    return false;
}

} // namespace

GPixMap::GPixMap()
    : windowX(0.0f)
    , windowY(WINDOW_HEIGHT)
{
}

GPixMap::~GPixMap()
{
    if (texId != 0)
        glDeleteBuffers(1, &texId);
    // The GObject destructor frees the surface only for a texture, which a
    // pixel map never has; free it here and leave it null for that destructor.
    if (surface) {
        SDL_FreeSurface(surface);
        surface = nullptr;
    }
}

void GPixMap::setPosition(float x, float y)
{
    windowX = x;
    windowY = WINDOW_HEIGHT - y;
}

void GPixMap::addTexture(const std::string& name)
{
    SDL_Surface* image = loadTexture(name);
    if (!image)
        return;
    if (!drawableAsIs(image)) {
        SDL_Surface* converted = nullptr;
        if (GSurfacePixels::readable(image)) {
            SDL_LockSurface(image);
            converted = GSurfacePixels::convertToRGBA(image);
            SDL_UnlockSurface(image);
        }
        SDL_FreeSurface(image);
        if (!converted)
            return;
        image = converted;
    }

    DEMO_CHECK(glGetString(GL_VERSION) != nullptr,
        "GPixMap::addTexture copies the picture into a GL buffer: open the window (openDemoWindow()) first");
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The new buffer is made before the old one goes, so its name is never the
    // old one's.
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
    SDL_LockSurface(image);
    const int bytesPerPixel = image->format->BytesPerPixel;
    const size_t rowBytes = static_cast<size_t>(image->w) * bytesPerPixel;
    const size_t size = rowBytes * static_cast<size_t>(image->h);
    if (image->pitch == static_cast<int>(rowBytes) || image->h == 0) {
        glBufferData(GL_PIXEL_UNPACK_BUFFER, static_cast<GLsizeiptr>(size), image->pixels, GL_STATIC_DRAW);
    } else {
        // SDL pads rows to 4 bytes; the buffer holds them without padding.
        std::vector<unsigned char> rows(size);
        for (int y = 0; y < image->h; ++y)
            std::memcpy(
                &rows[y * rowBytes], static_cast<const Uint8*>(image->pixels) + y * image->pitch, rowBytes);
        glBufferData(GL_PIXEL_UNPACK_BUFFER, static_cast<GLsizeiptr>(size), rows.data(), GL_STATIC_DRAW);
    }
    SDL_UnlockSurface(image);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);

    if (texId != 0)
        glDeleteBuffers(1, &texId);
    if (surface)
        SDL_FreeSurface(surface);
    texId = buffer;
    surface = image;
}

void GPixMap::addMipMap(const std::string& name) { addTexture(name); }

void GPixMap::render()
{
    if (!surface)
        return;
    // glDrawPixels output is textured while 2D texturing is on; draw() has it
    // off for an object without texture, and only the inherited upload could
    // have given this one a texture.
    glDisable(GL_TEXTURE_2D);
    // The buffer's rows have no padding; keep the alignment that says so.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glWindowPos2f(windowX, windowY);
    glPixelZoom(1.0f, -1.0f);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, texId);
    const GLenum format = surface->format->Amask != 0 ? GL_RGBA : GL_RGB;
    glDrawPixels(surface->w, surface->h, format, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
}
