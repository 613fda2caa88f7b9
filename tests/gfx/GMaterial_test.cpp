// GMaterial against a real GL context: the material, culling and texture that
// draw() leaves in the GL state, read back.

#include "GMaterial.h"

#include "GLWindow.h"
#include "TestFiles.h"

#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Tests that build GMaterial objects in different ways, call draw(), and read back the GL state it
// leaves: front-face colours and shininess, face culling, and the 2D texture switch and binding.
// The ways tested are the default constructor, the shininess argument, null or given colour
// pointers, one- or two-sidedness, and a texture file. SetUp puts a known material on both faces
// and unbinds any texture, so each value a test expects can only come from draw(). Tests that turn
// culling or texturing on switch it off again before they end, because the GL context carries over
// to the next test.
struct Colour {
    float v[4];
};

// Fills with -1 first, so a query that writes nothing gives -1 rather than a leftover value that
// could match. For GL_SHININESS only v[0] is written.
Colour frontMaterial(GLenum which)
{
    Colour c { { -1, -1, -1, -1 } };
    glGetMaterialfv(GL_FRONT, which, c.v);
    return c;
}

void expectColour(const Colour& got, float r, float g, float b, float a)
{
    EXPECT_FLOAT_EQ(got.v[0], r);
    EXPECT_FLOAT_EQ(got.v[1], g);
    EXPECT_FLOAT_EQ(got.v[2], b);
    EXPECT_FLOAT_EQ(got.v[3], a);
}

class GMaterialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT in SetUp stops the test before any GL call when there is no window.
        ASSERT_NE(testgl::window(), nullptr);
        testgl::pixelProjection();
        // A known material to start from, different from every default.
        const float start[4] = { 0.1f, 0.2f, 0.3f, 0.4f };
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, start);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, start);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, start);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 5.0f);
        glBindTexture(GL_TEXTURE_2D, 0);
        // The result is dropped here. The tests later compare it with GL_NO_ERROR to check the
        // calls they make themselves.
        testgl::glError();
    }
};

TEST_F(GMaterialTest, DefaultMaterialDrawsTwoSidedGreyWithoutTexture)
{
    ::testing::internal::CaptureStdout();
    std::unique_ptr<GMaterial> material(new GMaterial());
    // Building the default material, which has no texture name, prints nothing to stdout.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(material->getTexture()->is_valid());
    EXPECT_EQ(material->getShininess(), 32.0f);

    // Culling is switched on first, so finding it off afterwards shows that draw() disabled it for
    // the default two-sided material.
    glEnable(GL_CULL_FACE);
    material->draw();
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    expectColour(frontMaterial(GL_AMBIENT), 0.7f, 0.7f, 0.7f, 1.0f);
    expectColour(frontMaterial(GL_DIFFUSE), 0.7f, 0.7f, 0.7f, 1.0f);
    expectColour(frontMaterial(GL_SPECULAR), 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(frontMaterial(GL_SHININESS).v[0], 32.0f);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(testgl::glError(), static_cast<unsigned>(GL_NO_ERROR));
}

TEST_F(GMaterialTest, MaterialIsSetForFrontFacesOnly)
{
    GMaterial material;
    material.draw();
    // The back face must still hold SetUp's 0.1, 0.2, 0.3, 0.4 and shininess 5, which shows draw()
    // writes only GL_FRONT.
    Colour back { { 0, 0, 0, 0 } };
    glGetMaterialfv(GL_BACK, GL_AMBIENT, back.v);
    expectColour(back, 0.1f, 0.2f, 0.3f, 0.4f);
    glGetMaterialfv(GL_BACK, GL_SHININESS, back.v);
    EXPECT_EQ(back.v[0], 5.0f);
}

TEST_F(GMaterialTest, ShininessIsTwoToTheTenfoldArgumentAndOpenGLGetsAtMost128)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // stored is 2 to the power of ten times the argument. For example 0.5 gives 2^5 = 32, 0.7
    // gives 128, and 1.0 gives 1024, which reaches GL as 128. -1 gives 1/1024, and -inf gives 0.
    // SHININESS_UNSET stores 32, the same as 0.5.
    struct Case {
        float argument;
        float stored;
        float handedToGL;
    } cases[] = {
        { GMaterial::SHININESS_UNSET, 32.0f, 32.0f },
        { 0.0f, 1.0f, 1.0f },
        { 0.5f, 32.0f, 32.0f },
        { 0.7f, 128.0f, 128.0f },
        { 1.0f, 1024.0f, 128.0f },
        { 2.0f, 1048576.0f, 128.0f },
        { -1.0f, 1.0f / 1024.0f, 1.0f / 1024.0f },
        { -inf, 0.0f, 0.0f },
        { inf, inf, 128.0f },
        // A NaN is not the marker: the formula gives NaN, OpenGL gets 0.
        { nan, nan, 0.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        GMaterial material("", true, nullptr, nullptr, nullptr, c.argument);
        // NaN never equals itself, so that case is checked with isnan instead.
        if (std::isnan(c.stored))
            EXPECT_TRUE(std::isnan(material.getShininess()));
        else
            EXPECT_EQ(material.getShininess(), c.stored);
        material.draw();
        EXPECT_EQ(frontMaterial(GL_SHININESS).v[0], c.handedToGL);
        EXPECT_EQ(testgl::glError(), static_cast<unsigned>(GL_NO_ERROR));
    }
}

TEST_F(GMaterialTest, NullColourPointersKeepTheirDefaults)
{
    const float ambient[4] = { 0.1f, 0.0f, 0.0f, 1.0f };
    const float diffuse[4] = { 0.0f, 0.5f, 0.0f, 0.5f };
    const float specular[4] = { 0.0f, 0.0f, 0.25f, 0.75f };
    const float defaults[3][4]
        = { { 0.7f, 0.7f, 0.7f, 1.0f }, { 0.7f, 0.7f, 0.7f, 1.0f }, { 1.0f, 1.0f, 1.0f, 1.0f } };
    // Pointers to whole arrays, so that null can stand for "use the default".
    struct Case {
        const float (*ambient)[4];
        const float (*diffuse)[4];
        const float (*specular)[4];
    } cases[] = {
        { &ambient, nullptr, nullptr },
        { nullptr, &diffuse, nullptr },
        { nullptr, nullptr, &specular },
        { &ambient, &diffuse, &specular },
        { nullptr, nullptr, nullptr },
    };
    for (const Case& c : cases) {
        // The trace label marks which colours were given, for example "-D-" when only diffuse is
        // passed.
        SCOPED_TRACE(std::string(c.ambient ? "A" : "-") + (c.diffuse ? "D" : "-") + (c.specular ? "S" : "-"));
        GMaterial material("", true, c.ambient, c.diffuse, c.specular, GMaterial::SHININESS_UNSET);
        material.draw();
        // For each of the three slots this picks the given array or the matching row of defaults.
        const float(*want[3])[4] = { c.ambient ? c.ambient : &defaults[0],
            c.diffuse ? c.diffuse : &defaults[1], c.specular ? c.specular : &defaults[2] };
        const GLenum which[3] = { GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR };
        for (int i = 0; i < 3; ++i)
            expectColour(frontMaterial(which[i]), (*want[i])[0], (*want[i])[1], (*want[i])[2], (*want[i])[3]);
    }
}

TEST_F(GMaterialTest, OneSidedMaterialCullsAndTwoSidedDoesNot)
{
    // One-sided turns culling on whatever its state before, and two-sided turns it off. All four
    // combinations are covered.
    struct Case {
        bool twoSided;
        bool cullingBefore;
        bool cullingAfter;
    } cases[] = {
        { false, false, true },
        { false, true, true },
        { true, true, false },
        { true, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            std::string(c.twoSided ? "two-sided" : "one-sided") + (c.cullingBefore ? ", culling on" : ""));
        GMaterial material("", c.twoSided, nullptr, nullptr, nullptr, GMaterial::SHININESS_UNSET);
        if (c.cullingBefore)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        material.draw();
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE) == GL_TRUE, c.cullingAfter);
    }
    // The last case leaves culling off already; this covers an early failure.
    glDisable(GL_CULL_FACE);
}

TEST_F(GMaterialTest, TexturedMaterialLoadsItsFileAndBindsItsTexture)
{
    testfiles::TempDir dir;
    std::string name = dir.file("material.png");
    ASSERT_TRUE(
        testfiles::writePicture(name, testfiles::PictureKind::PngRGB, 4, 4, testfiles::patternPicture(4, 4)));

    ::testing::internal::CaptureStdout();
    std::unique_ptr<GMaterial> material(
        new GMaterial(name, false, nullptr, nullptr, nullptr, GMaterial::SHININESS_UNSET));
    // A successful load prints exactly these two lines.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Loading " + name + "\nLoaded ok\n");
    ASSERT_TRUE(material->getTexture()->is_valid());

    material->draw();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), material->getTexture()->getTextureId());
    // Undoes what the first draw() left, so the second material's effect can be seen on its own.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);

    // A missing texture file leaves a material that applies colours and culling only.
    ::testing::internal::CaptureStdout();
    // A file that does not exist prints nothing. The shininess argument of 0.5 is only there to
    // exercise a non-default value.
    GMaterial untextured(dir.file("missing.png"), false, nullptr, nullptr, nullptr, 0.5f);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // Unbinding first means a binding of 0 afterwards shows that draw() bound nothing.
    glBindTexture(GL_TEXTURE_2D, 0);
    untextured.draw();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    // The material is one-sided, so culling is on even without a texture.
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    glDisable(GL_CULL_FACE);
    EXPECT_EQ(testgl::glError(), static_cast<unsigned>(GL_NO_ERROR));
}

} // namespace
