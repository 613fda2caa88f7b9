/* Preloaded into the demo by the whole-process tests that act at chosen moments
 * of a run. The demo itself is not changed and reads no options: this library
 * wraps calls that the demo makes into its libraries, and takes its settings
 * from the environment.
 *
 * Notes, one line each on standard error (written at once, unbuffered):
 *   "demo-test: frame timer started"  the frame timer is set; the start pause begins
 *   "demo-test: music started"        the music plays; the part begins
 *   "demo-test: frame N shown"        the frame DEMO_TEST_NOTE_FRAME=N has been shown
 *   "demo-test: SDL_Quit"             the run is over: the exit handler quits SDL
 *
 * Moving the wall clock (gettimeofday, which the demo's clock reads):
 *   DEMO_TEST_PAUSE_STEP=S  at the first wait for an event after the frame
 *                           timer started, the clock steps S seconds on: with
 *                           S = 5 the start pause ends at its first frame event;
 *   DEMO_TEST_PART_TIME=T   once frame N has been shown, the clock steps on to
 *                           T seconds after the music's start, so that the part
 *                           reaches its last second without a two-minute wait.
 * The clock only ever steps forward. SDL 1.2 reads gettimeofday for its ticks
 * too: its timers fire once at a step and then keep their pace; its delays end
 * early once. sdl12-compat's ticks come from a monotonic clock and do not see
 * the steps. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Event SDL_Event;
typedef struct Mix_Chunk Mix_Chunk;
typedef unsigned int Uint32;
typedef Uint32 (*SDL_NewTimerCallback)(Uint32 interval, void* param);

/* Microseconds added to the real time; read by every thread, written by the
 * main thread. */
static long long offsetMicros;
/* Main thread only. */
static int timerStarted;
static int pauseStepped;
static long long musicStartMicros = -1;
static long framesShown;

static long long realMicros(void)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

static long long nowMicros(void) { return realMicros() + __atomic_load_n(&offsetMicros, __ATOMIC_ACQUIRE); }

static void stepTo(long long target)
{
    long long step = target - nowMicros();
    if (step > 0)
        __atomic_add_fetch(&offsetMicros, step, __ATOMIC_RELEASE);
}

static double setting(const char* name)
{
    const char* value = getenv(name);
    return value && value[0] ? atof(value) : 0.0;
}

static void note(const char* text)
{
    char line[96];
    int length = snprintf(line, sizeof line, "demo-test: %s\n", text);
    if (length > 0 && write(2, line, (size_t)length) < 0)
        return;
}

static void* next(const char* name) { return dlsym(RTLD_NEXT, name); }

int gettimeofday(struct timeval* tv, void* tz)
{
    long long now = nowMicros();
    (void)tz;
    tv->tv_sec = (time_t)(now / 1000000);
    tv->tv_usec = (suseconds_t)(now % 1000000);
    return 0;
}

void* SDL_AddTimer(Uint32 interval, SDL_NewTimerCallback callback, void* param)
{
    void* (*real)(Uint32, SDL_NewTimerCallback, void*) = next("SDL_AddTimer");
    void* id = real ? real(interval, callback, param) : NULL;
    if (!timerStarted) {
        timerStarted = 1;
        note("frame timer started");
    }
    return id;
}

int SDL_WaitEvent(SDL_Event* event)
{
    int (*real)(SDL_Event*) = next("SDL_WaitEvent");
    if (timerStarted && !pauseStepped) {
        pauseStepped = 1;
        double step = setting("DEMO_TEST_PAUSE_STEP");
        if (step > 0)
            stepTo(nowMicros() + (long long)(step * 1e6));
    }
    return real ? real(event) : 0;
}

int Mix_PlayChannelTimed(int channel, Mix_Chunk* chunk, int loops, int ticks)
{
    int (*real)(int, Mix_Chunk*, int, int) = next("Mix_PlayChannelTimed");
    int played = real ? real(channel, chunk, loops, ticks) : -1;
    if (musicStartMicros < 0) {
        musicStartMicros = nowMicros();
        note("music started");
    }
    return played;
}

void SDL_GL_SwapBuffers(void)
{
    void (*real)(void) = next("SDL_GL_SwapBuffers");
    if (real)
        real();
    ++framesShown;
    if (framesShown != (long)setting("DEMO_TEST_NOTE_FRAME"))
        return;
    double partTime = setting("DEMO_TEST_PART_TIME");
    if (partTime > 0 && musicStartMicros >= 0)
        stepTo(musicStartMicros + (long long)(partTime * 1e6));
    char text[64];
    snprintf(text, sizeof text, "frame %ld shown", framesShown);
    note(text);
}

void SDL_Quit(void)
{
    void (*real)(void) = next("SDL_Quit");
    note("SDL_Quit");
    if (real)
        real();
}
