// Records the fixed-function GL state that images draw under, so that they can pick cheaper ways
// of drawing without querying the GL each frame. The record is filled in one of two ways.
// setPixelProjection() sets the GL itself and writes the matching matrices while assuming initial
// values for the rest. read() queries each state from the GL. holds() re-reads into a temporary
// and compares it with the record. Each predicate returns false until one of those two calls has
// set known.
#define GL_GLEXT_PROTOTYPES 1
#include "GDrawState.h"

#include <GL/glext.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

// Serves as the initial model-view and projection matrices and as the reference for the
// texture-matrix test in read().
const GLfloat IDENTITY[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };

// The client arrays besides vertices and texture coordinates.
const GLenum OTHER_ARRAYS[]
    = { GL_NORMAL_ARRAY, GL_INDEX_ARRAY, GL_EDGE_FLAG_ARRAY, GL_FOG_COORD_ARRAY, GL_SECONDARY_COLOR_ARRAY };

bool enabled(GLenum cap) { return glIsEnabled(cap) == GL_TRUE; }

bool sameMatrix(const GLfloat* a, const GLfloat* b) { return std::equal(a, a + 16, b); }

} // namespace

GDrawState::GDrawState()
    : known(false)
    , modelviewMatrix()
    , projectionMatrix()
    , viewportBox()
    , currentColor()
{
    // Fills the fields with defined values even while known is false; the predicates still refuse
    // them through known.
    initialValues();
}

void GDrawState::initialValues()
{
    std::memcpy(modelviewMatrix, IDENTITY, sizeof IDENTITY);
    std::memcpy(projectionMatrix, IDENTITY, sizeof IDENTITY);
    std::fill(currentColor, currentColor + 4, 1.0f);
    lighting = false;
    env = GL_MODULATE;
    otherUnits = false;
    colorArray = false;
    extraArrays = false;
    program = false;
    equationRgb = GL_FUNC_ADD;
    equationAlpha = GL_FUNC_ADD;
    stencilTest = false;
    alphaTestOn = false;
    alphaFunction = GL_ALWAYS;
    alphaReference = 0.0f;
    polygonSmooth = false;
    logicOp = false;
    textureIdentity = true;
    textureGen = false;
}

void GDrawState::setPixelProjection(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Resets both matrices to identity first, so the writes below only change the entries that
    // glOrtho sets.
    initialValues();
    viewportBox[0] = 0;
    viewportBox[1] = 0;
    viewportBox[2] = width;
    viewportBox[3] = height;
    // glOrtho(0, w, h, 0, -1, 1), as the GL forms it in single precision.
    projectionMatrix[0] = 2.0f / static_cast<GLfloat>(width);
    projectionMatrix[5] = -2.0f / static_cast<GLfloat>(height);
    projectionMatrix[10] = -1.0f;
    projectionMatrix[12] = -1.0f;
    projectionMatrix[13] = 1.0f;
    known = true;
}

void GDrawState::read()
{
    glGetFloatv(GL_MODELVIEW_MATRIX, modelviewMatrix);
    glGetFloatv(GL_PROJECTION_MATRIX, projectionMatrix);
    glGetIntegerv(GL_VIEWPORT, viewportBox);
    glGetFloatv(GL_CURRENT_COLOR, currentColor);
    lighting = enabled(GL_LIGHTING);
    GLint active = GL_TEXTURE0;
    GLint clientActive = GL_TEXTURE0;
    GLint units = 1;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &clientActive);
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    otherUnits = active != GL_TEXTURE0 || clientActive != GL_TEXTURE0;
    // Stops at the first unit found enabled. It switches the active unit to query each one, which
    // is why the original unit is restored below.
    for (GLint unit = 1; unit < units && !otherUnits; ++unit) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        for (GLenum target : { GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP })
            otherUnits = otherUnits || enabled(target);
    }
    // Must come before the texture environment, texture matrix and texgen queries, which read the
    // active unit.
    glActiveTexture(static_cast<GLenum>(active));
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    colorArray = enabled(GL_COLOR_ARRAY);
    // The colour array also counts among the extra arrays.
    extraArrays = colorArray;
    for (GLenum array : OTHER_ARRAYS)
        extraArrays = extraArrays || enabled(array);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    program = current != 0;
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &equationRgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &equationAlpha);
    stencilTest = enabled(GL_STENCIL_TEST);
    alphaTestOn = enabled(GL_ALPHA_TEST);
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &alphaFunction);
    glGetFloatv(GL_ALPHA_TEST_REF, &alphaReference);
    polygonSmooth = enabled(GL_POLYGON_SMOOTH);
    logicOp = enabled(GL_COLOR_LOGIC_OP);
    GLfloat texture[16];
    glGetFloatv(GL_TEXTURE_MATRIX, texture);
    textureIdentity = sameMatrix(texture, IDENTITY);
    textureGen = enabled(GL_TEXTURE_GEN_S) || enabled(GL_TEXTURE_GEN_T) || enabled(GL_TEXTURE_GEN_R)
        || enabled(GL_TEXTURE_GEN_Q);
    known = true;
}

bool GDrawState::holds() const
{
    // An unknown record promises nothing, so there is nothing to check. Otherwise the comparisons
    // use exact float equality.
    if (!known)
        return true;
    GDrawState now;
    now.read();
    return sameMatrix(now.modelviewMatrix, modelviewMatrix)
        && sameMatrix(now.projectionMatrix, projectionMatrix)
        && std::equal(viewportBox, viewportBox + 4, now.viewportBox)
        && std::equal(currentColor, currentColor + 4, now.currentColor) && now.lighting == lighting
        && now.env == env && now.otherUnits == otherUnits && now.colorArray == colorArray
        && now.extraArrays == extraArrays && now.program == program && now.equationRgb == equationRgb
        && now.equationAlpha == equationAlpha && now.stencilTest == stencilTest
        && now.alphaTestOn == alphaTestOn && now.alphaFunction == alphaFunction
        && now.alphaReference == alphaReference && now.polygonSmooth == polygonSmooth
        && now.logicOp == logicOp && now.textureIdentity == textureIdentity && now.textureGen == textureGen;
}

void GDrawState::setColor(const float* rgba) { std::copy(rgba, rgba + 4, currentColor); }

bool GDrawState::plainFragments() const
{
    return known && !lighting && !colorArray && !otherUnits && !program
        && (env == GL_MODULATE || env == GL_REPLACE);
}

bool GDrawState::blendKeepsOpaqueSource() const
{
    // With GL_SRC_ALPHA and GL_ONE_MINUS_SRC_ALPHA, a source alpha of 1 gives src + 0*dst for add
    // and src - 0*dst for subtract. Reverse subtract, min and max give other results.
    for (GLint equation : { equationRgb, equationAlpha }) {
        if (equation != GL_FUNC_ADD && equation != GL_FUNC_SUBTRACT)
            return false;
    }
    return known;
}

bool GDrawState::blendKeepsClearDestination() const
{
    // At a source alpha of 0, add gives 0 + dst, while subtract gives 0 - dst, so only the
    // additive equations qualify.
    return known && equationRgb == GL_FUNC_ADD && equationAlpha == GL_FUNC_ADD;
}

bool GDrawState::fragmentsOnlyBlend() const { return known && !stencilTest && !polygonSmooth && !logicOp; }
