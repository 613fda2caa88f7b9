#include "GLight.h"

#include "Check.h"

namespace {

const float SPOT_CUTOFF_DEGREES = 90.0f;

} // namespace

GLight::GLight(unsigned lightIndex)
    : lightIndex(lightIndex)
    , hasDirection(false)
    , direction(0.0f, 0.0f, 0.0f)
{
    DEMO_CHECK(glGetString(GL_VERSION) != nullptr,
        "GLight switches its light on when it is made: open the window (openDemoWindow()) first");
    GLint lights = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &lights);
    DEMO_CHECK(lightIndex < static_cast<unsigned>(lights),
        "GLight's index counts from GL_LIGHT0: use one below GL_MAX_LIGHTS (8 in every OpenGL)");
    glEnable(GL_LIGHT0 + lightIndex);
    glEnable(GL_LIGHTING);
    glEnable(GL_NORMALIZE);
}

GLight::~GLight()
{
    glDisable(GL_LIGHT0 + lightIndex);
    glDisable(GL_NORMALIZE);
}

void GLight::draw()
{
    const GLenum light = GL_LIGHT0 + lightIndex;
    glPushMatrix();
    if (hasColor)
        glColor4f(rgba[0], rgba[1], rgba[2], rgba[3]);
    const float place[4] = { position.x, position.y, position.z, hasDirection ? 0.0f : 1.0f };
    glLightfv(light, GL_POSITION, place);
    if (hasDirection) {
        // `direction` points from the target back to the light, while OpenGL's
        // spot direction is the way the light shines. Handed over as it is, the
        // cone would open away from the target and the aimed light would light
        // nothing (the spot factor is 0 on every vertex); the light shines the
        // other way, towards its target.
        const float spot[3] = { -direction.x, -direction.y, -direction.z };
        glLightfv(light, GL_SPOT_DIRECTION, spot);
        glLightf(light, GL_SPOT_CUTOFF, SPOT_CUTOFF_DEGREES);
    }
    glPopMatrix();
}

void GLight::render() { }

void GLight::setDirection(float x, float y, float z) { setDirection(GVector3D(x, y, z)); }

void GLight::setDirection(const GVector3D& target)
{
    calcDirection(position, target, direction);
    hasDirection = true;
}

void GLight::calcDirection(const GVector3D& from, const GVector3D& to, GVector3D& out)
{
    out = from - to;
    out.normalize();
}
