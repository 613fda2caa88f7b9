// make_pictures: draws the demo's pictures into a data folder, or its icon.
// Usage: make_pictures DATA_DIR
//        make_pictures --icon FILE.png
// The first writes DATA_DIR/scroller/{back,anim,yoba}.png and
// DATA_DIR/tunnel/gates{0,1,2}.png; the two sub-folders must exist. The second
// writes the 256x256 icon of the desktop's menu entry (the package installs
// it). The output is the same on every run.

#include "Pictures.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--icon")
        return pictures::icon().writePng(argv[2], true) ? 0 : 1;
    if (argc != 2) {
        std::printf("Usage: make_pictures DATA_DIR\n       make_pictures --icon FILE.png\n");
        return 1;
    }
    const std::string dir = argv[1];
    bool ok = pictures::background().writePng(dir + "/scroller/back.png", false);
    ok = ok && pictures::animationSheet().writePng(dir + "/scroller/anim.png", true);
    ok = ok && pictures::smiley().writePng(dir + "/scroller/yoba.png", true);
    for (int i = 0; ok && i < 3; ++i) {
        ok = pictures::gate(i).writePng(dir + "/tunnel/gates" + std::to_string(i) + ".png", true);
    }
    return ok ? 0 : 1;
}
