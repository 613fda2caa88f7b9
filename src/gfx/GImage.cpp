#include "GImage.h"

#include <cmath>

namespace {

// Whether the GL answers for the current colour, the texture environment and a
// texture level's size. The browser's build draws through emscripten's
// emulation of the fixed pipeline, where these queries fail or throw: it takes
// none of the cheaper ways below and draws every quad the full way.
#ifdef __EMSCRIPTEN__
constexpr bool CAN_QUERY_GL_STATE = false;
#else
constexpr bool CAN_QUERY_GL_STATE = true;
#endif

// A window-space point of a quad corner.
struct WindowPoint {
    double x;
    double y;
};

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

// The window position of the local point (x, y, 0) under the current
// model-view and projection matrices and viewport; false unless the
// projection leaves it at w = 1 (no perspective) inside the depth range.
bool toWindow(const GLfloat* modelview, const GLfloat* projection, const GLint* viewport, float x, float y,
    WindowPoint* out)
{
    double eye[4];
    for (int r = 0; r < 4; ++r)
        eye[r] = static_cast<double>(modelview[r]) * x + static_cast<double>(modelview[4 + r]) * y
            + static_cast<double>(modelview[12 + r]);
    double clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] = projection[r] * eye[0] + projection[4 + r] * eye[1] + projection[8 + r] * eye[2]
            + projection[12 + r] * eye[3];
    if (clip[3] != 1.0 || clip[2] < -1.0 || clip[2] > 1.0)
        return false;
    out->x = viewport[0] + (clip[0] + 1.0) * viewport[2] / 2.0;
    out->y = viewport[1] + (clip[1] + 1.0) * viewport[3] / 2.0;
    return true;
}

// Length of an edge that runs along one window axis; -1 for a slanted edge.
double axisLength(const WindowPoint& a, const WindowPoint& b)
{
    if (a.x == b.x)
        return std::fabs(b.y - a.y);
    if (a.y == b.y)
        return std::fabs(b.x - a.x);
    return -1.0;
}

} // namespace

GImage::GImage(const GRectangle2D& rect)
    : vertexRect(rect)
    , texRect(GVector2D(0.0f, 0.0f), 1.0f, 1.0f)
    , blending(false)
{
}

GImage::~GImage() { }

void GImage::render()
{
    // The software rasteriser's work per pixel is what a frame costs; where a
    // cheaper way gives the same pixels, the quad is drawn that way:
    // - an opaque picture (or no picture) under an opaque colour blends to its
    //   own colours, so it is drawn without blending;
    // - under the colour white, modulating leaves a texel as it is, so the
    //   texel replaces the colour instead;
    // - where every pixel centre falls on a texel centre (an unscaled,
    //   unturned picture on whole pixels), linear filtering gives the texel
    //   itself, so the nearest texel is taken instead;
    // - texels that are only opaque or clear (the scroller's words) are
    //   drawn with the alpha test instead of blending.
    // The GL state that the quad leaves behind stays as described above.
    GLfloat color[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    const bool textured = hasTexture && textureEnabled;
    GLint envMode = 0;
    if (CAN_QUERY_GL_STATE) {
        glGetFloatv(GL_CURRENT_COLOR, color);
        if (textured)
            glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
    }
    // Modulating or replacing, an opaque texel under an opaque colour stays
    // opaque (other modes may take alpha from elsewhere).
    const bool opaque = color[3] == 1.0f
        && (!textured
            || (textureAlpha == GSurfacePixels::ALPHA_OPAQUE
                && (envMode == GL_MODULATE || envMode == GL_REPLACE)));
    const bool replace = envMode == GL_MODULATE && color[0] == 1.0f && color[1] == 1.0f && color[2] == 1.0f
        && color[3] == 1.0f;
    const bool nearest = CAN_QUERY_GL_STATE && textured && smoothFilter && texelsOnPixels();
    // Texels that are either opaque or clear, taken one by one (no filter
    // mixes them), under an opaque colour: blending gives either the texel or
    // what lies below, as the alpha test that drops the clear ones does.
    const bool cutOut = blending && !opaque && textured && textureAlpha == GSurfacePixels::ALPHA_BINARY
        && (!smoothFilter || nearest) && color[3] == 1.0f
        && (envMode == GL_MODULATE || envMode == GL_REPLACE);
    GLboolean alphaTestBefore = GL_FALSE;
    GLint alphaFuncBefore = GL_ALWAYS;
    GLfloat alphaRefBefore = 0.0f;
    if (cutOut) {
        alphaTestBefore = glIsEnabled(GL_ALPHA_TEST);
        glGetIntegerv(GL_ALPHA_TEST_FUNC, &alphaFuncBefore);
        glGetFloatv(GL_ALPHA_TEST_REF, &alphaRefBefore);
    }

    if (blending) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        if (opaque || cutOut)
            glDisable(GL_BLEND);
        else
            glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
    }
    if (cutOut) {
        glAlphaFunc(GL_GREATER, 0.0f);
        glEnable(GL_ALPHA_TEST);
    }
    if (replace)
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    if (nearest) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glVertexPointer(2, GL_FLOAT, 0, vertexRect.raw());
    glTexCoordPointer(2, GL_FLOAT, 0, texRect.raw());
    glDrawArrays(GL_QUADS, 0, 4);
    // The arrays point into this object; leave no pointer to it behind.
    glVertexPointer(2, GL_FLOAT, 0, nullptr);
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    if (nearest) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    if (replace)
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (cutOut) {
        glAlphaFunc(static_cast<GLenum>(alphaFuncBefore), alphaRefBefore);
        if (!alphaTestBefore)
            glDisable(GL_ALPHA_TEST);
    }
    if (blending) {
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }
}

bool GImage::texelsOnPixels() const
{
    GLint texWidth = 0;
    GLint texHeight = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &texWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &texHeight);
    if (texWidth <= 0 || texHeight <= 0)
        return false;
    GLfloat modelview[16];
    GLfloat projection[16];
    GLint viewport[4];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);

    const float* v = vertexRect.raw();
    const float* t = texRect.raw();
    WindowPoint corner[4];
    WindowPoint texel[4];
    for (int i = 0; i < 4; ++i) {
        if (!toWindow(modelview, projection, viewport, v[2 * i], v[2 * i + 1], &corner[i]))
            return false;
        texel[i].x = static_cast<double>(t[2 * i]) * texWidth;
        texel[i].y = static_cast<double>(t[2 * i + 1]) * texHeight;
        if (!snapWhole(&corner[i].x) || !snapWhole(&corner[i].y) || !snapWhole(&texel[i].x)
            || !snapWhole(&texel[i].y))
            return false;
    }
    // A rectangle on whole pixels whose sides are as many pixels long as the
    // texels they show: each pixel centre lies on a texel centre.
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        const double pixels = axisLength(corner[i], corner[j]);
        const double texels = axisLength(texel[i], texel[j]);
        if (pixels <= 0.0 || pixels != texels)
            return false;
    }
    return true;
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
