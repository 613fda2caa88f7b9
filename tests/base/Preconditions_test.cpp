// The preconditions a caller can break, each with the check that stops the
// program at once and says how to fix the call (DEMO_CHECK, on in every build
// type): a GL upload before the GL context exists, a part drawn before a
// successful init(), a light beyond the GL's lights, a frame loop without parts.
//
// Every case runs in a child process of its own, forked from a test program
// that never opens a window: no GL context exists there unless the case opens
// the window itself.

#include "CScroller.h"
#include "CTunnel.h"
#include "FrameLoop.h"
#include "GImage.h"
#include "GLWindow.h"
#include "GLight.h"
#include "GPixMap.h"
#include "GTexture.h"
#include "TestFiles.h"
#include "WindowHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct BrokenCall {
    const char* name;
    // Gets the name of a small picture file, for the cases that load one.
    std::function<void(const std::string& picture)> call;
    // Part of the message that says how to fix it (an extended regular expression).
    const char* fix;
};

void PrintTo(const BrokenCall& c, std::ostream* os) { *os << c.name; }

const BrokenCall kBrokenCalls[] = {
    { "TextureUploadWithoutGLContext",
        [](const std::string&) {
            GImage image(GRectangle2D(GVector2D(0, 0), 8, 8));
            image.addTexture(testgl::makeSurface(testgl::Layout::RGB24, 1, 1, { 1, 2, 3, 255 }), false);
        },
        "open the window" },
    { "MipMapUploadWithoutGLContext",
        [](const std::string&) {
            GImage image(GRectangle2D(GVector2D(0, 0), 8, 8));
            image.addMipMap(testgl::makeSurface(testgl::Layout::RGB24, 1, 1, { 1, 2, 3, 255 }), false);
        },
        "open the window" },
    { "GTextureWithoutGLContext", [](const std::string& picture) { GTexture texture(picture); },
        "open the window" },
    { "GPixMapWithoutGLContext",
        [](const std::string& picture) {
            GPixMap pixmap;
            pixmap.addTexture(picture);
        },
        "open the window" },
    { "GLightWithoutGLContext", [](const std::string&) { GLight light(0); }, "open the window" },
    { "GLightBeyondTheLights",
        [](const std::string&) {
            testgl::window();
            GLight light(8);
        },
        "below GL_MAX_LIGHTS" },
    { "ScrollerBeginBeforeInit",
        [](const std::string&) {
            CScroller part(nullptr);
            part.begin();
        },
        "needs a successful init" },
    { "ScrollerUpdateBeforeInit",
        [](const std::string&) {
            CScroller part(nullptr);
            part.update();
        },
        "needs a successful init" },
    { "TunnelBeginBeforeInit",
        [](const std::string&) {
            CTunnel part(nullptr);
            part.begin();
        },
        "needs init" },
    { "TunnelUpdateBeforeInit",
        [](const std::string&) {
            CTunnel part(nullptr);
            part.update();
        },
        "needs init" },
    { "FrameLoopWithoutParts",
        [](const std::string&) {
            std::vector<CPart*> none;
            WindowHost host;
            runFrameLoop(none, host);
        },
        "build the part list first" },
};

class PreconditionTest : public ::testing::TestWithParam<BrokenCall> { };

TEST_P(PreconditionTest, StopsAndSaysHowToFixIt)
{
    // Made and removed by the test program itself: a dying child would leave
    // a folder of its own behind.
    testfiles::TempDir dir;
    const std::string picture = dir.file("picture.png");
    ASSERT_TRUE(testfiles::writePicture(
        picture, testfiles::PictureKind::PngRGB, 2, 2, testfiles::patternPicture(2, 2)));
    EXPECT_DEATH(GetParam().call(picture), GetParam().fix);
}

INSTANTIATE_TEST_SUITE_P(Checks, PreconditionTest, ::testing::ValuesIn(kBrokenCalls),
    [](const ::testing::TestParamInfo<BrokenCall>& info) { return std::string(info.param.name); });

} // namespace
