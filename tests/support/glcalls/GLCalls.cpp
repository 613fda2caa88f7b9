/*
 * Counts a few GL calls through the linker's --wrap: each __wrap_ function raises one counter in
 * the shared totals and then forwards to __real_, which the linker binds to the GL's own function.
 * Pushes and draws have one function each, while seven state queries share the queries counter.
 * counts() returns a copy of the totals and reset() sets all three to zero, so a test resets, runs
 * the code under test, then reads the counts.
 */
#include "GLCalls.h"

#include <GL/gl.h>

namespace {

// A plain struct, not atomic, so the wrapped calls must all come from one thread.
glcalls::Counts counted { 0, 0, 0 };

} // namespace

glcalls::Counts glcalls::counts() { return counted; }

void glcalls::reset() { counted = Counts { 0, 0, 0 }; }

extern "C" {

// These are only declared; under --wrap the linker resolves each one to the original GL symbol.
void __real_glPushMatrix();
void __real_glDrawArrays(GLenum mode, GLint first, GLsizei count);
void __real_glGetFloatv(GLenum name, GLfloat* out);
void __real_glGetIntegerv(GLenum name, GLint* out);
void __real_glGetBooleanv(GLenum name, GLboolean* out);
GLboolean __real_glIsEnabled(GLenum cap);
void __real_glGetTexEnviv(GLenum target, GLenum name, GLint* out);
void __real_glGetTexParameteriv(GLenum target, GLenum name, GLint* out);
void __real_glGetTexLevelParameteriv(GLenum target, GLint level, GLenum name, GLint* out);

void __wrap_glPushMatrix()
{
    ++counted.pushes;
    __real_glPushMatrix();
}

void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    ++counted.draws;
    __real_glDrawArrays(mode, first, count);
}

void __wrap_glGetFloatv(GLenum name, GLfloat* out)
{
    ++counted.queries;
    __real_glGetFloatv(name, out);
}

void __wrap_glGetIntegerv(GLenum name, GLint* out)
{
    ++counted.queries;
    __real_glGetIntegerv(name, out);
}

void __wrap_glGetBooleanv(GLenum name, GLboolean* out)
{
    ++counted.queries;
    __real_glGetBooleanv(name, out);
}

GLboolean __wrap_glIsEnabled(GLenum cap)
{
    ++counted.queries;
    return __real_glIsEnabled(cap);
}

void __wrap_glGetTexEnviv(GLenum target, GLenum name, GLint* out)
{
    ++counted.queries;
    __real_glGetTexEnviv(target, name, out);
}

void __wrap_glGetTexParameteriv(GLenum target, GLenum name, GLint* out)
{
    ++counted.queries;
    __real_glGetTexParameteriv(target, name, out);
}

void __wrap_glGetTexLevelParameteriv(GLenum target, GLint level, GLenum name, GLint* out)
{
    ++counted.queries;
    __real_glGetTexLevelParameteriv(target, level, name, out);
}
}
