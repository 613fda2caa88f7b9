// GPixMap against a real GL context: where its pixels land in the window for
// every picture layout, what it keeps in its pixel buffer, and how it releases
// a picture it replaces or holds when it goes.

#define GL_GLEXT_PROTOTYPES 1
#include "GPixMap.h"

#include "GLWindow.h"
#include "TestFiles.h"

#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using testfiles::PictureKind;

namespace {

const int W = 5, H = 3;

class GPixMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(testgl::window(), nullptr);
        testgl::pixelProjection();
        testgl::glError();
    }
    void TearDown() override
    {
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        glLoadIdentity();
        EXPECT_EQ(testgl::glError(), static_cast<unsigned>(GL_NO_ERROR));
    }

    std::string writePicture(const std::string& name, PictureKind kind,
        const std::vector<unsigned char>& picture, int w = W, int h = H)
    {
        std::string path = dir.file(name);
        EXPECT_TRUE(testfiles::writePicture(path, kind, w, h, picture));
        return path;
    }

    // Expects picture pixel (x, y) at window pixel (left + x, top + y), blended
    // over `background` with the picture's alpha, wherever that lies in the window.
    void expectPicture(const std::vector<unsigned char>& picture, int left, int top, int background = 0,
        int tolerance = 3, int w = W, int h = H)
    {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int wx = left + x, wy = top + y;
                if (wx < 0 || wy < 0 || wx >= 1024 || wy >= 768)
                    continue;
                const unsigned char* p = &picture[(y * w + x) * 4];
                float a = p[3] / 255.0f;
                testgl::Rgba want { static_cast<int>(p[0] * a + background * (1 - a) + 0.5f),
                    static_cast<int>(p[1] * a + background * (1 - a) + 0.5f),
                    static_cast<int>(p[2] * a + background * (1 - a) + 0.5f), 255 };
                EXPECT_TRUE(testgl::pixelIs(wx, wy, want, tolerance)) << "picture pixel " << x << "," << y;
            }
        }
    }

    void clearTo(float grey)
    {
        glClearColor(grey, grey, grey, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0, 0, 0, 0);
    }

    GLint bufferSize(GLuint buffer)
    {
        GLint size = -1;
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
        glGetBufferParameteriv(GL_PIXEL_UNPACK_BUFFER, GL_BUFFER_SIZE, &size);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        return size;
    }

    testfiles::TempDir dir;
};

TEST_F(GPixMapTest, PositionCountsFromTheTopLeftCorner)
{
    GPixMap fresh;
    EXPECT_EQ(fresh.getWindowX(), 0.0f);
    EXPECT_EQ(fresh.getWindowY(), 768.0f);

    struct Case {
        float x, y;
        float windowX, windowY;
    } cases[] = {
        { 100, 50, 100, 718 },
        { 0, 0, 0, 768 },
        { 0, 768, 0, 0 },
        { -5, 800, -5, -32 },
    };
    for (const Case& c : cases) {
        GPixMap pixmap;
        pixmap.setPosition(c.x, c.y);
        EXPECT_EQ(pixmap.getWindowX(), c.windowX);
        EXPECT_EQ(pixmap.getWindowY(), c.windowY);
    }
}

TEST_F(GPixMapTest, PixelsLandAtTheirWindowPlaceWhateverTheTransform)
{
    std::vector<unsigned char> picture = testfiles::patternPicture(W, H);
    std::string name = writePicture("place.png", PictureKind::PngRGB, picture);
    struct Case {
        const char* what;
        bool positioned;
        int x, y;
    } cases[] = {
        { "a new pixel map, at the top-left corner", false, 0, 0 },
        { "at 100, 50", true, 100, 50 },
        { "partly off the bottom-right corner", true, 1021, 766 },
        { "partly off the top-left corner", true, -2, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GPixMap pixmap;
        pixmap.addTexture(name);
        if (c.positioned)
            pixmap.setPosition(static_cast<float>(c.x), static_cast<float>(c.y));
        // Neither the model-view nor the object's own transform moves the picture.
        pixmap.move(300, 200, 0);
        pixmap.rotate(0, 0, 30);
        pixmap.scale(3, 3, 1);
        glLoadIdentity();
        glTranslatef(17, 9, 0);
        clearTo(0);
        pixmap.draw();
        expectPicture(picture, c.x, c.y);
        // Nothing beside it.
        if (c.x + W < 1024 && c.y >= 0) {
            EXPECT_TRUE(testgl::pixelIs(c.x + W, c.y, testgl::Rgba { 0, 0, 0, 0 }));
        }
        if (c.y + H < 768 && c.x >= 0) {
            EXPECT_TRUE(testgl::pixelIs(c.x, c.y + H, testgl::Rgba { 0, 0, 0, 0 }));
        }
    }
}

// Every layout shows its own colours, upright, with alpha where the picture has
// it (drawn blended over white), even with a texture enabled and bound before.
class GPixMapLayoutTest : public GPixMapTest, public ::testing::WithParamInterface<PictureKind> { };

TEST_P(GPixMapLayoutTest, PictureShowsItsColoursFromItsTopLeftCorner)
{
    const PictureKind kind = GetParam();
    const bool hasAlpha = kind == PictureKind::PngRGBA || kind == PictureKind::BmpBGRA;
    std::vector<unsigned char> picture
        = testfiles::patternPicture(W, H, hasAlpha, kind == PictureKind::PngGrey);
    std::string name = writePicture(std::string("layout_") + testfiles::kindName(kind), kind, picture);

    GPixMap pixmap;
    pixmap.addTexture(name);
    ASSERT_NE(pixmap.getSurface(), nullptr);
    ASSERT_NE(pixmap.getBufferId(), 0u);
    // Pictures that are red, green, blue bytes keep three bytes a pixel; every
    // other layout is kept as four. Rows carry no padding either way.
    const int bytesPerPixel = kind == PictureKind::PngRGB ? 3 : 4;
    EXPECT_EQ(bufferSize(pixmap.getBufferId()), W * H * bytesPerPixel);
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 1);

    // A texture of one dark colour, enabled and bound: it must not tint the pixels.
    GLuint dark = 0;
    const unsigned char darkTexel[4] = { 10, 10, 10, 255 };
    glGenTextures(1, &dark);
    glBindTexture(GL_TEXTURE_2D, dark);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, darkTexel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glEnable(GL_TEXTURE_2D);

    clearTo(1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    pixmap.setPosition(100, 50);
    pixmap.draw();
    glDisable(GL_BLEND);
    expectPicture(picture, 100, 50, 255, kind == PictureKind::Bmp16 ? 8 : 3);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glDeleteTextures(1, &dark);
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, GPixMapLayoutTest,
    ::testing::Values(PictureKind::PngRGB, PictureKind::PngRGBA, PictureKind::PngGrey,
        PictureKind::BmpPalette, PictureKind::Bmp16, PictureKind::BmpBGR, PictureKind::BmpBGRA,
        PictureKind::BmpXRGB),
    [](const ::testing::TestParamInfo<PictureKind>& info) {
        return std::string(testfiles::kindName(info.param));
    });

TEST_F(GPixMapTest, PixelMapWithoutPictureDrawsNothing)
{
    {
        std::ofstream junk(dir.file("junk.png"));
        junk << "not a picture";
    }
    struct Case {
        const char* what;
        std::string name;
        std::string printed;
    } cases[] = {
        { "no name", "", "" },
        { "a missing file", dir.file("missing.png"), "No such texname: " + dir.file("missing.png") + "\n" },
        { "an undecodable file", dir.file("junk.png"),
            "Unable to decode picture " + dir.file("junk.png") + ": Unsupported image format\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GPixMap pixmap;
        ::testing::internal::CaptureStdout();
        pixmap.addTexture(c.name);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(pixmap.getSurface(), nullptr);
        EXPECT_EQ(pixmap.getBufferId(), 0u);

        // render() makes no GL call: the pixel zoom and raster position stay.
        glPixelZoom(2, 3);
        glWindowPos2f(7, 8);
        clearTo(0);
        pixmap.draw();
        float zoom[2] = { 0, 0 }, raster[4] = { 0, 0, 0, 0 };
        glGetFloatv(GL_ZOOM_X, &zoom[0]);
        glGetFloatv(GL_ZOOM_Y, &zoom[1]);
        glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
        EXPECT_EQ(zoom[0], 2.0f);
        EXPECT_EQ(zoom[1], 3.0f);
        EXPECT_EQ(raster[0], 7.0f);
        EXPECT_EQ(raster[1], 8.0f);
        EXPECT_TRUE(testgl::pixelIs(0, 0, testgl::Rgba { 0, 0, 0, 0 }));
    }
    glPixelZoom(1, 1);
}

TEST_F(GPixMapTest, SecondPictureReplacesTheFirstAndReleasesIt)
{
    std::vector<unsigned char> first = testfiles::patternPicture(8, 6);
    std::vector<unsigned char> second = testfiles::patternPicture(W, H, false, true);
    std::string firstName = writePicture("first.png", PictureKind::PngRGB, first, 8, 6);
    std::string secondName = writePicture("second.bmp", PictureKind::BmpPalette, second);

    GPixMap pixmap;
    pixmap.setPosition(40, 30);
    pixmap.addTexture(firstName);
    ASSERT_NE(pixmap.getSurface(), nullptr);
    // Hold a reference of our own, so that the pixel map's release shows in the count.
    SDL_Surface* firstSurface = const_cast<SDL_Surface*>(pixmap.getSurface());
    ++firstSurface->refcount;
    const GLuint firstBuffer = pixmap.getBufferId();

    pixmap.addMipMap(secondName);
    EXPECT_EQ(firstSurface->refcount, 1);
    SDL_FreeSurface(firstSurface);
    EXPECT_NE(pixmap.getBufferId(), firstBuffer);
    EXPECT_FALSE(glIsBuffer(firstBuffer));
    EXPECT_TRUE(glIsBuffer(pixmap.getBufferId()));

    clearTo(0);
    pixmap.draw();
    expectPicture(second, 40, 30);
    // Where only the larger first picture reached, the window stays clear.
    EXPECT_TRUE(testgl::pixelIs(40 + 6, 30 + 4, testgl::Rgba { 0, 0, 0, 0 }));

    // A picture that does not load leaves the second one in place.
    const GLuint secondBuffer = pixmap.getBufferId();
    ::testing::internal::CaptureStdout();
    pixmap.addTexture(dir.file("missing.png"));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(pixmap.getBufferId(), secondBuffer);
    clearTo(0);
    pixmap.draw();
    expectPicture(second, 40, 30);
}

TEST_F(GPixMapTest, DestructionReleasesSurfaceAndBuffer)
{
    std::string name = writePicture("gone.png", PictureKind::PngRGBA, testfiles::patternPicture(W, H, true));
    std::unique_ptr<GPixMap> pixmap(new GPixMap());
    pixmap->addTexture(name);
    ASSERT_NE(pixmap->getSurface(), nullptr);
    SDL_Surface* surface = const_cast<SDL_Surface*>(pixmap->getSurface());
    ++surface->refcount;
    const GLuint buffer = pixmap->getBufferId();
    ASSERT_TRUE(glIsBuffer(buffer));

    pixmap.reset();
    EXPECT_EQ(surface->refcount, 1);
    SDL_FreeSurface(surface);
    EXPECT_FALSE(glIsBuffer(buffer));
}

} // namespace
