#include "CScroller.h"
#include "Check.h"
#include "DemoGL.h"

#include <GL/gl.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// A note from the authors, then greetings.
const char CScroller::TEXT[]
    = "Привет всем, кто смотрит наше маленькое демо. Мы программировали его 3 недели "
      "по вечерам на старом ноутбуке, под чай и громкую музыку. Код на OpenGL, "
      "картинки рисовали руками) Спасибо, что досмотрели до этого местечка. Приветы "
      "улетают к Kvadrat Crew, Polar Owls, Nullbytes Labs, Tapehiss, Moonpixels, "
      "Ferrum Sound, Zeroflux и всем, с кем мы сидели на party с 2019 года. До встречи)";

namespace {

const char* const BACKGROUND_FILE = "data/scroller/back.png";
const char* const ANIM_FILE = "data/scroller/anim.png";
const char* const FONT_FILE = "data/scroller/FreeMonoBold.ttf";
const char* const SPRITE_FILE = "data/scroller/yoba.png";
const int FONT_SIZE = 30;

// The animation: six frames of 572x196 pixels, a quarter second each, at a
// fixed place in the middle of a 1024x768 screen.
const float ANIM_X = 226.0f;
const float ANIM_Y = 286.0f;
const float ANIM_WIDTH = 572.0f;
const float ANIM_HEIGHT = 196.0f;
const unsigned int ANIM_FRAMES = 6;
const float ANIM_FRAME_SECONDS = 0.25f;

// Word quads show every texel of the rendered text as a 10x10 block.
const int MAGNIFY = 10;
const SDL_Color FACE_COLOR = { 250, 250, 250, 0 };
const SDL_Color SHADOW_COLOR = { 50, 50, 50, 0 };
const float SHADOW_START_X = -10.0f;
const float SHADOW_START_Y = 10.0f;

// Top-left corners of the left sprite group; the right group mirrors them.
const GVector2D SPRITE_POSITIONS[CScroller::SPRITE_SLOTS]
    = { GVector2D(50, 50), GVector2D(190, 50), GVector2D(120, 150), GVector2D(260, 150), GVector2D(330, 50) };
// Each slot of the right group sits at the mirror image (about the screen's
// vertical centre line) of this slot's position in the left group.
const int MIRROR_SOURCE[CScroller::SPRITE_SLOTS] = { 3, 2, 1, 4, 0 };
const float SPRITE_SIZE = 86.0f;
// The growing sprite of slot 4 starts as the 6x6 centre of its 86x86 box.
const float GROW_OFFSET = 40.0f;
const float GROW_SIZE = 6.0f;

// True for a character that shows no ink in any font: a control character,
// one of Unicode's spaces, or an invisible formatting character (soft hyphen,
// zero-width spaces and joiners, direction marks, word joiner, byte order mark,
// variation selectors).
bool blankCharacter(Uint32 c)
{
    return c <= 0x20 || (c >= 0x7f && c <= 0xa0) || c == 0xad || c == 0x1680 || (c >= 0x2000 && c <= 0x200f)
        || (c >= 0x2028 && c <= 0x202f) || (c >= 0x205f && c <= 0x206f) || c == 0x3000
        || (c >= 0xfe00 && c <= 0xfe0f) || c == 0xfeff;
}

// The length of the UTF-8 sequence that starts with `lead`; 0 if none does.
size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead >> 5) == 0x6)
        return 2;
    if ((lead >> 4) == 0xe)
        return 3;
    if ((lead >> 3) == 0x1e)
        return 4;
    return 0;
}

// True when the UTF-8 `text` holds a character that must show ink. A character
// the font lacks still does: the font draws its missing-glyph box. Bytes that
// are not UTF-8 count as such characters too.
bool needsInk(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const size_t length = sequenceLength(lead);
        if (length == 0 || i + length > text.size())
            return true;
        Uint32 c = length == 1 ? lead : lead & (0x7f >> length);
        for (size_t k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        if (!blankCharacter(c))
            return true;
        i += length;
    }
    return false;
}

// True when a word rendered by TTF_RenderUTF8_Solid (8 bits per pixel, index 0
// the transparent ground) has a glyph pixel.
bool hasInk(SDL_Surface* rendered)
{
    SDL_LockSurface(rendered);
    bool ink = false;
    for (int y = 0; y < rendered->h && !ink; ++y) {
        const Uint8* row = static_cast<const Uint8*>(rendered->pixels) + y * rendered->pitch;
        for (int x = 0; x < rendered->w && !ink; ++x)
            ink = row[x] != 0;
    }
    SDL_UnlockSurface(rendered);
    return ink;
}

} // namespace

CScroller::CScroller(SDL_Surface* screen)
    : CPart(screen)
    , background(NULL)
    , anim(NULL)
    , words()
    , grow(0.0f)
    , fht(NULL)
    , samples(NULL)
    , scroll(0, 0, 0)
    , ready(false)
    , effectRegistered(false)
    , initialised(false)
{
    for (int i = 0; i < SPRITE_SLOTS; ++i) {
        sprites[i] = NULL;
        mirrorSprites[i] = NULL;
        spriteRects[i] = GRectangle2D(GVector2D(0, 0), 0, 0);
        mirrorRects[i] = GRectangle2D(GVector2D(0, 0), 0, 0);
        levels[i] = 0.0f;
        mirrorLevels[i] = 0.0f;
    }
}

CScroller::~CScroller()
{
    // The audio thread must be done with the analyser, the samples and this
    // object before any of them goes.
    removeEffect();
    delete fht;
    fht = NULL;
    delete[] samples;
    samples = NULL;
    CScroller::deinit();
}

bool CScroller::init()
{
    // A repeated init() starts from scratch instead of leaking the first one's
    // drawables; the analyser and sample buffer are kept.
    CScroller::deinit();

    const float w = static_cast<float>(screen->w);
    const float h = static_cast<float>(screen->h);

    if (!fht)
        fht = new FHT(FHT_EXPONENT);
    if (!samples)
        samples = new float[SAMPLE_COUNT]();

    background = new GImage(GRectangle2D(GVector2D(0, 0), w, h));
    background->addTexture(std::string(BACKGROUND_FILE), true);
    background->setBlending(true);
    background->setDrawState(&drawState);

    anim = new GAnim(GRectangle2D(GVector2D(ANIM_X, ANIM_Y), ANIM_WIDTH, ANIM_HEIGHT));
    anim->addTexture(std::string(ANIM_FILE), false);
    anim->setFrames(ANIM_FRAMES, ANIM_FRAME_SECONDS);
    anim->setBlending(true);
    anim->setDrawState(&drawState);

    scroll = GVector3D(w, 0, 0);

    std::vector<std::string> list;
    split(list, TEXT, " ");

    TTF_Font* font = TTF_OpenFont(FONT_FILE, FONT_SIZE);
    if (!font)
        return false;
    words.reserve(2 * list.size());
    if (!layoutPass(font, list, SHADOW_COLOR, SHADOW_START_X, SHADOW_START_Y)
        || !layoutPass(font, list, FACE_COLOR, 0.0f, 0.0f)) {
        TTF_CloseFont(font);
        return false;
    }
    TTF_CloseFont(font);

    // Computed from the width of this part's screen on every init().
    GVector2D mirrorPositions[SPRITE_SLOTS];
    for (int i = 0; i < SPRITE_SLOTS; ++i) {
        const GVector2D& source = SPRITE_POSITIONS[MIRROR_SOURCE[i]];
        mirrorPositions[i] = GVector2D(w - source.x - SPRITE_SIZE, source.y);
    }

    for (int i = 0; i < SPRITE_SLOTS; ++i) {
        if (i < BANDS) {
            spriteRects[i] = GRectangle2D(SPRITE_POSITIONS[i], SPRITE_SIZE, SPRITE_SIZE);
            mirrorRects[i] = GRectangle2D(mirrorPositions[i], SPRITE_SIZE, SPRITE_SIZE);
        } else {
            const GVector2D& left = SPRITE_POSITIONS[i];
            const GVector2D& right = mirrorPositions[i];
            spriteRects[i]
                = GRectangle2D(GVector2D(left.x + GROW_OFFSET, left.y + GROW_OFFSET), GROW_SIZE, GROW_SIZE);
            mirrorRects[i]
                = GRectangle2D(GVector2D(right.x + GROW_OFFSET, right.y + GROW_OFFSET), GROW_SIZE, GROW_SIZE);
        }
        sprites[i] = new GImage(spriteRects[i]);
        mirrorSprites[i] = new GImage(mirrorRects[i]);
        sprites[i]->addTexture(std::string(SPRITE_FILE), false);
        mirrorSprites[i]->addTexture(std::string(SPRITE_FILE), false);
        sprites[i]->setBlending(true);
        mirrorSprites[i]->setBlending(true);
        sprites[i]->setDrawState(&drawState);
        mirrorSprites[i]->setDrawState(&drawState);
        levels[i] = 1.0f;
        mirrorLevels[i] = 1.0f;
    }

    grow = 0.0f;
    ready.store(false, std::memory_order_release);
    initialised = true;
    return true;
}

bool CScroller::layoutPass(
    TTF_Font* font, const std::vector<std::string>& list, SDL_Color color, float x, float y)
{
    for (const std::string& word : list) {
        // Every word carries its own gap, the last one included.
        const std::string text = word + " ";
        SDL_Surface* rendered = TTF_RenderUTF8_Solid(font, text.c_str(), color);
        if (!rendered)
            return false;
        // A font file cut short still opens, but the glyphs past the cut come
        // out blank: a word that must show ink and has none is a failed render.
        if (needsInk(word) && !hasInk(rendered)) {
            SDL_FreeSurface(rendered);
            return false;
        }
        // The rendered surface is palettised with colour key 0; blitting it onto
        // a zeroed 32-bit surface with alpha gives opaque glyphs on a fully
        // transparent ground.
        SDL_Surface* surface = SDL_CreateRGBSurface(
            SDL_HWSURFACE, rendered->w, rendered->h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
        if (!surface) {
            SDL_FreeSurface(rendered);
            return false;
        }
        SDL_BlitSurface(rendered, NULL, surface, NULL);
        SDL_FreeSurface(rendered);

        const int quadWidth = MAGNIFY * surface->w;
        const int quadHeight = MAGNIFY * surface->h;
        GImage* quad = new GImage(
            GRectangle2D(GVector2D(x, y), static_cast<float>(quadWidth), static_cast<float>(quadHeight)));
        // The quad takes the surface over; nearest texels keep the blocks square.
        quad->addTexture(surface, false);
        quad->setBlending(true);
        quad->setDrawState(&drawState);
        x += static_cast<float>(quadWidth);
        words.push_back(quad);
    }
    return true;
}

void CScroller::deinit()
{
    initialised = false;
    removeEffect();
    delete background;
    background = NULL;
    delete anim;
    anim = NULL;
    for (GImage* quad : words)
        delete quad;
    words.clear();
    for (int i = 0; i < SPRITE_SLOTS; ++i) {
        delete sprites[i];
        sprites[i] = NULL;
        delete mirrorSprites[i];
        mirrorSprites[i] = NULL;
    }
}

void CScroller::split(std::vector<std::string>& out, const std::string& text, const char* delimiters)
{
    char* copy = strdup(text.c_str());
    if (!copy)
        return;
    for (char* token = strtok(copy, delimiters); token; token = strtok(NULL, delimiters))
        out.push_back(token);
    free(copy);
}

void CScroller::begin()
{
    DEMO_CHECK(initialised, "begin() needs a successful init(): go on only if init() returns true");
    setTime();

    drawState.setPixelProjection(screen->w, screen->h);
    glClearColor(0, 0, 0, 0);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);

    if (Mix_RegisterEffect(MIX_CHANNEL_POST, CalcVlm_0, NULL, this) == 0)
        printf("Mix_RegisterEffect: %s\n", SDL_GetError());
    else
        effectRegistered = true;
}

bool CScroller::update()
{
    DEMO_CHECK(initialised, "update() needs a successful init(): go on only if init() returns true");
    const unsigned int partTime = getDiff();

    background->draw();

    if (partTime > ANIM_START_AFTER) {
        anim->update();
        anim->draw();
    }

    // A word wholly outside the window costs no GL call: its quad, moved by
    // `scroll` (the words are neither turned nor scaled), is compared with
    // the window before anything is sent.
    const float width = static_cast<float>(screen->w);
    const float height = static_cast<float>(screen->h);
    for (GImage* quad : words) {
        quad->move(scroll);
        const GRectangle2D& r = quad->vertices();
        const float left = scroll.x + std::min(r.corners[0].x, r.corners[2].x);
        const float right = scroll.x + std::max(r.corners[0].x, r.corners[2].x);
        const float top = scroll.y + std::min(r.corners[0].y, r.corners[2].y);
        const float bottom = scroll.y + std::max(r.corners[0].y, r.corners[2].y);
        if (right <= 0.0f || left >= width || bottom <= 0.0f || top >= height)
            continue;
        quad->draw();
    }
    scroll.x -= SCROLL_STEP;
    scroll.y = SCROLL_LINE;

    if (ready.load(std::memory_order_acquire)) {
        for (int i = 0; i < BANDS; ++i) {
            sprites[i]->setVertices(spriteRects[i].inflate(levels[i], levels[i]));
            mirrorSprites[i]->setVertices(mirrorRects[i].inflate(mirrorLevels[i], mirrorLevels[i]));
            sprites[i]->draw();
            mirrorSprites[i]->draw();
        }
        sprites[BANDS]->setVertices(spriteRects[BANDS].inflate(grow, grow));
        mirrorSprites[BANDS]->setVertices(mirrorRects[BANDS].inflate(grow, grow));
        sprites[BANDS]->draw();
        mirrorSprites[BANDS]->draw();

        if (grow < GROW_LIMIT)
            grow = static_cast<float>(static_cast<double>(grow) + static_cast<double>(GROW_STEP));
        // The levels have been read; the effect may write the next set.
        ready.store(false, std::memory_order_release);
    }

    return partTime <= PART_LENGTH;
}

void CScroller::end()
{
    removeEffect();

    setPerspectiveProjection(screen->w, screen->h);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

void CScroller::removeEffect()
{
    if (!effectRegistered)
        return;
    // The mixer removes effects by function, under the audio lock: once a call
    // returns, the effect is not running and will not run again. Repeat until
    // none is left, so that an effect registered twice cannot stay behind.
    while (Mix_UnregisterEffect(MIX_CHANNEL_POST, CalcVlm_0) != 0) { }
    effectRegistered = false;
}

void CScroller::CalcVlm_0(int chan, void* stream, int len, void* udata)
{
    (void)chan;
    CScroller* self = static_cast<CScroller*>(udata);
    if (len <= 0 || !stream || !self)
        return;
    // The last levels have not been drawn yet: leave them alone.
    if (self->ready.load(std::memory_order_acquire))
        return;
    // A chunk of a single byte holds no whole sample.
    const int n = len / 2;
    if (n == 0)
        return;

    float* samples = self->samples;
    const int count = n < SAMPLE_COUNT ? n : SAMPLE_COUNT;
    const unsigned char* bytes = static_cast<const unsigned char*>(stream);
    for (int i = 0; i < count; ++i) {
        Sint16 sample;
        std::memcpy(&sample, bytes + 2 * i, sizeof sample);
        samples[i] = static_cast<float>(sample);
    }

    self->fht->spectrum(samples);

    const float fn = static_cast<float>(n);
    float sum = 0.0f;
    for (int b = 0; b < BANDS; ++b) {
        self->levels[b] = samples[b] / fn;
        sum += self->levels[b];
    }
    for (int b = 0; b < BANDS; ++b) {
        if (sum > 0.0f)
            self->levels[b] = self->levels[b] / sum * BAND_TOTAL;
        else
            self->levels[b] = SILENCE_LEVEL;
    }
    for (int j = 0; j < BANDS; ++j)
        self->mirrorLevels[j] = self->levels[BANDS - 1 - j];

    self->fht->clear(samples);
    self->ready.store(true, std::memory_order_release);
}
