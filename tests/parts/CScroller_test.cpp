// The scroller part against a real GL window, with the test clock: its layout
// after init(), the word splitter, the timeline, the scroll and growth, the
// music response on synthetic chunks and on the real track, and whole frames read
// back and compared with a model painted from the assets.

#include "CScroller.h"

#include "AllocCounter.h"
#include "GLWindow.h"
#include "TestClock.h"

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
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

const int W = 1024;
const int H = 768;
const long BASE_SECONDS = 1000;
const char* const FONT_PATH = "data/scroller/FreeMonoBold.ttf";

// Gives the tests the part's fields.
class ScrollerProbe : public CScroller {
public:
    explicit ScrollerProbe(SDL_Surface* screen)
        : CScroller(screen)
    {
    }
    using CScroller::anim;
    using CScroller::background;
    using CScroller::fht;
    using CScroller::grow;
    using CScroller::levels;
    using CScroller::mirrorLevels;
    using CScroller::mirrorRects;
    using CScroller::mirrorSprites;
    using CScroller::ready;
    using CScroller::samples;
    using CScroller::scroll;
    using CScroller::spriteRects;
    using CScroller::sprites;
    using CScroller::words;

    void setFreshLevels(const float (&bands)[4])
    {
        for (int i = 0; i < 4; ++i) {
            levels[i] = bands[i];
            mirrorLevels[i] = bands[3 - i];
        }
        ready.store(true);
    }
};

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
    m.ok = m.anim.w > 0 && m.sprite.w > 0 && !m.faces.empty();
    return m;
}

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

    SDL_Surface* screen = nullptr;
};

// ---- layout ---------------------------------------------------------------

TEST_F(ScrollerTest, InitLaysOutTwoPassesOfTenfoldWordsShadowFirst)
{
    const Model& m = model();
    ASSERT_TRUE(m.ok) << "assets missing below data/";
    ScrollerProbe part(screen);
    ASSERT_TRUE(part.init());
    const size_t n = m.faces.size();
    ASSERT_EQ(n, 61u);
    ASSERT_EQ(part.words.size(), 2 * n);
    for (size_t k = 0; k < n; ++k) {
        const GRectangle2D& shadow = part.words[k]->vertices();
        const GRectangle2D& face = part.words[n + k]->vertices();
        SCOPED_TRACE("word " + std::to_string(k));
        EXPECT_FLOAT_EQ(face.corners[0].x, static_cast<float>(m.offsets[k]));
        EXPECT_FLOAT_EQ(face.corners[0].y, 0.0f);
        EXPECT_FLOAT_EQ(shadow.corners[0].x, static_cast<float>(m.offsets[k] - 10));
        EXPECT_FLOAT_EQ(shadow.corners[0].y, 10.0f);
        for (const GRectangle2D* r : { &shadow, &face }) {
            EXPECT_FLOAT_EQ(r->width, 10.0f * m.faces[k].w);
            EXPECT_FLOAT_EQ(r->height, 10.0f * m.faces[k].h);
            EXPECT_FLOAT_EQ(r->corners[2].x - r->corners[0].x, 10.0f * m.faces[k].w);
        }
    }
    EXPECT_EQ(testgl::glError(), 0u);
}

TEST_F(ScrollerTest, InitPlacesBothSpriteGroupsAndRestsTheLevels)
{
    ScrollerProbe part(screen);
    ASSERT_TRUE(part.init());
    struct Slot {
        float x, y, size;
    };
    const Slot left[5]
        = { { 50, 50, 86 }, { 190, 50, 86 }, { 120, 150, 86 }, { 260, 150, 86 }, { 370, 90, 6 } };
    const Slot right[5]
        = { { 678, 150, 86 }, { 818, 150, 86 }, { 748, 50, 86 }, { 608, 50, 86 }, { 928, 90, 6 } };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("slot " + std::to_string(i));
        EXPECT_FLOAT_EQ(part.spriteRects[i].corners[0].x, left[i].x);
        EXPECT_FLOAT_EQ(part.spriteRects[i].corners[0].y, left[i].y);
        EXPECT_FLOAT_EQ(part.spriteRects[i].width, left[i].size);
        EXPECT_FLOAT_EQ(part.spriteRects[i].height, left[i].size);
        EXPECT_FLOAT_EQ(part.mirrorRects[i].corners[0].x, right[i].x);
        EXPECT_FLOAT_EQ(part.mirrorRects[i].corners[0].y, right[i].y);
        EXPECT_FLOAT_EQ(part.mirrorRects[i].width, right[i].size);
        EXPECT_FLOAT_EQ(part.mirrorRects[i].height, right[i].size);
        EXPECT_NE(part.sprites[i], nullptr);
        EXPECT_NE(part.mirrorSprites[i], nullptr);
        EXPECT_EQ(part.levels[i], 1.0f);
        EXPECT_EQ(part.mirrorLevels[i], 1.0f);
    }
    EXPECT_EQ(part.scroll.x, static_cast<float>(W));
    EXPECT_EQ(part.scroll.y, 0.0f);
    EXPECT_EQ(part.scroll.z, 0.0f);
    EXPECT_EQ(part.grow, 0.0f);
    EXPECT_FALSE(part.ready.load());
    EXPECT_NE(part.fht, nullptr);
    EXPECT_NE(part.samples, nullptr);
}

TEST_F(ScrollerTest, TheTextKeepsItsForm)
{
    const std::string text = CScroller::TEXT;
    size_t characters = 0;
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
        ++characters;
        i += length;
    }
    longest = std::max(longest, current);
    EXPECT_EQ(text.size(), 599u);
    EXPECT_EQ(characters, 381u);
    EXPECT_EQ(textWords(text).size(), 61u);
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

// Runs a test body in a fresh empty directory, then goes back.
class ScratchDirectory {
public:
    ScratchDirectory()
    {
        char templ[] = "/tmp/scroller_test_XXXXXX";
        path = mkdtemp(templ) ? templ : "";
        char buffer[4096];
        back = getcwd(buffer, sizeof buffer) ? buffer : "";
        if (!path.empty())
            ok = chdir(path.c_str()) == 0;
    }
    ~ScratchDirectory()
    {
        if (!back.empty() && chdir(back.c_str()) != 0)
            ADD_FAILURE() << "cannot go back to " << back;
        std::string command = "rm -rf '" + path + "'";
        if (!path.empty() && std::system(command.c_str()) != 0)
            ADD_FAILURE() << "cannot remove " << path;
    }
    std::string back;
    std::string path;
    bool ok = false;
};

TEST_F(ScrollerTest, MissingFontFailsInitAndReleasesEverything)
{
    ScratchDirectory dir;
    ASSERT_TRUE(dir.ok);
    ScrollerProbe* part = new ScrollerProbe(screen);
    EXPECT_FALSE(part->init());
    EXPECT_NE(part->fht, nullptr);
    EXPECT_NE(part->samples, nullptr);
    EXPECT_NE(part->background, nullptr);
    EXPECT_NE(part->anim, nullptr);
    EXPECT_TRUE(part->words.empty());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(part->sprites[i], nullptr);
        EXPECT_EQ(part->mirrorSprites[i], nullptr);
    }
    // As the driver releases parts; the leak checker of the sanitizer build
    // sees anything left behind.
    part->deinit();
    delete part;
}

TEST_F(ScrollerTest, MissingPicturesLeaveThePartRunning)
{
    std::string font = std::string(DEMO_BUILD_DIR) + "/" + FONT_PATH;
    ScratchDirectory dir;
    ASSERT_TRUE(dir.ok);
    ASSERT_EQ(std::system("mkdir -p data/scroller"), 0);
    ASSERT_EQ(symlink(font.c_str(), FONT_PATH), 0);

    ScrollerProbe part(screen);
    startScroller(part);
    ASSERT_EQ(part.words.size(), 122u);
    setPartTime(15000000);
    const float bands[4] = { 10, 10, 10, 10 };
    for (int k = 0; k < 30; ++k) {
        part.setFreshLevels(bands);
        EXPECT_TRUE(drawFrame(part));
    }
    // Untextured quads draw in the current colour, so the frame is not empty;
    // what matters is that the part ran and left GL without errors.
    EXPECT_EQ(testgl::glError(), 0u);
    part.end();
}

TEST_F(ScrollerTest, DeinitTwiceAndThenTheDestructorReleaseOnce)
{
    ScrollerProbe* part = new ScrollerProbe(screen);
    ASSERT_TRUE(part->init());
    part->deinit();
    EXPECT_EQ(part->background, nullptr);
    EXPECT_EQ(part->anim, nullptr);
    EXPECT_TRUE(part->words.empty());
    EXPECT_NE(part->fht, nullptr);
    part->deinit();
    delete part;

    // Never initialised, and a second init() over a first one.
    delete new ScrollerProbe(screen);
    ScrollerProbe twice(screen);
    ASSERT_TRUE(twice.init());
    ASSERT_TRUE(twice.init());
    EXPECT_EQ(twice.words.size(), 122u);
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

TEST_F(ScrollerTest, WordsMoveTwentyPixelsLeftPerFrameOnTheScrollLine)
{
    ScrollerProbe part(screen);
    startScroller(part);
    const int checks[] = { 1, 2, 3, 10, 100, 700 };
    int done = 0;
    for (int k : checks) {
        for (; done < k; ++done)
            drawFrame(part);
        EXPECT_EQ(part.scroll.x, static_cast<float>(W - 20 * k)) << "after " << k << " frames";
        EXPECT_EQ(part.scroll.y, 350.0f);
        EXPECT_EQ(part.scroll.z, 0.0f);
    }
    part.end();
}

TEST_F(ScrollerTest, GrowRisesWithFreshFramesOnlyAndRestsAt20_39999)
{
    ScrollerProbe part(screen);
    startScroller(part);
    const float bands[4] = { 10, 10, 10, 10 };
    int fresh = 0;
    for (int frame = 0; frame < 140; ++frame) {
        // Every other frame gets no new levels and must leave grow alone.
        bool withLevels = frame % 2 == 0;
        if (withLevels)
            part.setFreshLevels(bands);
        float before = part.grow;
        drawFrame(part);
        EXPECT_FALSE(part.ready.load()) << "frame " << frame;
        if (!withLevels) {
            EXPECT_EQ(part.grow, before) << "frame " << frame;
            continue;
        }
        ++fresh;
        if (fresh == 50) {
            EXPECT_NEAR(part.grow, 19.99999f, 1e-5f);
        }
        if (fresh >= 51) {
            EXPECT_NEAR(part.grow, 20.39999f, 1e-5f) << "fresh frame " << fresh;
        }
    }
    EXPECT_EQ(fresh, 70);
    part.end();
}

// ---- whole frames read back ------------------------------------------------

struct FrameCase {
    const char* name;
    unsigned int partTime;
    int frames; // frames drawn; the last one is read back
    bool fresh; // the last frame has fresh levels
    float bands[4];
    float grow;
    bool animation;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class ScrollerFrameTest : public ScrollerTest, public ::testing::WithParamInterface<FrameCase> { };

TEST_P(ScrollerFrameTest, ShowsEveryLayerWhereItBelongs)
{
    const FrameCase& c = GetParam();
    const Model& m = model();
    ASSERT_TRUE(m.ok) << "assets missing below data/";
    ScrollerProbe part(screen);
    startScroller(part);

    // The background alone, drawn as the frame starts.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    part.background->draw();
    Frame want = readFrame();

    setPartTime(c.partTime);
    for (int k = 0; k < c.frames; ++k) {
        if (k == c.frames - 1 && c.fresh) {
            part.setFreshLevels(c.bands);
            part.grow = c.grow;
        }
        drawFrame(part);
    }
    Frame got = readFrame();
    ASSERT_EQ(testgl::glError(), 0u);

    // The model, layer by layer in the part's draw order.
    const Picture* anim = &m.anim;
    if (c.animation) {
        Quad q = { 226, 286, 572, 196, anim, 0, 0, 572.0 / anim->w, 196.0 / anim->h };
        EXPECT_GT(paint(want, q), 1000) << "the animation does not show";
    }
    const int last = c.frames - 1;
    const double x = W - 20.0 * last;
    const double y = last >= 1 ? 350.0 : 0.0;
    int wordPixels = 0;
    for (size_t k = 0; k < m.shadows.size(); ++k) {
        const Picture& p = m.shadows[k];
        wordPixels
            += paint(want, Quad { x + m.offsets[k] - 10, y + 10, 10.0 * p.w, 10.0 * p.h, &p, 0, 0, 1, 1 });
    }
    for (size_t k = 0; k < m.faces.size(); ++k) {
        const Picture& p = m.faces[k];
        wordPixels += paint(want, Quad { x + m.offsets[k], y, 10.0 * p.w, 10.0 * p.h, &p, 0, 0, 1, 1 });
    }
    if (y == 350.0 && x < W / 2) {
        EXPECT_GT(wordPixels, 10000) << "the words do not show";
    }
    if (c.fresh) {
        const double left[5][3]
            = { { 50, 50, 86 }, { 190, 50, 86 }, { 120, 150, 86 }, { 260, 150, 86 }, { 370, 90, 6 } };
        const double right[5][3]
            = { { 678, 150, 86 }, { 818, 150, 86 }, { 748, 50, 86 }, { 608, 50, 86 }, { 928, 90, 6 } };
        for (int i = 0; i < 5; ++i) {
            double l = i < 4 ? c.bands[i] : c.grow;
            double r = i < 4 ? c.bands[3 - i] : c.grow;
            int shown = paint(want,
                Quad { left[i][0] - l, left[i][1] - l, left[i][2] + 2 * l, left[i][2] + 2 * l, &m.sprite, 0,
                    0, 1, 1 });
            shown += paint(want,
                Quad { right[i][0] - r, right[i][1] - r, right[i][2] + 2 * r, right[i][2] + 2 * r, &m.sprite,
                    0, 0, 1, 1 });
            EXPECT_GT(shown, 0) << "sprite slot " << i << " does not show";
        }
    }
    expectFrameMatches(got, want, c.name);
    part.end();
}

INSTANTIATE_TEST_SUITE_P(Frames, ScrollerFrameTest,
    ::testing::Values(
        // Frame 40 draws the words at x = 1024 - 800, y = 350; no levels, no sprites.
        FrameCase { "WordsOnTheScrollLine", 0, 41, false, { 0, 0, 0, 0 }, 0, false },
        FrameCase { "FirstFrameWordsAtTheRightEdge", 0, 1, false, { 0, 0, 0, 0 }, 0, false },
        FrameCase { "NoAnimationAt14090ms", 14090000, 1, false, { 0, 0, 0, 0 }, 0, false },
        FrameCase { "AnimationFrame0At14091ms", 14091000, 1, false, { 0, 0, 0, 0 }, 0, true },
        FrameCase { "SpritesInflatedByTheLevels", 1000000, 1, true, { 3, 7, 12, 18 }, 9, false },
        FrameCase { "SpritesAtRestSizes", 1000000, 2, true, { 0, 0, 40, 0 }, 20.39999f, false },
        FrameCase { "EverythingAt20s", 20000000, 30, true, { 10, 10, 10, 10 }, 4, true }),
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
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(part->samples[i], 0.0f) << "sample " << i;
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
        for (int i = 0; i < 1024; ++i)
            part->samples[i] = 7.0f;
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
        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ(part->samples[i], 7.0f) << c.what << ", sample " << i;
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
        // The rest of the 1024 copied samples stay as copied.
        EXPECT_EQ(part->samples[1023], static_cast<float>(c.chunk[1023])) << c.what;
    }
}

TEST_F(ScrollerEffectTest, SilenceGivesEqualFiniteLevels)
{
    std::vector<Sint16> silence = chunkOf(0);
    // A single sample is an impulse: flat spectrum, equal shares too.
    Sint16 impulse = 1234;
    struct Case {
        const char* what;
        const void* stream;
        int len;
    };
    const Case cases[] = { { "silence", silence.data(), 4096 }, { "one sample", &impulse, 2 } };
    for (const Case& c : cases) {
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
