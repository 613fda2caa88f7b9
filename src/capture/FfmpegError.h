#pragma once
// FFmpeg's text for one of its error codes, for the capture's one-line errors.
// Any thread.

extern "C" {
#include <libavutil/error.h>
}

#include <string>

inline std::string ffmpegError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = { 0 };
    av_strerror(code, text, sizeof text);
    return text;
}
