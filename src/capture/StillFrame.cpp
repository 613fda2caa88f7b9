/*
 * Keeps one BGRA buffer that the render thread draws into for every frame, so after the last
 * handFrame() it holds the last frame; handFrame() only counts. write() flips and repacks that
 * buffer to RGB24 in an AVFrame, encodes it with FFmpeg's PNG encoder into one packet, and writes
 * the packet's bytes to the path.
 */
#include "StillFrame.h"

#include "FfmpegError.h"
#include "Screen.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

namespace {

// Encodes `frame` (RGB24) as one PNG picture into `packet`. Empty on success,
// else the reason.
std::string encodePng(AVFrame* frame, AVPacket* packet)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (!codec)
        return "No PNG encoder in this FFmpeg";
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context)
        return "Out of memory";
    context->width = frame->width;
    context->height = frame->height;
    context->pix_fmt = AV_PIX_FMT_RGB24;
    // A single picture needs no real timing, so the time base is one second.
    context->time_base = AVRational { 1, 1 };
    // Asks FFmpeg for output that depends only on the input pixels.
    context->flags |= AV_CODEC_FLAG_BITEXACT;
    // The best of the row filters for each row: the smallest file.
    av_opt_set(context->priv_data, "pred", "mixed", 0);
    std::string failure;
    // Each step runs only if the one before succeeded; the first negative status becomes the
    // message.
    int status = avcodec_open2(context, codec, nullptr);
    if (status >= 0)
        status = avcodec_send_frame(context, frame);
    if (status >= 0)
        status = avcodec_receive_packet(context, packet);
    if (status < 0)
        failure = "PNG encoding failed: " + ffmpegError(status);
    // Freed on every path; the packet keeps its data for the caller.
    avcodec_free_context(&context);
    return failure;
}

} // namespace

StillFrame::StillFrame()
    : pixels(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT * 4)
    , handed(0)
{
}

unsigned char* StillFrame::frameBuffer() { return pixels.data(); }

void StillFrame::handFrame(const Sint16* audio, int sampleFrames)
{
    (void)audio;
    (void)sampleFrames;
    // The pixels were drawn straight into the buffer from frameBuffer(), so only the count
    // changes.
    ++handed;
}

bool StillFrame::write(const std::string& path, std::string* error) const
{
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    if (frame) {
        frame->format = AV_PIX_FMT_RGB24;
        frame->width = SCREEN_WIDTH;
        frame->height = SCREEN_HEIGHT;
    }
    // av_frame_free and av_packet_free take null pointers, so one cleanup covers each partial
    // failure.
    if (!frame || !packet || av_frame_get_buffer(frame, 0) < 0) {
        av_frame_free(&frame);
        av_packet_free(&packet);
        *error = "Out of memory";
        return false;
    }
    // BGRA, bottom row first, to RGB, top row first.
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        // Output row y reads stored row SCREEN_HEIGHT - 1 - y: output row 0 reads the last stored
        // row.
        const unsigned char* source = &pixels[static_cast<size_t>(SCREEN_HEIGHT - 1 - y) * SCREEN_WIDTH * 4];
        unsigned char* target = frame->data[0] + static_cast<size_t>(y) * frame->linesize[0];
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            // Bytes 2, 1 and 0 of each BGRA pixel are red, green and blue; alpha is dropped.
            target[3 * x] = source[4 * x + 2];
            target[3 * x + 1] = source[4 * x + 1];
            target[3 * x + 2] = source[4 * x];
        }
    }
    std::string failure = encodePng(frame, packet);
    if (failure.empty()) {
        FILE* file = std::fopen(path.c_str(), "wb");
        const bool written
            = file && std::fwrite(packet->data, 1, packet->size, file) == static_cast<size_t>(packet->size);
        // If the write failed, the message uses this errno from fopen or fwrite; if only fclose()
        // failed, it uses errno from fclose().
        const int writeError = errno;
        const bool closed = file && std::fclose(file) == 0;
        if (!written || !closed)
            failure = "Unable to write " + path + ": " + std::strerror(written ? errno : writeError);
    }
    // Freed on success and on failure alike.
    av_frame_free(&frame);
    av_packet_free(&packet);
    if (!failure.empty()) {
        *error = failure;
        return false;
    }
    return true;
}
