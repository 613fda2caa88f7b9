// SDL 1.2's audio helpers for the browser. The mixer's device is not SDL's:
// AudioPull takes the mixer's callback (its SDL_OpenAudio), and the page's
// audio context plays what the program mixes (WebAudioOut). So locking, pausing
// and closing have nothing to do; SDL_MixAudio mixes as SDL 1.2 does for the
// demo's signed 16-bit samples, and no format conversion is needed, since the
// music is decoded in the mixer's format.

#include <SDL.h>

#include <cstring>

void SDL_LockAudio() { }

void SDL_UnlockAudio() { }

void SDL_PauseAudio(int pause_on) { (void)pause_on; }

void SDL_CloseAudio() { }

// As SDL 1.2 for AUDIO_S16LSB (and unsigned 8-bit): the source scaled by the
// volume, added to the destination, clipped.
void SDL_MixAudio(Uint8* dst, const Uint8* src, Uint32 len, int volume)
{
    if (volume == 0)
        return;
    for (Uint32 i = 0; i + 1 < len; i += 2) {
        int s = static_cast<Sint16>(src[i] | src[i + 1] << 8);
        s = s * volume / SDL_MIX_MAXVOLUME;
        int d = static_cast<Sint16>(dst[i] | dst[i + 1] << 8);
        int mixed = s + d;
        if (mixed > 32767)
            mixed = 32767;
        else if (mixed < -32768)
            mixed = -32768;
        dst[i] = static_cast<Uint8>(mixed & 0xFF);
        dst[i + 1] = static_cast<Uint8>((mixed >> 8) & 0xFF);
    }
}

int SDL_BuildAudioCVT(SDL_AudioCVT* cvt, Uint16 src_format, Uint8 src_channels, int src_rate,
    Uint16 dst_format, Uint8 dst_channels, int dst_rate)
{
    std::memset(cvt, 0, sizeof *cvt);
    cvt->src_format = src_format;
    cvt->dst_format = dst_format;
    cvt->rate_incr = 1.0;
    cvt->len_mult = 1;
    cvt->len_ratio = 1.0;
    if (src_format == dst_format && src_channels == dst_channels && src_rate == dst_rate)
        return 0;
    SDL_SetError("Audio conversion is not supported in the browser: the sound must be in the mixer's format");
    return -1;
}

int SDL_ConvertAudio(SDL_AudioCVT* cvt)
{
    cvt->len_cvt = cvt->len;
    return 0;
}

SDL_AudioSpec* SDL_LoadWAV_RW(
    SDL_RWops* src, int freesrc, SDL_AudioSpec* spec, Uint8** audio_buf, Uint32* audio_len)
{
    (void)spec;
    (void)audio_buf;
    (void)audio_len;
    if (src && freesrc)
        SDL_RWclose(src);
    SDL_SetError("WAVE files are not supported in the browser");
    return NULL;
}

void SDL_FreeWAV(Uint8* audio_buf) { (void)audio_buf; }
