#pragma once
// The mixer's post-mix effects, run on the audio being heard.
//
// In the browser the program mixes the music well ahead of what the speakers
// play (WebAudioOut), so an effect run as the mixer mixes would describe sound
// that is heard only later. While deferral is on, the post-mix effects that
// the demo registers (Mix_RegisterEffect on MIX_CHANNEL_POST) are kept here
// instead of in the mixer, and the live host runs them on the chunk that is
// being heard, just before each frame. While it is off (the still modes, which
// pull the mixer as the capture does), registration goes to the mixer itself.
//
// The web program is linked with --wrap for Mix_RegisterEffect and
// Mix_UnregisterEffect, so the demo's calls reach this file's wrappers.
//
// Main thread (the page's only one).

namespace deferredpostmix {

// Turns deferral on or off for the registrations that follow.
void setDeferred(bool on);
// Runs the deferred effects on `len` bytes of mixed audio, as the mixer would.
void run(void* stream, int len);

} // namespace deferredpostmix
