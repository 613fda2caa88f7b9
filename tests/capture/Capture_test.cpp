// The capture program as a whole process, without a display: short captures
// of the same build are the same bytes; the file holds H.264 and AAC in the
// container its name asks for; its audio is the music from the first sample,
// aligned to video time 0; a frame of the video is the --at picture of its
// time; and every way it cannot write its file ends with one line, status 1
// and no file, as does an interruption (by that signal).

#include "CaptureRun.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace capturetest;

// No display: the capture must not need one.
const Env HEADLESS { { "DISPLAY", "" }, { "WAYLAND_DISPLAY", "" } };

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first three seconds of the demo, captured once for the tests that read them.
class ShortCapture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new testfiles::TempDir();
        failure = new std::string(capture({ "--to", "3", video() }, DEMO_BUILD_DIR));
    }
    static void TearDownTestSuite()
    {
        delete failure;
        delete folder;
    }
    void SetUp() override { ASSERT_EQ(*failure, ""); }
    static std::string video() { return folder->file("short.mp4"); }

    static testfiles::TempDir* folder;
    static std::string* failure;
};
testfiles::TempDir* ShortCapture::folder = nullptr;
std::string* ShortCapture::failure = nullptr;

struct Container {
    const char* ending;
    const char* formatName;
};

class CaptureContainer : public ::testing::TestWithParam<Container> { };

TEST_P(CaptureContainer, HoldsH264AndAacAndIsTheSameOnEveryRun)
{
    testfiles::TempDir folder;
    const std::string first = folder.file(std::string("first.") + GetParam().ending);
    const std::string second = folder.file(std::string("second.") + GetParam().ending);
    ASSERT_EQ(capture({ "--to", "1", first }, DEMO_BUILD_DIR), "");
    ASSERT_EQ(capture({ "--to", "1", second }, DEMO_BUILD_DIR), "");
    const std::string bytes = readFile(first);
    EXPECT_GT(bytes.size(), 10000u);
    EXPECT_TRUE(bytes == readFile(second)) << "two captures of the same build differ";
    // Nothing but the two files is left in the folder.
    EXPECT_EQ(filesIn(folder.path()),
        (std::vector<std::string> {
            std::string("first.") + GetParam().ending, std::string("second.") + GetParam().ending }));

    EXPECT_EQ(ffprobe("-show_entries format=format_name -of default=nw=1:nk=1 '" + first + "'"),
        std::string(GetParam().formatName) + "\n");
    EXPECT_EQ(ffprobe("-select_streams v -show_entries stream=codec_name,pix_fmt,width,height,avg_frame_rate "
                      "-of csv=p=0 '"
                  + first + "'"),
        "h264,1024,768,yuv420p,25/1\n");
    EXPECT_EQ(ffprobe("-select_streams a -show_entries stream=codec_name,sample_rate,channels -of csv=p=0 '"
                  + first + "'"),
        "aac,48000,2\n");
}

INSTANTIATE_TEST_SUITE_P(Capture, CaptureContainer,
    ::testing::Values(Container { "mp4", "mov,mp4,m4a,3gp,3g2,mj2" }, Container { "mkv", "matroska,webm" }),
    [](const ::testing::TestParamInfo<Container>& info) { return std::string(info.param.ending); });

TEST_F(ShortCapture, TheSameCaptureAgainGivesTheSameBytes)
{
    const std::string again = folder->file("again.mp4");
    ASSERT_EQ(capture({ "--to", "3", again }, DEMO_BUILD_DIR), "");
    EXPECT_TRUE(readFile(again) == readFile(video())) << "two captures of the same build differ";
}

TEST_F(ShortCapture, HasThreeSecondsOfVideoAtTwentyFiveFramesASecond)
{
    EXPECT_EQ(ffprobe("-select_streams v -count_frames -show_entries stream=nb_read_frames -of csv=p=0 '"
                  + video() + "'"),
        "75\n");
    EXPECT_DOUBLE_EQ(startTime(video(), "v:0"), 0.0);
}

// The audio against the music as the mixer decodes it, in windows over the
// whole capture: in each, the best match within +-1024 samples must be at no
// shift, and what is left after taking the music away must be small. A shift,
// a gap or a wrong rate moves the best match or leaves the music in the
// residue; the encoder's rounding does neither.
TEST_F(ShortCapture, TheAudioIsTheMusicFromItsFirstSampleAlignedToVideoTimeZero)
{
    const std::vector<Sint16> music = mixerDecoded(std::string(DEMO_BUILD_DIR) + "/data/zelkar14.ogg");
    const std::vector<Sint16> audio = decodedAudio(video());
    ASSERT_GT(music.size(), 2u * 3 * RATE);
    const size_t frames = audio.size() / 2;
    // Three seconds, plus at most the rest of the encoder's last frame.
    ASSERT_GE(frames, 3u * RATE);
    EXPECT_LE(frames, 3u * RATE + 1024);

    const int window = 4096;
    const int reach = 1024;
    for (int start = 0; start + window <= 3 * RATE; start += RATE / 4) {
        double best = -1;
        int bestShift = 0;
        for (int shift = -reach; shift <= reach; ++shift) {
            if (start + shift < 0)
                continue;
            double sum = 0;
            for (int i = 0; i < 2 * window; ++i)
                sum += static_cast<double>(audio[2 * start + i]) * music[2 * (start + shift) + i];
            if (sum > best) {
                best = sum;
                bestShift = shift;
            }
        }
        double residue = 0;
        double energy = 0;
        for (int i = 0; i < 2 * window; ++i) {
            const double m = music[2 * start + i];
            const double d = audio[2 * start + i] - m;
            residue += d * d;
            energy += m * m;
        }
        ASSERT_GT(energy, 0) << "the music is silent at sample " << start;
        EXPECT_EQ(bestShift, 0) << "at sample " << start;
        EXPECT_LT(residue / energy, 0.02) << "at sample " << start;
    }
}

TEST_F(ShortCapture, AFrameOfTheVideoIsThePictureOfItsTime)
{
    const std::string still = folder->file("frame50.png");
    ASSERT_EQ(capture({ "--at", "2.0", still }, DEMO_BUILD_DIR), "");
    const Picture picture = readPicture(still);
    ASSERT_EQ(picture.w, WIDTH);
    ASSERT_EQ(picture.h, HEIGHT);
    // Frame 50 shows from 2.00 s to 2.04 s. Its neighbours, 20 pixels of
    // scroll away, must match far worse than it within encoding error.
    const double same = psnr(videoFrame(video(), 50, "rgb24"), picture.rgb);
    EXPECT_GT(same, 28.0);
    EXPECT_LT(psnr(videoFrame(video(), 49, "rgb24"), picture.rgb), same - 10);
    EXPECT_LT(psnr(videoFrame(video(), 51, "rgb24"), picture.rgb), same - 10);
}

// ---- the ways a capture cannot write its file --------------------------------

// A folder that the capture cannot write in: a read-only folder of our own,
// or, for root (who writes anywhere), the sysfs root.
std::string unwritableFolder(const testfiles::TempDir& scratch)
{
    if (geteuid() != 0) {
        const std::string dir = scratch.makeDir("read-only");
        chmod(dir.c_str(), 0555);
        return dir;
    }
    struct statfs info;
    const long SYSFS = 0x62656572;
    if (statfs("/sys", &info) == 0 && static_cast<long>(info.f_type) == SYSFS)
        return "/sys";
    return std::string();
}

enum class Work { BuildDir, Empty, NoFont };

struct Refusal {
    const char* name;
    // "@" stands for the scratch output folder, "!" for a folder that cannot be written.
    std::vector<std::string> args;
    Work work;
    const char* hiddenEncoder;
    // The whole message line; with a trailing "*" only its start.
    const char* message;
};

std::string expand(const std::string& arg, const std::string& out, const std::string& unwritable)
{
    std::string result = arg;
    for (size_t at = result.find('@'); at != std::string::npos; at = result.find('@'))
        result.replace(at, 1, out);
    for (size_t at = result.find('!'); at != std::string::npos; at = result.find('!'))
        result.replace(at, 1, unwritable);
    return result;
}

class CaptureRefusal : public ::testing::TestWithParam<Refusal> { };

TEST_P(CaptureRefusal, SaysWhyInOneLineWithStatusOneAndLeavesNoFile)
{
    const Refusal& r = GetParam();
    testfiles::TempDir scratch;
    const std::string out = scratch.makeDir("out");
    // A folder where a file is asked for.
    scratch.makeDir("out/folder.mkv");
    const std::vector<std::string> outBefore = filesIn(out);
    std::string unwritable = unwritableFolder(scratch);
    std::vector<std::string> args;
    for (const std::string& arg : r.args) {
        if (arg.find('!') != std::string::npos && unwritable.empty())
            GTEST_SKIP() << "no folder here that root cannot write in";
        args.push_back(expand(arg, out, unwritable));
    }
    std::string workDir = DEMO_BUILD_DIR;
    const std::string data = std::string(DEMO_BUILD_DIR) + "/data";
    if (r.work != Work::BuildDir)
        workDir = scratch.makeDir("work");
    if (r.work == Work::NoFont) {
        // The music and every picture, but no font.
        const std::string scroller = scratch.makeDir("work/data/scroller");
        symlink((data + "/zelkar14.ogg").c_str(), (workDir + "/data/zelkar14.ogg").c_str());
        for (const char* picture : { "back.png", "anim.png", "yoba.png" })
            symlink((data + "/scroller/" + picture).c_str(), (scroller + "/" + picture).c_str());
    }
    const std::vector<std::string> workBefore = filesIn(workDir);

    Env env = HEADLESS;
    if (r.hiddenEncoder) {
        const std::string preload = DEMO_CHILD_PRELOAD;
        env.push_back({ "LD_PRELOAD", (preload.empty() ? "" : preload + ":") + HIDE_ENCODER_LIBRARY });
        env.push_back({ "CAPTURE_TEST_HIDDEN_ENCODER", r.hiddenEncoder });
    }
    CaptureRun run(args, workDir, env);
    ASSERT_TRUE(run.process().started());
    ASSERT_TRUE(run.process().wait(120)) << "the capture hung";
    EXPECT_EQ(run.process().exitStatus(), 1) << run.process().errors();

    const std::string expected = "capture: " + expand(r.message, out, unwritable);
    const std::string& errors = run.process().errors();
    if (expected.back() == '*') {
        EXPECT_EQ(errors.rfind(expected.substr(0, expected.size() - 1), 0), 0u) << errors;
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
    } else {
        EXPECT_EQ(errors, expected + "\n");
    }
    EXPECT_EQ(run.process().output(), "");
    EXPECT_EQ(filesIn(out), outBefore) << "a file was left behind";
    EXPECT_EQ(filesIn(workDir), workBefore) << "a file was left behind";
}

INSTANTIATE_TEST_SUITE_P(Capture, CaptureRefusal,
    ::testing::Values(
        Refusal { "NoOutput", {}, Work::BuildDir, nullptr, "No OUTPUT given (see capture --help)" },
        Refusal { "UnknownEnding", { "@/demo.avi" }, Work::BuildDir, nullptr,
            "OUTPUT must end in .mp4 or .mkv (or .png with --at): @/demo.avi" },
        Refusal { "BadValue", { "--crf", "60", "@/demo.mp4" }, Work::BuildDir, nullptr,
            "--crf takes a constant rate factor, 0 to 51: 60" },
        Refusal { "MissingFolder", { "--to", "1", "@/missing/demo.mp4" }, Work::BuildDir, nullptr,
            "Unable to write @/missing/demo.mp4: No such file or directory" },
        Refusal { "UnwritableFolder", { "--to", "1", "!/capture-test.mp4" }, Work::BuildDir, nullptr,
            "Unable to write !/capture-test.mp4: Permission denied" },
        Refusal { "OutputIsAFolder", { "--to", "1", "@/folder.mkv" }, Work::BuildDir, nullptr,
            "Unable to write @/folder.mkv: it is a folder" },
        Refusal { "NoH264Encoder", { "--to", "1", "@/demo.mp4" }, Work::BuildDir, "libx264",
            "No H.264 encoder: this FFmpeg has no libx264" },
        Refusal { "NoAacEncoder", { "--to", "1", "@/demo.mkv" }, Work::BuildDir, "aac",
            "No AAC encoder in this FFmpeg" },
        Refusal {
            "MissingMusic", { "--to", "1", "@/demo.mp4" }, Work::Empty, nullptr, "Unable to load music" },
        Refusal {
            "MissingFont", { "--to", "1", "@/demo.mp4" }, Work::NoFont, nullptr, "Unable to init parts" },
        Refusal { "StillPastTheMusic", { "--at", "500", "@/still.png" }, Work::BuildDir, nullptr,
            "--at 500 is past the end of the music (*" }),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// ---- interruption --------------------------------------------------------------

class CaptureInterrupted : public ::testing::TestWithParam<int> { };

TEST_P(CaptureInterrupted, StopsAndLeavesNoFile)
{
    testfiles::TempDir folder;
    CaptureRun run({ folder.file("demo.mp4") }, DEMO_BUILD_DIR, HEADLESS);
    ASSERT_TRUE(run.process().started());
    // Let it get well into the video: the partial file has frames in it.
    for (int i = 0; i < 600 && run.process().running(); ++i) {
        const std::vector<std::string> files = filesIn(folder.path());
        struct stat info;
        if (files.size() == 1 && stat(folder.file(files[0]).c_str(), &info) == 0 && info.st_size > 100000)
            break;
        usleep(50000);
    }
    ASSERT_TRUE(run.process().running()) << run.process().errors();
    ASSERT_EQ(filesIn(folder.path()).size(), 1u) << "the partial file is not there";
    kill(run.process().id(), GetParam());
    ASSERT_TRUE(run.process().wait(10)) << "the capture did not stop";
    // Ended by the signal itself, after removing its partial file.
    EXPECT_EQ(run.process().exitStatus(), -1) << run.process().errors();
    EXPECT_NE(run.process().errors().find("capture: interrupted, no file written\n"), std::string::npos)
        << run.process().errors();
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Capture, CaptureInterrupted, ::testing::Values(SIGINT, SIGTERM),
    [](const ::testing::TestParamInfo<int>& info) {
        return std::string(info.param == SIGINT ? "SIGINT" : "SIGTERM");
    });

// ---- --version, --root -----------------------------------------------------------

TEST(CaptureVersion, IsTheProjectsVersion)
{
    testfiles::TempDir folder;
    CaptureRun run({ "--version" }, folder.path(), HEADLESS);
    ASSERT_TRUE(run.process().started());
    ASSERT_TRUE(run.process().wait(30));
    EXPECT_EQ(run.process().exitStatus(), 0) << run.process().errors();
    EXPECT_EQ(run.process().output(), std::string("capture (zelkar14) ") + DEMO_VERSION + "\n");
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>());
}

// Run from another folder with --root naming the build folder (as the
// installed launcher names the package's data folder): the picture lands
// where OUTPUT says relative to where it was run, and is the one the build
// folder's own run makes.
TEST(CaptureRoot, ReadsDataBelowRootAndWritesOutputWhereItRuns)
{
    testfiles::TempDir here;
    testfiles::TempDir there;
    ASSERT_EQ(capture({ "--root", DEMO_BUILD_DIR, "--at", "1", "shot.png" }, here.path()), "");
    ASSERT_EQ(capture({ "--at", "1", there.file("shot.png") }, DEMO_BUILD_DIR), "");
    EXPECT_EQ(filesIn(here.path()), std::vector<std::string> { "shot.png" });
    const std::string picture = readFile(here.file("shot.png"));
    EXPECT_GT(picture.size(), 1000u);
    EXPECT_TRUE(picture == readFile(there.file("shot.png"))) << "the two pictures differ";
}

TEST(CaptureRoot, RefusesAMissingFolder)
{
    testfiles::TempDir here;
    CaptureRun run({ "--root", here.file("missing"), "--at", "1", "shot.png" }, here.path(), HEADLESS);
    ASSERT_TRUE(run.process().started());
    ASSERT_TRUE(run.process().wait(30));
    EXPECT_EQ(run.process().exitStatus(), 1);
    EXPECT_EQ(run.process().errors(),
        "capture: Unable to enter " + here.file("missing") + ": No such file or directory\n");
    EXPECT_EQ(filesIn(here.path()), std::vector<std::string>());
}

} // namespace
