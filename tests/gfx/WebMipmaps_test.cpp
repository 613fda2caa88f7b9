// The browser build's gluBuild2DMipmaps (src/web/GluMipmaps.cpp), compiled
// into this program in place of GLU's and run against the real GL: rows of an
// odd width are read as the unpack alignment in force lays them out.

#include "GLWindow.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct AlignmentCase {
    const char* name;
    GLint alignment;
};

void PrintTo(const AlignmentCase& c, std::ostream* os) { *os << c.name; }

class MipmapRows : public ::testing::TestWithParam<AlignmentCase> { };

TEST_P(MipmapRows, OddWidthRowsFollowTheUnpackAlignment)
{
    ASSERT_NE(testgl::window(), nullptr);
    const AlignmentCase& c = GetParam();
    // 5 x 2 RGB texels, each with its own colour, rows padded to the alignment.
    const int width = 5;
    const int height = 2;
    const size_t rowBytes = (3 * width + c.alignment - 1) / c.alignment * c.alignment;
    std::vector<unsigned char> pixels(rowBytes * height, 0xee);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int k = 0; k < 3; ++k)
                pixels[y * rowBytes + 3 * x + k] = static_cast<unsigned char>(100 * y + 10 * x + k);
        }
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, c.alignment);
    EXPECT_EQ(
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data()), 0);
    GLint after = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &after);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    // Level 0 is 4 x 2: columns 0, 1, 3 and 4 of the picture, its rows.
    GLint levelWidth = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &levelWidth);
    ASSERT_EQ(levelWidth, 4);
    std::vector<unsigned char> level(4 * 2 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, level.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glDeleteTextures(1, &texture);
    const int columns[4] = { 0, 1, 3, 4 };
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(level[(y * 4 + x) * 3 + k], 100 * y + 10 * columns[x] + k)
                    << "texel (" << x << ", " << y << ") channel " << k;
        }
    }
    EXPECT_EQ(after, c.alignment) << "the unpack alignment is put back";
    EXPECT_EQ(testgl::glError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(WebMipmaps, MipmapRows,
    ::testing::Values(AlignmentCase { "Packed", 1 }, AlignmentCase { "TwoBytes", 2 },
        AlignmentCase { "FourBytes", 4 }, AlignmentCase { "EightBytes", 8 }),
    [](const ::testing::TestParamInfo<AlignmentCase>& info) { return std::string(info.param.name); });

} // namespace
