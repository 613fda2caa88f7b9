// GSurfacePixels: which surfaces OpenGL reads in place and which are copied,
// the unpack state that describes their rows, the RGBA copy itself, and what
// the texture holds afterwards even under a hostile unpack state.

#define GL_GLEXT_PROTOTYPES 1
#include "GSurfacePixels.h"

#include "GLWindow.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Builds `pixels` opaque RGBA quadruples: red climbs by 40 a pixel, blue falls by 40 and green
// stays 100. Pixel 2, for example, is {80, 100, 175, 255}, so neighbouring pixels differ in two
// channels.
std::vector<unsigned char> opaque(int pixels)
{
    std::vector<unsigned char> rgba;
    for (int i = 0; i < pixels; ++i)
        rgba.insert(rgba.end(),
            { static_cast<unsigned char>(40 * i), 100, static_cast<unsigned char>(255 - 40 * i), 255 });
    return rgba;
}

// The caller owns the returned surface and releases it with SDL_FreeSurface.
SDL_Surface* made(testgl::Layout layout, int w, int h)
{
    return testgl::makeSurface(layout, w, h, opaque(w * h));
}

// One row of the read table: how a surface is built and what GSurfacePixels should report for it.
// `converted` says whether it copies the pixels, and rowLength and alignment are the unpack values
// beginUnpack must set.
struct ReadCase {
    const char* name;
    std::function<SDL_Surface*()> make;
    bool converted;
    GLenum format;
    GLint internalFormat;
    GLint rowLength;
    GLint alignment;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// Needs the GL window because beginUnpack and endUnpack change live context state.
class ReadTable : public ::testing::TestWithParam<ReadCase> {
protected:
    void SetUp() override { ASSERT_NE(testgl::window(), nullptr); }
};

TEST_P(ReadTable, ReadsInPlaceOrCopiesAndDescribesTheRows)
{
    const ReadCase& c = GetParam();
    // Each case builds a fresh surface, so a colour key set by one case cannot reach another.
    SDL_Surface* s = c.make();
    ASSERT_NE(s, nullptr);
    // The surface stays locked while GSurfacePixels reads it, and the inner scope destroys that
    // object before the surface is unlocked and freed.
    SDL_LockSurface(s);
    {
        GSurfacePixels pixels(s);
        ASSERT_TRUE(pixels.valid());
        EXPECT_EQ(pixels.converted(), c.converted);
        EXPECT_EQ(pixels.format(), c.format);
        EXPECT_EQ(pixels.internalFormat(), c.internalFormat);
        EXPECT_EQ(pixels.width(), s->w);
        EXPECT_EQ(pixels.height(), s->h);
        if (!c.converted) {
            // Read in place means the pointer handed to GL is the surface's own memory, not a
            // copy.
            EXPECT_EQ(pixels.pixels(), s->pixels);
        }

        // The values are read between beginUnpack and endUnpack, so they are exactly what
        // beginUnpack set for this surface.
        pixels.beginUnpack();
        GLint rowLength = -1, alignment = -1;
        glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        pixels.endUnpack();
        EXPECT_EQ(rowLength, c.rowLength);
        EXPECT_EQ(alignment, c.alignment);
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
}

// A surface over memory of its own, with rows `pitch` bytes apart.
const auto from = testgl::borrowedSurface;

// Rows whose padding an alignment of 4, 2 or 8 covers are read in place with row length 0. Three
// RGB pixels take 9 bytes, and a pitch of 10 gives alignment 2; one RGBA pixel in an 8-byte pitch
// gives 8. A pitch no alignment reaches but holding whole pixels sets the row length instead: 24 /
// 4 = 6 and 18 / 3 = 6, both with alignment 1. A pitch of 20 under 3-byte pixels is neither, so it
// is copied, as are XRGB, ARGB, 565, palette and keyed surfaces.
INSTANTIATE_TEST_SUITE_P(GSurfacePixels, ReadTable,
    ::testing::Values(
        ReadCase { "RGB24", [] { return made(testgl::Layout::RGB24, 4, 2); }, false, GL_RGB, GL_RGB, 0, 4 },
        ReadCase {
            "RGB24FiveWide", [] { return made(testgl::Layout::RGB24, 5, 2); }, false, GL_RGB, GL_RGB, 0, 4 },
        ReadCase { "BGR24", [] { return from(4, 2, 24, 12, 0xff0000, 0xff00, 0xff, 0); }, false, GL_BGR,
            GL_RGB, 0, 4 },
        ReadCase {
            "RGBA32", [] { return made(testgl::Layout::RGBA32, 3, 2); }, false, GL_RGBA, GL_RGBA, 0, 4 },
        ReadCase {
            "BGRA32", [] { return made(testgl::Layout::BGRA32, 3, 2); }, false, GL_BGRA, GL_RGBA, 0, 4 },
        ReadCase { "RowsPaddedToTwoBytes", [] { return from(3, 2, 24, 10, 0xff, 0xff00, 0xff0000, 0); },
            false, GL_RGB, GL_RGB, 0, 2 },
        ReadCase { "RowsPaddedToEightBytes",
            [] { return from(1, 2, 32, 8, 0xff, 0xff00, 0xff0000, 0xff000000); }, false, GL_RGBA, GL_RGBA, 0,
            8 },
        ReadCase { "RowsLongerThanAnyAlignment",
            [] { return from(4, 2, 32, 24, 0xff, 0xff00, 0xff0000, 0xff000000); }, false, GL_RGBA, GL_RGBA, 6,
            1 },
        ReadCase { "RowsOfWholePixelsPastAnyAlignment",
            [] { return from(5, 2, 24, 18, 0xff, 0xff00, 0xff0000, 0); }, false, GL_RGB, GL_RGB, 6, 1 },
        ReadCase { "RowsNothingDescribes", [] { return from(4, 2, 24, 20, 0xff, 0xff00, 0xff0000, 0); }, true,
            GL_RGBA, GL_RGB, 0, 4 },
        ReadCase { "XRGB32", [] { return made(testgl::Layout::XRGB32, 3, 2); }, true, GL_RGBA, GL_RGB, 0, 4 },
        ReadCase { "ARGB32", [] { return from(3, 2, 32, 12, 0xff00, 0xff0000, 0xff000000, 0xff); }, true,
            GL_RGBA, GL_RGBA, 0, 4 },
        ReadCase { "RGB565", [] { return made(testgl::Layout::RGB565, 3, 2); }, true, GL_RGBA, GL_RGB, 0, 4 },
        ReadCase {
            "Palettised", [] { return made(testgl::Layout::Palette8, 3, 2); }, true, GL_RGBA, GL_RGB, 0, 4 },
        ReadCase { "PalettisedWithColourKey",
            [] {
                // A colour key on index 0 makes that entry transparent, so the copy needs alpha:
                // the internal format is RGBA although the palette has none.
                SDL_Surface* s = made(testgl::Layout::Palette8, 3, 2);
                SDL_SetColorKey(s, SDL_SRCCOLORKEY, 0);
                return s;
            },
            true, GL_RGBA, GL_RGBA, 0, 4 },
        ReadCase { "RGB24WithColourKey",
            [] {
                // Without the key this surface reads in place as GL_RGB (the first case). The key
                // forces a copy with an alpha channel.
                SDL_Surface* s = made(testgl::Layout::RGB24, 3, 2);
                SDL_SetColorKey(s, SDL_SRCCOLORKEY, 0);
                return s;
            },
            true, GL_RGBA, GL_RGBA, 0, 4 }),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// TearDown fails the test if any GL error is pending. SetUp calls glError first and ignores its
// result.
class GSurfacePixelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(testgl::window(), nullptr);
        testgl::glError();
    }
    void TearDown() override { EXPECT_EQ(testgl::glError(), static_cast<unsigned int>(GL_NO_ERROR)); }
};

// The RGBA bytes of one converted pixel.
std::vector<int> convertedPixel(SDL_Surface* s, int x, int y)
{
    // convertToRGBA reads the source pixels, so the source is locked only for the call. The copy
    // is a separate surface that this function frees.
    SDL_LockSurface(s);
    SDL_Surface* copy = GSurfacePixels::convertToRGBA(s);
    SDL_UnlockSurface(s);
    std::vector<int> out;
    // A refused conversion gives an empty vector, so the caller's comparison fails instead of
    // reading through a null pointer.
    if (!copy)
        return out;
    // A converted copy has unpadded rows of 4 bytes a pixel, which is what the offset y * pitch +
    // 4 * x below assumes.
    EXPECT_EQ(copy->pitch, 4 * copy->w);
    const Uint8* p = static_cast<const Uint8*>(copy->pixels) + y * copy->pitch + 4 * x;
    out = { p[0], p[1], p[2], p[3] };
    SDL_FreeSurface(copy);
    return out;
}

TEST_F(GSurfacePixelsTest, SixteenBitChannelsAreScaledToTheFullRange)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 2, 1, 16, 0xf800, 0x07e0, 0x001f, 0);
    ASSERT_NE(s, nullptr);
    // The first pixel has every bit set. The second has red 16, green 32 and blue 1 in the 5-6-5
    // fields.
    Uint16 values[2] = { 0xffff, static_cast<Uint16>(16 << 11 | 32 << 5 | 1) };
    for (int i = 0; i < 2; ++i)
        static_cast<Uint16*>(s->pixels)[i] = values[i];
    // The field maxima must reach 255 exactly. Shifting alone would stop at 248 for 5 bits (31 <<
    // 3) and 252 for 6 bits (63 << 2).
    EXPECT_EQ(convertedPixel(s, 0, 0), (std::vector<int> { 255, 255, 255, 255 }));
    // 16 of 31, 32 of 63 and 1 of 31, rounded to the nearest of 255.
    EXPECT_EQ(convertedPixel(s, 1, 0), (std::vector<int> { 132, 130, 8, 255 }));
    SDL_FreeSurface(s);
}

TEST_F(GSurfacePixelsTest, PaletteGivesTheColoursAndTheKeyMakesItsEntryTransparent)
{
    SDL_Surface* s
        = testgl::makeSurface(testgl::Layout::Palette8, 2, 1, { 10, 20, 30, 255, 200, 100, 50, 255 });
    ASSERT_NE(s, nullptr);
    // Greyscale pictures come with masks beside their palette; the masks must not be used.
    s->format->Rmask = 0xe0;
    s->format->Gmask = 0x1c;
    s->format->Bmask = 0x03;
    EXPECT_EQ(convertedPixel(s, 0, 0), (std::vector<int> { 10, 20, 30, 255 }));
    EXPECT_EQ(convertedPixel(s, 1, 0), (std::vector<int> { 200, 100, 50, 255 }));
    // Keying index 1 clears only that entry's alpha; its colour bytes stay 200, 100, 50.
    SDL_SetColorKey(s, SDL_SRCCOLORKEY, 1);
    EXPECT_EQ(convertedPixel(s, 0, 0), (std::vector<int> { 10, 20, 30, 255 }));
    EXPECT_EQ(convertedPixel(s, 1, 0), (std::vector<int> { 200, 100, 50, 0 }));
    SDL_FreeSurface(s);
}

TEST_F(GSurfacePixelsTest, FourBytesWithoutAlphaMaskBecomeOpaque)
{
    SDL_Surface* s = testgl::makeSurface(testgl::Layout::XRGB32, 1, 1, { 1, 2, 3, 255 });
    ASSERT_NE(s, nullptr);
    // Whatever lies in the unused byte.
    static_cast<Uint8*>(s->pixels)[3] = 0x12;
    EXPECT_EQ(convertedPixel(s, 0, 0), (std::vector<int> { 1, 2, 3, 255 }));
    SDL_FreeSurface(s);
}

// What the alpha channel holds, for pictures read in place and converted.
struct AlphaCase {
    const char* name;
    testgl::Layout layout;
    std::vector<unsigned char> alphas; // of a 3 x 1 picture
    // The classification expected from GSurfacePixels::alpha for the 3 x 1 picture.
    GSurfacePixels::Alpha want;
};

void PrintTo(const AlphaCase& c, std::ostream* os) { *os << c.name; }

class AlphaTable : public GSurfacePixelsTest, public ::testing::WithParamInterface<AlphaCase> { };

TEST_P(AlphaTable, TellsOpaqueFromBinaryFromPartialAlpha)
{
    const AlphaCase& c = GetParam();
    std::vector<unsigned char> rgba;
    // Every pixel has the same colour, so only the alpha bytes differ between cases.
    for (unsigned char a : c.alphas)
        rgba.insert(rgba.end(), { 10, 20, 30, a });
    SDL_Surface* s = testgl::makeSurface(c.layout, 3, 1, rgba);
    ASSERT_NE(s, nullptr);
    SDL_LockSurface(s);
    {
        GSurfacePixels pixels(s);
        ASSERT_TRUE(pixels.valid());
        EXPECT_EQ(pixels.alpha(), c.want);
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
}

// Opaque means every alpha is 255 or there is no alpha channel. Binary means only 0 and 255 occur,
// and partial means any other value, such as 128, appears. XRGB with zero alphas still counts as
// opaque because it has no alpha mask.
INSTANTIATE_TEST_SUITE_P(GSurfacePixels, AlphaTable,
    ::testing::Values(AlphaCase { "RGBWithoutAlpha", testgl::Layout::RGB24, { 255, 255, 255 },
                          GSurfacePixels::ALPHA_OPAQUE },
        AlphaCase {
            "RGBAAllOpaque", testgl::Layout::RGBA32, { 255, 255, 255 }, GSurfacePixels::ALPHA_OPAQUE },
        AlphaCase {
            "RGBAOpaqueOrClear", testgl::Layout::RGBA32, { 255, 0, 255 }, GSurfacePixels::ALPHA_BINARY },
        AlphaCase { "BGRAOneHalfTransparent", testgl::Layout::BGRA32, { 255, 0, 128 },
            GSurfacePixels::ALPHA_PARTIAL },
        AlphaCase {
            "FourBytesWithoutAlphaMask", testgl::Layout::XRGB32, { 0, 0, 0 }, GSurfacePixels::ALPHA_OPAQUE }),
    [](const ::testing::TestParamInfo<AlphaCase>& info) { return std::string(info.param.name); });

// The rectangles of opaque texels: a picture drawn as a mask, '#' opaque and
// '.' clear, one string a row.
struct RectsCase {
    const char* name;
    testgl::Layout layout;
    std::vector<std::string> mask;
    size_t wantRects; // 0: only the cover is checked
};

void PrintTo(const RectsCase& c, std::ostream* os) { *os << c.name; }

class OpaqueRectsTable : public GSurfacePixelsTest, public ::testing::WithParamInterface<RectsCase> { };

// '#' becomes alpha 255 and anything else alpha 0, all with one colour. The width comes from the
// first row, so every row must have that length.
SDL_Surface* masked(testgl::Layout layout, const std::vector<std::string>& mask)
{
    std::vector<unsigned char> rgba;
    for (const std::string& row : mask) {
        for (char c : row)
            rgba.insert(rgba.end(), { 10, 20, 30, static_cast<unsigned char>(c == '#' ? 255 : 0) });
    }
    return testgl::makeSurface(layout, static_cast<int>(mask[0].size()), static_cast<int>(mask.size()), rgba);
}

TEST_P(OpaqueRectsTable, CoverEveryOpaqueTexelOnceAndNothingElse)
{
    const RectsCase& c = GetParam();
    SDL_Surface* s = masked(c.layout, c.mask);
    ASSERT_NE(s, nullptr);
    SDL_LockSurface(s);
    // Declared outside the inner scope so the rectangles outlive the GSurfacePixels that filled
    // them.
    std::vector<GSurfacePixels::TexelRect> rects;
    {
        GSurfacePixels pixels(s);
        // A limit of 100000 is never reached by these masks, so every case must succeed, AllClear
        // included.
        ASSERT_TRUE(pixels.opaqueRects(&rects, 100000));
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);

    // Starts all clear and paints each rectangle's texels. Painting one twice fails, and the
    // finished grid must equal the mask, so the rectangles cover exactly the opaque texels.
    std::vector<std::string> covered(c.mask.size(), std::string(c.mask[0].size(), '.'));
    for (const GSurfacePixels::TexelRect& r : rects) {
        // Rectangles are half-open: right and bottom are exclusive, and each must be non-empty.
        ASSERT_LT(r.left, r.right);
        ASSERT_LT(r.top, r.bottom);
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                ASSERT_EQ(covered[y][x], '.') << "texel (" << x << ", " << y << ") covered twice";
                covered[y][x] = '#';
            }
        }
    }
    EXPECT_EQ(covered, c.mask);
    if (c.wantRects != 0) {
        EXPECT_EQ(rects.size(), c.wantRects);
    }
}

std::vector<std::string> randomMask(int w, int h)
{
    // A fixed seed makes the same 37 x 23 mask on every run. About one texel in three is clear,
    // since a residue of 0 mod 3 gives '.'.
    unsigned int state = 12345;
    std::vector<std::string> mask(h, std::string(w, '.'));
    for (std::string& row : mask) {
        for (char& c : row) {
            state = state * 1103515245u + 12345u;
            c = (state >> 16) % 3 == 0 ? '.' : '#';
        }
    }
    return mask;
}

// In Staircase, row 0's run [0, 2) grows to [0, 3) in row 1, so each row gives its own rectangle.
// Rows 2 and 3 repeat [1, 3) and merge into a third. For AllClear the count is not checked, but
// the cover check still rules out any rectangle.
INSTANTIATE_TEST_SUITE_P(GSurfacePixels, OpaqueRectsTable,
    ::testing::Values(
        // Rows that repeat a run make one rectangle of it.
        RectsCase { "BlockOverRows", testgl::Layout::RGBA32, { "..##..", "..##..", "......" }, 1 },
        // A letter: the top, the stems above the bar, the bar, the legs below it.
        RectsCase {
            "Letter", testgl::Layout::BGRA32, { ".####.", "#....#", "######", "#....#", "#....#" }, 6 },
        // A run that grows, shrinks or moves starts a new rectangle.
        RectsCase { "Staircase", testgl::Layout::RGBA32, { "##..", "###.", ".##.", ".##." }, 3 },
        RectsCase { "AllClear", testgl::Layout::RGBA32, { "...", "..." }, 0 },
        RectsCase { "AllOpaque", testgl::Layout::RGBA32, { "###", "###" }, 1 },
        RectsCase { "Random", testgl::Layout::RGBA32, randomMask(37, 23), 0 }),
    [](const ::testing::TestParamInfo<RectsCase>& info) { return std::string(info.param.name); });

TEST_F(GSurfacePixelsTest, OpaqueRectsGiveUpPastTheLimitAndWithoutAnAlphaChannel)
{
    // A 4 x 2 checkerboard needs four rectangles.
    SDL_Surface* s = masked(testgl::Layout::RGBA32, { "#.#.", ".#.#" });
    ASSERT_NE(s, nullptr);
    SDL_LockSurface(s);
    {
        GSurfacePixels pixels(s);
        std::vector<GSurfacePixels::TexelRect> rects;
        // Exactly the limit still succeeds: four rectangles for four cells.
        EXPECT_TRUE(pixels.opaqueRects(&rects, 4));
        EXPECT_EQ(rects.size(), 4u);
        // One over the limit fails and leaves the vector empty, even though the previous call had
        // filled it.
        EXPECT_FALSE(pixels.opaqueRects(&rects, 3));
        EXPECT_TRUE(rects.empty());
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);

    // An RGB surface has no alpha channel to test.
    SDL_Surface* rgb = made(testgl::Layout::RGB24, 2, 2);
    ASSERT_NE(rgb, nullptr);
    SDL_LockSurface(rgb);
    {
        GSurfacePixels pixels(rgb);
        // The stale entry checks that the failing call clears what the caller passed in.
        std::vector<GSurfacePixels::TexelRect> rects { GSurfacePixels::TexelRect { 0, 0, 1, 1 } };
        EXPECT_FALSE(pixels.opaqueRects(&rects, 100));
        EXPECT_TRUE(rects.empty());
    }
    SDL_UnlockSurface(rgb);
    SDL_FreeSurface(rgb);
}

TEST_F(GSurfacePixelsTest, SurfacesWithoutWholeBytesPerPixelAreNotRead)
{
    // One bit a pixel puts all eight pixels of a row in one byte. No whole-byte pixel exists, so
    // the surface is refused by readable, by the constructor (valid() is false) and by
    // convertToRGBA (null).
    SDL_Surface* bits = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 2, 1, 0, 0, 0, 0);
    ASSERT_NE(bits, nullptr);
    EXPECT_FALSE(GSurfacePixels::readable(bits));
    SDL_LockSurface(bits);
    {
        GSurfacePixels pixels(bits);
        EXPECT_FALSE(pixels.valid());
    }
    EXPECT_EQ(GSurfacePixels::convertToRGBA(bits), nullptr);
    SDL_UnlockSurface(bits);
    SDL_FreeSurface(bits);
    // A null surface is not readable either.
    EXPECT_FALSE(GSurfacePixels::readable(nullptr));
}

// Whatever unpack state other code left (a pixel map leaves the alignment at 1
// and may leave its buffer bound), the texture gets the picture, and the state
// is the same afterwards.
TEST_F(GSurfacePixelsTest, UploadIgnoresAndRestoresTheUnpackStateItFinds)
{
    // The alpha is 255 throughout, so the RGB24 surface holds the same colours and the texture
    // read back as RGBA can be compared byte for byte.
    const std::vector<unsigned char> picture = { 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30,
        255, 40, 50, 60, 255, 70, 80, 90, 255 };
    SDL_Surface* s = testgl::makeSurface(testgl::Layout::RGB24, 3, 2, picture);
    ASSERT_NE(s, nullptr);

    GLuint buffer = 0, texture = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
    // While a pixel unpack buffer is bound, glTexImage2D takes the data pointer as an offset into
    // that buffer, so the upload must not run with it bound.
    glBufferData(GL_PIXEL_UNPACK_BUFFER, 64, nullptr, GL_STATIC_DRAW);
    // In order: row length 7 (wider than the 3-pixel rows), alignment 1, skip 1 row, skip 2
    // pixels, swap bytes. Each would misread the surface if left in force.
    const GLint hostile[] = { 7, 1, 1, 2, GL_TRUE };
    const GLenum names[] = { GL_UNPACK_ROW_LENGTH, GL_UNPACK_ALIGNMENT, GL_UNPACK_SKIP_ROWS,
        GL_UNPACK_SKIP_PIXELS, GL_UNPACK_SWAP_BYTES };
    for (int i = 0; i < 5; ++i)
        glPixelStorei(names[i], hostile[i]);

    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    SDL_LockSurface(s);
    {
        GSurfacePixels pixels(s);
        pixels.beginUnpack();
        glTexImage2D(GL_TEXTURE_2D, 0, pixels.internalFormat(), pixels.width(), pixels.height(), 0,
            pixels.format(), GL_UNSIGNED_BYTE, pixels.pixels());
        // Left for the destructor to restore.
    }
    SDL_UnlockSurface(s);

    // After the GSurfacePixels is destroyed, every parameter must hold its hostile value again.
    for (int i = 0; i < 5; ++i) {
        GLint value = -1;
        glGetIntegerv(names[i], &value);
        EXPECT_EQ(value, hostile[i]) << "unpack parameter " << i;
    }
    GLint bound = 0;
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &bound);
    // The buffer binding must be restored too, not just the pixel-store values.
    EXPECT_EQ(bound, static_cast<GLint>(buffer));

    // Unbinding lets glGetTexImage write into `got` instead of the buffer. Pack alignment 1 reads
    // the rows back with no padding.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<unsigned char> got(3 * 2 * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, got.data());
    // The texture holds the picture exactly, with no skipped, shifted or swapped bytes.
    EXPECT_EQ(got, picture);

    // These are GL's initial values, so later tests start from the default unpack state.
    const GLint defaults[] = { 0, 4, 0, 0, GL_FALSE };
    for (int i = 0; i < 5; ++i)
        glPixelStorei(names[i], defaults[i]);
    glDeleteTextures(1, &texture);
    glDeleteBuffers(1, &buffer);
    SDL_FreeSurface(s);
}

} // namespace
