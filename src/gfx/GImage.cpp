#include "GImage.h"

GImage::GImage(const GRectangle2D& rect)
    : vertexRect(rect)
    , texRect(GVector2D(0.0f, 0.0f), 1.0f, 1.0f)
    , blending(false)
{
}

GImage::~GImage() { }

void GImage::render()
{
    if (blending) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
    }
    glVertexPointer(2, GL_FLOAT, 0, vertexRect.raw());
    glTexCoordPointer(2, GL_FLOAT, 0, texRect.raw());
    glDrawArrays(GL_QUADS, 0, 4);
    // The arrays point into this object; leave no pointer to it behind.
    glVertexPointer(2, GL_FLOAT, 0, nullptr);
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    if (blending) {
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }
}

void GImage::enableStates()
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

void GImage::disableStates()
{
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void GImage::setVertices(const GRectangle2D& rect) { vertexRect = rect; }

void GImage::setTexVertices(const GRectangle2D& rect) { texRect = rect; }

void GImage::setBlending(bool on) { blending = on; }
