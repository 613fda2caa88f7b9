/*
 * Small synthesis blocks: a MIDI-to-frequency conversion, a xorshift random generator, saw and
 * sine oscillators that advance a caller-owned phase kept in [0, 1), a state-variable filter whose
 * set computes the coefficients each tick then applies to one sample, and a stereo buffer placed
 * at an absolute frame that can mix with overlapping buffers, grow and be cut from the front.
 */
#include "Dsp.h"

#include <algorithm>
#include <cmath>

namespace synth {

// Example: midi 69 gives 440 Hz and 81 gives 880 Hz.
float noteHz(float midi) { return 440.0f * std::pow(2.0f, (midi - 69.0f) / 12.0f); }

Rng::Rng(uint32_t seed)
    : state(seed ? seed : 0x9E3779B9u)
{
}

uint32_t Rng::next()
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Keeps the top 24 bits, which a float holds exactly, and scales them to [0, 1).
float Rng::uniform() { return (next() >> 8) * (1.0f / 16777216.0f); }

float Rng::bipolar() { return uniform() * 2.0f - 1.0f; }

void Rng::skip(long count)
{
    for (long i = 0; i < count; ++i)
        next();
}

// Correction that rounds off the saw's jump over one sample on either side.
static float polyBlep(float t, float dt)
{
    // Example with dt = 0.1 and t = 0.05: t becomes 0.5 and the correction is 0.5 + 0.5 - 0.25 - 1
    // = -0.25.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

float sawStep(float& phase, float inc)
{
    float out = 2.0f * phase - 1.0f - polyBlep(phase, inc);
    phase += inc;
    // Subtracting keeps the fraction past 1; the phase stays in [0, 1) only while inc is below 1.
    if (phase >= 1.0f)
        phase -= 1.0f;
    return out;
}

float sineStep(float& phase, float inc)
{
    float out = std::sin(2.0f * PI * phase);
    phase += inc;
    if (phase >= 1.0f)
        phase -= 1.0f;
    return out;
}

void Svf::set(float cutoff, float resonance)
{
    // Cutoff is clamped to 20 Hz up to 0.45 of RATE, which keeps tan below its pole at half the
    // rate; resonance 1 gives k = 0, that is, no damping.
    float fc = cutoff < 20.0f ? 20.0f : (cutoff > 0.45f * RATE ? 0.45f * RATE : cutoff);
    g = std::tan(PI * fc / RATE);
    k = 2.0f - 2.0f * resonance;
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

void Svf::tick(float x)
{
    float v3 = x - ic2;
    float v1 = a1 * ic1 + a2 * v3;
    float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0f * v1 - ic1;
    ic2 = 2.0f * v2 - ic2;
    lp = v2;
    bp = v1;
    hp = x - k * v1 - v2;
}

float Svf::lowpass(float x)
{
    tick(x);
    return lp;
}

float Svf::bandpass(float x)
{
    tick(x);
    return bp;
}

float Svf::highpass(float x)
{
    tick(x);
    return hp;
}

StereoBuffer::StereoBuffer(long n, long at)
    : first(at)
    , frames(n)
    , left(n, 0.0f)
    , right(n, 0.0f)
{
}

long StereoBuffer::framesBeforeEnd(long at, long count) const
{
    // Example: for a buffer ending at frame 100, 30 frames asked for from frame 90 give 10, and
    // from frame 120 give 0.
    return std::max(0L, std::min(count, end() - at));
}

void StereoBuffer::mix(const StereoBuffer& other, float gain)
{
    // Only the overlapping frame range is added; frames of other that fall outside this buffer are
    // dropped, and this buffer is not grown to hold them.
    long from = std::max(first, other.first);
    long to = std::min(end(), other.end());
    for (long f = from; f < to; ++f) {
        left[f - first] += gain * other.left[f - other.first];
        right[f - first] += gain * other.right[f - other.first];
    }
}

void StereoBuffer::extendTo(long last)
{
    if (last <= end())
        return;
    frames = last - first;
    left.resize(frames, 0.0f);
    right.resize(frames, 0.0f);
}

StereoBuffer StereoBuffer::cutFront(long count)
{
    // Growing first means a cut longer than the buffer returns zero-filled frames rather than
    // reading past the end.
    extendTo(first + count);
    StereoBuffer front(count, first);
    std::copy(left.begin(), left.begin() + count, front.left.begin());
    std::copy(right.begin(), right.begin() + count, front.right.begin());
    left.erase(left.begin(), left.begin() + count);
    right.erase(right.begin(), right.begin() + count);
    first += count;
    frames -= count;
    return front;
}

void panGains(float pan, float& l, float& r)
{
    // Constant-power pan: pan -1 gives l = 1 and r = 0, pan 0 gives about 0.707 on each side, and
    // pan 1 gives l close to 0 and r = 1.
    float angle = (pan + 1.0f) * 0.25f * PI;
    l = std::cos(angle);
    r = std::sin(angle);
}

} // namespace synth
