#pragma once
// GImage: the textured quad of the graphics kit. A GObject whose geometry is
// one GRectangle2D of vertex positions (in the local x-y plane, z = 0) with a
// second GRectangle2D of texture coordinates, corner for corner, drawn as one
// GL_QUADS primitive from client-side vertex arrays that point straight into
// the two rectangles; optionally alpha-blended.
//
// With the default texture rectangle the whole texture covers the quad, its
// first pixel row at corner 0: under a y-down pixel projection a rectangle made
// from an origin and a positive size shows its picture upright.
//
// Owns what GObject owns; the rectangles are held by value. Main thread only;
// draw() needs the window's GL context.

#include "GObject.h"

class GImage : public GObject {
public:
    // A quad over `rect` showing the whole texture, not blended.
    explicit GImage(const GRectangle2D& rect);
    ~GImage() override;

    // Emits the quad. With blending on it sets the blend function (source
    // alpha, one minus source alpha), enables blending and disables the depth
    // test around the quad, and afterwards leaves blending off and the depth
    // test on, whatever they were before. Without blending it changes neither.
    void render() override;
    // Enables the vertex and texture-coordinate client arrays.
    void enableStates() override;
    // Disables them again, in the opposite order.
    void disableStates() override;

    // Replace the vertex or texture rectangle as a whole, width and height included.
    void setVertices(const GRectangle2D& rect);
    void setTexVertices(const GRectangle2D& rect);
    const GRectangle2D& vertices() const { return vertexRect; }
    void setBlending(bool on);

protected:
    // True when the quad lies on whole window pixels, unscaled and unturned
    // against the bound texture, so that every pixel centre falls on a texel
    // centre. Reads the current matrices, viewport and bound texture.
    bool texelsOnPixels() const;

    GRectangle2D vertexRect;
    GRectangle2D texRect;
    bool blending;
};
