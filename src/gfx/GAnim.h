#pragma once
// GAnim: a sprite-sheet animation. A GImage whose texture holds every frame as
// an equal tile of exactly the quad's own size (in sheet pixels), in rows from
// the top left, left to right, then downward; it shows one tile at a time by
// moving its texture rectangle. Its own clock (the wall clock of Clock.h, in
// whole milliseconds like the part clock) steps to the next frame whenever
// more than frameTime seconds have passed since the last step, at most one
// step per update(), and starts again at frame 0 after the last frame.
//
// Until setFrames() succeeds it is a plain GImage showing the whole sheet, and
// update() and setFrame() do nothing. setFrames() leaves it so (unanimated)
// when there is no sheet, the sheet is narrower than one frame or the quad has
// no width.
//
// Owns what GImage owns. Main thread only; setFrames(), setFrame() and update()
// need no GL context, draw() does.

#include "GImage.h"

#include <sys/time.h>

class GAnim : public GImage {
public:
    // A GImage over `rect` showing the whole texture; no animation set up.
    explicit GAnim(const GRectangle2D& rect);
    ~GAnim() override;

    // Sets up `count` frames of `seconds` each from the sheet given with
    // addTexture before, and shows frame 0. The clock is left as it is.
    void setFrames(unsigned int count, float seconds);
    // Shows frame n modulo the frame count.
    void setFrame(unsigned int n);
    // Advances the clock and steps the frame when due; call once per displayed
    // frame, before draw(). The first call only starts the clock.
    void update();

protected:
    unsigned int frameCount;
    float frameTime;
    unsigned int columns;
    unsigned int frame;
    struct timeval clockStart;
    bool clockStarted;
    float elapsed;
    unsigned int lastTime;
    float frameWidth;
    float frameHeight;
};
