#include "TestFiles.h"

#include <stb/stb_image_write.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace testfiles {

TempDir::TempDir(bool enter)
{
    char pattern[] = "/tmp/demo-test-XXXXXX";
    if (mkdtemp(pattern))
        dir = pattern;
    if (enter && !dir.empty()) {
        char* cwd = getcwd(nullptr, 0);
        if (cwd) {
            oldWorkingDir = cwd;
            free(cwd);
            if (chdir(dir.c_str()) != 0)
                oldWorkingDir.clear();
        }
    }
}

TempDir::~TempDir()
{
    if (!oldWorkingDir.empty() && chdir(oldWorkingDir.c_str()) != 0)
        perror("chdir");
    if (!dir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
}

std::string TempDir::file(const std::string& name) const
{
    return dir + "/" + name;
}

std::string TempDir::makeDir(const std::string& name) const
{
    std::string path = file(name);
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
    return path;
}

bool TempDir::write(const std::string& name, const std::string& content) const
{
    FILE* f = std::fopen(file(name).c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    return std::fclose(f) == 0 && ok;
}

bool TempDir::link(const std::string& target, const std::string& name) const
{
    return symlink(target.c_str(), file(name).c_str()) == 0;
}

const char* kindName(PictureKind kind)
{
    switch (kind) {
    case PictureKind::PngRGB: return "PngRGB";
    case PictureKind::PngRGBA: return "PngRGBA";
    case PictureKind::PngGrey: return "PngGrey";
    case PictureKind::BmpPalette: return "BmpPalette";
    case PictureKind::Bmp16: return "Bmp16";
    case PictureKind::BmpBGR: return "BmpBGR";
    case PictureKind::BmpBGRA: return "BmpBGRA";
    case PictureKind::BmpXRGB: return "BmpXRGB";
    }
    return "?";
}

namespace {

typedef std::vector<unsigned char> Bytes;

void put16(Bytes& out, unsigned v)
{
    out.push_back(v & 0xff);
    out.push_back((v >> 8) & 0xff);
}

void put32(Bytes& out, unsigned v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// A bottom-up BMP with a 40-byte info header. 8-bit pictures carry a palette of
// their colours; 32-bit ones without alpha carry four channel masks (the last,
// alpha, 0), which SDL_image reads as a layout without alpha; 32-bit ones with
// alpha are plain, which SDL_image reads with alpha in the fourth byte.
bool writeBmp(const std::string& path, int bits, bool alpha, int w, int h, const Bytes& rgba)
{
    const int bytesPerPixel = bits / 8;
    const int rowBytes = (w * bytesPerPixel + 3) / 4 * 4;

    Bytes palette;  // R, G, B per entry
    Bytes indices;
    if (bits == 8) {
        for (int i = 0; i < w * h; ++i) {
            const unsigned char* p = &rgba[i * 4];
            size_t entry = 0;
            while (entry < palette.size() / 3
                   && !(palette[entry * 3] == p[0] && palette[entry * 3 + 1] == p[1] && palette[entry * 3 + 2] == p[2]))
                ++entry;
            if (entry == palette.size() / 3) {
                if (entry == 256)
                    return false;
                palette.insert(palette.end(), p, p + 3);
            }
            indices.push_back(static_cast<unsigned char>(entry));
        }
    }
    const bool masks = bits == 32 && !alpha;
    const unsigned headerBytes = 14 + 40 + (masks ? 16 : 0) + static_cast<unsigned>(palette.size() / 3 * 4);
    Bytes out;
    out.push_back('B');
    out.push_back('M');
    put32(out, headerBytes + rowBytes * h);
    put32(out, 0);
    put32(out, headerBytes);
    put32(out, 40);
    put32(out, w);
    put32(out, h);
    put16(out, 1);
    put16(out, bits);
    put32(out, masks ? 3 : 0);
    put32(out, rowBytes * h);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, static_cast<unsigned>(palette.size() / 3));
    put32(out, 0);
    if (masks) {
        put32(out, 0x00ff0000);
        put32(out, 0x0000ff00);
        put32(out, 0x000000ff);
        put32(out, 0);
    }
    for (size_t i = 0; i < palette.size(); i += 3) {
        out.push_back(palette[i + 2]);
        out.push_back(palette[i + 1]);
        out.push_back(palette[i]);
        out.push_back(0);
    }
    for (int y = h - 1; y >= 0; --y) {
        int written = 0;
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            switch (bits) {
            case 8:
                out.push_back(indices[y * w + x]);
                break;
            case 16:
                put16(out, ((p[0] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[2] >> 3));
                break;
            default:
                out.push_back(p[2]);
                out.push_back(p[1]);
                out.push_back(p[0]);
                if (bits == 32)
                    out.push_back(alpha ? p[3] : 0x5a);
                break;
            }
            written += bytesPerPixel;
        }
        for (; written < rowBytes; ++written)
            out.push_back(0);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}

bool writePng(const std::string& path, int components, int w, int h, const Bytes& rgba)
{
    Bytes data;
    for (int i = 0; i < w * h; ++i)
        data.insert(data.end(), &rgba[i * 4], &rgba[i * 4] + components);
    if (components == 1) {
        for (int i = 0; i < w * h; ++i)
            data[i] = rgba[i * 4];
    }
    return stbi_write_png(path.c_str(), w, h, components, data.data(), w * components) != 0;
}

}  // namespace

bool writePicture(const std::string& path, PictureKind kind, int w, int h, const std::vector<unsigned char>& rgba)
{
    if (rgba.size() != static_cast<size_t>(w) * h * 4)
        return false;
    switch (kind) {
    case PictureKind::PngRGB: return writePng(path, 3, w, h, rgba);
    case PictureKind::PngRGBA: return writePng(path, 4, w, h, rgba);
    case PictureKind::PngGrey: return writePng(path, 1, w, h, rgba);
    case PictureKind::BmpPalette: return writeBmp(path, 8, false, w, h, rgba);
    case PictureKind::Bmp16: return writeBmp(path, 16, false, w, h, rgba);
    case PictureKind::BmpBGR: return writeBmp(path, 24, false, w, h, rgba);
    case PictureKind::BmpBGRA: return writeBmp(path, 32, true, w, h, rgba);
    case PictureKind::BmpXRGB: return writeBmp(path, 32, false, w, h, rgba);
    }
    return false;
}

std::vector<unsigned char> patternPicture(int w, int h, bool alpha, bool grey)
{
    std::vector<unsigned char> rgba;
    for (int i = 0; i < w * h; ++i) {
        unsigned char r = static_cast<unsigned char>((i * 56 + 16) & 0xf8);
        unsigned char g = static_cast<unsigned char>((i * 104 + 200) & 0xf8);
        unsigned char b = static_cast<unsigned char>((i * 152 + 96) & 0xf8);
        if (grey)
            g = b = r;
        unsigned char a = alpha ? static_cast<unsigned char>((i * 72 + 40) & 0xff) : 255;
        rgba.insert(rgba.end(), {r, g, b, a});
    }
    return rgba;
}

}  // namespace testfiles
