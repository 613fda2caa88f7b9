#pragma once
// GDrawState: what the kit's images may know of the fixed-function state they
// are drawn under, without asking the GL for it on every draw. A part that
// sets up its projection through this object, or reads its state once into
// it, hands it to its images (GImage::setDrawState); they then decide their
// cheaper ways of drawing from it and from what they set themselves. An image
// without a draw state always draws the plain way, whatever the state.
//
// What it records: the viewport, the projection and model-view matrices in
// force when the images draw, the current colour, and the states that decide
// whether a cheaper way gives the plain quad's pixels: lighting, the texture
// environment mode of unit 0, other texture units, client arrays other than
// vertices and texture coordinates, the colour array among them, a current
// program, the blend equations, the stencil test, the alpha test (with its
// function and reference), polygon smoothing, the colour logic operation,
// the texture matrix and generated texture coordinates.
//
// Precondition, which holds() checks: while images draw with this state, the
// caller changes none of these except through it, and draws the images at the
// recorded model-view matrix (the images push and pop their own transform).
// The images themselves change only the current colour (an image with a
// colour of its own sets it), which they record here.
//
// Main thread only; the setters and read() need the window's GL context.

#include <GL/gl.h>

class GDrawState {
public:
    // Knows nothing: images that use it draw the plain way.
    GDrawState();

    // Sets the viewport to width x height pixels and a pixel projection over
    // it (origin at the top left, y down, one unit per pixel, depth -1 to 1),
    // loads the identity model-view matrix, and records these. Every other
    // recorded state is taken to be the GL's initial value (lighting off,
    // modulating, unit 0 only and active, no other client arrays, no program,
    // additive blend equations, no stencil or alpha test, no polygon
    // smoothing or logic operation, identity texture matrix, no generated
    // coordinates, current colour white): the caller leaves them so.
    void setPixelProjection(int width, int height);
    // Records every state listed above as the GL reports it now (one query
    // each): for a caller whose state is not the GL's initial one. Once, where
    // the state is set up; not per frame.
    void read();
    // True when the GL's state is the recorded one (one query each): the
    // precondition's check, for tests and set-up, not for every frame.
    bool holds() const;

    // The recorded state is complete (after setPixelProjection() or read()).
    bool isKnown() const { return known; }
    const GLfloat* modelview() const { return modelviewMatrix; }
    const GLfloat* projection() const { return projectionMatrix; }
    const GLint* viewport() const { return viewportBox; }
    const GLfloat* color() const { return currentColor; }
    // An image that sets the current colour records it here.
    void setColor(const float* rgba);

    // The fragment's alpha is the current colour's alpha times unit 0's
    // texel alpha (modulating or replacing), its colour comes from the current
    // colour and unit 0 alone: no lighting, no colour array, no other unit, no
    // program.
    bool plainFragments() const;
    // Unit 0's texture environment mode.
    GLint envMode() const { return env; }
    // Blending with the function an image sets gives the source where its
    // alpha is 1 (additive or subtractive equations).
    bool blendKeepsOpaqueSource() const;
    // ... and leaves the destination as it is where its alpha is 0 (additive
    // equations).
    bool blendKeepsClearDestination() const;
    // A fragment whose colour blends to nothing changes nothing else either:
    // no stencil test, no polygon smoothing, no logic operation.
    bool fragmentsOnlyBlend() const;
    // Client arrays other than vertices and texture coordinates are enabled
    // (a draw of more vertices than the quad's would read past them).
    bool otherArrays() const { return extraArrays; }
    // The texture coordinates reach the texture as given.
    bool coordinatesUnchanged() const { return textureIdentity && !textureGen; }
    bool alphaTest() const { return alphaTestOn; }
    GLint alphaFunc() const { return alphaFunction; }
    GLfloat alphaRef() const { return alphaReference; }

private:
    // Takes the GL's initial values for everything but the matrices and viewport.
    void initialValues();

    bool known;
    GLfloat modelviewMatrix[16];
    GLfloat projectionMatrix[16];
    GLint viewportBox[4];
    GLfloat currentColor[4];
    bool lighting;
    GLint env;
    bool otherUnits;
    bool colorArray;
    bool extraArrays;
    bool program;
    GLint equationRgb;
    GLint equationAlpha;
    bool stencilTest;
    bool alphaTestOn;
    GLint alphaFunction;
    GLfloat alphaReference;
    bool polygonSmooth;
    bool logicOp;
    bool textureIdentity;
    bool textureGen;
};
