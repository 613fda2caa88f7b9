// GLU's gluBuild2DMipmaps for the browser, which emscripten's GLU lacks: the
// picture scaled to power-of-two sides (WebGL 1 mipmaps need them; GLU does the
// same where the GL does), then each level the 2x2 box average of the one
// before, down to 1x1. Bytes only, one to four components per pixel.

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstddef>
#include <vector>

namespace {

int components(GLenum format)
{
    switch (format) {
    case GL_RGBA:
        return 4;
    case GL_RGB:
        return 3;
    case GL_LUMINANCE_ALPHA:
        return 2;
    case GL_LUMINANCE:
    case GL_ALPHA:
        return 1;
    default:
        return 0;
    }
}

// The largest power of two not above n (n > 0).
int powerOfTwoBelow(int n)
{
    int p = 1;
    while (p * 2 <= n)
        p *= 2;
    return p;
}

} // namespace

GLint gluBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format,
    GLenum type, const void* data)
{
    const int n = components(format);
    if (n == 0 || type != GL_UNSIGNED_BYTE)
        return GLU_INVALID_ENUM;
    if (width < 1 || height < 1)
        return GLU_INVALID_VALUE;
    // The rows as the unpack alignment in force lays them out (the kit's
    // uploads may set one other than 4).
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    if (alignment < 1)
        alignment = 1;
    const size_t rowBytes = (static_cast<size_t>(width) * n + alignment - 1) / alignment * alignment;
    const unsigned char* source = static_cast<const unsigned char*>(data);
    int w = powerOfTwoBelow(width), h = powerOfTwoBelow(height);
    std::vector<unsigned char> level(static_cast<size_t>(w) * h * n);
    for (int y = 0; y < h; ++y) {
        const int sy = static_cast<int>((y + 0.5) * height / h);
        for (int x = 0; x < w; ++x) {
            const int sx = static_cast<int>((x + 0.5) * width / w);
            for (int c = 0; c < n; ++c)
                level[(static_cast<size_t>(y) * w + x) * n + c]
                    = source[static_cast<size_t>(sy) * rowBytes + static_cast<size_t>(sx) * n + c];
        }
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int l = 0;; ++l) {
        glTexImage2D(target, l, internalFormat, w, h, 0, format, type, level.data());
        if (w == 1 && h == 1)
            break;
        const int nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
        std::vector<unsigned char> next(static_cast<size_t>(nw) * nh * n);
        for (int y = 0; y < nh; ++y) {
            for (int x = 0; x < nw; ++x) {
                for (int c = 0; c < n; ++c) {
                    const int x0 = 2 * x < w ? 2 * x : w - 1, x1 = 2 * x + 1 < w ? 2 * x + 1 : w - 1;
                    const int y0 = 2 * y < h ? 2 * y : h - 1, y1 = 2 * y + 1 < h ? 2 * y + 1 : h - 1;
                    const int sum = level[(static_cast<size_t>(y0) * w + x0) * n + c]
                        + level[(static_cast<size_t>(y0) * w + x1) * n + c]
                        + level[(static_cast<size_t>(y1) * w + x0) * n + c]
                        + level[(static_cast<size_t>(y1) * w + x1) * n + c];
                    next[(static_cast<size_t>(y) * nw + x) * n + c]
                        = static_cast<unsigned char>((sum + 2) / 4);
                }
            }
        }
        level.swap(next);
        w = nw;
        h = nh;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    return 0;
}
