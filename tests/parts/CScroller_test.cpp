// The scroller part against a real GL window, with the test clock: whole frames
// read back and compared with a model painted from the assets (the layout of
// every word, the scroll, the animation, the sprites and their growth), the word
// splitter, the timeline, the GL state end() leaves, the life cycle, and the
// music response on synthetic chunks and on the real track.

#include "CScroller.h"

#include "AllocCounter.h"
#include "DemoGL.h"
#include "GLWindow.h"
#include "ScrollerProbe.h"
#include "TestClock.h"
#include "TestFiles.h"

#include <GL/gl.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

const int W = 1024;
const int H = 768;
const long BASE_SECONDS = 1000;
const char* const FONT_PATH = "data/scroller/FreeMonoBold.ttf";

// One frame as the driver draws it.
bool drawFrame(CScroller& part)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    return part.update();
}

void setPartTime(unsigned int micros)
{
    testclock::set(BASE_SECONDS, 0);
    testclock::advance(micros);
}

// The words of the text as a reader splits them, independent of the part.
std::vector<std::string> textWords(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        out.push_back(word);
    return out;
}

// ---- pictures and frames -------------------------------------------------

// RGBA bytes, row by row, top row first.
struct Picture {
    int w = 0;
    int h = 0;
    std::vector<unsigned char> rgba;
    const unsigned char* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
};

// Any SDL surface as RGBA: colour-keyed pixels are transparent. Takes `s` over.
Picture pictureOf(SDL_Surface* s)
{
    Picture p;
    if (!s)
        return p;
    p.w = s->w;
    p.h = s->h;
    p.rgba.resize(static_cast<size_t>(s->w) * s->h * 4);
    SDL_LockSurface(s);
    const int bpp = s->format->BytesPerPixel;
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            const Uint8* src = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * bpp;
            Uint32 value = 0;
            std::memcpy(&value, src, bpp);
            Uint8 r, g, b, a;
            SDL_GetRGBA(value, s->format, &r, &g, &b, &a);
            if ((s->flags & SDL_SRCCOLORKEY) && value == s->format->colorkey)
                a = 0;
            unsigned char* dst = &p.rgba[(static_cast<size_t>(y) * p.w + x) * 4];
            dst[0] = r;
            dst[1] = g;
            dst[2] = b;
            dst[3] = a;
        }
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return p;
}

// The frame being drawn (see testgl::pixel), plus a mark for every pixel whose expected value a model
// cannot pin down (a texel or edge boundary runs through its centre).
struct Frame {
    std::vector<unsigned char> rgb;
    std::vector<unsigned char> unsure;
    Frame()
        : rgb(static_cast<size_t>(W) * H * 3, 0)
        , unsure(static_cast<size_t>(W) * H, 0)
    {
    }
    unsigned char* at(int x, int y) { return &rgb[(static_cast<size_t>(y) * W + x) * 3]; }
    const unsigned char* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * W + x) * 3]; }
};

Frame readFrame()
{
    std::vector<unsigned char> raw(static_cast<size_t>(W) * H * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, raw.data());
    Frame f;
    for (int y = 0; y < H; ++y)
        std::memcpy(f.at(0, y), &raw[static_cast<size_t>(H - 1 - y) * W * 3], static_cast<size_t>(W) * 3);
    return f;
}

// An axis-aligned quad at (x, y) of size w x h in screen pixels, showing the
// part (u, v, du, dv) of `picture` in texture coordinates, nearest texel,
// blended with its alpha.
struct Quad {
    double x, y, w, h;
    const Picture* picture;
    double u, v, du, dv;
};

bool nearBoundary(double value)
{
    double frac = value - std::floor(value);
    return frac < 0.02 || frac > 0.98;
}

// Paints `q` into the model; returns how many pixels it visibly changed.
int paint(Frame& f, const Quad& q)
{
    int changed = 0;
    const Picture& p = *q.picture;
    if (p.w == 0)
        return 0;
    int x0 = std::max(0, static_cast<int>(std::floor(q.x)) - 1);
    int x1 = std::min(W - 1, static_cast<int>(std::ceil(q.x + q.w)) + 1);
    int y0 = std::max(0, static_cast<int>(std::floor(q.y)) - 1);
    int y1 = std::min(H - 1, static_cast<int>(std::ceil(q.y + q.h)) + 1);
    for (int py = y0; py <= y1; ++py) {
        double cy = py + 0.5;
        for (int px = x0; px <= x1; ++px) {
            double cx = px + 0.5;
            bool edge = std::fabs(cx - q.x) < 0.02 || std::fabs(cx - (q.x + q.w)) < 0.02
                || std::fabs(cy - q.y) < 0.02 || std::fabs(cy - (q.y + q.h)) < 0.02;
            if (edge)
                f.unsure[static_cast<size_t>(py) * W + px] = 1;
            if (cx < q.x || cx > q.x + q.w || cy < q.y || cy > q.y + q.h)
                continue;
            double tx = (q.u + (cx - q.x) / q.w * q.du) * p.w;
            double ty = (q.v + (cy - q.y) / q.h * q.dv) * p.h;
            if (nearBoundary(tx) || nearBoundary(ty))
                f.unsure[static_cast<size_t>(py) * W + px] = 1;
            int ix = std::min(std::max(static_cast<int>(std::floor(tx)), 0), p.w - 1);
            int iy = std::min(std::max(static_cast<int>(std::floor(ty)), 0), p.h - 1);
            const unsigned char* t = p.at(ix, iy);
            double a = t[3] / 255.0;
            unsigned char* d = f.at(px, py);
            for (int c = 0; c < 3; ++c) {
                int out = static_cast<int>(std::lround(a * t[c] + (1.0 - a) * d[c]));
                if (std::abs(out - d[c]) > 8)
                    ++changed;
                d[c] = static_cast<unsigned char>(out);
            }
        }
    }
    return changed;
}

// Compares every pixel the model is sure of; on failure writes the frame to a
// PNG for looking at by eye.
void expectFrameMatches(const Frame& got, const Frame& want, const std::string& name)
{
    int mismatches = 0;
    int compared = 0;
    std::ostringstream report;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (want.unsure[static_cast<size_t>(y) * W + x])
                continue;
            ++compared;
            const unsigned char* g = got.at(x, y);
            const unsigned char* e = want.at(x, y);
            if (std::abs(g[0] - e[0]) > 3 || std::abs(g[1] - e[1]) > 3 || std::abs(g[2] - e[2]) > 3) {
                if (mismatches < 8)
                    report << " (" << x << "," << y << ") got " << int(g[0]) << "," << int(g[1]) << ","
                           << int(g[2]) << " want " << int(e[0]) << "," << int(e[1]) << "," << int(e[2])
                           << ";";
                ++mismatches;
            }
        }
    }
    EXPECT_GT(compared, W * H * 9 / 10) << name;
    EXPECT_EQ(mismatches, 0) << name << ":" << report.str();
    if (mismatches)
        testgl::screenshot(("CScroller_" + name + ".png").c_str());
}

// The assets as the model needs them: pictures and the rendered words.
struct Model {
    Picture background;
    Picture anim;
    Picture sprite;
    std::vector<Picture> faces;
    std::vector<Picture> shadows;
    // Face x of each word relative to the pass start: ten times the summed
    // widths of the words before it.
    std::vector<int> offsets;
    bool ok = false;
};

const Model& model()
{
    static Model m;
    static bool made = false;
    if (made)
        return m;
    made = true;
    m.background = pictureOf(IMG_Load("data/scroller/back.png"));
    m.anim = pictureOf(IMG_Load("data/scroller/anim.png"));
    m.sprite = pictureOf(IMG_Load("data/scroller/yoba.png"));
    TTF_Font* font = TTF_OpenFont(FONT_PATH, 30);
    if (!font)
        return m;
    const SDL_Color face = { 250, 250, 250, 0 };
    const SDL_Color shadow = { 50, 50, 50, 0 };
    int x = 0;
    for (const std::string& word : textWords(CScroller::TEXT)) {
        std::string spaced = word + " ";
        m.faces.push_back(pictureOf(TTF_RenderUTF8_Solid(font, spaced.c_str(), face)));
        m.shadows.push_back(pictureOf(TTF_RenderUTF8_Solid(font, spaced.c_str(), shadow)));
        m.offsets.push_back(x);
        x += 10 * m.faces.back().w;
    }
    TTF_CloseFont(font);
    m.ok = m.background.w > 0 && m.anim.w > 0 && m.sprite.w > 0 && !m.faces.empty();
    return m;
}

// The layers of a frame, painted into the model in the part's draw order.

void paintBackground(Frame& f, const Model& m, double shift)
{
    paint(f, Quad { shift, 0, W, H, &m.background, 0, 0, 1, 1 });
}

// Frame 0 of the animation; returns how many pixels it changed.
int paintAnimation(Frame& f, const Model& m)
{
    const Picture* anim = &m.anim;
    return paint(f, Quad { 226, 286, 572, 196, anim, 0, 0, 572.0 / anim->w, 196.0 / anim->h });
}

// Both passes of words as the n-th frame after begin() draws them (n = 1 for the
// first): from x = 1024 on the first frame, 20 pixels further left on each
// further one, at y = 0 on the first and on the scroll line after it; the
// shadows 10 pixels left of and below the faces. Returns how many pixels they
// changed.
int paintWords(Frame& f, const Model& m, int n, double shift)
{
    const double x = W - 20.0 * (n - 1) + shift;
    const double y = n >= 2 ? 350.0 : 0.0;
    int changed = 0;
    for (size_t k = 0; k < m.shadows.size(); ++k) {
        const Picture& p = m.shadows[k];
        changed += paint(f, Quad { x + m.offsets[k] - 10, y + 10, 10.0 * p.w, 10.0 * p.h, &p, 0, 0, 1, 1 });
    }
    for (size_t k = 0; k < m.faces.size(); ++k) {
        const Picture& p = m.faces[k];
        changed += paint(f, Quad { x + m.offsets[k], y, 10.0 * p.w, 10.0 * p.h, &p, 0, 0, 1, 1 });
    }
    return changed;
}

// The sprites of a frame with fresh levels: the four band pairs inflated by
// the levels (the right group mirrored), the growing pair by `grow`. Fails the
// test for a slot that does not show.
void paintSprites(Frame& f, const Model& m, const float (&bands)[4], float grow)
{
    const double left[5][3]
        = { { 50, 50, 86 }, { 190, 50, 86 }, { 120, 150, 86 }, { 260, 150, 86 }, { 370, 90, 6 } };
    const double right[5][3]
        = { { 678, 150, 86 }, { 818, 150, 86 }, { 748, 50, 86 }, { 608, 50, 86 }, { 928, 90, 6 } };
    for (int i = 0; i < 5; ++i) {
        double l = i < 4 ? bands[i] : grow;
        double r = i < 4 ? bands[3 - i] : grow;
        int shown = paint(f,
            Quad { left[i][0] - l, left[i][1] - l, left[i][2] + 2 * l, left[i][2] + 2 * l, &m.sprite, 0, 0, 1,
                1 });
        shown += paint(f,
            Quad { right[i][0] - r, right[i][1] - r, right[i][2] + 2 * r, right[i][2] + 2 * r, &m.sprite, 0,
                0, 1, 1 });
        EXPECT_GT(shown, 0) << "sprite slot " << i << " does not show";
    }
}

// How a frame comes about: the part time, how many frames are drawn (the last
// is read back), and on which of them the effect has handed over levels.
struct FrameCase {
    const char* name;
    unsigned int partTime;
    int frames;
    // 0: no levels. n: levels before the last frame and before every n-th
    // frame counted back from it.
    int levelsEvery;
    float bands[4];
    bool animation;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class ScrollerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        screen = testgl::window();
        ASSERT_NE(screen, nullptr);
        if (!TTF_WasInit()) {
            ASSERT_EQ(TTF_Init(), 0);
        }
        setPartTime(0);
        testgl::glError();
    }

    // A scroller after init() and begin() at part time 0.
    void startScroller(ScrollerProbe& part)
    {
        ASSERT_TRUE(part.init());
        setPartTime(0);
        part.begin();
    }

    // Draws the frames of `c` with a part that has just begun, and compares the
    // last one with the model.
    void expectFrame(ScrollerProbe& part, const FrameCase& c)
    {
        const Model& m = model();
        ASSERT_TRUE(m.ok) << "assets missing below data/";
        setPartTime(c.partTime);
        int handedOver = 0;
        for (int k = 0; k < c.frames; ++k) {
            if (c.levelsEvery > 0 && (c.frames - 1 - k) % c.levelsEvery == 0) {
                part.setFreshLevels(c.bands);
                ++handedOver;
            }
            drawFrame(part);
        }
        Frame got = readFrame();
        ASSERT_EQ(testgl::glError(), 0u);

        Frame want;
        paintBackground(want, m, 0);
        if (c.animation) {
            EXPECT_GT(paintAnimation(want, m), 1000) << "the animation does not show";
        }
        const int wordPixels = paintWords(want, m, c.frames, 0);
        if (c.frames >= 2 && W - 20.0 * (c.frames - 1) < W / 2) {
            EXPECT_GT(wordPixels, 10000) << "the words do not show";
        }
        if (handedOver > 0) {
            // The growing pair starts at its 6 x 6 size and grows by GROW_STEP
            // per side on every frame with levels while it is below
            // GROW_LIMIT, in the part's single precision.
            float grow = 0;
            for (int k = 1; k < handedOver; ++k) {
                if (grow < CScroller::GROW_LIMIT)
                    grow += CScroller::GROW_STEP;
            }
            paintSprites(want, m, c.bands, grow);
        }
        expectFrameMatches(got, want, c.name);
    }

    SDL_Surface* screen = nullptr;
};

// ---- layout ---------------------------------------------------------------

// Every word of both passes where the layout puts it: tenfold, each beside the
// one before with its gap, the shadow pass first. From the second frame on the
// words run along the scroll line; a model-view translation brings word k to
// the left edge of the window in frame k + 2.
TEST_F(ScrollerTest, EveryWordShowsTenfoldBesideTheOneBeforeShadowsFirst)
{
    const Model& m = model();
    ASSERT_TRUE(m.ok) << "assets missing below data/";
    ScrollerProbe part(screen);
    startScroller(part);
    drawFrame(part);
    for (size_t k = 0; k < m.faces.size(); ++k) {
        const int n = static_cast<int>(k) + 2;
        const double shift = 20.0 - (W - 20.0 * (n - 1) + m.offsets[k]);
        part.scroll = GVector3D(static_cast<float>(W - 20.0 * (n - 1) + shift), CScroller::SCROLL_LINE, 0);
        drawFrame(part);
        Frame got = readFrame();
        Frame want;
        paintBackground(want, m, 0);
        paintWords(want, m, n, shift);
        expectFrameMatches(got, want, "word" + std::to_string(k));
        if (HasFailure())
            break;
    }
    EXPECT_EQ(testgl::glError(), 0u);
    part.end();
}

TEST_F(ScrollerTest, TheTextKeepsItsForm)
{
    const std::string text = CScroller::TEXT;
    size_t longest = 0;
    size_t current = 0;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : 0;
        ASSERT_NE(length, 0u) << "not UTF-8 at byte " << i;
        ASSERT_LE(i + length, text.size());
        if (length == 1) {
            bool allowed = std::isalnum(c) || c == ' ' || c == ',' || c == '.' || c == ')';
            EXPECT_TRUE(allowed) << "character '" << text[i] << "' at byte " << i;
        } else {
            // Cyrillic only: U+0400 to U+04FF.
            EXPECT_TRUE(c == 0xd0 || c == 0xd1 || c == 0xd2 || c == 0xd3) << "byte " << i;
        }
        if (c == ' ') {
            longest = std::max(longest, current);
            current = 0;
        } else {
            ++current;
        }
        i += length;
    }
    longest = std::max(longest, current);
    EXPECT_LE(longest, 15u);
    EXPECT_EQ(text.find("  "), std::string::npos);
    EXPECT_NE(text.front(), ' ');
    EXPECT_NE(text.back(), ' ');
}

TEST(ScrollerSplit, YieldsNoEmptyWords)
{
    struct Case {
        const char* text;
        const char* delimiters;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        { "one two three", " ", { "one", "two", "three" } },
        { "one  two   three", " ", { "one", "two", "three" } },
        { "  one two", " ", { "one", "two" } },
        { "one two  ", " ", { "one", "two" } },
        { "", " ", {} },
        { "    ", " ", {} },
        { "word", " ", { "word" } },
        { "a,b. c", " ,.", { "a", "b", "c" } },
        { "Привет  всем)", " ", { "Привет", "всем)" } },
    };
    CScroller part(nullptr);
    for (const Case& c : cases) {
        std::vector<std::string> out = { "kept" };
        part.split(out, c.text, c.delimiters);
        std::vector<std::string> want = { "kept" };
        want.insert(want.end(), c.words.begin(), c.words.end());
        EXPECT_EQ(out, want) << "text \"" << c.text << "\"";
    }
}

// ---- init failures ---------------------------------------------------------

TEST_F(ScrollerTest, MissingFontFailsInitAndReleasesEverything)
{
    testfiles::TempDir dir(true);
    ASSERT_FALSE(dir.path().empty());
    CScroller* part = new CScroller(screen);
    EXPECT_FALSE(part->init());
    // As the driver releases parts. init() made the background and the
    // animation before it missed the font; the leak checker of the sanitizer
    // build sees anything left behind.
    part->deinit();
    delete part;
}

// A font file cut short still opens, and its glyphs past the cut come out
// blank: a word that must show ink and renders without any is a failed render,
// while a word of characters that have no ink in any font is not.
TEST_F(ScrollerTest, AWordWithoutGlyphPixelsFailsUnlessItHasNothingToShow)
{
    const std::string font = std::string(DEMO_BUILD_DIR) + "/" + FONT_PATH;
    std::ifstream in(font, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 0u) << font;
    testfiles::TempDir dir;
    const std::string cutFont = dir.file("cut.ttf");
    ASSERT_TRUE(dir.write("cut.ttf", bytes.substr(0, bytes.size() / 2)));

    struct Case {
        const char* what;
        std::string word;
        bool renders; // with the whole font
        bool rendersCut; // with the font cut in half
    } cases[] = {
        { "Cyrillic", "Привет", true, false },
        { "Latin and punctuation", "OpenGL,", true, false },
        { "a character the font lacks (its missing-glyph box)", "\xe4\xb8\xad", true, false },
        { "no-break spaces", "\xc2\xa0\xc2\xa0", true, true },
        { "a zero-width space and a word joiner", "\xe2\x80\x8b\xe2\x81\xa0", true, true },
    };
    for (const std::string& path : { font, cutFont }) {
        TTF_Font* ttf = TTF_OpenFont(path.c_str(), 30);
        ASSERT_NE(ttf, nullptr) << path << ": FreeType opens a font cut after its tables";
        for (const Case& c : cases) {
            SCOPED_TRACE(path + ": " + c.what);
            ScrollerProbe part(screen);
            EXPECT_EQ(part.layoutPass(ttf, { c.word }, { 250, 250, 250, 0 }, 0, 0),
                path == font ? c.renders : c.rendersCut);
        }
        TTF_CloseFont(ttf);
    }

    // init() then fails as it does for a font that does not open.
    testfiles::TempDir data(true);
    data.makeDir("data/scroller");
    ASSERT_TRUE(data.link(cutFont, FONT_PATH));
    ScrollerProbe part(screen);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(part.init());
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(part.words.empty());
}

TEST_F(ScrollerTest, MissingPicturesLeaveThePartRunning)
{
    const Model& m = model();
    ASSERT_TRUE(m.ok) << "assets missing below data/";
    const std::string font = std::string(DEMO_BUILD_DIR) + "/" + FONT_PATH;
    testfiles::TempDir dir(true);
    dir.makeDir("data/scroller");
    ASSERT_EQ(symlink(font.c_str(), FONT_PATH), 0);

    ScrollerProbe part(screen);
    startScroller(part);
    // Untextured, the background, the animation and the sprites draw in the
    // current colour, white: only the words show on it.
    glColor4f(1, 1, 1, 1);
    setPartTime(15000000);
    const float bands[4] = { 10, 10, 10, 10 };
    for (int k = 0; k < 30; ++k) {
        part.setFreshLevels(bands);
        EXPECT_TRUE(drawFrame(part));
    }
    Frame got = readFrame();
    EXPECT_EQ(testgl::glError(), 0u);
    Frame want;
    std::fill(want.rgb.begin(), want.rgb.end(), 255);
    paintWords(want, m, 30, 0);
    expectFrameMatches(got, want, "MissingPictures");
    part.end();
}

TEST_F(ScrollerTest, DeinitTwiceAndThenTheDestructorReleaseOnce)
{
    // The sanitizer build catches a double delete and a leak.
    CScroller* part = new CScroller(screen);
    ASSERT_TRUE(part->init());
    part->deinit();
    part->deinit();
    delete part;
    // Never initialised.
    delete new CScroller(screen);
}

// A second init() starts from scratch: one quad per word and pass (a word
// drawn twice looks like one drawn once), laid out as the first init() had them.
TEST_F(ScrollerTest, SecondInitLaysOutTheWordsOnce)
{
    ScrollerProbe part(screen);
    ASSERT_TRUE(part.init());
    startScroller(part);
    EXPECT_EQ(part.words.size(), 2 * textWords(CScroller::TEXT).size());
    expectFrame(part, FrameCase { "SecondInit", 0, 41, 0, { 0, 0, 0, 0 }, false });
    part.end();
}

// ---- timeline, scroll and growth -------------------------------------------

TEST_F(ScrollerTest, UpdateGoesOnUntil132468MillisecondsAfterBegin)
{
    struct Case {
        unsigned int partTime;
        bool goesOn;
    };
    const Case cases[] = {
        { 0, true },
        { 132467999, true },
        { 132468000, true },
        { 132468999, true },
        { 132469000, false },
        { 200000000, false },
    };
    for (const Case& c : cases) {
        ScrollerProbe part(screen);
        startScroller(part);
        setPartTime(c.partTime);
        EXPECT_EQ(drawFrame(part), c.goesOn) << "part time " << c.partTime;
        part.end();
    }
}

// end() hands the next part the driver's projection (the viewport over the
// window, the 45-degree perspective, the identity model-view matrix current)
// with texturing and blending off, both of which begin() switched on.
TEST_F(ScrollerTest, EndRestoresTheDriversProjectionWithTexturingAndBlendingOff)
{
    setPerspectiveProjection(W, H);
    GLfloat perspective[16];
    glGetFloatv(GL_PROJECTION_MATRIX, perspective);

    CScroller part(screen);
    ASSERT_TRUE(part.init());
    part.begin();
    ASSERT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    ASSERT_TRUE(glIsEnabled(GL_BLEND));
    part.end();

    GLfloat projection[16], modelView[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(projection[i], perspective[i]) << "projection element " << i;
        EXPECT_EQ(modelView[i], i % 5 == 0 ? 1.0f : 0.0f) << "model-view element " << i;
    }
    GLint viewport[4], mode = 0;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], W);
    EXPECT_EQ(viewport[3], H);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

// ---- whole frames read back ------------------------------------------------

class ScrollerFrameTest : public ScrollerTest, public ::testing::WithParamInterface<FrameCase> { };

TEST_P(ScrollerFrameTest, ShowsEveryLayerWhereItBelongs)
{
    ScrollerProbe part(screen);
    startScroller(part);
    expectFrame(part, GetParam());
    part.end();
}

INSTANTIATE_TEST_SUITE_P(Frames, ScrollerFrameTest,
    ::testing::Values(
        // The first frame draws the words at x = 1024, y = 0: only a strip of
        // shadow shows, and no sprites (init() hands over no levels).
        FrameCase { "FirstFrameWordsAtTheRightEdge", 0, 1, 0, { 0, 0, 0, 0 }, false },
        // Frame 41 draws them at x = 1024 - 800 on the scroll line.
        FrameCase { "WordsOnTheScrollLine", 0, 41, 0, { 0, 0, 0, 0 }, false },
        FrameCase { "WordsAfter700Frames", 0, 701, 0, { 0, 0, 0, 0 }, false },
        FrameCase { "NoAnimationAt14090ms", 14090000, 1, 0, { 0, 0, 0, 0 }, false },
        FrameCase { "AnimationFrame0At14091ms", 14091000, 1, 0, { 0, 0, 0, 0 }, true },
        // The first levels: the growing pair at its start size.
        FrameCase { "SpritesInflatedByTheLevels", 1000000, 1, 1, { 3, 7, 12, 18 }, false },
        // Levels on every other frame: the pair grows on those frames only.
        FrameCase { "SpritesGrowOnlyWithLevels", 1000000, 21, 2, { 10, 10, 10, 10 }, false },
        FrameCase { "SpritesAtRestSizes", 1000000, 60, 1, { 0, 0, 40, 0 }, false },
        FrameCase { "EverythingAt20s", 20000000, 30, 3, { 10, 10, 10, 10 }, true }),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

// ---- music response ----------------------------------------------------------

// 4096 bytes of 16-bit stereo, as the mixer hands the effect one chunk.
std::vector<Sint16> chunkOf(Sint16 value) { return std::vector<Sint16>(2048, value); }

class ScrollerEffectTest : public ScrollerTest {
protected:
    void SetUp() override
    {
        ScrollerTest::SetUp();
        part = new ScrollerProbe(screen);
        ASSERT_TRUE(part->init());
    }
    void TearDown() override { delete part; }

    void call(const void* stream, int len) { CScroller::CalcVlm_0(0, const_cast<void*>(stream), len, part); }

    void expectLevelsAddUpAndMirror()
    {
        float sum = 0;
        for (int b = 0; b < 4; ++b) {
            EXPECT_TRUE(std::isfinite(part->levels[b])) << "band " << b;
            EXPECT_GE(part->levels[b], 0.0f) << "band " << b;
            EXPECT_EQ(part->mirrorLevels[b], part->levels[3 - b]) << "band " << b;
            sum += part->levels[b];
        }
        EXPECT_NEAR(sum, 40.0f, 1e-3f);
        EXPECT_TRUE(part->ready.load());
    }

    ScrollerProbe* part = nullptr;
};

TEST_F(ScrollerEffectTest, IgnoresEmptyChunksAndChunksWhileLevelsWait)
{
    std::vector<Sint16> chunk = chunkOf(1000);
    struct Case {
        const char* what;
        const void* stream;
        int len;
        bool alreadyReady;
    };
    const Case cases[] = {
        { "length 0", chunk.data(), 0, false },
        { "negative length", chunk.data(), -4, false },
        { "one byte", chunk.data(), 1, false },
        { "null stream", nullptr, 4096, false },
        { "levels not yet drawn", chunk.data(), 4096, true },
    };
    for (const Case& c : cases) {
        for (int b = 0; b < 5; ++b) {
            part->levels[b] = 3.0f + b;
            part->mirrorLevels[b] = 9.0f + b;
        }
        part->ready.store(c.alreadyReady);
        call(c.stream, c.len);
        EXPECT_EQ(part->ready.load(), c.alreadyReady) << c.what;
        for (int b = 0; b < 5; ++b) {
            EXPECT_EQ(part->levels[b], 3.0f + b) << c.what;
            EXPECT_EQ(part->mirrorLevels[b], 9.0f + b) << c.what;
        }
    }
}

TEST_F(ScrollerEffectTest, SplitsFortyPixelsOverTheFourLowestBins)
{
    struct Case {
        const char* what;
        std::vector<Sint16> chunk;
        float levels[4];
    };
    // A block of 32 equal samples has energy in bin 0 only; a cosine over the
    // 32 samples in bin k only.
    std::vector<Sint16> bin1(2048, 0), bin3(2048, 0);
    for (int i = 0; i < 32; ++i) {
        bin1[i] = static_cast<Sint16>(std::lround(8000 * std::cos(2 * M_PI * i / 32)));
        bin3[i] = static_cast<Sint16>(std::lround(8000 * std::cos(2 * M_PI * 3 * i / 32)));
    }
    const Case cases[] = {
        { "constant", chunkOf(1000), { 40, 0, 0, 0 } },
        { "negative constant", chunkOf(-32768), { 40, 0, 0, 0 } },
        { "cosine in bin 1", bin1, { 0, 40, 0, 0 } },
        { "cosine in bin 3", bin3, { 0, 0, 0, 40 } },
    };
    for (const Case& c : cases) {
        part->ready.store(false);
        call(c.chunk.data(), 4096);
        for (int b = 0; b < 4; ++b) {
            EXPECT_NEAR(part->levels[b], c.levels[b], 1e-3f) << c.what << ", band " << b;
            EXPECT_NEAR(part->mirrorLevels[b], c.levels[3 - b], 1e-3f) << c.what << ", band " << b;
        }
        expectLevelsAddUpAndMirror();
    }
}

TEST_F(ScrollerEffectTest, SilenceGivesEqualFiniteLevels)
{
    std::vector<Sint16> silence = chunkOf(0);
    // A single sample is an impulse: flat spectrum, equal shares too, as long
    // as the effect leaves no trace of the chunk before in the samples it does
    // not overwrite.
    Sint16 impulse = 1234;
    std::vector<Sint16> loud(2048, 0);
    for (int i = 0; i < 32; ++i)
        loud[i] = static_cast<Sint16>(std::lround(8000 * std::cos(2 * M_PI * i / 32)));
    struct Case {
        const char* what;
        const void* stream;
        int len;
    };
    const Case cases[] = { { "silence", silence.data(), 4096 }, { "one sample", &impulse, 2 } };
    for (const Case& c : cases) {
        part->ready.store(false);
        call(loud.data(), 4096);
        part->ready.store(false);
        call(c.stream, c.len);
        for (int b = 0; b < 4; ++b) {
            EXPECT_EQ(part->levels[b], 10.0f) << c.what << ", band " << b;
            EXPECT_EQ(part->mirrorLevels[b], 10.0f) << c.what << ", band " << b;
        }
        EXPECT_TRUE(part->ready.load()) << c.what;
    }
}

TEST_F(ScrollerEffectTest, LevelsFollowTheRealMusic)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(48000, AUDIO_S16LSB, 2, 1024), 0) << Mix_GetError();
    Mix_Chunk* music = Mix_LoadWAV("data/zelkar14.ogg");
    ASSERT_NE(music, nullptr) << Mix_GetError();

    const int chunkBytes = 4096;
    const int chunks = static_cast<int>(music->alen) / chunkBytes;
    EXPECT_GT(chunks, 1000);
    float previous[4] = { 0, 0, 0, 0 };
    int moved = 0;
    float low[4] = { 40, 40, 40, 40 };
    float high[4] = { 0, 0, 0, 0 };
    double mean[4] = { 0, 0, 0, 0 };
    int silent = 0;
    for (int k = 0; k < chunks; ++k) {
        part->ready.store(false);
        call(music->abuf + static_cast<size_t>(k) * chunkBytes, chunkBytes);
        if (part->levels[0] == 10.0f && part->levels[1] == 10.0f && part->levels[2] == 10.0f)
            ++silent;
        for (int b = 0; b < 4; ++b) {
            low[b] = std::min(low[b], part->levels[b]);
            high[b] = std::max(high[b], part->levels[b]);
            mean[b] += part->levels[b];
        }
        float change = 0;
        for (int b = 0; b < 4; ++b) {
            change = std::max(change, std::fabs(part->levels[b] - previous[b]));
            previous[b] = part->levels[b];
        }
        if (change > 1.0f)
            ++moved;
        float sum = part->levels[0] + part->levels[1] + part->levels[2] + part->levels[3];
        ASSERT_NEAR(sum, 40.0f, 1e-3f) << "chunk " << k;
        for (int b = 0; b < 4; ++b) {
            ASSERT_GE(part->levels[b], 0.0f) << "chunk " << k;
            ASSERT_EQ(part->mirrorLevels[b], part->levels[3 - b]) << "chunk " << k;
        }
        ASSERT_TRUE(part->ready.load());
    }
    // The sprites pulse visibly: every band swings over much of its range.
    for (int b = 0; b < 4; ++b) {
        mean[b] /= chunks;
        EXPECT_GT(high[b] - low[b], 15.0f) << "band " << b;
        printf("band %d: %.2f .. %.2f, mean %.2f\n", b, low[b], high[b], mean[b]);
    }
    // From one analysed chunk to the next, some sprite changes size by more
    // than a pixel per side most of the time.
    printf("%d of %d chunks move a sprite by more than a pixel, %d silent\n", moved, chunks, silent);
    EXPECT_GT(moved, chunks / 2);
    EXPECT_LT(silent, chunks / 10);
    Mix_FreeChunk(music);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// ---- allocation -----------------------------------------------------------------

TEST_F(ScrollerTest, UpdateAndTheEffectAllocateNothing)
{
    ScrollerProbe part(screen);
    startScroller(part);
    std::vector<Sint16> chunk(2048);
    for (size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = static_cast<Sint16>((i * 7919) % 20000 - 10000);
    setPartTime(15000000);
    // Warm up every path once: the GL driver builds its state on first use.
    for (int k = 0; k < 3; ++k) {
        CScroller::CalcVlm_0(0, chunk.data(), 4096, &part);
        drawFrame(part);
        drawFrame(part);
    }
    {
        AllocCounter counter;
        CScroller::CalcVlm_0(0, chunk.data(), 4096, &part);
        EXPECT_TRUE(part.ready.load());
        EXPECT_EQ(counter.count(), 0u) << "the effect allocated";
    }
    {
        AllocCounter counter;
        drawFrame(part);
        EXPECT_FALSE(part.ready.load());
        EXPECT_EQ(counter.count(), 0u) << "a frame with sprites allocated";
    }
    {
        AllocCounter counter;
        drawFrame(part);
        EXPECT_EQ(counter.count(), 0u) << "a frame without sprites allocated";
    }
    part.end();
}

} // namespace
