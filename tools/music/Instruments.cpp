/*
 * Renders one sound per call, frame by frame: t is the frame offset in seconds, the two helpers
 * below shape the level, and local phases and Svf filters make the tone. Filters with a moving
 * cutoff are re-set only every 16 or 32 frames. Voices that draw noise every frame afterwards skip
 * exactly what the unheard frames would have drawn.
 */
#include "Instruments.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {

// Every note is rendered until its envelope has fallen below about -55 dB,
// so that no tail is cut off with an audible click.
long seconds(float s) { return static_cast<long>(s * RATE); }

// Linear attack to 1, then exponential decay with time constant `tau`.
float attackDecay(float t, float attack, float tau)
{
    // An attack of 0 goes straight to the decay, so there is no division by zero.
    if (t < attack)
        return t / attack;
    return std::exp(-(t - attack) / tau);
}

// Attack, hold while the note is held, then an exponential release.
float gateEnvelope(float t, float attack, float held, float release)
{
    float level = t < attack ? t / attack : 1.0f;
    // The release starts at `held` even during the attack, so a note shorter than its attack fades
    // before it reaches full level.
    if (t > held)
        level *= std::exp(-(t - held) / release);
    return level;
}

} // namespace

long kick(StereoBuffer& out, long at, float velocity, Rng& rng)
{
    float phase = 0.0f;
    long n = seconds(1.5f);
    long clickFrames = seconds(0.004f);
    // For an empty buffer heard is 0: nothing is drawn in the loop and the whole click is skipped
    // afterwards.
    long heard = out.framesBeforeEnd(at, n);
    for (long i = 0; i < heard; ++i) {
        float t = float(i) / RATE;
        // The pitch falls from 164 Hz at the start towards 44 Hz; at t = 35 ms it is about 88 Hz.
        float hz = 44.0f + 120.0f * std::exp(-t / 0.035f);
        float body = sineStep(phase, hz / RATE) * attackDecay(t, 0.002f, 0.22f);
        // The click is 192 frames of noise with a linear fade-out, drawn only while i is below
        // that count.
        float click = i < clickFrames ? rng.bipolar() * (1.0f - t / 0.004f) * 0.3f : 0.0f;
        float v = std::tanh(1.6f * (body + click)) * velocity * 0.95f;
        out.add(at + i, v, v);
    }
    rng.skip(std::max(0L, clickFrames - heard)); // the click's noise past the buffer's end
    return n;
}

long snare(StereoBuffer& out, long at, float velocity, Rng& rng)
{
    float p1 = 0.0f, p2 = 0.0f;
    // Each channel has its own filter centre and its own noise, so the wires spread across the
    // stereo field while the body is the same on both sides.
    Svf wiresL, wiresR;
    wiresL.set(2600.0f, 0.2f);
    wiresR.set(2900.0f, 0.2f);
    long n = seconds(0.8f);
    long heard = out.framesBeforeEnd(at, n);
    for (long i = 0; i < heard; ++i) {
        float t = float(i) / RATE;
        float body = (0.7f * sineStep(p1, 190.0f / RATE) + 0.4f * sineStep(p2, 340.0f / RATE))
            * attackDecay(t, 0.001f, 0.05f);
        float noiseEnv = attackDecay(t, 0.001f, 0.11f);
        float nl = wiresL.bandpass(rng.bipolar()) * noiseEnv * 1.6f;
        float nr = wiresR.bandpass(rng.bipolar()) * noiseEnv * 1.6f;
        out.add(at + i, velocity * (0.5f * body + nl), velocity * (0.5f * body + nr));
    }
    rng.skip(2 * (n - heard)); // the noise past the buffer's end
    return n;
}

long hat(StereoBuffer& out, long at, float velocity, float decay, float pan, Rng& rng)
{
    Svf high;
    high.set(7500.0f, 0.3f);
    float gl, gr;
    panGains(pan, gl, gr);
    // The note lasts six time constants: a closed hat with decay 0.025 s lasts 0.15 s, which is
    // 7200 frames.
    long n = seconds(decay * 6.0f);
    long heard = out.framesBeforeEnd(at, n);
    for (long i = 0; i < heard; ++i) {
        float t = float(i) / RATE;
        float v = high.highpass(rng.bipolar()) * attackDecay(t, 0.0005f, decay) * velocity;
        out.add(at + i, v * gl, v * gr);
    }
    rng.skip(n - heard); // the noise past the buffer's end
    return n;
}

long crash(StereoBuffer& out, long at, float velocity, Rng& rng)
{
    Svf highL, highR;
    highL.set(5000.0f, 0.1f);
    highR.set(5300.0f, 0.1f);
    long n = seconds(4.5f);
    long heard = out.framesBeforeEnd(at, n);
    for (long i = 0; i < heard; ++i) {
        float t = float(i) / RATE;
        float env = attackDecay(t, 0.001f, 0.7f) * velocity;
        out.add(at + i, highL.highpass(rng.bipolar()) * env, highR.highpass(rng.bipolar()) * env);
    }
    rng.skip(2 * (n - heard)); // the noise past the buffer's end
    return n;
}

long bassNote(StereoBuffer& out, long at, long length, float midi, float velocity, float brightness, Rng&)
{
    float hz = noteHz(midi);
    float sawPhase = 0.0f, sinePhase = 0.0f;
    Svf filter;
    // The gate holds for `length` and then releases over 12 ms; the extra 80 ms (3840 frames)
    // leaves room for that release.
    float held = float(length) / RATE;
    long n = length + seconds(0.08f);
    long heard = out.framesBeforeEnd(at, n);
    for (long i = 0; i < heard; ++i) {
        float t = float(i) / RATE;
        if ((i & 15) == 0)
            filter.set(180.0f + brightness * 2200.0f * std::exp(-t / 0.09f), 0.45f);
        float osc = 0.55f * sawStep(sawPhase, hz / RATE) + 0.6f * sineStep(sinePhase, hz / RATE);
        float v = filter.lowpass(osc) * gateEnvelope(t, 0.003f, held, 0.012f) * velocity;
        out.add(at + i, v, v);
    }
    return n;
}

long padChord(StereoBuffer& out, long at, long length, const std::vector<int>& notes, float velocity,
    float cutoffStart, float cutoffEnd, Rng& rng)
{
    const float detune[3] = { -0.11f, 0.0f, 0.12f };
    const float pans[3] = { -0.7f, 0.0f, 0.7f };
    float held = float(length) / RATE;
    long n = length + seconds(2.7f);
    long heard = out.framesBeforeEnd(at, n);
    // Dividing by the note count keeps a chord's level independent of its size: four notes at
    // velocity 1 give 0.055 each.
    float gain = velocity * 0.22f / float(notes.size());
    for (size_t k = 0; k < notes.size(); ++k) {
        float phases[3];
        float gl[3], gr[3];
        for (int v = 0; v < 3; ++v) {
            // Random start phases keep the voices out of step. Each note draws four numbers
            // whatever `heard` is, so padChord needs no skip.
            phases[v] = rng.uniform();
            // Spread the three voices, mirrored for every second note.
            panGains(k % 2 ? -pans[v] : pans[v], gl[v], gr[v]);
        }
        Svf filterL, filterR;
        float lfoPhase = rng.uniform();
        for (long i = 0; i < heard; ++i) {
            float t = float(i) / RATE;
            if ((i & 31) == 0) {
                // The cutoff moves linearly over the held length and stays at cutoffEnd during the
                // release.
                float along = std::min(1.0f, float(i) / float(length));
                float cutoff = cutoffStart + (cutoffEnd - cutoffStart) * along;
                // A 0.25 Hz LFO sways the cutoff by ±15 %, and the right filter sits 5 % higher
                // for width.
                cutoff *= 1.0f + 0.15f * std::sin(2.0f * PI * lfoPhase);
                filterL.set(cutoff, 0.25f);
                filterR.set(cutoff * 1.05f, 0.25f);
            }
            lfoPhase += 0.25f / RATE;
            float l = 0.0f, r = 0.0f;
            for (int v = 0; v < 3; ++v) {
                float s = sawStep(phases[v], noteHz(float(notes[k]) + detune[v]) / RATE);
                l += s * gl[v];
                r += s * gr[v];
            }
            float env = gateEnvelope(t, 0.35f, held, 0.45f) * gain;
            out.add(at + i, filterL.lowpass(l) * env, filterR.lowpass(r) * env);
        }
    }
    return n;
}

long leadNote(StereoBuffer& out, long at, long length, float midi, float velocity, float pan, Rng&)
{
    float p1 = 0.0f, p2 = 0.5f, vib = 0.0f;
    Svf filter;
    float gl, gr;
    panGains(pan, gl, gr);
    float held = float(length) / RATE;
    long n = length + seconds(0.6f);
    long heard = out.framesBeforeEnd(at, n);
    for (long i = 0; i < heard; ++i) {
        float t = float(i) / RATE;
        if ((i & 15) == 0)
            filter.set(1400.0f + 2600.0f * std::exp(-t / 0.18f), 0.3f);
        // The vibrato depth is 0 for 200 ms, ramps up to 0.18 semitones by 500 ms and then stays
        // there.
        float depth = t < 0.2f ? 0.0f : (t < 0.5f ? (t - 0.2f) / 0.3f : 1.0f) * 0.18f;
        float note = midi + depth * sineStep(vib, 5.5f / RATE);
        float hz = noteHz(note);
        // The two saws are detuned by ±0.35 % and start half a cycle apart, because p2 begins at
        // 0.5.
        float osc = sawStep(p1, hz * 0.9965f / RATE) + sawStep(p2, hz * 1.0035f / RATE);
        float env = gateEnvelope(t, 0.008f, held, 0.09f);
        // A gentle decay from the attack to a sustain level shapes each note.
        env *= 0.75f + 0.25f * std::exp(-t / 0.25f);
        float v = filter.lowpass(osc) * env * velocity * 0.5f;
        out.add(at + i, v * gl, v * gr);
    }
    return n;
}

long pluck(StereoBuffer& out, long at, float midi, float velocity, float pan, Rng&)
{
    float phase = 0.0f, sub = 0.0f;
    Svf filter;
    float gl, gr;
    panGains(pan, gl, gr);
    float hz = noteHz(midi);
    long n = seconds(1.4f);
    long heard = out.framesBeforeEnd(at, n);
    for (long i = 0; i < heard; ++i) {
        float t = float(i) / RATE;
        if ((i & 15) == 0)
            filter.set(350.0f + 4200.0f * std::exp(-t / 0.06f), 0.35f);
        float osc = sawStep(phase, hz / RATE) + 0.5f * sineStep(sub, hz / RATE);
        float v = filter.lowpass(osc) * attackDecay(t, 0.002f, 0.22f) * velocity * 1.5f;
        out.add(at + i, v * gl, v * gr);
    }
    return n;
}

long bell(StereoBuffer& out, long at, long length, float midi, float velocity, float pan, Rng&)
{
    float carrier = 0.0f, modulator = 0.0f;
    float gl, gr;
    panGains(pan, gl, gr);
    float hz = noteHz(midi);
    float held = float(length) / RATE;
    long n = length + seconds(3.5f);
    long heard = out.framesBeforeEnd(at, n);
    for (long i = 0; i < heard; ++i) {
        float t = float(i) / RATE;
        // The modulation index falls from 2.0 towards 0.4 with tau 0.4 s, so the tone starts
        // bright and mellows.
        float index = 0.4f + 1.6f * std::exp(-t / 0.4f);
        float m = sineStep(modulator, 2.0f * hz / RATE);
        // The carrier phase is advanced by hand because the modulation is added inside the sine,
        // which sineStep's phase-and-increment form cannot take.
        float c = std::sin(2.0f * PI * carrier + index * m);
        carrier += hz / RATE;
        if (carrier >= 1.0f)
            carrier -= 1.0f;
        // Two envelopes are multiplied: a natural 1.4 s decay, and a gate that releases over 0.5 s
        // after the held length.
        float env = attackDecay(t, 0.004f, 1.4f) * gateEnvelope(t, 0.001f, held, 0.5f);
        float v = c * env * velocity * 0.35f;
        out.add(at + i, v * gl, v * gr);
    }
    return n;
}

long riser(StereoBuffer& out, long at, long length, float velocity, Rng& rng)
{
    Svf bandL, bandR;
    long heard = out.framesBeforeEnd(at, length);
    for (long i = 0; i < heard; ++i) {
        float along = float(i) / float(length);
        if ((i & 31) == 0) {
            // The cutoff rises exponentially from 400 Hz to 12 kHz at the end; halfway through it
            // is about 2190 Hz.
            float cutoff = 400.0f * std::pow(30.0f, along);
            bandL.set(cutoff, 0.6f);
            bandR.set(cutoff * 1.1f, 0.6f);
        }
        float env = along * along * velocity;
        out.add(at + i, bandL.bandpass(rng.bipolar()) * env, bandR.bandpass(rng.bipolar()) * env);
    }
    rng.skip(2 * (length - heard)); // the noise past the buffer's end
    return length;
}

} // namespace synth
