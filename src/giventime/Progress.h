#pragma once
// Progress: the capture's progress report on standard error: frames done,
// percent, speed as a multiple of real time (video seconds per wall-clock
// second) and the time left. On a terminal one line is redrawn in place a few
// times a second; otherwise (a log, a pipe) a plain line is written every ten
// seconds. Speeds are measured on the real monotonic clock, not the capture's
// virtual clock.
//
// Owns nothing. Render thread only.

#include <chrono>
#include <cstdio>
#include <string>

class Progress {
public:
    // Reports to `out`, redrawing in place if `terminal`. `totalFrames`: the
    // frames expected in all (for the percent and the time left); a frame
    // lasts `periodMs` of video.
    Progress(FILE* out, bool terminal, unsigned long long totalFrames, unsigned int periodMs);

    // `framesDone` frames are done; reports if it is time to.
    void update(unsigned long long framesDone);
    // Ends the redrawn line, if any, so that the next message starts on a
    // line of its own.
    void finish();

    // Wall-clock seconds since the report began.
    double elapsedSeconds() const;
    // The report line for `framesDone` frames after `seconds` of wall-clock
    // time, without a line end.
    std::string line(unsigned long long framesDone, double seconds) const;

private:
    FILE* out;
    bool terminal;
    unsigned long long totalFrames;
    unsigned int periodMs;
    std::chrono::steady_clock::time_point start;
    double lastReport;
    bool lineOpen;
};
