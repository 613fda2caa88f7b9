/*
 * Opens the demo's GL window and sets its projections; each projection resets the viewport and
 * both matrices, leaving model-view current.
 */
#include "DemoGL.h"

#include "Screen.h"

#include <GL/gl.h>
#include <GL/glu.h>

SDL_Surface* openDemoWindow()
{
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Surface* screen = SDL_SetVideoMode(
        SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BPP, SDL_HWSURFACE | SDL_OPENGL | SDL_ASYNCBLIT | SDL_DOUBLEBUF);
    // A failed open leaves no context, so no projection is set.
    if (screen)
        setPerspectiveProjection(screen->w, screen->h);
    return screen;
}

void setPerspectiveProjection(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, static_cast<float>(width) / static_cast<float>(height), 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void setPixelProjection(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Passing height as bottom and 0 as top puts y=0 at the top edge.
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
