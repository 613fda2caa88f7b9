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

// Draws `text` both ways and compares sizes, palettes, every byte and the
// measured size.
void expectSameAsSdlTtf(TTF_Font* reference, FontFace* face, const std::string& text, SDL_Color color)
{
    SCOPED_TRACE("text \"" + text + "\"");
    SDL_Surface* expected = TTF_RenderUTF8_Solid(reference, text.c_str(), color);
    ASSERT_NE(expected, nullptr) << TTF_GetError();
    SolidText actual;
    std::string error;
    const bool drawn = face->renderSolid(text, FontColor { color.r, color.g, color.b }, actual, error);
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
    ASSERT_EQ(TTF_SizeUTF8(reference, text.c_str(), &width, &height), 0);
    int faceWidth = -2;
    int faceHeight = -2;
    ASSERT_TRUE(face->size(text, faceWidth, faceHeight, error)) << error;
    EXPECT_EQ(faceWidth, width);
    EXPECT_EQ(faceHeight, height);
    SDL_FreeSurface(expected);
}

TEST_P(FontFaceTest, RendersAsSdlTtfSolid)
{
    const TextCase& c = GetParam();
    expectSameAsSdlTtf(reference, face, c.text, c.color);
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

// Glyphs at the edges of the layout rules, whichever they are in the font at
// hand (the font and FreeType differ between releases): one reaching left of
// the pen, one above the ascent, one below the descent, one wider than its
// advance, each drawn first and between others. The table's missing glyph is
// one the font lacks.
TEST_F(FontFaceTest, EdgeGlyphsOfTheFontRenderAsSdlTtf)
{
    EXPECT_EQ(TTF_GlyphIsProvided(reference, 0x4e2d), 0);
    struct Edge {
        const char* what;
        bool (*has)(int minX, int maxX, int minY, int maxY, int advance, TTF_Font* font);
    };
    const Edge edges[] = {
        { "reaching left of the pen", [](int minX, int, int, int, int, TTF_Font*) { return minX < 0; } },
        { "above the ascent",
            [](int, int, int, int maxY, int, TTF_Font* font) { return maxY > TTF_FontAscent(font); } },
        { "below the descent",
            [](int, int, int minY, int, int, TTF_Font* font) { return minY < TTF_FontDescent(font); } },
        { "wider than its advance",
            [](int, int maxX, int, int, int advance, TTF_Font*) { return maxX > advance; } },
    };
    for (const Edge& edge : edges) {
        SCOPED_TRACE(edge.what);
        // Latin, Greek and Cyrillic: where a monospaced font bends its rules.
        std::uint16_t found = 0;
        for (std::uint16_t code = 0x21; code < 0x500 && !found; ++code) {
            int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
            if (TTF_GlyphIsProvided(reference, code)
                && TTF_GlyphMetrics(reference, code, &minX, &maxX, &minY, &maxY, &advance) == 0
                && edge.has(minX, maxX, minY, maxY, advance, reference))
                found = code;
        }
        ASSERT_NE(found, 0) << "no such glyph in the font";
        char glyph[4] = {};
        glyph[0] = static_cast<char>(found < 0x80 ? found : 0xc0 | (found >> 6));
        if (found >= 0x80)
            glyph[1] = static_cast<char>(0x80 | (found & 0x3f));
        expectSameAsSdlTtf(reference, face, std::string(glyph) + "b" + glyph, webtext::FACE);
        expectSameAsSdlTtf(reference, face, std::string("a") + glyph + glyph, webtext::SHADOW);
    }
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
