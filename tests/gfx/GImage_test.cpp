// GImage against a real GL context: the quad shows its whole picture once and
// upright, a texture rectangle selects part of it, the cheaper ways of drawing
// give the pixels of the plain one (a picture of opaque or clear texels pixel
// for pixel, wherever it lies), and drawing leaves the blending, depth-test,
// alpha-test and client-array state the next drawable expects, without
// allocating.

#define GL_GLEXT_PROTOTYPES 1
#include "GImage.h"

#include "AllocCounter.h"
#include "GLWindow.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

using testgl::Rgba;

const Rgba kRed { 255, 0, 0, 255 }, kGreen { 0, 255, 0, 255 }, kBlue { 0, 0, 255, 255 },
    kWhite { 255, 255, 255, 255 };
const Rgba kBlack { 0, 0, 0, 255 };

// A 2 x 2 picture: red, green on the first row; blue, white on the second.
SDL_Surface* fourColours()
{
    return testgl::makeSurface(
        testgl::Layout::RGB24, 2, 2, { 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255 });
}

GRectangle2D rect(float x, float y, float w, float h) { return GRectangle2D(GVector2D(x, y), w, h); }

using testgl::describe;
using testgl::pixelIs;

class GImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(testgl::window(), nullptr);
        testgl::pixelProjection();
        testgl::glError();
    }
    void TearDown() override { EXPECT_EQ(testgl::glError(), static_cast<unsigned int>(GL_NO_ERROR)); }
};

TEST_F(GImageTest, TexturedQuadShowsItsWholePictureOnceUpright)
{
    GImage image(rect(100, 100, 100, 50));
    image.addTexture(fourColours(), false);
    image.draw();
    // Corner 0 at the top left shows the first pixel row.
    EXPECT_TRUE(pixelIs(125, 112, kRed));
    EXPECT_TRUE(pixelIs(175, 112, kGreen));
    EXPECT_TRUE(pixelIs(125, 137, kBlue));
    EXPECT_TRUE(pixelIs(175, 137, kWhite));
    // The picture covers exactly the quad: once, not repeated.
    EXPECT_TRUE(pixelIs(101, 101, kRed));
    EXPECT_TRUE(pixelIs(198, 148, kWhite));
    EXPECT_TRUE(pixelIs(99, 125, kBlack));
    EXPECT_TRUE(pixelIs(201, 125, kBlack));
    EXPECT_TRUE(pixelIs(150, 99, kBlack));
    EXPECT_TRUE(pixelIs(150, 151, kBlack));
}

TEST_F(GImageTest, HalfTheTextureRectangleShowsTheLeftHalfStretched)
{
    GImage image(rect(100, 100, 100, 50));
    image.addTexture(fourColours(), false);
    image.setTexVertices(rect(0, 0, 0.5f, 1));
    image.draw();
    EXPECT_TRUE(pixelIs(110, 112, kRed));
    EXPECT_TRUE(pixelIs(190, 112, kRed));
    EXPECT_TRUE(pixelIs(110, 137, kBlue));
    EXPECT_TRUE(pixelIs(190, 137, kBlue));
}

TEST_F(GImageTest, NewVerticesMoveTheQuad)
{
    GImage image(rect(100, 100, 20, 20));
    image.color(1, 1, 1, 1);
    image.setVertices(rect(300, 300, 20, 20));
    image.draw();
    EXPECT_TRUE(pixelIs(310, 310, kWhite));
    EXPECT_TRUE(pixelIs(110, 110, kBlack));
}

TEST_F(GImageTest, SetVerticesReplacesAllTenValues)
{
    GImage image(rect(1, 2, 3, 4));
    const GRectangle2D rects[] = { rect(10, 20, -4, 3), rect(0, 0, 0, 0),
        GRectangle2D(GVector2D(5, 6), GVector2D(7, 8), GVector2D(9, 10), GVector2D(11, 12)) };
    for (const GRectangle2D& r : rects) {
        image.setVertices(r);
        const GRectangle2D& v = image.vertices();
        EXPECT_EQ(v.width, r.width);
        EXPECT_EQ(v.height, r.height);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(v.corners[i].x, r.corners[i].x);
            EXPECT_EQ(v.corners[i].y, r.corners[i].y);
        }
    }
}

// Blending and the depth test before and after drawing an image.
struct BlendCase {
    const char* name;
    bool blending;
    bool blendBefore;
    bool depthBefore;
    bool blendAfter;
    bool depthAfter;
};

void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

class BlendTable : public GImageTest, public ::testing::WithParamInterface<BlendCase> { };

TEST_P(BlendTable, LeavesBlendingAndDepthTestAsTheNextDrawableExpects)
{
    const BlendCase& c = GetParam();
    // Half-transparent white over black.
    GImage image(rect(100, 100, 20, 20));
    image.addTexture(testgl::makeSurface(testgl::Layout::RGBA32, 1, 1, { 255, 255, 255, 128 }), false);
    image.setBlending(c.blending);
    c.blendBefore ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    c.depthBefore ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    // A blend function the image replaces only when it blends itself.
    glBlendFunc(GL_ONE, GL_ONE);
    image.draw();

    EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, c.blendAfter);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, c.depthAfter);
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    if (c.blending) {
        EXPECT_EQ(src, GL_SRC_ALPHA);
        EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
        EXPECT_TRUE(pixelIs(110, 110, Rgba { 128, 128, 128, 255 }));
    } else {
        EXPECT_EQ(src, GL_ONE);
        EXPECT_EQ(dst, GL_ONE);
    }
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

INSTANTIATE_TEST_SUITE_P(GImage, BlendTable,
    ::testing::Values(
        BlendCase { "BlendedImageLeavesDepthTestOnEvenIfItWasOff", true, false, false, false, true },
        BlendCase { "BlendedImageLeavesBlendingOffEvenIfItWasOn", true, true, true, false, true },
        BlendCase { "PlainImageLeavesBothOff", false, false, false, false, false },
        BlendCase { "PlainImageLeavesBothOn", false, true, true, true, true }),
    [](const ::testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

TEST_F(GImageTest, BlendedImageIsDrawnOverNearerDepth)
{
    // Something nearer already in the depth buffer: a blended image turns the
    // depth test off and still shows.
    glClearDepth(0.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    GImage image(rect(100, 100, 20, 20));
    image.color(1, 1, 1, 1);
    image.setBlending(true);
    image.draw();
    EXPECT_TRUE(pixelIs(110, 110, kWhite));
    glDisable(GL_DEPTH_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);
}

TEST_F(GImageTest, DrawingLeavesNoArrayPointersOrClientStates)
{
    GImage textured(rect(100, 100, 20, 20));
    textured.addTexture(fourColours(), true);
    GImage plain(rect(200, 100, 20, 20));
    for (GImage* image : { &textured, &plain }) {
        image->draw();
        void* vertices = reinterpret_cast<void*>(1);
        void* texCoords = reinterpret_cast<void*>(1);
        glGetPointerv(GL_VERTEX_ARRAY_POINTER, &vertices);
        glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &texCoords);
        EXPECT_EQ(vertices, nullptr);
        EXPECT_EQ(texCoords, nullptr);
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    }
}

TEST_F(GImageTest, StartsTexturedAndFilled)
{
    // A fresh image with a texture draws it without any switch being set.
    GImage image(rect(100, 100, 20, 20));
    image.addTexture(testgl::makeSurface(testgl::Layout::RGB24, 1, 1, { 0, 255, 0, 255 }), false);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    image.draw();
    EXPECT_TRUE(pixelIs(110, 110, kGreen));
}

// The image draws the cheapest way that gives the same pixels (no blending
// for an opaque picture, the texel in place of a white colour, the nearest
// texel where texels fall on pixels, the alpha test for texels that are
// opaque or clear) and leaves the texture's filters, the
// texture environment and blending as it found them.
struct ShortcutCase {
    const char* name;
    float color[4];
    float scale; // pixels per texel
    GLint envBefore;
    int column; // of the pixel looked at, in the quad's top row
    Rgba want; // that pixel, drawn on black
};

void PrintTo(const ShortcutCase& c, std::ostream* os) { *os << c.name; }

class ShortcutTable : public GImageTest, public ::testing::WithParamInterface<ShortcutCase> { };

TEST_P(ShortcutTable, DrawsTheSamePixelsAndLeavesTheStateAsItFoundIt)
{
    const ShortcutCase& c = GetParam();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // An opaque 4 x 4 picture, linearly filtered: columns alternate between
    // (200, 100, 40) and (40, 100, 200).
    std::vector<unsigned char> texels;
    for (int i = 0; i < 16; ++i) {
        const bool odd = (i % 4) % 2 == 1;
        texels.insert(texels.end(),
            { static_cast<unsigned char>(odd ? 40 : 200), 100, static_cast<unsigned char>(odd ? 200 : 40),
                255 });
    }
    GImage image(rect(100, 100, 4 * c.scale, 4 * c.scale));
    image.addTexture(testgl::makeSurface(testgl::Layout::RGB24, 4, 4, texels), true);
    image.setBlending(true);
    image.color(c.color[0], c.color[1], c.color[2], c.color[3]);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, c.envBefore);
    GDrawState state;
    state.read();
    image.setDrawState(&state);
    image.draw();

    EXPECT_TRUE(pixelIs(100 + c.column, 100, c.want, 1));
    GLint env = 0, minFilter = 0, magFilter = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    image.setTexParams(true); // binds the image's texture; the filters are checked as draw() left them
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(env, c.envBefore);
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(1, 1, 1, 1);
}

INSTANTIATE_TEST_SUITE_P(GImage, ShortcutTable,
    ::testing::Values(
        // Texels on pixels, opaque, white: the texel itself.
        ShortcutCase {
            "OpaqueWhiteUnscaled", { 1, 1, 1, 1 }, 1.0f, GL_MODULATE, 1, Rgba { 40, 100, 200, 255 } },
        // A grey colour still modulates.
        ShortcutCase {
            "OpaqueGreyUnscaled", { 0.5f, 0.5f, 0.5f, 1 }, 1.0f, GL_MODULATE, 0, Rgba { 100, 50, 20, 255 } },
        // A half-transparent colour still blends (over black).
        ShortcutCase { "HalfTransparentWhiteUnscaled", { 1, 1, 1, 0.5f }, 1.0f, GL_MODULATE, 0,
            Rgba { 100, 50, 20, 255 } },
        // Replacing already: stays so.
        ShortcutCase { "OpaqueGreyUnscaledReplacing", { 0.5f, 0.5f, 0.5f, 1 }, 1.0f, GL_REPLACE, 0,
            Rgba { 200, 100, 40, 255 } },
        // Magnified 1.5 times: still filtered linearly. The centre of pixel 1
        // lies at 1.5 / 1.5 = 1.0 texels, half-way between the centres of
        // texels 0 and 1; the nearest texel would be texel 1.
        ShortcutCase {
            "OpaqueWhiteMagnified", { 1, 1, 1, 1 }, 1.5f, GL_MODULATE, 1, Rgba { 120, 100, 120, 255 } }),
    [](const ::testing::TestParamInfo<ShortcutCase>& info) { return std::string(info.param.name); });

// A picture whose texels are opaque or clear, as the scroller's words are,
// drawn over red: every pixel shows its texel or the red below. Placed on whole
// pixels with whole pixels per texel, the image draws only its rectangles of
// opaque texels; elsewhere it takes the alpha test.
const int kMaskWidth = 13;
const int kMaskHeight = 7;

// Texel (x, y): opaque with a colour of its own, or clear.
bool maskOpaque(int x, int y) { return (x * 7 + y * 3 + x * y) % 5 < 3; }
Rgba maskColour(int x, int y) { return Rgba { 20 * x, 30 * y, 200, 255 }; }

SDL_Surface* maskPicture()
{
    std::vector<unsigned char> rgba;
    for (int y = 0; y < kMaskHeight; ++y) {
        for (int x = 0; x < kMaskWidth; ++x) {
            const Rgba c = maskColour(x, y);
            rgba.insert(rgba.end(),
                { static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                    static_cast<unsigned char>(c.b),
                    static_cast<unsigned char>(maskOpaque(x, y) ? 255 : 0) });
        }
    }
    return testgl::makeSurface(testgl::Layout::RGBA32, kMaskWidth, kMaskHeight, rgba);
}

struct MaskCase {
    const char* name;
    float x, y, w, h; // the quad
    float s0, t0, s1, t1; // texture coordinates at its top-left and bottom-right corners
    int texelShift = 0; // a texture matrix moves the coordinates by this many texels along s
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

class MaskTable : public GImageTest, public ::testing::WithParamInterface<MaskCase> { };

TEST_P(MaskTable, EveryPixelShowsItsTexelOrWhatLiesBelow)
{
    const MaskCase& c = GetParam();
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
    GImage image(rect(c.x, c.y, c.w, c.h));
    image.addTexture(maskPicture(), false);
    image.setTexVertices(rect(c.s0, c.t0, c.s1 - c.s0, c.t1 - c.t0));
    image.setBlending(true);
    glAlphaFunc(GL_LESS, 0.75f);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glTranslatef(static_cast<float>(c.texelShift) / kMaskWidth, 0, 0);
    glMatrixMode(GL_MODELVIEW);
    GDrawState state;
    state.read();
    image.setDrawState(&state);
    image.draw();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);

    const Rgba red { 255, 0, 0, 255 };
    int wrong = 0;
    for (int py = 0; py < 768; ++py) {
        for (int px = 0; px < 1024; ++px) {
            const float cx = static_cast<float>(px) + 0.5f;
            const float cy = static_cast<float>(py) + 0.5f;
            if (cx < c.x - 2 || cx > c.x + c.w + 2 || cy < c.y - 2 || cy > c.y + c.h + 2)
                continue;
            Rgba want = red;
            if (cx > c.x && cx < c.x + c.w && cy > c.y && cy < c.y + c.h) {
                const float s = c.s0 + (cx - c.x) / c.w * (c.s1 - c.s0);
                const float t = c.t0 + (cy - c.y) / c.h * (c.t1 - c.t0);
                // Clamped to the edge, as the texture is.
                const int tx = std::min(static_cast<int>(s * kMaskWidth) + c.texelShift, kMaskWidth - 1);
                const int ty = static_cast<int>(t * kMaskHeight);
                if (maskOpaque(tx, ty))
                    want = maskColour(tx, ty);
            }
            if (!pixelIs(px, py, want, 0) && ++wrong <= 5)
                ADD_FAILURE() << pixelIs(px, py, want, 0).message();
        }
    }
    EXPECT_EQ(wrong, 0);
    // The state as the next drawable expects it, the alpha test as found.
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    GLint func = 0;
    GLfloat ref = 0.0f;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &func);
    glGetFloatv(GL_ALPHA_TEST_REF, &ref);
    EXPECT_EQ(func, GL_LESS);
    EXPECT_FLOAT_EQ(ref, 0.75f);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glDisable(GL_DEPTH_TEST);
    glAlphaFunc(GL_ALWAYS, 0.0f);
    glClearColor(0, 0, 0, 0);
}

INSTANTIATE_TEST_SUITE_P(GImage, MaskTable,
    ::testing::Values(MaskCase { "MagnifiedThreeTimes", 100, 100, 39, 21, 0, 0, 1, 1 },
        MaskCase { "Unscaled", 100, 100, 13, 7, 0, 0, 1, 1 },
        MaskCase { "WiderThanHigh", 100, 100, 52, 14, 0, 0, 1, 1 },
        MaskCase { "MirroredBothWays", 100, 100, 39, 21, 1, 1, 0, 0 },
        // Texels 4 to 9 of rows 2 to 4, four times.
        MaskCase { "PartOfThePicture", 100, 100, 24, 12, 4.0f / 13, 2.0f / 7, 10.0f / 13, 5.0f / 7 },
        // Over the left and bottom edges of the window.
        MaskCase { "PartlyOutsideTheWindow", -20, 757, 39, 21, 0, 0, 1, 1 },
        // Texel edges a quarter pixel off the pixel edges: the alpha test.
        MaskCase { "OffWholePixels", 100.25f, 100.25f, 39, 21, 0, 0, 1, 1 },
        // The texture matrix moves the picture two texels: the alpha test.
        MaskCase { "MovedByTheTextureMatrix", 100, 100, 39, 21, 0, 0, 1, 1, 2 }),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.name); });

// The same quad drawn two ways under a caller's state: by the image, which may
// take its cheaper ways, and plainly, by an image whose render() is the plain
// sequence (blend function, blending on, depth test off, the whole quad from
// its own rectangles). Both draw into a framebuffer of their own with colour,
// depth and stencil, cleared alike; every byte of the three buffers and the
// state left behind must be the same.
class PlainQuad : public GImage {
public:
    using GImage::GImage;
    using GImage::texId;
    void render() override
    {
        if (blending) {
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glEnable(GL_BLEND);
            glDisable(GL_DEPTH_TEST);
        }
        glVertexPointer(2, GL_FLOAT, 0, vertexRect.raw());
        glTexCoordPointer(2, GL_FLOAT, 0, texRect.raw());
        glDrawArrays(GL_QUADS, 0, 4);
        glVertexPointer(2, GL_FLOAT, 0, nullptr);
        glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
        if (blending) {
            glDisable(GL_BLEND);
            glEnable(GL_DEPTH_TEST);
        }
    }
};

// An image whose texture name the test can bind.
class ProbedImage : public GImage {
public:
    using GImage::GImage;
    using GImage::texId;
};

const int kTarget = 96;

// A framebuffer of kTarget x kTarget pixels: RGBA colour, 24-bit depth, 8-bit
// stencil; a pixel projection over it while it is bound.
class Target {
public:
    Target()
    {
        glGenFramebuffers(1, &frame);
        glGenRenderbuffers(2, buffers);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kTarget, kTarget);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kTarget, kTarget);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, frame);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glViewport(0, 0, kTarget, kTarget);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kTarget, kTarget, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    ~Target()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &frame);
        glDeleteRenderbuffers(2, buffers);
        testgl::pixelProjection();
    }
    // Colour, depth and stencil as the test starts each draw from: a colour
    // that every blend equation changes, depth one half, stencil 3.
    void clear()
    {
        glClearColor(0.4f, 0.5f, 0.6f, 0.7f);
        glClearDepth(0.5);
        glClearStencil(3);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glClearColor(0, 0, 0, 0);
        glClearDepth(1.0);
        glClearStencil(0);
    }
    // Every byte of colour, depth and stencil.
    std::vector<unsigned char> read() const
    {
        std::vector<unsigned char> bytes(kTarget * kTarget * 9);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kTarget, kTarget, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        glReadPixels(
            0, 0, kTarget, kTarget, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &bytes[kTarget * kTarget * 4]);
        glReadPixels(
            0, 0, kTarget, kTarget, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &bytes[kTarget * kTarget * 8]);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        return bytes;
    }
    bool complete;

private:
    GLuint frame = 0;
    GLuint buffers[2] = { 0, 0 };
};

// The state that drawing leaves behind and that may differ between the ways.
struct StateAfter {
    GLint blend, depthTest, alphaTest, env, minFilter, magFilter;
    GLfloat colour[4];
    bool operator==(const StateAfter& o) const
    {
        return blend == o.blend && depthTest == o.depthTest && alphaTest == o.alphaTest && env == o.env
            && minFilter == o.minFilter && magFilter == o.magFilter
            && std::equal(colour, colour + 4, o.colour);
    }
};

std::ostream& operator<<(std::ostream& os, const StateAfter& s)
{
    return os << "blend " << s.blend << ", depth test " << s.depthTest << ", alpha test " << s.alphaTest
              << ", env 0x" << std::hex << s.env << ", filters 0x" << s.minFilter << "/0x" << s.magFilter
              << std::dec << ", colour " << s.colour[0] << " " << s.colour[1] << " " << s.colour[2] << " "
              << s.colour[3];
}

StateAfter stateAfter(GLuint texture)
{
    StateAfter s {};
    s.blend = glIsEnabled(GL_BLEND);
    s.depthTest = glIsEnabled(GL_DEPTH_TEST);
    s.alphaTest = glIsEnabled(GL_ALPHA_TEST);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &s.env);
    glGetFloatv(GL_CURRENT_COLOR, s.colour);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &s.minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &s.magFilter);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return s;
}

// The pictures of the table: opaque (drawn without blending where that gives
// the same pixels) or opaque-or-clear texels (the alpha test, or the
// rectangles of opaque texels where each texel covers whole pixels), or an
// opaque picture with its mipmaps, linearly filtered (the nearest texel at 1:1).
enum class Picture { Opaque, Mask, Mipmapped };

SDL_Surface* opaquePicture()
{
    std::vector<unsigned char> rgba;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            rgba.insert(rgba.end(),
                { static_cast<unsigned char>(30 * x), static_cast<unsigned char>(200 - 20 * y), 90, 255 });
    }
    return testgl::makeSurface(testgl::Layout::RGB24, 8, 8, rgba);
}

// A caller's state, set before both draws and undone after each.
struct CallerCase {
    const char* name;
    Picture picture;
    float x, y, w, h; // the quad, in pixels of the target
    float s0, t0, s1, t1; // texture coordinates at its top-left and bottom-right corners
    void (*set)();
    void (*unset)();
};

void PrintTo(const CallerCase& c, std::ostream* os) { *os << c.name; }

void nothing() { }

template <GLenum EQUATION> void blendEquation() { glBlendEquation(EQUATION); }
void addEquation() { glBlendEquation(GL_FUNC_ADD); }

void stencilWrites()
{
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
}
void stencilOff()
{
    glDisable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

// Four half-transparent colours for the quad's corners, then many more of
// other colours: a draw that reads past the quad's four vertices shows them.
std::vector<GLfloat>& colourArray()
{
    static std::vector<GLfloat> colours;
    if (colours.empty()) {
        for (int i = 0; i < 8192; ++i) {
            const bool quad = i < 4;
            colours.insert(colours.end(),
                { quad ? 1.0f : 0.0f, quad ? 0.8f : 1.0f, quad ? 0.6f : 0.0f, quad ? 0.5f : 1.0f });
        }
    }
    return colours;
}
void colourArrayOn()
{
    glColorPointer(4, GL_FLOAT, 0, colourArray().data());
    glEnableClientState(GL_COLOR_ARRAY);
}
void colourArrayOff()
{
    glDisableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, 0, nullptr);
    glColor4f(1, 1, 1, 1);
}

// Unit 1 modulates with a half-transparent white texel.
GLuint secondUnitTexture = 0;
void secondUnitOn()
{
    if (secondUnitTexture == 0) {
        glGenTextures(1, &secondUnitTexture);
        glBindTexture(GL_TEXTURE_2D, secondUnitTexture);
        const unsigned char texel[4] = { 255, 255, 255, 128 };
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, secondUnitTexture);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glActiveTexture(GL_TEXTURE0);
}
void secondUnitOff()
{
    glActiveTexture(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
}

class CallerStateTable : public GImageTest, public ::testing::WithParamInterface<CallerCase> { };

TEST_P(CallerStateTable, TheImageDrawsWhatThePlainQuadDraws)
{
    const CallerCase& c = GetParam();
    Target target;
    ASSERT_TRUE(target.complete);
    glColor4f(1, 1, 1, 1);

    std::vector<unsigned char> buffers[2];
    StateAfter after[2];
    for (int way = 0; way < 2; ++way) {
        ProbedImage cheaper(rect(c.x, c.y, c.w, c.h));
        PlainQuad plain(rect(c.x, c.y, c.w, c.h));
        GImage& image = way == 0 ? static_cast<GImage&>(cheaper) : static_cast<GImage&>(plain);
        const GLuint texture = way == 0 ? cheaper.texId : plain.texId;
        (void)texture;
        switch (c.picture) {
        case Picture::Opaque:
            image.addTexture(opaquePicture(), true);
            break;
        case Picture::Mask:
            image.addTexture(maskPicture(), false);
            break;
        case Picture::Mipmapped:
            image.addMipMap(opaquePicture(), true);
            // The texture stays bound: the caller picks a mipmap filter.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            break;
        }
        image.setTexVertices(rect(c.s0, c.t0, c.s1 - c.s0, c.t1 - c.t0));
        image.setBlending(true);
        target.clear();
        c.set();
        // The caller's state, read once as a caller that sets it up would.
        GDrawState state;
        state.read();
        image.setDrawState(&state);
        image.draw();
        c.unset();
        buffers[way] = target.read();
        after[way] = stateAfter(way == 0 ? cheaper.texId : plain.texId);
        glDisable(GL_DEPTH_TEST);
    }
    const size_t colourBytes = kTarget * kTarget * 4;
    int differ[3] = { 0, 0, 0 };
    for (size_t i = 0; i < buffers[0].size(); ++i) {
        if (buffers[0][i] != buffers[1][i])
            ++differ[i < colourBytes ? 0 : i < 2 * colourBytes ? 1 : 2];
    }
    EXPECT_EQ(differ[0], 0) << "colour bytes that differ";
    EXPECT_EQ(differ[1], 0) << "depth bytes that differ";
    EXPECT_EQ(differ[2], 0) << "stencil bytes that differ";
    EXPECT_EQ(after[0], after[1]);
}

INSTANTIATE_TEST_SUITE_P(GImage, CallerStateTable,
    ::testing::Values(
        // The plain cases, which each cheaper way takes.
        CallerCase { "OpaqueUnscaled", Picture::Opaque, 8, 8, 8, 8, 0, 0, 1, 1, nothing, nothing },
        CallerCase { "MaskOnWholeBlocks", Picture::Mask, 8, 8, 39, 21, 0, 0, 1, 1, nothing, nothing },
        CallerCase {
            "MaskOffWholePixels", Picture::Mask, 8.25f, 8.25f, 39, 21, 0, 0, 1, 1, nothing, nothing },
        // Texture coordinates a texel beyond each edge: clamping to the edge
        // stretches the edge texels over that border.
        CallerCase { "MaskClampedBeyondItsEdges", Picture::Mask, 8, 8, 45, 27, -1.0f / 13, -1.0f / 7,
            14.0f / 13, 8.0f / 7, nothing, nothing },
        // At 1:1 the nearest texel is the linear one; the caller's mipmap
        // filter stays.
        CallerCase { "MipmappedUnscaled", Picture::Mipmapped, 8, 8, 8, 8, 0, 0, 1, 1, nothing, nothing },
        CallerCase {
            "OpaqueUnderMin", Picture::Opaque, 8, 8, 8, 8, 0, 0, 1, 1, blendEquation<GL_MIN>, addEquation },
        CallerCase {
            "OpaqueUnderMax", Picture::Opaque, 8, 8, 8, 8, 0, 0, 1, 1, blendEquation<GL_MAX>, addEquation },
        CallerCase { "OpaqueUnderSubtract", Picture::Opaque, 8, 8, 8, 8, 0, 0, 1, 1,
            blendEquation<GL_FUNC_SUBTRACT>, addEquation },
        CallerCase { "OpaqueUnderReverseSubtract", Picture::Opaque, 8, 8, 8, 8, 0, 0, 1, 1,
            blendEquation<GL_FUNC_REVERSE_SUBTRACT>, addEquation },
        CallerCase {
            "MaskUnderMin", Picture::Mask, 8, 8, 39, 21, 0, 0, 1, 1, blendEquation<GL_MIN>, addEquation },
        CallerCase {
            "MaskUnderMax", Picture::Mask, 8, 8, 39, 21, 0, 0, 1, 1, blendEquation<GL_MAX>, addEquation },
        CallerCase { "MaskUnderSubtract", Picture::Mask, 8, 8, 39, 21, 0, 0, 1, 1,
            blendEquation<GL_FUNC_SUBTRACT>, addEquation },
        CallerCase { "MaskUnderReverseSubtract", Picture::Mask, 8, 8, 39, 21, 0, 0, 1, 1,
            blendEquation<GL_FUNC_REVERSE_SUBTRACT>, addEquation },
        CallerCase { "MaskOffWholePixelsUnderMin", Picture::Mask, 8.25f, 8.25f, 39, 21, 0, 0, 1, 1,
            blendEquation<GL_MIN>, addEquation },
        // Every fragment of the quad, clear texels included, passes the
        // stencil test and increments the stencil.
        CallerCase { "MaskUnderAStencilThatWrites", Picture::Mask, 8, 8, 39, 21, 0, 0, 1, 1, stencilWrites,
            stencilOff },
        CallerCase { "MaskOffWholePixelsUnderAStencilThatWrites", Picture::Mask, 8.25f, 8.25f, 39, 21, 0, 0,
            1, 1, stencilWrites, stencilOff },
        // The colours come from the caller's array, four of them.
        CallerCase { "OpaqueWithAColourArray", Picture::Opaque, 8, 8, 8, 8, 0, 0, 1, 1, colourArrayOn,
            colourArrayOff },
        CallerCase {
            "MaskWithAColourArray", Picture::Mask, 8, 8, 39, 21, 0, 0, 1, 1, colourArrayOn, colourArrayOff },
        // Unit 1 halves the alpha after unit 0.
        CallerCase { "OpaqueWithASecondTextureUnit", Picture::Opaque, 8, 8, 8, 8, 0, 0, 1, 1, secondUnitOn,
            secondUnitOff },
        CallerCase { "MaskWithASecondTextureUnit", Picture::Mask, 8, 8, 39, 21, 0, 0, 1, 1, secondUnitOn,
            secondUnitOff }),
    [](const ::testing::TestParamInfo<CallerCase>& info) { return std::string(info.param.name); });

TEST_F(GImageTest, AnAlphaTestOfTheCallersStaysInForce)
{
    GImage below(rect(100, 100, 40, 10));
    below.color(1, 0, 0, 1);
    below.draw();
    glColor4f(1, 1, 1, 1);
    // An opaque green texel and a clear blue one, ten pixels each.
    GImage image(rect(100, 100, 20, 10));
    image.addTexture(
        testgl::makeSurface(testgl::Layout::RGBA32, 2, 1, { 0, 255, 0, 255, 0, 0, 255, 0 }), false);
    image.setBlending(true);
    // Passes only what is less than three quarters opaque: the clear texel,
    // which blends to nothing.
    glAlphaFunc(GL_LESS, 0.75f);
    glEnable(GL_ALPHA_TEST);
    GDrawState state;
    state.read();
    image.setDrawState(&state);
    image.draw();

    EXPECT_TRUE(pixelIs(105, 105, Rgba { 255, 0, 0, 255 }, 0));
    EXPECT_TRUE(pixelIs(115, 105, Rgba { 255, 0, 0, 255 }, 0));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    GLint func = 0;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &func);
    EXPECT_EQ(func, GL_LESS);
    glDisable(GL_ALPHA_TEST);
    glAlphaFunc(GL_ALWAYS, 0.0f);
}

TEST_F(GImageTest, UnderLightingTheMaterialDecidesTheBlending)
{
    // Lit, the colour comes from the material, here half transparent: the
    // opaque picture still blends, whatever the current colour says.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_LIGHTING);
    const GLfloat ambient[4] = { 1, 1, 1, 1 };
    const GLfloat material[4] = { 1, 1, 1, 0.5f };
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, material);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, material);
    glColor4f(1, 1, 1, 1);
    GImage image(rect(100, 100, 10, 10));
    image.addTexture(testgl::makeSurface(testgl::Layout::RGB24, 1, 1, { 200, 100, 40, 255 }), false);
    image.setBlending(true);
    GDrawState state;
    state.read();
    image.setDrawState(&state);
    image.draw();
    glDisable(GL_LIGHTING);
    const GLfloat defaultAmbient[4] = { 0.2f, 0.2f, 0.2f, 1 };
    const GLfloat defaultMaterialAmbient[4] = { 0.2f, 0.2f, 0.2f, 1 };
    const GLfloat defaultMaterialDiffuse[4] = { 0.8f, 0.8f, 0.8f, 1 };
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, defaultAmbient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, defaultMaterialAmbient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, defaultMaterialDiffuse);
    glDisable(GL_DEPTH_TEST);

    EXPECT_TRUE(pixelIs(105, 105, Rgba { 100, 50, 20, 255 }, 2));
}

TEST_F(GImageTest, DrawingAllocatesNothing)
{
    GImage image(rect(100, 100, 20, 20));
    image.addTexture(fourColours(), true);
    image.setBlending(true);
    image.color(1, 1, 1, 1);
    image.move(1, 2, 0);
    image.rotate(0, 0, 10);
    // Drawn as rectangles of opaque texels.
    GImage mask(rect(100, 100, 39, 21));
    mask.addTexture(maskPicture(), false);
    mask.setBlending(true);
    mask.color(1, 1, 1, 1);
    GDrawState state;
    state.read();
    image.setDrawState(&state);
    mask.setDrawState(&state);
    // The driver's first-draw work is not the images'.
    image.draw();
    mask.draw();
    AllocCounter counter;
    for (int i = 0; i < 10; ++i) {
        image.draw();
        mask.draw();
    }
    EXPECT_EQ(counter.count(), 0u);
}

} // namespace
