// make_music: renders the demo's music and writes it as Ogg Vorbis.
// Usage: make_music OUTPUT.ogg
// The same program always writes the same bytes: every random number comes
// from a seeded generator and the Ogg stream has a fixed serial number.

#include "Dsp.h"
#include "Mixer.h"
#include "OggWriter.h"
#include "Score.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace synth;

namespace {

// Renders the score into `track` a bar at a time, so that only a few
// seconds of each stem are ever held. Each note is rendered whole in the bar
// where it starts, and its tail waits in its stem for the bars after; a bar is
// mixed as soon as its notes are in, since no later note reaches back into it.
// Blocks start on bar lines because the composer writes each stem bar by bar:
// every sample then sums its notes in the order they were written.
void render(const Score& score, StereoBuffer& track)
{
    Mixer mixer(score.kicks);
    std::vector<StereoBuffer> stems(STEM_COUNT, StereoBuffer(0));
    for (long from = 0; from < SONG_FRAMES; from += BAR) {
        long to = std::min(from + BAR, SONG_FRAMES);
        for (const Note& note : score.notes) {
            if (note.at < from || note.at >= to)
                continue;
            StereoBuffer& stem = stems[note.stem];
            // Frames past the end of the song are never heard.
            stem.extendTo(std::min(note.at + note.frames, SONG_FRAMES));
            Rng rng = note.rng;
            note.play(stem, rng);
        }
        std::vector<StereoBuffer> block;
        for (StereoBuffer& stem : stems)
            block.push_back(stem.cutFront(to - from));
        mixer.mix(block, track);
    }
}

// Removes subsonic rumble, fades out the last three seconds and brings the
// peak to 0.85 of full scale through a soft knee, so nothing ever clips.
void finish(StereoBuffer& m)
{
    const float hpCoeff = std::exp(-2.0f * PI * 25.0f / RATE);
    float prevL = 0.0f, prevR = 0.0f, outL = 0.0f, outR = 0.0f;
    float peak = 0.0f;
    for (long i = 0; i < m.frames; ++i) {
        outL = hpCoeff * (outL + m.left[i] - prevL);
        outR = hpCoeff * (outR + m.right[i] - prevR);
        prevL = m.left[i];
        prevR = m.right[i];
        m.left[i] = outL;
        m.right[i] = outR;
        peak = std::fmax(peak, std::fmax(std::fabs(outL), std::fabs(outR)));
    }

    const float knee = 0.7f;
    const float drive = peak > 0.0f ? 1.2f / peak : 1.0f;
    const long fade = 3L * RATE;
    auto shape = [&](float x, long i) {
        x *= drive;
        float a = std::fabs(x);
        if (a > knee)
            a = knee + (1.0f - knee) * std::tanh((a - knee) / (1.0f - knee));
        float y = std::copysign(a, x) * 0.8f;
        long left = m.frames - i;
        if (left < fade)
            y *= 0.5f - 0.5f * std::cos(PI * float(left) / float(fade));
        return y;
    };
    for (long i = 0; i < m.frames; ++i) {
        m.left[i] = shape(m.left[i], i);
        m.right[i] = shape(m.right[i], i);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::printf("Usage: make_music OUTPUT.ogg\n");
        return 1;
    }
    // The track is the only buffer that spans the whole song: `finish` needs
    // its loudest sample before it can shape any of them.
    StereoBuffer track(SONG_FRAMES);
    render(compose(), track);
    finish(track);
    return writeOgg(argv[1], track, 0.3f) ? 0 : 1;
}
