#include "WebHost.h"

#include "BandReader.h"
#include "WebAudioOut.h"
#include "WebPage.h"

#include <emscripten.h>

#include <cstring>

namespace {

// Frames drawn back to back let the browser show one at least this often.
const double YIELD_EVERY_MS = 50.0;
// How often a paused demo looks whether it may go on.
const unsigned int PAUSED_POLL_MS = 20;

} // namespace

WebHost::WebHost(WebAudioOut& audio, const BandReader* bands)
    : audio(audio)
    , bandReader(bands)
    , heardMs(-1)
    , chunkMs(-1)
    , lastYieldMs(emscripten_get_now())
{
}

void WebHost::quitEvent(SDL_Event& event)
{
    std::memset(&event, 0, sizeof event);
    event.type = SDL_QUIT;
}

bool WebHost::waitEvent(SDL_Event& event)
{
    audio.topUp();
    if (web_failed()) {
        quitEvent(event);
        return true;
    }
    const bool got = WindowHost::waitEvent(event);
    lastYieldMs = emscripten_get_now();
    return got;
}

bool WebHost::pollEvent(SDL_Event& event)
{
    for (;;) {
        if (web_failed()) {
            quitEvent(event);
            return true;
        }
        if (WindowHost::pollEvent(event))
            return true;
        // While the page pauses the demo, no frame is drawn, not even one that
        // was due before (the start pause's backlog); keys still come.
        if (!web_paused())
            break;
        emscripten_sleep(PAUSED_POLL_MS);
        lastYieldMs = emscripten_get_now();
    }
    // No more events: a frame is drawn next, with the levels of the chunk
    // being heard. (The sound is topped up before each wait, after the frame
    // before: mixing here would only delay the frame.)
    audio.runHeardEffects(&heardMs, &chunkMs);
    return false;
}

void WebHost::showFrame()
{
    WindowHost::showFrame();
    float bands[4] = { 0, 0, 0, 0 };
    if (bandReader)
        bandReader->bands(bands);
    web_frameShown(bands[0], bands[1], bands[2], bands[3], heardMs, chunkMs);
    if (emscripten_get_now() - lastYieldMs >= YIELD_EVERY_MS) {
        emscripten_sleep(0);
        lastYieldMs = emscripten_get_now();
    }
}
