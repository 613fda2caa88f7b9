#pragma once
// StillFrame: the capture's frame sink for one picture (capture --at): it
// keeps the frame handed over last, drops the audio, and writes that frame as
// a PNG file (FFmpeg's PNG encoder).
//
// Owns: one frame buffer. Render thread only.

#include "FrameSink.h"

#include <string>
#include <vector>

class StillFrame : public FrameSink {
public:
    StillFrame();

    unsigned char* frameBuffer() override;
    void handFrame(const Sint16* audio, int sampleFrames) override;

    // Frames handed over so far.
    unsigned long long framesHanded() const { return handed; }

    // Writes the frame handed over last to `path` as an 8-bit RGB PNG of
    // SCREEN_WIDTH x SCREEN_HEIGHT pixels. False with the reason in *error.
    bool write(const std::string& path, std::string* error) const;

private:
    std::vector<unsigned char> pixels;
    unsigned long long handed;
};
