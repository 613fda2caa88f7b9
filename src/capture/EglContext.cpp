/*
 * Opens a windowless desktop-OpenGL context on Mesa's surfaceless EGL platform, drawing into a
 * pbuffer, and tears it down again. open() walks one fixed chain: client-extension check, display,
 * API binding, config, pbuffer, context, make current. Each failure after the display exists goes
 * through close(), so a failed open leaves nothing behind. close() decides everything by the
 * display handle, which is why open() resets that handle when initialisation fails. eglFailure()
 * tags each message with the code from eglGetError().
 */
#include "EglContext.h"

#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>

namespace {

// "what failed (EGL error 0x300x)".
std::string eglFailure(const char* what)
{
    // Called right after the failing EGL call, since eglGetError() reports the calling thread's
    // most recent error.
    char code[32];
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
    return std::string(what) + " (EGL error " + code + ")";
}

bool hasExtension(const char* list, const char* name)
{
    // A null list counts as lacking every extension.
    if (!list)
        return false;
    const size_t length = std::strlen(name);
    // Extension names can be prefixes of others, so each hit must be a whole word: searching
    // "EGL_X" in "EGL_X_more EGL_X" rejects the first hit (followed by '_') and accepts the second
    // (after a space, before '\0'). Resuming at p + 1 finds every later hit.
    for (const char* p = std::strstr(list, name); p; p = std::strstr(p + 1, name)) {
        const bool startsWord = p == list || p[-1] == ' ';
        const bool endsWord = p[length] == ' ' || p[length] == '\0';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

} // namespace

EglContext::EglContext()
    : display(EGL_NO_DISPLAY)
    , surface(EGL_NO_SURFACE)
    , context(EGL_NO_CONTEXT)
{
}

EglContext::~EglContext() { close(); }

bool EglContext::open(int width, int height, bool depthBuffer, std::string* error)
{
    // Reopening first releases any earlier display, pbuffer and context.
    close();
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        *error = "EGL has no surfaceless platform (Mesa's EGL_MESA_platform_surfaceless)";
        return false;
    }
    display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, NULL);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, NULL, NULL)) {
        *error = eglFailure("Unable to open an EGL display");
        // eglInitialize can fail on a non-null display; clearing the handle makes close() return
        // at once instead of terminating it.
        display = EGL_NO_DISPLAY;
        return false;
    }
    // Must come before eglChooseConfig and eglCreateContext, which use the thread's bound API;
    // EGL's default is OpenGL ES.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        *error = eglFailure("EGL offers no desktop OpenGL");
        close();
        return false;
    }

    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE,
        EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE,
        EGL_OPENGL_BIT,
        EGL_RED_SIZE,
        8,
        EGL_GREEN_SIZE,
        8,
        EGL_BLUE_SIZE,
        8,
        EGL_ALPHA_SIZE,
        8,
        EGL_DEPTH_SIZE,
        depthBuffer ? 16 : 0,
        EGL_NONE,
    };
    EGLConfig config;
    EGLint count = 0;
    // count < 1 catches a call that succeeds but matches no configuration; only the first match is
    // used.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
        *error = eglFailure("EGL has no 32-bit OpenGL pbuffer configuration");
        close();
        return false;
    }

    // The pbuffer is the only drawing target, exactly width x height.
    const EGLint surfaceAttributes[] = { EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE };
    surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE) {
        *error = eglFailure("Unable to make an EGL pbuffer");
        close();
        return false;
    }
    // No version or profile asked for: a context of the compatibility profile,
    // which keeps the fixed-function pipeline.
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, NULL);
    if (context == EGL_NO_CONTEXT) {
        *error = eglFailure("Unable to make an OpenGL context");
        close();
        return false;
    }
    // Binds the pbuffer as both draw and read surface, on this thread only.
    if (!eglMakeCurrent(display, surface, surface, context)) {
        *error = eglFailure("Unable to make the OpenGL context current");
        close();
        return false;
    }
    return true;
}

void EglContext::close()
{
    if (display == EGL_NO_DISPLAY)
        return;
    // Unbinds first, so the context and surface are not current when destroyed and are freed now
    // rather than marked for later deletion.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context != EGL_NO_CONTEXT)
        eglDestroyContext(display, context);
    if (surface != EGL_NO_SURFACE)
        eglDestroySurface(display, surface);
    eglTerminate(display);
    // Drops this thread's remaining EGL state after the display is gone.
    eglReleaseThread();
    // With all three handles reset, a second close() or the destructor returns at once.
    context = EGL_NO_CONTEXT;
    surface = EGL_NO_SURFACE;
    display = EGL_NO_DISPLAY;
}
