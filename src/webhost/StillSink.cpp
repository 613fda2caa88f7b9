#include "StillSink.h"

#include "Screen.h"

#include <GL/gl.h>
#include <emscripten.h>

namespace {

// The browser runs at least this often while the frames are drawn.
const double YIELD_EVERY_MS = 100.0;

} // namespace

StillSink::StillSink(unsigned long long frameLimit)
    : pixels(4)
    , frameLimit(frameLimit)
    , frames(0)
    , lastYieldMs(emscripten_get_now())
{
}

unsigned char* StillSink::frameBuffer()
{
    // Counted, `frames` is the number of the video frame drawn next; it is
    // drawn whole only if it is the last.
    ++frames;
    if (frames + 1 < frameLimit) {
        glScissor(0, 0, 0, 0);
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
        glScissor(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    }
    if (emscripten_get_now() - lastYieldMs >= YIELD_EVERY_MS) {
        emscripten_sleep(0);
        lastYieldMs = emscripten_get_now();
    }
    return pixels.data();
}

void StillSink::handFrame(const Sint16* audio, int sampleFrames)
{
    (void)audio;
    (void)sampleFrames;
}
