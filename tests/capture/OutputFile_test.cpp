// The capture's output file appears under its final name only complete: its
// data reaches the disk before the rename, and a file whose data cannot be
// synced never takes the name. The program's own fsync() and rename()
// (SyncOrder.c) note the calls in order and can make fsync fail.

#include "OutputFile.h"
#include "SyncOrder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "(missing)";
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool exists(const std::string& path) { return std::ifstream(path).good(); }

TEST(OutputFile, TheDataIsSyncedBeforeTheFileTakesItsName)
{
    struct Case {
        const char* name;
        int fsyncError;
        bool committed;
        const char* finalContent; // what the target holds afterwards
    };
    for (const Case& c : {
             Case { "sync succeeds", 0, true, "new frames" },
             Case { "sync fails", EIO, false, "old video" },
         }) {
        testfiles::TempDir dir;
        const std::string target = dir.file("video.mp4");
        ASSERT_TRUE(dir.write("video.mp4", "old video"));
        OutputFile file(target);
        std::string error;
        ASSERT_TRUE(file.create(&error)) << error;
        const std::string temporary = file.temporaryPath();
        std::ofstream(temporary, std::ios::binary) << "new frames";

        syncorder_reset(c.fsyncError);
        EXPECT_EQ(file.commit(&error), c.committed) << c.name;
        const std::string calls = syncorder_calls();
        syncorder_reset(0);

        std::string expected = "fsync " + temporary + "\n";
        if (c.committed) {
            expected += "rename " + temporary + " " + target + "\n";
        } else {
            EXPECT_EQ(error, "Unable to write " + target + ": " + std::strerror(c.fsyncError)) << c.name;
        }
        EXPECT_EQ(calls, expected) << c.name;
        EXPECT_EQ(readFile(target), c.finalContent) << c.name;
        EXPECT_FALSE(exists(temporary)) << c.name << ": the temporary file is left behind";
    }
}

} // namespace
