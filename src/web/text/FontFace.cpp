#include "FontFace.h"

#include <algorithm>
#include <utility>

namespace {

// FreeType's 26.6 fixed-point positions rounded to whole pixels, as SDL_ttf
// rounds them: down, or up.
long floorPixels(FT_Pos x) { return (x & -64) / 64; }
long ceilPixels(FT_Pos x) { return ((x + 63) & -64) / 64; }

// SDL_ttf marks the byte order of 16-bit text with these codes; the UTF-8
// renderers put the native one before every text.
const std::uint16_t BYTE_ORDER_NATIVE = 0xFEFF;
const std::uint16_t BYTE_ORDER_SWAPPED = 0xFFFE;

std::string freeTypeError(const char* what, FT_Error code)
{
    const char* text = FT_Error_String(code);
    return std::string(what) + ": " + (text ? text : "unknown error " + std::to_string(code));
}

// The charmaps SDL_ttf prefers over the face's default, first match wins:
// Windows Unicode, Windows Symbol, ISO Unicode, any Apple Unicode.
bool preferredCharmap(const FT_CharMap map)
{
    return (map->platform_id == 3 && map->encoding_id == 1)
        || (map->platform_id == 3 && map->encoding_id == 0)
        || (map->platform_id == 2 && map->encoding_id == 1) || map->platform_id == 0;
}

// Rows of an SDL surface of 8 bits per pixel are padded to four bytes.
int paddedPitch(int width) { return (width + 3) & ~3; }

} // namespace

FontFace::FontFace(std::vector<unsigned char> fileBytes)
    : bytes(std::move(fileBytes))
{
}

FontFace::~FontFace()
{
    if (face)
        FT_Done_Face(face);
    if (library)
        FT_Done_FreeType(library);
}

std::unique_ptr<FontFace> FontFace::open(
    std::vector<unsigned char> fileBytes, int pointSize, long faceIndex, std::string& error)
{
    std::unique_ptr<FontFace> font(new FontFace(std::move(fileBytes)));
    FT_Error code = FT_Init_FreeType(&font->library);
    if (code) {
        font->library = nullptr;
        error = freeTypeError("Couldn't init FreeType engine", code);
        return nullptr;
    }
    code = FT_New_Memory_Face(
        font->library, font->bytes.data(), static_cast<FT_Long>(font->bytes.size()), faceIndex, &font->face);
    if (code) {
        font->face = nullptr;
        error = freeTypeError("Couldn't load font file", code);
        return nullptr;
    }
    FT_Face face = font->face;
    for (int i = 0; i < face->num_charmaps; ++i) {
        if (preferredCharmap(face->charmaps[i])) {
            // On failure the face keeps its default charmap, as SDL_ttf does.
            FT_Set_Charmap(face, face->charmaps[i]);
            break;
        }
    }
    // Only outline fonts: SDL_ttf's rules for bitmap-only faces differ and no
    // font of the demo needs them.
    if (!FT_IS_SCALABLE(face)) {
        error = "Couldn't set font size: not a scalable font";
        return nullptr;
    }
    code = FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(pointSize) * 64, 0, 0);
    if (code) {
        error = freeTypeError("Couldn't set font size", code);
        return nullptr;
    }
    const FT_Fixed scale = face->size->metrics.y_scale;
    font->fontAscent = static_cast<int>(ceilPixels(FT_MulFix(face->ascender, scale)));
    font->fontDescent = static_cast<int>(ceilPixels(FT_MulFix(face->descender, scale)));
    // The baseline is a row of its own.
    font->fontHeight = font->fontAscent - font->fontDescent + 1;
    font->fontLineSkip = static_cast<int>(ceilPixels(FT_MulFix(face->height, scale)));
    font->kerning = FT_HAS_KERNING(face);
    return font;
}

std::vector<std::uint16_t> FontFace::decodeUtf8(const std::string& utf8)
{
    // SDL_ttf decodes by the lead byte alone, does not check the bytes that
    // follow, and folds every code into 16 bits. A sequence cut short by the
    // end of the text reads the terminating zero; bytes beyond it read as 0.
    const size_t length = utf8.size();
    auto byteAt
        = [&](size_t i) -> std::uint32_t { return i < length ? static_cast<unsigned char>(utf8[i]) : 0u; };
    std::vector<std::uint16_t> codes;
    codes.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        std::uint32_t c = byteAt(i);
        if (c >= 0xF0) {
            c = (c & 0x07) << 18;
            c |= (byteAt(++i) & 0x3F) << 12;
            c |= (byteAt(++i) & 0x3F) << 6;
            c |= byteAt(++i) & 0x3F;
        } else if (c >= 0xE0) {
            c = (c & 0x0F) << 12;
            c |= (byteAt(++i) & 0x3F) << 6;
            c |= byteAt(++i) & 0x3F;
        } else if (c >= 0xC0) {
            c = (c & 0x1F) << 6;
            c |= byteAt(++i) & 0x3F;
        }
        const std::uint16_t code = static_cast<std::uint16_t>(c & 0xFFFF);
        // The 16-bit text ends at its first zero.
        if (code == 0)
            break;
        codes.push_back(code);
    }
    return codes;
}

std::vector<std::uint16_t> FontFace::characters(const std::string& utf8)
{
    // A byte order mark switches the byte order of the codes after it and is
    // not drawn; the text starts in native order.
    std::vector<std::uint16_t> codes;
    bool swapped = false;
    for (std::uint16_t c : decodeUtf8(utf8)) {
        if (c == BYTE_ORDER_NATIVE) {
            swapped = false;
            continue;
        }
        if (c == BYTE_ORDER_SWAPPED) {
            swapped = true;
            continue;
        }
        codes.push_back(swapped ? static_cast<std::uint16_t>((c << 8) | (c >> 8)) : c);
    }
    return codes;
}

const FontFace::Glyph* FontFace::glyph(std::uint16_t code, bool withBitmap, std::string& error)
{
    Glyph& g = glyphs[code];
    if (g.drawn || (g.measured && !withBitmap))
        return &g;

    if (!g.index)
        g.index = FT_Get_Char_Index(face, code);
    FT_Error result = FT_Load_Glyph(face, g.index, FT_LOAD_DEFAULT);
    if (result) {
        error = freeTypeError("Couldn't find glyph", result);
        return nullptr;
    }
    const FT_Glyph_Metrics& metrics = face->glyph->metrics;
    g.minX = static_cast<int>(floorPixels(metrics.horiBearingX));
    g.maxX = g.minX + static_cast<int>(ceilPixels(metrics.width));
    g.maxY = static_cast<int>(floorPixels(metrics.horiBearingY));
    g.minY = g.maxY - static_cast<int>(ceilPixels(metrics.height));
    g.yOffset = fontAscent - g.maxY;
    g.advance = static_cast<int>(ceilPixels(metrics.horiAdvance));
    g.measured = true;
    if (!withBitmap)
        return &g;

    result = FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO);
    if (result) {
        error = freeTypeError("Couldn't find glyph", result);
        return nullptr;
    }
    // One byte per pixel, 1 where the pixel is set. The row length grows with
    // the packing of the source (8, 4 or 2 pixels per byte), as in SDL_ttf.
    const FT_Bitmap& source = face->glyph->bitmap;
    int pitch = source.pitch;
    if (source.pixel_mode == FT_PIXEL_MODE_MONO)
        pitch *= 8;
    else if (source.pixel_mode == FT_PIXEL_MODE_GRAY2)
        pitch *= 4;
    else if (source.pixel_mode == FT_PIXEL_MODE_GRAY4)
        pitch *= 2;
    // A bitmap stored bottom row first (negative pitch) is not something
    // FreeType's renderer makes; it is drawn as empty rather than misread.
    const bool readable = pitch > 0 && source.buffer;
    g.rows = readable ? static_cast<int>(source.rows) : 0;
    g.width = readable ? static_cast<int>(source.width) : 0;
    g.pitch = readable ? pitch : 0;
    g.bits.assign(static_cast<size_t>(g.pitch) * g.rows, 0);
    for (int row = 0; row < g.rows; ++row) {
        const unsigned char* in = source.buffer + static_cast<long>(row) * source.pitch;
        std::uint8_t* out = g.bits.data() + static_cast<size_t>(row) * pitch;
        if (source.pixel_mode == FT_PIXEL_MODE_MONO) {
            for (int x = 0; x < g.width; ++x)
                out[x] = (in[x / 8] >> (7 - x % 8)) & 1;
        } else if (source.pixel_mode == FT_PIXEL_MODE_GRAY2) {
            // Four pixels per byte; SDL_ttf tests each pair of bits with the
            // mask 0xA0 after shifting it to the top.
            for (int x = 0; x < g.width; x += 4) {
                unsigned char c = in[x / 4];
                for (int k = 0; k < 4; ++k, c = static_cast<unsigned char>(c << 2))
                    out[x + k] = ((c & 0xA0) >> 6) >= 0x2 ? 1 : 0;
            }
        } else if (source.pixel_mode == FT_PIXEL_MODE_GRAY4) {
            for (int x = 0; x < g.width; x += 2) {
                const unsigned char c = in[x / 2];
                out[x] = (c >> 4) >= 0x8 ? 1 : 0;
                out[x + 1] = (c & 0x0F) >= 0x8 ? 1 : 0;
            }
        } else {
            for (int x = 0; x < g.width; ++x)
                out[x] = in[x] >= 0x80 ? 1 : 0;
        }
    }
    g.drawn = true;
    return &g;
}

bool FontFace::measure(const std::vector<std::uint16_t>& codes, int& width, int& height, std::string& error)
{
    int minX = 0;
    int maxX = 0;
    int minY = 0;
    int x = 0;
    FT_UInt previous = 0;
    for (std::uint16_t code : codes) {
        const Glyph* g = glyph(code, false, error);
        if (!g)
            return false;
        if (kerning && previous && g->index) {
            FT_Vector delta;
            FT_Get_Kerning(face, previous, g->index, FT_KERNING_DEFAULT, &delta);
            x += static_cast<int>(delta.x >> 6);
        }
        minX = std::min(minX, x + g->minX);
        maxX = std::max(maxX, x + std::max(g->advance, g->maxX));
        x += g->advance;
        minY = std::min(minY, g->minY);
        previous = g->index;
    }
    width = maxX - minX;
    // Glyphs that reach below the font's descent make the text taller.
    height = std::max(fontAscent - minY, fontHeight);
    return true;
}

bool FontFace::size(const std::string& utf8, int& width, int& height, std::string& error)
{
    return measure(characters(utf8), width, height, error);
}

bool FontFace::renderSolid(const std::string& utf8, FontColor ink, SolidText& out, std::string& error)
{
    const std::vector<std::uint16_t> codes = characters(utf8);
    int width = 0;
    int height = 0;
    if (!measure(codes, width, height, error) || width == 0) {
        error = "Text has zero width";
        return false;
    }

    SolidText text;
    text.width = width;
    text.height = height;
    text.pitch = paddedPitch(width);
    const long end = static_cast<long>(text.pitch) * height;
    text.pixels.assign(static_cast<size_t>(end), 0);
    text.palette[0] = { static_cast<std::uint8_t>(255 - ink.r), static_cast<std::uint8_t>(255 - ink.g),
        static_cast<std::uint8_t>(255 - ink.b) };
    text.palette[1] = ink;

    int xStart = 0;
    FT_UInt previous = 0;
    for (size_t i = 0; i < codes.size(); ++i) {
        const Glyph* g = glyph(codes[i], true, error);
        if (!g)
            return false;
        // A glyph's picture is never drawn wider than its box.
        const int drawWidth = std::min(g->width, g->maxX - g->minX);
        if (kerning && previous && g->index) {
            FT_Vector delta;
            FT_Get_Kerning(face, previous, g->index, FT_KERNING_DEFAULT, &delta);
            xStart += static_cast<int>(delta.x >> 6);
        }
        // A first glyph reaching left of the pen moves the text right; the
        // measured width has room for it.
        if (i == 0 && g->minX < 0)
            xStart -= g->minX;
        for (int row = 0; row < g->rows; ++row) {
            const int y = row + g->yOffset;
            if (y < 0 || y >= height)
                continue;
            // The text is one block of memory: a glyph reaching past the end
            // of a row goes on at the start of the next one, but never past
            // the end of the picture.
            long at = static_cast<long>(y) * text.pitch + xStart + g->minX;
            const std::uint8_t* bits = g->bits.data() + static_cast<size_t>(row) * g->pitch;
            for (int col = 0; col < drawWidth && at < end; ++col, ++at) {
                if (at >= 0)
                    text.pixels[static_cast<size_t>(at)] |= bits[col];
            }
        }
        xStart += g->advance;
        previous = g->index;
    }
    out = std::move(text);
    return true;
}
