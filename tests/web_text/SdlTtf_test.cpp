// The web build's SDL_ttf functions (built natively as a module and loaded
// beside the real SDL_ttf, which this program links) against the real ones:
// the same surfaces for every text of the table (size, pitch, format, the whole
// palette, the colour key, every byte), the same measured sizes and font
// metrics, and the same failures with the same error texts.

#include "TextCases.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

namespace {

using webtext::TextCase;

// The web build's functions, looked up in the loaded module.
struct WebTtf {
    // The handle returned by dlopen; it stays null until load runs, and nothing here calls
    // dlclose.
    void* module = nullptr;
    int (*init)() = nullptr;
    int (*wasInit)() = nullptr;
    void (*quit)() = nullptr;
    TTF_Font* (*openFont)(const char*, int) = nullptr;
    TTF_Font* (*openFontRW)(SDL_RWops*, int, int) = nullptr;
    void (*closeFont)(TTF_Font*) = nullptr;
    int (*fontHeight)(const TTF_Font*) = nullptr;
    int (*fontAscent)(const TTF_Font*) = nullptr;
    int (*fontDescent)(const TTF_Font*) = nullptr;
    int (*fontLineSkip)(const TTF_Font*) = nullptr;
    int (*sizeUtf8)(TTF_Font*, const char*, int*, int*) = nullptr;
    SDL_Surface* (*renderUtf8Solid)(TTF_Font*, const char*, SDL_Color) = nullptr;

    // Casts the looked-up symbol to the pointer type F; a null result means the module has no such
    // name, and the && chain in load stops at the first miss.
    template <typename F> bool find(F& function, const char* name)
    {
        function = reinterpret_cast<F>(dlsym(module, name));
        return function != nullptr;
    }
    bool load()
    {
        // RTLD_LOCAL keeps the module's TTF_ symbols out of the global namespace, so they do not
        // stand in for the linked SDL_ttf's; RTLD_NOW resolves everything here, so a missing
        // dependency fails at load and not at the first call.
        module = dlopen(WEB_TTF_MODULE, RTLD_NOW | RTLD_LOCAL);
        return module && find(init, "TTF_Init") && find(wasInit, "TTF_WasInit") && find(quit, "TTF_Quit")
            && find(openFont, "TTF_OpenFont") && find(openFontRW, "TTF_OpenFontRW")
            && find(closeFont, "TTF_CloseFont") && find(fontHeight, "TTF_FontHeight")
            && find(fontAscent, "TTF_FontAscent") && find(fontDescent, "TTF_FontDescent")
            && find(fontLineSkip, "TTF_FontLineSkip") && find(sizeUtf8, "TTF_SizeUTF8")
            && find(renderUtf8Solid, "TTF_RenderUTF8_Solid");
    }
};

// The function-local statics load the module on the first call only, and every later call reuses
// the same pointers. A failed load is reported as a non-fatal expectation, and the caller then
// gets pointers that may be null.
WebTtf& web()
{
    static WebTtf functions;
    static bool loaded = functions.load();
    EXPECT_TRUE(loaded) << dlerror();
    return functions;
}

// Everything of two surfaces that a blit or an upload reads; empty if equal.
std::string surfaceDifference(const SDL_Surface* want, const SDL_Surface* got)
{
    std::ostringstream out;
    // Size and pitch are checked first because the byte comparison below reads pitch times height
    // bytes from both buffers.
    if (want->w != got->w || want->h != got->h || want->pitch != got->pitch)
        out << "size " << want->w << "x" << want->h << " (pitch " << want->pitch << ") against " << got->w
            << "x" << got->h << " (pitch " << got->pitch << "); ";
    const SDL_PixelFormat* a = want->format;
    const SDL_PixelFormat* b = got->format;
    if (a->BitsPerPixel != b->BitsPerPixel || a->BytesPerPixel != b->BytesPerPixel)
        out << "bits per pixel " << int(a->BitsPerPixel) << " against " << int(b->BitsPerPixel) << "; ";
    if ((want->flags & SDL_SRCCOLORKEY) != (got->flags & SDL_SRCCOLORKEY) || a->colorkey != b->colorkey)
        out << "colour key differs; ";
    if ((want->flags & SDL_HWSURFACE) != (got->flags & SDL_HWSURFACE))
        out << "surface kind differs; ";
    // A missing palette on either side counts as a difference, so two surfaces without palettes
    // never compare equal.
    if (!a->palette || !b->palette || a->palette->ncolors != b->palette->ncolors
        || std::memcmp(a->palette->colors, b->palette->colors, sizeof(SDL_Color) * a->palette->ncolors) != 0)
        out << "palette differs; ";
    // Pixels are compared only when nothing else differed, so equal pitch and height make the
    // length valid for both buffers. Example: a surface 10 wide and 36 high with pitch 12 compares
    // 432 bytes, row padding included.
    if (out.tellp() == 0) {
        const size_t bytes = static_cast<size_t>(want->pitch) * want->h;
        if (std::memcmp(want->pixels, got->pixels, bytes) != 0)
            out << "pixels differ";
    }
    return out.str();
}

// Both libraries initialised, the demo's font open in each.
class SdlTtfTest : public ::testing::TestWithParam<TextCase> {
protected:
    // Runs once before the suite's tests. Each library gets its own initialisation and its own
    // font, and reference comes from the linked SDL_ttf.
    static void SetUpTestSuite()
    {
        ASSERT_EQ(TTF_Init(), 0);
        ASSERT_EQ(web().init(), 0);
        reference = TTF_OpenFont(webtext::FONT_PATH, webtext::POINT_SIZE);
        ASSERT_NE(reference, nullptr) << TTF_GetError();
        font = web().openFont(webtext::FONT_PATH, webtext::POINT_SIZE);
        ASSERT_NE(font, nullptr) << TTF_GetError();
    }
    // The fonts are closed before each library quits, and the pointers are reset so a later SetUp
    // finds them null.
    static void TearDownTestSuite()
    {
        if (font)
            web().closeFont(font);
        if (reference)
            TTF_CloseFont(reference);
        font = nullptr;
        reference = nullptr;
        web().quit();
        TTF_Quit();
    }
    // A failed ASSERT in SetUpTestSuite only leaves that function, so each test checks the fonts
    // here and stops before drawing with a null font.
    void SetUp() override
    {
        ASSERT_NE(reference, nullptr);
        ASSERT_NE(font, nullptr);
    }

    static TTF_Font* reference;
    static TTF_Font* font;
};

TTF_Font* SdlTtfTest::reference = nullptr;
TTF_Font* SdlTtfTest::font = nullptr;

// Runs first, before any initialisation: both refuse to open a font then.
// The real library keeps a stream it was given to close when it refuses, so
// its stream is one the test closes itself.
TEST(SdlTtfBeforeInit, OpeningAFontFailsAlike)
{
    // Both libraries must report that they are not initialised; if SdlTtfTest's setup had already
    // run, these assertions stop the test before it compares the wrong errors.
    ASSERT_EQ(TTF_WasInit(), 0);
    ASSERT_EQ(web().wasInit(), 0);
    SDL_RWops* stream = SDL_RWFromFile(webtext::FONT_PATH, "rb");
    ASSERT_NE(stream, nullptr) << SDL_GetError();
    EXPECT_EQ(TTF_OpenFontRW(stream, 0, webtext::POINT_SIZE), nullptr);
    const std::string want = TTF_GetError();
    EXPECT_EQ(want, "Library not initialized");
    // Clearing the error means the text read after the web call must come from that call, not from
    // what the reference left behind.
    SDL_ClearError();
    EXPECT_EQ(web().openFontRW(stream, 0, webtext::POINT_SIZE), nullptr);
    EXPECT_EQ(std::string(TTF_GetError()), want);
    SDL_RWclose(stream);
    SDL_ClearError();
    // Also covers the web build's path-taking entry point, where no stream is involved.
    EXPECT_EQ(web().openFont(webtext::FONT_PATH, webtext::POINT_SIZE), nullptr);
    EXPECT_EQ(std::string(TTF_GetError()), want);
}

TEST_P(SdlTtfTest, RendersTheSameSurface)
{
    const TextCase& c = GetParam();
    // Draws the same text in the same colour with the real library and then with the web build; an
    // empty difference string means every field surfaceDifference checks is equal.
    SDL_Surface* want = TTF_RenderUTF8_Solid(reference, c.text.c_str(), c.color);
    ASSERT_NE(want, nullptr) << TTF_GetError();
    SDL_Surface* got = web().renderUtf8Solid(font, c.text.c_str(), c.color);
    ASSERT_NE(got, nullptr) << TTF_GetError();
    EXPECT_EQ(surfaceDifference(want, got), "");
    SDL_FreeSurface(got);
    SDL_FreeSurface(want);

    // Different starting values (-1 and -2) make an output that either side leaves unwritten show
    // up as a mismatch, instead of as two equal untouched values.
    int width = -1, height = -1, webWidth = -2, webHeight = -2;
    ASSERT_EQ(TTF_SizeUTF8(reference, c.text.c_str(), &width, &height), 0);
    ASSERT_EQ(web().sizeUtf8(font, c.text.c_str(), &webWidth, &webHeight), 0);
    EXPECT_EQ(webWidth, width);
    EXPECT_EQ(webHeight, height);
}

// Each case is named by TextCase::name, so names must be unique and made of letters, digits and
// underscores, as the table's names are.
INSTANTIATE_TEST_SUITE_P(Texts, SdlTtfTest, ::testing::ValuesIn(webtext::textCases()),
    [](const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; });

// Takes no parameter, so it runs once as a plain fixture test on the shared fonts.
TEST_F(SdlTtfTest, HasTheSameMetrics)
{
    EXPECT_EQ(web().fontHeight(font), TTF_FontHeight(reference));
    EXPECT_EQ(web().fontAscent(font), TTF_FontAscent(reference));
    EXPECT_EQ(web().fontDescent(font), TTF_FontDescent(reference));
    EXPECT_EQ(web().fontLineSkip(font), TTF_FontLineSkip(reference));
}

TEST_F(SdlTtfTest, TheEmptyTextFailsAlike)
{
    // Both libraries refuse zero-length text; only the error texts are compared, whatever they
    // say.
    EXPECT_EQ(TTF_RenderUTF8_Solid(reference, "", webtext::FACE), nullptr);
    const std::string want = TTF_GetError();
    SDL_ClearError();
    EXPECT_EQ(web().renderUtf8Solid(font, "", webtext::FACE), nullptr);
    EXPECT_EQ(std::string(TTF_GetError()), want);
}

TEST_F(SdlTtfTest, AMissingFontFileFailsAlike)
{
    // Relative to the working directory, like FONT_PATH; the file must not exist there.
    const char* const missing = "data/scroller/NoSuchFont.ttf";
    EXPECT_EQ(TTF_OpenFont(missing, webtext::POINT_SIZE), nullptr);
    const std::string want = TTF_GetError();
    SDL_ClearError();
    EXPECT_EQ(web().openFont(missing, webtext::POINT_SIZE), nullptr);
    EXPECT_EQ(std::string(TTF_GetError()), want);
    // Keeps both sides from passing by leaving the error empty.
    EXPECT_NE(want, "");
}

} // namespace
