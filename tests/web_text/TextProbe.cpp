// text_probe FONT CASES: draws each case of the file CASES with FontFace on
// the font file FONT at the demo's size and prints what came out, so that two
// builds of FontFace (native and WebAssembly) can be compared byte for byte.
//
// CASES holds one case a line: a name, the ink's red, green and blue, and the
// text's bytes in hexadecimal, separated by spaces. Each case prints a line
// "name width height pitch" and the two palette colours, then one line of
// hexadecimal pixel indices per row; or "name failed: reason".

#include "FontFace.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const int POINT_SIZE = 30;

std::string fromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: text_probe FONT CASES\n");
        return 2;
    }
    std::ifstream fontFile(argv[1], std::ios::binary);
    std::vector<unsigned char> bytes(
        (std::istreambuf_iterator<char>(fontFile)), std::istreambuf_iterator<char>());
    std::string error;
    std::unique_ptr<FontFace> face = FontFace::open(bytes, POINT_SIZE, 0, error);
    if (!face) {
        std::fprintf(stderr, "text_probe: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::ifstream cases(argv[2]);
    if (!cases) {
        std::fprintf(stderr, "text_probe: cannot read %s\n", argv[2]);
        return 1;
    }
    std::printf("font %d %d %d %d\n", face->ascent(), face->descent(), face->height(), face->lineSkip());
    std::string line;
    while (std::getline(cases, line)) {
        std::istringstream in(line);
        std::string name;
        int r = 0, g = 0, b = 0;
        std::string hex;
        in >> name >> r >> g >> b >> hex;
        SolidText text;
        const FontColor ink { static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
            static_cast<std::uint8_t>(b) };
        if (!face->renderSolid(fromHex(hex), ink, text, error)) {
            std::printf("%s failed: %s\n", name.c_str(), error.c_str());
            continue;
        }
        std::printf("%s %d %d %d %d,%d,%d %d,%d,%d\n", name.c_str(), text.width, text.height, text.pitch,
            text.palette[0].r, text.palette[0].g, text.palette[0].b, text.palette[1].r, text.palette[1].g,
            text.palette[1].b);
        for (int y = 0; y < text.height; ++y) {
            for (int x = 0; x < text.pitch; ++x)
                std::putchar("0123456789abcdef"[text.pixels[static_cast<size_t>(y * text.pitch + x)] & 0xf]);
            std::putchar('\n');
        }
    }
    return 0;
}
