#pragma once
// The instruments of the synthesiser. Each call renders one note or drum hit,
// starting at frame `at`, and adds it into the given buffer. Notes carry their
// own oscillators, envelopes and filters, so calls are independent of each
// other; noise comes from the caller's seeded generator.

#include "Dsp.h"

#include <vector>

namespace synth {

// Sine kick with a falling pitch and a short click.
void kick(StereoBuffer& out, long at, float velocity, Rng& rng);

// Snare: two damped tones for the body and band-passed noise for the wires.
void snare(StereoBuffer& out, long at, float velocity, Rng& rng);

// Hi-hat: high-passed noise; `decay` in seconds (short closed, long open).
void hat(StereoBuffer& out, long at, float velocity, float decay, float pan, Rng& rng);

// Crash cymbal: long decorrelated noise in both channels.
void crash(StereoBuffer& out, long at, float velocity, Rng& rng);

// Bass note: saw plus sine, low-pass with a plucked filter envelope.
void bassNote(StereoBuffer& out, long at, long length, float midi, float velocity, float brightness);

// Pad chord: three detuned saws per note spread across the stereo field,
// low-passed with a cutoff that glides from `cutoffStart` to `cutoffEnd`.
void padChord(StereoBuffer& out, long at, long length, const std::vector<int>& notes, float velocity,
    float cutoffStart, float cutoffEnd, Rng& rng);

// Lead note: two detuned saws with delayed vibrato and a filter envelope.
void leadNote(StereoBuffer& out, long at, long length, float midi, float velocity, float pan);

// Plucked arpeggio note: saw through a quickly closing filter.
void pluck(StereoBuffer& out, long at, float midi, float velocity, float pan);

// Bell: two-operator FM tone with a long decay.
void bell(StereoBuffer& out, long at, long length, float midi, float velocity, float pan);

// Noise riser: band-passed noise sweeping upwards and swelling over `length`.
void riser(StereoBuffer& out, long at, long length, float velocity, Rng& rng);

} // namespace synth
