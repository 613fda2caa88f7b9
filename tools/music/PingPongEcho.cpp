#include "PingPongEcho.h"

namespace synth {

PingPongEcho::PingPongEcho(long delayFrames, float f, float g)
    : feedback(f)
    , gain(g)
    , lineL(delayFrames, 0.0f)
    , lineR(delayFrames, 0.0f)
{
}

void PingPongEcho::process(const StereoBuffer& in, StereoBuffer& out)
{
    const long delayFrames = long(lineL.size());
    for (long i = 0; i < out.frames; ++i) {
        float echoL = lineL[pos];
        float echoR = lineR[pos];
        toneL += 0.35f * (echoL - toneL);
        toneR += 0.35f * (echoR - toneR);
        // The left input starts on the left; each repeat crosses to the other side.
        lineL[pos] = 0.5f * (in.left[i] + in.right[i]) + feedback * toneR;
        lineR[pos] = feedback * toneL;
        if (++pos == delayFrames)
            pos = 0;
        out.left[i] += gain * echoL;
        out.right[i] += gain * echoR;
    }
}

} // namespace synth
