#include "Reverb.h"

#include <cmath>

namespace synth {

namespace {

// Mutually prime lengths (31 to 63 ms), so the echoes of the lines never line up.
const long LENGTHS[8] = { 1493, 1699, 1867, 2063, 2273, 2441, 2647, 2801 };
const long PRE_DELAY = RATE / 50;

} // namespace

Reverb::Reverb(float seconds, float g)
    : gain(g)
    , preDelayL(PRE_DELAY, 0.0f)
    , preDelayR(PRE_DELAY, 0.0f)
{
    for (int k = 0; k < LINES; ++k) {
        lines[k].assign(LENGTHS[k], 0.0f);
        pos[k] = 0;
        decay[k] = std::pow(10.0f, -3.0f * float(LENGTHS[k]) / (seconds * RATE));
        damp[k] = 0.0f;
    }
}

void Reverb::process(const StereoBuffer& in, StereoBuffer& out)
{
    // Eight delay lines mixed through a Householder matrix, so that every
    // line feeds every other one.
    for (long i = 0; i < out.frames; ++i) {
        float inL = preDelayL[preDelayPos];
        float inR = preDelayR[preDelayPos];
        preDelayL[preDelayPos] = in.left[i];
        preDelayR[preDelayPos] = in.right[i];
        if (++preDelayPos == PRE_DELAY)
            preDelayPos = 0;
        float taps[LINES];
        float sum = 0.0f;
        for (int k = 0; k < LINES; ++k) {
            // One-pole low-pass in each loop: high frequencies die sooner.
            damp[k] += 0.45f * (lines[k][pos[k]] - damp[k]);
            taps[k] = damp[k] * decay[k];
            sum += taps[k];
        }
        float l = 0.0f, r = 0.0f;
        for (int k = 0; k < LINES; ++k) {
            float feed = taps[k] - (2.0f / LINES) * sum;
            float input = (k % 2 ? inR : inL) * (k & 2 ? -1.0f : 1.0f);
            lines[k][pos[k]] = feed + input;
            if (++pos[k] == LENGTHS[k])
                pos[k] = 0;
            if (k % 2)
                r += taps[k];
            else
                l += taps[k];
        }
        out.left[i] += gain * l;
        out.right[i] += gain * r;
    }
}

} // namespace synth
