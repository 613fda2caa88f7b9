/*
 * Muxes an H.264 stream from libx264 and an AAC stream into an MP4 or Matroska file through
 * FFmpeg. open() makes the muxer, opens both encoders and their streams, opens the file and writes
 * the header. addFrame() converts one bottom-up BGRA frame to YUV 4:2:0 and encodes it, then
 * gathers its stereo samples as planar floats and encodes an audio frame whenever soundSize are
 * gathered. finish() sends the partial audio frame, drains both encoders and writes the trailer.
 * encode() is the shared send, receive and mux loop; release() frees whatever exists, so every
 * failure in open() goes through it.
 */
#include "VideoEncoder.h"

#include "Driver.h"
#include "FfmpegError.h"
#include "Screen.h"
#include "YuvConversion.h"

#include <pthread.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace {

} // namespace

VideoEncoder::VideoEncoder()
    : format(nullptr)
    , video(nullptr)
    , audio(nullptr)
    , videoStream(nullptr)
    , audioStream(nullptr)
    , picture(nullptr)
    , sound(nullptr)
    , packet(nullptr)
    , soundFill(0)
    , soundSize(0)
    , videoPts(0)
    , audioPts(0)
    , fileOpen(false)
{
}

VideoEncoder::~VideoEncoder() { release(); }

void VideoEncoder::release()
{
    // The I/O context is open only between a successful avio_open and finish(); avio_closep also
    // nulls format->pb.
    if (fileOpen)
        avio_closep(&format->pb);
    fileOpen = false;
    // Also frees the streams, which belong to the format context.
    avformat_free_context(format);
    format = nullptr;
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    av_frame_free(&picture);
    av_frame_free(&sound);
    av_packet_free(&packet);
}

bool VideoEncoder::open(const std::string& outputPath, const VideoSettings& settings, std::string* error)
{
    release();
    path = outputPath;
    // x264 and the muxer report statistics and notes on their own; the
    // capture reports what matters itself.
    av_log_set_level(AV_LOG_ERROR);

    const char* formatName = settings.matroska ? "matroska" : "mp4";
    // The container is chosen by name, not from the path's extension.
    if (avformat_alloc_output_context2(&format, nullptr, formatName, path.c_str()) < 0 || !format) {
        *error = std::string("This FFmpeg cannot write ") + (settings.matroska ? "Matroska" : "MP4");
        return false;
    }
    // Keeps FFmpeg's version text out of the file, so equal input gives equal bytes.
    format->flags |= AVFMT_FLAG_BITEXACT;

    packet = av_packet_alloc();
    // An allocation failure leaves *error as it was; when it is empty the reason given is memory.
    if (!packet || !openVideo(settings, error) || !openAudio(error)) {
        if (error->empty())
            *error = "Out of memory";
        release();
        return false;
    }

    int status = avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (status < 0) {
        *error = "Unable to write " + path + ": " + ffmpegError(status);
        release();
        return false;
    }
    fileOpen = true;
    AVDictionary* options = nullptr;
    // +faststart moves the MP4 index to the front when the trailer is written, so playback can
    // start before the whole file is read.
    if (!settings.matroska)
        av_dict_set(&options, "movflags", "+faststart", 0);
    status = avformat_write_header(format, &options);
    av_dict_free(&options);
    if (status < 0) {
        *error = "Unable to write " + path + ": " + ffmpegError(status);
        release();
        return false;
    }
    return true;
}

bool VideoEncoder::openVideo(const VideoSettings& settings, std::string* error)
{
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) {
        *error = "No H.264 encoder: this FFmpeg has no libx264";
        return false;
    }
    video = avcodec_alloc_context3(codec);
    picture = av_frame_alloc();
    if (!video || !picture)
        return false;
    video->width = SCREEN_WIDTH;
    video->height = SCREEN_HEIGHT;
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick per frame period: --period-ms 20 gives a 20/1000 s time base and 50 frames per
    // second, so each frame's pts is just its index.
    video->time_base = AVRational { static_cast<int>(settings.periodMs), 1000 };
    video->framerate = AVRational { 1000, static_cast<int>(settings.periodMs) };
    video->sample_aspect_ratio = AVRational { 1, 1 };
    // Tagged as limited-range BT.709, so players decode the colours the same way.
    video->color_range = AVCOL_RANGE_MPEG;
    video->colorspace = AVCOL_SPC_BT709;
    video->color_primaries = AVCOL_PRI_BT709;
    video->color_trc = AVCOL_TRC_BT709;
    video->thread_count = X264_THREADS;
    video->flags |= AV_CODEC_FLAG_BITEXACT;
    // Containers that keep codec setup in their header need it as extradata rather than in the
    // stream.
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // x264's own options go to priv_data and take effect when avcodec_open2 runs below.
    av_opt_set(video->priv_data, "preset", settings.preset.c_str(), 0);
    av_opt_set_double(video->priv_data, "crf", settings.crf, 0);
    // x264 starts its threads while the encoder opens, and a new thread takes
    // its starter's name: under a name of their own, a per-thread look at the
    // process (top -H, /proc/PID/task) tells them from the caller's thread.
    char callerName[16] = "";
    // Linux thread names hold 16 bytes including the terminator; the old name is restored only if
    // it could be read.
    const bool named = pthread_getname_np(pthread_self(), callerName, sizeof callerName) == 0;
    pthread_setname_np(pthread_self(), "x264");
    int status = avcodec_open2(video, codec, nullptr);
    if (named)
        pthread_setname_np(pthread_self(), callerName);
    if (status < 0) {
        *error = "Unable to open the H.264 encoder: " + ffmpegError(status);
        return false;
    }

    videoStream = avformat_new_stream(format, nullptr);
    if (!videoStream)
        return false;
    videoStream->time_base = video->time_base;
    videoStream->avg_frame_rate = video->framerate;
    if (avcodec_parameters_from_context(videoStream->codecpar, video) < 0)
        return false;

    picture->format = video->pix_fmt;
    picture->width = video->width;
    picture->height = video->height;
    if (av_frame_get_buffer(picture, 0) < 0)
        return false;

    return true;
}

bool VideoEncoder::openAudio(std::string* error)
{
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    if (!codec) {
        *error = "No AAC encoder in this FFmpeg";
        return false;
    }
    audio = avcodec_alloc_context3(codec);
    sound = av_frame_alloc();
    if (!audio || !sound)
        return false;
    audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
    audio->sample_rate = AUDIO_RATE;
    av_channel_layout_default(&audio->ch_layout, AUDIO_CHANNELS);
    audio->bit_rate = AUDIO_BIT_RATE;
    audio->time_base = AVRational { 1, AUDIO_RATE };
    audio->flags |= AV_CODEC_FLAG_BITEXACT;
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The fast coefficient search: at this bit rate as clean as the default
    // two-loop search, at a third of its time.
    av_opt_set(audio->priv_data, "aac_coder", "fast", 0);
    int status = avcodec_open2(audio, codec, nullptr);
    if (status < 0) {
        *error = "Unable to open the AAC encoder: " + ffmpegError(status);
        return false;
    }

    audioStream = avformat_new_stream(format, nullptr);
    if (!audioStream)
        return false;
    audioStream->time_base = audio->time_base;
    if (avcodec_parameters_from_context(audioStream->codecpar, audio) < 0)
        return false;

    // The opened encoder reports its frame size; 1024 is used only when it reports none.
    soundSize = audio->frame_size > 0 ? audio->frame_size : 1024;
    sound->format = audio->sample_fmt;
    sound->sample_rate = audio->sample_rate;
    sound->nb_samples = soundSize;
    if (av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout) < 0 || av_frame_get_buffer(sound, 0) < 0)
        return false;
    soundFill = 0;
    return true;
}

bool VideoEncoder::encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string* error)
{
    int status = avcodec_send_frame(codec, frame);
    // One frame, or null to flush, can yield any number of packets. EAGAIN means the encoder wants
    // more input and EOF that a flush is complete; both end the loop successfully.
    while (status >= 0) {
        status = avcodec_receive_packet(codec, packet);
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
            return true;
        if (status < 0)
            break;
        // The muxer may have chosen another time base for the stream.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        status = av_interleaved_write_frame(format, packet);
        if (status < 0) {
            *error = "Unable to write " + path + ": " + ffmpegError(status);
            return false;
        }
    }
    *error = std::string("Encoding failed: ") + ffmpegError(status);
    return false;
}

bool VideoEncoder::sendSound(std::string* error)
{
    // A short frame comes only from finish(): 300 samples left give nb_samples 300 and advance
    // audioPts by 300.
    sound->nb_samples = soundFill;
    sound->pts = audioPts;
    // Audio pts counts samples, which matches the 1/AUDIO_RATE time base.
    audioPts += soundFill;
    soundFill = 0;
    return encode(audio, audioStream, sound, error);
}

bool VideoEncoder::addFrame(
    const unsigned char* bgra, const Sint16* samples, int sampleFrames, std::string* error)
{
    // The encoder may still hold the last picture; then it gets a new buffer.
    if (av_frame_make_writable(picture) < 0) {
        *error = "Out of memory";
        return false;
    }
    // The rows come bottom first: start at the last one and step backwards.
    const int stride = SCREEN_WIDTH * 4;
    // A negative stride walks upward through memory, so row 0 of the picture reads the buffer's
    // last row.
    bgraToYuv420(bgra + static_cast<size_t>(SCREEN_HEIGHT - 1) * stride, -stride, SCREEN_WIDTH, SCREEN_HEIGHT,
        picture->data[0], picture->linesize[0], picture->data[1], picture->linesize[1], picture->data[2],
        picture->linesize[2]);
    // One tick per frame in the period time base.
    picture->pts = videoPts++;
    if (!encode(video, videoStream, picture, error))
        return false;

    // Samples carry over between calls: with soundSize 1024 and 882 samples per frame, the first
    // call only gathers them; the second sends a frame after 142 more and keeps 740.
    for (int i = 0; i < sampleFrames; ++i) {
        // The encoder may still hold the last samples; then they get a new buffer.
        if (soundFill == 0 && av_frame_make_writable(sound) < 0) {
            *error = "Out of memory";
            return false;
        }
        float* left = reinterpret_cast<float*>(sound->data[0]);
        float* right = reinterpret_cast<float*>(sound->data[1]);
        // Dividing by 32768 maps -32768 to -1.0 and 32767 to just under 1.0; planar layout puts
        // left in data[0] and right in data[1].
        left[soundFill] = static_cast<float>(samples[2 * i]) / 32768.0f;
        right[soundFill] = static_cast<float>(samples[2 * i + 1]) / 32768.0f;
        if (++soundFill == soundSize && !sendSound(error))
            return false;
    }
    return true;
}

bool VideoEncoder::finish(std::string* error)
{
    if (soundFill > 0) {
        // The encoder takes a short last frame, or gets the rest in silence.
        if (!(audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME)) {
            for (int i = soundFill; i < soundSize; ++i) {
                reinterpret_cast<float*>(sound->data[0])[i] = 0.0f;
                reinterpret_cast<float*>(sound->data[1])[i] = 0.0f;
            }
            soundFill = soundSize;
        }
        if (!sendSound(error))
            return false;
    }
    // Null frames flush each encoder, video first, so their delayed packets are written before the
    // trailer.
    if (!encode(video, videoStream, nullptr, error) || !encode(audio, audioStream, nullptr, error))
        return false;
    int status = av_write_trailer(format);
    if (status < 0) {
        *error = "Unable to write " + path + ": " + ffmpegError(status);
        return false;
    }
    // Cleared first, so release() never closes the I/O context again, even if avio_closep fails.
    fileOpen = false;
    status = avio_closep(&format->pb);
    if (status < 0) {
        *error = "Unable to write " + path + ": " + ffmpegError(status);
        return false;
    }
    return true;
}
