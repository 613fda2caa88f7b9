// The music file's Ogg framing: a whole stream ends with an end-of-stream page;
// a file cut anywhere, even right after a page, does not; a file that is not Ogg
// is not judged.

#include "OggStream.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The offset right after the first page of an Ogg stream.
size_t firstPageEnd(const std::string& ogg)
{
    const size_t count = static_cast<unsigned char>(ogg[26]);
    size_t end = 27 + count;
    for (size_t i = 0; i < count; ++i)
        end += static_cast<unsigned char>(ogg[27 + i]);
    return end;
}

TEST(OggStream, OnlyAWholeStreamEnds)
{
    const std::string music = readFile(std::string(DEMO_BUILD_DIR) + "/data/zelkar14.ogg");
    ASSERT_GT(music.size(), 4096u);
    ASSERT_EQ(music.compare(0, 4, "OggS"), 0);

    struct Case {
        const char* what;
        std::string content;
        bool ends;
    } cases[] = {
        { "the demo's music", music, true },
        { "the music with bytes after its end", music + "trailing bytes", true },
        { "cut in half", music.substr(0, music.size() / 2), false },
        { "cut one byte short", music.substr(0, music.size() - 1), false },
        { "cut right after its first page", music.substr(0, firstPageEnd(music)), false },
        { "cut inside the first page header", music.substr(0, 20), true },
        { "empty", "", true },
        { "not Ogg", "RIFF and more", true },
    };
    testfiles::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(dir.write("music.ogg", c.content));
        EXPECT_EQ(oggStreamEnds(dir.file("music.ogg").c_str()), c.ends);
    }
    EXPECT_TRUE(oggStreamEnds(dir.file("missing.ogg").c_str()));
    EXPECT_TRUE(oggStreamEnds(dir.makeDir("folder.ogg").c_str()));
}

} // namespace
