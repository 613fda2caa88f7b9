#pragma once
// The instruments of the synthesiser. Each call renders one note or drum hit,
// starting at frame `at`, adds it into the given buffer and returns how many
// frames the note lasts. Notes carry their own oscillators, envelopes and
// filters, so calls are independent of each other; noise comes from the
// generator the caller hands over. All instruments take one, so that the score
// can treat them alike; the tonal ones never draw from it.
//
// Only the frames before the buffer's end are rendered (none into an empty
// buffer), but a noisy instrument always draws every number the whole note
// would use: whoever gets the generator next gets the same numbers either way.

#include "Dsp.h"

#include <vector>

namespace synth {

// Sine kick with a falling pitch and a short click.
long kick(StereoBuffer& out, long at, float velocity, Rng& rng);

// Snare: two damped tones for the body and band-passed noise for the wires.
long snare(StereoBuffer& out, long at, float velocity, Rng& rng);

// Hi-hat: high-passed noise; `decay` in seconds (short closed, long open).
long hat(StereoBuffer& out, long at, float velocity, float decay, float pan, Rng& rng);

// Crash cymbal: long decorrelated noise in both channels.
long crash(StereoBuffer& out, long at, float velocity, Rng& rng);

// Bass note: saw plus sine, low-pass with a plucked filter envelope.
long bassNote(
    StereoBuffer& out, long at, long length, float midi, float velocity, float brightness, Rng& rng);

// Pad chord: three detuned saws per note spread across the stereo field,
// low-passed with a cutoff that glides from `cutoffStart` to `cutoffEnd`.
long padChord(StereoBuffer& out, long at, long length, const std::vector<int>& notes, float velocity,
    float cutoffStart, float cutoffEnd, Rng& rng);

// Lead note: two detuned saws with delayed vibrato and a filter envelope.
long leadNote(StereoBuffer& out, long at, long length, float midi, float velocity, float pan, Rng& rng);

// Plucked arpeggio note: saw through a quickly closing filter.
long pluck(StereoBuffer& out, long at, float midi, float velocity, float pan, Rng& rng);

// Bell: two-operator FM tone with a long decay.
long bell(StereoBuffer& out, long at, long length, float midi, float velocity, float pan, Rng& rng);

// Noise riser: band-passed noise sweeping upwards and swelling over `length`.
long riser(StereoBuffer& out, long at, long length, float velocity, Rng& rng);

} // namespace synth
