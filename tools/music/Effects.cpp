/*
 * Scales both channels of each frame by a gain that depends on the time since the latest kick at
 * or before that frame.
 */
#include "Effects.h"

#include <cmath>

namespace synth {

void duck(StereoBuffer& buffer, const std::vector<long>& kicks, float depth, float release)
{
    const long attack = RATE / 400;
    size_t next = 0;
    long last = -RATE * 10;
    for (long i = 0; i < buffer.frames; ++i) {
        long frame = buffer.first + i;
        while (next < kicks.size() && kicks[next] <= frame)
            last = kicks[next++];
        float t = float(frame - last);
        // The attack is 120 frames, so 60 frames after a kick the amount is 0.5, and a depth of
        // 0.6 gives a gain of 0.7.
        float amount = t < attack ? t / attack : std::exp(-(t - attack) / (release * RATE));
        float g = 1.0f - depth * amount;
        buffer.left[i] *= g;
        buffer.right[i] *= g;
    }
}

} // namespace synth
