// GObject against a real GL context: what a drawable shows and what it leaves
// for the next one. Texture colours for every surface layout, texture
// replacement and ownership, filtering and wrapping, texturing on and off,
// wireframe, colour, the order of the transform, and image files.
//
// GObject is abstract; GImage is the drawable that exercises it here, through
// a probe that also records the GL state its render() meets.

#include "GImage.h"
#include "GLWindow.h"
#include "TestFiles.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using testgl::Rgba;

// ---------------------------------------------------------------------------
// Pictures and surfaces

struct Texel {
    int r, g, b, a;
};

struct Picture {
    int w;
    int h;
    std::vector<Texel> texels;

    const Texel& at(int x, int y) const { return texels[static_cast<size_t>(y) * w + x]; }
    std::vector<unsigned char> rgba() const
    {
        std::vector<unsigned char> bytes;
        for (const Texel& t : texels) {
            bytes.push_back(static_cast<unsigned char>(t.r));
            bytes.push_back(static_cast<unsigned char>(t.g));
            bytes.push_back(static_cast<unsigned char>(t.b));
            bytes.push_back(static_cast<unsigned char>(t.a));
        }
        return bytes;
    }
};

const Texel kRed { 255, 0, 0, 255 }, kGreen { 0, 255, 0, 255 }, kBlue { 0, 0, 255, 255 };
const Texel kYellow { 255, 255, 0, 255 }, kCyan { 0, 255, 255, 255 }, kMagenta { 255, 0, 255, 255 };
const Texel kBlack { 0, 0, 0, 255 }, kWhite { 255, 255, 255, 255 }, kGrey { 128, 128, 128, 255 };
const Texel kHalfWhite { 255, 255, 255, 128 };

// Eight colours, one of them half transparent.
const Picture kColours { 4, 2, { kRed, kGreen, kBlue, kHalfWhite, kYellow, kCyan, kMagenta, kBlack } };
// Five texels wide: 24-bit rows of 15 bytes are padded to 16.
const Picture kColours5 { 5, 2,
    { kRed, kGreen, kBlue, kHalfWhite, kYellow, kCyan, kMagenta, kBlack, kGrey, kWhite } };
// Opaque but for magenta, which a colour key makes fully transparent.
const Picture kKeyed { 4, 2, { kRed, kGreen, kBlue, kWhite, kYellow, kCyan, { 255, 0, 255, 0 }, kBlack } };
const Picture kGreys { 4, 2,
    { { 0, 0, 0, 255 }, { 85, 85, 85, 255 }, { 170, 170, 170, 255 }, { 255, 255, 255, 255 },
        { 255, 255, 255, 255 }, { 170, 170, 170, 255 }, { 85, 85, 85, 255 }, { 0, 0, 0, 255 } } };
const Picture kGreysAlpha { 4, 2,
    { { 0, 0, 0, 255 }, { 85, 85, 85, 255 }, { 170, 170, 170, 128 }, { 255, 255, 255, 0 },
        { 255, 255, 255, 255 }, { 170, 170, 170, 64 }, { 85, 85, 85, 255 }, { 0, 0, 0, 255 } } };
// Two partly transparent palette entries: decoded to 32-bit RGBA.
const Picture kTwoTransparent { 4, 2,
    { kRed, kGreen, kBlue, kHalfWhite, kYellow, kCyan, { 255, 0, 255, 0 }, kBlack } };

// Writes the picture into a surface of any layout with masks (not palettised).
SDL_Surface* fill(SDL_Surface* s, const Picture& p) { return testgl::fillSurface(s, p.rgba()); }

SDL_Surface* made(testgl::Layout layout, const Picture& p)
{
    return testgl::makeSurface(layout, p.w, p.h, p.rgba());
}

// The picture as an image file of the given kind, so that the table also
// covers the surfaces the image library decodes. The files go to a folder that
// is removed when the program ends.
std::string pictureFile(const std::string& name, const Picture& p, testfiles::PictureKind kind)
{
    static testfiles::TempDir dir;
    const std::string path = dir.file(name + ".png");
    EXPECT_TRUE(testfiles::writePicture(path, kind, p.w, p.h, p.rgba())) << path;
    return path;
}

// ---------------------------------------------------------------------------
// The probe: a GImage that shows the GObject fields to the tests and records
// what its render() meets.

class Probe : public GImage {
public:
    explicit Probe(const GRectangle2D& rect)
        : GImage(rect)
    {
    }

    using GObject::hasTexture;
    using GObject::position;
    using GObject::smoothFilter;
    using GObject::surface;
    using GObject::texId;

    struct Seen {
        bool texture2D;
        GLint binding;
        GLint polygonMode[2];
    };
    Seen seen {};
    int renders = 0;

    void render() override
    {
        ++renders;
        seen.texture2D = glIsEnabled(GL_TEXTURE_2D) == GL_TRUE;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &seen.binding);
        glGetIntegerv(GL_POLYGON_MODE, seen.polygonMode);
        GImage::render();
    }
};

GRectangle2D rect(float x, float y, float w, float h) { return GRectangle2D(GVector2D(x, y), w, h); }

GLint texParameter(GLuint id, GLenum name)
{
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, id);
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// The background that every drawing case starts from: mid-dark grey, so that
// both transparency and black texels show.
const Rgba kBackground { 64, 64, 64, 255 };

void clearToBackground()
{
    testgl::pixelProjection();
    glClearColor(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// What a texel looks like blended (source alpha) over the background.
Rgba over(const Texel& t, bool alphaKept)
{
    double a = alphaKept ? t.a / 255.0 : 1.0;
    auto mix = [a](int c, int bg) { return static_cast<int>(std::lround(c * a + bg * (1.0 - a))); };
    return Rgba { mix(t.r, kBackground.r), mix(t.g, kBackground.g), mix(t.b, kBackground.b), 255 };
}

// Checks the centre of every texel of a picture drawn with `size` pixels per texel at (x0, y0).
void expectPicture(const Picture& p, int x0, int y0, int size, bool alphaKept)
{
    for (int y = 0; y < p.h; ++y) {
        for (int x = 0; x < p.w; ++x) {
            EXPECT_TRUE(testgl::pixelIs(
                x0 + x * size + size / 2, y0 + y * size + size / 2, over(p.at(x, y), alphaKept)))
                << "texel (" << x << ", " << y << ")";
        }
    }
}

class GObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(testgl::window(), nullptr);
        clearToBackground();
        testgl::glError();
    }
    void TearDown() override
    {
        EXPECT_EQ(testgl::glError(), static_cast<unsigned int>(GL_NO_ERROR));
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
};

// ---------------------------------------------------------------------------
// Colours for every surface layout, uploaded as one level and as a mipmap chain.

struct LayoutCase {
    const char* name;
    Picture picture;
    // Whether the texture keeps the picture's transparency (alpha or colour key).
    bool alphaKept;
    // Bytes per pixel and palette of the surface the object ends up holding,
    // to make sure the case covers the layout it names.
    int bytesPerPixel;
    bool palette;
    std::function<SDL_Surface*(const Picture&)> make; // a surface ...
    std::function<std::string(const Picture&)> file; // ... or an image file
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

enum class Upload { Texture, MipMap };

const LayoutCase kLayouts[] = {
    { "RGB24", kColours, false, 3, false, [](const Picture& p) { return made(testgl::Layout::RGB24, p); },
        nullptr },
    { "RGB24FiveWideWithPaddedRows", kColours5, false, 3, false,
        [](const Picture& p) { return made(testgl::Layout::RGB24, p); }, nullptr },
    { "BGR24", kColours, false, 3, false,
        [](const Picture& p) {
            return fill(SDL_CreateRGBSurface(SDL_SWSURFACE, p.w, p.h, 24, 0xff0000, 0xff00, 0xff, 0), p);
        },
        nullptr },
    { "RGBA32", kColours, true, 4, false, [](const Picture& p) { return made(testgl::Layout::RGBA32, p); },
        nullptr },
    { "BGRA32AsMadeForText", kColours, true, 4, false,
        [](const Picture& p) { return made(testgl::Layout::BGRA32, p); }, nullptr },
    { "ARGBInMemoryOrder", kColours, true, 4, false,
        [](const Picture& p) {
            return fill(
                SDL_CreateRGBSurface(SDL_SWSURFACE, p.w, p.h, 32, 0xff00, 0xff0000, 0xff000000, 0xff), p);
        },
        nullptr },
    { "XRGB32WithoutAlphaMask", kColours, false, 4, false,
        [](const Picture& p) { return made(testgl::Layout::XRGB32, p); }, nullptr },
    { "RGB565", kColours, false, 2, false, [](const Picture& p) { return made(testgl::Layout::RGB565, p); },
        nullptr },
    { "Palettised", kColours, false, 1, true,
        [](const Picture& p) { return made(testgl::Layout::Palette8, p); }, nullptr },
    { "PalettisedWithColourKey", kKeyed, true, 1, true,
        [](const Picture& p) {
            SDL_Surface* s = made(testgl::Layout::Palette8, p);
            // Palette entries follow first appearance: magenta is entry 6.
            SDL_SetColorKey(s, SDL_SRCCOLORKEY, 6);
            return s;
        },
        nullptr },
    { "RGBWithColourKey", kKeyed, true, 3, false,
        [](const Picture& p) {
            SDL_Surface* s = made(testgl::Layout::RGB24, p);
            SDL_SetColorKey(s, SDL_SRCCOLORKEY, SDL_MapRGB(s->format, 255, 0, 255));
            return s;
        },
        nullptr },
    // Rows of 20 bytes for 12 bytes of pixels: no row length in pixels or
    // alignment describes them.
    { "RGB24WithRowsNoAlignmentDescribes", kColours, false, 3, false,
        [](const Picture& p) {
            return fill(testgl::borrowedSurface(p.w, p.h, 24, 20, 0xff, 0xff00, 0xff0000, 0), p);
        },
        nullptr },
    // Rows of six pixels' room for four pixels.
    { "RGBA32WithLongRows", kColours, true, 4, false,
        [](const Picture& p) {
            return fill(testgl::borrowedSurface(p.w, p.h, 32, 24, 0xff, 0xff00, 0xff0000, 0xff000000), p);
        },
        nullptr },
    { "PngRGB", kColours, false, 3, false, nullptr,
        [](const Picture& p) { return pictureFile("rgb", p, testfiles::PictureKind::PngRGB); } },
    { "PngRGBA", kColours, true, 4, false, nullptr,
        [](const Picture& p) { return pictureFile("rgba", p, testfiles::PictureKind::PngRGBA); } },
    { "PngPalettised", kColours, false, 1, true, nullptr,
        [](const Picture& p) {
            Picture opaque = p;
            for (Texel& t : opaque.texels)
                t.a = 255;
            return pictureFile("indexed", opaque, testfiles::PictureKind::PngPalette);
        } },
    { "PngPalettisedOneTransparentEntry", kKeyed, true, 1, true, nullptr,
        [](const Picture& p) { return pictureFile("indexed_key", p, testfiles::PictureKind::PngPalette); } },
    { "PngPalettisedSeveralTransparentEntries", kTwoTransparent, true, 4, false, nullptr,
        [](const Picture& p) {
            return pictureFile("indexed_alpha", p, testfiles::PictureKind::PngPalette);
        } },
    { "PngGreyscale", kGreys, false, 1, true, nullptr,
        [](const Picture& p) { return pictureFile("grey", p, testfiles::PictureKind::PngGrey); } },
    { "PngGreyWithAlpha", kGreysAlpha, true, 4, false, nullptr,
        [](const Picture& p) { return pictureFile("grey_alpha", p, testfiles::PictureKind::PngGreyAlpha); } },
};

class LayoutTable : public GObjectTest,
                    public ::testing::WithParamInterface<std::tuple<LayoutCase, Upload>> { };

TEST_P(LayoutTable, TextureShowsThePictureColours)
{
    const LayoutCase& c = std::get<0>(GetParam());
    const Upload upload = std::get<1>(GetParam());
    const Picture& p = c.picture;
    // The mipmap builder scales other sizes to a power of two, mixing texels.
    if (upload == Upload::MipMap && (p.w & (p.w - 1)) != 0)
        GTEST_SKIP() << "not a power-of-two width";

    const int size = 16, x0 = 100, y0 = 100;
    Probe image(rect(x0, y0, static_cast<float>(p.w * size), static_cast<float>(p.h * size)));
    // A pixel map leaves the unpack alignment at 1 for good; uploads must not depend on it.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (c.make) {
        SDL_Surface* s = c.make(p);
        ASSERT_NE(s, nullptr);
        if (upload == Upload::Texture)
            image.addTexture(s, false);
        else
            image.addMipMap(s, false);
    } else {
        const std::string path = c.file(p);
        if (upload == Upload::Texture)
            image.addTexture(path, false);
        else
            image.addMipMap(path, false);
    }
    ASSERT_TRUE(image.hasTexture);
    ASSERT_NE(image.surface, nullptr);
    EXPECT_EQ(image.surface->format->BytesPerPixel, c.bytesPerPixel);
    EXPECT_EQ(image.surface->format->palette != nullptr, c.palette);

    // The upload leaves the unpack state as it found it.
    GLint alignment = 0, rowLength = -1;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    EXPECT_EQ(alignment, 1);
    EXPECT_EQ(rowLength, 0);

    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    image.draw();
    glDisable(GL_BLEND);
    expectPicture(p, x0, y0, size, c.alphaKept);
}

INSTANTIATE_TEST_SUITE_P(GObject, LayoutTable,
    ::testing::Combine(::testing::ValuesIn(kLayouts), ::testing::Values(Upload::Texture, Upload::MipMap)),
    [](const ::testing::TestParamInfo<std::tuple<LayoutCase, Upload>>& info) {
        return std::string(std::get<0>(info.param).name)
            + (std::get<1>(info.param) == Upload::Texture ? "Texture" : "MipMap");
    });

// ---------------------------------------------------------------------------
// Texture replacement, ownership and parameters

const Picture kFour { 2, 2, { kRed, kGreen, kBlue, kWhite } };

TEST_F(GObjectTest, AddingTheSameSurfaceAgainDoesNothing)
{
    Probe image(rect(100, 100, 64, 64));
    SDL_Surface* s = made(testgl::Layout::RGBA32, kFour);
    image.addTexture(s, false);
    // New pixels and another filter: neither may reach the texture.
    fill(s, Picture { 2, 2, { kYellow, kYellow, kYellow, kYellow } });
    image.addTexture(s, true);

    EXPECT_EQ(image.surface, s);
    EXPECT_FALSE(image.smoothFilter);
    EXPECT_EQ(texParameter(image.texId, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    image.draw();
    expectPicture(kFour, 100, 100, 32, true);
}

TEST_F(GObjectTest, ASecondSurfaceFreesTheFirstAndKeepsTheTextureName)
{
    Probe image(rect(100, 100, 64, 64));
    SDL_Surface* first = made(testgl::Layout::RGBA32, kFour);
    ++first->refcount; // keep it readable after the object frees it
    image.addTexture(first, false);
    const GLuint name = image.texId;
    ASSERT_NE(name, 0u);

    const Picture yellow { 2, 2, { kYellow, kYellow, kYellow, kYellow } };
    SDL_Surface* second = made(testgl::Layout::RGB24, yellow);
    image.addTexture(second, true);

    EXPECT_EQ(first->refcount, 1) << "the first surface was not freed";
    SDL_FreeSurface(first);
    EXPECT_EQ(image.surface, second);
    EXPECT_EQ(image.texId, name);
    EXPECT_TRUE(image.smoothFilter);
    EXPECT_EQ(texParameter(name, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(texParameter(name, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    image.draw();
    expectPicture(yellow, 100, 100, 32, false);
}

TEST_F(GObjectTest, DestroyingTheObjectFreesItsSurface)
{
    SDL_Surface* s = made(testgl::Layout::RGB24, kFour);
    ++s->refcount;
    {
        Probe image(rect(0, 0, 10, 10));
        image.addTexture(s, false);
    }
    EXPECT_EQ(s->refcount, 1);
    SDL_FreeSurface(s);
}

TEST_F(GObjectTest, ASurfaceWithoutWholeBytesPerPixelIsNotTaken)
{
    SDL_Surface* bits = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 1, 0, 0, 0, 0);
    ASSERT_NE(bits, nullptr);
    Probe image(rect(0, 0, 10, 10));
    image.addTexture(bits, false);
    image.addMipMap(bits, false);
    EXPECT_FALSE(image.hasTexture);
    EXPECT_EQ(image.surface, nullptr);
    EXPECT_EQ(image.texId, 0u);
    SDL_FreeSurface(bits);
}

TEST_F(GObjectTest, NullSurfaceChangesNothing)
{
    Probe image(rect(0, 0, 10, 10));
    image.addTexture(static_cast<SDL_Surface*>(nullptr), false);
    image.addMipMap(static_cast<SDL_Surface*>(nullptr), false);
    EXPECT_FALSE(image.hasTexture);
    EXPECT_EQ(image.texId, 0u);
}

TEST_F(GObjectTest, TexturesClampToTheEdge)
{
    Probe image(rect(0, 0, 10, 10));
    image.addTexture(made(testgl::Layout::RGB24, kFour), true);
    EXPECT_EQ(texParameter(image.texId, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(texParameter(image.texId, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
}

TEST_F(GObjectTest, NearestFilteringKeepsSquareTexels)
{
    Probe image(rect(100, 100, 64, 64));
    image.addTexture(made(testgl::Layout::RGB24, kFour), false);
    image.draw();
    // Both sides of the boundary between red and green are pure.
    EXPECT_TRUE(testgl::pixelIs(131, 110, { 255, 0, 0, 255 }));
    EXPECT_TRUE(testgl::pixelIs(132, 110, { 0, 255, 0, 255 }));
    EXPECT_TRUE(testgl::pixelIs(110, 131, { 255, 0, 0, 255 }));
    EXPECT_TRUE(testgl::pixelIs(110, 132, { 0, 0, 255, 255 }));
}

TEST_F(GObjectTest, LinearFilteringBlendsAtTheBoundaryButNotAtTheClampedEdge)
{
    Probe image(rect(100, 100, 64, 64));
    image.addTexture(made(testgl::Layout::RGB24, kFour), true);
    image.draw();
    Rgba boundary = testgl::pixel(132, 100);
    EXPECT_GT(boundary.r, 60);
    EXPECT_GT(boundary.g, 60);
    // At the left edge a repeating texture would take in the green of the
    // other side; clamped to the edge it stays red.
    EXPECT_TRUE(testgl::pixelIs(100, 100, { 255, 0, 0, 255 }));
}

TEST_F(GObjectTest, AddMipMapBuildsTheLevelChainWithTheGivenFilters)
{
    Probe image(rect(0, 0, 10, 10));
    image.addMipMap(made(testgl::Layout::BGRA32, kColours), false);
    ASSERT_TRUE(image.hasTexture);
    glBindTexture(GL_TEXTURE_2D, image.texId);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 2, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(texParameter(image.texId, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(texParameter(image.texId, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_FALSE(image.smoothFilter);
}

// ---------------------------------------------------------------------------
// Texturing, colour and wireframe as draw() applies them

TEST_F(GObjectTest, UntexturedObjectDrawsWithTexturingDisabled)
{
    Probe image(rect(100, 100, 20, 20));
    image.color(0, 0, 1, 1);
    // A part may have left texturing on with some texture bound.
    GLuint other = 0;
    glGenTextures(1, &other);
    glBindTexture(GL_TEXTURE_2D, other);
    glEnable(GL_TEXTURE_2D);
    image.draw();
    EXPECT_FALSE(image.seen.texture2D);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(testgl::pixelIs(110, 110, { 0, 0, 255, 255 }));
    glDeleteTextures(1, &other);
}

TEST_F(GObjectTest, TexturedObjectBindsItsTextureAndLeavesTexturingOff)
{
    Probe image(rect(100, 100, 64, 64));
    image.addTexture(made(testgl::Layout::RGB24, kFour), false);
    glBindTexture(GL_TEXTURE_2D, 0);
    image.draw();
    EXPECT_TRUE(image.seen.texture2D);
    EXPECT_EQ(image.seen.binding, static_cast<GLint>(image.texId));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    expectPicture(kFour, 100, 100, 32, false);
}

TEST_F(GObjectTest, TextureSwitchedOffAndBackOnWithoutAnUpload)
{
    Probe image(rect(100, 100, 64, 64));
    SDL_Surface* s = made(testgl::Layout::RGB24, kFour);
    image.addTexture(s, false);
    image.color(1, 1, 1, 1);

    image.enableTexture(false);
    image.draw();
    EXPECT_FALSE(image.seen.texture2D);
    expectPicture(Picture { 2, 2, { kWhite, kWhite, kWhite, kWhite } }, 100, 100, 32, false);

    // Changed surface pixels do not reach the texture: switching it back on uploads nothing.
    fill(s, Picture { 2, 2, { kYellow, kYellow, kYellow, kYellow } });
    image.enableTexture(true);
    clearToBackground();
    image.draw();
    EXPECT_TRUE(image.seen.texture2D);
    expectPicture(kFour, 100, 100, 32, false);
}

TEST_F(GObjectTest, ColourIsAppliedAndLeftCurrent)
{
    Probe coloured(rect(100, 100, 20, 20));
    coloured.color(1, 0, 0, 1);
    Probe plain(rect(200, 100, 20, 20));

    glColor4f(0, 1, 0, 1);
    plain.draw();
    EXPECT_TRUE(testgl::pixelIs(210, 110, { 0, 255, 0, 255 }));
    coloured.draw();
    EXPECT_TRUE(testgl::pixelIs(110, 110, { 255, 0, 0, 255 }));
    GLfloat current[4];
    glGetFloatv(GL_CURRENT_COLOR, current);
    EXPECT_FLOAT_EQ(current[0], 1.0f);
    EXPECT_FLOAT_EQ(current[1], 0.0f);
    // An object without a colour draws with whatever the last one left.
    clearToBackground();
    glColor4f(1, 0, 0, 1);
    plain.draw();
    EXPECT_TRUE(testgl::pixelIs(210, 110, { 255, 0, 0, 255 }));
}

TEST_F(GObjectTest, WireframeDrawsOutlinesAndTheNextObjectSetsItsOwnMode)
{
    Probe wire(rect(100.5f, 100.5f, 100, 100));
    wire.enableWireframe(true);
    wire.color(1, 1, 1, 1);
    wire.draw();
    EXPECT_EQ(wire.seen.polygonMode[0], GL_LINE);
    GLint mode[2] = { 0, 0 };
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_LINE);
    EXPECT_TRUE(testgl::pixelIs(100, 150, { 255, 255, 255, 255 }));
    EXPECT_TRUE(testgl::pixelIs(150, 100, { 255, 255, 255, 255 }));
    EXPECT_TRUE(testgl::pixelIs(150, 150, kBackground));

    Probe filled(rect(300, 100, 20, 20));
    filled.draw();
    EXPECT_EQ(filled.seen.polygonMode[0], GL_FILL);
    EXPECT_TRUE(testgl::pixelIs(310, 110, { 255, 255, 255, 255 }));

    // And back: the switch is the object's own.
    wire.enableWireframe(false);
    clearToBackground();
    wire.draw();
    EXPECT_TRUE(testgl::pixelIs(150, 150, { 255, 255, 255, 255 }));
}

// ---------------------------------------------------------------------------
// The transform: scale first, then rotation about z, y, x, then translation.

struct TransformCase {
    const char* name;
    GVector3D scaling;
    GVector3D rotation;
    GVector3D position;
    // Inside the bar when the order is right, and outside it when it is wrong.
    int litX, litY;
    int darkX, darkY;
};

void PrintTo(const TransformCase& c, std::ostream* os) { *os << c.name; }

class TransformTable : public GObjectTest, public ::testing::WithParamInterface<TransformCase> { };

// A 100 x 10 bar from the origin along x, drawn white. Each case names where
// its far end lands and where a wrong order would have put it.
TEST_P(TransformTable, BarLandsWhereTheOrderPutsIt)
{
    const TransformCase& c = GetParam();
    // Rotations out of the screen plane need depth room.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1024, 768, 0, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);

    Probe bar(rect(0, 0, 100, 10));
    bar.color(1, 1, 1, 1);
    bar.scale(c.scaling);
    bar.rotate(c.rotation);
    bar.move(c.position);
    GLfloat before[16], after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    bar.draw();
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(before[i], after[i]) << "draw() must leave the matrix as it found it";

    EXPECT_TRUE(testgl::pixelIs(c.litX, c.litY, { 255, 255, 255, 255 })) << "not drawn where expected";
    EXPECT_TRUE(testgl::pixelIs(c.darkX, c.darkY, kBackground)) << "drawn where a wrong order puts it";
}

INSTANTIATE_TEST_SUITE_P(GObject, TransformTable,
    ::testing::Values(
        // Scaled to 200 x 10, turned to point down, moved: x 290..300, y 100..300.
        // Turned before scaling it would be 20 x 100 at x 280..300, y 100..200.
        TransformCase { "ScaleBeforeRotationBeforeTranslation", { 2, 1, 1 }, { 0, 0, 90 }, { 300, 100, 0 },
            295, 290, 285, 150 },
        // z turn then x half-turn: x 290..300, y 300..400; the other way round x 300..310, y 400..500.
        TransformCase {
            "RotationAboutZBeforeX", { 1, 1, 1 }, { 180, 0, 90 }, { 300, 400, 0 }, 295, 310, 305, 490 },
        // z turn then y half-turn: x 300..310, y 400..500; the other way round x 290..300, y 300..400.
        TransformCase {
            "RotationAboutZBeforeY", { 1, 1, 1 }, { 0, 180, 90 }, { 300, 400, 0 }, 305, 490, 295, 310 },
        // y by 45 degrees, then x by 60: a point (x, y) lands at (0.707x, 0.5y + 0.612x);
        // the other way round at (0.707x + 0.612y, 0.5y). At x = 90 that is
        // (363.6, 357.6) against (363.6, 302.5).
        TransformCase {
            "RotationAboutYBeforeX", { 1, 1, 1 }, { 60, 45, 0 }, { 300, 300, 0 }, 364, 358, 364, 302 }),
    [](const ::testing::TestParamInfo<TransformCase>& info) { return std::string(info.param.name); });

TEST_F(GObjectTest, MoveReplacesThePosition)
{
    Probe image(rect(0, 0, 20, 20));
    image.color(1, 1, 1, 1);
    image.move(100, 100, 0);
    image.move(100, 100, 0);
    image.draw();
    EXPECT_TRUE(testgl::pixelIs(110, 110, { 255, 255, 255, 255 }));
    EXPECT_TRUE(testgl::pixelIs(210, 210, kBackground));
    image.move(GVector3D(1, 2, 3));
    image.move(GVector3D(1, 2, 3));
    EXPECT_EQ(image.position.x, 1.0f);
    EXPECT_EQ(image.position.y, 2.0f);
    EXPECT_EQ(image.position.z, 3.0f);
}

// ---------------------------------------------------------------------------
// Image files

// Every file that yields no picture says which file and why, once per load,
// and leaves the object's texture as it was.
TEST_F(GObjectTest, PictureFileFailuresSayWhichFileAndWhyAndKeepTheTexture)
{
    testfiles::TempDir dir;
    ASSERT_TRUE(dir.write("not_a_picture.png", "this is not a picture\n"));
    ASSERT_TRUE(dir.write("empty.png", ""));
    const std::string notAPicture = dir.file("not_a_picture.png");
    const std::string empty = dir.file("empty.png");
    const std::string truncated = pictureFile("truncated", kColours5, testfiles::PictureKind::PngRGB);
    std::filesystem::resize_file(truncated, std::filesystem::file_size(truncated) / 2);
    const std::string directory = dir.makeDir("directory.png");

    struct Case {
        std::string name;
        std::string line;
    } cases[] = {
        { "data/no/such/picture.png", "No such texname: data/no/such/picture.png" },
        { empty, "Unable to decode picture " + empty + ": Unsupported image format" },
        { notAPicture, "Unable to decode picture " + notAPicture + ": Unsupported image format" },
        { truncated, "Unable to decode picture " + truncated + ": Error reading the PNG file." },
        { directory, "Unable to decode picture " + directory + ": Is a directory" },
        // No name at all is no file: nothing to say.
        { "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe image(rect(0, 0, 10, 10));
        SDL_Surface* s = made(testgl::Layout::RGB24, kFour);
        image.addTexture(s, false);
        const GLuint name = image.texId;

        ::testing::internal::CaptureStdout();
        EXPECT_EQ(image.loadTexture(c.name), nullptr);
        image.addTexture(c.name, true);
        image.addMipMap(c.name, true);
        const std::string out = ::testing::internal::GetCapturedStdout();

        const std::string line = c.line.empty() ? "" : c.line + "\n";
        EXPECT_EQ(out, line + line + line);
        EXPECT_EQ(image.surface, s);
        EXPECT_EQ(image.texId, name);
        EXPECT_FALSE(image.smoothFilter);
    }
}

} // namespace
