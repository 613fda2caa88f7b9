#pragma once
// Small building blocks of the music synthesiser: the sample rate, a seeded
// random generator, band-limited oscillators, a state-variable filter and a
// stereo sample buffer. Plain values, no globals; used by one thread only.

#include <cstdint>
#include <vector>

namespace synth {

constexpr int RATE = 48000;
constexpr float PI = 3.14159265358979f;

// Frequency in Hz of a (possibly fractional) MIDI note number; 69 is 440 Hz.
float noteHz(float midi);

// xorshift32: the same numbers on every machine, unlike the standard
// distributions, so the rendered music is the same byte for byte.
class Rng {
public:
    explicit Rng(uint32_t seed);
    uint32_t next();
    float uniform(); // [0, 1)
    float bipolar(); // [-1, 1)
    // Moves on past `count` numbers without using them.
    void skip(long count);

private:
    uint32_t state;
};

// Saw wave with polynomial band-limiting of the jump. `phase` is in [0, 1)
// and is advanced by `inc` (frequency / RATE).
float sawStep(float& phase, float inc);

// Sine of a phase in cycles, advanced by `inc`.
float sineStep(float& phase, float inc);

// Topology-preserving state-variable filter (one channel).
class Svf {
public:
    // cutoff in Hz (clamped below Nyquist), resonance 0 (none) .. ~0.95.
    void set(float cutoff, float resonance);
    float lowpass(float x);
    float bandpass(float x);
    float highpass(float x);

private:
    void tick(float x);
    float g = 0.1f, k = 2.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    float ic1 = 0.0f, ic2 = 0.0f;
    float lp = 0.0f, bp = 0.0f, hp = 0.0f;
};

// Two channels of float samples for the song's frames [first, first + frames).
// Writes outside them are dropped.
struct StereoBuffer {
    explicit StereoBuffer(long frames, long first = 0);
    void add(long frame, float l, float r)
    {
        long i = frame - first;
        if (i >= 0 && i < frames) {
            left[i] += l;
            right[i] += r;
        }
    }
    long end() const { return first + frames; }
    // How many of the `count` frames from `at` come before the end of the buffer.
    long framesBeforeEnd(long at, long count) const;
    // Adds `gain` times `other` on the frames both buffers hold.
    void mix(const StereoBuffer& other, float gain);
    // Grows the buffer with silence up to frame `last` (exclusive).
    void extendTo(long last);
    // Moves the first `count` frames (silence where nothing was added) out
    // into a buffer of their own; this one then starts right after them.
    StereoBuffer cutFront(long count);

    long first;
    long frames;
    std::vector<float> left;
    std::vector<float> right;
};

// Equal-power pan gains for pan in [-1, 1].
void panGains(float pan, float& l, float& r);

} // namespace synth
