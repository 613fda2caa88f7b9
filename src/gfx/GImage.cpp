#include "GImage.h"

#include <algorithm>
#include <cmath>

namespace {

// A window-space point of a quad corner, or a texel-space one of its
// texture corner.
struct WindowPoint {
    double x;
    double y;
};

// At most this many rectangles of opaque texels are drawn in place of a quad;
// a picture that needs more keeps the one quad (see GImage::addTexture).
const size_t MAX_OPAQUE_RECTS = 4096;

// The matrices hold single-precision floats: a pixel projection such as
// glOrtho(0, 1024, 768, 0, -1, 1) has a scale of 2/768, which a float holds
// only to about 1e-7, and so puts corners a few millionths of a pixel off the
// whole number. Within a thousandth of a pixel counts as on it; the
// rasteriser's own interpolation works to about that precision, too.
const double PIXEL_TOLERANCE = 1.0 / 1024.0;

// Rounds `v` to the whole number it lies on; false if it lies on none.
bool snapWhole(double* v)
{
    const double nearest = std::floor(*v + 0.5);
    if (std::fabs(*v - nearest) > PIXEL_TOLERANCE)
        return false;
    *v = nearest;
    return true;
}

// Column-major 4 x 4 product a * b.
void multiply(const double* a, const double* b, double* out)
{
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += a[4 * k + r] * b[4 * c + k];
            out[4 * c + r] = sum;
        }
    }
}

// Multiplies `m` by the rotation of `degrees` about the unit axis (x, y, z),
// as glRotatef does.
void turn(double* m, double degrees, double x, double y, double z)
{
    if (degrees == 0.0)
        return;
    const double radians = degrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const double r[16] = { x * x * (1 - c) + c, y * x * (1 - c) + z * s, x * z * (1 - c) - y * s, 0,
        x * y * (1 - c) - z * s, y * y * (1 - c) + c, y * z * (1 - c) + x * s, 0, x * z * (1 - c) + y * s,
        y * z * (1 - c) - x * s, z * z * (1 - c) + c, 0, 0, 0, 0, 1 };
    double out[16];
    multiply(m, r, out);
    std::copy(out, out + 16, m);
}

// The window position of the local point (x, y, 0) under `clipFromLocal`
// and the viewport; false unless it lies at w = 1 (no perspective) inside the
// depth range.
bool toWindow(const double* clipFromLocal, const GLint* viewport, float x, float y, WindowPoint* out)
{
    double clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] = clipFromLocal[r] * x + clipFromLocal[4 + r] * y + clipFromLocal[12 + r];
    if (std::fabs(clip[3] - 1.0) > 1e-9 || clip[2] < -1.0 || clip[2] > 1.0)
        return false;
    out->x = viewport[0] + (clip[0] + 1.0) * viewport[2] / 2.0;
    out->y = viewport[1] + (clip[1] + 1.0) * viewport[3] / 2.0;
    return true;
}

// Length of an edge that runs along one axis; -1 for a slanted edge.
double axisLength(const WindowPoint& a, const WindowPoint& b)
{
    if (a.x == b.x)
        return std::fabs(b.y - a.y);
    if (a.y == b.y)
        return std::fabs(b.x - a.x);
    return -1.0;
}

// True when the four points, in order, are the corners of a rectangle whose
// sides run along the axes.
bool axisRectangle(const WindowPoint* p)
{
    for (int i = 0; i < 4; ++i) {
        if (axisLength(p[i], p[(i + 1) % 4]) <= 0.0)
            return false;
    }
    // Opposite sides run the same way, so the sides alternate between the axes.
    return p[1].x - p[0].x == p[2].x - p[3].x && p[1].y - p[0].y == p[2].y - p[3].y;
}

} // namespace

// Where a quad on whole window pixels lies: its corners in window pixels and
// its texture corners in texels, corner for corner.
struct GImage::QuadOnPixels {
    WindowPoint corner[4];
    WindowPoint texel[4];
    GLint viewport[4];
    GLint texWidth;
    GLint texHeight;
    // Every texel covers a block of whole pixels, one pixel in oneToOne.
    bool wholeBlocks;
    bool oneToOne;
};

GImage::GImage(const GRectangle2D& rect)
    : vertexRect(rect)
    , texRect(GVector2D(0.0f, 0.0f), 1.0f, 1.0f)
    , blending(false)
    , drawState(nullptr)
    , texWidth(0)
    , texHeight(0)
    , opaqueRects()
    , opaqueRectsFound(false)
    , rectVertices()
    , rectTexCoords()
{
}

GImage::~GImage() { }

void GImage::addTexture(SDL_Surface* s, bool smooth)
{
    const SDL_Surface* before = surface;
    GObject::addTexture(s, smooth);
    if (surface == before)
        return;
    texWidth = surface->w;
    texHeight = surface->h;
    opaqueRects.clear();
    opaqueRectsFound = false;
    if (textureAlpha != GSurfacePixels::ALPHA_BINARY)
        return;
    SDL_LockSurface(surface);
    {
        GSurfacePixels pixels(surface);
        opaqueRectsFound = pixels.opaqueRects(&opaqueRects, MAX_OPAQUE_RECTS);
    }
    SDL_UnlockSurface(surface);
    // Room for every rectangle, so that drawing allocates nothing.
    rectVertices.assign(8 * opaqueRects.size(), 0.0f);
    rectTexCoords.assign(8 * opaqueRects.size(), 0.0f);
}

void GImage::render()
{
    // The software rasteriser's work per pixel is what a frame costs; where a
    // cheaper way gives the same pixels, the quad is drawn that way:
    // - an opaque picture (or no picture) under an opaque colour blends to its
    //   own colours (with additive or subtractive blend equations), so it is
    //   drawn without blending;
    // - under the colour white, modulating leaves a texel as it is, so the
    //   texel replaces the colour instead;
    // - where every pixel centre falls on a texel centre (an unscaled,
    //   unturned picture on whole pixels), linear filtering gives the texel
    //   itself, so the nearest texel is taken instead (not for a mipmapped
    //   texture, whose filters the caller may have changed);
    // - texels that are only opaque or clear (the scroller's words), taken one
    //   by one, are drawn with the alpha test instead of
    //   blending; where each texel covers a block of whole pixels inside the
    //   texture, only the rectangles of opaque texels are drawn, without the
    //   alpha test.
    // Each is decided from the draw state and what this object set itself;
    // the GL is asked nothing. Without a draw state the quad is drawn plainly.
    // The GL state that the quad leaves behind stays as described in the header.
    const bool textured = hasTexture && textureEnabled;
    const bool known = drawState && drawState->isKnown();
    if (known && hasColor)
        drawState->setColor(rgba);
    const GLfloat* color = known ? drawState->color() : nullptr;
    const bool plain = known && drawState->plainFragments();
    const GLint envMode = textured && plain ? drawState->envMode() : 0;
    // The fragment's alpha is 1 wherever the texel's is.
    const bool opaqueColor = plain && color[3] == 1.0f;
    const bool opaque = blending && opaqueColor && drawState->blendKeepsOpaqueSource()
        && (!textured || textureAlpha == GSurfacePixels::ALPHA_OPAQUE);
    const bool replace = textured && envMode == GL_MODULATE && opaqueColor && color[0] == 1.0f
        && color[1] == 1.0f && color[2] == 1.0f;
    // Texels that are either opaque or clear, taken one by one, under an
    // opaque colour: blending gives either the texel or what lies below, as an
    // alpha test that drops the clear ones does, where a dropped fragment
    // would have changed nothing else (and no alpha test of the caller's is on).
    // Where every pixel centre falls on a texel centre (an unscaled, unturned
    // single-level picture on whole pixels), linear filtering gives the texel
    // itself, so the nearest texel is taken instead.
    QuadOnPixels quad;
    const bool placed = known && textured && texWidth > 0 && drawState->coordinatesUnchanged()
        && (smoothFilter || textureAlpha == GSurfacePixels::ALPHA_BINARY) && placeOnPixels(&quad);
    const bool nearest = placed && smoothFilter && !mipmapped && quad.oneToOne;
    const bool cutOut = blending && !opaque && textured && textureAlpha == GSurfacePixels::ALPHA_BINARY
        && (!smoothFilter || nearest) && opaqueColor && drawState->blendKeepsClearDestination()
        && drawState->fragmentsOnlyBlend() && !drawState->alphaTest();
    // With texel edges on pixel edges no pixel centre lies on one, so each
    // pixel of a rectangle of opaque texels shows the texel it shows in the
    // whole quad. Lines drawn in place of filled quads would differ, and a
    // draw of more vertices must not read the caller's other arrays.
    const bool rects
        = cutOut && opaqueRectsFound && !wireframe && !drawState->otherArrays() && placed && quad.wholeBlocks;
    const bool alphaTest = cutOut && !rects;

    if (blending) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        if (opaque || cutOut)
            glDisable(GL_BLEND);
        else
            glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
    }
    if (alphaTest) {
        glAlphaFunc(GL_GREATER, 0.0f);
        glEnable(GL_ALPHA_TEST);
    }
    if (replace)
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    if (nearest) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    if (rects) {
        const GLsizei count = placeOpaqueRects(quad);
        glVertexPointer(2, GL_FLOAT, 0, rectVertices.data());
        glTexCoordPointer(2, GL_FLOAT, 0, rectTexCoords.data());
        if (count > 0)
            glDrawArrays(GL_QUADS, 0, 4 * count);
    } else {
        glVertexPointer(2, GL_FLOAT, 0, vertexRect.raw());
        glTexCoordPointer(2, GL_FLOAT, 0, texRect.raw());
        glDrawArrays(GL_QUADS, 0, 4);
    }
    // The arrays point into this object; leave no pointer to it behind.
    glVertexPointer(2, GL_FLOAT, 0, nullptr);
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    // The filters setTexParams(true) set.
    if (nearest) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    if (replace)
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (alphaTest) {
        glAlphaFunc(static_cast<GLenum>(drawState->alphaFunc()), drawState->alphaRef());
        glDisable(GL_ALPHA_TEST);
    }
    if (blending) {
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }
}

bool GImage::placeOnPixels(QuadOnPixels* quad) const
{
    quad->texWidth = texWidth;
    quad->texHeight = texHeight;
    if (texWidth <= 0 || texHeight <= 0)
        return false;
    // Clip coordinates of a local point: projection, the caller's model-view
    // matrix, then this object's own transform as draw() applies it.
    double projection[16];
    double modelview[16];
    for (int i = 0; i < 16; ++i) {
        projection[i] = drawState->projection()[i];
        modelview[i] = drawState->modelview()[i];
    }
    double m[16];
    multiply(projection, modelview, m);
    const double translation[16]
        = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, position.x, position.y, position.z, 1 };
    double moved[16];
    multiply(m, translation, moved);
    turn(moved, rotation.x, 1, 0, 0);
    turn(moved, rotation.y, 0, 1, 0);
    turn(moved, rotation.z, 0, 0, 1);
    const double scaled[16] = { scaling.x, 0, 0, 0, 0, scaling.y, 0, 0, 0, 0, scaling.z, 0, 0, 0, 0, 1 };
    double clipFromLocal[16];
    multiply(moved, scaled, clipFromLocal);
    std::copy(drawState->viewport(), drawState->viewport() + 4, quad->viewport);

    const float* v = vertexRect.raw();
    const float* t = texRect.raw();
    for (int i = 0; i < 4; ++i) {
        WindowPoint& corner = quad->corner[i];
        WindowPoint& texel = quad->texel[i];
        if (!toWindow(clipFromLocal, quad->viewport, v[2 * i], v[2 * i + 1], &corner))
            return false;
        texel.x = static_cast<double>(t[2 * i]) * texWidth;
        texel.y = static_cast<double>(t[2 * i + 1]) * texHeight;
        if (!snapWhole(&corner.x) || !snapWhole(&corner.y) || !snapWhole(&texel.x) || !snapWhole(&texel.y))
            return false;
        // Beyond the texture, clamping to the edge stretches the edge texels,
        // which the rectangles of the texture's own texels do not cover.
        if (texel.x < 0.0 || texel.x > texWidth || texel.y < 0.0 || texel.y > texHeight)
            return false;
    }
    if (!axisRectangle(quad->corner) || !axisRectangle(quad->texel))
        return false;
    // Each side as many pixels long as a whole multiple of the texels it
    // shows: texel edges fall on pixel edges.
    quad->wholeBlocks = true;
    quad->oneToOne = true;
    for (int i = 0; i < 2; ++i) {
        const double pixels = axisLength(quad->corner[i], quad->corner[i + 1]);
        const double texels = axisLength(quad->texel[i], quad->texel[i + 1]);
        quad->wholeBlocks = quad->wholeBlocks && std::fmod(pixels, texels) == 0.0;
        quad->oneToOne = quad->oneToOne && pixels == texels;
    }
    return true;
}

GLsizei GImage::placeOpaqueRects(const QuadOnPixels& quad)
{
    // A point of the quad at (a, b) runs from corner 0 (0, 0) towards corner 1
    // (1, 0) and corner 3 (0, 1). The texture's sides run along the axes, so
    // one texel axis follows a and the other b.
    const WindowPoint& t0 = quad.texel[0];
    const WindowPoint& t1 = quad.texel[1];
    const WindowPoint& t3 = quad.texel[3];
    const bool aAlongX = t1.y == t0.y;
    const double texelsPerA = aAlongX ? t1.x - t0.x : t1.y - t0.y;
    const double texelsPerB = aAlongX ? t3.y - t0.y : t3.x - t0.x;
    const double shownLeft = std::min(t0.x, quad.texel[2].x);
    const double shownRight = std::max(t0.x, quad.texel[2].x);
    const double shownTop = std::min(t0.y, quad.texel[2].y);
    const double shownBottom = std::max(t0.y, quad.texel[2].y);

    const float* v = vertexRect.raw();
    const WindowPoint* c = quad.corner;
    const double viewLeft = quad.viewport[0];
    const double viewRight = viewLeft + quad.viewport[2];
    const double viewBottom = quad.viewport[1];
    const double viewTop = viewBottom + quad.viewport[3];
    // A quad wholly outside the viewport sends nothing (a scroller's words
    // are mostly off screen).
    if (std::max(c[0].x, c[2].x) <= viewLeft || std::min(c[0].x, c[2].x) >= viewRight
        || std::max(c[0].y, c[2].y) <= viewBottom || std::min(c[0].y, c[2].y) >= viewTop)
        return 0;

    GLsizei count = 0;
    for (const GSurfacePixels::TexelRect& r : opaqueRects) {
        // The part of the rectangle that the quad shows.
        const double left = std::max(static_cast<double>(r.left), shownLeft);
        const double right = std::min(static_cast<double>(r.right), shownRight);
        const double top = std::max(static_cast<double>(r.top), shownTop);
        const double bottom = std::min(static_cast<double>(r.bottom), shownBottom);
        if (left >= right || top >= bottom)
            continue;
        const double x[2] = { left, right };
        const double y[2] = { top, bottom };
        // Its corners as (a, b), in the order of the quad's own corners, so
        // that each rectangle turns the way the quad does.
        double a[2];
        double b[2];
        for (int k = 0; k < 2; ++k) {
            a[k] = aAlongX ? (x[k] - t0.x) / texelsPerA : (y[k] - t0.y) / texelsPerA;
            b[k] = aAlongX ? (y[k] - t0.y) / texelsPerB : (x[k] - t0.x) / texelsPerB;
        }
        const double aLow = std::min(a[0], a[1]);
        const double aHigh = std::max(a[0], a[1]);
        const double bLow = std::min(b[0], b[1]);
        const double bHigh = std::max(b[0], b[1]);
        const double aOrder[4] = { aLow, aHigh, aHigh, aLow };
        const double bOrder[4] = { bLow, bLow, bHigh, bHigh };

        // Rectangles wholly outside the viewport are not sent at all.
        double wx[4];
        double wy[4];
        for (int i = 0; i < 4; ++i) {
            wx[i] = c[0].x + aOrder[i] * (c[1].x - c[0].x) + bOrder[i] * (c[3].x - c[0].x);
            wy[i] = c[0].y + aOrder[i] * (c[1].y - c[0].y) + bOrder[i] * (c[3].y - c[0].y);
        }
        const auto xRange = std::minmax({ wx[0], wx[1], wx[2], wx[3] });
        const auto yRange = std::minmax({ wy[0], wy[1], wy[2], wy[3] });
        if (xRange.second <= viewLeft || xRange.first >= viewRight || yRange.second <= viewBottom
            || yRange.first >= viewTop)
            continue;

        GLfloat* vertex = &rectVertices[8 * static_cast<size_t>(count)];
        GLfloat* texCoord = &rectTexCoords[8 * static_cast<size_t>(count)];
        for (int i = 0; i < 4; ++i) {
            const double ai = aOrder[i];
            const double bi = bOrder[i];
            vertex[2 * i] = static_cast<float>(v[0] + ai * (v[2] - v[0]) + bi * (v[6] - v[0]));
            vertex[2 * i + 1] = static_cast<float>(v[1] + ai * (v[3] - v[1]) + bi * (v[7] - v[1]));
            const double tx = aAlongX ? t0.x + ai * texelsPerA : t0.x + bi * texelsPerB;
            const double ty = aAlongX ? t0.y + bi * texelsPerB : t0.y + ai * texelsPerA;
            texCoord[2 * i] = static_cast<float>(tx / quad.texWidth);
            texCoord[2 * i + 1] = static_cast<float>(ty / quad.texHeight);
        }
        ++count;
    }
    return count;
}

void GImage::enableStates()
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

void GImage::disableStates()
{
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void GImage::setVertices(const GRectangle2D& rect) { vertexRect = rect; }

void GImage::setTexVertices(const GRectangle2D& rect) { texRect = rect; }

void GImage::setBlending(bool on) { blending = on; }

void GImage::setDrawState(GDrawState* state) { drawState = state; }
