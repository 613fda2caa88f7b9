// band-levels: the four band levels that the scroller's post-mix effect
// computes for given chunks of the music, as the capture's mixer produces
// them. The reference that the browser's levels are compared with.
//
//   band-levels FIRST COUNT
//
// Run in a directory with data/ below it (the build tree), like the demo.
// Opens the mixer without a device (AudioPull), loads and starts the music and
// pulls it chunk by chunk, the music's first chunk being chunk 0. The scroller's
// own effect, CScroller::CalcVlm_0, runs on every chunk as the capture runs it;
// after each chunk its levels are read and handed back, so that every chunk
// gets a set of its own. Chunks past the end of the music are silence.
//
// Prints one JSON document on standard output:
//   { "first": F, "count": C, "musicChunks": M,
//     "chunks": [ { "levels": [b0, b1, b2, b3], "magnitudes": [m0, m1, m2, m3] }, ... ] }
// `levels` are the effect's levels of chunks F .. F + C - 1; `magnitudes` are
// the four spectrum magnitudes they come from (bins 0-3 of the 32-point
// spectrum of the chunk's first 32 samples), which a comparison needs to tell
// how far a level may move when a sample moves. Floats are printed with nine
// significant digits, so that they read back exactly.
// Exit status 0, or 1 with one line on standard error.

#include "AudioPull.h"
#include "CScroller.h"
#include "Driver.h"
#include "FHT.h"
#include "Screen.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int BANDS = CScroller::BANDS;
const int BLOCK = 1 << CScroller::FHT_EXPONENT;

// The scroller part with nothing but its music response: the analyser and
// the sample buffer that its effect uses, and the levels it leaves. No
// drawable, no GL. The part's destructor releases the analyser and buffer.
class LevelProbe : public CScroller {
public:
    explicit LevelProbe(SDL_Surface* screen)
        : CScroller(screen)
    {
        fht = new FHT(FHT_EXPONENT);
        samples = new float[SAMPLE_COUNT]();
    }
    // The levels of the last chunk, and ready for the next one. False when the
    // effect has left none since the last call.
    bool takeLevels(float (&out)[BANDS])
    {
        if (!ready.load(std::memory_order_acquire))
            return false;
        for (int b = 0; b < BANDS; ++b)
            out[b] = levels[b];
        ready.store(false, std::memory_order_release);
        return true;
    }
};

// The spectrum magnitudes that the effect divides into levels, computed
// once more from the same samples with an analyser of its own.
class MagnitudeProbe {
public:
    MagnitudeProbe()
        : fht(CScroller::FHT_EXPONENT)
    {
        std::memset(block, 0, sizeof block);
    }
    static void effect(int chan, void* stream, int len, void* udata)
    {
        (void)chan;
        MagnitudeProbe* self = static_cast<MagnitudeProbe*>(udata);
        const int n = len / 2 < BLOCK ? len / 2 : BLOCK;
        const unsigned char* bytes = static_cast<const unsigned char*>(stream);
        for (int i = 0; i < BLOCK; ++i) {
            Sint16 sample = 0;
            if (i < n)
                std::memcpy(&sample, bytes + 2 * i, sizeof sample);
            self->block[i] = static_cast<float>(sample);
        }
        self->fht.spectrum(self->block);
    }
    float magnitude(int bin) const { return block[bin]; }

private:
    FHT fht;
    float block[BLOCK];
};

bool parseCount(const char* text, long* value)
{
    if (!*text)
        return false;
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed < 0 || parsed > 10000000)
        return false;
    *value = parsed;
    return true;
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "band-levels: %s\n", message.c_str());
    return 1;
}

struct FreeSurface {
    SDL_Surface* surface;
    ~FreeSurface() { SDL_FreeSurface(surface); }
};

struct FreeMusic {
    Mix_Chunk* music;
    ~FreeMusic()
    {
        if (music)
            stopMusic(music);
    }
};

struct QuitSdl {
    ~QuitSdl() { SDL_Quit(); }
};

} // namespace

int main(int argc, char** argv)
{
    long first = 0;
    long count = 0;
    if (argc != 3 || !parseCount(argv[1], &first) || !parseCount(argv[2], &count))
        return fail("usage: band-levels FIRST COUNT (chunk numbers from the music's start)");

    std::string error;
    // No subsystem: the mixer opens no device (AudioPull needs SDL's audio down).
    if (SDL_Init(SDL_INIT_NOPARACHUTE) < 0)
        return fail(std::string("Unable to init SDL: ") + SDL_GetError());
    QuitSdl quit;
    AudioPull audio;
    if (!audio.open(&error))
        return fail(error);
    FreeMusic music { loadMusic(&error) };
    if (!music.music)
        return fail(error);
    const long musicChunks
        = static_cast<long>((music.music->alen + AUDIO_CHUNK_BYTES - 1) / AUDIO_CHUNK_BYTES);

    // Stands for the window's surface, which the part only keeps.
    FreeSurface screen { SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BPP,
        0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000) };
    if (!screen.surface)
        return fail(std::string("Unable to make the screen's surface: ") + SDL_GetError());
    LevelProbe part(screen.surface);
    MagnitudeProbe magnitudes;
    if (Mix_RegisterEffect(MIX_CHANNEL_POST, CScroller::CalcVlm_0, NULL, &part) == 0
        || Mix_RegisterEffect(MIX_CHANNEL_POST, MagnitudeProbe::effect, NULL, &magnitudes) == 0) {
        Mix_UnregisterAllEffects(MIX_CHANNEL_POST);
        return fail(std::string("Mix_RegisterEffect: ") + SDL_GetError());
    }

    startMusic(music.music);
    std::vector<Uint8> chunk(AUDIO_CHUNK_BYTES);
    std::printf(
        "{ \"first\": %ld, \"count\": %ld, \"musicChunks\": %ld, \"chunks\": [", first, count, musicChunks);
    bool ok = true;
    for (long index = 0; index < first + count; ++index) {
        audio.pull(chunk.data());
        float levels[BANDS];
        if (!part.takeLevels(levels)) {
            ok = false;
            error = "the effect left no levels for chunk " + std::to_string(index);
            break;
        }
        if (index < first)
            continue;
        std::printf(
            "%s\n  { \"levels\": [%.9g, %.9g, %.9g, %.9g], \"magnitudes\": [%.9g, %.9g, %.9g, %.9g] }",
            index == first ? "" : ",", levels[0], levels[1], levels[2], levels[3], magnitudes.magnitude(0),
            magnitudes.magnitude(1), magnitudes.magnitude(2), magnitudes.magnitude(3));
    }
    std::printf("\n] }\n");
    Mix_UnregisterAllEffects(MIX_CHANNEL_POST);
    if (!ok)
        return fail(error);
    return std::fflush(stdout) == 0 ? 0 : fail("cannot write the levels");
}
