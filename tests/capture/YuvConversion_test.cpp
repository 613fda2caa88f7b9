// The colour conversion of captured frames: BT.709 limited-range values of
// known colours, agreement with the defining formulas on every pixel of a
// varied picture, chroma as the mean of each 2x2 block, and rows taken in the
// order that the stride gives (bottom-up frames come out top row first).

#include "YuvConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct Yuv {
    double y, cb, cr;
};

// The defining formulas, in double precision.
Yuv reference(double r, double g, double b)
{
    const double kr = 0.2126;
    const double kb = 0.0722;
    const double luma = kr * r + (1 - kr - kb) * g + kb * b;
    return Yuv { 16 + 219.0 / 255 * luma, 128 + 224.0 / 255 * (b - luma) / (2 * (1 - kb)),
        128 + 224.0 / 255 * (r - luma) / (2 * (1 - kr)) };
}

struct Colour {
    const char* name;
    unsigned char r, g, b;
    int y, cb, cr;
};

class YuvKnownColour : public ::testing::TestWithParam<Colour> { };

// A 2x2 picture of one colour.
TEST_P(YuvKnownColour, HasItsBt709Values)
{
    const Colour& c = GetParam();
    std::vector<unsigned char> bgra;
    for (int i = 0; i < 4; ++i)
        bgra.insert(bgra.end(), { c.b, c.g, c.r, 255 });
    uint8_t y[4], cb, cr;
    bgraToYuv420(bgra.data(), 8, 2, 2, y, 2, &cb, 1, &cr, 1);
    for (uint8_t value : y)
        EXPECT_EQ(value, c.y);
    EXPECT_EQ(cb, c.cb);
    EXPECT_EQ(cr, c.cr);
}

INSTANTIATE_TEST_SUITE_P(YuvConversion, YuvKnownColour,
    ::testing::Values(Colour { "Black", 0, 0, 0, 16, 128, 128 },
        Colour { "White", 255, 255, 255, 235, 128, 128 }, Colour { "Grey", 128, 128, 128, 126, 128, 128 },
        Colour { "Red", 255, 0, 0, 63, 102, 240 }, Colour { "Green", 0, 255, 0, 173, 42, 26 },
        Colour { "Blue", 0, 0, 255, 32, 240, 118 }, Colour { "Yellow", 255, 255, 0, 219, 16, 138 }),
    [](const ::testing::TestParamInfo<Colour>& info) { return std::string(info.param.name); });

TEST(YuvConversion, EveryPixelIsWithinRoundingOfTheFormulas)
{
    const int w = 64;
    const int h = 48;
    std::vector<unsigned char> bgra(w * h * 4);
    srand(42);
    for (unsigned char& byte : bgra)
        byte = static_cast<unsigned char>(rand() & 0xff);
    std::vector<uint8_t> y(w * h), cb(w * h / 4), cr(w * h / 4);
    bgraToYuv420(bgra.data(), w * 4, w, h, y.data(), w, cb.data(), w / 2, cr.data(), w / 2);
    double worst = 0;
    for (int row = 0; row < h; ++row) {
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = &bgra[(row * w + x) * 4];
            worst = std::max(worst, std::fabs(y[row * w + x] - reference(p[2], p[1], p[0]).y));
        }
    }
    for (int row = 0; row < h / 2; ++row) {
        for (int x = 0; x < w / 2; ++x) {
            // The mean colour of the block.
            double r = 0, g = 0, b = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const unsigned char* p = &bgra[((2 * row + dy) * w + 2 * x + dx) * 4];
                    b += p[0] / 4.0;
                    g += p[1] / 4.0;
                    r += p[2] / 4.0;
                }
            }
            const Yuv want = reference(r, g, b);
            worst = std::max(worst, std::fabs(cb[row * w / 2 + x] - want.cb));
            worst = std::max(worst, std::fabs(cr[row * w / 2 + x] - want.cr));
        }
    }
    // Rounded to the nearest integer, give or take the fixed point's error.
    EXPECT_LE(worst, 0.51);
}

TEST(YuvConversion, ANegativeStrideTakesTheRowsBottomUp)
{
    // Two rows of two pixels: black at the bottom (stored first), white on top.
    std::vector<unsigned char> bgra = { 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255 };
    uint8_t y[4], cb, cr;
    bgraToYuv420(bgra.data() + 8, -8, 2, 2, y, 2, &cb, 1, &cr, 1);
    EXPECT_EQ(y[0], 235);
    EXPECT_EQ(y[1], 235);
    EXPECT_EQ(y[2], 16);
    EXPECT_EQ(y[3], 16);
}

} // namespace
