#pragma once
// EglContext: an OpenGL context without a window, display server or GPU: Mesa's
// surfaceless EGL platform, desktop OpenGL in the compatibility profile (what
// the demo's fixed-function drawing needs), drawing into an off-screen pbuffer
// of the demo's screen size with 8-bit RGBA colour, with or without a depth
// buffer. Frames drawn into it are read back with glReadPixels.
//
// Owns: the EGL display connection, the pbuffer and the context (open() to
// close()). The thread that calls open() has the context current and is the
// only one that may draw; close() on the same thread.

#include <EGL/egl.h>

#include <string>

class EglContext {
public:
    EglContext();
    // Closes the context if it is open.
    ~EglContext();

    // Makes the context and its width x height pbuffer and makes them current
    // on the calling thread. False with the reason in *error.
    //
    // Without a depth buffer (`depthBuffer` false) Mesa's llvmpipe draws the
    // scroller faster and with the same pixels, but the tunnel's gates
    // (linearly filtered textures in perspective) come out slightly different
    // although they never use the depth test: leave it out only for drawing
    // whose frames have been compared (scripts/compare-frames.sh).
    bool open(int width, int height, bool depthBuffer, std::string* error);
    // Releases the context, the pbuffer and the display; safe when not open.
    void close();

private:
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    EGLDisplay display;
    EGLSurface surface;
    EGLContext context;
};
