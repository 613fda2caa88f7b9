/*
 * Turns the capture tool's command line into a CaptureOptions and supplies its usage text.
 * parseCaptureOptions walks argv once and fills a local copy, checking each value as it is read.
 * It then checks the output extension and how --at, --to and the picture format combine. *options
 * is written only on success, so a failed parse leaves the caller's copy as it was and reports
 * through *error. frameLimit later turns the chosen music time into a frame count through
 * CaptureHost.
 */
#include "CaptureOptions.h"

#include "CaptureHost.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

const char* const PRESETS[] = { "ultrafast", "superfast", "veryfast", "faster", "fast", "medium", "slow",
    "slower", "veryslow", "placebo" };

const double MAX_SECONDS = 3600;
const unsigned int MAX_PERIOD_MS = 1000;
const double MAX_CRF = 51;

// Case-insensitive, so OUTPUT.MP4 matches; the strict size test rejects a name that is only the
// ending, such as ".mp4".
bool endsWith(const std::string& text, const char* ending)
{
    const size_t length = std::strlen(ending);
    return text.size() > length && strcasecmp(text.c_str() + text.size() - length, ending) == 0;
}

// A whole decimal number (no sign, no exponent, no "inf"/"nan") in [low, high].
bool parseNumber(const std::string& text, double low, double high, double* value)
{
    // The character filter rejects signs, exponents, spaces, inf and nan before strtod sees them.
    // strtod then catches what the filter lets through: "1.2.3" stops at the second dot and "."
    // converts nothing, so *end is left on a character.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos)
        return false;
    char* end = nullptr;
    // errno is cleared so that only a range error from this strtod call counts.
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(parsed) || parsed < low || parsed > high)
        return false;
    *value = parsed;
    return true;
}

} // namespace

unsigned long long CaptureOptions::frameLimit() const
{
    // A still picture needs the frames up to and including atSeconds; a --to limit counts the
    // frames before toSeconds, and without either the result is 0.
    if (still)
        return CaptureHost::framesThrough(atSeconds, periodMs);
    if (toSeconds > 0)
        return CaptureHost::framesBefore(toSeconds, periodMs);
    return 0;
}

bool parseCaptureOptions(int argc, char** argv, CaptureOptions* options, std::string* error)
{
    CaptureOptions o;
    bool haveTo = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        // Help and version only set flags: parsing goes on, so an unknown option after --help
        // still fails.
        if (argument == "--help" || argument == "-h") {
            o.help = true;
            continue;
        }
        if (argument == "--version") {
            o.version = true;
            continue;
        }
        // Anything not starting with "--", including a lone "-" or "-x", is taken as OUTPUT; a
        // second one is an error.
        if (argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
            if (!o.outputPath.empty()) {
                *error = "One OUTPUT only: " + o.outputPath + " and " + argument;
                return false;
            }
            o.outputPath = argument;
            continue;
        }
        std::string name = argument;
        std::string value;
        // Split at the first '=', so "--root=a=b" names the folder "a=b"; "--at=" gives an empty
        // value, which the checks below reject, and it consumes no further argument.
        const size_t equals = argument.find('=');
        if (equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        const bool known = name == "--at" || name == "--to" || name == "--period-ms" || name == "--preset"
            || name == "--crf" || name == "--root";
        if (!known) {
            *error = "Unknown option " + name;
            return false;
        }
        if (equals == std::string::npos) {
            if (i + 1 == argc) {
                *error = name + " needs a value";
                return false;
            }
            // Without '=', the next argument is the value even if it begins with "--".
            value = argv[++i];
        }
        double number = 0;
        if (name == "--root") {
            if (value.empty()) {
                *error = "--root takes the folder that holds data/";
                return false;
            }
            o.rootDir = value;
        } else if (name == "--at") {
            if (!parseNumber(value, 0, MAX_SECONDS, &number)) {
                *error = "--at takes a music time in seconds, 0 to 3600: " + value;
                return false;
            }
            o.still = true;
            o.atSeconds = number;
        } else if (name == "--to") {
            if (!parseNumber(value, 0, MAX_SECONDS, &number) || number <= 0) {
                *error = "--to takes a music time in seconds, above 0 and up to 3600: " + value;
                return false;
            }
            haveTo = true;
            o.toSeconds = number;
        } else if (name == "--period-ms") {
            // Whole milliseconds only: "40.0" passes as 40, "40.5" fails the floor test.
            if (!parseNumber(value, 1, MAX_PERIOD_MS, &number) || number != std::floor(number)) {
                *error = "--period-ms takes whole milliseconds, 1 to 1000: " + value;
                return false;
            }
            o.periodMs = static_cast<unsigned int>(number);
        } else if (name == "--preset") {
            bool valid = false;
            // Exact, case-sensitive match against PRESETS.
            for (const char* preset : PRESETS)
                valid = valid || value == preset;
            if (!valid) {
                *error
                    = "--preset takes one of x264's presets (ultrafast, superfast, veryfast, faster, fast, "
                      "medium, slow, slower, veryslow, placebo): "
                    + value;
                return false;
            }
            o.preset = value;
        } else {
            if (!parseNumber(value, 0, MAX_CRF, &number)) {
                *error = "--crf takes a constant rate factor, 0 to 51: " + value;
                return false;
            }
            o.crf = number;
        }
    }
    // Returned before the OUTPUT checks, so --help or --version works without an OUTPUT.
    if (o.help || o.version) {
        *options = o;
        return true;
    }
    if (o.outputPath.empty()) {
        *error = "No OUTPUT given (see capture --help)";
        return false;
    }
    if (endsWith(o.outputPath, ".mp4")) {
        o.output = CaptureOptions::Output::Mp4;
    } else if (endsWith(o.outputPath, ".mkv")) {
        o.output = CaptureOptions::Output::Matroska;
    } else if (endsWith(o.outputPath, ".png")) {
        o.output = CaptureOptions::Output::Png;
    } else {
        *error = "OUTPUT must end in .mp4 or .mkv (or .png with --at): " + o.outputPath;
        return false;
    }
    if (o.still && o.output != CaptureOptions::Output::Png) {
        *error = "--at writes one picture: OUTPUT must end in .png: " + o.outputPath;
        return false;
    }
    if (!o.still && o.output == CaptureOptions::Output::Png) {
        *error = "A .png OUTPUT is one picture: give its music time with --at SECONDS";
        return false;
    }
    // haveTo records that --to was given, whatever its value; with --at, frameLimit would use
    // atSeconds anyway.
    if (o.still && haveTo) {
        *error = "--at and --to do not go together: --at makes one picture";
        return false;
    }
    *options = o;
    return true;
}

const char* captureUsage()
{
    // A string literal, so the text lives for the whole program and is not freed by the caller.
    return "Usage: capture [options] OUTPUT.mp4|OUTPUT.mkv\n"
           "       capture --at SECONDS [--period-ms N] OUTPUT.png\n"
           "Renders the demo offline, frame by frame, with its music, into a video file\n"
           "(H.264 and AAC, in MP4 or Matroska) or, with --at, one frame as a PNG picture.\n"
           "Run it from the folder that holds data/ (the build folder). Needs no display\n"
           "and no sound card.\n"
           "\n"
           "  --at SECONDS      write the frame that the video shows at this music time\n"
           "  --to SECONDS      stop after this much music time (default: the whole demo)\n"
           "  --period-ms N     frame period of the virtual frame timer, 1 to 1000\n"
           "                    (default 40, the pace of the demo on SDL 1.2; 33 is the\n"
           "                    nominal rate); the video runs at 1000/N frames per second\n"
           "  --preset NAME     x264 speed preset (default veryfast)\n"
           "  --crf VALUE       x264 constant rate factor, 0 to 51, lower is better\n"
           "                    (default 20)\n"
           "  --root DIR        read data/ below DIR instead of the current folder;\n"
           "                    OUTPUT stays relative to the current folder\n"
           "  --version         the version of the program\n"
           "  --help            this text\n";
}
