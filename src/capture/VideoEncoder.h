#pragma once
// VideoEncoder: writes the captured frames and their audio into one video
// file through the FFmpeg libraries: H.264 (libx264, 4:2:0, BT.709 limited
// range, tagged so) and AAC (FFmpeg's encoder, 48 kHz stereo), in MP4 or
// Matroska.
//
// Same input, same bytes: x264 runs with a fixed number of threads (its output
// depends on the count, not on the machine's cores), the colour conversion is
// integer arithmetic (YuvConversion.h), and the muxer writes no creation
// time, random identifiers or library versions. MP4 files have their index at the front (fast start), so
// that players can begin before the whole file is loaded.
//
// Owns: the encoders, the muxer and the open output
// file, from open() until destruction. One thread at a time: open() on one,
// then addFrame() and finish() on one other (the encoder thread), with a
// happens-before between them (the thread's start). No GL context needed.

#include <SDL.h>

#include <string>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

struct VideoSettings {
    // Matroska instead of MP4.
    bool matroska = false;
    // The frame period: the video runs at 1000 / periodMs frames per second.
    unsigned int periodMs = 40;
    // x264's speed preset and constant rate factor.
    std::string preset = "veryfast";
    double crf = 20;
};

class VideoEncoder {
public:
    // The threads x264 runs with, whatever the machine.
    static const int X264_THREADS = 4;
    // The audio bit rate.
    static const int AUDIO_BIT_RATE = 192000;

    VideoEncoder();
    // Frees everything. A file that was not finished is left as it is; the
    // caller removes it.
    ~VideoEncoder();

    // Finds and opens both encoders, creates `path` (truncating it) and
    // writes the file's header. False with a one-line reason in *error.
    bool open(const std::string& path, const VideoSettings& settings, std::string* error);

    // Encodes one frame: SCREEN_WIDTH x SCREEN_HEIGHT BGRA pixels, bottom row
    // first, and the `sampleFrames` stereo samples that play while it shows.
    // False with the reason in *error (a write failed).
    bool addFrame(const unsigned char* bgra, const Sint16* audio, int sampleFrames, std::string* error);

    // Encodes the audio still waiting, drains both encoders, writes the
    // file's index and closes it. False with the reason in *error.
    bool finish(std::string* error);

private:
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    bool openVideo(const VideoSettings& settings, std::string* error);
    bool openAudio(std::string* error);
    // Sends `frame` (null: the end) to `codec` and writes every packet it has
    // ready into `stream`.
    bool encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string* error);
    // Sends the audio frame being filled (its first soundFill samples).
    bool sendSound(std::string* error);
    void release();

    std::string path;
    AVFormatContext* format;
    AVCodecContext* video;
    AVCodecContext* audio;
    AVStream* videoStream;
    AVStream* audioStream;
    AVFrame* picture;
    AVFrame* sound;
    AVPacket* packet;
    // Samples in `sound` so far, and its capacity (the encoder's frame size).
    int soundFill;
    int soundSize;
    long long videoPts;
    long long audioPts;
    bool fileOpen;
};
