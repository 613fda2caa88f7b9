#pragma once
// StillSink: the frame sink of the page's still mode. The capture's host reads
// every frame back into it; the page needs none of them, since the frame the
// still mode stops at stays in the canvas, where the page's tests read it. So
// the sink takes the frames and the audio and keeps nothing.
//
// Owns: the buffer the host reads into. Main thread.

#include "FrameSink.h"

#include <vector>

class StillSink : public FrameSink {
public:
    StillSink();

    unsigned char* frameBuffer() override;
    void handFrame(const Sint16* audio, int sampleFrames) override;

private:
    std::vector<unsigned char> pixels;
};
