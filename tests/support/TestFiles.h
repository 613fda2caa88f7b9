#pragma once
// Files that GL tests load: a temporary directory that cleans up after itself,
// and small pictures written in the file kinds that SDL_image decodes into each
// of the surface layouts the graphics kit has to cope with.

#include <ostream>
#include <string>
#include <vector>

namespace testfiles {

// A fresh directory under /tmp, removed with its content when the object goes.
// With `enter` set the working directory moves into it for the object's life
// (parts read their assets from data/ below the working directory).
class TempDir {
public:
    explicit TempDir(bool enter = false);
    ~TempDir();
    const std::string& path() const { return dir; }
    // path() + "/" + name.
    std::string file(const std::string& name) const;
    // Makes a directory below path() (and its parents); returns its full path.
    std::string makeDir(const std::string& name) const;
    // Writes `content` to the file `name` below path(); false if it cannot.
    bool write(const std::string& name, const std::string& content) const;
    // Makes `name` below path() a symbolic link to `target`; false if it cannot.
    bool link(const std::string& target, const std::string& name) const;

private:
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string dir;
    std::string oldWorkingDir;
};

// File kinds and the surfaces SDL_image 1.2 makes of them:
//   PngRGB        3 bytes R, G, B, rows padded to 4 bytes
//   PngRGBA       4 bytes R, G, B, A
//   PngGrey       1 byte with a 256-entry grey palette (and non-zero masks); pass grey colours
//   PngGreyAlpha  4 bytes R, G, B, A with R = G = B; pass grey colours
//   PngPalette    1 byte with a palette of the picture's colours (at most 256),
//                 colour-keyed when one entry is transparent; with several
//                 partly transparent entries 4 bytes R, G, B, A instead
//   BmpPalette    1 byte with a palette of the picture's colours (at most 256)
//   Bmp16         2 bytes, 5-5-5 (colours lose their 3 low bits)
//   BmpBGR        3 bytes B, G, R, rows padded
//   BmpBGRA       4 bytes B, G, R, A with an alpha mask
//   BmpXRGB       4 bytes B, G, R, X without an alpha mask
enum class PictureKind {
    PngRGB,
    PngRGBA,
    PngGrey,
    PngGreyAlpha,
    PngPalette,
    BmpPalette,
    Bmp16,
    BmpBGR,
    BmpBGRA,
    BmpXRGB
};
const char* kindName(PictureKind kind);
inline void PrintTo(PictureKind kind, std::ostream* os) { *os << kindName(kind); }

// Writes w x h pixels (`rgba`: w * h quadruples, top row first) to `path` as a
// file of the given kind. Kinds without alpha drop it. False if the file cannot
// be written.
bool writePicture(
    const std::string& path, PictureKind kind, int w, int h, const std::vector<unsigned char>& rgba);

// A picture of w x h pixels, each a different colour: channel values are
// multiples of 8 (so that 5-bit channels keep them) and opaque unless `alpha`
// is set, when alpha also varies from pixel to pixel. `grey` gives grey colours.
std::vector<unsigned char> patternPicture(int w, int h, bool alpha = false, bool grey = false);

} // namespace testfiles
