// The scroller's two threads: its post-mix effect running on another thread
// while frames are drawn, on the real mixer's audio thread (dummy driver), and
// the paths on which the part goes away while the mixer still runs. Meant to run
// clean under the thread sanitizer and, for the release paths, under the address
// sanitizer, which reports a use after free if the effect outlives the part.

#include "CScroller.h"

#include "GLWindow.h"
#include "ScrollerProbe.h"
#include "TestClock.h"

#include <GL/gl.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// llvmpipe rasterises on the calling thread: the only threads in play are the
// ones under test.
const int g_singleThreadedGL = setenv("LP_NUM_THREADS", "0", 0);

bool drawFrame(CScroller& part)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    return part.update();
}

// Chunks whose levels tell them apart: a constant block (all in band 0) and a
// cosine in bin 1 (all in band 1).
struct Chunks {
    std::vector<Sint16> band0;
    std::vector<Sint16> band1;
    Chunks()
        : band0(2048, 1500)
        , band1(2048, 0)
    {
        for (int i = 0; i < 32; ++i)
            band1[i] = static_cast<Sint16>(std::lround(9000 * std::cos(2 * M_PI * i / 32)));
    }
};

// True when the probe's levels are one whole set: (40, 0, 0, 0) or (0, 40, 0, 0),
// mirrored.
bool levelsAreOneWholeSet(const ScrollerProbe& part)
{
    bool band0 = std::fabs(part.levels[0] - 40) < 1e-3f && std::fabs(part.levels[1]) < 1e-3f;
    bool band1 = std::fabs(part.levels[1] - 40) < 1e-3f && std::fabs(part.levels[0]) < 1e-3f;
    bool quiet = std::fabs(part.levels[2]) < 1e-3f && std::fabs(part.levels[3]) < 1e-3f;
    bool mirrored = true;
    for (int j = 0; j < 4; ++j)
        mirrored = mirrored && part.mirrorLevels[j] == part.levels[3 - j];
    return (band0 || band1) && quiet && mirrored;
}

class ScrollerThreadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)g_singleThreadedGL;
        screen = testgl::window();
        ASSERT_NE(screen, nullptr);
        if (!TTF_WasInit()) {
            ASSERT_EQ(TTF_Init(), 0);
        }
        testclock::set(1000, 0);
    }
    SDL_Surface* screen = nullptr;
};

TEST_F(ScrollerThreadsTest, EffectOnAnotherThreadHandsOverWholeLevelSets)
{
    ScrollerProbe part(screen);
    ASSERT_TRUE(part.init());
    part.begin();
    const Chunks chunks;

    std::atomic<bool> stop(false);
    std::atomic<long> calls(0);
    std::thread audio([&] {
        for (long k = 0; !stop.load(); ++k) {
            const std::vector<Sint16>& chunk = k % 2 ? chunks.band1 : chunks.band0;
            CScroller::CalcVlm_0(0, const_cast<Sint16*>(chunk.data()), 4096, &part);
            calls.fetch_add(1);
            std::this_thread::yield();
        }
    });

    int fresh = 0;
    int torn = 0;
    // At least 300 frames; more, up to 2000 (well before the scroller ends),
    // while the main thread has seen too few fresh sets for the check to mean
    // much: on a loaded machine the other thread can miss many frames.
    for (int frame = 0; frame < 300 || (fresh <= 100 && frame < 2000); ++frame) {
        // Give the other thread a moment, as the frame period does, on most
        // frames; the rest find whatever state it is in.
        for (int spin = 0; frame % 4 != 0 && spin < 10000 && !part.ready.load(); ++spin)
            std::this_thread::yield();
        // The main thread looks at the levels only as update() does: while
        // `ready` is set, before update() clears it.
        if (part.ready.load(std::memory_order_acquire)) {
            ++fresh;
            if (!levelsAreOneWholeSet(part))
                ++torn;
        }
        EXPECT_TRUE(drawFrame(part));
    }
    stop.store(true);
    audio.join();
    part.end();

    EXPECT_GT(calls.load(), 300);
    EXPECT_GT(fresh, 100);
    EXPECT_EQ(torn, 0);
}

// ---- the real mixer ----------------------------------------------------------

// A second post-mix effect that counts the mixer's calls, to know that the
// audio thread has run the effects chain again.
std::atomic<int> g_postCalls(0);

void countPostCall(int, void*, int, void*) { g_postCalls.fetch_add(1); }

// Waits (at most two seconds) until the audio thread has run the effects
// chain `more` further times.
bool waitForPostCalls(int more)
{
    const int target = g_postCalls.load() + more;
    for (int i = 0; i < 400 && g_postCalls.load() < target; ++i)
        SDL_Delay(5);
    return g_postCalls.load() >= target;
}

class ScrollerMixerTest : public ScrollerThreadsTest {
protected:
    void SetUp() override
    {
        ScrollerThreadsTest::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudio(48000, AUDIO_S16LSB, 2, 1024), 0) << Mix_GetError();
        ASSERT_EQ(Mix_AllocateChannels(1), 1);
        music = Mix_LoadWAV("data/zelkar14.ogg");
        ASSERT_NE(music, nullptr) << Mix_GetError();
        Mix_PlayChannelTimed(0, music, 0, -1);
        ASSERT_NE(Mix_RegisterEffect(MIX_CHANNEL_POST, countPostCall, NULL, NULL), 0);
        ASSERT_TRUE(waitForPostCalls(2)) << "the mixer does not run";
    }
    void TearDown() override
    {
        Mix_UnregisterEffect(MIX_CHANNEL_POST, countPostCall);
        Mix_HaltChannel(0);
        if (music)
            Mix_FreeChunk(music);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Waits until the part's effect has delivered levels.
    bool waitForLevels(ScrollerProbe& part)
    {
        for (int i = 0; i < 400 && !part.ready.load(); ++i)
            SDL_Delay(5);
        return part.ready.load();
    }

    Mix_Chunk* music = nullptr;
};

// The part begins once, as the driver has it, or twice, which registers the
// effect twice: end() removes every registration either way.
class ScrollerBeginsTest : public ScrollerMixerTest, public ::testing::WithParamInterface<int> { };

TEST_P(ScrollerBeginsTest, MusicDrivesTheLevelsUntilEnd)
{
    ScrollerProbe part(screen);
    ASSERT_TRUE(part.init());
    for (int k = 0; k < GetParam(); ++k)
        part.begin();
    int fresh = 0;
    for (int frame = 0; frame < 400 && fresh < 20; ++frame) {
        if (part.ready.load(std::memory_order_acquire)) {
            ++fresh;
            float sum = 0;
            for (int b = 0; b < 4; ++b) {
                EXPECT_GE(part.levels[b], 0.0f);
                EXPECT_EQ(part.mirrorLevels[b], part.levels[3 - b]);
                sum += part.levels[b];
            }
            EXPECT_NEAR(sum, 40.0f, 1e-3f);
        }
        drawFrame(part);
        SDL_Delay(10);
    }
    EXPECT_EQ(fresh, 20);

    part.end();
    // Gone for good: the audio thread runs the chain again and leaves the part alone.
    part.ready.store(false);
    ASSERT_TRUE(waitForPostCalls(4));
    EXPECT_FALSE(part.ready.load());
    EXPECT_EQ(Mix_UnregisterEffect(MIX_CHANNEL_POST, CScroller::CalcVlm_0), 0);
}

INSTANTIATE_TEST_SUITE_P(Begins, ScrollerBeginsTest, ::testing::Values(1, 2),
    [](const ::testing::TestParamInfo<int>& info) { return info.param == 1 ? "Once" : "Twice"; });

// How the part goes away while its effect is registered and the mixer runs.
enum class Release { DeinitThenDelete, DeleteOnly, EndDeinitDelete };

class ScrollerReleaseTest : public ScrollerMixerTest, public ::testing::WithParamInterface<Release> { };

TEST_P(ScrollerReleaseTest, TheEffectIsGoneBeforeThePart)
{
    ScrollerProbe* part = new ScrollerProbe(screen);
    ASSERT_TRUE(part->init());
    part->begin();
    ASSERT_TRUE(waitForLevels(*part)) << "the effect never ran";
    drawFrame(*part);

    switch (GetParam()) {
    case Release::DeinitThenDelete:
        // The driver's way when the user quits while the part is current.
        part->deinit();
        delete part;
        break;
    case Release::DeleteOnly:
        delete part;
        break;
    case Release::EndDeinitDelete:
        part->end();
        part->deinit();
        delete part;
        break;
    }
    // A use after free would show on the audio thread in these calls.
    ASSERT_TRUE(waitForPostCalls(6));
    EXPECT_EQ(Mix_UnregisterEffect(MIX_CHANNEL_POST, CScroller::CalcVlm_0), 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, ScrollerReleaseTest,
    ::testing::Values(Release::DeinitThenDelete, Release::DeleteOnly, Release::EndDeinitDelete),
    [](const ::testing::TestParamInfo<Release>& info) {
        switch (info.param) {
        case Release::DeinitThenDelete:
            return "DeinitThenDelete";
        case Release::DeleteOnly:
            return "DeleteOnly";
        default:
            return "EndDeinitDelete";
        }
    });

} // namespace
