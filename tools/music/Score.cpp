#include "Score.h"

#include "Instruments.h"

namespace synth {

namespace {

enum Section { INTRO, THEME_A, THEME_B, BREAK, FINALE };

Section sectionOf(int bar)
{
    if (bar < 8)
        return INTRO;
    if (bar < 24)
        return THEME_A;
    if (bar < 40)
        return THEME_B;
    if (bar < 48)
        return BREAK;
    return FINALE;
}

struct Chord {
    int root; // bass note
    std::vector<int> pad; // pad voicing around middle C
    std::vector<int> arp; // arpeggio tones, ascending
};

const Chord AM = { 33, { 57, 60, 64, 67 }, { 69, 72, 76, 81 } };
const Chord F = { 29, { 57, 60, 64, 65 }, { 65, 69, 72, 77 } };
const Chord C = { 36, { 55, 60, 64, 67 }, { 67, 72, 76, 79 } };
const Chord G = { 31, { 55, 59, 62, 67 }, { 67, 71, 74, 79 } };
const Chord EM = { 28, { 55, 59, 64, 67 }, { 64, 67, 71, 76 } };
const Chord E = { 28, { 56, 59, 64, 68 }, { 64, 68, 71, 76 } };

// i - VI - III - VII for the themes; the break turns towards E major, the
// dominant, so that the finale lands on A minor again.
const Chord* const THEME_PROGRESSION[4] = { &AM, &F, &C, &G };
const Chord* const BREAK_PROGRESSION[8] = { &F, &G, &EM, &AM, &F, &G, &E, &E };

const Chord& chordOf(int bar)
{
    if (sectionOf(bar) == BREAK)
        return *BREAK_PROGRESSION[bar - 40];
    return *THEME_PROGRESSION[bar % 4];
}

struct LineNote {
    int bar, step, length, midi; // position and length in sixteenths
};

// The tunes below keep one bar per line.
// clang-format off
// The main theme, eight bars over two rounds of the progression.
const std::vector<LineNote> MELODY_A = {
    {0, 0, 4, 76}, {0, 4, 2, 74}, {0, 6, 2, 72}, {0, 8, 6, 69}, {0, 14, 2, 72},
    {1, 0, 4, 72}, {1, 4, 2, 74}, {1, 6, 2, 76}, {1, 8, 4, 77}, {1, 12, 2, 76}, {1, 14, 2, 74},
    {2, 0, 6, 76}, {2, 6, 2, 79}, {2, 8, 4, 76}, {2, 12, 2, 74}, {2, 14, 2, 72},
    {3, 0, 8, 74}, {3, 8, 4, 71}, {3, 12, 4, 67},
    {4, 0, 2, 69}, {4, 2, 2, 72}, {4, 4, 4, 76}, {4, 8, 4, 81}, {4, 12, 2, 79}, {4, 14, 2, 76},
    {5, 0, 6, 77}, {5, 6, 2, 76}, {5, 8, 4, 72}, {5, 12, 4, 69},
    {6, 0, 4, 67}, {6, 4, 2, 72}, {6, 6, 2, 76}, {6, 8, 4, 79}, {6, 12, 2, 77}, {6, 14, 2, 76},
    {7, 0, 6, 74}, {7, 6, 2, 76}, {7, 8, 2, 74}, {7, 10, 2, 71}, {7, 12, 4, 67},
};

// The second theme: the same chords, a livelier dotted rhythm.
const std::vector<LineNote> MELODY_B = {
    {0, 0, 3, 81}, {0, 3, 3, 79}, {0, 6, 2, 76}, {0, 8, 2, 72}, {0, 10, 2, 74}, {0, 12, 4, 76},
    {1, 0, 3, 77}, {1, 3, 3, 76}, {1, 6, 2, 72}, {1, 8, 4, 69}, {1, 12, 2, 72}, {1, 14, 2, 74},
    {2, 0, 3, 76}, {2, 3, 3, 74}, {2, 6, 2, 72}, {2, 8, 6, 79}, {2, 14, 2, 76},
    {3, 0, 3, 74}, {3, 3, 3, 71}, {3, 6, 2, 67}, {3, 8, 2, 71}, {3, 10, 2, 74}, {3, 12, 4, 79},
    {4, 0, 3, 81}, {4, 3, 3, 79}, {4, 6, 2, 76}, {4, 8, 2, 72}, {4, 10, 2, 74}, {4, 12, 4, 76},
    {5, 0, 3, 81}, {5, 3, 3, 79}, {5, 6, 2, 77}, {5, 8, 2, 76}, {5, 10, 2, 77}, {5, 12, 4, 81},
    {6, 0, 3, 79}, {6, 3, 3, 76}, {6, 6, 2, 72}, {6, 8, 2, 76}, {6, 10, 2, 79}, {6, 12, 4, 84},
    {7, 0, 4, 83}, {7, 4, 2, 79}, {7, 6, 2, 74}, {7, 8, 4, 71}, {7, 12, 4, 76},
};

// The break's slow bell line over F G Em Am F G E E.
const std::vector<LineNote> BELL_LINE = {
    {0, 0, 8, 72}, {0, 8, 8, 69},
    {1, 0, 8, 74}, {1, 8, 8, 71},
    {2, 0, 12, 76}, {2, 12, 4, 79},
    {3, 0, 16, 81},
    {4, 0, 8, 72}, {4, 8, 8, 77},
    {5, 0, 8, 74}, {5, 8, 8, 79},
    {6, 0, 8, 80}, {6, 8, 8, 83},
    {7, 0, 16, 76},
};
// clang-format on

// The note two steps down the A minor scale: a third below, in key.
int thirdBelow(int midi)
{
    const int scale[7] = { 0, 2, 3, 5, 7, 8, 10 }; // A B C D E F G above A
    int rel = ((midi - 57) % 12 + 12) % 12;
    int octave = (midi - 57 - rel) / 12;
    int degree = 0;
    while (degree < 6 && scale[degree] < rel)
        ++degree;
    degree -= 2;
    if (degree < 0) {
        degree += 7;
        --octave;
    }
    return 57 + octave * 12 + scale[degree];
}

long at(int bar, int step) { return bar * BAR + step * STEP; }

// Writes down that `instrument` plays in `stem` from frame `start` with `args`.
// A dry run into an empty buffer draws the note's random numbers now, in the
// order the piece is written, and tells how long the note lasts; the note
// keeps the generator as it was before, to draw the same numbers when rendered.
template <typename Instrument, typename... Args>
void write(Score& s, Stem stem, Rng& rng, Instrument instrument, long start, Args... args)
{
    Note note { stem, start, 0, rng,
        [=](StereoBuffer& out, Rng& noise) { return instrument(out, start, args..., noise); } };
    StereoBuffer nowhere(0);
    note.frames = note.play(nowhere, rng);
    s.notes.push_back(std::move(note));
}

void playLine(Score& s, const std::vector<LineNote>& line, int firstBar, float velocity, float pan,
    bool harmony, Rng& rng)
{
    for (const LineNote& n : line) {
        float v = velocity * (1.0f + 0.05f * rng.bipolar());
        long start = at(firstBar + n.bar, n.step);
        long length = n.length * STEP - STEP / 4;
        write(s, LEAD, rng, leadNote, start, length, float(n.midi), v, pan);
        if (harmony)
            write(s, LEAD, rng, leadNote, start, length, float(thirdBelow(n.midi)), v * 0.6f, -pan - 0.3f);
    }
}

void drumsOfBar(Score& s, int bar, Rng& rng)
{
    Section section = sectionOf(bar);
    bool full = section == THEME_A || section == THEME_B || section == FINALE;
    bool phraseEnd = bar % 8 == 7;

    // Kick: four on the floor in the full sections, introduced in the intro.
    for (int beat = 0; beat < 4; ++beat) {
        bool play = full && !(phraseEnd && beat == 3);
        if (section == INTRO)
            play = (bar >= 4 && beat % 2 == 0) || (bar == 6 || (bar == 7 && beat < 3));
        if (play) {
            write(s, KICK, rng, kick, at(bar, beat * 4), 1.0f);
            s.kicks.push_back(at(bar, beat * 4));
        }
    }

    // Snare on two and four; a sixteenth fill closes every eight-bar phrase.
    if (full) {
        write(s, DRUMS, rng, snare, at(bar, 4), 0.8f);
        if (!phraseEnd)
            write(s, DRUMS, rng, snare, at(bar, 12), 0.8f);
    }
    if ((full || section == INTRO) && phraseEnd) {
        for (int k = 0; k < 4; ++k)
            write(s, DRUMS, rng, snare, at(bar, 12 + k), 0.45f + 0.12f * k);
    }
    if (bar == 47) {
        for (int k = 0; k < 16; ++k)
            write(s, DRUMS, rng, snare, at(bar, k), 0.12f + 0.05f * k);
    }

    // Hats: sixteenths with accented eighths, open hats on the off-beats.
    for (int step = 0; step < 16; ++step) {
        float pan = step % 2 ? 0.3f : -0.2f;
        float jitter = 1.0f + 0.1f * rng.bipolar();
        if (full) {
            if (step % 4 == 2) {
                write(s, DRUMS, rng, hat, at(bar, step), 0.32f * jitter, 0.09f, pan);
            } else {
                write(s, DRUMS, rng, hat, at(bar, step), (step % 2 ? 0.13f : 0.2f) * jitter, 0.025f, pan);
            }
        } else if ((section == INTRO && bar >= 4) || (section == BREAK && bar >= 44)) {
            if (step % 4 == 2)
                write(s, DRUMS, rng, hat, at(bar, step), 0.22f * jitter, 0.04f, pan);
        }
    }

    if (bar == 8 || bar == 24 || bar == 48)
        write(s, DRUMS, rng, crash, at(bar, 0), 0.35f);
    if (bar == 40)
        write(s, DRUMS, rng, crash, at(bar, 0), 0.25f);
}

void bassOfBar(Score& s, int bar, Rng& rng)
{
    Section section = sectionOf(bar);
    int root = chordOf(bar).root;
    if (section == THEME_A) {
        // Off-beat eighths: the bass answers the kick.
        for (int beat = 0; beat < 4; ++beat) {
            int note = root + (beat % 2 ? 12 : 0);
            write(s, BASS, rng, bassNote, at(bar, beat * 4 + 2), STEP * 3 / 2, float(note), 0.75f, 0.55f);
        }
    } else if (section == THEME_B || section == FINALE) {
        // Rolling sixteenths that leave every beat free for the kick.
        for (int beat = 0; beat < 4; ++beat) {
            int top = (bar % 2 && beat == 3) ? root + 7 : root + 12;
            const int notes[3] = { root, top, root };
            for (int k = 0; k < 3; ++k) {
                write(s, BASS, rng, bassNote, at(bar, beat * 4 + 1 + k), STEP * 3 / 4, float(notes[k]), 0.7f,
                    section == FINALE ? 0.9f : 0.7f);
            }
        }
    }
}

void padsOfBar(Score& s, int bar, Rng& rng)
{
    Section section = sectionOf(bar);
    float start = 2000.0f, end = 2000.0f, velocity = 0.8f;
    switch (section) {
    case INTRO:
        start = 300.0f + 230.0f * bar;
        end = start + 230.0f;
        velocity = 1.0f;
        break;
    case THEME_A:
    case THEME_B:
        break;
    case BREAK:
        start = bar < 44 ? 900.0f : 900.0f + 1000.0f * (bar - 44);
        end = bar < 44 ? 900.0f : start + 1000.0f;
        velocity = 1.1f;
        break;
    case FINALE:
        start = end = 2600.0f;
        break;
    }
    write(s, PADS, rng, padChord, at(bar, 0), BAR, chordOf(bar).pad, velocity, start, end);
}

void arpOfBar(Score& s, int bar, Rng& rng)
{
    Section section = sectionOf(bar);
    const std::vector<int>& tones = chordOf(bar).arp;
    // Up and down through the chord: 0 1 2 3 2 1 0 1 ...
    const int order[8] = { 0, 1, 2, 3, 2, 1, 0, 1 };
    if (section == INTRO || (section == BREAK && bar >= 44)) {
        for (int k = 0; k < 8; ++k) {
            write(s, ARP, rng, pluck, at(bar, 2 * k), float(tones[order[k]]), 0.45f, k % 2 ? 0.5f : -0.5f);
        }
    } else if (section == THEME_B || section == FINALE) {
        for (int k = 0; k < 16; ++k) {
            write(s, ARP, rng, pluck, at(bar, k), float(tones[order[k % 8]] + 12), k % 4 == 0 ? 0.32f : 0.22f,
                k % 2 ? 0.6f : -0.6f);
        }
    }
}

} // namespace

Score compose()
{
    Score s;
    Rng rng(0x2014A5u);
    for (int bar = 0; bar < 64; ++bar) {
        drumsOfBar(s, bar, rng);
        bassOfBar(s, bar, rng);
        padsOfBar(s, bar, rng);
        arpOfBar(s, bar, rng);
    }

    playLine(s, MELODY_A, 8, 0.8f, 0.0f, false, rng);
    playLine(s, MELODY_A, 16, 0.8f, 0.0f, false, rng);
    playLine(s, MELODY_B, 24, 0.8f, 0.0f, false, rng);
    playLine(s, MELODY_B, 32, 0.8f, 0.0f, false, rng);
    for (const LineNote& n : BELL_LINE) {
        write(s, BELLS, rng, bell, at(40 + n.bar, n.step), n.length * STEP, float(n.midi), 0.8f,
            n.bar % 2 ? 0.3f : -0.3f);
    }
    write(s, FX, rng, riser, at(46, 0), 2 * BAR, 0.5f);
    playLine(s, MELODY_A, 48, 0.8f, 0.15f, true, rng);
    playLine(s, MELODY_B, 56, 0.8f, 0.15f, true, rng);

    // The closing chord on the downbeat after the last bar, left to ring.
    long end = at(64, 0);
    long ring = SONG_FRAMES - end;
    write(s, KICK, rng, kick, end, 1.0f);
    s.kicks.push_back(end);
    write(s, DRUMS, rng, crash, end, 0.35f);
    write(s, BASS, rng, bassNote, end, ring / 2, 33.0f, 0.8f, 0.5f);
    write(s, PADS, rng, padChord, end, ring - RATE, AM.pad, 1.0f, 2400.0f, 900.0f);
    write(s, BELLS, rng, bell, end, ring, 81.0f, 0.7f, 0.0f);
    write(s, BELLS, rng, bell, end, ring, 76.0f, 0.5f, -0.4f);
    return s;
}

} // namespace synth
