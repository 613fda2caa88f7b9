#pragma once
// The texts the web text layer must draw as SDL_ttf does: every word of the
// scroller text with its trailing space in both of the scroller's colours (what
// the scroller renders), every bare word once, the whole text in one piece,
// and edge cases of characters and decoding.

#include "CScroller.h"

#include <SDL.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace webtext {

// The scroller's two text colours.
const SDL_Color FACE = { 250, 250, 250, 0 };
const SDL_Color SHADOW = { 50, 50, 50, 0 };

// The demo's font, as the build copies it into data/ (tests run from the
// build directory).
const char* const FONT_PATH = "data/scroller/FreeMonoBold.ttf";
const int POINT_SIZE = 30;

struct TextCase {
    std::string name;
    std::string text;
    SDL_Color color;
};

// GoogleTest names a failing case by its name, not by its bytes.
inline void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

inline std::vector<std::string> scrollerWords()
{
    std::vector<std::string> words;
    std::istringstream in(CScroller::TEXT);
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

inline std::vector<TextCase> textCases()
{
    std::vector<TextCase> cases;
    const std::vector<std::string> words = scrollerWords();
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string index = std::to_string(i);
        cases.push_back({ "face_word" + index, words[i] + " ", FACE });
        cases.push_back({ "shadow_word" + index, words[i] + " ", SHADOW });
        cases.push_back({ "bare_word" + index, words[i], FACE });
    }
    cases.push_back({ "whole_text", CScroller::TEXT, FACE });
    const TextCase edges[] = {
        { "space", " ", FACE },
        { "two_spaces", "  ", SHADOW },
        // Characters FreeMono lacks: its missing-glyph picture.
        { "missing_glyph", "\xe4\xb8\xad", FACE },
        { "missing_glyph_between",
            "a\xe4\xb8\xad"
            "b",
            SHADOW },
        // Outside the 16 bits SDL_ttf decodes into: folded, not skipped.
        { "beyond_16_bits", "\xf0\x9f\x98\x80", FACE },
        // Glyphs above the ascent or down to the descent, wider than their advance,
        // reaching left of the pen (first or later).
        { "tall_and_deep", "\xc8\x88\xc3\x85\xd0\x81\xd0\x99gjpqy|", FACE },
        { "wide_punctuation",
            "\xc2\xab\xe2\x80\x94\xe2\x80\xa6\xe2\x84\x96\xc2\xbb"
            "W@%A",
            SHADOW },
        { "leading_overhang", "Ab", FACE },
        { "wider_than_advance",
            "\xc4\x8f\xc4\x8f"
            "d",
            SHADOW },
        { "digits_and_signs", "0123456789)(,.!?-:;\"'", FACE },
        // Byte order marks: not drawn; the swapped one swaps what follows.
        { "native_byte_order_mark",
            "\xef\xbb\xbf"
            "abc",
            FACE },
        { "swapped_byte_order_mark",
            "a\xef\xbf\xbe"
            "bc",
            FACE },
        // A sequence cut short by the end reads the terminating zero.
        { "cut_sequence", "ab\xd0", FACE },
        // An over-long zero ends the text.
        { "over_long_zero",
            "a\xc0\x80"
            "b",
            FACE },
        // A control character: whatever glyph the font maps it to.
        { "tab", "a\tb", FACE },
        { "black_ink", "Black", { 0, 0, 0, 0 } },
        { "coloured_ink", "Colour", { 255, 128, 7, 0 } },
    };
    cases.insert(cases.end(), std::begin(edges), std::end(edges));
    return cases;
}

} // namespace webtext
