/*
 * Opens the file, sets up a two-channel VBR encoder at RATE and writes the three header packets
 * onto their own pages. The samples then go in as chunks of up to 1024 frames; after each chunk,
 * finished blocks are drained into packets and packets into pages. A chunk of zero frames marks
 * the end, and the loop runs until the end-of-stream page is written. Past the encoder setup, the
 * encoder state is torn down and the file is closed on every path.
 */
#include "OggWriter.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>

namespace synth {

namespace {

bool writePage(std::FILE* file, const ogg_page& page)
{
    // A short write of either the header or the body counts as failure.
    return std::fwrite(page.header, 1, page.header_len, file) == size_t(page.header_len)
        && std::fwrite(page.body, 1, page.body_len, file) == size_t(page.body_len);
}

} // namespace

bool writeOgg(const std::string& path, const StereoBuffer& music, float quality)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::printf("Cannot write %s\n", path.c_str());
        return false;
    }

    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, RATE, quality) != 0) {
        std::printf("Vorbis encoder refused the settings\n");
        // Only `info` has been set up at this point, so it alone is cleared.
        vorbis_info_clear(&info);
        std::fclose(file);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x2014);

    bool ok = true;
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // The audio data starts on a fresh page, as decoders expect.
    while (ok && ogg_stream_flush(&stream, &page) != 0)
        ok = writePage(file, page);

    const long CHUNK = 1024;
    long done = 0;
    bool flushed = false;
    bool ended = false;
    while (ok && !ended) {
        // At most 1024 frames go in per pass: 2500 frames go as 1024, 1024 and 452, followed by a
        // zero-frame pass.
        long count = music.frames - done < CHUNK ? music.frames - done : CHUNK;
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            for (long i = 0; i < count; ++i) {
                // The indices count from the start of the buffer, whatever its `first` frame is.
                buffer[0][i] = music.left[done + i];
                buffer[1][i] = music.right[done + i];
            }
            vorbis_analysis_wrote(&dsp, int(count));
            done += count;
        } else if (!flushed) {
            // Zero frames written marks the end of the stream.
            vorbis_analysis_wrote(&dsp, 0);
            flushed = true;
        } else {
            // This is reached only when the drain after the end mark produced no end-of-stream
            // page.
            break;
        }
        while (ok && vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (ok && vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ok && ogg_stream_pageout(&stream, &page) != 0) {
                    ok = writePage(file, page);
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
    }

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // A failed close can mean that buffered data never reached the file.
    if (std::fclose(file) != 0)
        ok = false;
    if (!ok)
        std::printf("Cannot write %s\n", path.c_str());
    return ok;
}

} // namespace synth
