/*
 * Runs the capture program and the ffmpeg and ffprobe programs for the tests, then reads back what
 * they wrote: video frames, audio samples, stream start times, pictures and directory listings.
 * Each shell command is built from quoted pieces, and commandOutput collects its whole standard
 * output. CaptureRun writes a script that execs the capture binary with its arguments, because
 * ChildProcess runs a program without arguments. capture() starts the run, waits for it and only
 * then reads its exit status.
 */
#include "CaptureRun.h"

#include <SDL_image.h>
#include <SDL_mixer.h>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace capturetest {

namespace {

// `text` in single quotes for the shell.
std::string quoted(const std::string& text)
{
    // Each single quote ends the quoted run, adds an escaped quote and starts a new run, so it's
    // becomes 'it'\''s'.
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string commandOutput(const std::string& command)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return std::string();
    std::string out;
    char buffer[65536];
    size_t got;
    // The loop stops when fread returns 0, at end of output or on error. append takes a length, so
    // zero bytes in binary output are kept.
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, got);
    pclose(pipe);
    return out;
}

} // namespace

CaptureRun::CaptureRun(const std::vector<std::string>& args, const std::string& workDir, const Env& env)
{
    const std::string script = scripts.file("capture.sh");
    {
        std::ofstream out(script);
        // exec makes the shell become the capture, so the child's status and standard error are
        // the capture's own.
        out << "#!/bin/sh\nexec " << quoted(CAPTURE_BINARY);
        for (const std::string& arg : args)
            out << " " << quoted(arg);
        out << "\n";
    }
    // The script must be executable for ChildProcess to run it.
    chmod(script.c_str(), 0755);
    child.reset(new ChildProcess(script, workDir, env));
}

std::string capture(const std::vector<std::string>& args, const std::string& workDir, double seconds)
{
    // Empty display variables make the capture run without any display.
    CaptureRun run(args, workDir, { { "DISPLAY", "" }, { "WAYLAND_DISPLAY", "" } });
    if (!run.process().started())
        return "the capture did not start";
    if (!run.process().wait(seconds))
        return "the capture did not end";
    if (run.process().exitStatus() != 0)
        return "status " + std::to_string(run.process().exitStatus()) + ": " + run.process().errors();
    return std::string();
}

std::string ffmpeg(const std::string& arguments)
{
    return commandOutput(quoted(FFMPEG_PROGRAM) + " -nostdin -v error " + arguments);
}

std::string ffprobe(const std::string& arguments)
{
    // ffprobe is installed beside ffmpeg.
    std::string program = FFMPEG_PROGRAM;
    // The last six characters are replaced, so "/usr/bin/ffmpeg" becomes "/usr/bin/ffprobe".
    program = program.substr(0, program.size() - std::strlen("ffmpeg")) + "ffprobe";
    return commandOutput(quoted(program) + " -v error " + arguments);
}

std::vector<unsigned char> videoFrame(const std::string& path, int index, const char* pixelFormat)
{
    // The comma inside select is escaped for the filter parser. passthrough keeps ffmpeg from
    // duplicating or dropping frames, so frame n is the nth decoded frame.
    const std::string out = ffmpeg("-i " + quoted(path) + " -vf 'select=eq(n\\," + std::to_string(index)
        + ")' -vsync passthrough -frames:v 1 -f rawvideo -pix_fmt " + pixelFormat + " -");
    const size_t channels = std::strcmp(pixelFormat, "gray") == 0 ? 1 : 3;
    // Any size other than a full frame gives an empty result, for example 1024 x 768 x 3 = 2359296
    // bytes for rgb24.
    if (out.size() != channels * WIDTH * HEIGHT)
        return std::vector<unsigned char>();
    return std::vector<unsigned char>(out.begin(), out.end());
}

std::vector<Sint16> decodedAudio(const std::string& path)
{
    const std::string out = ffmpeg("-i " + quoted(path) + " -map 0:a -f s16le -ac 2 -ar 48000 -");
    // An odd trailing byte is dropped by the division.
    std::vector<Sint16> samples(out.size() / 2);
    std::memcpy(samples.data(), out.data(), samples.size() * 2);
    return samples;
}

double startTime(const std::string& path, const std::string& stream)
{
    const std::string out = ffprobe(
        "-select_streams " + stream + " -show_entries stream=start_time -of csv=p=0 " + quoted(path));
    // Empty output or a non-number such as N/A reads as 0.
    return std::atof(out.c_str());
}

std::vector<Sint16> mixerDecoded(const std::string& path)
{
    std::vector<Sint16> samples;
    // The chunk is converted to the format the device was opened with: RATE, 16-bit little-endian,
    // stereo.
    if (Mix_OpenAudio(RATE, AUDIO_S16LSB, 2, CHUNK_FRAMES) < 0)
        return samples;
    // The device (if any) mixes nothing from now on.
    SDL_PauseAudio(1);
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
    if (chunk) {
        const Sint16* s = reinterpret_cast<const Sint16*>(chunk->abuf);
        samples.assign(s, s + chunk->alen / 2);
        Mix_FreeChunk(chunk);
    }
    Mix_CloseAudio();
    return samples;
}

Picture readPicture(const std::string& path)
{
    Picture p;
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s)
        return p;
    p.w = s->w;
    p.h = s->h;
    p.rgb.resize(static_cast<size_t>(s->w) * s->h * 3);
    SDL_LockSurface(s);
    const int bpp = s->format->BytesPerPixel;
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            Uint32 value = 0;
            // Copies the pixel's 1 to 4 bytes into a zeroed Uint32, which SDL_GetRGB then decodes
            // by the surface's format.
            std::memcpy(&value, static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * bpp, bpp);
            unsigned char* d = &p.rgb[(static_cast<size_t>(y) * s->w + x) * 3];
            SDL_GetRGB(value, s->format, &d[0], &d[1], &d[2]);
        }
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return p;
}

double psnr(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    // Buffers of different sizes, or empty ones, give 0.
    if (a.size() != b.size() || a.empty())
        return 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        sum += d * d;
    }
    const double mse = sum / a.size();
    // Identical buffers give 99 instead of infinity. An MSE of 1 gives 10 x log10(65025), about
    // 48.1 dB.
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

std::vector<std::string> filesIn(const std::string& dir)
{
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (!d)
        return names;
    while (struct dirent* entry = readdir(d)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.push_back(entry->d_name);
    }
    closedir(d);
    // readdir returns names in no set order, so they are sorted.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace capturetest
