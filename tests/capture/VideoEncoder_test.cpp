// The encoder and its thread when the file cannot be written: a full disk at
// the start, and a write that fails in the middle of the video (a file size
// limit stands for a disk that fills up). The failure is reported with its
// reason, the thread stops taking frames, and nothing hangs.

#include "EncoderThread.h"
#include "VideoEncoder.h"

#include "TestFiles.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <vector>

namespace {

const int AUDIO_PER_FRAME = 1920;
const int FRAME_BYTES = 1024 * 768 * 4;

VideoSettings fastSettings()
{
    VideoSettings settings;
    settings.preset = "ultrafast";
    return settings;
}

TEST(VideoEncoder, AFullDiskIsReportedWithItsReason)
{
    VideoEncoder encoder;
    std::string error;
    EXPECT_FALSE(encoder.open("/dev/full", fastSettings(), &error));
    EXPECT_EQ(error, "Unable to write /dev/full: No space left on device");
}

// Files written by this process may not grow past `bytes` while it lives;
// a write beyond fails (EFBIG) instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        oldHandler = signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, oldHandler);
    }

private:
    struct rlimit saved;
    void (*oldHandler)(int);
};

TEST(VideoEncoder, AWriteThatFailsMidwayStopsTheThreadAndIsReported)
{
    testfiles::TempDir folder;
    const std::string path = folder.file("full.mkv");
    VideoSettings settings = fastSettings();
    settings.matroska = true;
    VideoEncoder encoder;
    std::string error;
    ASSERT_TRUE(encoder.open(path, settings, &error)) << error;
    FileSizeLimit limit(256 * 1024);

    EncoderThread thread(encoder, AUDIO_PER_FRAME);
    thread.start();
    const std::vector<Sint16> audio(2 * AUDIO_PER_FRAME, 0);
    // Frames of noise, which do not compress: the limit is reached within a
    // few of them, and then the thread takes no more.
    unsigned int seed = 7;
    int handed = 0;
    for (; handed < 500; ++handed) {
        unsigned char* pixels = thread.frameBuffer();
        if (!pixels)
            break;
        for (int i = 0; i < FRAME_BYTES; ++i)
            pixels[i] = static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 24);
        thread.handFrame(audio.data(), AUDIO_PER_FRAME);
    }
    EXPECT_LT(handed, 500);
    EXPECT_FALSE(thread.finish(&error));
    EXPECT_EQ(error, "Unable to write " + path + ": File too large");
}

} // namespace
