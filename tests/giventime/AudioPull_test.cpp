// The mixer without a device: Mix_OpenAudio hands its callback over and starts
// no audio thread; each pull mixes one chunk on the calling thread, where the
// post-mix effects run. Pulled through to its end, the music comes out as the
// mixer decoded it, chunk by chunk, then silence, and the effects see every
// chunk once, in order.

#include "AudioPull.h"

#include "Driver.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// What a post-mix effect saw: the chunks, in order, and the threads it ran on.
struct EffectLog {
    std::vector<std::vector<Uint8>> chunks;
    std::vector<std::thread::id> threads;
};

void logEffect(int chan, void* stream, int len, void* udata)
{
    (void)chan;
    EffectLog* log = static_cast<EffectLog*>(udata);
    const Uint8* bytes = static_cast<const Uint8*>(stream);
    log->chunks.emplace_back(bytes, bytes + len);
    log->threads.push_back(std::this_thread::get_id());
}

class AudioPullTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(audio.open(&error)) << error;
    }
    void TearDown() override
    {
        Mix_UnregisterAllEffects(MIX_CHANNEL_POST);
        audio.close();
    }
    AudioPull audio;
};

TEST_F(AudioPullTest, TheMixerGetsTheDemosFormatAndMixesOnlyWhenPulled)
{
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    ASSERT_NE(Mix_QuerySpec(&frequency, &format, &channels), 0);
    EXPECT_EQ(frequency, AUDIO_RATE);
    EXPECT_EQ(format, AUDIO_S16LSB);
    EXPECT_EQ(channels, AUDIO_CHANNELS);

    EffectLog log;
    ASSERT_NE(Mix_RegisterEffect(MIX_CHANNEL_POST, logEffect, nullptr, &log), 0);
    std::vector<Uint8> chunk(AUDIO_CHUNK_BYTES, 0xAB);
    audio.pull(chunk.data());
    audio.pull(chunk.data());
    // Two pulls, two chunks of silence (nothing plays), mixed on this thread.
    ASSERT_EQ(log.chunks.size(), 2u);
    EXPECT_EQ(log.chunks[0], std::vector<Uint8>(AUDIO_CHUNK_BYTES, 0));
    EXPECT_EQ(chunk, std::vector<Uint8>(AUDIO_CHUNK_BYTES, 0));
    EXPECT_EQ(log.threads[0], std::this_thread::get_id());
    EXPECT_EQ(log.threads[1], std::this_thread::get_id());
}

TEST_F(AudioPullTest, TheMusicComesOutAsDecodedChunkByChunkAndEveryChunkReachesTheEffect)
{
    std::string error;
    Mix_Chunk* music = loadMusic(&error);
    ASSERT_NE(music, nullptr) << error;
    const std::vector<Uint8> decoded(music->abuf, music->abuf + music->alen);
    EffectLog log;
    ASSERT_NE(Mix_RegisterEffect(MIX_CHANNEL_POST, logEffect, nullptr, &log), 0);
    startMusic(music);

    // The music's chunks, and two more of silence after its end.
    const size_t chunks = (decoded.size() + AUDIO_CHUNK_BYTES - 1) / AUDIO_CHUNK_BYTES + 2;
    std::vector<Uint8> pulled(chunks * AUDIO_CHUNK_BYTES);
    for (size_t i = 0; i < chunks; ++i)
        audio.pull(&pulled[i * AUDIO_CHUNK_BYTES]);
    stopMusic(music);

    std::vector<Uint8> expected = decoded;
    expected.resize(pulled.size(), 0);
    EXPECT_TRUE(pulled == expected) << "the pulled audio differs from the decoded music";
    ASSERT_EQ(log.chunks.size(), chunks);
    size_t matching = 0;
    for (size_t i = 0; i < chunks; ++i) {
        matching += std::memcmp(log.chunks[i].data(), &pulled[i * AUDIO_CHUNK_BYTES], AUDIO_CHUNK_BYTES) == 0
            && log.chunks[i].size() == static_cast<size_t>(AUDIO_CHUNK_BYTES);
    }
    EXPECT_EQ(matching, chunks) << "chunks that reached the effect as they were mixed";
}

TEST_F(AudioPullTest, OpensAgainAfterClosing)
{
    audio.close();
    std::string error;
    ASSERT_TRUE(audio.open(&error)) << error;
    std::vector<Uint8> chunk(AUDIO_CHUNK_BYTES, 1);
    audio.pull(chunk.data());
    EXPECT_EQ(chunk, std::vector<Uint8>(AUDIO_CHUNK_BYTES, 0));
}

} // namespace
