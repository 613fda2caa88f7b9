#include "Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pictures {

namespace {

const float PI = 3.14159265358979f;

// xorshift32, so that the stars fall in the same places on every machine.
class Rng {
public:
    explicit Rng(uint32_t seed)
        : state(seed)
    {
    }
    float uniform()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (state >> 8) * (1.0f / 16777216.0f);
    }

private:
    uint32_t state;
};

Colour hsv(float hue, float sat, float val)
{
    float h = std::fmod(hue, 1.0f) * 6.0f;
    float f = h - std::floor(h);
    float p = val * (1 - sat), q = val * (1 - sat * f), t = val * (1 - sat * (1 - f));
    switch (int(h) % 6) {
    case 0:
        return { val, t, p };
    case 1:
        return { q, val, p };
    case 2:
        return { p, val, t };
    case 3:
        return { p, q, val };
    case 4:
        return { t, p, val };
    default:
        return { val, p, q };
    }
}

Colour scale(const Colour& c, float k) { return { c.r * k, c.g * k, c.b * k }; }

float smooth(float edge0, float edge1, float x)
{
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// A lit ball: diffuse light from the upper left, a sharp highlight, a rim.
Colour ballShade(float dx, float dy, float radius, const Colour& base)
{
    float nx = dx / radius, ny = dy / radius;
    float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
    const float lx = -0.48f, ly = -0.6f, lz = 0.64f;
    float diffuse = std::max(0.0f, nx * lx + ny * ly + nz * lz);
    // Blinn highlight with the viewer straight ahead.
    float hx = lx, hy = ly, hz = lz + 1.0f;
    float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    float spec = std::pow(std::max(0.0f, (nx * hx + ny * hy + nz * hz) / hl), 40.0f);
    float rim = std::pow(1.0f - nz, 2.0f);
    Colour c = scale(base, 0.22f + 0.85f * diffuse + 0.35f * rim);
    return { c.r + spec, c.g + spec, c.b + spec };
}

void drawStar(Canvas& c, float x, float y, float size, float bright, const Colour& tint)
{
    int r = int(size * 3) + 2;
    for (int py = int(y) - r; py <= int(y) + r; ++py) {
        for (int px = int(x) - r; px <= int(x) + r; ++px) {
            float d2 = (px + 0.5f - x) * (px + 0.5f - x) + (py + 0.5f - y) * (py + 0.5f - y);
            c.addLight(px, py, tint, bright * std::exp(-d2 / (2 * size * size)));
        }
    }
}

// Fades a picture's alpha to zero over the outermost pixels, so that a
// texture clamped at its edges shows nothing beyond them.
void clearBorder(Canvas& c, int margin)
{
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            int edge = std::min(std::min(x, y), std::min(c.width() - 1 - x, c.height() - 1 - y));
            if (edge < margin)
                c.cut(x, y, float(edge) / margin);
        }
    }
}

} // namespace

Canvas background()
{
    const int W = 1024, H = 768;
    const float horizon = 500.0f;
    Canvas c(W, H);

    // Sky: deep blue at the top, purple and a warm glow towards the horizon.
    const Colour top = { 0.02f, 0.01f, 0.08f }, middle = { 0.12f, 0.03f, 0.24f },
                 low = { 0.50f, 0.10f, 0.38f };
    for (int y = 0; y < H; ++y) {
        float t = std::min(y / horizon, 1.0f);
        Colour sky = t < 0.6f ? mixColour(top, middle, t / 0.6f) : mixColour(middle, low, (t - 0.6f) / 0.4f);
        for (int x = 0; x < W; ++x)
            c.over(x, y, sky, 1.0f);
    }

    Rng rng(0x5EED0001u);
    for (int i = 0; i < 700; ++i) {
        float x = rng.uniform() * W;
        float y = rng.uniform() * (horizon - 30);
        float u = rng.uniform();
        float bright = (0.25f + 0.75f * u * u * u) * (1.0f - y / horizon);
        float kind = rng.uniform();
        Colour tint = kind < 0.2f ? Colour { 0.7f, 0.8f, 1.0f }
            : kind < 0.3f         ? Colour { 1.0f, 0.85f, 0.7f }
                                  : Colour { 1, 1, 1 };
        drawStar(c, x, y, 0.5f + 0.6f * rng.uniform(), bright, tint);
    }
    // A few bright stars with four-pointed glints.
    for (int i = 0; i < 14; ++i) {
        float x = rng.uniform() * W, y = rng.uniform() * (horizon - 180);
        drawStar(c, x, y, 1.4f, 1.0f, { 0.9f, 0.95f, 1.0f });
        for (int k = -16; k <= 16; ++k) {
            float a = 0.5f * std::exp(-std::fabs(float(k)) / 4.0f);
            c.addLight(int(x) + k, int(y), { 0.7f, 0.8f, 1.0f }, a);
            c.addLight(int(x), int(y) + k, { 0.7f, 0.8f, 1.0f }, a);
        }
    }

    // The sun, cut by widening stripes towards its lower edge, with a halo.
    const float sunX = 512, sunY = 400, sunR = 150;
    for (int y = 0; y < int(horizon); ++y) {
        for (int x = 0; x < W; ++x) {
            float d = circleDistance(x + 0.5f, y + 0.5f, sunX, sunY, sunR);
            if (d > 0) {
                c.addLight(x, y, { 1.0f, 0.3f, 0.5f }, 0.45f * std::exp(-d / 70.0f));
                continue;
            }
            float t = (y - (sunY - sunR)) / (2 * sunR);
            Colour sun = mixColour({ 1.0f, 0.92f, 0.45f }, { 1.0f, 0.18f, 0.55f }, smooth(0.1f, 0.8f, t));
            float alpha = coverage(d);
            if (y > sunY - 40) {
                float period = 24.0f;
                float gap = 2.0f + 10.0f * (y - (sunY - 40)) / (sunR + 40);
                float pos = std::fmod(y - (sunY - 40), period);
                alpha *= std::clamp(std::fabs(pos - period / 2) - gap / 2, 0.0f, 1.0f);
            }
            c.over(x, y, sun, alpha);
        }
    }

    // Two mountain ridges, lower in the middle so the sun shows between them.
    for (int layer = 0; layer < 2; ++layer) {
        const Colour rock = layer == 0 ? Colour { 0.10f, 0.03f, 0.18f } : Colour { 0.05f, 0.01f, 0.10f };
        for (int x = 0; x < W; ++x) {
            float sides = 0.25f + 0.75f * std::pow(std::fabs(x - 512.0f) / 512.0f, 1.5f);
            float s = layer == 0 ? 60 + 30 * std::sin(x * 0.013f + 1.0f) + 18 * std::sin(x * 0.037f + 2.0f)
                    + 7 * std::sin(x * 0.091f)
                                 : 35 + 20 * std::sin(x * 0.021f + 4.0f) + 10 * std::sin(x * 0.057f + 0.5f)
                    + 5 * std::sin(x * 0.13f);
            float ridge = horizon - s * sides * (layer == 0 ? 1.6f : 1.1f);
            for (int y = int(ridge) - 2; y < int(horizon); ++y) {
                float d = ridge - (y + 0.5f);
                c.over(x, y, rock, coverage(d));
                // A thin magenta rim where the sunset catches the ridge.
                if (layer == 0)
                    c.addLight(x, y, { 0.8f, 0.2f, 0.6f }, 0.35f * std::exp(-std::fabs(d) / 2.0f));
            }
        }
    }

    // The floor: dark purple with a neon grid in perspective. Grid rows lie at
    // whole depths, y = horizon + 120 / depth; grid columns are the lines
    // x - 512 = k * (y - horizon) / 3 through the vanishing point.
    for (int y = int(horizon); y < H; ++y) {
        float below = y + 0.5f - horizon;
        float depth = 120.0f / below;
        Colour floor
            = mixColour({ 0.10f, 0.01f, 0.16f }, { 0.02f, 0.0f, 0.05f }, std::min(below / 200.0f, 1.0f));
        Colour lineColour
            = mixColour({ 0.2f, 0.9f, 1.0f }, { 1.0f, 0.25f, 0.8f }, std::min(depth / 12.0f, 1.0f));
        float fade = std::exp(-depth / 25.0f);
        // Lines closer together than a few pixels fade out instead of turning into moire.
        float row = std::round(depth);
        float rowDist = row > 0 ? std::fabs(below - 120.0f / row) : 1e6f;
        float rowFade = std::clamp((120.0f / (depth * depth) - 3.0f) / 5.0f, 0.0f, 1.0f);
        float rowLight = rowFade * (coverage(rowDist - 0.7f) + 0.3f * std::exp(-rowDist / 2.5f));
        for (int x = 0; x < W; ++x) {
            c.over(x, y, floor, 1.0f);
            float offset = x + 0.5f - 512.0f;
            float k = std::round(offset * 3.0f / below);
            float slant = std::sqrt(1.0f + k * k / 9.0f);
            float colDist = std::fabs(offset - k * below / 3.0f) / slant;
            float colFade = std::clamp((below / 3.0f / slant - 4.0f) / 6.0f, 0.0f, 1.0f);
            float col = colFade * (coverage(colDist - 0.7f) + 0.3f * std::exp(-colDist / 2.5f));
            c.addLight(x, y, lineColour, std::max(rowLight, col) * fade);
        }
    }
    // A bright line along the horizon itself.
    for (int y = int(horizon) - 12; y < int(horizon) + 12; ++y) {
        float a = 0.6f * std::exp(-std::fabs(y + 0.5f - horizon) / 3.0f);
        for (int x = 0; x < W; ++x)
            c.addLight(x, y, { 1.0f, 0.4f, 0.8f }, a);
    }
    return c;
}

Canvas animationSheet()
{
    const int FW = 572, FH = 196, COLUMNS = 3, FRAMES = 6;
    Canvas sheet(FW * COLUMNS, FH * (FRAMES / COLUMNS));
    const float wavelength = 286.0f, amplitude = 46.0f, cy = FH / 2.0f;
    for (int f = 0; f < FRAMES; ++f) {
        Canvas frame(FW, FH);
        float phase = 2.0f * PI * f / FRAMES;
        auto wave = [&](float x, float shift) {
            return cy + amplitude * std::sin(2.0f * PI * x / wavelength - phase + shift);
        };
        auto slope = [&](float x, float shift) {
            return amplitude * 2.0f * PI / wavelength * std::cos(2.0f * PI * x / wavelength - phase + shift);
        };

        // Two glowing waves, cyan and magenta, half a wave apart.
        const Colour waveColours[2] = { { 0.25f, 0.95f, 1.0f }, { 1.0f, 0.3f, 0.85f } };
        for (int w = 0; w < 2; ++w) {
            float shift = w * PI;
            for (int y = 0; y < FH; ++y) {
                for (int x = 0; x < FW; ++x) {
                    float px = x + 0.5f, py = y + 0.5f;
                    float s = slope(px, shift);
                    float d = std::fabs(py - wave(px, shift)) / std::sqrt(1 + s * s);
                    float ends = std::sin(PI * px / FW);
                    float core = coverage(d - 2.0f);
                    float glow = 0.55f * std::exp(-d / 7.0f);
                    frame.over(x, y, mixColour(waveColours[w], { 1, 1, 1 }, core * 0.6f),
                        std::max(core, glow) * ends);
                }
            }
        }

        // Ten balls riding the waves; the nearer (larger) ones are drawn last.
        struct Ball {
            float x, y, r;
            Colour colour;
        };
        Ball balls[10];
        for (int i = 0; i < 10; ++i) {
            float x = 34.0f + i * (FW - 68.0f) / 9.0f;
            float shift = (i % 2) * PI;
            float angle = 2.0f * PI * x / wavelength - phase + shift;
            balls[i]
                = { x, wave(x, shift), 19.0f + 7.0f * std::cos(angle), hsv(0.5f + 0.045f * i, 0.75f, 1.0f) };
        }
        std::sort(balls, balls + 10, [](const Ball& a, const Ball& b) { return a.r < b.r; });
        for (const Ball& b : balls) {
            int x0 = int(b.x - b.r - 8), x1 = int(b.x + b.r + 8);
            int y0 = int(b.y - b.r - 8), y1 = int(b.y + b.r + 8);
            for (int y = y0; y <= y1; ++y) {
                for (int x = x0; x <= x1; ++x) {
                    float dx = x + 0.5f - b.x, dy = y + 0.5f - b.y;
                    float d = std::hypot(dx, dy) - b.r;
                    if (d > 0) {
                        frame.over(x, y, b.colour, 0.45f * std::exp(-d / 3.0f));
                    } else {
                        frame.over(x, y, ballShade(dx, dy, b.r, b.colour), coverage(d));
                    }
                }
            }
        }
        clearBorder(frame, 2);
        sheet.blit(frame, (f % COLUMNS) * FW, (f / COLUMNS) * FH);
    }
    return sheet;
}

Canvas smiley()
{
    const int S = 128;
    const float cx = 64, cy = 64, radius = 58;
    Canvas c(S, S);
    const Colour outline = { 0.35f, 0.17f, 0.02f }, ink = { 0.18f, 0.08f, 0.02f };
    for (int y = 0; y < S; ++y) {
        for (int x = 0; x < S; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float d = circleDistance(px, py, cx, cy, radius);
            if (d > 1)
                continue;
            // The yellow ball with a dark outline.
            c.over(x, y, outline, coverage(d));
            c.over(x, y, ballShade(px - cx, py - cy, radius, { 1.0f, 0.8f, 0.12f }), coverage(d + 3.0f));
            // Rosy cheeks.
            for (int side = -1; side <= 1; side += 2) {
                float cd = circleDistance(px, py, cx + side * 32.0f, 80.0f, 10.0f);
                c.over(x, y, { 1.0f, 0.45f, 0.35f }, 0.35f * coverage(cd / 4.0f));
            }
            // Eyes: tall ovals with a white glint.
            for (int side = -1; side <= 1; side += 2) {
                float ex = cx + side * 20.0f, ey = 48.0f;
                float e = (std::hypot((px - ex) / 7.0f, (py - ey) / 11.0f) - 1.0f) * 7.0f;
                c.over(x, y, ink, coverage(e));
                c.over(x, y, { 1, 1, 1 }, coverage(circleDistance(px, py, ex - 2.0f, ey - 4.0f, 2.5f)));
            }
            // The smile: an arc of the lower half of a circle with round ends.
            const float sx = cx, sy = 60.0f, sr = 34.0f, halfWidth = 3.5f;
            float a = std::atan2(py - sy, px - sx);
            const float from = 0.45f, to = PI - 0.45f;
            float m;
            if (a >= from && a <= to) {
                m = std::fabs(std::hypot(px - sx, py - sy) - sr);
            } else {
                float d0 = std::hypot(px - (sx + sr * std::cos(from)), py - (sy + sr * std::sin(from)));
                float d1 = std::hypot(px - (sx + sr * std::cos(to)), py - (sy + sr * std::sin(to)));
                m = std::min(d0, d1);
            }
            c.over(x, y, ink, coverage(m - halfWidth));
        }
    }
    return c;
}

Canvas gate(int kind)
{
    const int S = 256;
    const float cx = 128, cy = 128;
    Canvas c(S, S);
    for (int y = 0; y < S; ++y) {
        for (int x = 0; x < S; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float outer, inner; // signed distances to the outer and inner outline
            float gaps = -1e6f; // signed distance into cuts through the band
            Colour metal, neon;
            float band; // width of the frame band
            if (kind == 0) {
                outer = boxDistance(px, py, cx, cy, 112, 112, 14);
                inner = boxDistance(px, py, cx, cy, 80, 80, 8);
                band = 32;
                metal = mixColour({ 0.55f, 0.70f, 0.85f }, { 0.20f, 0.30f, 0.50f }, py / S);
                neon = { 0.3f, 0.95f, 1.0f };
            } else if (kind == 1) {
                float r = std::hypot(px - cx, py - cy);
                outer = r - 114;
                inner = r - 86;
                band = 28;
                float angle = std::atan2(py - cy, px - cx);
                metal = mixColour(
                    { 1.0f, 0.55f, 0.10f }, { 1.0f, 0.15f, 0.60f }, 0.5f + 0.5f * std::sin(2 * angle));
                neon = { 1.0f, 0.9f, 0.5f };
                // Twelve segments with narrow gaps between them.
                float seg = std::fmod(angle + 2 * PI, PI / 6) - PI / 12;
                gaps = 2.5f - (PI / 12 - std::fabs(seg)) * r;
            } else {
                outer = polygonDistance(px, py, cx, cy, 120, 8, PI / 8);
                inner = polygonDistance(px, py, cx, cy, 90, 8, PI / 8);
                band = 28;
                metal = mixColour({ 0.20f, 0.95f, 0.60f }, { 0.10f, 0.45f, 0.90f }, py / S);
                neon = { 0.6f, 1.0f, 0.7f };
            }
            float solid = std::max(std::max(outer, -inner), gaps);
            // Depth of the point inside the band: 0 at its edges, 1 in the middle.
            float depth = std::clamp(-solid / (band / 2), 0.0f, 1.0f);
            float light = 0.45f + 0.45f * std::sqrt(depth) + 0.25f * (1.0f - (px + py) / (2 * S));
            Colour body = scale(metal, light);
            if (kind == 2) {
                // Dark chevrons on the four straight sides point into the gate.
                float ax = std::fabs(px - cx), ay = std::fabs(py - cy);
                float along = std::min(ax, ay), across = std::max(ax, ay);
                if (across > 94 && across < 114 && along < 14 - (114 - across) * 0.6f)
                    body = scale(body, 0.35f);
            }
            if (kind == 0) {
                // Rivets near the four corners.
                for (int k = 0; k < 4; ++k) {
                    float rx = cx + (k % 2 ? 96 : -96), ry = cy + (k / 2 ? 96 : -96);
                    float rd = circleDistance(px, py, rx, ry, 5);
                    if (rd < 1)
                        body = mixColour(
                            body, ballShade(px - rx, py - ry, 5, { 0.8f, 0.85f, 0.9f }), coverage(rd));
                }
            }
            // Soft outer glow, the frame, its neon inner edge and a haze inside.
            c.over(x, y, neon, 0.5f * std::exp(-std::max(outer, 0.0f) / 4.0f) * (outer > 0 ? 1.0f : 0.0f));
            c.over(x, y, body, coverage(solid));
            float edge = std::fabs(inner + 2.0f);
            c.over(x, y, mixColour(neon, { 1, 1, 1 }, 0.5f), coverage(edge - 1.2f));
            if (inner < 0)
                c.over(x, y, neon, 0.45f * std::exp(inner / 6.0f));
        }
    }
    clearBorder(c, 4);
    return c;
}

Canvas icon()
{
    const int S = 256;
    const float corner = 40.0f;
    Canvas c(S, S);
    // The part of the background around the sun, its centre 100 pixels from
    // the tile's top, the horizon below it.
    c.blit(background(), S / 2 - 512, 100 - 400);
    // Rounded corners: keep what lies inside the tile's outline.
    for (int y = 0; y < S; ++y) {
        for (int x = 0; x < S; ++x) {
            float d = boxDistance(
                x + 0.5f, y + 0.5f, S / 2.0f, S / 2.0f, S / 2.0f - 2.0f, S / 2.0f - 2.0f, corner);
            c.cut(x, y, coverage(d));
        }
    }
    c.layOver(smiley(), (S - 128) / 2, S - 128 - 16);
    return c;
}

} // namespace pictures
