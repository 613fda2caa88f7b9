#include "OggStream.h"

#include <cstdio>
#include <cstring>

namespace {

// An Ogg page: a 27-byte header ("OggS", version, flags, granule position,
// serial number, sequence number, checksum, segment count), the segment sizes
// (one byte each), then the segments.
const size_t PAGE_HEADER = 27;
const size_t FLAGS_AT = 5;
const size_t SEGMENTS_AT = 26;
const unsigned char END_OF_STREAM = 0x04;

} // namespace

bool oggStreamEnds(const char* path)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return true;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    bool ogg = false;
    bool ended = false;
    long page = 0;
    unsigned char header[PAGE_HEADER];
    unsigned char segments[255];
    while (size > 0 && std::fseek(file, page, SEEK_SET) == 0
        && std::fread(header, 1, PAGE_HEADER, file) == PAGE_HEADER && std::memcmp(header, "OggS", 4) == 0) {
        const size_t count = header[SEGMENTS_AT];
        if (std::fread(segments, 1, count, file) != count)
            break;
        long body = 0;
        for (size_t i = 0; i < count; ++i)
            body += segments[i];
        const long next = page + static_cast<long>(PAGE_HEADER + count) + body;
        // A page whose segments run past the end of the file was cut.
        if (next > size)
            break;
        ogg = true;
        ended = (header[FLAGS_AT] & END_OF_STREAM) != 0;
        page = next;
    }
    std::fclose(file);
    return !ogg || ended;
}
