#pragma once
// CMag: the sprite of the tunnel part, a textured quad (GImage) that is always
// drawn alpha-blended (source alpha, one minus source alpha) and without the
// depth test, whatever its own blending switch says. After it is drawn,
// blending is off and the depth test on.
//
// Starts with all four corners at the origin; its owner gives it a shape.
// Owns what GImage owns. Main thread only; draw() needs the window's GL context.

#include "GImage.h"

class CMag : public GImage {
public:
    CMag()
        : GImage(GRectangle2D())
    {
    }
    ~CMag() override { }

    void render() override
    {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        GImage::render();
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }
};
