/*
 * Each block is ducked first and then processed in a fixed order: lead, bells and arpeggio feed
 * the echo; six stems plus half of the echo feed the reverb; every stem plus the wet signal is
 * summed into the track at fixed gains.
 */
#include "Mixer.h"

#include "Effects.h"
#include "Score.h"

namespace synth {

Mixer::Mixer(const std::vector<long>& k)
    : kicks(k)
    , echo(3 * STEP, 0.45f, 0.5f)
    , reverb(2.6f, 0.22f)
{
}

void Mixer::mix(std::vector<StereoBuffer>& s, StereoBuffer& track)
{
    // The kick pushes bass, pads and arpeggio down for a moment: the pulse of the piece.
    duck(s[BASS], kicks, 0.6f, 0.10f);
    duck(s[PADS], kicks, 0.55f, 0.18f);
    duck(s[ARP], kicks, 0.3f, 0.10f);

    // All stems cover the kick stem's frames, so its range sizes the sends.
    const long frames = s[KICK].frames, first = s[KICK].first;
    StereoBuffer echoSend(frames, first);
    echoSend.mix(s[LEAD], 0.45f);
    echoSend.mix(s[BELLS], 0.5f);
    echoSend.mix(s[ARP], 0.3f);
    StereoBuffer wet(frames, first);
    echo.process(echoSend, wet);

    StereoBuffer reverbSend(frames, first);
    reverbSend.mix(s[DRUMS], 0.25f);
    reverbSend.mix(s[PADS], 0.5f);
    reverbSend.mix(s[LEAD], 0.35f);
    reverbSend.mix(s[ARP], 0.4f);
    reverbSend.mix(s[BELLS], 0.6f);
    reverbSend.mix(s[FX], 0.4f);
    // The echo must enter the reverb send before reverb.process adds its output into `wet`;
    // reversed, the reverb would feed on its own output.
    reverbSend.mix(wet, 0.5f);
    reverb.process(reverbSend, wet);

    track.mix(s[KICK], 0.55f);
    track.mix(s[DRUMS], 1.2f);
    track.mix(s[BASS], 1.3f);
    track.mix(s[PADS], 1.8f);
    track.mix(s[LEAD], 0.7f);
    track.mix(s[ARP], 1.0f);
    track.mix(s[BELLS], 0.7f);
    track.mix(s[FX], 0.35f);
    track.mix(wet, 1.0f);
}

} // namespace synth
