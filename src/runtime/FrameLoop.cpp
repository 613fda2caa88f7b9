/*
 * Runs the start pause and the frame loop over a FrameHost. take() turns each event into a quit or
 * one more due frame, up to a cap, and drawFrame() draws a frame and passes control from part to
 * part. The pause and the loop share the counter: frames that fall due during the pause are handed
 * to runFrameLoop and drawn first.
 */
#include "FrameLoop.h"

#include "Check.h"
#include "Clock.h"

#include <GL/gl.h>

namespace {

// Draws one frame of parts[*current]. When that part is over, it ends and the
// next one begins; false when it was the last (its final frame is not shown).
bool drawFrame(std::vector<CPart*>& parts, size_t* current)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    CPart* part = parts[*current];
    if (part->update())
        return true;
    part->end();
    ++*current;
    // Past the last part, *current equals parts.size() and no part gets begin(); the loop then
    // returns PartsOver without showing the frame.
    if (*current == parts.size())
        return false;
    parts[*current]->begin();
    return true;
}

// Counts a frame event into `due`; true for a quit.
bool take(const SDL_Event& event, unsigned int* due)
{
    if (isQuitEvent(event))
        return true;
    // Once 127 frames are due, more frame events are dropped: a stall of 200 timer ticks leaves
    // 127 to draw back to back.
    if (isFrameEvent(event) && *due < MAX_DUE_FRAMES)
        ++*due;
    return false;
}

} // namespace

bool isQuitEvent(const SDL_Event& event)
{
    return event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE);
}

bool isFrameEvent(const SDL_Event& event) { return event.type == SDL_USEREVENT; }

bool runStartPause(FrameHost& host, unsigned int pauseMicros, unsigned int* dueFrames)
{
    struct timeval start;
    currentTime(&start);
    for (;;) {
        struct timeval now;
        currentTime(&now);
        if (elapsedMicros(start, now) >= pauseMicros)
            return true;
        SDL_Event event;
        // A failed wait skips take() and goes back to checking the clock.
        if (host.waitEvent(event) && take(event, dueFrames))
            return false;
    }
}

LoopEnd runFrameLoop(std::vector<CPart*>& parts, FrameHost& host, unsigned int dueFrames)
{
    DEMO_CHECK(!parts.empty(), "runFrameLoop needs at least one part; build the part list first");
    size_t current = 0;
    // Caps the backlog from the pause: 300 due becomes 127.
    unsigned int due = dueFrames < MAX_DUE_FRAMES ? dueFrames : MAX_DUE_FRAMES;
    for (;;) {
        SDL_Event event;
        // Blocks only when nothing is due, so a backlog is drawn without waiting.
        if (due == 0) {
            if (!host.waitEvent(event))
                continue;
            if (take(event, &due))
                return LoopEnd::Quit;
        }
        // Drains every waiting event before drawing, so a queued quit ends the loop before the
        // next frame.
        while (host.pollEvent(event)) {
            if (take(event, &due))
                return LoopEnd::Quit;
        }
        // The waited event was not a frame event, such as a key press, so wait again.
        if (due == 0)
            continue;
        --due;
        if (!drawFrame(parts, &current))
            return LoopEnd::PartsOver;
        host.showFrame();
    }
}
