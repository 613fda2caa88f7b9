#pragma once
// The probes' shared format. A cases file holds one case a line: a name, the
// ink's red, green and blue, and the text's bytes in hexadecimal, separated by
// spaces. Each drawn case prints a line "name width height pitch" with the two
// palette colours, then one line of hexadecimal pixel indices per row; a case
// that cannot be drawn prints "name failed: reason".

#include <cstdint>
#include <cstdio>
#include <istream>
#include <sstream>
#include <string>

// The demo's font size.
const int PROBE_POINT_SIZE = 30;

struct ProbeCase {
    std::string name;
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::string text;
};

// Reads the next case; false at the end of the file.
inline bool readProbeCase(std::istream& cases, ProbeCase& next)
{
    std::string line;
    if (!std::getline(cases, line))
        return false;
    std::istringstream in(line);
    int r = 0, g = 0, b = 0;
    std::string hex;
    in >> next.name >> r >> g >> b >> hex;
    next.red = static_cast<std::uint8_t>(r);
    next.green = static_cast<std::uint8_t>(g);
    next.blue = static_cast<std::uint8_t>(b);
    next.text.clear();
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        next.text.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return true;
}

// Prints one drawn case: its size line, then its rows of palette indices.
inline void printProbeSurface(const std::string& name, int width, int height, int pitch,
    const std::uint8_t* pixels, const std::uint8_t background[3], const std::uint8_t ink[3])
{
    std::printf("%s %d %d %d %d,%d,%d %d,%d,%d\n", name.c_str(), width, height, pitch, background[0],
        background[1], background[2], ink[0], ink[1], ink[2]);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < pitch; ++x)
            std::putchar("0123456789abcdef"[pixels[y * pitch + x] & 0xf]);
        std::putchar('\n');
    }
}
