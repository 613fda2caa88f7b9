// The capture's frame host in the demo's frame loop, in-process: a real GL
// window to read frames back from, the real mixer pulled on demand playing a
// ramp (each sample frame holds its own index), the test clock as the parts'
// clock, a part that logs when it draws and paints each frame its own colour,
// and a sink that records what it is handed.

#include "CaptureHost.h"

#include "AudioPull.h"
#include "CPart.h"
#include "Driver.h"
#include "FrameLoop.h"
#include "FrameSink.h"
#include "GLWindow.h"
#include "Screen.h"
#include "TestClock.h"

#include <GL/gl.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

const long BASE_SECONDS = 2000;
const unsigned int PERIOD_MS = 40;
const unsigned int SAMPLES_PER_FRAME = PERIOD_MS * 48;

// Microseconds of music time on the test clock.
long long musicTime()
{
    const struct timeval now = testclock::now();
    return (static_cast<long long>(now.tv_sec) - BASE_SECONDS) * 1000000LL + now.tv_usec;
}

void setClock(unsigned long long micros)
{
    testclock::set(BASE_SECONDS, 0);
    testclock::advance(static_cast<long long>(micros));
}

// One entry per event, in order: a frame drawn ("draw", its music time) or a
// chunk mixed ("chunk", its first sample frame).
struct Event {
    bool draw;
    long long value;
};
std::vector<Event> g_events;

// Each update paints the whole frame in a grey of its own (1, 2, 3 ...), and
// after `frames` updates the part is over (0: never). It can raise the
// interrupt flag at a given update.
class PaintPart : public CPart {
public:
    PaintPart(int frames, std::atomic<int>* interrupt = nullptr, int interruptAt = 0)
        : CPart(testgl::window())
        , frames(frames)
        , interrupt(interrupt)
        , interruptAt(interruptAt)
    {
    }
    bool init() override { return true; }
    void deinit() override { }
    bool update() override
    {
        ++updates;
        g_events.push_back({ true, musicTime() });
        scissored.push_back(glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE);
        glClearColor(updates / 255.0f, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        if (interrupt && updates == interruptAt)
            interrupt->store(SIGINT);
        return frames == 0 || updates < frames;
    }
    int updates = 0;
    // Whether each update ran with the scissor test on.
    std::vector<bool> scissored;

private:
    int frames;
    std::atomic<int>* interrupt;
    int interruptAt;
};

// Logs the first sample frame of each chunk the mixer mixes.
void logChunk(int chan, void* stream, int len, void* udata)
{
    (void)chan;
    (void)len;
    (void)udata;
    const Sint16* s = static_cast<const Sint16*>(stream);
    g_events.push_back({ false, (static_cast<long long>(static_cast<Uint16>(s[1])) << 15) | s[0] });
}

// What the sink was handed: the paint of each frame (its update number) and
// its audio as sample frame indices. It can refuse frames after a number of them.
class RecordingSink : public FrameSink {
public:
    explicit RecordingSink(int acceptFrames = -1)
        : pixels(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT * 4)
        , acceptFrames(acceptFrames)
    {
    }
    unsigned char* frameBuffer() override
    {
        if (acceptFrames >= 0 && static_cast<int>(paints.size()) >= acceptFrames)
            return nullptr;
        return pixels.data();
    }
    void handFrame(const Sint16* audio, int sampleFrames) override
    {
        // BGRA: the red channel of the top-left pixel holds the update number.
        paints.push_back(pixels[2]);
        std::vector<long long> indices;
        for (int i = 0; i < sampleFrames; ++i)
            indices.push_back(
                (static_cast<long long>(static_cast<Uint16>(audio[2 * i + 1])) << 15) | audio[2 * i]);
        audioOf.push_back(indices);
    }
    std::vector<int> paints;
    std::vector<std::vector<long long>> audioOf;

private:
    std::vector<unsigned char> pixels;
    int acceptFrames;
};

class CaptureHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(testgl::window(), nullptr);
        std::string error;
        ASSERT_TRUE(audio.open(&error)) << error;
        // A ramp of ten seconds: sample frame i holds i (15 bits left, the
        // rest right), so the audio tells where it came from.
        const int frames = 10 * AUDIO_RATE;
        ramp.resize(2 * frames);
        for (int i = 0; i < frames; ++i) {
            ramp[2 * i] = static_cast<Sint16>(i & 0x7fff);
            ramp[2 * i + 1] = static_cast<Sint16>(i >> 15);
        }
        chunk
            = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(ramp.data()), static_cast<Uint32>(ramp.size() * 2));
        ASSERT_NE(chunk, nullptr);
        ASSERT_NE(Mix_RegisterEffect(MIX_CHANNEL_POST, logChunk, nullptr, nullptr), 0);
        g_events.clear();
        interrupt.store(0);
    }
    void TearDown() override
    {
        Mix_UnregisterAllEffects(MIX_CHANNEL_POST);
        if (chunk) {
            Mix_HaltChannel(0);
            Mix_FreeChunk(chunk);
        }
        audio.close();
    }

    // Runs the loop over `part` from music time 0 with `backlog` frames due.
    LoopEnd run(PaintPart& part, FrameSink& sink, unsigned long long frameLimit, unsigned int backlog)
    {
        CaptureHost host(audio, sink, setClock, PERIOD_MS, backlog, frameLimit, &interrupt, nullptr);
        Mix_PlayChannel(0, chunk, 0);
        std::vector<CPart*> parts { &part };
        part.begin();
        const LoopEnd end = runFrameLoop(parts, host, backlog);
        handed = host.framesHanded();
        interrupted = host.wasInterrupted();
        failed = host.sinkFailed();
        return end;
    }

    AudioPull audio;
    std::vector<Sint16> ramp;
    Mix_Chunk* chunk = nullptr;
    std::atomic<int> interrupt { 0 };
    unsigned long long handed = 0;
    bool interrupted = false;
    bool failed = false;
};

TEST_F(CaptureHostTest, TheBacklogIsDrawnAtTimeZeroThenOneFramePerPeriod)
{
    PaintPart part(0);
    RecordingSink sink;
    EXPECT_EQ(run(part, sink, 8, 5), LoopEnd::Quit);
    std::vector<long long> drawn;
    for (const Event& e : g_events) {
        if (e.draw)
            drawn.push_back(e.value);
    }
    EXPECT_EQ(drawn,
        (std::vector<long long> { 0, 0, 0, 0, 0, 40000, 80000, 120000, 160000, 200000, 240000, 280000 }));
    // Video frame 0 is the last frame of the backlog (the fifth update).
    EXPECT_EQ(sink.paints, (std::vector<int> { 5, 6, 7, 8, 9, 10, 11, 12 }));
    EXPECT_EQ(handed, 8u);
}

TEST_F(CaptureHostTest, OnlyTheLastFrameOfTheBacklogIsRasterised)
{
    PaintPart part(0);
    RecordingSink sink;
    run(part, sink, 3, 5);
    // Four updates with an empty scissor box, then the backlog's last frame
    // and the frames after it drawn whole.
    EXPECT_EQ(part.scissored, (std::vector<bool> { true, true, true, true, false, false, false }));
    GLint box[4] = { -1, -1, -1, -1 };
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint> { 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT }));
    // The frame shown is the whole of the last backlog frame: painted all over.
    EXPECT_EQ(sink.paints, (std::vector<int> { 5, 6, 7 }));
}

TEST_F(CaptureHostTest, EveryChunkThatStartsBeforeAFrameIsMixedBeforeItAndNoOther)
{
    PaintPart part(0);
    RecordingSink sink;
    run(part, sink, 30, 3);
    long long mixedUpTo = 0; // sample frames mixed so far
    int draws = 0;
    for (const Event& e : g_events) {
        if (!e.draw) {
            EXPECT_EQ(e.value, mixedUpTo) << "chunks are mixed in order";
            mixedUpTo += AUDIO_CHUNK_FRAMES;
            continue;
        }
        ++draws;
        const long long frameStart = e.value / 1000 * 48; // in sample frames
        // Every chunk starting before the frame is mixed, the next one is not.
        EXPECT_GE(mixedUpTo, frameStart) << "at music time " << e.value;
        EXPECT_LT(mixedUpTo - AUDIO_CHUNK_FRAMES, frameStart) << "at music time " << e.value;
        if (frameStart == 0) {
            EXPECT_EQ(mixedUpTo, 0) << "nothing is mixed before music time 0";
        }
    }
    EXPECT_EQ(draws, 3 + 29);
}

TEST_F(CaptureHostTest, EachFrameCarriesTheAudioThatPlaysWhileItShows)
{
    PaintPart part(0);
    RecordingSink sink;
    run(part, sink, 12, 4);
    ASSERT_EQ(sink.audioOf.size(), 12u);
    for (size_t k = 0; k < sink.audioOf.size(); ++k) {
        const std::vector<long long>& got = sink.audioOf[k];
        ASSERT_EQ(got.size(), SAMPLES_PER_FRAME) << "frame " << k;
        bool contiguous = true;
        for (size_t i = 0; i < got.size(); ++i)
            contiguous = contiguous && got[i] == static_cast<long long>(k * SAMPLES_PER_FRAME + i);
        EXPECT_TRUE(contiguous) << "frame " << k << " starts at sample " << got[0];
    }
}

TEST_F(CaptureHostTest, TheFinalFrameOfThePartIsDrawnButNotHanded)
{
    // Over after its ninth update: the backlog draws five, frames 1 to 3
    // follow, and the ninth update (frame 4, the part's last) is not shown.
    PaintPart part(9);
    RecordingSink sink;
    EXPECT_EQ(run(part, sink, 0, 5), LoopEnd::PartsOver);
    EXPECT_EQ(part.updates, 9);
    EXPECT_EQ(sink.paints, (std::vector<int> { 5, 6, 7, 8 }));
    ASSERT_EQ(sink.audioOf.size(), 4u);
    EXPECT_EQ(sink.audioOf[3].back(), 4 * SAMPLES_PER_FRAME - 1);
}

TEST_F(CaptureHostTest, AnInterruptStopsTheRunBeforeTheNextFrame)
{
    PaintPart part(0, &interrupt, 7);
    RecordingSink sink;
    EXPECT_EQ(run(part, sink, 0, 3), LoopEnd::Quit);
    EXPECT_EQ(part.updates, 7);
    EXPECT_TRUE(interrupted);
}

TEST_F(CaptureHostTest, ASinkThatTakesNoMoreFramesStopsTheRun)
{
    PaintPart part(0);
    RecordingSink sink(4);
    EXPECT_EQ(run(part, sink, 0, 2), LoopEnd::Quit);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(interrupted);
    EXPECT_EQ(sink.paints.size(), 4u);
}

struct Backlog {
    unsigned int periodMs;
    unsigned int frames;
};

class CaptureHostBacklog : public ::testing::TestWithParam<Backlog> { };

// The frame events of the five-second pause, at most what SDL's queue held.
TEST_P(CaptureHostBacklog, HoldsTheFrameEventsOfTheStartPause)
{
    EXPECT_EQ(CaptureHost::backlogFrames(GetParam().periodMs), GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(CaptureHost, CaptureHostBacklog,
    ::testing::Values(
        Backlog { 40, 125 }, Backlog { 33, MAX_DUE_FRAMES }, Backlog { 45, 111 }, Backlog { 1000, 5 }),
    [](const ::testing::TestParamInfo<Backlog>& info) { return std::to_string(info.param.periodMs) + "ms"; });

} // namespace
