#include "GAnim.h"

#include "Clock.h"

GAnim::GAnim(const GRectangle2D& rect)
    : GImage(rect)
    , frameCount(0)
    , frameTime(0.0f)
    , columns(0)
    , frame(0)
    , clockStart { 0, 0 }
    , clockStarted(false)
    , elapsed(0.0f)
    , lastTime(0)
    , frameWidth(0.0f)
    , frameHeight(0.0f)
{
}

GAnim::~GAnim() { }

void GAnim::setFrames(unsigned int count, float seconds)
{
    // Without a sheet, or with a sheet or quad that holds no whole tile, there
    // is nothing to step through: the object stays a plain image.
    frameCount = 0;
    frameTime = seconds;
    if (!hasTexture || !surface || surface->w <= 0 || surface->h <= 0)
        return;
    const float tileWidth = vertices().width;
    const float sheetWidth = static_cast<float>(surface->w);
    const float sheetHeight = static_cast<float>(surface->h);
    if (!(tileWidth > 0.0f))
        return;
    const float across = sheetWidth / tileWidth;
    // Also refuses counts beyond what an unsigned int holds (a quad far
    // narrower than one pixel).
    if (!(across >= 1.0f && across < 4294967296.0f))
        return;

    frameCount = count;
    columns = static_cast<unsigned int>(across);
    frameWidth = tileWidth / sheetWidth;
    frameHeight = vertices().height / sheetHeight;
    frame = 0;
    setFrame(0);
}

void GAnim::setFrame(unsigned int n)
{
    if (frameCount == 0)
        return;
    frame = n % frameCount;
    const unsigned int column = frame % columns;
    const unsigned int row = frame / columns;
    const GVector2D origin(static_cast<float>(column) * frameWidth, static_cast<float>(row) * frameHeight);
    setTexVertices(GRectangle2D(origin, frameWidth, frameHeight));
}

void GAnim::update()
{
    if (frameCount == 0)
        return;
    if (!clockStarted) {
        clockStarted = true;
        currentTime(&clockStart);
        lastTime = 0;
        elapsed = 0.0f;
    } else {
        struct timeval now;
        currentTime(&now);
        const unsigned int t = elapsedMicros(clockStart, now);
        // Unsigned: the step stays right when the reading wraps at 2^32.
        elapsed += static_cast<float>(t - lastTime) / 1000000.0f;
        lastTime = t;
    }
    if (elapsed > frameTime) {
        ++frame;
        elapsed = 0.0f;
        setFrame(frame);
    }
}
