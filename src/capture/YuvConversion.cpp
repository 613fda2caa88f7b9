#include "YuvConversion.h"

#include "Check.h"

#include <cstddef>

namespace {

// BT.709: Y' = Kr R + Kg G + Kb B with Kr = 0.2126, Kb = 0.0722; Cb and Cr are
// (B - Y') / 1.8556 and (R - Y') / 1.5748. Limited range scales Y' by 219/255
// and Cb, Cr by 224/255. The coefficients are those times 2^16, rounded so
// that each row of Cb and Cr sums to zero (grey stays at 128).
const int SHIFT = 16;
const int Y_R = 11966, Y_G = 40254, Y_B = 4064;
const int CB_R = -6596, CB_G = -22189, CB_B = 28785;
const int CR_R = 28784, CR_G = -26145, CR_B = -2639;

const int Y_OFFSET = (16 << SHIFT) + (1 << (SHIFT - 1));
// The chroma sums run over four pixels: two more fraction bits.
const int C_OFFSET = (128 << (SHIFT + 2)) + (1 << (SHIFT + 1));

inline uint8_t luma(const unsigned char* p)
{
    return static_cast<uint8_t>((Y_R * p[2] + Y_G * p[1] + Y_B * p[0] + Y_OFFSET) >> SHIFT);
}

} // namespace

void bgraToYuv420(const unsigned char* bgra, int bgraStride, int width, int height, uint8_t* y, int yStride,
    uint8_t* cb, int cbStride, uint8_t* cr, int crStride)
{
    DEMO_CHECK(width % 2 == 0 && height % 2 == 0, "bgraToYuv420 needs an even width and height");
    for (int row = 0; row < height; row += 2) {
        const unsigned char* upper = bgra + static_cast<ptrdiff_t>(row) * bgraStride;
        const unsigned char* lower = upper + bgraStride;
        uint8_t* yUpper = y + static_cast<ptrdiff_t>(row) * yStride;
        uint8_t* yLower = yUpper + yStride;
        for (int x = 0; x < width; ++x) {
            yUpper[x] = luma(upper + 4 * x);
            yLower[x] = luma(lower + 4 * x);
        }
        uint8_t* cbRow = cb + static_cast<ptrdiff_t>(row / 2) * cbStride;
        uint8_t* crRow = cr + static_cast<ptrdiff_t>(row / 2) * crStride;
        for (int x = 0; x < width / 2; ++x) {
            const unsigned char* a = upper + 8 * x;
            const unsigned char* b = lower + 8 * x;
            const int blue = a[0] + a[4] + b[0] + b[4];
            const int green = a[1] + a[5] + b[1] + b[5];
            const int red = a[2] + a[6] + b[2] + b[6];
            cbRow[x]
                = static_cast<uint8_t>((CB_R * red + CB_G * green + CB_B * blue + C_OFFSET) >> (SHIFT + 2));
            crRow[x]
                = static_cast<uint8_t>((CR_R * red + CR_G * green + CR_B * blue + C_OFFSET) >> (SHIFT + 2));
        }
    }
}
