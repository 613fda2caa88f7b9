#pragma once
// Decoding a picture file for the graphics kit. A file that opens but does not
// decode says so on standard output, so that a broken picture never turns
// silently into an untextured drawable.
//
// Main thread only (SDL_image's error text is shared).

#include <SDL.h>

#include <string>

// Decodes the picture in `stream`, which was opened from the file `name`, and
// closes the stream. Returns null, after the flushed line
// "Unable to decode picture <name>: <reason>" on standard output, when the file
// does not decode: the reason is SDL_image's, or "Is a directory" for a
// directory (which opens like a file but reads nothing). The caller owns the result.
SDL_Surface* decodePicture(SDL_RWops* stream, const std::string& name);
