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

#include "GDrawState.h"
#include "GObject.h"

#include <vector>

class GImage : public GObject {
public:
    // A quad over `rect` showing the whole texture, not blended.
    explicit GImage(const GRectangle2D& rect);
    ~GImage() override;

    // Takes the texture as GObject does. For a picture whose texels are only
    // opaque or clear, also finds the rectangles that cover its opaque texels,
    // which render() may draw in place of the whole quad.
    void addTexture(SDL_Surface* s, bool smooth) override;
    using GObject::addTexture;

    // Emits the quad. With blending on it sets the blend function (source
    // alpha, one minus source alpha), enables blending and disables the depth
    // test around the quad, and afterwards leaves blending off and the depth
    // test on, whatever they were before. Without blending it changes neither.
    // With a draw state, where a cheaper way gives the same pixels (colour,
    // depth and stencil) it takes it (see GImage.cpp): a quad of
    // opaque-or-clear texels, each covering whole pixels, is sent as the
    // rectangles of its opaque texels inside the viewport. Asks the GL nothing.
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
    // The state this image is drawn under (see GDrawState and its
    // precondition), which must outlive the image's draws; null (the
    // default): the plain way always. The image also takes its texture's
    // filters to be those that setTexParams() set last.
    void setDrawState(GDrawState* state);

protected:
    struct QuadOnPixels;
    // True when the quad and its texture rectangle are rectangles along the
    // axes, the quad's corners on whole window pixels and the texture's on
    // whole texels inside the texture; then fills `quad`. Works from the draw
    // state's matrices and viewport and the object's own transform.
    bool placeOnPixels(QuadOnPixels* quad) const;
    // Fills the rectangle arrays with the opaque texels' rectangles that the
    // quad shows inside the viewport; returns how many.
    GLsizei placeOpaqueRects(const QuadOnPixels& quad);

    GRectangle2D vertexRect;
    GRectangle2D texRect;
    bool blending;
    GDrawState* drawState;
    // The size of the single-level texture that addTexture() made.
    int texWidth;
    int texHeight;
    // The opaque texels of a texture whose texels are only opaque or clear,
    // as rectangles (found only when there are few enough), and room for
    // their vertices and texture coordinates.
    std::vector<GSurfacePixels::TexelRect> opaqueRects;
    bool opaqueRectsFound;
    std::vector<GLfloat> rectVertices;
    std::vector<GLfloat> rectTexCoords;
};
