// CMag against a real GL context: always drawn blended and without the depth
// test, and leaving blending off and the depth test on, whatever its own
// blending switch and the state before.

#include "CMag.h"

#include "GLWindow.h"

#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class CMagTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(testgl::window(), nullptr);
        testgl::pixelProjection();
        testgl::glError();
    }
    void TearDown() override
    {
        glDisable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glClearDepth(1.0);
        EXPECT_EQ(testgl::glError(), static_cast<unsigned>(GL_NO_ERROR));
    }
};

TEST_F(CMagTest, NewSpriteHasAllCornersAtTheOrigin)
{
    CMag mag;
    for (const GVector2D& corner : mag.vertices().corners) {
        EXPECT_EQ(corner.x, 0.0f);
        EXPECT_EQ(corner.y, 0.0f);
    }
}

TEST_F(CMagTest, SpriteIsAlwaysDrawnBlendedOverEverythingAndLeavesBlendOffDepthOn)
{
    struct Case {
        bool blending; // the sprite's own switch
        bool blendBefore; // GL_BLEND before the draw
        bool depthTestBefore; // GL_DEPTH_TEST before the draw
    } cases[] = {
        { false, false, false },
        { false, true, true },
        { false, false, true },
        { true, false, false },
        { true, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("blending ") + (c.blending ? "on" : "off") + ", blend before "
            + (c.blendBefore ? "on" : "off") + ", depth test before " + (c.depthTestBefore ? "on" : "off"));
        std::unique_ptr<CMag> mag(new CMag());
        // Red at half alpha, on a quad of 40 x 20 pixels.
        mag->addTexture(testgl::makeSurface(testgl::Layout::RGBA32, 1, 1, { 255, 0, 0, 128 }), false);
        mag->setVertices(GRectangle2D(GVector2D(100, 100), 40, 20));
        mag->setBlending(c.blending);

        // White background, and a depth buffer nothing can pass with the test on.
        glClearColor(1, 1, 1, 1);
        glClearDepth(0.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(0, 0, 0, 0);
        glDepthFunc(GL_LESS);
        glBlendFunc(GL_ONE, GL_ZERO);
        if (c.blendBefore)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        if (c.depthTestBefore)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);

        mag->draw();

        EXPECT_TRUE(testgl::pixelIs(120, 110, testgl::Rgba { 255, 127, 127, 255 }, 3));
        EXPECT_TRUE(testgl::pixelIs(99, 110, testgl::Rgba { 255, 255, 255, 255 }));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        GLint value = 0;
        glGetIntegerv(GL_BLEND_SRC, &value);
        EXPECT_EQ(value, GL_SRC_ALPHA);
        glGetIntegerv(GL_BLEND_DST, &value);
        EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
    }
}

} // namespace
