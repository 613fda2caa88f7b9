#pragma once
// The composition: a piece in A minor at 120 beats per minute, 64 bars of
// 4/4 in five sections (intro 8 bars, main theme 16, second theme 16, break 8,
// finale 16) and a closing chord that rings out. `compose` renders every note
// into the instrument groups below; mixing and effects happen afterwards.

#include "Dsp.h"

#include <vector>

namespace synth {

constexpr long STEP = RATE / 8; // one sixteenth note at 120 bpm
constexpr long BAR = 16 * STEP; // two seconds
constexpr long SONG_FRAMES = 133L * RATE;

struct Stems {
    Stems();
    StereoBuffer kick; // kick drum only (kept out of the reverb)
    StereoBuffer drums; // snare, hats, cymbals
    StereoBuffer bass;
    StereoBuffer pads;
    StereoBuffer lead; // melody and its harmony
    StereoBuffer arp; // plucked arpeggios
    StereoBuffer bells; // the break's melody and the last note
    StereoBuffer fx; // noise riser
    std::vector<long> kicks; // start frame of every kick, ascending
};

void compose(Stems& stems);

} // namespace synth
