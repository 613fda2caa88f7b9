/*
 * Writes the files that picture and asset tests read. TempDir makes a private directory under
 * /tmp, can move the working directory into it, and undoes both when destroyed. writePicture
 * checks the pixel buffer's length and sends each PictureKind to writeBmp or writePng with the bit
 * depth or colour type that kind needs. Both writers build the whole file in memory and then write
 * it with one fopen and fwrite, and both use paletteEntry for their palettised kinds. The PNG
 * writer stores its pixel data uncompressed inside a zlib stream, so it needs no compression
 * library.
 */
#include "TestFiles.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace testfiles {

TempDir::TempDir(bool enter)
{
    char pattern[] = "/tmp/demo-test-XXXXXX";
    // mkdtemp fills in the X characters in place and returns null on failure; dir then stays
    // empty, and neither the constructor nor the destructor acts on it.
    if (mkdtemp(pattern))
        dir = pattern;
    if (enter && !dir.empty()) {
        char* cwd = getcwd(nullptr, 0);
        if (cwd) {
            oldWorkingDir = cwd;
            free(cwd);
            // When the move fails, the saved directory is dropped so that the destructor does not
            // move back to a place the process never left.
            if (chdir(dir.c_str()) != 0)
                oldWorkingDir.clear();
        }
    }
}

TempDir::~TempDir()
{
    // Moving back comes first, so the working directory is no longer inside the tree that
    // remove_all deletes next.
    if (!oldWorkingDir.empty() && chdir(oldWorkingDir.c_str()) != 0)
        perror("chdir");
    if (!dir.empty()) {
        // The error_code overload reports failure instead of throwing, which keeps the destructor
        // from throwing.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
}

std::string TempDir::file(const std::string& name) const { return dir + "/" + name; }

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
    // fclose runs even after a short write, so the stream is always released; the result is true
    // only when both the write and the close succeeded.
    return std::fclose(f) == 0 && ok;
}

bool TempDir::link(const std::string& target, const std::string& name) const
{
    return symlink(target.c_str(), file(name).c_str()) == 0;
}

const char* kindName(PictureKind kind)
{
    switch (kind) {
    case PictureKind::PngRGB:
        return "PngRGB";
    case PictureKind::PngRGBA:
        return "PngRGBA";
    case PictureKind::PngGrey:
        return "PngGrey";
    case PictureKind::PngGreyAlpha:
        return "PngGreyAlpha";
    case PictureKind::PngPalette:
        return "PngPalette";
    case PictureKind::BmpPalette:
        return "BmpPalette";
    case PictureKind::Bmp16:
        return "Bmp16";
    case PictureKind::BmpBGR:
        return "BmpBGR";
    case PictureKind::BmpBGRA:
        return "BmpBGRA";
    case PictureKind::BmpXRGB:
        return "BmpXRGB";
    }
    // Reached only for a value outside the enumerators, because the switch returns for each of
    // them.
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

// The index of `colour` (its first `size` bytes) among the entries of
// `palette`, which gets it as a new entry if it has none like it; -1 when a
// new entry would be the 257th.
int paletteEntry(Bytes& palette, const unsigned char* colour, size_t size)
{
    // A linear search over entries of `size` bytes. Example: with size 3 and six palette bytes,
    // two entries are compared, and an unseen colour becomes entry 2.
    size_t entry = 0;
    while (entry < palette.size() / size && !std::equal(colour, colour + size, &palette[entry * size]))
        ++entry;
    if (entry == palette.size() / size) {
        // An 8-bit index can address at most 256 entries.
        if (entry == 256)
            return -1;
        palette.insert(palette.end(), colour, colour + size);
    }
    return static_cast<int>(entry);
}

// A bottom-up BMP with a 40-byte info header. 8-bit pictures carry a palette of
// their colours; 32-bit ones without alpha carry four channel masks (the last,
// alpha, 0), which SDL_image reads as a layout without alpha; 32-bit ones with
// alpha are plain, which SDL_image reads with alpha in the fourth byte.
bool writeBmp(const std::string& path, int bits, bool alpha, int w, int h, const Bytes& rgba)
{
    const int bytesPerPixel = bits / 8;
    // Rows are padded to a multiple of 4 bytes: three 24-bit pixels take 9 bytes, rounded up to
    // 12.
    const int rowBytes = (w * bytesPerPixel + 3) / 4 * 4;

    Bytes palette; // R, G, B per entry
    Bytes indices;
    // All indices are found before any output, so a picture with more than 256 distinct colours
    // fails before a file is opened. Matching uses RGB only, so alpha is ignored here.
    if (bits == 8) {
        for (int i = 0; i < w * h; ++i) {
            const int entry = paletteEntry(palette, &rgba[i * 4], 3);
            if (entry < 0)
                return false;
            indices.push_back(static_cast<unsigned char>(entry));
        }
    }
    const bool masks = bits == 32 && !alpha;
    // A 14-byte file header, a 40-byte info header, 16 bytes of masks when present, and 4 bytes
    // per palette entry. Example: a two-colour 8-bit picture has its pixels start at 14 + 40 + 8 =
    // 62.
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
    // Compression 3 makes the reader use the four masks written below instead of the default
    // layout.
    put32(out, masks ? 3 : 0);
    put32(out, rowBytes * h);
    put32(out, 2835);
    put32(out, 2835);
    // The number of palette entries; it is 0 for pictures without a palette.
    put32(out, static_cast<unsigned>(palette.size() / 3));
    put32(out, 0);
    if (masks) {
        put32(out, 0x00ff0000);
        put32(out, 0x0000ff00);
        put32(out, 0x000000ff);
        put32(out, 0);
    }
    for (size_t i = 0; i < palette.size(); i += 3) {
        // Each palette entry is stored as blue, green, red and a zero byte.
        out.push_back(palette[i + 2]);
        out.push_back(palette[i + 1]);
        out.push_back(palette[i]);
        out.push_back(0);
    }
    // BMP rows run from the bottom of the picture up, so the last row of `rgba` is written first.
    for (int y = h - 1; y >= 0; --y) {
        int written = 0;
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            switch (bits) {
            case 8:
                out.push_back(indices[y * w + x]);
                break;
            case 16:
                // The 5-5-5 packing keeps each channel's top five bits: red 248 becomes 31 in bits
                // 10 to 14, green goes to bits 5 to 9, and blue to bits 0 to 4.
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
        // Zero bytes fill the row up to rowBytes.
        for (; written < rowBytes; ++written)
            out.push_back(0);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}

// The PNG signature, then each chunk as length, type, data and the CRC of type and data.
const unsigned char PNG_SIGNATURE[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

void putBig32(Bytes& out, unsigned v)
{
    // The most significant byte comes first, which is how PNG stores integers.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(v >> shift));
}

void putChunk(Bytes& png, const char* type, const Bytes& data)
{
    putBig32(png, static_cast<unsigned>(data.size()));
    // The CRC covers the type and the data but not the length field, so it starts here.
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    // This is the bitwise CRC-32 that PNG uses: the reflected polynomial 0xedb88320, with all ones
    // as the initial value and the final XOR. The term 0u - (crc & 1) is all ones when the low bit
    // is set, and zero otherwise.
    unsigned crc = 0xffffffffu;
    for (size_t i = start; i < png.size(); ++i) {
        crc ^= png[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    putBig32(png, crc ^ 0xffffffffu);
}

// A zlib stream of stored (uncompressed) deflate blocks.
Bytes storedZlib(const Bytes& raw)
{
    // The stream is two zlib header bytes, then stored blocks, then the Adler-32 checksum.
    Bytes z = { 0x78, 0x01 };
    size_t done = 0;
    // The do-while writes one empty final block for empty input. A stored block holds at most
    // 65535 bytes, so 70000 raw bytes become a block of 65535 and a final block of 4465.
    do {
        const size_t length = std::min<size_t>(raw.size() - done, 65535);
        const bool last = done + length == raw.size();
        // This header byte carries only the final-block flag; the block-type bits are 0, which
        // means stored.
        z.push_back(last ? 1 : 0);
        put16(z, static_cast<unsigned>(length));
        // NLEN is the one's complement of LEN; both are little-endian.
        put16(z, static_cast<unsigned>(~length & 0xffff));
        z.insert(
            z.end(), raw.begin() + static_cast<long>(done), raw.begin() + static_cast<long>(done + length));
        done += length;
    } while (done < raw.size());
    // Adler-32 is computed over the uncompressed bytes modulo 65521 and appended big-endian.
    unsigned a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    putBig32(z, (b << 16) | a);
    return z;
}

// PNG colour types, 8 bits per channel or index.
enum PngColour { PNG_GREY = 0, PNG_RGB = 2, PNG_PALETTE = 3, PNG_GREY_ALPHA = 4, PNG_RGBA = 6 };

// An 8-bit PNG of the given colour type. Grey types take the red channel. A
// palettised picture has one entry per distinct RGBA colour (at most 256) and
// a tRNS chunk of the entries' alphas when any of them is not opaque.
bool writePng(const std::string& path, PngColour colour, int w, int h, const Bytes& rgba)
{
    Bytes raw;
    Bytes entries; // R, G, B, A per palette entry
    for (int y = 0; y < h; ++y) {
        // Each scanline begins with its filter byte.
        raw.push_back(0); // filter type None
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            switch (colour) {
            case PNG_GREY:
                raw.push_back(p[0]);
                break;
            case PNG_GREY_ALPHA:
                // The grey types keep only the red channel, so green and blue never reach the
                // file.
                raw.insert(raw.end(), { p[0], p[3] });
                break;
            case PNG_RGB:
                raw.insert(raw.end(), p, p + 3);
                break;
            case PNG_RGBA:
                raw.insert(raw.end(), p, p + 4);
                break;
            case PNG_PALETTE: {
                // Entries are matched on all four bytes, so one colour with two different alphas
                // takes two entries.
                const int entry = paletteEntry(entries, p, 4);
                if (entry < 0)
                    return false;
                raw.push_back(static_cast<unsigned char>(entry));
                break;
            }
            }
        }
    }

    Bytes png(PNG_SIGNATURE, PNG_SIGNATURE + 8);
    Bytes header;
    putBig32(header, static_cast<unsigned>(w));
    putBig32(header, static_cast<unsigned>(h));
    // The bit depth is 8 and the colour type comes next; the compression, filter and interlace
    // methods are all 0.
    header.insert(header.end(), { 8, static_cast<unsigned char>(colour), 0, 0, 0 });
    putChunk(png, "IHDR", header);
    if (colour == PNG_PALETTE) {
        Bytes palette, alphas;
        bool transparent = false;
        for (size_t i = 0; i < entries.size(); i += 4) {
            palette.insert(palette.end(), &entries[i], &entries[i] + 3);
            alphas.push_back(entries[i + 3]);
            transparent = transparent || entries[i + 3] != 255;
        }
        putChunk(png, "PLTE", palette);
        // tRNS is left out when every entry is opaque.
        if (transparent)
            putChunk(png, "tRNS", alphas);
    }
    putChunk(png, "IDAT", storedZlib(raw));
    putChunk(png, "IEND", {});

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

bool writePicture(
    const std::string& path, PictureKind kind, int w, int h, const std::vector<unsigned char>& rgba)
{
    // Example: 2 x 3 pixels need exactly 24 bytes; any other length fails before a file is
    // touched.
    if (rgba.size() != static_cast<size_t>(w) * h * 4)
        return false;
    switch (kind) {
    case PictureKind::PngRGB:
        return writePng(path, PNG_RGB, w, h, rgba);
    case PictureKind::PngRGBA:
        return writePng(path, PNG_RGBA, w, h, rgba);
    case PictureKind::PngGrey:
        return writePng(path, PNG_GREY, w, h, rgba);
    case PictureKind::PngGreyAlpha:
        return writePng(path, PNG_GREY_ALPHA, w, h, rgba);
    case PictureKind::PngPalette:
        return writePng(path, PNG_PALETTE, w, h, rgba);
    case PictureKind::BmpPalette:
        return writeBmp(path, 8, false, w, h, rgba);
    case PictureKind::Bmp16:
        return writeBmp(path, 16, false, w, h, rgba);
    case PictureKind::BmpBGR:
        return writeBmp(path, 24, false, w, h, rgba);
    case PictureKind::BmpBGRA:
        return writeBmp(path, 32, true, w, h, rgba);
    case PictureKind::BmpXRGB:
        return writeBmp(path, 32, false, w, h, rgba);
    }
    return false;
}

std::vector<unsigned char> patternPicture(int w, int h, bool alpha, bool grey)
{
    std::vector<unsigned char> rgba;
    for (int i = 0; i < w * h; ++i) {
        // Masking with 0xf8 leaves multiples of 8. Pixel 1 gets red (56 + 16) & 0xf8 = 72 and
        // green (104 + 200) & 0xf8 = 48.
        unsigned char r = static_cast<unsigned char>((i * 56 + 16) & 0xf8);
        unsigned char g = static_cast<unsigned char>((i * 104 + 200) & 0xf8);
        unsigned char b = static_cast<unsigned char>((i * 152 + 96) & 0xf8);
        if (grey)
            g = b = r;
        // Alpha keeps all eight bits; pixel 1 gets (72 + 40) & 0xff = 112.
        unsigned char a = alpha ? static_cast<unsigned char>((i * 72 + 40) & 0xff) : 255;
        rgba.insert(rgba.end(), { r, g, b, a });
    }
    return rgba;
}

} // namespace testfiles
