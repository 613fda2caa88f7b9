// The picture tool's PNG writer: what it writes reads back, through the
// demo's own loader (SDL_image), as exactly the bytes it was given, in the
// colour type asked for, whatever filter each row chose. The cases mix rows
// that favour each of PNG's filters (flat, ramps across and down, noise) at
// sizes that do not round to anything.

#include "PngFile.h"
#include "TestFiles.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

struct PngCase {
    const char* name;
    int width;
    int height;
    int channels;
};

// Rows of four kinds in turn: one colour, a ramp across, a ramp down, noise.
std::vector<std::uint8_t> picture(const PngCase& c)
{
    std::mt19937 random(7);
    std::vector<std::uint8_t> bytes(static_cast<size_t>(c.width) * c.height * c.channels);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            for (int k = 0; k < c.channels; ++k) {
                int value = 0;
                switch (y % 4) {
                case 0:
                    value = 40 * k + 3;
                    break;
                case 1:
                    value = x * 7 + k * 50;
                    break;
                case 2:
                    value = y * 11 + k * 30;
                    break;
                default:
                    value = static_cast<int>(random() & 255);
                }
                bytes[(static_cast<size_t>(y) * c.width + x) * c.channels + k]
                    = static_cast<std::uint8_t>(value);
            }
        }
    }
    return bytes;
}

class PngFileTable : public ::testing::TestWithParam<PngCase> { };

TEST_P(PngFileTable, ReadsBackAsTheBytesItWasGiven)
{
    const PngCase c = GetParam();
    const std::vector<std::uint8_t> bytes = picture(c);
    testfiles::TempDir dir;
    const std::string path = dir.file("picture.png");
    ASSERT_TRUE(pictures::writePngFile(path, c.width, c.height, c.channels, bytes.data()));

    SDL_Surface* surface = IMG_Load(path.c_str());
    ASSERT_NE(surface, nullptr) << IMG_GetError();
    EXPECT_EQ(surface->w, c.width);
    EXPECT_EQ(surface->h, c.height);
    ASSERT_EQ(surface->format->BytesPerPixel, c.channels);
    EXPECT_EQ(surface->format->Amask != 0, c.channels == 4);
    // SDL_image keeps the file's byte order: R, G, B(, A) in memory.
    int mismatches = 0;
    for (int y = 0; y < c.height; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int i = 0; i < c.width * c.channels; ++i)
            mismatches += row[i] != bytes[static_cast<size_t>(y) * c.width * c.channels + i];
    }
    EXPECT_EQ(mismatches, 0);
    SDL_FreeSurface(surface);
}

INSTANTIATE_TEST_SUITE_P(Pictures, PngFileTable,
    ::testing::Values(PngCase { "OnePixel", 1, 1, 3 }, PngCase { "Rgb", 37, 23, 3 },
        PngCase { "Rgba", 64, 9, 4 }, PngCase { "OneColumn", 1, 17, 4 }),
    [](const ::testing::TestParamInfo<PngCase>& info) { return std::string(info.param.name); });

TEST(PngFile, AFolderThatIsNotThereIsAFailure)
{
    const std::uint8_t pixel[3] = { 1, 2, 3 };
    testing::internal::CaptureStdout();
    EXPECT_FALSE(pictures::writePngFile("/nonexistent-folder/x.png", 1, 1, 3, pixel));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Cannot write /nonexistent-folder/x.png"),
        std::string::npos);
}

} // namespace
