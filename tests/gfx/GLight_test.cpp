// GLight against a real GL context: the switches it sets and clears, its
// position and spot parameters read back with glGetLightfv, and what it does to
// a lit quad on screen.

#include "GLight.h"

#include "GLWindow.h"

#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

struct Four {
    float v[4];
};

Four lightValue(unsigned index, GLenum which)
{
    Four f { { -9, -9, -9, -9 } };
    glGetLightfv(GL_LIGHT0 + index, which, f.v);
    return f;
}

void expectFour(const Four& got, float a, float b, float c, float d)
{
    EXPECT_NEAR(got.v[0], a, 1e-5f);
    EXPECT_NEAR(got.v[1], b, 1e-5f);
    EXPECT_NEAR(got.v[2], c, 1e-5f);
    EXPECT_NEAR(got.v[3], d, 1e-5f);
}

class GLightTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(testgl::window(), nullptr);
        resetLights();
    }
    void TearDown() override
    {
        glDisable(GL_LIGHTING);
        glLoadIdentity();
        EXPECT_EQ(testgl::glError(), static_cast<unsigned>(GL_NO_ERROR));
    }

    // Pixel projection, black window, every light off and without spot (so that
    // no case sees the spot of an earlier one), lighting off.
    void resetLights()
    {
        testgl::pixelProjection();
        const float down[3] = { 0, 0, -1 };
        for (unsigned i = 0; i < 8; ++i) {
            glDisable(GL_LIGHT0 + i);
            glLightf(GL_LIGHT0 + i, GL_SPOT_CUTOFF, 180.0f);
            glLightfv(GL_LIGHT0 + i, GL_SPOT_DIRECTION, down);
        }
        glDisable(GL_LIGHTING);
        glDisable(GL_NORMALIZE);
        testgl::glError();
    }
};

TEST_F(GLightTest, LightIsOnForTheObjectsLifeAndLightingStaysOnAfter)
{
    for (unsigned index : { 0u, 1u, 7u }) {
        SCOPED_TRACE(index);
        const unsigned other = (index + 1) % 8;
        glDisable(GL_LIGHTING);
        {
            GLight light(index);
            EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + index));
            EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + other));
            EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
            EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
        }
        EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + index));
        EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    }
}

TEST_F(GLightTest, PointLightIsPlacedThroughTheCurrentModelView)
{
    GLight light(2);
    light.move(1, 2, 3);
    light.rotate(45, 10, 20);
    light.scale(4, 4, 4);
    glLoadIdentity();
    glTranslatef(0, 0, -5);
    float before[16], after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    light.draw();
    glGetFloatv(GL_MODELVIEW_MATRIX, after);

    // Rotation and scale of the object do not enter; the model-view does.
    expectFour(lightValue(2, GL_POSITION), 1, 2, -2, 1);
    // Not aimed: no spot, the cutoff keeps its default.
    EXPECT_EQ(lightValue(2, GL_SPOT_CUTOFF).v[0], 180.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(before[i], after[i]);
    EXPECT_FALSE(light.isAimed());
}

TEST_F(GLightTest, AimedLightPointsFromTheTargetTowardsItself)
{
    struct Case {
        const char* what;
        GVector3D position;
        GVector3D target;
        float rotateZ; // degrees of model-view rotation when drawn
        GVector3D direction;
        GVector3D eyeSpot; // the spot direction as GL keeps it: the way the light shines
    } cases[] = {
        { "from +z at the origin", { 0, 0, 5 }, { 0, 0, 0 }, 0, { 0, 0, 1 }, { 0, 0, -1 } },
        { "a 3-4-5 triangle", { 3, 4, 0 }, { 0, 0, 0 }, 0, { 0.6f, 0.8f, 0 }, { -0.6f, -0.8f, 0 } },
        { "target off the origin", { 1, 1, 1 }, { 1, 1, 3 }, 0, { 0, 0, -1 }, { 0, 0, 1 } },
        { "at its own position", { 2, 2, 2 }, { 2, 2, 2 }, 0, { 0, 0, 0 }, { 0, 0, 0 } },
        { "drawn under a quarter turn", { 5, 0, 0 }, { 0, 0, 0 }, 90, { 1, 0, 0 }, { 0, -1, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GLight light(3);
        light.move(c.position);
        light.setDirection(c.target);
        EXPECT_TRUE(light.isAimed());
        EXPECT_NEAR(light.getDirection().x, c.direction.x, 1e-6f);
        EXPECT_NEAR(light.getDirection().y, c.direction.y, 1e-6f);
        EXPECT_NEAR(light.getDirection().z, c.direction.z, 1e-6f);

        glLoadIdentity();
        glRotatef(c.rotateZ, 0, 0, 1);
        light.draw();
        glLoadIdentity();
        // Aimed lights go to GL with w = 0, through the model-view like directions.
        Four position = lightValue(3, GL_POSITION);
        EXPECT_EQ(position.v[3], 0.0f);
        if (c.rotateZ == 0)
            expectFour(position, c.position.x, c.position.y, c.position.z, 0);
        Four spot = lightValue(3, GL_SPOT_DIRECTION);
        EXPECT_NEAR(spot.v[0], c.eyeSpot.x, 1e-5f);
        EXPECT_NEAR(spot.v[1], c.eyeSpot.y, 1e-5f);
        EXPECT_NEAR(spot.v[2], c.eyeSpot.z, 1e-5f);
        EXPECT_EQ(lightValue(3, GL_SPOT_CUTOFF).v[0], 90.0f);
    }
}

TEST_F(GLightTest, MovingAnAimedLightKeepsItsDirection)
{
    GLight light(0);
    light.move(0, 0, 5);
    light.setDirection(0, 0, 0);
    light.move(10, 0, 0);
    EXPECT_EQ(light.getDirection().x, 0.0f);
    EXPECT_EQ(light.getDirection().z, 1.0f);
    light.draw();
    expectFour(lightValue(0, GL_POSITION), 10, 0, 0, 0);
}

TEST_F(GLightTest, OnlyAColouredLightSetsTheDrawingColour)
{
    struct Case {
        bool coloured;
        Four want;
    } cases[] = {
        { true, { { 0.25f, 0.5f, 0.75f, 1.0f } } },
        { false, { { 0.1f, 0.2f, 0.3f, 0.4f } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coloured);
        GLight light(1);
        if (c.coloured)
            light.color(0.25f, 0.5f, 0.75f, 1.0f);
        glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
        light.draw();
        Four current;
        glGetFloatv(GL_CURRENT_COLOR, current.v);
        expectFour(current, c.want.v[0], c.want.v[1], c.want.v[2], c.want.v[3]);
    }
}

// A red quad facing the viewer, lit by light 0 alone, at the middle of the window.
class GLightPixelTest : public GLightTest {
protected:
    void drawQuad()
    {
        const float black[4] = { 0, 0, 0, 1 }, red[4] = { 1, 0, 0, 1 };
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, red);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
        glNormal3f(0, 0, 1);
        glBegin(GL_QUADS);
        glVertex2f(412, 284);
        glVertex2f(412, 484);
        glVertex2f(612, 484);
        glVertex2f(612, 284);
        glEnd();
    }
};

TEST_F(GLightPixelTest, QuadIsLitOnlyByALightInFrontOfIt)
{
    struct Case {
        const char* what;
        GVector3D position;
        bool aimed;
        testgl::Rgba want;
    } cases[] = {
        // Aimed: a light from the direction of its position, shining at the target.
        { "aimed from the front", { 0, 0, 1 }, true, { 255, 0, 0, 255 } },
        // Lighting is per vertex: a far light makes the quad's corners all but head-on.
        { "a point in front", { 512, 384, 5000 }, false, { 255, 0, 0, 255 } },
        { "a point behind", { 512, 384, -5000 }, false, { 0, 0, 0, 255 } },
        { "aimed from behind", { 0, 0, -1 }, true, { 0, 0, 0, 255 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetLights();
        {
            GLight light(0);
            light.move(c.position);
            if (c.aimed)
                light.setDirection(0, 0, 0);
            light.draw();
            drawQuad();
            EXPECT_TRUE(testgl::pixelIs(512, 384, c.want));
        }
        // With the light gone and lighting still on, nothing lights the quad.
        glClearColor(0, 0, 1, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0, 0, 0, 0);
        drawQuad();
        EXPECT_TRUE(testgl::pixelIs(512, 384, testgl::Rgba { 0, 0, 0, 255 }));
    }
}

} // namespace
