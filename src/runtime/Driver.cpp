#include "Driver.h"

#include "Clock.h"
#include "Projection.h"

#include <GL/gl.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <unistd.h>

#include <cstdio>

struct timeval g_tb;

namespace {

const char* const MUSIC_FILE = "data/zelkar14.ogg";
const int SCREEN_WIDTH = 1024;
const int SCREEN_HEIGHT = 768;
const int SCREEN_BPP = 32;
const int AUDIO_RATE = 48000;
const int AUDIO_CHANNELS = 2;
const int AUDIO_CHUNK_FRAMES = 1024;
// The music plays on mixer channel 0, the only channel the demo uses.
const int MIXER_CHANNELS = 1;
const int MUSIC_CHANNEL = 0;
const Uint32 FRAME_PERIOD_MS = 33;
const unsigned int START_PAUSE_SECONDS = 5;

}  // namespace

unsigned int getDiff()
{
    struct timeval now;
    currentTime(&now);
    return elapsedMicros(g_tb, now);
}

Uint32 timerCallback(Uint32 interval, void* param)
{
    (void)param;
    SDL_Event event;
    event.type = SDL_USEREVENT;
    event.user.type = SDL_USEREVENT;
    event.user.code = 0;
    event.user.data1 = NULL;
    event.user.data2 = NULL;
    // A full queue drops the event: a frame that cannot be queued is skipped.
    SDL_PushEvent(&event);
    return interval;
}

void onExit()
{
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    TTF_Quit();
    SDL_Quit();
}

void runFrameLoop(std::vector<CPart*>& parts)
{
    size_t current = 0;
    bool done = false;
    // The wait comes before the test of `done`: once the loop is to end, it ends
    // with the next event (at the latest the next timer tick), unhandled.
    for (;;) {
        SDL_Event event;
        if (SDL_WaitEvent(&event) == 0)
            continue;
        if (done)
            break;
        switch (event.type) {
        case SDL_QUIT:
            done = true;
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_ESCAPE)
                done = true;
            break;
        case SDL_USEREVENT:
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glLoadIdentity();
            if (!parts[current]->update()) {
                parts[current]->end();
                ++current;
                if (current == parts.size()) {
                    // The last part's final frame is not shown.
                    done = true;
                    break;
                }
                parts[current]->begin();
            }
            SDL_GL_SwapBuffers();
            break;
        default:
            break;
        }
    }
}

void releaseParts(std::vector<CPart*>& parts)
{
    for (CPart* part : parts) {
        part->deinit();
        delete part;
    }
    parts.clear();
}

int runDemo(PartFactory makeParts)
{
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO) < 0) {
        printf("Unable to init SDL: %s\n", SDL_GetError());
        return 1;
    }
    atexit(onExit);

    if (TTF_Init() != 0) {
        printf("Failed to init TTF: %s\n", SDL_GetError());
        return 1;
    }
    if (Mix_OpenAudio(AUDIO_RATE, AUDIO_S16LSB, AUDIO_CHANNELS, AUDIO_CHUNK_FRAMES) < 0) {
        printf("Mix_OpenAudio error: %s\n", SDL_GetError());
        return 1;
    }
    if (Mix_AllocateChannels(MIXER_CHANNELS) != MIXER_CHANNELS) {
        puts("Can't allocate 5 channels");
        return 1;
    }
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0) {
        printf("Mix_QuerySpec error: %s\n", SDL_GetError());
        return 1;
    }

    // The loader closes the file stream itself; a missing file gives a null stream,
    // which the loader refuses.
    Mix_Chunk* music = Mix_LoadWAV_RW(SDL_RWFromFile(MUSIC_FILE, "rb"), 1);
    if (!music) {
        puts("Unable to load music");
        return 1;
    }

    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_EnableKeyRepeat(500, 30);
    SDL_Surface* screen = SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BPP,
                                           SDL_HWSURFACE | SDL_OPENGL | SDL_ASYNCBLIT | SDL_DOUBLEBUF);
    if (!screen) {
        printf("Unable to set 1024x768 video: %s\n", SDL_GetError());
        Mix_FreeChunk(music);
        return 1;
    }

    setPerspectiveProjection(screen->w, screen->h);

    std::vector<CPart*> parts = makeParts(screen);
    for (CPart* part : parts) {
        if (!part->init()) {
            puts("Unable to init parts");
            // Nothing is registered with the mixer before begin(), so the parts
            // and the music can be released here.
            releaseParts(parts);
            Mix_FreeChunk(music);
            return 1;
        }
    }

    SDL_TimerID frameTimer = SDL_AddTimer(FRAME_PERIOD_MS, timerCallback, NULL);

    // The frame events of the pause pile up in the queue and are drawn back to
    // back afterwards.
    sleep(START_PAUSE_SECONDS);

    Mix_PlayChannelTimed(MUSIC_CHANNEL, music, 0, -1);
    currentTime(&g_tb);
    parts[0]->begin();

    runFrameLoop(parts);

    releaseParts(parts);
    SDL_RemoveTimer(frameTimer);
    Mix_HaltChannel(MUSIC_CHANNEL);
    Mix_FreeChunk(music);
    puts("Exited cleanly");
    return 0;
}
