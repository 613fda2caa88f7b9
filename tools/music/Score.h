#pragma once
// The composition: a piece in A minor at 120 beats per minute, 64 bars of
// 4/4 in five sections (intro 8 bars, main theme 16, second theme 16, break 8,
// finale 16) and a closing chord that rings out. `compose` writes every note
// down with the instrument group it belongs to; rendering, mixing and effects
// happen afterwards, a little at a time, so that the whole piece never has to
// be held once per instrument group.

#include "Dsp.h"

#include <functional>
#include <vector>

namespace synth {

constexpr long STEP = RATE / 8; // one sixteenth note at 120 bpm
constexpr long BAR = 16 * STEP; // two seconds
constexpr long SONG_FRAMES = 133L * RATE;

// The instrument groups, each mixed and sent to the effects in its own way.
enum Stem {
    KICK, // kick drum only (kept out of the reverb)
    DRUMS, // snare, hats, cymbals
    BASS,
    PADS,
    LEAD, // melody and its harmony
    ARP, // plucked arpeggios
    BELLS, // the break's melody and the last note
    FX, // noise riser
    STEM_COUNT
};

// One note or drum hit, ready to be rendered whenever its turn comes.
struct Note {
    Stem stem;
    long at; // first frame
    long frames; // how long it sounds
    Rng rng; // the generator as the composer left it for this note
    // Renders the note into a buffer of its stem; hand it a copy of `rng`.
    std::function<long(StereoBuffer&, Rng&)> play;
};

struct Score {
    std::vector<Note> notes; // in the order they were written
    std::vector<long> kicks; // start frame of every kick, ascending
};

Score compose();

} // namespace synth
