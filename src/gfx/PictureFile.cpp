#include "PictureFile.h"

#include <SDL_image.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace {

void reportUndecodable(const std::string& name, const char* reason)
{
    std::cout << "Unable to decode picture " << name << ": " << (reason[0] ? reason : "unknown reason")
              << std::endl;
}

} // namespace

bool refuseDirectory(const std::string& name)
{
    struct stat info;
    if (stat(name.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    reportUndecodable(name, std::strerror(EISDIR));
    return true;
}

SDL_Surface* decodePicture(SDL_RWops* stream, const std::string& name)
{
    // A decoder that fails without a reason of its own must not show an older one.
    SDL_ClearError();
    // The image library detects the format from the content and closes the stream.
    SDL_Surface* image = IMG_Load_RW(stream, 1);
    if (!image)
        reportUndecodable(name, IMG_GetError());
    return image;
}
