/*
 * Sets a window-wide viewport and a 45-degree perspective, then leaves an identity model-view
 * matrix current for drawing.
 */
#include "Projection.h"

#include <GL/gl.h>
#include <GL/glu.h>

void setPerspectiveProjection(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, static_cast<float>(width) / static_cast<float>(height), 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
