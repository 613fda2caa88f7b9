// FontFace against the real SDL_ttf, on the demo's font at the demo's size:
// for every text of the table, the size, the palette's two colours and every
// byte of the picture (row padding included) equal SDL_ttf's
// TTF_RenderUTF8_Solid; so do the font's metrics and the texts' measured
// sizes, and both refuse the empty text.

#include "FontFace.h"
#include "TextCases.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using webtext::TextCase;

std::vector<unsigned char> fileBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Both renderers' fonts, opened once for the whole program.
class FontFaceTest : public ::testing::TestWithParam<TextCase> {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(TTF_Init(), 0);
        reference = TTF_OpenFont(webtext::FONT_PATH, webtext::POINT_SIZE);
        std::string error;
        face = FontFace::open(fileBytes(webtext::FONT_PATH), webtext::POINT_SIZE, 0, error).release();
        ASSERT_NE(reference, nullptr) << TTF_GetError();
        ASSERT_NE(face, nullptr) << error;
    }
    static void TearDownTestSuite()
    {
        delete face;
        face = nullptr;
        if (reference)
            TTF_CloseFont(reference);
        reference = nullptr;
        TTF_Quit();
    }
    void SetUp() override
    {
        ASSERT_NE(reference, nullptr);
        ASSERT_NE(face, nullptr);
    }

    static TTF_Font* reference;
    static FontFace* face;
};

TTF_Font* FontFaceTest::reference = nullptr;
FontFace* FontFaceTest::face = nullptr;

// Where two pictures of the same layout first differ, and how many bytes do.
std::string firstDifference(const SDL_Surface* expected, const SolidText& actual)
{
    std::ostringstream out;
    long differing = 0;
    for (int y = 0; y < actual.height; ++y) {
        const Uint8* row = static_cast<const Uint8*>(expected->pixels) + y * expected->pitch;
        for (int x = 0; x < actual.pitch; ++x) {
            const int got = actual.pixels[static_cast<size_t>(y * actual.pitch + x)];
            if (row[x] != got && differing++ == 0)
                out << "first at (" << x << ", " << y << "): SDL_ttf " << int(row[x]) << ", FontFace " << got
                    << "; ";
        }
    }
    if (differing)
        out << differing << " bytes differ";
    return out.str();
}

TEST_P(FontFaceTest, RendersAsSdlTtfSolid)
{
    const TextCase& c = GetParam();
    SDL_Surface* expected = TTF_RenderUTF8_Solid(reference, c.text.c_str(), c.color);
    ASSERT_NE(expected, nullptr) << TTF_GetError();
    SolidText actual;
    std::string error;
    const bool drawn
        = face->renderSolid(c.text, FontColor { c.color.r, c.color.g, c.color.b }, actual, error);
    ASSERT_TRUE(drawn) << error;

    EXPECT_EQ(actual.width, expected->w);
    EXPECT_EQ(actual.height, expected->h);
    ASSERT_EQ(expected->format->BitsPerPixel, 8);
    ASSERT_NE(expected->format->palette, nullptr);
    for (int i = 0; i < 2; ++i) {
        const SDL_Color& want = expected->format->palette->colors[i];
        EXPECT_EQ(actual.palette[i].r, want.r) << "palette entry " << i;
        EXPECT_EQ(actual.palette[i].g, want.g) << "palette entry " << i;
        EXPECT_EQ(actual.palette[i].b, want.b) << "palette entry " << i;
    }
    ASSERT_EQ(actual.pitch, expected->pitch);
    ASSERT_EQ(actual.pixels.size(), static_cast<size_t>(actual.pitch) * actual.height);
    if (actual.width == expected->w && actual.height == expected->h) {
        EXPECT_EQ(firstDifference(expected, actual), "");
    }

    int width = -1;
    int height = -1;
    ASSERT_EQ(TTF_SizeUTF8(reference, c.text.c_str(), &width, &height), 0);
    int faceWidth = -2;
    int faceHeight = -2;
    ASSERT_TRUE(face->size(c.text, faceWidth, faceHeight, error)) << error;
    EXPECT_EQ(faceWidth, width);
    EXPECT_EQ(faceHeight, height);
    SDL_FreeSurface(expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, FontFaceTest, ::testing::ValuesIn(webtext::textCases()),
    [](const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; });

TEST_F(FontFaceTest, HasSdlTtfsMetrics)
{
    EXPECT_EQ(face->ascent(), TTF_FontAscent(reference));
    EXPECT_EQ(face->descent(), TTF_FontDescent(reference));
    EXPECT_EQ(face->height(), TTF_FontHeight(reference));
    EXPECT_EQ(face->lineSkip(), TTF_FontLineSkip(reference));
}

TEST_F(FontFaceTest, RefusesTheEmptyTextAsSdlTtfDoes)
{
    EXPECT_EQ(TTF_RenderUTF8_Solid(reference, "", webtext::FACE), nullptr);
    EXPECT_STREQ(TTF_GetError(), "Text has zero width");
    SolidText untouched;
    untouched.width = 7;
    std::string error;
    EXPECT_FALSE(face->renderSolid("", FontColor { 250, 250, 250 }, untouched, error));
    EXPECT_EQ(error, "Text has zero width");
    EXPECT_EQ(untouched.width, 7);
}

// The table's edge cases reach what they are meant to: a character the font
// lacks, a glyph reaching left of the pen, one above the ascent, one wider
// than its advance.
TEST_F(FontFaceTest, EdgeCasesReachTheirGlyphs)
{
    EXPECT_EQ(TTF_GlyphIsProvided(reference, 0x4e2d), 0);
    EXPECT_NE(TTF_GlyphIsProvided(reference, 0x416), 0);
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    ASSERT_EQ(TTF_GlyphMetrics(reference, 'A', &minX, &maxX, &minY, &maxY, &advance), 0);
    EXPECT_LT(minX, 0);
    ASSERT_EQ(TTF_GlyphMetrics(reference, 0x208, &minX, &maxX, &minY, &maxY, &advance), 0);
    EXPECT_GT(maxY, TTF_FontAscent(reference));
    ASSERT_EQ(TTF_GlyphMetrics(reference, 0x10f, &minX, &maxX, &minY, &maxY, &advance), 0);
    EXPECT_GT(maxX, advance);
}

TEST(FontFaceOpen, FailsOnBytesThatAreNoFont)
{
    std::string error;
    std::vector<unsigned char> junk(1000, 0x5a);
    EXPECT_EQ(FontFace::open(junk, webtext::POINT_SIZE, 0, error), nullptr);
    EXPECT_EQ(error.rfind("Couldn't load font file", 0), 0u) << error;
    error.clear();
    EXPECT_EQ(FontFace::open({}, webtext::POINT_SIZE, 0, error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(FontFaceDecode, FoldsUtf8As16BitCodes)
{
    using Codes = std::vector<std::uint16_t>;
    EXPECT_EQ(FontFace::decodeUtf8(""), Codes {});
    EXPECT_EQ(FontFace::decodeUtf8("A\xd0\x96\xe2\x82\xac"), (Codes { 0x41, 0x416, 0x20ac }));
    // U+1F600: the bits above 16 are lost.
    EXPECT_EQ(FontFace::decodeUtf8("\xf0\x9f\x98\x80"), Codes { 0xf600 });
    EXPECT_EQ(FontFace::decodeUtf8("ab\xd0"), (Codes { 0x61, 0x62, 0x400 }));
    EXPECT_EQ(FontFace::decodeUtf8("a\xc0\x80z"), Codes { 0x61 });
}

} // namespace
