/*
 * Implements the canvas, whose pixels are four premultiplied floats per pixel in row-major order.
 * Each drawing call quietly drops pixels that fall outside the picture. writePng turns the colours
 * back into straight alpha, spreads them into transparent areas and rounds everything to bytes.
 * The free functions give signed distances in pixels for circles, rounded boxes and regular
 * polygons, and coverage turns such a distance into the weight passed to over or cut.
 */
#include "Canvas.h"

#include "PngFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace pictures {

Colour mixColour(const Colour& a, const Colour& b, float t)
{
    return { a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t };
}

Canvas::Canvas(int width, int height)
    : w(width)
    , h(height)
    , px(size_t(width) * height * 4, 0.0f)
{
}

void Canvas::over(int x, int y, const Colour& c, float alpha)
{
    if (x < 0 || y < 0 || x >= w || y >= h || alpha <= 0.0f)
        return;
    // Clamping keeps `keep` from going negative; zero or negative alpha has already returned,
    // leaving the pixel untouched.
    alpha = std::min(alpha, 1.0f);
    float* p = &px[(size_t(y) * w + x) * 4];
    float keep = 1.0f - alpha;
    p[0] = c.r * alpha + p[0] * keep;
    p[1] = c.g * alpha + p[1] * keep;
    p[2] = c.b * alpha + p[2] * keep;
    // Opacity builds up by the over rule, so two layers at 0.5 leave 0.75.
    p[3] = alpha + p[3] * keep;
}

void Canvas::addLight(int x, int y, const Colour& c, float amount)
{
    if (x < 0 || y < 0 || x >= w || y >= h)
        return;
    float* p = &px[(size_t(y) * w + x) * 4];
    // Alpha is left alone and channels may pass 1.0; writePng clamps them when it converts to
    // bytes.
    p[0] += c.r * amount;
    p[1] += c.g * amount;
    p[2] += c.b * amount;
}

void Canvas::cut(int x, int y, float keep)
{
    if (x < 0 || y < 0 || x >= w || y >= h)
        return;
    float* p = &px[(size_t(y) * w + x) * 4];
    for (int k = 0; k < 4; ++k)
        p[k] *= keep;
}

void Canvas::blit(const Canvas& src, int dx, int dy)
{
    for (int y = 0; y < src.h; ++y) {
        for (int x = 0; x < src.w; ++x) {
            int tx = dx + x, ty = dy + y;
            if (tx < 0 || ty < 0 || tx >= w || ty >= h)
                continue;
            // Replaces every channel, alpha included, so whatever was underneath is lost.
            for (int k = 0; k < 4; ++k)
                px[(size_t(ty) * w + tx) * 4 + k] = src.px[(size_t(y) * src.w + x) * 4 + k];
        }
    }
}

void Canvas::layOver(const Canvas& src, int dx, int dy)
{
    for (int y = 0; y < src.h; ++y) {
        for (int x = 0; x < src.w; ++x) {
            int tx = dx + x, ty = dy + y;
            if (tx < 0 || ty < 0 || tx >= w || ty >= h)
                continue;
            const float* s = &src.px[(size_t(y) * src.w + x) * 4];
            float* p = &px[(size_t(ty) * w + tx) * 4];
            // Source colours are already premultiplied, so they are added as they stand rather
            // than scaled by the source's alpha.
            const float keep = 1.0f - s[3];
            for (int k = 0; k < 4; ++k)
                p[k] = s[k] + p[k] * keep;
        }
    }
}

bool Canvas::writePng(const std::string& path, bool alpha) const
{
    // Straight colours of the drawn pixels; `known` marks where they are defined.
    std::vector<float> colour(size_t(w) * h * 3, 0.0f);
    std::vector<uint8_t> known(size_t(w) * h, 0);
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        float a = px[i * 4 + 3];
        // Pixels under half an 8-bit step of opacity count as undrawn, and their colour is rebuilt
        // from their neighbours instead.
        if (a > 0.5f / 255.0f) {
            for (int k = 0; k < 3; ++k)
                colour[i * 3 + k] = px[i * 4 + k] / a;
            known[i] = 1;
        }
    }
    // Grow the known colours outwards a few pixels into the transparent area.
    for (int pass = 0; alpha && pass < 4; ++pass) {
        std::vector<uint8_t> next = known;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                size_t i = size_t(y) * w + x;
                if (known[i])
                    continue;
                float sum[3] = { 0, 0, 0 };
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                            continue;
                        size_t j = size_t(ny) * w + nx;
                        if (!known[j])
                            continue;
                        for (int k = 0; k < 3; ++k)
                            sum[k] += colour[j * 3 + k];
                        ++n;
                    }
                }
                if (n) {
                    for (int k = 0; k < 3; ++k)
                        colour[i * 3 + k] = sum[k] / n;
                    next[i] = 1;
                }
            }
        }
        known.swap(next);
    }

    int channels = alpha ? 4 : 3;
    std::vector<uint8_t> bytes(size_t(w) * h * channels);
    auto toByte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        for (int k = 0; k < 3; ++k) {
            // An opaque picture shows its premultiplied colour over black.
            float v = alpha ? colour[i * 3 + k] : px[i * 4 + k];
            bytes[i * channels + k] = toByte(v);
        }
        if (alpha)
            bytes[i * 4 + 3] = toByte(px[i * 4 + 3]);
    }
    return writePngFile(path, w, h, channels, bytes.data());
}

// A centre exactly on the edge gives 0.5. From half a pixel inside it gives 1, and from half a
// pixel outside it gives 0.
float coverage(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

float circleDistance(float x, float y, float cx, float cy, float radius)
{
    return std::hypot(x - cx, y - cy) - radius;
}

float boxDistance(float x, float y, float cx, float cy, float halfW, float halfH, float corner)
{
    float qx = std::fabs(x - cx) - (halfW - corner);
    float qy = std::fabs(y - cy) - (halfH - corner);
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    // Inside, the result is the larger of qx and qy minus the corner. For example, at the centre
    // of a box with half sizes of 10 and a corner of 2, both are -8, so the result is -10.
    return outside + std::min(std::max(qx, qy), 0.0f) - corner;
}

float polygonDistance(float x, float y, float cx, float cy, float radius, int sides, float angle)
{
    // Distance to a regular polygon whose corners lie on `radius`: fold the
    // point into one sector and measure against that sector's edge.
    const float pi = 3.14159265358979f;
    float sector = 2.0f * pi / sides;
    float a = std::atan2(y - cy, x - cx) - angle;
    float r = std::hypot(x - cx, y - cy);
    // fmod keeps the sign of a negative angle, so the next step wraps it into [0, sector).
    a = std::fmod(a, sector);
    if (a < 0)
        a += sector;
    a -= 0.5f * sector;
    float apothem = radius * std::cos(0.5f * sector);
    // Projecting onto the sector's middle direction and subtracting the apothem gives zero on the
    // edge. For a square of radius 1, the apothem is cos(pi/4), about 0.707.
    return r * std::cos(a) - apothem;
}

} // namespace pictures
