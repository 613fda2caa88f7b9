#include "GMaterial.h"

#include <SDL_opengl.h>

#include <cmath>
#include <cstring>

const float GMaterial::SHININESS_UNSET = -111222.0f;
const float GMaterial::MAX_GL_SHININESS = 128.0f;

namespace {

const float DEFAULT_AMBIENT[4] = { 0.7f, 0.7f, 0.7f, 1.0f };
const float DEFAULT_DIFFUSE[4] = { 0.7f, 0.7f, 0.7f, 1.0f };
const float DEFAULT_SPECULAR[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
const float DEFAULT_SHININESS = 32.0f;

} // namespace

GMaterial::GMaterial()
    : texture(new GTexture(std::string()))
    , shininess(DEFAULT_SHININESS)
    , twoSided(true)
{
    setDefaults();
}

GMaterial::GMaterial(const std::string& textureFile, bool twoSided, const float (*ambient)[4],
    const float (*diffuse)[4], const float (*specular)[4], float shininess)
    : texture(new GTexture(textureFile))
    , shininess(DEFAULT_SHININESS)
    , twoSided(twoSided)
{
    setDefaults();
    if (ambient)
        std::memcpy(this->ambient, *ambient, sizeof this->ambient);
    if (diffuse)
        std::memcpy(this->diffuse, *diffuse, sizeof this->diffuse);
    if (specular)
        std::memcpy(this->specular, *specular, sizeof this->specular);
    // A NaN is not equal to the marker and goes through the formula.
    if (shininess != SHININESS_UNSET) {
        float exponent = 10.0f * shininess;
        this->shininess = static_cast<float>(std::pow(2.0, static_cast<double>(exponent)));
    }
}

GMaterial::~GMaterial()
{
    delete texture;
    texture = nullptr;
}

void GMaterial::setDefaults()
{
    std::memcpy(ambient, DEFAULT_AMBIENT, sizeof ambient);
    std::memcpy(diffuse, DEFAULT_DIFFUSE, sizeof diffuse);
    std::memcpy(specular, DEFAULT_SPECULAR, sizeof specular);
    shininess = DEFAULT_SHININESS;
}

void GMaterial::draw()
{
    if (twoSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    // The stored exponent may lie above 128 (an argument above 0.7); OpenGL
    // refuses such a value and keeps the previous one, so hand it the nearest
    // value it accepts. A NaN exponent is handed over as 0.
    float glShininess = shininess;
    if (!(glShininess >= 0.0f))
        glShininess = 0.0f;
    else if (glShininess > MAX_GL_SHININESS)
        glShininess = MAX_GL_SHININESS;
    glMaterialf(GL_FRONT, GL_SHININESS, glShininess);
    texture->draw();
}
