#include "AudioPull.h"

#include "Check.h"
#include "Driver.h"

#include <SDL_mixer.h>

#include <cstring>

namespace {

// What the mixer handed over through SDL_OpenAudio. A C function without
// context can only leave it here; AudioPull takes it from here at once.
struct HandedAudio {
    bool handed;
    SDL_AudioSpec spec;
};
HandedAudio g_handed = { false, SDL_AudioSpec() };

} // namespace

// Replaces SDL's SDL_OpenAudio in a program that uses AudioPull: accepts the
// signed 16-bit formats that the mixer asks for, in the native byte order,
// hands back the desired format as obtained and keeps the callback.
int SDL_OpenAudio(SDL_AudioSpec* desired, SDL_AudioSpec* obtained)
{
    if (g_handed.handed) {
        SDL_SetError("Audio device is already opened");
        return -1;
    }
    if (!desired || !desired->callback || desired->format != AUDIO_S16SYS || desired->channels < 1
        || desired->samples == 0) {
        SDL_SetError("The capture mixes signed 16-bit samples only");
        return -1;
    }
    SDL_AudioSpec spec = *desired;
    spec.silence = 0;
    spec.size = static_cast<Uint32>(spec.samples) * spec.channels * 2;
    g_handed.spec = spec;
    g_handed.handed = true;
    if (obtained)
        *obtained = spec;
    return 0;
}

AudioPull::AudioPull()
    : spec()
    , opened(false)
{
}

AudioPull::~AudioPull() { close(); }

bool AudioPull::open(std::string* error)
{
    DEMO_CHECK(!opened, "AudioPull::open on an open mixer; close() it first");
    DEMO_CHECK(
        SDL_WasInit(SDL_INIT_AUDIO) == 0, "AudioPull needs SDL's audio subsystem down; do not init it");
    g_handed.handed = false;
    if (!openMixer(error)) {
        if (g_handed.handed) {
            Mix_CloseAudio();
            g_handed.handed = false;
        }
        return false;
    }
    if (!g_handed.handed) {
        Mix_CloseAudio();
        *error = "The mixer opened an audio device instead of handing its callback to the capture";
        return false;
    }
    spec = g_handed.spec;
    if (spec.size != static_cast<Uint32>(AUDIO_CHUNK_BYTES) || spec.freq != AUDIO_RATE) {
        close();
        *error = "The mixer asked for another format than the demo's";
        return false;
    }
    opened = true;
    return true;
}

void AudioPull::close()
{
    if (!opened && !g_handed.handed)
        return;
    Mix_CloseAudio();
    g_handed.handed = false;
    opened = false;
}

void AudioPull::pull(Uint8* out)
{
    DEMO_CHECK(opened, "AudioPull::pull needs an open mixer; call open() first");
    std::memset(out, spec.silence, spec.size);
    spec.callback(spec.userdata, out, static_cast<int>(spec.size));
}
