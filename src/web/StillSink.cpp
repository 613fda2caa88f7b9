/*
 * Gives the capture host a screen-sized buffer, four bytes per pixel, and ignores every frame and
 * audio block handed to it.
 */
#include "StillSink.h"

#include "Screen.h"

StillSink::StillSink()
    : pixels(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT * 4)
{
}

unsigned char* StillSink::frameBuffer() { return pixels.data(); }

void StillSink::handFrame(const Sint16* audio, int sampleFrames)
{
    (void)audio;
    (void)sampleFrames;
}
