// What the capture draws, against the demo's own drawing in a real window:
// the --at picture is, pixel for pixel, the frame the scroller draws at that
// music time after the same frames with the same chunks of music; and with a
// test signal in place of the music, the sprites of every video frame have the
// sizes that the scroller's analyser gives for the chunks mixed before it.

#include "CScroller.h"
#include "CaptureRun.h"
#include "GLWindow.h"
#include "TestClock.h"

#include <GL/gl.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace capturetest;

const long BASE_SECONDS = 3000;
const unsigned int PERIOD_MS = 40;
const unsigned int BACKLOG = 125;
const int CHUNK_BYTES = CHUNK_FRAMES * 4;

class ScrollerProbe : public CScroller {
public:
    explicit ScrollerProbe(SDL_Surface* screen)
        : CScroller(screen)
    {
    }
    using CScroller::levels;
    using CScroller::ready;
};

void setMusicTime(unsigned long long micros)
{
    testclock::set(BASE_SECONDS, 0);
    testclock::advance(static_cast<long long>(micros));
}

// One frame as the frame loop draws it.
void drawFrame(CScroller& part)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    part.update();
}

// Feeds the analyser every chunk of `music` that starts before video frame
// k's time and has not been fed yet, as the mixer's post-mix effect gets them
// (silence after the music's end).
void feedChunksBefore(unsigned int k, const std::vector<Sint16>& music, size_t* fed, CScroller& part)
{
    std::vector<Sint16> chunk(CHUNK_FRAMES * 2);
    while (*fed * CHUNK_FRAMES < static_cast<size_t>(k) * PERIOD_MS * (RATE / 1000)) {
        std::fill(chunk.begin(), chunk.end(), 0);
        const size_t from = *fed * CHUNK_FRAMES * 2;
        if (from < music.size())
            std::copy(music.begin() + from, music.begin() + std::min(music.size(), from + chunk.size()),
                chunk.begin());
        CScroller::CalcVlm_0(0, chunk.data(), CHUNK_BYTES, &part);
        ++*fed;
    }
}

class CaptureContent : public ::testing::Test {
protected:
    void SetUp() override
    {
        screen = testgl::window();
        ASSERT_NE(screen, nullptr);
        if (!TTF_WasInit()) {
            ASSERT_EQ(TTF_Init(), 0);
        }
    }
    SDL_Surface* screen = nullptr;
};

TEST_F(CaptureContent, TheStillIsWhatTheScrollerDrawsAtThatTimeWithThoseChunks)
{
    // 14.5 s: video frame 362, with the animation, the words and every sprite.
    const unsigned int frame = 362;
    testfiles::TempDir folder;
    const std::string still = folder.file("still.png");
    ASSERT_EQ(capture({ "--at", "14.5", still }, DEMO_BUILD_DIR), "");
    const Picture captured = readPicture(still);
    ASSERT_EQ(captured.w, WIDTH);

    // The demo's music, decoded by its mixer; the device (dummy) stays paused,
    // so the effect runs only when called below.
    ASSERT_EQ(Mix_OpenAudio(RATE, AUDIO_S16LSB, 2, CHUNK_FRAMES), 0);
    SDL_PauseAudio(1);
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromFile("data/zelkar14.ogg", "rb"), 1);
    ASSERT_NE(chunk, nullptr);
    const Sint16* samples = reinterpret_cast<const Sint16*>(chunk->abuf);
    const std::vector<Sint16> music(samples, samples + chunk->alen / 2);

    // The start-up, the backlog of the start pause at music time 0, then one
    // frame per period, each after the chunks that start before it.
    setMusicTime(0);
    ScrollerProbe part(screen);
    ASSERT_TRUE(part.init());
    part.begin();
    for (unsigned int i = 0; i < BACKLOG; ++i)
        drawFrame(part);
    size_t fed = 0;
    for (unsigned int k = 1; k <= frame; ++k) {
        feedChunksBefore(k, music, &fed, part);
        setMusicTime(static_cast<unsigned long long>(k) * PERIOD_MS * 1000);
        drawFrame(part);
    }

    std::vector<unsigned char> raw(static_cast<size_t>(WIDTH) * HEIGHT * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, raw.data());
    int differing = 0;
    std::ostringstream first;
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            const unsigned char* want = &raw[(static_cast<size_t>(HEIGHT - 1 - y) * WIDTH + x) * 3];
            const unsigned char* got = &captured.rgb[(static_cast<size_t>(y) * WIDTH + x) * 3];
            if (std::memcmp(want, got, 3) != 0 && differing++ < 5)
                first << " (" << x << "," << y << ") " << int(got[0]) << "," << int(got[1]) << ","
                      << int(got[2]) << " for " << int(want[0]) << "," << int(want[1]) << "," << int(want[2])
                      << ";";
        }
    }
    EXPECT_EQ(differing, 0) << first.str();
    if (differing)
        testgl::screenshot("CaptureContent_drawn.png");

    part.end();
    part.deinit();
    Mix_FreeChunk(chunk);
    Mix_CloseAudio();
}

// ---- the sprites against a test signal ------------------------------------------

// The test signal: chunk i holds, in both channels, a block of 16 sample frames
// repeated over the chunk: a constant (band 0) plus cosines of 1, 2 and 3
// periods per block (bands 1 to 3), the band i mod 4 six times as strong as
// the others, so that it takes about two thirds of the band total. A constant
// weighs twice as much as a cosine of its amplitude in the analyser, so it
// gets half the amplitude.
// Neighbouring chunks thus give clearly different levels.
std::vector<Sint16> testSignal(int chunks)
{
    std::vector<Sint16> out;
    for (int i = 0; i < chunks; ++i) {
        for (int m = 0; m < CHUNK_FRAMES; ++m) {
            double value = 0;
            for (int band = 0; band < 4; ++band) {
                const double amplitude = (band == i % 4 ? 12000 : 2000) * (band == 0 ? 0.5 : 1.0);
                value += amplitude * std::cos(2 * M_PI * band * (m % 16) / 16);
            }
            const Sint16 sample = static_cast<Sint16>(std::lround(value));
            out.push_back(sample);
            out.push_back(sample);
        }
    }
    return out;
}

// The scroller's sprites of the left group: 86x86 boxes at these corners,
// inflated on every side by the level of their band. Each is measured where
// no other sprite can reach: on its left edge along its middle row, or (the
// second) its top edge along its middle column.
struct SpriteEdge {
    int x0, y0;
    bool top;
};
const SpriteEdge SPRITES[4]
    = { { 50, 50, false }, { 190, 50, true }, { 120, 150, false }, { 260, 150, false } };
const int SPRITE_SIZE = 86;
const int BRIGHT = 120;
const int RUN = 5;

// The first texel of the sprite picture's middle row (or column), from the
// left (top), that is bright: where the face begins inside its dark outline.
int faceStart(const Picture& sprite, bool column)
{
    for (int t = 0; t < sprite.w / 2; ++t) {
        const int x = column ? sprite.w / 2 : t;
        const int y = column ? t : sprite.h / 2;
        const unsigned char* p = &sprite.rgb[(static_cast<size_t>(y) * sprite.w + x) * 3];
        if ((299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000 > BRIGHT)
            return t;
    }
    return -1;
}

// The level that the face's edge in `luma` (a frame) shows for sprite `s`:
// the first run of bright pixels from outside its largest box inwards, turned
// into the inflate amount that puts the face's first texel there. NAN when
// there is no sprite.
double measuredLevel(const std::vector<unsigned char>& luma, const SpriteEdge& s, int texel, int textureSize)
{
    const int along = (s.top ? s.x0 : s.y0) + SPRITE_SIZE / 2;
    const int origin = s.top ? s.y0 : s.x0;
    for (int p = origin - 45; p < origin + SPRITE_SIZE / 2; ++p) {
        int run = 0;
        while (run < RUN) {
            const int x = s.top ? along : p + run;
            const int y = s.top ? p + run : along;
            if (luma[static_cast<size_t>(y) * WIDTH + x] <= BRIGHT)
                break;
            ++run;
        }
        if (run == RUN) {
            // The first pixel whose centre lies in texel `texel` or beyond: the
            // texel begins within half a pixel of p, at origin - l + f (86 + 2 l).
            const double f = static_cast<double>(texel) / textureSize;
            return (origin + f * SPRITE_SIZE - p) / (1 - 2 * f);
        }
    }
    return NAN;
}

TEST_F(CaptureContent, TheSpritesOfEachFrameHaveTheSizesOfTheChunksBeforeIt)
{
    // A working folder whose music is the test signal.
    testfiles::TempDir work;
    const std::string data = std::string(DEMO_BUILD_DIR) + "/data";
    const std::string scroller = work.makeDir("data/scroller");
    for (const char* name : { "back.png", "anim.png", "yoba.png", "FreeMonoBold.ttf" })
        std::filesystem::create_symlink(data + "/scroller/" + name, scroller + "/" + name);
    const std::vector<Sint16> signal = testSignal(2 * RATE / CHUNK_FRAMES);
    {
        std::ofstream raw(work.file("signal.raw"), std::ios::binary);
        raw.write(
            reinterpret_cast<const char*>(signal.data()), static_cast<std::streamsize>(signal.size() * 2));
    }
    ffmpeg("-f s16le -ar 48000 -ac 2 -i '" + work.file("signal.raw") + "' -c:a libvorbis -q:a 10 '"
        + work.file("data/zelkar14.ogg") + "'");
    const std::vector<Sint16> music = mixerDecoded(work.file("data/zelkar14.ogg"));
    ASSERT_GT(music.size(), static_cast<size_t>(RATE)) << "the test signal did not encode";

    const std::string video = work.file("sprites.mp4");
    ASSERT_EQ(capture({ "--to", "1", video }, work.path()), "");
    const std::string gray = ffmpeg("-i '" + video + "' -f rawvideo -pix_fmt gray -");
    const size_t frameBytes = static_cast<size_t>(WIDTH) * HEIGHT;
    ASSERT_EQ(gray.size(), 25 * frameBytes);

    const Picture sprite = readPicture(data + "/scroller/yoba.png");
    ASSERT_GT(sprite.w, 0);
    const int leftTexel = faceStart(sprite, false);
    const int topTexel = faceStart(sprite, true);
    ASSERT_GT(leftTexel, 0);
    ASSERT_GT(topTexel, 0);

    // The analyser of a scroller (init() makes it), fed as the mixer feeds it.
    setMusicTime(0);
    ScrollerProbe part(screen);
    ASSERT_TRUE(part.init());
    size_t fed = 0;
    int largest[4] = { 0, 0, 0, 0 };
    for (unsigned int k = 0; k < 25; ++k) {
        const std::vector<unsigned char> luma(
            gray.begin() + k * frameBytes, gray.begin() + (k + 1) * frameBytes);
        feedChunksBefore(k, music, &fed, part);
        if (k == 0) {
            // No chunk comes before the first frame: it shows no sprites.
            EXPECT_FALSE(part.ready.load());
            for (const SpriteEdge& s : SPRITES)
                EXPECT_TRUE(std::isnan(measuredLevel(luma, s, s.top ? topTexel : leftTexel, sprite.w)));
            continue;
        }
        ASSERT_TRUE(part.ready.load()) << "frame " << k;
        for (int b = 0; b < 4; ++b) {
            const SpriteEdge& s = SPRITES[b];
            const double measured = measuredLevel(luma, s, s.top ? topTexel : leftTexel, sprite.w);
            EXPECT_NEAR(measured, part.levels[b], 2.0) << "frame " << k << ", band " << b;
        }
        const int top = static_cast<int>(std::max_element(part.levels, part.levels + 4) - part.levels);
        if (part.levels[top] > 20)
            ++largest[top];
        // The frame's update has taken the levels.
        part.ready.store(false);
    }
    // The signal does what it is meant to: each band leads in some frames.
    for (int b = 0; b < 4; ++b)
        EXPECT_GT(largest[b], 0) << "band " << b << " never leads";
    part.deinit();
}

} // namespace
