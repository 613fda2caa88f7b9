#pragma once
// FontFace: one TrueType face at one point size, drawing text with FreeType by
// the rules of SDL_ttf 2.0's default style (no emboldening, slant, outline or
// underline; kerning on; FreeType's default hinting): the same font ascent,
// descent and height, the same glyph boxes and advances, the same bitmaps from
// FreeType's monochrome renderer, placed the same way, so that a word comes out
// in the same size and with the same pixels as SDL_ttf's "Solid" rendering.
//
// It knows nothing of SDL: renderSolid() fills a SolidText, an 8-bit picture of
// palette indices (0 ground, 1 ink) with SDL's row padding and the two palette
// colours SDL_ttf gives that picture. The web build wraps it in SDL_ttf's
// functions (SdlTtf.cpp); the native tests compare it with SDL_ttf itself.
//
// A FontFace owns its FreeType library, its face and a copy of the font file's
// bytes. It keeps a cache of the glyphs it has drawn. One thread at a time.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

// One colour of the rendered picture's palette.
struct FontColor {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

// The result of FontFace::renderSolid: width x height palette indices in rows
// of `pitch` bytes (the width rounded up to a multiple of four, as SDL lays out
// an 8-bit surface). Index 0 is the ground, shown in palette[0] (the ink
// colour's complement; SDL_ttf makes index 0 the colour key), index 1 the ink,
// shown in palette[1].
struct SolidText {
    int width = 0;
    int height = 0;
    int pitch = 0;
    std::vector<std::uint8_t> pixels;
    FontColor palette[2];
};

class FontFace {
public:
    // Opens the face at `faceIndex` of the font file held in `fileBytes` (taken
    // over) at `pointSize` points (72 dots per inch, so points are pixels).
    // Null on failure, with the reason in `error` in SDL_ttf's words.
    static std::unique_ptr<FontFace> open(
        std::vector<unsigned char> fileBytes, int pointSize, long faceIndex, std::string& error);
    ~FontFace();

    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // The font's metrics in whole pixels, from the face's scaled metrics.
    int ascent() const { return fontAscent; }
    int descent() const { return fontDescent; }
    int height() const { return fontHeight; }
    int lineSkip() const { return fontLineSkip; }

    // The size in pixels that renderSolid() gives the UTF-8 text. False (with
    // the reason in `error`) when a glyph cannot be loaded.
    bool size(const std::string& utf8, int& width, int& height, std::string& error);

    // Draws the UTF-8 text with ink of colour `ink`. False (with the reason in
    // `error`) for a text of zero width (the empty text among them) or a glyph
    // that cannot be loaded or drawn; `out` is then left as it was.
    bool renderSolid(const std::string& utf8, FontColor ink, SolidText& out, std::string& error);

    // The UTF-8 text as the 16-bit character codes SDL_ttf 2.0 decodes it into:
    // sequences of up to four bytes folded into 16 bits, ending at the first
    // code 0. Exposed for the tests of the decoding's corner cases.
    static std::vector<std::uint16_t> decodeUtf8(const std::string& utf8);

private:
    // What SDL_ttf keeps of one glyph: its box relative to the pen position on
    // the baseline (y upwards), its row offset from the top of the text, its
    // advance, and its picture as one byte (0 or 1) per pixel.
    struct Glyph {
        FT_UInt index = 0;
        int minX = 0;
        int maxX = 0;
        int minY = 0;
        int maxY = 0;
        int yOffset = 0;
        int advance = 0;
        bool measured = false;
        bool drawn = false;
        int rows = 0;
        int width = 0;
        int pitch = 0;
        std::vector<std::uint8_t> bits;
    };

    FontFace(std::vector<unsigned char> fileBytes);

    // The cached glyph of character `code`, with its picture if `withBitmap`;
    // null (with the reason in `error`) if FreeType cannot load or draw it.
    const Glyph* glyph(std::uint16_t code, bool withBitmap, std::string& error);
    // The characters to draw: the decoded text with byte order marks applied.
    static std::vector<std::uint16_t> characters(const std::string& utf8);
    bool measure(const std::vector<std::uint16_t>& codes, int& width, int& height, std::string& error);

    std::vector<unsigned char> bytes;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    bool kerning = false;
    int fontAscent = 0;
    int fontDescent = 0;
    int fontHeight = 0;
    int fontLineSkip = 0;
    std::map<std::uint16_t, Glyph> glyphs;
};
