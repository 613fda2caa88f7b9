#pragma once
// Decoding a picture file for the graphics kit. A file that opens but does not
// decode says so on standard output, so that a broken picture never turns
// silently into an untextured drawable.
//
// Main thread only (SDL_image's error text is shared).

#include <SDL.h>

#include <string>

// True, after the flushed line "Unable to decode picture <name>: Is a directory"
// on standard output, when `name` is a directory. Asked before the file is
// opened: classic SDL 1.2 opens a directory like an empty file, SDL 2 refuses
// to, and a directory in a picture's place must say the same everywhere.
bool refuseDirectory(const std::string& name);

// Decodes the picture in `stream`, which was opened from the file `name`, and
// closes the stream. Returns null, after the flushed line
// "Unable to decode picture <name>: <reason>" on standard output, when the file
// does not decode (the reason is SDL_image's). The caller owns the result.
SDL_Surface* decodePicture(SDL_RWops* stream, const std::string& name);
