#include "Driver.h"

#include "Clock.h"
#include "DemoGL.h"
#include "DisplayLoss.h"
#include "FrameLoop.h"
#include "OggStream.h"
#include "WindowHost.h"

#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>

struct timeval g_tb;

namespace {

const char* const MUSIC_FILE = "data/zelkar14.ogg";
// The music plays on mixer channel 0, the only channel the demo uses.
const int MIXER_CHANNELS = 1;
const int MUSIC_CHANNEL = 0;
const Uint32 FRAME_PERIOD_MS = 33;

// True when SDL has a display to open the window on, or the user has chosen a
// video driver. Without either, SDL 1.2 falls back to a text-mode driver that
// takes the terminal over (alternate screen, escape sequences) before it fails
// to open an OpenGL window.
bool displayAvailable()
{
    const char* names[] = { "SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY" };
    for (const char* name : names) {
        const char* value = getenv(name);
        if (value && value[0] != '\0')
            return true;
    }
    return false;
}

} // namespace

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

void releaseParts(std::vector<CPart*>& parts)
{
    for (CPart* part : parts) {
        part->deinit();
        delete part;
    }
    parts.clear();
}

bool openMixer(std::string* error)
{
    if (Mix_OpenAudio(AUDIO_RATE, AUDIO_S16LSB, AUDIO_CHANNELS, AUDIO_CHUNK_FRAMES) < 0) {
        *error = std::string("Mix_OpenAudio error: ") + SDL_GetError();
        return false;
    }
    if (Mix_AllocateChannels(MIXER_CHANNELS) != MIXER_CHANNELS) {
        *error = "Can't allocate 5 channels";
        return false;
    }
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0) {
        *error = std::string("Mix_QuerySpec error: ") + SDL_GetError();
        return false;
    }
    return true;
}

Mix_Chunk* loadMusic(std::string* error)
{
    // The loader closes the file stream itself; a missing file gives a null stream,
    // which the loader refuses.
    Mix_Chunk* music = Mix_LoadWAV_RW(SDL_RWFromFile(MUSIC_FILE, "rb"), 1);
    if (!music) {
        *error = "Unable to load music";
        return NULL;
    }
    // A cut file decodes as far as it goes, without an error: say so, and play
    // what there is.
    if (!oggStreamEnds(MUSIC_FILE)) {
        const double bytesPerSecond = static_cast<double>(AUDIO_RATE) * AUDIO_CHANNELS * sizeof(Sint16);
        printf("Music %s is cut short (its Ogg stream has no end page): playing its first %.1f s\n",
            MUSIC_FILE, music->alen / bytesPerSecond);
        fflush(stdout);
    }
    return music;
}

void startMusic(Mix_Chunk* music)
{
    Mix_PlayChannelTimed(MUSIC_CHANNEL, music, 0, -1);
    currentTime(&g_tb);
}

void stopMusic(Mix_Chunk* music)
{
    Mix_HaltChannel(MUSIC_CHANNEL);
    Mix_FreeChunk(music);
}

int runDemo(PartFactory makeParts)
{
    if (!displayAvailable()) {
        puts("Unable to init SDL: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
        return 1;
    }
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO) < 0) {
        printf("Unable to init SDL: %s\n", SDL_GetError());
        return 1;
    }
    atexit(onExit);

    if (TTF_Init() != 0) {
        printf("Failed to init TTF: %s\n", SDL_GetError());
        return 1;
    }
    std::string error;
    if (!openMixer(&error)) {
        puts(error.c_str());
        return 1;
    }
    Mix_Chunk* music = loadMusic(&error);
    if (!music) {
        puts(error.c_str());
        return 1;
    }

    SDL_EnableKeyRepeat(500, 30);
    SDL_Surface* screen = openDemoWindow();
    if (!screen) {
        printf("Unable to set 1024x768 video: %s\n", SDL_GetError());
        stopMusic(music);
        return 1;
    }
    endOnDisplayLoss();

    std::vector<CPart*> parts = makeParts(screen);
    for (CPart* part : parts) {
        if (!part->init()) {
            puts("Unable to init parts");
            // Nothing is registered with the mixer before begin(), so the parts
            // and the music can be released here.
            releaseParts(parts);
            stopMusic(music);
            return 1;
        }
    }

    SDL_TimerID frameTimer = SDL_AddTimer(FRAME_PERIOD_MS, timerCallback, NULL);

    // The frame events of the pause pile up and are drawn back to back once
    // the music has started; a quit during the pause ends the demo at once.
    WindowHost host;
    unsigned int dueFrames = 0;
    if (runStartPause(host, START_PAUSE_MICROS, &dueFrames)) {
        startMusic(music);
        parts[0]->begin();
        runFrameLoop(parts, host, dueFrames);
    }

    releaseParts(parts);
    SDL_RemoveTimer(frameTimer);
    stopMusic(music);
    puts("Exited cleanly");
    return 0;
}
