#include "Effects.h"

#include <cmath>

namespace synth {

void reverb(const StereoBuffer& in, StereoBuffer& out, float seconds, float gain)
{
    // Eight delay lines of mutually prime lengths (31 to 63 ms), mixed through a
    // Householder matrix so that every line feeds every other one.
    constexpr int LINES = 8;
    const long lengths[LINES] = { 1493, 1699, 1867, 2063, 2273, 2441, 2647, 2801 };
    const long preDelay = RATE / 50;
    std::vector<float> lines[LINES];
    long pos[LINES];
    float decay[LINES];
    float damp[LINES];
    for (int k = 0; k < LINES; ++k) {
        lines[k].assign(lengths[k], 0.0f);
        pos[k] = 0;
        decay[k] = std::pow(10.0f, -3.0f * float(lengths[k]) / (seconds * RATE));
        damp[k] = 0.0f;
    }
    for (long i = 0; i < out.frames; ++i) {
        long src = i - preDelay;
        float inL = src >= 0 ? in.left[src] : 0.0f;
        float inR = src >= 0 ? in.right[src] : 0.0f;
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
            if (++pos[k] == lengths[k])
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

void pingPongEcho(const StereoBuffer& in, StereoBuffer& out, long delayFrames, float feedback, float gain)
{
    std::vector<float> lineL(delayFrames, 0.0f), lineR(delayFrames, 0.0f);
    float toneL = 0.0f, toneR = 0.0f;
    long pos = 0;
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

void duck(StereoBuffer& buffer, const std::vector<long>& kicks, float depth, float release)
{
    const long attack = RATE / 400;
    size_t next = 0;
    long last = -RATE * 10;
    for (long i = 0; i < buffer.frames; ++i) {
        while (next < kicks.size() && kicks[next] <= i)
            last = kicks[next++];
        float t = float(i - last);
        float amount = t < attack ? t / attack : std::exp(-(t - attack) / (release * RATE));
        float g = 1.0f - depth * amount;
        buffer.left[i] *= g;
        buffer.right[i] *= g;
    }
}

} // namespace synth
