#pragma once
// A floating-point RGBA picture for drawing the demo's images. Colours are
// kept premultiplied by alpha while drawing, so layers compose with the
// ordinary "over" rule; writePng turns them back into straight alpha.
// Shapes are given as signed distances (negative inside, in pixels), which
// gives every edge one pixel of anti-aliasing.

#include <string>
#include <vector>

namespace pictures {

struct Colour {
    float r, g, b;
};

Colour mixColour(const Colour& a, const Colour& b, float t);

class Canvas {
public:
    Canvas(int width, int height);
    int width() const { return w; }
    int height() const { return h; }

    // Lays colour `c` with opacity `alpha` (0..1) over the pixel.
    void over(int x, int y, const Colour& c, float alpha);
    // Adds light to the pixel (glows on an opaque picture).
    void addLight(int x, int y, const Colour& c, float amount);
    // Multiplies the pixel's opacity (and premultiplied colour) by `keep`.
    void cut(int x, int y, float keep);
    // Copies all of `src` with its top-left corner at (dx, dy).
    void blit(const Canvas& src, int dx, int dy);
    // Lays all of `src` over this picture with its top-left corner at (dx, dy),
    // by the "over" rule (src's transparent parts leave this one showing).
    void layOver(const Canvas& src, int dx, int dy);

    // Writes an 8-bit PNG: RGBA (colour type 6) if `alpha`, else RGB (type 2).
    // Fully transparent pixels get the colour of the nearest drawn pixels so
    // that linear filtering shows no dark fringes. Prints a line on failure.
    bool writePng(const std::string& path, bool alpha) const;

private:
    int w, h;
    std::vector<float> px; // premultiplied r, g, b, a per pixel
};

// Coverage (0..1) of a pixel whose centre lies at signed distance d from an edge.
float coverage(float d);

// Signed distances of simple shapes, at point (x, y).
float circleDistance(float x, float y, float cx, float cy, float radius);
float boxDistance(float x, float y, float cx, float cy, float halfW, float halfH, float corner);
float polygonDistance(float x, float y, float cx, float cy, float radius, int sides, float angle);

} // namespace pictures
