// GAnim: the frame grid of a sprite sheet, on texture coordinates and on
// pixels, and the stepping of frames on the test clock (8 updates per 0.25 s
// frame at 33 ms steps, one step after a long gap, wrap-around of frames and
// of the clock reading), and the sheets and quads that leave it unanimated.

#include "GAnim.h"

#include "AllocCounter.h"
#include "GLWindow.h"
#include "TestClock.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using testgl::Rgba;

// Shows the animation's fields to the tests.
class ProbeAnim : public GAnim {
public:
    using GAnim::clockStarted;
    using GAnim::columns;
    using GAnim::frame;
    using GAnim::frameCount;
    using GAnim::frameHeight;
    using GAnim::frameWidth;
    using GAnim::GAnim;
    using GImage::texRect;
};

GRectangle2D rect(float x, float y, float w, float h) { return GRectangle2D(GVector2D(x, y), w, h); }

const Rgba kTileColours[] = { { 255, 0, 0, 255 }, { 0, 255, 0, 255 }, { 0, 0, 255, 255 },
    { 255, 255, 0, 255 }, { 0, 255, 255, 255 }, { 255, 0, 255, 255 } };
const Rgba kEdgeColours[] = { { 128, 0, 0, 255 }, { 0, 128, 0, 255 }, { 0, 0, 128, 255 } };

// A sheet of `across` x `down` tiles of tile x tile pixels, tile i in
// kTileColours[i], plus `extra` unused pixel columns at the right. With
// `markBottom` the bottom pixel row of the sheet is kEdgeColours[column].
SDL_Surface* sheet(int across, int down, int tile, int extra = 0, bool markBottom = false)
{
    const int w = across * tile + extra, h = down * tile;
    std::vector<unsigned char> rgba;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int column = x / tile, row = y / tile;
            Rgba c { 30, 30, 30, 255 };
            if (column < across)
                c = kTileColours[(row * across + column) % 6];
            if (markBottom && y == h - 1 && column < 3)
                c = kEdgeColours[column];
            rgba.insert(rgba.end(),
                { static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                    static_cast<unsigned char>(c.b), 255 });
        }
    }
    return testgl::makeSurface(testgl::Layout::RGB24, w, h, rgba);
}

// A plain surface of the given pixel size (for the grid arithmetic only).
SDL_Surface* blank(int w, int h)
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xff, 0xff00, 0xff0000, 0);
}

void expectTexRect(const GRectangle2D& r, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ(r.corners[0].x, x);
    EXPECT_FLOAT_EQ(r.corners[0].y, y);
    EXPECT_FLOAT_EQ(r.corners[1].x, x);
    EXPECT_FLOAT_EQ(r.corners[1].y, y + h);
    EXPECT_FLOAT_EQ(r.corners[2].x, x + w);
    EXPECT_FLOAT_EQ(r.corners[2].y, y + h);
    EXPECT_FLOAT_EQ(r.corners[3].x, x + w);
    EXPECT_FLOAT_EQ(r.corners[3].y, y);
    EXPECT_FLOAT_EQ(r.width, w);
    EXPECT_FLOAT_EQ(r.height, h);
}

using testgl::describe;
using testgl::pixelIs;

class GAnimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(testgl::window(), nullptr);
        testgl::pixelProjection();
        testgl::glError();
        testclock::set(1000, 0);
    }
    void TearDown() override { EXPECT_EQ(testgl::glError(), static_cast<unsigned int>(GL_NO_ERROR)); }
};

// ---------------------------------------------------------------------------
// The frame grid

struct GridCase {
    const char* name;
    int sheetW, sheetH;
    float quadW, quadH;
    unsigned int shown; // argument of setFrame
    unsigned int columns;
    unsigned int frame;
    float x, y, w, h; // texture rectangle of the frame
};

void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class GridTable : public GAnimTest, public ::testing::WithParamInterface<GridCase> { };

TEST_P(GridTable, FrameSelectsItsTile)
{
    const GridCase& c = GetParam();
    ProbeAnim anim(rect(0, 0, c.quadW, c.quadH));
    anim.addTexture(blank(c.sheetW, c.sheetH), false);
    anim.setFrames(6, 0.25f);
    EXPECT_EQ(anim.frameCount, 6u);
    EXPECT_EQ(anim.columns, c.columns);
    anim.setFrame(c.shown);
    EXPECT_EQ(anim.frame, c.frame);
    expectTexRect(anim.texRect, c.x, c.y, c.w, c.h);
}

INSTANTIATE_TEST_SUITE_P(GAnim, GridTable,
    ::testing::Values(
        GridCase { "FirstFrameIsTheTopLeftTile", 1200, 200, 400, 200, 0, 3, 0, 0, 0, 1.0f / 3, 1 },
        GridCase { "ThirdFrameEndsTheRow", 1200, 200, 400, 200, 2, 3, 2, 2.0f / 3, 0, 1.0f / 3, 1 },
        // Below a one-row sheet: clamping shows its bottom row of texels.
        GridCase { "FifthFrameStartsTheNextRow", 1200, 200, 400, 200, 4, 3, 4, 1.0f / 3, 1, 1.0f / 3, 1 },
        GridCase {
            "SetFrameTakesTheFrameModuloTheCount", 1200, 200, 400, 200, 7, 3, 1, 1.0f / 3, 0, 1.0f / 3, 1 },
        GridCase { "PartialTileAtTheRightIsNotUsed", 1000, 200, 400, 200, 3, 2, 3, 0.4f, 1, 0.4f, 1 },
        GridCase { "TwoRowSheet", 800, 400, 400, 200, 3, 2, 3, 0.5f, 0.5f, 0.5f, 0.5f }),
    [](const ::testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

TEST_F(GAnimTest, EachFrameShowsItsTileOnScreen)
{
    // Six 4 x 4 tiles in three columns, shown ten times enlarged.
    ProbeAnim anim(rect(0, 0, 4, 4));
    anim.addTexture(sheet(3, 2, 4), false);
    anim.setFrames(6, 0.25f);
    anim.move(100, 100, 0);
    anim.scale(10, 10, 1);
    for (unsigned int n = 0; n < 8; ++n) {
        anim.setFrame(n);
        testgl::pixelProjection();
        anim.draw();
        const Rgba& want = kTileColours[n % 6];
        // The whole quad shows the one tile, none of its neighbours.
        EXPECT_TRUE(pixelIs(101, 101, want)) << "frame " << n;
        EXPECT_TRUE(pixelIs(120, 120, want)) << "frame " << n;
        EXPECT_TRUE(pixelIs(138, 138, want)) << "frame " << n;
    }
}

TEST_F(GAnimTest, FrameBelowTheSheetShowsTheBottomRowStretched)
{
    // Three tiles in one row, six frames: frames 3 to 5 lie below the image.
    ProbeAnim anim(rect(0, 0, 4, 4));
    anim.addTexture(sheet(3, 1, 4, 0, true), false);
    anim.setFrames(6, 0.25f);
    anim.move(100, 100, 0);
    anim.scale(10, 10, 1);
    anim.setFrame(4);
    anim.draw();
    EXPECT_TRUE(pixelIs(101, 101, kEdgeColours[1]));
    EXPECT_TRUE(pixelIs(138, 138, kEdgeColours[1]));
}

// ---------------------------------------------------------------------------
// Stepping on the clock

class SteppingTest : public GAnimTest {
protected:
    void SetUp() override
    {
        GAnimTest::SetUp();
        anim = new ProbeAnim(rect(0, 0, 400, 200));
        anim->addTexture(blank(1200, 400), false);
        anim->setFrames(6, 0.25f);
    }
    void TearDown() override
    {
        delete anim;
        GAnimTest::TearDown();
    }
    // One displayed frame later.
    void tick(long long micros = 33000)
    {
        testclock::advance(micros);
        anim->update();
    }
    ProbeAnim* anim = nullptr;
};

TEST_F(SteppingTest, EveryFrameStaysForEightUpdatesAndTheLastWrapsToTheFirst)
{
    anim->update();
    EXPECT_EQ(anim->frame, 0u);
    EXPECT_TRUE(anim->clockStarted);
    for (unsigned int k = 1; k <= 110; ++k) {
        tick();
        ASSERT_EQ(anim->frame, (k / 8) % 6) << "after update " << k;
    }
}

TEST_F(SteppingTest, ALongGapStepsExactlyOneFrame)
{
    anim->update();
    tick();
    tick();
    tick(10 * 1000000LL);
    EXPECT_EQ(anim->frame, 1u);
    // The step restarted the frame's time.
    for (int k = 1; k < 8; ++k) {
        tick();
        EXPECT_EQ(anim->frame, 1u);
    }
    tick();
    EXPECT_EQ(anim->frame, 2u);
}

TEST_F(SteppingTest, StepsStayRightWhenTheClockReadingWraps)
{
    anim->update();
    // The reading wraps at 2^32 microseconds, about 71.6 minutes.
    tick(4294967296LL - 20000);
    EXPECT_EQ(anim->frame, 1u);
    for (int k = 1; k < 8; ++k) {
        tick();
        EXPECT_EQ(anim->frame, 1u) << "update " << k << " after the gap";
    }
    tick();
    EXPECT_EQ(anim->frame, 2u);
}

TEST_F(SteppingTest, SettingFramesAgainKeepsTheRunningClock)
{
    anim->update();
    for (int k = 0; k < 5; ++k)
        tick();
    anim->setFrame(3);
    anim->setFrames(6, 0.25f);
    EXPECT_EQ(anim->frame, 0u);
    tick();
    tick();
    EXPECT_EQ(anim->frame, 0u);
    tick();
    EXPECT_EQ(anim->frame, 1u);
}

// With frameTime 0 a frame steps whenever the millisecond reading moves.
struct ZeroTimeCase {
    const char* name;
    long startMicros; // microsecond part of the wall clock at the first update
    std::vector<long long> advances;
    std::vector<unsigned int> frames; // frame after each later update
};

void PrintTo(const ZeroTimeCase& c, std::ostream* os) { *os << c.name; }

class ZeroFrameTime : public GAnimTest, public ::testing::WithParamInterface<ZeroTimeCase> { };

TEST_P(ZeroFrameTime, StepsWhenTheMillisecondReadingMoves)
{
    const ZeroTimeCase& c = GetParam();
    testclock::set(1000, c.startMicros);
    ProbeAnim anim(rect(0, 0, 400, 200));
    anim.addTexture(blank(1200, 200), false);
    anim.setFrames(6, 0.0f);
    anim.update();
    EXPECT_EQ(anim.frame, 0u) << "the first update never steps";
    for (size_t i = 0; i < c.advances.size(); ++i) {
        testclock::advance(c.advances[i]);
        anim.update();
        EXPECT_EQ(anim.frame, c.frames[i]) << "update " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(GAnim, ZeroFrameTime,
    ::testing::Values(
        ZeroTimeCase { "WithinTheSameMillisecondNothingSteps", 0, { 400, 500, 99 }, { 0, 0, 0 } },
        ZeroTimeCase { "EachNewMillisecondStepsOnce", 0, { 1000, 1000, 5000 }, { 1, 2, 3 } },
        ZeroTimeCase { "PartMillisecondsAddUp", 0, { 600, 600, 600, 600 }, { 0, 1, 1, 2 } },
        // The microsecond difference goes negative and borrows a second.
        ZeroTimeCase { "AcrossASecondBoundary", 999600, { 500, 500, 1000 }, { 0, 1, 2 } }),
    [](const ::testing::TestParamInfo<ZeroTimeCase>& info) { return std::string(info.param.name); });

TEST_F(GAnimTest, WithoutFramesUpdateNeitherStartsTheClockNorChangesAnything)
{
    ProbeAnim anim(rect(0, 0, 400, 200));
    anim.addTexture(blank(1200, 200), false);
    for (int k = 0; k < 20; ++k) {
        anim.update();
        testclock::advance(300000);
    }
    anim.setFrame(2);
    EXPECT_FALSE(anim.clockStarted);
    EXPECT_EQ(anim.frameCount, 0u);
    expectTexRect(anim.texRect, 0, 0, 1, 1);
}

// ---------------------------------------------------------------------------
// Sheets and quads without a whole tile

struct UnanimatedCase {
    const char* name;
    float quadW;
    int sheetW; // 0: no sheet; -1: a sheet file that does not exist
    unsigned int count;
};

void PrintTo(const UnanimatedCase& c, std::ostream* os) { *os << c.name; }

class Unanimated : public GAnimTest, public ::testing::WithParamInterface<UnanimatedCase> { };

TEST_P(Unanimated, StaysAPlainImage)
{
    const UnanimatedCase& c = GetParam();
    ProbeAnim anim(rect(100, 100, c.quadW, 50));
    if (c.sheetW > 0) {
        anim.addTexture(sheet(1, 1, 4, c.sheetW - 4), false);
    } else if (c.sheetW < 0) {
        ::testing::internal::CaptureStdout();
        anim.addTexture(std::string("data/no_such_sheet.png"), false);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "No such texname: data/no_such_sheet.png\n");
    }
    anim.setFrames(c.count, 0.25f);
    EXPECT_EQ(anim.frameCount, 0u);
    expectTexRect(anim.texRect, 0, 0, 1, 1);

    anim.setFrame(3);
    for (int k = 0; k < 20; ++k) {
        anim.update();
        testclock::advance(100000);
    }
    EXPECT_FALSE(anim.clockStarted);
    expectTexRect(anim.texRect, 0, 0, 1, 1);
    anim.draw();
}

INSTANTIATE_TEST_SUITE_P(GAnim, Unanimated,
    ::testing::Values(UnanimatedCase { "NoSheet", 40, 0, 6 },
        UnanimatedCase { "SheetFileMissing", 40, -1, 6 },
        UnanimatedCase { "SheetNarrowerThanOneFrame", 40, 30, 6 },
        UnanimatedCase { "QuadOfWidthZero", 0, 120, 6 },
        UnanimatedCase { "QuadOfNegativeWidth", -40, 120, 6 }, UnanimatedCase { "NoFrames", 40, 120, 0 }),
    [](const ::testing::TestParamInfo<UnanimatedCase>& info) { return std::string(info.param.name); });

TEST_F(GAnimTest, UpdatingAndDrawingAllocateNothing)
{
    ProbeAnim anim(rect(0, 0, 4, 4));
    anim.addTexture(sheet(3, 2, 4), false);
    anim.setFrames(6, 0.25f);
    anim.setBlending(true);
    anim.update();
    anim.draw();
    AllocCounter counter;
    for (int k = 0; k < 45; ++k) {
        testclock::advance(33000);
        anim.update();
        anim.draw();
    }
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(anim.frame, 5u);
}

} // namespace
