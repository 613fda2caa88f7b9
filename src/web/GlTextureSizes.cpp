// glGetTexLevelParameteriv for the browser. WebGL has no way to ask a texture
// its size, and emscripten's GL emulation leaves the call unimplemented, so the
// web link wraps glTexImage2D (-Wl,--wrap) to note the size of every 2D
// texture's level 0 as it is uploaded, and the query answers GL_TEXTURE_WIDTH
// and GL_TEXTURE_HEIGHT from that note for the texture bound now (the size of
// level L is level 0's halved L times, at least 1). Other queries answer 0.
//
// Main thread, GL context current.

#include <GL/gl.h>

#include <unordered_map>

extern "C" {
void __real_glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
    GLint border, GLenum format, GLenum type, const GLvoid* pixels);
void __wrap_glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
    GLint border, GLenum format, GLenum type, const GLvoid* pixels);
}

namespace {

struct Size {
    GLsizei width;
    GLsizei height;
};

// Level 0's size by texture name.
std::unordered_map<GLint, Size>& sizes()
{
    static std::unordered_map<GLint, Size> byName;
    return byName;
}

GLint boundTexture()
{
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return name;
}

} // namespace

void __wrap_glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
    GLint border, GLenum format, GLenum type, const GLvoid* pixels)
{
    if (target == GL_TEXTURE_2D && level == 0)
        sizes()[boundTexture()] = Size { width, height };
    __real_glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
}

void glGetTexLevelParameteriv(GLenum target, GLint level, GLenum pname, GLint* params)
{
    *params = 0;
    if (target != GL_TEXTURE_2D || level < 0)
        return;
    const auto found = sizes().find(boundTexture());
    if (found == sizes().end())
        return;
    GLsizei size = 0;
    if (pname == GL_TEXTURE_WIDTH)
        size = found->second.width;
    else if (pname == GL_TEXTURE_HEIGHT)
        size = found->second.height;
    else
        return;
    size >>= level;
    *params = size > 0 ? size : 1;
}
