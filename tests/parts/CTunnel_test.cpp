// CTunnel against a real GL context and the test clock: gate loading, start
// scales, growth and recycling, timing, the life cycle, and frames read back
// from the window showing the gates grow towards the viewer.

#include "CTunnel.h"
#include "DemoGL.h"

#include "GLWindow.h"
#include "TestClock.h"
#include "TestFiles.h"

#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

const long long FRAME_MICROS = 33000;
// Picture colours of the three gate files.
const testgl::Rgba GATE_COLOURS[3] = { { 255, 0, 0, 255 }, { 0, 255, 0, 255 }, { 0, 0, 255, 255 } };

class CTunnelTest : public ::testing::Test {
protected:
    CTunnelTest()
        : dir(true)
    {
    }

    void SetUp() override
    {
        SDL_Surface* screen = testgl::window();
        ASSERT_NE(screen, nullptr);
        // The driver's projection: 45 degrees, window aspect, near 1, far 100.
        setPerspectiveProjection(screen->w, screen->h);
        glColor4f(1, 1, 1, 1);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        testclock::set(2000, 250000);
        testgl::glError();
    }

    void TearDown() override
    {
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        EXPECT_EQ(testgl::glError(), static_cast<unsigned>(GL_NO_ERROR));
    }

    // Gate pictures in data/tunnel below the (temporary) working directory:
    // 32 x 32 frames, 6 pixels wide, in the file's colour, clear inside.
    void writeGatePictures()
    {
        dir.makeDir("data/tunnel");
        for (int file = 0; file < 3; ++file) {
            std::vector<unsigned char> rgba;
            for (int y = 0; y < 32; ++y) {
                for (int x = 0; x < 32; ++x) {
                    bool border = x < 6 || y < 6 || x >= 26 || y >= 26;
                    const testgl::Rgba& c = GATE_COLOURS[file];
                    rgba.insert(rgba.end(),
                        { static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                            static_cast<unsigned char>(c.b), static_cast<unsigned char>(border ? 255 : 0) });
                }
            }
            ASSERT_TRUE(testfiles::writePicture("data/tunnel/gates" + std::to_string(file) + ".png",
                testfiles::PictureKind::PngRGBA, 32, 32, rgba));
        }
    }

    // A tunnel made and initialised, its output swallowed.
    std::unique_ptr<CTunnel> makeTunnel()
    {
        std::unique_ptr<CTunnel> tunnel(new CTunnel(testgl::window()));
        ::testing::internal::CaptureStdout();
        EXPECT_TRUE(tunnel->init());
        ::testing::internal::GetCapturedStdout();
        return tunnel;
    }

    // One frame as the driver draws it, then a timer period passes.
    bool frame(CTunnel& tunnel)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        bool goesOn = tunnel.update();
        testclock::advance(FRAME_MICROS);
        return goesOn;
    }

    std::vector<unsigned> slotMap(const CTunnel& tunnel)
    {
        std::vector<unsigned> map;
        for (unsigned i = 0; i < CTunnel::GATE_COUNT; ++i)
            map.push_back(tunnel.getGateOfSlot(i));
        return map;
    }

    testfiles::TempDir dir;
};

// The start scale of a slot by the linear rule, in single precision.
float startScale(unsigned slot)
{
    float s = 1.0f - static_cast<float>(slot) * CTunnel::DENOMINATOR;
    return s <= 0.0f ? CTunnel::DEF_SCALES : s;
}

TEST_F(CTunnelTest, GatesLoadPicturesZeroOneTwoInTurn)
{
    // Without pictures each gate reports its file, in gate order.
    std::unique_ptr<CTunnel> tunnel(new CTunnel(testgl::window()));
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(tunnel->init());
    std::string printed = ::testing::internal::GetCapturedStdout();
    std::string want;
    for (int i = 0; i < 9; ++i)
        want += "No such texname: data/tunnel/gates" + std::to_string(i % 3) + ".png\n";
    EXPECT_EQ(printed, want);

    for (unsigned i = 0; i < CTunnel::GATE_COUNT; ++i) {
        ASSERT_NE(tunnel->getGate(i), nullptr);
        // Each gate is a square centred on the view axis.
        const GRectangle2D& quad = tunnel->getGate(i)->vertices();
        EXPECT_EQ(quad.corners[0].x, -CTunnel::GATE_HALF_SIZE);
        EXPECT_EQ(quad.corners[0].y, -CTunnel::GATE_HALF_SIZE);
        EXPECT_EQ(quad.corners[2].x, CTunnel::GATE_HALF_SIZE);
        EXPECT_EQ(quad.corners[2].y, CTunnel::GATE_HALF_SIZE);
    }
    // Untextured gates still run.
    tunnel->begin();
    EXPECT_TRUE(frame(*tunnel));
    tunnel->end();

    // With the pictures there, loading is silent.
    writeGatePictures();
    tunnel.reset(new CTunnel(testgl::window()));
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(tunnel->init());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(CTunnelTest, BeginSetsStartScalesAndTheGLState)
{
    std::unique_ptr<CTunnel> tunnel = makeTunnel();
    glEnable(GL_LIGHTING);
    tunnel->begin();

    EXPECT_EQ(tunnel->getSlotScale(0), 1.0f);
    EXPECT_EQ(tunnel->getSlotScale(1), 1.0f - 0.95f);
    for (unsigned i = 2; i < CTunnel::GATE_COUNT; ++i)
        EXPECT_EQ(tunnel->getSlotScale(i), 0.08f) << "slot " << i;
    EXPECT_EQ(slotMap(*tunnel), (std::vector<unsigned> { 0, 1, 2, 3, 4, 5, 6, 7, 8 }));

    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    GLint value = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LESS);
    glGetIntegerv(GL_SHADE_MODEL, &value);
    EXPECT_EQ(value, GL_SMOOTH);

    tunnel->end();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(CTunnelTest, FirstUpdateRecyclesSlotZero)
{
    std::unique_ptr<CTunnel> tunnel = makeTunnel();
    tunnel->begin();
    EXPECT_TRUE(frame(*tunnel));

    EXPECT_EQ(slotMap(*tunnel), (std::vector<unsigned> { 1, 2, 3, 4, 5, 6, 7, 8, 0 }));
    EXPECT_EQ(tunnel->getSlotScale(0), startScale(1) * 1.08f);
    for (unsigned i = 1; i < 8; ++i)
        EXPECT_EQ(tunnel->getSlotScale(i), 0.08f * 1.08f) << "slot " << i;
    EXPECT_EQ(tunnel->getSlotScale(8), 0.08f);
}

TEST_F(CTunnelTest, GatesAreRecycledOneAtATimeInBunches)
{
    std::unique_ptr<CTunnel> tunnel = makeTunnel();
    tunnel->begin();
    std::vector<int> recycled;
    for (int update = 1; update <= 115; ++update) {
        unsigned nearest = tunnel->getGateOfSlot(0);
        float scales[CTunnel::GATE_COUNT];
        for (unsigned i = 0; i < CTunnel::GATE_COUNT; ++i)
            scales[i] = tunnel->getSlotScale(i);
        frame(*tunnel);
        if (tunnel->getGateOfSlot(0) != nearest) {
            recycled.push_back(update);
            // The map moved by exactly one, the scales one slot nearer.
            EXPECT_EQ(tunnel->getGateOfSlot(0), (nearest + 1) % 9);
            EXPECT_EQ(tunnel->getSlotScale(0), scales[1] * 1.08f);
            EXPECT_EQ(tunnel->getSlotScale(8), 0.08f);
        }
        for (unsigned i = 0; i < CTunnel::GATE_COUNT; ++i)
            EXPECT_EQ(tunnel->getGateOfSlot(i), (tunnel->getGateOfSlot(0) + i) % 9);
    }
    std::vector<int> want { 1 };
    for (int first : { 39, 72, 105 })
        for (int k = 0; k < 9; ++k)
            want.push_back(first + k);
    EXPECT_EQ(recycled, want);
}

TEST_F(CTunnelTest, PartIsOverAfter16130Milliseconds)
{
    struct Case {
        long long micros; // part time at the update
        bool goesOn;
    } cases[] = {
        { 0, true },
        { 16129999, true },
        { 16130000, true },
        // The clock counts whole milliseconds: 16 130 999 µs still reads 16 130 000.
        { 16130999, true },
        { 16131000, false },
        { 20000000, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.micros);
        std::unique_ptr<CTunnel> tunnel = makeTunnel();
        testclock::set(3000, 999000);
        tunnel->begin();
        testclock::advance(c.micros);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        EXPECT_EQ(tunnel->update(), c.goesOn);
        tunnel->end();
    }
}

TEST_F(CTunnelTest, SecondBeginKeepsTheSlotMapAndTheClock)
{
    std::unique_ptr<CTunnel> tunnel = makeTunnel();
    tunnel->begin();
    for (int i = 0; i < 40; ++i)
        frame(*tunnel);
    std::vector<unsigned> map = slotMap(*tunnel);
    ASSERT_NE(map[0], 0u);
    tunnel->end();

    testclock::advance(5000000);
    tunnel->begin();
    EXPECT_EQ(slotMap(*tunnel), map);
    for (unsigned i = 0; i < CTunnel::GATE_COUNT; ++i)
        EXPECT_EQ(tunnel->getSlotScale(i), startScale(i)) << "slot " << i;

    // Still the first begin's clock: 40 frames and 5 s have passed on it.
    const long long elapsed = 40 * FRAME_MICROS + 5000000;
    testclock::advance(16130000 - elapsed);
    glLoadIdentity();
    EXPECT_TRUE(tunnel->update());
    testclock::advance(1000);
    glLoadIdentity();
    EXPECT_FALSE(tunnel->update());
    tunnel->end();
}

TEST_F(CTunnelTest, DeinitCanRunTwiceAndBeforeDestruction)
{
    std::unique_ptr<CTunnel> tunnel = makeTunnel();
    tunnel->deinit();
    for (unsigned i = 0; i < CTunnel::GATE_COUNT; ++i)
        EXPECT_EQ(tunnel->getGate(i), nullptr);
    tunnel->deinit();
    // The destructor deinitialises a third time; the sanitizer build catches a double delete.
    tunnel.reset();

    // A tunnel destroyed without deinit releases its gates itself.
    makeTunnel().reset();
}

TEST_F(CTunnelTest, SecondInitReplacesTheGatesAndReleasesTheFirst)
{
    std::unique_ptr<CTunnel> tunnel = makeTunnel();
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(tunnel->init());
    ::testing::internal::GetCapturedStdout();
    // Nine gates, each with its own texture; the leak check of the sanitizer
    // build finds the first nine if they are not released.
    for (unsigned i = 0; i < CTunnel::GATE_COUNT; ++i) {
        ASSERT_NE(tunnel->getGate(i), nullptr);
        for (unsigned j = 0; j < i; ++j)
            EXPECT_NE(tunnel->getGate(i), tunnel->getGate(j));
    }
}

// Where the window shows the outer edge of the largest gate on the middle row:
// the first lit pixel from the left.
int outerLeftEdge()
{
    for (int x = 0; x < 512; ++x) {
        testgl::Rgba p = testgl::pixel(x, 384);
        if (p.r + p.g + p.b > 128)
            return x;
    }
    return 512;
}

// The predicted left edge of a gate at `scale` under the 45-degree projection.
double predictedLeftEdge(float scale)
{
    const double depth = 1.0 + CTunnel::GATE_DISTANCE;
    const double halfWidthNdc
        = scale * CTunnel::GATE_HALF_SIZE / depth / std::tan(22.5 * M_PI / 180.0) / (1024.0 / 768.0);
    return (1.0 - halfWidthNdc) * 512.0;
}

TEST_F(CTunnelTest, FramesShowTheGatesGrowingTowardsTheViewer)
{
    writeGatePictures();
    std::unique_ptr<CTunnel> tunnel = makeTunnel();
    tunnel->begin();
    // After the first recycling the gates grow as a bunch: slot 0 a little
    // smaller than the others, which share one scale.
    frame(*tunnel);

    double lastHalfWidth = 0;
    for (int update = 2; update <= 24; ++update) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        ASSERT_TRUE(tunnel->update());
        testclock::advance(FRAME_MICROS);
        // No recycling in these frames: the scales read now are those drawn.
        ASSERT_EQ(tunnel->getGateOfSlot(0), 1u);
        SCOPED_TRACE(update);

        // The largest gate, slot 1 (drawn last of those that share its scale),
        // has its outer edge where the projection puts it, in its own colour.
        float largest = tunnel->getSlotScale(1);
        int edge = outerLeftEdge();
        EXPECT_NEAR(edge, predictedLeftEdge(largest), 1.5);
        const testgl::Rgba& colour = GATE_COLOURS[tunnel->getGateOfSlot(1) % 3];
        EXPECT_TRUE(testgl::pixelIs(edge + 2, 384, colour, 8));

        // The nearest slot's smaller gate shows through the clear inside of
        // the larger one (the gates are blended by their alpha), in its colour.
        float nearest = tunnel->getSlotScale(0);
        int inner = static_cast<int>(std::ceil(predictedLeftEdge(nearest)));
        EXPECT_TRUE(testgl::pixelIs(inner + 2, 384, GATE_COLOURS[tunnel->getGateOfSlot(0) % 3], 8));
        // And the centre of the tunnel is open.
        EXPECT_TRUE(testgl::pixelIs(512, 384, testgl::Rgba { 0, 0, 0, 0 }));

        // From frame to frame the gates grow by the factor 1.08.
        double halfWidth = 512.0 - edge;
        if (lastHalfWidth > 20) {
            EXPECT_NEAR(halfWidth / lastHalfWidth, 1.08, 0.03);
        }
        lastHalfWidth = halfWidth;
        if (update == 24)
            testgl::screenshot(DEMO_BUILD_DIR "/CTunnel_test_frame24.png");
    }
    tunnel->end();
}

} // namespace
