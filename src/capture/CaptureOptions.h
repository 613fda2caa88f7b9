#pragma once
// CaptureOptions: the capture program's command line.
//
//   capture [--preset NAME] [--crf VALUE] [--to SECONDS] [--period-ms N] OUTPUT.mp4|OUTPUT.mkv
//   capture --at SECONDS [--period-ms N] OUTPUT.png
//   capture --version | --help
//
// Any form also takes --root DIR: the folder that holds data/, in place of
// the working directory (the installed program's launcher gives it).
//
// Options take their value as the next argument or after "=". Owns nothing;
// any thread.

#include "CaptureHost.h"

#include <string>

struct CaptureOptions {
    enum class Output { Mp4, Matroska, Png };

    std::string outputPath;
    Output output = Output::Mp4;
    // --at: the music time of the still picture, in seconds (Png only).
    bool still = false;
    double atSeconds = 0;
    // --to: stop after this much music time, in seconds; 0: run to the end.
    double toSeconds = 0;
    // --period-ms: the virtual frame timer's period.
    unsigned int periodMs = CaptureHost::DEFAULT_PERIOD_MS;
    // --preset, --crf: x264's speed preset and constant rate factor.
    std::string preset = "veryfast";
    double crf = 20;
    // --root: the folder that holds data/; empty: the working directory.
    // OUTPUT stays relative to the working directory.
    std::string rootDir;
    // --help, --version.
    bool help = false;
    bool version = false;

    // The number of video frames that --to or --at asks for
    // (CaptureHost::framesBefore() the --to time, CaptureHost::framesThrough()
    // the --at time); 0 when the capture runs to the end of the demo.
    unsigned long long frameLimit() const;
};

// Parses argv[1 ..]. False with a one-line reason in *error.
bool parseCaptureOptions(int argc, char** argv, CaptureOptions* options, std::string* error);

// The usage text, several lines, each ending in a line break.
const char* captureUsage();
