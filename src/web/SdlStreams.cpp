// SDL 1.2's file streams for the browser, over the C library's files (the
// page puts the demo's data into emscripten's in-memory file system before
// the program starts), and its byte-order readers.

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The FILE that SDL_RWFromFP stored in the stdio slot of the RWops' hidden union.
FILE* fileOf(SDL_RWops* context) { return static_cast<FILE*>(context->hidden.stdio.fp); }

// Reports the new position from ftell, as SDL's seek callbacks do; a failed fseek sets SDL's seek
// error and returns -1 without touching the position.
int fileSeek(SDL_RWops* context, int offset, int whence)
{
    if (std::fseek(fileOf(context), offset, whence) != 0) {
        SDL_Error(SDL_EFSEEK);
        return -1;
    }
    return static_cast<int>(std::ftell(fileOf(context)));
}

int fileRead(SDL_RWops* context, void* ptr, int size, int maxnum)
{
    // Returns whole items, not bytes; a count of 0 at end of file sets no error, since only ferror
    // marks a failure.
    const size_t n = std::fread(ptr, size, maxnum, fileOf(context));
    if (n == 0 && std::ferror(fileOf(context)))
        SDL_Error(SDL_EFREAD);
    return static_cast<int>(n);
}

int fileWrite(SDL_RWops* context, const void* ptr, int size, int num)
{
    const size_t n = std::fwrite(ptr, size, num, fileOf(context));
    if (n == 0 && std::ferror(fileOf(context)))
        SDL_Error(SDL_EFWRITE);
    return static_cast<int>(n);
}

// The FILE is closed only for a stream made with autoclose; the RWops itself is freed in either
// case, and a null context is ignored.
int fileClose(SDL_RWops* context)
{
    if (context) {
        if (context->hidden.stdio.autoclose)
            std::fclose(fileOf(context));
        SDL_FreeRW(context);
    }
    return 0;
}

} // namespace

SDL_RWops* SDL_AllocRW()
{
    // calloc leaves every callback and field null until SDL_RWFromFP fills them in.
    SDL_RWops* area = static_cast<SDL_RWops*>(std::calloc(1, sizeof(SDL_RWops)));
    if (!area)
        SDL_Error(SDL_ENOMEM);
    return area;
}

void SDL_FreeRW(SDL_RWops* area) { std::free(area); }

SDL_RWops* SDL_RWFromFP(FILE* fp, int autoclose)
{
    SDL_RWops* rwops = SDL_AllocRW();
    if (!rwops)
        return NULL;
    rwops->seek = fileSeek;
    rwops->read = fileRead;
    rwops->write = fileWrite;
    rwops->close = fileClose;
    rwops->hidden.stdio.fp = fp;
    rwops->hidden.stdio.autoclose = autoclose;
    return rwops;
}

SDL_RWops* SDL_RWFromFile(const char* file, const char* mode)
{
    if (!file || !*file || !mode || !*mode) {
        SDL_SetError("SDL_RWFromFile(): No file or no mode specified");
        return NULL;
    }
    FILE* fp = std::fopen(file, mode);
    if (!fp) {
        SDL_SetError("Couldn't open %s", file);
        return NULL;
    }
    // With autoclose 1, closing the stream closes the file; if the RWops cannot be allocated, the
    // file is closed here so that it does not stay open.
    SDL_RWops* rwops = SDL_RWFromFP(fp, 1);
    if (!rwops)
        std::fclose(fp);
    return rwops;
}

Uint16 SDL_ReadLE16(SDL_RWops* src)
{
    // A short read leaves the missing bytes zero, so a stream at its end reads as 0 rather than as
    // stack garbage; bytes 0x34 0x12 give 0x1234.
    Uint8 b[2] = { 0, 0 };
    SDL_RWread(src, b, 1, 2);
    return static_cast<Uint16>(b[0] | b[1] << 8);
}

Uint16 SDL_ReadBE16(SDL_RWops* src)
{
    // The first byte is the high one: 0x12 0x34 give 0x1234.
    Uint8 b[2] = { 0, 0 };
    SDL_RWread(src, b, 1, 2);
    return static_cast<Uint16>(b[1] | b[0] << 8);
}

Uint32 SDL_ReadLE32(SDL_RWops* src)
{
    Uint8 b[4] = { 0, 0, 0, 0 };
    SDL_RWread(src, b, 1, 4);
    return static_cast<Uint32>(b[0]) | static_cast<Uint32>(b[1]) << 8 | static_cast<Uint32>(b[2]) << 16
        | static_cast<Uint32>(b[3]) << 24;
}

Uint32 SDL_ReadBE32(SDL_RWops* src)
{
    Uint8 b[4] = { 0, 0, 0, 0 };
    SDL_RWread(src, b, 1, 4);
    return static_cast<Uint32>(b[3]) | static_cast<Uint32>(b[2]) << 8 | static_cast<Uint32>(b[1]) << 16
        | static_cast<Uint32>(b[0]) << 24;
}
