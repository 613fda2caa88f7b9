// The demo's assets in the build tree's data/: the music decodes to the
// promised track, the pictures have their sizes and transparency, the font
// is there with its Cyrillic glyphs, and the tools that made all of it write
// the same bytes when run again. Runs in the build directory.

#include "TestFiles.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const int RATE = 48000;
const int CHUNK_FRAMES = 1024;

// The music decoded once for all music tests, as the demo decodes it.
class Music : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (SDL_Init(SDL_INIT_AUDIO) < 0)
            return;
        if (Mix_OpenAudio(RATE, AUDIO_S16SYS, 2, CHUNK_FRAMES) < 0)
            return;
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&frequency, &format, &channels);
        if (frequency != RATE || format != AUDIO_S16SYS || channels != 2)
            return;
        Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromFile("data/zelkar14.ogg", "rb"), 1);
        if (!chunk)
            return;
        const Sint16* s = reinterpret_cast<const Sint16*>(chunk->abuf);
        samples = new std::vector<Sint16>(s, s + chunk->alen / 2);
        Mix_FreeChunk(chunk);
    }
    static void TearDownTestSuite()
    {
        delete samples;
        samples = nullptr;
        Mix_CloseAudio();
        SDL_Quit();
    }
    void SetUp() override
    {
        ASSERT_NE(samples, nullptr) << "data/zelkar14.ogg did not load as 48 kHz stereo 16-bit";
    }

    static long frames() { return long(samples->size() / 2); }

    // RMS of both channels over [from, to) seconds, as a fraction of full scale.
    static double rms(double from, double to)
    {
        long a = long(from * RATE), b = std::min(long(to * RATE), frames());
        double sum = 0;
        for (long i = 2 * a; i < 2 * b; ++i)
            sum += double((*samples)[i]) * (*samples)[i];
        return std::sqrt(sum / std::max(1L, 2 * (b - a))) / 32768.0;
    }

    static std::vector<Sint16>* samples;
};

std::vector<Sint16>* Music::samples = nullptr;

TEST_F(Music, LastsOneHundredThirtyThreeSeconds) { EXPECT_NEAR(double(frames()) / RATE, 133.0, 1.0); }

TEST_F(Music, IsLoudButNeverReachesFullScale)
{
    int peak = 0;
    for (Sint16 s : *samples)
        peak = std::max(peak, std::abs(int(s)));
    EXPECT_LT(peak, 32767);
    EXPECT_GT(peak, 16384);
}

TEST_F(Music, FadesOutOverItsLastSeconds)
{
    double end = double(frames()) / RATE;
    double body = rms(end - 13, end - 3);
    double a = rms(end - 3, end - 2), b = rms(end - 2, end - 1), c = rms(end - 1, end - 0.1);
    EXPECT_GT(body, a);
    EXPECT_GT(a, b);
    EXPECT_GT(b, c);
    EXPECT_LT(rms(end - 0.1, end), body / 100) << "the last tenth of a second is not near silence";
}

// The scroller's sprites follow the four lowest bins of a 32-point transform
// of the first 16 stereo frames of each mixer chunk. The music has to move
// them: the low end must change between sections and from chunk to chunk.
TEST_F(Music, LowBandLevelsVaryBetweenSectionsAndBeats)
{
    // Share of bin 0 among bins 0-3, chunk by chunk.
    std::vector<double> share;
    for (long chunk = 0; (chunk + 1) * CHUNK_FRAMES <= frames(); ++chunk) {
        const Sint16* x = samples->data() + chunk * CHUNK_FRAMES * 2;
        double mag[4], total = 0;
        for (int k = 0; k < 4; ++k) {
            double re = 0, im = 0;
            for (int j = 0; j < 32; ++j) {
                re += x[j] * std::cos(2 * M_PI * k * j / 32);
                im -= x[j] * std::sin(2 * M_PI * k * j / 32);
            }
            mag[k] = std::hypot(re, im);
            total += mag[k];
        }
        if (total > 0)
            share.push_back(mag[0] / total);
    }
    ASSERT_GT(share.size(), 5000u);
    double mean = 0, square = 0;
    int bandsLead = 0;
    for (double s : share) {
        mean += s;
        square += s * s;
        if (s < 0.5)
            ++bandsLead;
    }
    mean /= share.size();
    double spread = std::sqrt(square / share.size() - mean * mean);
    EXPECT_GT(spread, 0.12) << "the lowest bin takes the same share in every chunk";
    EXPECT_GT(double(bandsLead) / share.size(), 0.1) << "bins 1-3 rarely outweigh bin 0";

    // Low-passed level (below about 150 Hz) in four-second windows: sections
    // with kick and bass against those without.
    double lowest = 1e9, highest = -1e9;
    double end = double(frames()) / RATE;
    for (double t = 0; t + 4 <= end - 4; t += 4) {
        double lp = 0, sum = 0;
        long a = long(t * RATE), b = long((t + 4) * RATE);
        for (long i = a; i < b; ++i) {
            double x = ((*samples)[2 * i] + (*samples)[2 * i + 1]) / 65536.0;
            lp += 0.02 * (x - lp);
            sum += lp * lp;
        }
        double db = 10 * std::log10(sum / (b - a) + 1e-12);
        lowest = std::min(lowest, db);
        highest = std::max(highest, db);
    }
    EXPECT_GT(highest - lowest, 10.0) << "the bass level hardly changes between sections";
}

struct Picture {
    const char* path;
    int width, height;
    bool transparent; // has alpha, with fully clear and fully opaque pixels
};

class Pictures : public ::testing::TestWithParam<Picture> { };

// Alpha of pixel (x, y) of a 32-bit surface with an alpha mask.
int alphaAt(SDL_Surface* s, int x, int y)
{
    Uint32 p = *reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4);
    return int((p & s->format->Amask) >> s->format->Ashift);
}

TEST_P(Pictures, LoadWithTheirSizeAndAlpha)
{
    const Picture& want = GetParam();
    SDL_Surface* s = IMG_Load(want.path);
    ASSERT_NE(s, nullptr) << want.path << ": " << IMG_GetError();
    EXPECT_EQ(s->w, want.width);
    EXPECT_EQ(s->h, want.height);
    // Palettised or grey pictures would need converting before upload.
    EXPECT_EQ(s->format->palette, nullptr);
    if (want.transparent) {
        ASSERT_EQ(s->format->BytesPerPixel, 4);
        ASSERT_NE(s->format->Amask, 0u);
        int clear = 0, opaque = 0;
        for (int y = 0; y < s->h; ++y) {
            for (int x = 0; x < s->w; ++x) {
                int a = alphaAt(s, x, y);
                clear += a == 0;
                opaque += a == 255;
            }
        }
        EXPECT_GT(clear, s->w * s->h / 10);
        EXPECT_GT(opaque, s->w * s->h / 20);
        // Nothing shows along the border, where a clamped texture repeats its edge.
        for (int x = 0; x < s->w; ++x) {
            EXPECT_EQ(alphaAt(s, x, 0), 0);
            EXPECT_EQ(alphaAt(s, x, s->h - 1), 0);
        }
    } else {
        EXPECT_TRUE(s->format->BytesPerPixel == 3 || s->format->BytesPerPixel == 4);
    }
    SDL_FreeSurface(s);
}

INSTANTIATE_TEST_SUITE_P(DataFolder, Pictures,
    ::testing::Values(Picture { "data/scroller/back.png", 1024, 768, false },
        Picture { "data/scroller/anim.png", 1716, 392, true },
        Picture { "data/scroller/yoba.png", 128, 128, true },
        Picture { "data/tunnel/gates0.png", 256, 256, true },
        Picture { "data/tunnel/gates1.png", 256, 256, true },
        Picture { "data/tunnel/gates2.png", 256, 256, true }));

// Seen from its centre, a gate is a closed frame: every ray from the clear
// middle crosses opaque pixels before it reaches the clear border.
TEST(Gates, HaveAClearMiddleInsideAClosedFrame)
{
    for (const char* path :
        { "data/tunnel/gates0.png", "data/tunnel/gates1.png", "data/tunnel/gates2.png" }) {
        SDL_Surface* s = IMG_Load(path);
        ASSERT_NE(s, nullptr) << path;
        int cx = s->w / 2, cy = s->h / 2;
        EXPECT_EQ(alphaAt(s, cx, cy), 0) << path;
        for (int ray = 0; ray < 16; ++ray) {
            // Rays between the ring's segment gaps, which lie at multiples of 30 degrees.
            double angle = (ray * 22.5 + 11.0) * M_PI / 180;
            int most = 0;
            for (int r = 0; r < s->w / 2; ++r) {
                int x = cx + int(std::lround(r * std::cos(angle))),
                    y = cy + int(std::lround(r * std::sin(angle)));
                if (x >= 0 && y >= 0 && x < s->w && y < s->h)
                    most = std::max(most, alphaAt(s, x, y));
            }
            EXPECT_GE(most, 250) << path << " is open at " << ray * 22.5 + 11.0 << " degrees";
        }
        SDL_FreeSurface(s);
    }
}

TEST(Smiley, IsARoundOpaqueSpriteOnClearCorners)
{
    SDL_Surface* s = IMG_Load("data/scroller/yoba.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, s->h);
    EXPECT_EQ(alphaAt(s, s->w / 2, s->h / 2), 255);
    EXPECT_EQ(alphaAt(s, 2, 2), 0);
    EXPECT_EQ(alphaAt(s, s->w - 3, s->h - 3), 0);
    SDL_FreeSurface(s);
}

// The six 572x196 tiles, three per row, are one cycle: every tile differs
// visibly from the next, the last one from the first included.
TEST(AnimationSheet, EveryFrameMovesOnFromThePreviousOne)
{
    SDL_Surface* s = IMG_Load("data/scroller/anim.png");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->format->BytesPerPixel, 4);
    const int FW = 572, FH = 196;
    auto pixel = [&](int frame, int x, int y) {
        int px = (frame % 3) * FW + x, py = (frame / 3) * FH + y;
        return *reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + py * s->pitch + px * 4);
    };
    for (int f = 0; f < 6; ++f) {
        int next = (f + 1) % 6, changed = 0;
        for (int y = 0; y < FH; ++y) {
            for (int x = 0; x < FW; ++x)
                changed += pixel(f, x, y) != pixel(next, x, y);
        }
        EXPECT_GT(changed, FW * FH / 20) << "frames " << f << " and " << next << " look alike";
    }
    SDL_FreeSurface(s);
}

TEST(Font, IsFreeMonoBoldWithCyrillicGlyphs)
{
    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font* font = TTF_OpenFont("data/scroller/FreeMonoBold.ttf", 30);
    ASSERT_NE(font, nullptr) << TTF_GetError();
    EXPECT_STREQ(TTF_FontFaceFamilyName(font), "FreeMono");
    EXPECT_STREQ(TTF_FontFaceStyleName(font), "Bold");
    for (Uint16 ch : { 0x0416, 0x0439, 0x044F, 0x0041 })
        EXPECT_NE(TTF_GlyphIsProvided(font, ch), 0) << ch;
    TTF_CloseFont(font);
    TTF_Quit();
}

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The build made data/ with the tools; running them again into a fresh
// folder must give the same bytes.
TEST(Tools, WriteTheSameBytesOnEveryRun)
{
    testfiles::TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string out = dir.path();
    const std::string tools = std::string(DEMO_BUILD_DIR) + "/tools/";
    dir.makeDir("scroller");
    dir.makeDir("tunnel");
    ASSERT_EQ(std::system((tools + "make_pictures " + out).c_str()), 0);
    ASSERT_EQ(std::system((tools + "make_music " + out + "/zelkar14.ogg").c_str()), 0);
    for (const char* name : { "zelkar14.ogg", "scroller/back.png", "scroller/anim.png", "scroller/yoba.png",
             "tunnel/gates0.png", "tunnel/gates1.png", "tunnel/gates2.png" }) {
        std::string again = contents(out + "/" + name);
        EXPECT_FALSE(again.empty()) << name;
        EXPECT_TRUE(again == contents(std::string("data/") + name)) << name << " differs on a second run";
    }
}

} // namespace
