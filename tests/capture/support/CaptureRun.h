#pragma once
// Helpers of the capture's tests: the capture program run as a whole process
// with arguments, the ffmpeg program reading back what it wrote, the music
// decoded as the demo's mixer decodes it, and pictures compared.

#include "Process.h"
#include "TestFiles.h"

#include <SDL.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace capturetest {

typedef std::vector<std::pair<std::string, std::string>> Env;

const int WIDTH = 1024;
const int HEIGHT = 768;
const int RATE = 48000;
const int CHUNK_FRAMES = 1024;

// The capture program with `args`, started in `workDir` with `env` added (as
// ChildProcess runs a program without arguments, it runs a script that execs
// the capture with them).
class CaptureRun {
public:
    CaptureRun(const std::vector<std::string>& args, const std::string& workDir, const Env& env = Env());
    ChildProcess& process() { return *child; }

private:
    testfiles::TempDir scripts;
    std::unique_ptr<ChildProcess> child;
};

// Runs the capture to its end (at most `seconds`), without a display. Empty when it wrote its
// file (status 0); otherwise what went wrong, with its standard error.
std::string capture(const std::vector<std::string>& args, const std::string& workDir, double seconds = 600);

// What the ffmpeg (or ffprobe) program prints on standard output for
// `arguments` (a shell command line tail); binary safe.
std::string ffmpeg(const std::string& arguments);
std::string ffprobe(const std::string& arguments);

// Frame `index` of the video file at `path`, decoded by the ffmpeg program to
// `pixelFormat` ("rgb24", 3 bytes a pixel, or "gray", 1), top row first.
// Empty on failure.
std::vector<unsigned char> videoFrame(const std::string& path, int index, const char* pixelFormat);

// The audio of the file at `path`, decoded by the ffmpeg program to 48 kHz
// interleaved signed 16-bit stereo, from its first decoded sample.
std::vector<Sint16> decodedAudio(const std::string& path);

// The start time of stream `stream` ("v:0", "a:0") of `path`, in seconds.
double startTime(const std::string& path, const std::string& stream);

// The Ogg file at `path` decoded as the demo's mixer decodes it (48 kHz
// signed 16-bit stereo, interleaved). Empty on failure.
std::vector<Sint16> mixerDecoded(const std::string& path);

// A picture file read as RGB bytes, top row first (empty if unreadable).
struct Picture {
    int w = 0;
    int h = 0;
    std::vector<unsigned char> rgb;
};
Picture readPicture(const std::string& path);

// Peak signal-to-noise ratio of two RGB buffers of one size, in dB.
double psnr(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b);

// The names of the files in `dir` (not . and ..), sorted.
std::vector<std::string> filesIn(const std::string& dir);

} // namespace capturetest
