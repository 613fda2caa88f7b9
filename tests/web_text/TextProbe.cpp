// text_probe FONT CASES: draws each case of the file CASES with FontFace on
// the font file FONT at the demo's size and prints what came out, so that two
// builds of FontFace (native and WebAssembly) can be compared byte for byte
// (the format: ProbeCases.h).

#include "FontFace.h"
#include "ProbeCases.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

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
    std::unique_ptr<FontFace> face = FontFace::open(bytes, PROBE_POINT_SIZE, 0, error);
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
    ProbeCase probe;
    while (readProbeCase(cases, probe)) {
        SolidText text;
        const FontColor ink { probe.red, probe.green, probe.blue };
        if (!face->renderSolid(probe.text, ink, text, error)) {
            std::printf("%s failed: %s\n", probe.name.c_str(), error.c_str());
            continue;
        }
        const std::uint8_t background[3] = { text.palette[0].r, text.palette[0].g, text.palette[0].b };
        const std::uint8_t drawn[3] = { text.palette[1].r, text.palette[1].g, text.palette[1].b };
        printProbeSurface(
            probe.name, text.width, text.height, text.pitch, text.pixels.data(), background, drawn);
    }
    return 0;
}
