// GTexture against a real GL context: what it prints, what it refuses, the
// ratios, the GL texture it makes and the colours a quad shows with it, for
// every picture layout SDL_image hands over.

#include "GTexture.h"

#include "GLWindow.h"
#include "TestFiles.h"

#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>

using testfiles::PictureKind;

namespace {

// Every test needs the shared window and pixel projection. GL errors left over from earlier tests
// are drained in SetUp.
class GTextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(testgl::window(), nullptr);
        testgl::pixelProjection();
        testgl::glError();
    }

    // Constructs a texture from `name`, returning what it printed.
    std::unique_ptr<GTexture> load(const std::string& name, std::string* printed)
    {
        ::testing::internal::CaptureStdout();
        // The constructor loads the file and prints, so the capture spans the construction only.
        std::unique_ptr<GTexture> texture(new GTexture(name));
        *printed = ::testing::internal::GetCapturedStdout();
        return texture;
    }

    // Draws the image part of the texture over w*scale x h*scale pixels from (x0, y0),
    // image row 0 at the top.
    void drawImage(GTexture& texture, int x0, int y0, int w, int h, int scale)
    {
        // draw() enables texturing and binds the texture; the quad below is textured by it.
        texture.draw();
        // The picture fills only the top-left part of the 1024 x 1024 texture, so texture
        // coordinates run from 0 to these ratios.
        float sx = texture.getWidthRatio(), sy = texture.getHeightRatio();
        float x1 = static_cast<float>(x0 + w * scale), y1 = static_cast<float>(y0 + h * scale);
        glBegin(GL_QUADS);
        // t = 0 goes to the top edge y0 and t = sy to the bottom, so image row 0 is drawn at the
        // top.
        glTexCoord2f(0, 0);
        glVertex2f(static_cast<float>(x0), static_cast<float>(y0));
        glTexCoord2f(0, sy);
        glVertex2f(static_cast<float>(x0), y1);
        glTexCoord2f(sx, sy);
        glVertex2f(x1, y1);
        glTexCoord2f(sx, 0);
        glVertex2f(x1, static_cast<float>(y0));
        glEnd();
        // Turns texturing back off so it does not affect later drawing or state checks.
        glDisable(GL_TEXTURE_2D);
    }

    testfiles::TempDir dir;
};

TEST_F(GTextureTest, FailuresAreSilentUntilTheFileOpens)
{
    {
        std::ofstream junk(dir.file("junk.png"));
        junk << "this is not a picture";
    }
    // 1025 is one texel more than the 1024 texture allows, in width for one file and height for
    // the other.
    std::vector<unsigned char> wide(1025 * 2 * 4, 200), tall(2 * 1025 * 4, 200);
    ASSERT_TRUE(testfiles::writePicture(dir.file("wide.png"), PictureKind::PngRGBA, 1025, 2, wide));
    ASSERT_TRUE(testfiles::writePicture(dir.file("tall.png"), PictureKind::PngRGB, 2, 1025, tall));

    struct Case {
        const char* what;
        std::string name;
        std::string printed;
    } cases[] = {
        { "an empty name", "", "" },
        { "a missing file", dir.file("missing.png"), "" },
        { "an undecodable file", dir.file("junk.png"),
            "Loading " + dir.file("junk.png") + "\nUnable to decode picture " + dir.file("junk.png")
                + ": Unsupported image format\n" },
        // Refused before it is opened, the same with any SDL.
        { "a directory", dir.makeDir("folder.png"),
            "Unable to decode picture " + dir.file("folder.png") + ": Is a directory\n" },
        // Larger than the 1024 x 1024 texture: refused after decoding, without a GL error.
        { "a picture 1025 wide", dir.file("wide.png"), "Loading " + dir.file("wide.png") + "\n" },
        { "a picture 1025 tall", dir.file("tall.png"), "Loading " + dir.file("tall.png") + "\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Unbinding first means the check after draw() shows whether an invalid texture bound
        // anything.
        glBindTexture(GL_TEXTURE_2D, 0);
        std::string printed;
        std::unique_ptr<GTexture> texture = load(c.name, &printed);
        EXPECT_EQ(printed, c.printed);
        EXPECT_FALSE(texture->is_valid());
        EXPECT_EQ(texture->getSurface(), nullptr);

        // Drawing an invalid texture must leave texturing off, nothing bound and no GL error.
        texture->draw();
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, 0);
        EXPECT_EQ(testgl::glError(), static_cast<unsigned>(GL_NO_ERROR));
    }
}

// For example, 256 / 1024 = 0.25 and 128 / 1024 = 0.125. A picture as large as the texture gives
// ratio 1.
TEST_F(GTextureTest, RatiosAreTheImageSizeOverTheTextureSize)
{
    struct Case {
        int w, h;
        float widthRatio, heightRatio;
    } cases[] = {
        { 256, 128, 0.25f, 0.125f },
        { 1024, 1024, 1.0f, 1.0f },
        { 1, 1024, 1.0f / 1024.0f, 1.0f },
        { 5, 3, 5.0f / 1024.0f, 3.0f / 1024.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // Each case overwrites the same file, which is loaded again by a new GTexture.
        std::string name = dir.file("ratio.png");
        ASSERT_TRUE(testfiles::writePicture(
            name, PictureKind::PngRGB, c.w, c.h, testfiles::patternPicture(c.w, c.h)));
        std::string printed;
        std::unique_ptr<GTexture> texture = load(name, &printed);
        EXPECT_EQ(printed, "Loading " + name + "\nLoaded ok\n");
        ASSERT_TRUE(texture->is_valid());
        EXPECT_EQ(texture->getWidthRatio(), c.widthRatio);
        EXPECT_EQ(texture->getHeightRatio(), c.heightRatio);
        EXPECT_EQ(testgl::glError(), static_cast<unsigned>(GL_NO_ERROR));
    }
}

TEST_F(GTextureTest, TextureIsAFixedSizeClampedLinearReplaceTexture)
{
    std::string name = dir.file("small.png");
    ASSERT_TRUE(
        testfiles::writePicture(name, PictureKind::PngRGBA, 3, 2, testfiles::patternPicture(3, 2, true)));
    std::string printed;
    std::unique_ptr<GTexture> texture = load(name, &printed);
    ASSERT_TRUE(texture->is_valid());

    // Unbinding first means the next check shows that draw() bound this texture.
    glBindTexture(GL_TEXTURE_2D, 0);
    texture->draw();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint value = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(static_cast<GLuint>(value), texture->getTextureId());

    // The level-0 texture is 1024 x 1024 whatever the picture size (here 3 x 2), with 8 alpha bits
    // because the picture has alpha.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &value);
    EXPECT_EQ(value, 1024);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &value);
    EXPECT_EQ(value, 1024);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &value);
    EXPECT_EQ(value, 8);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(value, GL_CLAMP);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
    EXPECT_EQ(value, GL_CLAMP);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    // With replace, the texel colour takes the place of the fragment colour; no current colour
    // tints it.
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
    EXPECT_EQ(value, GL_REPLACE);
    glDisable(GL_TEXTURE_2D);

    // Loading again changes nothing: same image, same texture, no output.
    const SDL_Surface* image = texture->getSurface();
    const GLuint textureName = texture->getTextureId();
    ::testing::internal::CaptureStdout();
    // A second load() on a valid texture must be a no-op: nothing printed, and the same surface
    // and texture name.
    texture->load();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(texture->getSurface(), image);
    EXPECT_EQ(texture->getTextureId(), textureName);
    EXPECT_EQ(testgl::glError(), static_cast<unsigned>(GL_NO_ERROR));
}

// Every layout shows its own colours, upright, with alpha where the picture has
// it: drawn blended over white, a translucent texel shows its alpha mix.
class GTextureLayoutTest : public GTextureTest, public ::testing::WithParamInterface<PictureKind> { };

TEST_P(GTextureLayoutTest, QuadShowsThePicturesColours)
{
    const PictureKind kind = GetParam();
    const bool hasAlpha = kind == PictureKind::PngRGBA || kind == PictureKind::BmpBGRA;
    const bool grey = kind == PictureKind::PngGrey;
    // A 5-bit channel steps by about 8.2 of 255 (255 / 31), so 16-bit pictures get a wider
    // tolerance.
    const int tolerance = kind == PictureKind::Bmp16 ? 8 : 3;
    // An odd width, so that 3-byte rows are padded.
    const int w = 5, h = 3, scale = 3;
    std::vector<unsigned char> picture = testfiles::patternPicture(w, h, hasAlpha, grey);
    std::string name = dir.file(std::string("layout_") + testfiles::kindName(kind));
    ASSERT_TRUE(testfiles::writePicture(name, kind, w, h, picture));

    // Whatever a pixel map left behind, the rows still read right.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::string printed;
    std::unique_ptr<GTexture> texture = load(name, &printed);
    ASSERT_TRUE(texture->is_valid()) << printed;
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    // A white background makes translucent texels show their blend.
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // At scale 3 each texel covers a 3 x 3 block of pixels.
    drawImage(*texture, 10, 20, w, h, scale);
    glDisable(GL_BLEND);
    EXPECT_EQ(testgl::glError(), static_cast<unsigned>(GL_NO_ERROR));

    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = &picture[(y * w + x) * 4];
            float a = p[3] / 255.0f;
            // Blends the picture over white with its alpha. Red 200 at alpha 128: 200 * 0.502 +
            // 255 * 0.498 + 0.5 = 227.9, which truncates to 227.
            testgl::Rgba want { static_cast<int>(p[0] * a + 255 * (1 - a) + 0.5f),
                static_cast<int>(p[1] * a + 255 * (1 - a) + 0.5f),
                static_cast<int>(p[2] * a + 255 * (1 - a) + 0.5f), 255 };
            // Each block's centre pixel is sampled, away from edges where linear filtering mixes
            // in neighbours. Texel (2, 1), for example, is read at (17, 24).
            EXPECT_TRUE(testgl::pixelIs(10 + x * scale + 1, 20 + y * scale + 1, want, tolerance))
                << "texel " << x << "," << y;
        }
    }
}

// Each case is named after its layout through kindName.
INSTANTIATE_TEST_SUITE_P(EveryLayout, GTextureLayoutTest,
    ::testing::Values(PictureKind::PngRGB, PictureKind::PngRGBA, PictureKind::PngGrey,
        PictureKind::BmpPalette, PictureKind::Bmp16, PictureKind::BmpBGR, PictureKind::BmpBGRA,
        PictureKind::BmpXRGB),
    [](const ::testing::TestParamInfo<PictureKind>& info) {
        return std::string(testfiles::kindName(info.param));
    });

} // namespace
