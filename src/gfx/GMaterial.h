#pragma once
// GMaterial: a fixed-function surface material (ambient, diffuse and specular
// reflectance and a specular exponent for front faces), a face-culling choice
// and an optional texture, applied together by draw() before geometry is drawn.
//
// Owns its GTexture, made from a file name by the constructor (an empty name
// gives a texture that never loads). Main thread only; construction with a file
// name and draw() need the window's GL context.

#include "GTexture.h"

#include <string>

class GMaterial {
public:
    // Passed as the shininess argument, keeps the default exponent.
    static const float SHININESS_UNSET;
    // The largest specular exponent OpenGL accepts.
    static const float MAX_GL_SHININESS;

    // Default colours, exponent 32, two-sided, no texture.
    GMaterial();
    // Loads `textureFile` (progress lines on standard output). A null colour
    // pointer keeps that colour's default. A shininess other than
    // SHININESS_UNSET is normalised: the exponent becomes 2^(10 * shininess),
    // so 0 gives 1, 0.5 gives 32, 0.7 gives 128 and 1 gives 1024.
    GMaterial(const std::string& textureFile, bool twoSided, const float (*ambient)[4],
        const float (*diffuse)[4], const float (*specular)[4], float shininess);
    virtual ~GMaterial();

    // Culling, front-face material and texture (if it loaded) into the GL state.
    void draw();

    // The exponent as computed, possibly above what OpenGL accepts.
    float getShininess() const { return shininess; }
    bool isTwoSided() const { return twoSided; }
    // Borrowed; never null.
    const GTexture* getTexture() const { return texture; }

private:
    GMaterial(const GMaterial&) = delete;
    GMaterial& operator=(const GMaterial&) = delete;

    void setDefaults();

    GTexture* texture;
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float shininess;
    bool twoSided;
};
