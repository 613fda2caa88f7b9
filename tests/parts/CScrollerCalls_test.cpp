// The scroller's frames as the GL sees them, counted call by call (the
// program is linked through support/glcalls): a word wholly outside the window
// costs no call, a frame asks the GL nothing, and the state the part set up in
// begin() is still the one its drawables were told.

#include "CScroller.h"

#include "GLCalls.h"
#include "GLWindow.h"
#include "ScrollerProbe.h"
#include "TestClock.h"

#include <GL/gl.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

const int W = 1024;
const int H = 768;

// The word quads that reach into the window at the part's current scroll.
long wordsInWindow(ScrollerProbe& part)
{
    long n = 0;
    for (GImage* quad : part.words) {
        const GRectangle2D& r = quad->vertices();
        const float left = part.scroll.x + std::min(r.corners[0].x, r.corners[2].x);
        const float right = part.scroll.x + std::max(r.corners[0].x, r.corners[2].x);
        const float top = part.scroll.y + std::min(r.corners[0].y, r.corners[2].y);
        const float bottom = part.scroll.y + std::max(r.corners[0].y, r.corners[2].y);
        if (right > 0 && left < W && bottom > 0 && top < H)
            ++n;
    }
    return n;
}

struct CallCase {
    const char* name;
    float scrollX; // the words' translation in the frame counted
    unsigned int partTime; // microseconds: the animation shows from 14.091 s
    bool sprites; // fresh band levels: the ten sprites are drawn
};

void PrintTo(const CallCase& c, std::ostream* os) { *os << c.name; }

class ScrollerCalls : public ::testing::TestWithParam<CallCase> {
protected:
    void SetUp() override
    {
        ASSERT_NE(testgl::window(), nullptr);
        if (!TTF_WasInit()) {
            ASSERT_EQ(TTF_Init(), 0);
        }
        testclock::set(1000, 0);
    }
};

TEST_P(ScrollerCalls, AFrameSendsNothingForWordsOffTheScreenAndAsksNothing)
{
    const CallCase& c = GetParam();
    ScrollerProbe part(testgl::window());
    ASSERT_TRUE(part.init());
    part.begin();
    testclock::advance(c.partTime);
    part.scroll = GVector3D(c.scrollX, CScroller::SCROLL_LINE, 0);
    if (c.sprites) {
        const float bands[CScroller::BANDS] = { 10, 10, 10, 10 };
        part.setFreshLevels(bands);
    }
    const long inWindow = wordsInWindow(part);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glcalls::reset();
    part.update();
    const glcalls::Counts n = glcalls::counts();

    // The background, the animation when due, the words in the window, the
    // sprites when levels came: one matrix push each, nothing for the rest.
    const long drawables = 1 + (c.partTime > CScroller::ANIM_START_AFTER ? 1 : 0) + inWindow
        + (c.sprites ? 2 * CScroller::SPRITE_SLOTS : 0);
    EXPECT_EQ(n.pushes, drawables) << inWindow << " of " << part.words.size() << " words in the window";
    EXPECT_LE(n.draws, drawables);
    EXPECT_EQ(n.queries, 0);
    EXPECT_TRUE(part.drawState.holds());
    EXPECT_EQ(testgl::glError(), 0u);
    part.end();
}

INSTANTIATE_TEST_SUITE_P(Frames, ScrollerCalls,
    ::testing::Values(
        // The first frame: only the first shadow word reaches into the window.
        CallCase { "FirstFrame", W, 0, false }, CallCase { "WordsAcrossTheWindow", -2000, 0, false },
        CallCase { "WithTheAnimationAndTheSprites", -6000, 20000000, true },
        CallCase { "AllWordsPassed", -1000000, 0, false }),
    [](const ::testing::TestParamInfo<CallCase>& info) { return std::string(info.param.name); });

} // namespace
