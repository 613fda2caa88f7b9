#pragma once
// The program's side of the page (page/demo-page.js): the functions the page
// gives the program, implemented in JavaScript (WebPage.js, linked as an
// emscripten library). The page reads the query, holds the start gesture, the
// keys, the audio context and the statistics the tests read.
//
// Main thread (the page's).

extern "C" {

// Makes the canvas's WebGL context current for the GL emulation. 0 when the
// browser has none.
int web_createGLContext(int width, int height);

// document.body.dataset.state: "waiting", "running", "ended", "still".
void web_setState(const char* state);
// A failure: state "error", `line` in the page's message and on the console.
void web_fail(const char* line);
// A failure the page saw in the program's output (a missing picture): non-zero
// once the page shows one.
int web_failed();

// Non-zero once the user has started the demo (click, Enter, Space, or the
// autostart flag).
int web_startRequested();
// The next key pressed on the page that the program is to see, as an SDL key
// symbol, or 0 when none is waiting.
int web_takeKey();

// One frame drawn: the four band levels its sprites used, the music time
// being heard when it was drawn and the start of the chunk the levels came
// from (milliseconds; negative before the music is heard).
void web_frameShown(double b0, double b1, double b2, double b3, double heardMs, double chunkMs);
// The frames that the start pause left due: drawn back to back as the music
// starts, before the frames come at the timer's pace.
void web_backlog(int frames);
// The band levels of a run of chunks: `count` sets of four, for window.demoBands.
void web_setBands(const float* levels, int count);

// The demo's clock in milliseconds: the page's monotonic clock, stopped while
// the demo is paused (the page hidden, its sound suspended). The live demo's
// clock and its timers read it, so that a paused demo stands still as a whole.
double web_now();
// Non-zero while the page pauses the demo.
int web_paused();

// The page's audio context, made by the start gesture: schedules the music's
// first sample a little ahead of now. 0 when there is none.
int web_audioStart(int rate);
// Schedules `frames` frames of signed 16-bit stereo, the music's frames from
// `firstFrame` on, to play at their place after the start.
void web_audioQueue(const short* samples, int frames, double firstFrame);
// The music frame being heard now (output latency included); negative before
// the first one.
double web_audioHeardFrame();
}
