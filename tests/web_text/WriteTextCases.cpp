// write_text_cases FILE: writes the table of texts that the native tests
// compare with SDL_ttf (every scroller word in both colours, the edge cases,
// and the empty text) in text_probe's case format, for a WebAssembly build
// of FontFace to draw under node.

#include "TextCases.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_text_cases FILE\n");
        return 2;
    }
    std::ofstream out(argv[1]);
    std::vector<webtext::TextCase> cases = webtext::textCases();
    cases.push_back({ "empty", "", webtext::FACE });
    for (const webtext::TextCase& c : cases) {
        out << c.name << ' ' << int(c.color.r) << ' ' << int(c.color.g) << ' ' << int(c.color.b) << ' ';
        for (unsigned char byte : c.text)
            out << "0123456789abcdef"[byte >> 4] << "0123456789abcdef"[byte & 0xf];
        out << '\n';
    }
    return out ? 0 : 1;
}
