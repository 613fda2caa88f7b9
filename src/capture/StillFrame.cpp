#include "StillFrame.h"

#include "Screen.h"

#include <cerrno>
#include <cstring>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

StillFrame::StillFrame()
    : pixels(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT * 4)
    , handed(0)
{
}

unsigned char* StillFrame::frameBuffer() { return pixels.data(); }

void StillFrame::handFrame(const Sint16* audio, int sampleFrames)
{
    (void)audio;
    (void)sampleFrames;
    ++handed;
}

bool StillFrame::write(const std::string& path, std::string* error) const
{
    // BGRA, bottom row first, to RGB, top row first.
    std::vector<unsigned char> rgb(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT * 3);
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        const unsigned char* source = &pixels[static_cast<size_t>(SCREEN_HEIGHT - 1 - y) * SCREEN_WIDTH * 4];
        unsigned char* target = &rgb[static_cast<size_t>(y) * SCREEN_WIDTH * 3];
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            target[3 * x] = source[4 * x + 2];
            target[3 * x + 1] = source[4 * x + 1];
            target[3 * x + 2] = source[4 * x];
        }
    }
    errno = 0;
    if (!stbi_write_png(path.c_str(), SCREEN_WIDTH, SCREEN_HEIGHT, 3, rgb.data(), SCREEN_WIDTH * 3)) {
        *error = "Unable to write " + path + ": " + (errno ? std::strerror(errno) : "PNG encoding failed");
        return false;
    }
    return true;
}
