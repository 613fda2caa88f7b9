/*
 * Encodes tightly packed 8-bit RGB or RGBA pixels as a PNG file. writePngFile passes the pixels to
 * filteredRows, which runs each row through all five filters with filterRow and keeps the cheapest
 * one. The filtered rows are compressed in one zlib call. The signature and the IHDR, IDAT and
 * IEND chunks are then assembled in memory with putChunk and written with a single fwrite.
 */
#include "PngFile.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace pictures {

namespace {

// Appends the value most significant byte first, the order PNG uses for every number: 0x12345678
// becomes 12 34 56 78.
void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// One chunk: length, type, data, and the CRC of type and data.
void putChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data)
{
    putBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // typeAt skips the four length bytes, so the CRC covers only the type and the data.
    const uLong crc = crc32(0L, &out[typeAt], static_cast<uInt>(out.size() - typeAt));
    putBigEndian(out, static_cast<std::uint32_t>(crc));
}

// Paeth's predictor, as PNG defines it.
int paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

// Row `row` filtered with `type` into `out` (without its filter byte).
void filterRow(
    int type, const std::uint8_t* row, const std::uint8_t* above, size_t length, int step, std::uint8_t* out)
{
    for (size_t i = 0; i < length; ++i) {
        // a, b and c are the bytes to the left, above and upper left in the same channel, since
        // step is the channel count: for RGBA the left neighbour of byte 5 is byte 1. Neighbours
        // outside the image count as zero, and the first row has no row above.
        const int a = i >= static_cast<size_t>(step) ? row[i - step] : 0;
        const int b = above ? above[i] : 0;
        const int c = above && i >= static_cast<size_t>(step) ? above[i - step] : 0;
        int predicted = 0;
        switch (type) {
        case 1:
            predicted = a;
            break;
        case 2:
            predicted = b;
            break;
        case 3:
            // Integer division truncates, so a=3 and b=4 predict 3.
            predicted = (a + b) / 2;
            break;
        case 4:
            predicted = paeth(a, b, c);
            break;
        default:
            break;
        }
        // The subtraction wraps modulo 256: a byte of 2 with a prediction of 5 stores 253.
        out[i] = static_cast<std::uint8_t>(row[i] - predicted);
    }
}

// The rows, each behind the filter byte of the filter that suits it best.
std::vector<std::uint8_t> filteredRows(int width, int height, int channels, const std::uint8_t* bytes)
{
    const size_t length = static_cast<size_t>(width) * channels;
    std::vector<std::uint8_t> rows;
    rows.reserve((length + 1) * height);
    std::vector<std::uint8_t> trial(length);
    std::vector<std::uint8_t> best(length);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = bytes + y * length;
        const std::uint8_t* above = y > 0 ? row - length : nullptr;
        long bestSum = -1;
        int bestType = 0;
        for (int type = 0; type < 5; ++type) {
            filterRow(type, row, above, length, channels, trial.data());
            long sum = 0;
            for (std::uint8_t v : trial)
                sum += v < 128 ? v : 256 - v;
            // bestSum starts at -1, so filter 0 always wins first. Because the test is strict, a
            // tie keeps the earlier filter.
            if (bestSum < 0 || sum < bestSum) {
                bestSum = sum;
                bestType = type;
                // Swapping moves the winning bytes into best without a copy and gives trial the
                // old buffer, which the next filter overwrites.
                best.swap(trial);
            }
        }
        rows.push_back(static_cast<std::uint8_t>(bestType));
        rows.insert(rows.end(), best.begin(), best.end());
    }
    return rows;
}

} // namespace

bool writePngFile(const std::string& path, int width, int height, int channels, const std::uint8_t* bytes)
{
    const std::vector<std::uint8_t> rows = filteredRows(width, height, channels, bytes);
    // compressBound is the largest output compress2 can produce, so one call is enough.
    // compressedSize then receives the actual length.
    std::vector<std::uint8_t> compressed(compressBound(static_cast<uLong>(rows.size())));
    uLongf compressedSize = static_cast<uLongf>(compressed.size());
    if (compress2(compressed.data(), &compressedSize, rows.data(), static_cast<uLong>(rows.size()),
            Z_BEST_COMPRESSION)
        != Z_OK) {
        std::printf("Cannot compress %s\n", path.c_str());
        return false;
    }
    compressed.resize(compressedSize);

    std::vector<std::uint8_t> header;
    putBigEndian(header, static_cast<std::uint32_t>(width));
    putBigEndian(header, static_cast<std::uint32_t>(height));
    // 8 bits per channel; RGB or RGBA; deflate; adaptive filtering; no interlace.
    const std::uint8_t rest[] = { 8, static_cast<std::uint8_t>(channels == 4 ? 6 : 2), 0, 0, 0 };
    header.insert(header.end(), rest, rest + sizeof rest);

    static const std::uint8_t SIGNATURE[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    std::vector<std::uint8_t> file(SIGNATURE, SIGNATURE + sizeof SIGNATURE);
    putChunk(file, "IHDR", header);
    putChunk(file, "IDAT", compressed);
    putChunk(file, "IEND", {});

    std::FILE* out = std::fopen(path.c_str(), "wb");
    const bool written = out && std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // A failed write still closes the file. If fopen fails, both flags are false.
    const bool closed = out && std::fclose(out) == 0;
    if (!written || !closed) {
        std::printf("Cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace pictures
