// The capture's command line: each accepted form and what it asks for, and
// each refused one with its one-line reason.

#include "CaptureOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One accepted command line with the settings it must yield; every case's args end with OUTPUT,
// because GiveTheirSettings checks outputPath against args.back().
struct Accepted {
    const char* name;
    std::vector<std::string> args;
    CaptureOptions::Output output;
    unsigned long long frameLimit;
    unsigned int periodMs;
    const char* preset;
    double crf;
};

// One refused command line; message is matched against the whole error text, which ends in the
// value that was refused where there is one.
struct Refused {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

// Puts "capture" in front as argv[0], so the given args start at argv[1] as on a real command
// line. The char pointers point into the strings of args, which outlive the parse call; the
// const_cast only fits the parser's char** parameter.
bool parse(const std::vector<std::string>& args, CaptureOptions* options, std::string* error)
{
    std::vector<char*> argv { const_cast<char*>("capture") };
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    return parseCaptureOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

class CaptureOptionsAccepted : public ::testing::TestWithParam<Accepted> { };

TEST_P(CaptureOptionsAccepted, GiveTheirSettings)
{
    const Accepted& c = GetParam();
    CaptureOptions options;
    std::string error;
    // Streams the parser's error, so a refused case shows its reason in the failure.
    ASSERT_TRUE(parse(c.args, &options, &error)) << error;
    EXPECT_EQ(options.output, c.output);
    EXPECT_EQ(options.outputPath, c.args.back());
    // frameLimit() is derived from --to or --at and --period-ms; the defaults give 0. With the 40
    // ms default, "--to 3" gives 75: frames start at 0, 40, ... 2960 ms, all before 3000 ms.
    EXPECT_EQ(options.frameLimit(), c.frameLimit);
    EXPECT_EQ(options.periodMs, c.periodMs);
    EXPECT_EQ(options.preset, c.preset);
    // An exact comparison of doubles holds here because 20 and 17.5 are exactly representable.
    EXPECT_EQ(options.crf, c.crf);
}

// Frame limits: --to T keeps the frames that start before T; --at T keeps the
// frames up to the one shown at T.
INSTANTIATE_TEST_SUITE_P(Capture, CaptureOptionsAccepted,
    ::testing::Values(
        Accepted { "Defaults", { "demo.mp4" }, CaptureOptions::Output::Mp4, 0, 40, "veryfast", 20 },
        Accepted { "Matroska", { "demo.mkv" }, CaptureOptions::Output::Matroska, 0, 40, "veryfast", 20 },
        Accepted { "EndingInCapitals", { "DEMO.MP4" }, CaptureOptions::Output::Mp4, 0, 40, "veryfast", 20 },
        Accepted {
            "ToThreeSeconds", { "--to", "3", "a.mp4" }, CaptureOptions::Output::Mp4, 75, 40, "veryfast", 20 },
        Accepted { "ToBetweenFrames", { "--to=3.01", "a.mp4" }, CaptureOptions::Output::Mp4, 76, 40,
            "veryfast", 20 },
        Accepted {
            "ToATenth", { "--to", "0.1", "a.mp4" }, CaptureOptions::Output::Mp4, 3, 40, "veryfast", 20 },
        Accepted { "NominalPeriod", { "--period-ms", "33", "--to", "1", "a.mkv" },
            CaptureOptions::Output::Matroska, 31, 33, "veryfast", 20 },
        Accepted { "PresetAndCrf", { "--preset", "slow", "--crf=17.5", "a.mp4" }, CaptureOptions::Output::Mp4,
            0, 40, "slow", 17.5 },
        Accepted {
            "AtTheStart", { "--at", "0", "a.png" }, CaptureOptions::Output::Png, 1, 40, "veryfast", 20 },
        Accepted { "AtAFrameStart", { "--at", "35", "a.png" }, CaptureOptions::Output::Png, 876, 40,
            "veryfast", 20 },
        Accepted { "AtWithinAFrame", { "--at", "35.039", "a.png" }, CaptureOptions::Output::Png, 876, 40,
            "veryfast", 20 },
        Accepted { "AtAtNominalPeriod", { "--period-ms=33", "--at=1", "a.png" }, CaptureOptions::Output::Png,
            31, 33, "veryfast", 20 }),
    [](const ::testing::TestParamInfo<Accepted>& info) { return std::string(info.param.name); });

// The refused cases expect parse to return false and the whole error text to match.
class CaptureOptionsRefused : public ::testing::TestWithParam<Refused> { };

TEST_P(CaptureOptionsRefused, SayWhy)
{
    const Refused& c = GetParam();
    CaptureOptions options;
    std::string error;
    // Both the return value and the message are checked, so a refusal with a different reason
    // fails too.
    EXPECT_FALSE(parse(c.args, &options, &error));
    EXPECT_EQ(error, c.message);
}

// RootWithoutOutput shows that the value of --root is not taken as OUTPUT. Range cases echo the
// value as typed, such as 33.3 or abc.
INSTANTIATE_TEST_SUITE_P(Capture, CaptureOptionsRefused,
    ::testing::Values(Refused { "NoOutput", {}, "No OUTPUT given (see capture --help)" },
        Refused { "TwoOutputs", { "a.mp4", "b.mp4" }, "One OUTPUT only: a.mp4 and b.mp4" },
        Refused { "UnknownEnding", { "demo.avi" },
            "OUTPUT must end in .mp4 or .mkv (or .png with --at): demo.avi" },
        Refused { "NoEnding", { "mp4" }, "OUTPUT must end in .mp4 or .mkv (or .png with --at): mp4" },
        Refused { "PictureWithoutAt", { "a.png" },
            "A .png OUTPUT is one picture: give its music time with --at SECONDS" },
        Refused { "AtIntoAVideo", { "--at", "3", "a.mp4" },
            "--at writes one picture: OUTPUT must end in .png: a.mp4" },
        Refused { "AtAndTo", { "--at", "3", "--to", "4", "a.png" },
            "--at and --to do not go together: --at makes one picture" },
        Refused { "UnknownOption", { "--fps", "30", "a.mp4" }, "Unknown option --fps" },
        Refused { "MissingValue", { "a.mp4", "--to" }, "--to needs a value" },
        Refused { "ToNotANumber", { "--to", "abc", "a.mp4" },
            "--to takes a music time in seconds, above 0 and up to 3600: abc" },
        Refused { "ToZero", { "--to", "0", "a.mp4" },
            "--to takes a music time in seconds, above 0 and up to 3600: 0" },
        Refused {
            "AtNegative", { "--at", "-1", "a.png" }, "--at takes a music time in seconds, 0 to 3600: -1" },
        Refused { "PeriodZero", { "--period-ms", "0", "a.mp4" },
            "--period-ms takes whole milliseconds, 1 to 1000: 0" },
        Refused { "PeriodFraction", { "--period-ms", "33.3", "a.mp4" },
            "--period-ms takes whole milliseconds, 1 to 1000: 33.3" },
        Refused { "UnknownPreset", { "--preset", "fastest", "a.mp4" },
            "--preset takes one of x264's presets (ultrafast, superfast, veryfast, faster, fast, medium, "
            "slow, "
            "slower, veryslow, placebo): fastest" },
        Refused {
            "CrfTooHigh", { "--crf", "52", "a.mp4" }, "--crf takes a constant rate factor, 0 to 51: 52" },
        Refused { "RootEmpty", { "--root=", "a.mp4" }, "--root takes the folder that holds data/" },
        Refused { "RootWithoutOutput", { "--root", "/usr/share/games/zelkar14" },
            "No OUTPUT given (see capture --help)" }),
    [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

// --help is accepted without the OUTPUT that every other accepted form needs.
TEST(CaptureOptions, HelpNeedsNoOutput)
{
    CaptureOptions options;
    std::string error;
    ASSERT_TRUE(parse({ "--help" }, &options, &error)) << error;
    EXPECT_TRUE(options.help);
}

// --version sets only its own flag and leaves help false.
TEST(CaptureOptions, VersionNeedsNoOutput)
{
    CaptureOptions options;
    std::string error;
    ASSERT_TRUE(parse({ "--version" }, &options, &error)) << error;
    EXPECT_TRUE(options.version);
    EXPECT_FALSE(options.help);
}

// --root names the folder that holds data/ and leaves OUTPUT as given; the
// other options keep their meaning beside it.
TEST(CaptureOptions, RootIsTheDataFolderAndOutputStaysAsGiven)
{
    CaptureOptions options;
    std::string error;
    // Options come before OUTPUT here, in any order among themselves.
    ASSERT_TRUE(parse({ "--root", "/usr/share/games/zelkar14", "--at", "35", "shot.png" }, &options, &error))
        << error;
    EXPECT_EQ(options.rootDir, "/usr/share/games/zelkar14");
    EXPECT_EQ(options.outputPath, "shot.png");
    EXPECT_EQ(options.output, CaptureOptions::Output::Png);
    // --root does not change the frame count: at 40 ms, 35 s is frame 35000 / 40 = 875, so frames
    // 0 to 875 make 876.
    EXPECT_EQ(options.frameLimit(), 876u);

    CaptureOptions plain;
    ASSERT_TRUE(parse({ "a.mp4" }, &plain, &error)) << error;
    // Without --root, rootDir stays empty.
    EXPECT_EQ(plain.rootDir, "");
}

} // namespace
