// make_music: renders the demo's music and writes it as Ogg Vorbis.
// Usage: make_music OUTPUT.ogg
// The same program always writes the same bytes: every random number comes
// from a seeded generator and the Ogg stream has a fixed serial number.

#include "Dsp.h"
#include "Effects.h"
#include "OggWriter.h"
#include "Score.h"

#include <cmath>
#include <cstdio>

using namespace synth;

namespace {

// Mixes the stems with their echo and reverb into one stereo track.
void mixDown(Stems& s, StereoBuffer& out)
{
    // The kick pushes bass, pads and arpeggio down for a moment: the pulse of the piece.
    duck(s.bass, s.kicks, 0.6f, 0.10f);
    duck(s.pads, s.kicks, 0.55f, 0.18f);
    duck(s.arp, s.kicks, 0.3f, 0.10f);

    StereoBuffer echoSend(SONG_FRAMES);
    echoSend.mix(s.lead, 0.45f);
    echoSend.mix(s.bells, 0.5f);
    echoSend.mix(s.arp, 0.3f);
    StereoBuffer wet(SONG_FRAMES);
    pingPongEcho(echoSend, wet, 3 * STEP, 0.45f, 0.5f);

    StereoBuffer reverbSend(SONG_FRAMES);
    reverbSend.mix(s.drums, 0.25f);
    reverbSend.mix(s.pads, 0.5f);
    reverbSend.mix(s.lead, 0.35f);
    reverbSend.mix(s.arp, 0.4f);
    reverbSend.mix(s.bells, 0.6f);
    reverbSend.mix(s.fx, 0.4f);
    reverbSend.mix(wet, 0.5f);
    reverb(reverbSend, wet, 2.6f, 0.22f);

    out.mix(s.kick, 0.55f);
    out.mix(s.drums, 1.2f);
    out.mix(s.bass, 1.3f);
    out.mix(s.pads, 1.8f);
    out.mix(s.lead, 0.7f);
    out.mix(s.arp, 1.0f);
    out.mix(s.bells, 0.7f);
    out.mix(s.fx, 0.35f);
    out.mix(wet, 1.0f);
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
    StereoBuffer track(SONG_FRAMES);
    {
        // The stems take about 400 MB; they go as soon as the mix is made.
        Stems stems;
        compose(stems);
        mixDown(stems, track);
    }
    finish(track);
    return writeOgg(argv[1], track, 0.3f) ? 0 : 1;
}
