/*
 * Catches the mixer's effect registration through linker wrapping. While deferral is on, post-mix
 * effects are kept in a four-slot table instead of the mixer, and run() calls them in registration
 * order on the buffer it is given. Registrations on other channels, or made while deferral is off,
 * go to the real mixer calls.
 */
#include "DeferredPostMix.h"

#include <SDL_mixer.h>

extern "C" {
int __real_Mix_RegisterEffect(int chan, Mix_EffectFunc_t f, Mix_EffectDone_t d, void* arg);
int __real_Mix_UnregisterEffect(int chan, Mix_EffectFunc_t f);
int __wrap_Mix_RegisterEffect(int chan, Mix_EffectFunc_t f, Mix_EffectDone_t d, void* arg);
int __wrap_Mix_UnregisterEffect(int chan, Mix_EffectFunc_t f);
}

namespace {

const int MAX_EFFECTS = 4;

struct Effect {
    Mix_EffectFunc_t function;
    Mix_EffectDone_t done;
    void* arg;
};

struct Deferred {
    bool on;
    int count;
    Effect effects[MAX_EFFECTS];
};
// Zero-initialised, so deferral starts off with no effects kept.
Deferred g_deferred = {};

} // namespace

namespace deferredpostmix {

void setDeferred(bool on) { g_deferred.on = on; }

void run(void* stream, int len)
{
    for (int i = 0; i < g_deferred.count; ++i)
        g_deferred.effects[i].function(MIX_CHANNEL_POST, stream, len, g_deferred.effects[i].arg);
}

} // namespace deferredpostmix

int __wrap_Mix_RegisterEffect(int chan, Mix_EffectFunc_t f, Mix_EffectDone_t d, void* arg)
{
    // Deferral is checked only when an effect is registered, so an effect stays in whichever place
    // it first went.
    if (!g_deferred.on || chan != MIX_CHANNEL_POST)
        return __real_Mix_RegisterEffect(chan, f, d, arg);
    if (!f) {
        Mix_SetError("NULL effect callback");
        return 0;
    }
    // A fifth registration fails with the mixer's error set, and the same function registered
    // twice takes two slots.
    if (g_deferred.count == MAX_EFFECTS) {
        Mix_SetError("Too many post-mix effects");
        return 0;
    }
    g_deferred.effects[g_deferred.count++] = Effect { f, d, arg };
    return 1;
}

// As the mixer: removes the first registration of `f`, calls its done
// function, and fails when there is none.
int __wrap_Mix_UnregisterEffect(int chan, Mix_EffectFunc_t f)
{
    if (chan == MIX_CHANNEL_POST) {
        for (int i = 0; i < g_deferred.count; ++i) {
            if (g_deferred.effects[i].function != f)
                continue;
            // Copied before the shift overwrites slot i, and the later effects keep their order.
            const Effect removed = g_deferred.effects[i];
            for (int j = i + 1; j < g_deferred.count; ++j)
                g_deferred.effects[j - 1] = g_deferred.effects[j];
            --g_deferred.count;
            if (removed.done)
                removed.done(MIX_CHANNEL_POST, removed.arg);
            return 1;
        }
    }
    // Reached when the channel is not post-mix or f is not in the table, so effects that the mixer
    // holds are removed there.
    return __real_Mix_UnregisterEffect(chan, f);
}
