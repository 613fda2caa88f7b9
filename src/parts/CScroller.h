#pragma once
// CScroller: the demo's scroller part. Over a full-screen background picture it
// scrolls the scroller text as tenfold-magnified words (a grey shadow pass, then a
// white face pass) from right to left along y = 350, plays a six-frame animation
// in the middle of the screen from 14.091 s on, and pulses two mirrored groups of
// sprites in the upper corners with four spectrum bands of the music. The part
// ends 132.468 s after begin().
//
// Owns: the background, the animation, every word quad (each owns the surface of
// its rendered word), the ten sprites (made by init(), deleted by deinit()), and
// the spectrum analyser and sample buffer of the music response (made by init(),
// deleted by the destructor).
//
// Threads: everything runs on the main thread with the window's GL context
// current, except CalcVlm_0, which SDL_mixer runs on its audio thread as a
// post-mix effect between begin() and end(). The two threads meet only in the
// band levels and the atomic `ready` flag; nothing is locked. The effect is
// removed by end(), and also by deinit() and the destructor when the part is
// released without end() (the user quit while it was current), so the audio
// thread never reaches a released part.

#include "CPart.h"
#include "FHT.h"
#include "GAnim.h"
#include "GDrawState.h"
#include "GImage.h"
#include "Geometry.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <atomic>
#include <string>
#include <vector>

class CScroller : public CPart {
public:
    // The scroller text: UTF-8, words separated by single spaces.
    static const char TEXT[];

    // Timeline and motion, in microseconds of part time and pixels.
    // The animation shows from part time 14.091 s on.
    static constexpr unsigned int ANIM_START_AFTER = 14090999u;
    // update() goes on while the part time is at most this.
    static constexpr unsigned int PART_LENGTH = 132468000u;
    static constexpr float SCROLL_STEP = 20.0f;
    static constexpr float SCROLL_LINE = 350.0f;
    static constexpr float GROW_STEP = 0.4f;
    static constexpr float GROW_LIMIT = 20.0f;
    // The four band levels add up to this many pixels.
    static constexpr float BAND_TOTAL = 40.0f;
    // What each band gets when the four magnitudes are all zero (digital
    // silence, which the mixer keeps feeding after the music ends): an equal
    // share of the band total, so the sprites rest at one size, no sprite jumps
    // when the sound stops, and the levels still add up to the band total.
    static constexpr float SILENCE_LEVEL = BAND_TOTAL / 4.0f;

    static constexpr int SAMPLE_COUNT = 1024;
    static constexpr int FHT_EXPONENT = 5;
    static constexpr int BANDS = 4;
    static constexpr int SPRITE_SLOTS = 5;

    // `screen` is the window's surface (owned by SDL). Leaves every pointer null,
    // so deinit() and the destructor are safe before, during and after init().
    explicit CScroller(SDL_Surface* screen);
    // Removes the effect if it is still registered, then deletes the analyser
    // and the sample buffer, then everything deinit() deletes.
    ~CScroller() override;

    // Loads the pictures and the font, lays out both passes of words and the
    // sprites. False if the font cannot be opened or a word cannot be rendered
    // (a word with a visible character that renders without a single glyph
    // pixel, as a cut-short font file gives, counts as not rendered);
    // whatever was made stays owned by the part and deinit()/the destructor
    // release it.
    bool init() override;
    // Pixel projection (origin top left, y down), blending and texturing on,
    // registers the post-mix effect, starts the part clock. Needs a successful
    // init() (checked, like update()'s).
    void begin() override;
    // Removes the post-mix effect and restores the driver's perspective projection.
    void end() override;
    // Draws one frame; false once the part time is past 132.468 s.
    bool update() override;
    // Removes the post-mix effect if registered and deletes every drawable.
    // Safe to call more than once.
    void deinit() override;

    // Appends to `out` the tokens of `text` separated by runs of `delimiters`;
    // yields no empty token. Uses strtok: main thread only.
    void split(std::vector<std::string>& out, const std::string& text, const char* delimiters);

    // The post-mix effect (Mix_EffectFunc_t). Reads `len` bytes of signed 16-bit
    // stereo from `stream`, and, if the last levels have been used, leaves four
    // new band levels in the CScroller `udata` and sets `ready`. Audio thread;
    // allocates nothing and takes no lock.
    static void CalcVlm_0(int chan, void* stream, int len, void* udata);

protected:
    GImage* background;
    GAnim* anim;
    // All shadow quads in text order, then all face quads in text order.
    std::vector<GImage*> words;
    // Slots 0-3 pulse with the bands, slot 4 grows.
    GImage* sprites[SPRITE_SLOTS];
    GRectangle2D spriteRects[SPRITE_SLOTS];
    GImage* mirrorSprites[SPRITE_SLOTS];
    GRectangle2D mirrorRects[SPRITE_SLOTS];
    // Inflate amounts in pixels per side. Entries 0-3 are written by the audio
    // thread while `ready` is false and read by update() while it is true.
    float levels[SPRITE_SLOTS];
    float mirrorLevels[SPRITE_SLOTS];
    float grow;
    FHT* fht;
    float* samples;
    GVector3D scroll;
    // The projection and state that begin() sets up, which every drawable of
    // the part is drawn under.
    GDrawState drawState;
    // Set (release) by the effect as its last step, cleared (release) by the
    // update() that used the levels; both sides test it with acquire loads.
    std::atomic<bool> ready;
    // The post-mix effect is registered (main thread only).
    bool effectRegistered;
    // init() succeeded and deinit() has not run since: begin() and update() may run.
    bool initialised;

    // Renders every word of `list` in `color` and appends one quad per word,
    // starting at (x, y). False (with the font still open) on a failed render,
    // which includes a word with a visible character but no glyph pixel.
    bool layoutPass(TTF_Font* font, const std::vector<std::string>& list, SDL_Color color, float x, float y);

private:
    void removeEffect();
};
