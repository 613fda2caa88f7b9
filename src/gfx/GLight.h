#pragma once
// GLight: one fixed-function OpenGL light as a drawable. Making it switches its
// light, lighting as a whole and normal renormalisation on; draw() places the
// light at the object's position in the current model-view coordinates, as a
// point light or, once aimed with setDirection(), with a spot direction and a
// 90-degree cutoff. It emits no geometry; rotation, scale, texture and
// wireframe settings have no effect on it.
//
// Owns nothing beyond GObject. The light stays switched on for the object's
// life; destruction switches it and GL_NORMALIZE off (GL_LIGHTING stays on).
// Main thread only; construction, destruction and draw() need the window's GL
// context.

#include "GObject.h"

class GLight : public GObject {
public:
    // The light is GL_LIGHT0 + lightIndex, which must be below GL_MAX_LIGHTS
    // (checked, as is the current GL context).
    explicit GLight(unsigned lightIndex);
    ~GLight() override;

    // Sets the light's position (and spot direction and cutoff once aimed),
    // transformed by the current model-view matrix; sets the drawing colour if
    // the object has one. An aimed light goes to OpenGL as a light from the
    // direction of its position (w = 0) whose spot shines towards the target,
    // that is along -getDirection().
    void draw() override;
    // Nothing: a light has no geometry.
    void render() override;

    // Aims the light at a point: the direction is the unit vector from the
    // target towards the light's present position; moving the light later does
    // not change it. From then on the light is drawn with w = 0.
    void setDirection(float x, float y, float z);
    void setDirection(const GVector3D& target);
    // out = from - to, normalised (a zero difference stays zero).
    void calcDirection(const GVector3D& from, const GVector3D& to, GVector3D& out);

    bool isAimed() const { return hasDirection; }
    const GVector3D& getDirection() const { return direction; }

private:
    unsigned lightIndex;
    bool hasDirection;
    GVector3D direction;
};
