// SDL 1.2's event queue and timers for the browser. SDL runs its timers on a
// thread of their own; here they run on the page's thread whenever the
// program looks for events, and a waiting program sleeps (ASYNCIFY) until the
// next timer is due, so that the browser runs meanwhile. Timers count on the
// demo's clock (web_now), which stands still while the page pauses the demo.
// A timer fires again after the interval its callback returns, as in SDL (0
// ends it), and like SDL 1.2 it rounds intervals up to its 10 ms resolution. The keys the
// page passes on (WebPage.h) arrive as key-down events.

#include "WebPage.h"

#include <SDL.h>
#include <emscripten.h>

#include <cstring>

namespace {

// SDL 1.2's queue depth: pushes beyond it are refused.
const int QUEUE_SIZE = 127;
const int MAX_TIMERS = 8;
// SDL 1.2's timer resolution: intervals are rounded up to a multiple of it.
const Uint32 TIMER_RESOLUTION_MS = 10;
// How long a wait sleeps at most before it looks at the page's keys again,
// when no timer is due sooner. A running demo's frame timer wakes it every
// 40 ms, once: a shorter bound would wake it twice a frame, and each wake of
// an ASYNCIFY sleep costs a rewind of the stack and a browser timer that may
// come late.
const double KEY_POLL_MS = 100.0;

struct EventQueue {
    SDL_Event events[QUEUE_SIZE];
    int head;
    int count;
};
EventQueue g_queue = {};

struct Timer {
    bool used;
    int id;
    Uint32 interval;
    double dueMs;
    SDL_NewTimerCallback callback;
    void* param;
};
Timer g_timers[MAX_TIMERS] = {};
int g_nextTimerId = 1;

bool push(const SDL_Event& event)
{
    if (g_queue.count == QUEUE_SIZE)
        return false;
    g_queue.events[(g_queue.head + g_queue.count) % QUEUE_SIZE] = event;
    ++g_queue.count;
    return true;
}

Uint32 roundToResolution(Uint32 ms)
{
    return (ms + TIMER_RESOLUTION_MS - 1) / TIMER_RESOLUTION_MS * TIMER_RESOLUTION_MS;
}

// Runs the timers that are due and takes the page's keys into the queue.
void pump()
{
    const double now = web_now();
    for (Timer& timer : g_timers) {
        if (!timer.used || now < timer.dueMs)
            continue;
        const Uint32 next = timer.callback(timer.interval, timer.param);
        if (next == 0) {
            timer.used = false;
            continue;
        }
        timer.interval = roundToResolution(next);
        // As SDL's timer thread does: the next tick counts from this one, so a
        // late tick does not bring a burst of others after it. (Ticks that a
        // stall of the page held up are not made up for: in the browser every
        // frame waits for SwiftShader or the GPU, and frames drawn back to back
        // to catch up would only fall further behind.)
        timer.dueMs = (now - timer.dueMs < timer.interval ? timer.dueMs : now) + timer.interval;
    }
    for (int key = web_takeKey(); key != 0; key = web_takeKey()) {
        SDL_Event event;
        std::memset(&event, 0, sizeof event);
        event.type = SDL_KEYDOWN;
        event.key.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = static_cast<SDLKey>(key);
        push(event);
    }
}

// Milliseconds until the next timer is due (at most KEY_POLL_MS).
double msToNextTimer()
{
    const double now = web_now();
    double wait = KEY_POLL_MS;
    for (const Timer& timer : g_timers) {
        if (timer.used && timer.dueMs - now < wait)
            wait = timer.dueMs - now;
    }
    return wait < 0 ? 0 : wait;
}

} // namespace

int SDL_PushEvent(SDL_Event* event) { return push(*event) ? 0 : -1; }

int SDL_PollEvent(SDL_Event* event)
{
    pump();
    if (g_queue.count == 0)
        return 0;
    if (event) {
        *event = g_queue.events[g_queue.head];
        g_queue.head = (g_queue.head + 1) % QUEUE_SIZE;
        --g_queue.count;
    }
    return 1;
}

int SDL_WaitEvent(SDL_Event* event)
{
    while (!SDL_PollEvent(event))
        emscripten_sleep(static_cast<unsigned int>(msToNextTimer() + 0.999));
    return 1;
}

void SDL_PumpEvents() { pump(); }

SDL_TimerID SDL_AddTimer(Uint32 interval, SDL_NewTimerCallback callback, void* param)
{
    for (Timer& timer : g_timers) {
        if (timer.used)
            continue;
        timer.used = true;
        timer.id = g_nextTimerId++;
        // As SDL 1.2: the demo's 33 ms become 40.
        timer.interval = roundToResolution(interval);
        timer.dueMs = web_now() + timer.interval;
        timer.callback = callback;
        timer.param = param;
        return reinterpret_cast<SDL_TimerID>(static_cast<intptr_t>(timer.id));
    }
    SDL_SetError("Too many timers");
    return NULL;
}

SDL_bool SDL_RemoveTimer(SDL_TimerID id)
{
    for (Timer& timer : g_timers) {
        if (timer.used && reinterpret_cast<SDL_TimerID>(static_cast<intptr_t>(timer.id)) == id) {
            timer.used = false;
            return SDL_TRUE;
        }
    }
    return SDL_FALSE;
}
