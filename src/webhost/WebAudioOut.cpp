#include "WebAudioOut.h"

#include "AudioPull.h"
#include "DeferredPostMix.h"
#include "Driver.h"
#include "WebPage.h"

#include <cmath>
#include <cstring>

namespace {

const int CHUNK_SAMPLES = AUDIO_CHUNK_FRAMES * AUDIO_CHANNELS;

} // namespace

WebAudioOut::WebAudioOut(AudioPull& pull)
    : pull(pull)
    , started(false)
    , mixedChunks(0)
    , kept(static_cast<size_t>(KEPT_CHUNKS) * CHUNK_SAMPLES)
    , heard(CHUNK_SAMPLES)
{
}

bool WebAudioOut::start()
{
    started = web_audioStart(AUDIO_RATE) != 0;
    if (started)
        topUp();
    return started;
}

void WebAudioOut::topUp()
{
    if (!started)
        return;
    const double heardFrame = web_audioHeardFrame();
    const double wanted = (heardFrame > 0 ? heardFrame : 0) + LEAD_FRAMES;
    // The chunks mixed now go to the page together, as one run of samples.
    const long long first = mixedChunks;
    while (static_cast<double>(mixedChunks * AUDIO_CHUNK_FRAMES) < wanted) {
        // Never more than the kept chunks at once: a run must stay in one piece.
        const long long slot = mixedChunks % KEPT_CHUNKS;
        if (mixedChunks > first && slot == 0) {
            break;
        }
        pull.pull(reinterpret_cast<Uint8*>(&kept[static_cast<size_t>(slot) * CHUNK_SAMPLES]));
        ++mixedChunks;
    }
    if (mixedChunks > first) {
        const long long slot = first % KEPT_CHUNKS;
        web_audioQueue(&kept[static_cast<size_t>(slot) * CHUNK_SAMPLES],
            static_cast<int>((mixedChunks - first) * AUDIO_CHUNK_FRAMES),
            static_cast<double>(first * AUDIO_CHUNK_FRAMES));
    }
    // A run stopped at the end of the ring: the rest on the next call.
    if (static_cast<double>(mixedChunks * AUDIO_CHUNK_FRAMES) < wanted && mixedChunks % KEPT_CHUNKS == 0)
        topUp();
}

void WebAudioOut::runHeardEffects(double* heardMs, double* chunkMs)
{
    *heardMs = -1;
    *chunkMs = -1;
    if (!started)
        return;
    const double heardFrame = web_audioHeardFrame();
    *heardMs = heardFrame * 1000.0 / AUDIO_RATE;
    if (heardFrame < 0) {
        // Before the music reaches the speakers, what is heard is silence.
        std::memset(heard.data(), 0, CHUNK_SAMPLES * sizeof(Sint16));
        deferredpostmix::run(heard.data(), AUDIO_CHUNK_BYTES);
        return;
    }
    const long long chunk = static_cast<long long>(std::floor(heardFrame / AUDIO_CHUNK_FRAMES));
    if (chunk >= mixedChunks || chunk < mixedChunks - KEPT_CHUNKS)
        return;
    *chunkMs = static_cast<double>(chunk * AUDIO_CHUNK_FRAMES) * 1000.0 / AUDIO_RATE;
    std::memcpy(heard.data(), &kept[static_cast<size_t>(chunk % KEPT_CHUNKS) * CHUNK_SAMPLES],
        CHUNK_SAMPLES * sizeof(Sint16));
    deferredpostmix::run(heard.data(), AUDIO_CHUNK_BYTES);
}
