/*
 * Formats and throttles the capture's progress lines. update() measures the wall-clock time, skips
 * the report unless a full interval has passed since the last one, and writes a line built by
 * line(). finish() wipes the redrawn line on a terminal. lastReport starts at 0, so the first
 * report comes only after one full interval.
 */
#include "Progress.h"

#include <algorithm>
#include <string>

namespace {

// Seconds between redraws on a terminal, and between plain lines elsewhere.
const double TERMINAL_INTERVAL = 0.25;
const double PLAIN_INTERVAL = 10.0;

} // namespace

// A floor of 1 keeps the percent and time-left divisions from dividing by zero.
Progress::Progress(FILE* out, bool terminal, unsigned long long totalFrames, unsigned int periodMs)
    : out(out)
    , terminal(terminal)
    , totalFrames(std::max(totalFrames, 1ull))
    , periodMs(periodMs)
    , start(std::chrono::steady_clock::now())
    , lastReport(0)
    , lineOpen(false)
{
}

double Progress::elapsedSeconds() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string Progress::line(unsigned long long framesDone, double seconds) const
{
    const unsigned long long done = std::min(framesDone, totalFrames);
    const double videoSeconds = static_cast<double>(done) * periodMs / 1000.0;
    // A speed of zero, at zero elapsed seconds, suppresses the speed and time-left part.
    const double speed = seconds > 0 ? videoSeconds / seconds : 0.0;
    char text[160];
    int length = std::snprintf(text, sizeof text, "capture: %llu/%llu frames (%d%%)", done, totalFrames,
        static_cast<int>(100 * done / totalFrames));
    if (speed > 0 && length > 0) {
        // For example, 1000 frames with 250 done at 40 ms leaves 30 video seconds; at 2.0x speed,
        // that gives 15 s, printed as 0:15.
        const double left = static_cast<double>(totalFrames - done) * periodMs / 1000.0 / speed;
        // The time left is rounded to the nearest whole second before it is split into minutes and
        // seconds.
        const long whole = static_cast<long>(left + 0.5);
        std::snprintf(text + length, sizeof text - length, ", %.1fx real time, %ld:%02ld left", speed,
            whole / 60, whole % 60);
    }
    return text;
}

void Progress::update(unsigned long long framesDone)
{
    const double now = elapsedSeconds();
    if (now - lastReport < (terminal ? TERMINAL_INTERVAL : PLAIN_INTERVAL))
        return;
    lastReport = now;
    const std::string text = line(framesDone, now);
    if (terminal) {
        // Back to the start of the line, then clear to its end.
        std::fprintf(out, "\r%s\033[K", text.c_str());
        lineOpen = true;
    } else {
        std::fprintf(out, "%s\n", text.c_str());
    }
    std::fflush(out);
}

void Progress::finish()
{
    if (lineOpen) {
        // No newline is written: the cursor returns to the start of the cleared line for the next
        // message.
        std::fprintf(out, "\r\033[K");
        std::fflush(out);
    }
    lineOpen = false;
}
