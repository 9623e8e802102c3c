/*
 * Generates the demo sounds by arithmetic and encodes them as WAV, OGG Vorbis and one packed
 * effects bank. Synth, Speak, ToneSamples and RenderTune produce float samples meant for the range
 * -1 to 1; Pcm8Bytes or Pcm16Bytes turns them into sample bytes and WaveFileBytes adds the header,
 * while OggVorbisBytes hands the floats to libsndfile through an in-memory file. WriteDemoSounds
 * drives all of this and saves the results. Noise and speech depend only on fixed seeds, and the
 * OGG serial is overwritten, so repeated runs do not differ by chance.
 */
#include "DataGen_Sounds.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "DataGen_Common.h"
#include "Vyn_Errors.h"
#include "Vyn_Stream.h"

namespace {
constexpr float PI = 3.14159265358979f;

// Writes exactly four characters and no terminator, which is why the tag "fmt " carries a trailing
// blank.
void PutTag(TVynMemoryStream& S, const char* Tag) {
    S.Write(Tag, 4);
}

// A small deterministic noise source.
struct TNoise {
    // The whole state of the generator: the same start value gives the same sequence.
    uint32_t State = 12345;
    float Next() {
        // Relies on unsigned arithmetic wrapping at 32 bits, so the type must not become signed or
        // wider.
        State = State * 1664525u + 1013904223u;
        // Takes the upper 24 bits, which a float holds exactly, and maps them to -1 up to just
        // below 1: a State of 0 gives -1 and 0x80000000 gives 0.
        return float(State >> 8) / float(1u << 23) - 1.0f;
    }
};

// ---- Effects

enum TWave : uint8_t { wv_Sine, wv_Square, wv_Saw };
// Filled by position in the table and in WriteDemoSounds, so the order of the fields must not
// change.
struct TFx {
    float Len;   // seconds
    float F0;    // start frequency
    float F1;    // end frequency
    TWave Wave;
    float Noise; // share of noise 0..1
    float Decay; // amplitude falls by e every 1/Decay seconds
    int Hits;    // repeats within the length
};

// Phase counts cycles, not radians, and may grow without limit, since only its fraction is used.
// At a phase of 0.25 the square gives 0.6 and the saw -0.35.
float Osc(TWave W, float Phase) {
    const float f = Phase - std::floor(Phase);
    switch (W) {
    case wv_Square: return f < 0.5f ? 0.6f : -0.6f;
    case wv_Saw: return (2 * f - 1) * 0.7f;
    default: return std::sin(2 * PI * f);
    }
}

// Builds one effect from equal hits; in each, the frequency slides from F0 to F1 and the loudness
// decays anew. At 22050 samples a second a Len of 0.25 gives 5512 samples, and a tiny Len still
// gives one.
std::vector<float> Synth(const TFx& Fx, int Rate, uint32_t Seed) {
    TNoise noise;
    noise.State = Seed;
    const int n = std::max(1, int(Fx.Len * float(Rate)));
    const int hits = std::max(1, Fx.Hits);
    // The division may leave a remainder, which begins one more hit: 11025 samples in 4 hits make
    // 2756 each and one left over. That one is silent, because a hit starts at loudness 0.
    const int hitLen = n / hits;
    std::vector<float> out(size_t(n), 0.0f);
    float phase = 0;
    for (int i = 0; i < n; i++) {
        // The lower limit of 1 prevents a division by zero when there are fewer samples than hits.
        const int k = i % std::max(1, hitLen);
        const float t = float(k) / float(Rate);
        const float along = float(k) / float(std::max(1, hitLen));
        const float freq = Fx.F0 + (Fx.F1 - Fx.F0) * along;
        // Adds up the phase step by step instead of multiplying frequency by time, so the wave has
        // no jumps while its frequency slides. It runs on from one hit to the next.
        phase += freq / float(Rate);
        // The second factor rises from 0 to 1 in 2.5 ms, so a hit does not start with a click.
        const float env = std::exp(-Fx.Decay * t) * std::min(1.0f, t * 400.0f);
        // The two shares add up to 1 and neither source exceeds 1, so the result stays within 0.8
        // either way and is not clipped later.
        const float v = (1 - Fx.Noise) * Osc(Fx.Wave, phase) + Fx.Noise * noise.Next();
        out[size_t(i)] = 0.8f * env * v;
    }
    return out;
}

// Entry 1..78 of the bank (index 0 unused); Len 0 leaves the entry empty.
const TFx DEMO_FX[79] = {
    {0, 0, 0, wv_Sine, 0, 0, 0},              // none
    {0.25f, 900, 600, wv_Sine, 0.9f, 10, 1},  // corn cut
    {0.3f, 120, 80, wv_Sine, 0.6f, 12, 1},    // dig
    {0.2f, 500, 400, wv_Square, 0.5f, 20, 2}, // pave
    {0.25f, 1800, 1500, wv_Sine, 0.4f, 18, 1},// mine stone
    {0.3f, 2000, 1800, wv_Sine, 0.95f, 8, 3}, // corn sow
    {0.25f, 180, 140, wv_Sine, 0.5f, 16, 1},  // chop tree
    {0.4f, 300, 250, wv_Square, 0.4f, 20, 2}, // house build
    {0.08f, 1500, 1500, wv_Sine, 0, 40, 1},   // place marker
    {0.04f, 2500, 2000, wv_Sine, 0.2f, 80, 1},// click
    {0.6f, 60, 70, wv_Saw, 0.5f, 2, 1},       // mill
    {0.5f, 400, 300, wv_Saw, 0.7f, 6, 3},     // saw
    {0.2f, 200, 150, wv_Sine, 0.8f, 15, 1},   // wine step
    {0.5f, 300, 120, wv_Sine, 0.3f, 4, 4},    // wine drain
    {0.5f, 100, 100, wv_Sine, 0.95f, 3, 1},   // metallurgists
    {0.5f, 90, 60, wv_Sine, 0.8f, 5, 1},      // coal down
    {0.3f, 160, 120, wv_Saw, 0.2f, 6, 2},     // pig 1
    {0.3f, 190, 140, wv_Saw, 0.2f, 6, 2},     // pig 2
    {0.35f, 140, 110, wv_Saw, 0.2f, 6, 3},    // pig 3
    {0.25f, 210, 170, wv_Saw, 0.2f, 8, 1},    // pig 4
    {0.2f, 2200, 1900, wv_Sine, 0.3f, 25, 1}, // mine
    {0, 0, 0, wv_Sine, 0, 0, 0},              // unknown 21
    {0.2f, 300, 250, wv_Sine, 0.7f, 20, 1},   // leather
    {0.15f, 250, 200, wv_Sine, 0.8f, 30, 1},  // baker slap
    {0.3f, 70, 50, wv_Sine, 0.4f, 12, 1},     // coal mine thud
    {0.2f, 400, 200, wv_Sine, 0.7f, 25, 1},   // butcher cut
    {0.3f, 800, 1200, wv_Sine, 0.1f, 8, 2},   // sausage string
    {0.2f, 2600, 2400, wv_Sine, 0.3f, 22, 1}, // quarry clink
    {1.0f, 200, 60, wv_Sine, 0.85f, 3, 1},    // tree down
    {0.3f, 150, 100, wv_Sine, 0.6f, 12, 1},   // woodcutter dig
    {0.3f, 110, 110, wv_Square, 0.1f, 6, 1},  // can't place
    {0.2f, 600, 900, wv_Sine, 0, 8, 2},       // message open
    {0.2f, 900, 600, wv_Sine, 0, 8, 2},       // message close
    {0.5f, 1200, 1200, wv_Sine, 0, 6, 1},     // message notice
    // melee 34..57: clashes of steel, each a little different
    {0.3f, 2400, 2100, wv_Sine, 0.5f, 14, 1}, {0.3f, 2300, 2000, wv_Sine, 0.5f, 14, 1},
    {0.3f, 2200, 1900, wv_Sine, 0.5f, 14, 1}, {0.3f, 2100, 1800, wv_Sine, 0.5f, 14, 1},
    {0.3f, 2000, 1700, wv_Sine, 0.5f, 14, 1}, {0.3f, 1900, 1600, wv_Sine, 0.5f, 14, 1},
    {0.25f, 2500, 2300, wv_Sine, 0.4f, 16, 1}, {0.25f, 2450, 2250, wv_Sine, 0.4f, 16, 1},
    {0.25f, 2350, 2150, wv_Sine, 0.4f, 16, 1}, {0.25f, 2250, 2050, wv_Sine, 0.4f, 16, 1},
    {0.25f, 2150, 1950, wv_Sine, 0.4f, 16, 1}, {0.25f, 2050, 1850, wv_Sine, 0.4f, 16, 1},
    {0.2f, 300, 200, wv_Sine, 0.7f, 20, 1}, {0.2f, 320, 210, wv_Sine, 0.7f, 20, 1},
    {0.2f, 340, 220, wv_Sine, 0.7f, 20, 1}, {0.2f, 360, 230, wv_Sine, 0.7f, 20, 1},
    {0.2f, 380, 240, wv_Sine, 0.7f, 20, 1}, {0.2f, 400, 250, wv_Sine, 0.7f, 20, 1},
    {0.35f, 1700, 1500, wv_Saw, 0.4f, 10, 2}, {0.35f, 1650, 1450, wv_Saw, 0.4f, 10, 2},
    {0.35f, 1600, 1400, wv_Saw, 0.4f, 10, 2}, {0.35f, 1550, 1350, wv_Saw, 0.4f, 10, 2},
    {0.35f, 1500, 1300, wv_Saw, 0.4f, 10, 2}, {0.35f, 1450, 1250, wv_Saw, 0.4f, 10, 2},
    {0.4f, 200, 400, wv_Saw, 0.2f, 4, 1},     // bow draw
    {0.15f, 180, 120, wv_Sine, 0.5f, 30, 1},  // arrow hit
    {0.25f, 600, 300, wv_Saw, 0.3f, 14, 1},   // crossbow shoot
    {0.4f, 900, 900, wv_Square, 0.5f, 5, 5},  // crossbow draw
    {0.25f, 500, 250, wv_Saw, 0.3f, 14, 1},   // bow shoot
    {0.5f, 1400, 1380, wv_Sine, 0.2f, 7, 1},  // blacksmith bang
    {0.5f, 150, 100, wv_Sine, 0.95f, 4, 1},   // blacksmith fire
    {0.3f, 350, 300, wv_Square, 0.4f, 22, 2}, // carpenter hammer
    {0.6f, 500, 900, wv_Saw, 0.1f, 4, 1},     // horse 1
    {0.6f, 550, 950, wv_Saw, 0.1f, 4, 1},     // horse 2
    {0.5f, 600, 800, wv_Saw, 0.15f, 5, 1},    // horse 3
    {0.4f, 180, 140, wv_Saw, 0.3f, 8, 4},     // horse 4 (hooves)
    {0.3f, 300, 150, wv_Sine, 0.9f, 6, 1},    // rock throw
    {1.0f, 120, 40, wv_Sine, 0.8f, 2.5f, 1},  // house destroy
    {0.8f, 1320, 1320, wv_Sine, 0.05f, 4, 1}, // school ding
    {0.2f, 700, 300, wv_Sine, 0.8f, 14, 1},   // slinger shoot
    {0.35f, 250, 120, wv_Saw, 0.4f, 9, 1},    // balista shoot
    {0.5f, 120, 50, wv_Sine, 0.6f, 5, 1},     // catapult shoot
    {0, 0, 0, wv_Sine, 0, 0, 0},              // unknown 76
    {0.6f, 300, 500, wv_Square, 0.6f, 4, 3},  // catapult reload
    {0.9f, 150, 50, wv_Sine, 0.85f, 3, 1},    // siege building smash
};

// Builds a RIFF LIST chunk of type INFO with a single ISFT text, to be placed after the samples of
// a WAV file.
std::vector<uint8_t> InfoTrailer(const std::string& Text) {
    TVynMemoryStream s;
    PutTag(s, "LIST");
    std::string t = Text + '\0';
    // Chunks take an even number of bytes. A text of 24 characters has 25 with its terminator and
    // is padded to 26.
    if (t.size() % 2) t += '\0';
    // Counts what follows the size field: 4 for "INFO", 8 for the ISFT header, then the text. For
    // 26 text bytes this is 38.
    s.WriteCardinal(uint32_t(4 + 8 + t.size()));
    PutTag(s, "INFO");
    PutTag(s, "ISFT");
    s.WriteCardinal(uint32_t(t.size()));
    s.Write(t.data(), t.size());
    return s.Bytes();
}

// ---- Speech: a buzz shaped by two vowel formants, one syllable after another.

std::vector<float> Speak(float Pitch, int Syllables, uint32_t Seed, int Rate) {
    // Two formant frequencies in Hz for each vowel, the lower one first.
    static const float VOWELS[5][2] = {{730, 1090}, {530, 1840}, {270, 2290}, {570, 840}, {440, 1020}};
    std::vector<float> out;
    // At 11025 samples a second a syllable takes 1543 samples and the pause after it 330.
    const int syl = int(0.14f * float(Rate)), gap = int(0.03f * float(Rate));
    float phase = 0;
    for (int s = 0; s < Syllables; s++) {
        // Steps of 3 through 5 vowels reach each one before any repeats: a Seed of 0 gives 0, 3,
        // 1, 4, 2.
        const float* v = VOWELS[(Seed + uint32_t(s) * 3) % 5];
        // Raises the syllable's pitch by 0, 8 or 16 percent, depending on the bits of Seed. The
        // shift is valid only below 32 syllables; the callers ask for at most 4.
        const float p0 = Pitch * (1.0f + 0.08f * float((Seed >> s) % 3));
        for (int i = 0; i < syl; i++) {
            const float t = float(i) / float(syl);
            const float f = p0 * (1.0f - 0.15f * t);
            phase += f / float(Rate);
            float x = 0;
            // Harmonics from 3000 Hz upwards are left out, so a higher voice has fewer of them: at
            // 100 Hz there are 29.
            for (int h = 1; h * f < 3000; h++) {
                const float hf = float(h) * f;
                // A bell curve round each formant, the second at half strength. The 0.02 keeps
                // harmonics far from both faintly audible.
                const float w = std::exp(-std::pow((hf - v[0]) / 120.0f, 2.0f)) +
                                0.5f * std::exp(-std::pow((hf - v[1]) / 160.0f, 2.0f)) + 0.02f;
                x += w * std::sin(2 * PI * phase * float(h));
            }
            // The half sine opens and closes the syllable at silence, so it meets the pause
            // without a click.
            out.push_back(0.25f * x * std::sin(PI * t));
        }
        out.insert(out.end(), size_t(gap), 0.0f);
    }
    return out;
}

// ---- Music: a melody over a bass line, note by note.

struct TTune {
    // Also the path the track is saved under, with the extension chosen to match its encoding.
    const char* Name;
    float Tempo; // notes per second
    std::vector<int> Melody; // semitones from A4, -99 for a rest
    std::vector<int> Bass;   // one per four melody notes
};

// Returns interleaved samples. Tempo must be above zero and Bass must not be empty, because both
// are divided by.
std::vector<float> RenderTune(const TTune& T, int Rate, int Channels) {
    const int noteLen = int(float(Rate) / T.Tempo);
    const size_t frames = T.Melody.size() * size_t(noteLen);
    std::vector<float> out(frames * size_t(Channels), 0.0f);
    for (size_t n = 0; n < T.Melody.size(); n++) {
        // Notes 0 to 3 take the first bass note, 4 to 7 the second. A short bass line starts over
        // from its beginning.
        const int bass = T.Bass[(n / 4) % T.Bass.size()];
        for (int i = 0; i < noteLen; i++) {
            const float t = float(i) / float(Rate);
            const size_t frame = n * size_t(noteLen) + size_t(i);
            // Time since the start of the tune feeds the sine waves and t, the time within the
            // note, feeds the loudness. A bass note held over several melody notes thus keeps its
            // phase.
            const float ft = float(frame) / float(Rate);
            float mel = 0;
            // A rest silences only the melody; the bass goes on.
            if (T.Melody[n] != -99) {
                // Twelve semitones double the frequency: 0 gives 440 Hz, 12 gives 880 Hz. The bass
                // counts from 110 Hz, two octaves lower.
                const float f = 440.0f * std::pow(2.0f, float(T.Melody[n]) / 12.0f);
                mel = (std::sin(2 * PI * f * ft) + 0.3f * std::sin(4 * PI * f * ft)) * std::exp(-3 * t) *
                      std::min(1.0f, t * 200);
            }
            const float fb = 110.0f * std::pow(2.0f, float(bass) / 12.0f);
            const float bs = 0.5f * std::sin(2 * PI * fb * ft) * std::min(1.0f, t * 100);
            if (Channels == 1) {
                // The melody reaches at most 1.3 and the bass 0.5, so the sum stays below 0.63 and
                // needs no limiter.
                out[frame] = 0.35f * (mel + bs);
            } else {
                // The melody leans to the left and the bass to the right; both are heard on either
                // side.
                out[frame * 2] = 0.35f * (0.8f * mel + 0.5f * bs);
                out[frame * 2 + 1] = 0.35f * (0.5f * mel + 0.8f * bs);
            }
        }
    }
    return out;
}

// ---- OGG

struct TMemFile {
    // Stands in for a file on disk: the Mem functions below receive it as their user pointer, and
    // they share Pos between reading and writing.
    std::vector<uint8_t> Data;
    sf_count_t Pos = 0;
};
sf_count_t MemLength(void* U) {
    return sf_count_t(static_cast<TMemFile*>(U)->Data.size());
}
sf_count_t MemSeek(sf_count_t Offset, int Whence, void* U) {
    auto* m = static_cast<TMemFile*>(U);
    // SEEK_SET, like any value other than the two tested, counts from the start.
    sf_count_t base = Whence == SEEK_CUR ? m->Pos : Whence == SEEK_END ? sf_count_t(m->Data.size()) : 0;
    // The position cannot fall below 0 but may pass the end; a write there fills the gap with
    // zeros.
    m->Pos = std::max<sf_count_t>(0, base + Offset);
    return m->Pos;
}
sf_count_t MemRead(void* Ptr, sf_count_t Count, void* U) {
    auto* m = static_cast<TMemFile*>(U);
    // At or beyond the end this gives 0, so nothing is copied and the caller sees the end of the
    // file.
    const sf_count_t n = std::max<sf_count_t>(0, std::min<sf_count_t>(Count, sf_count_t(m->Data.size()) - m->Pos));
    if (n > 0) std::memcpy(Ptr, m->Data.data() + m->Pos, size_t(n));
    m->Pos += n;
    return n;
}
sf_count_t MemWrite(const void* Ptr, sf_count_t Count, void* U) {
    auto* m = static_cast<TMemFile*>(U);
    // Grows only when the write passes the end, so going back to overwrite earlier bytes leaves
    // the rest in place.
    if (size_t(m->Pos + Count) > m->Data.size()) m->Data.resize(size_t(m->Pos + Count));
    std::memcpy(m->Data.data() + m->Pos, Ptr, size_t(Count));
    m->Pos += Count;
    return Count;
}
sf_count_t MemTell(void* U) {
    return static_cast<TMemFile*>(U)->Pos;
}

// The checksum of an Ogg page: highest bit first, starting at 0 and with no inversion at the end.
// The CRC-32 of zip files uses the same polynomial in reversed bit order and gives other results.
uint32_t OggCrc(const uint8_t* P, size_t N) {
    uint32_t crc = 0;
    for (size_t i = 0; i < N; i++) {
        crc ^= uint32_t(P[i]) << 24;
        for (int b = 0; b < 8; b++) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// libsndfile draws the stream serial from the clock; a fixed one keeps the demo pack the same.
void FixOggSerial(std::vector<uint8_t>& Ogg, uint32_t Serial) {
    size_t p = 0;
    // Goes from page to page and stops at the first place that has no full 27-byte header or no
    // page mark.
    while (p + 27 <= Ogg.size() && std::memcmp(Ogg.data() + p, "OggS", 4) == 0) {
        const size_t segs = Ogg[p + 26];
        if (p + 27 + segs > Ogg.size()) break;
        size_t body = 0;
        // Byte 26 holds the number of segments, and the table after the header their lengths. Two
        // segments of 255 and 40 bytes make a body of 295 and a page of 324.
        for (size_t i = 0; i < segs; i++) body += Ogg[p + 27 + i];
        const size_t len = 27 + segs + body;
        // An incomplete last page is left as it is.
        if (p + len > Ogg.size()) break;
        std::memcpy(Ogg.data() + p + 14, &Serial, 4);
        // The checksum covers its own field as zeros, and the new serial too. So the serial is set
        // first, then the field cleared, then the sum computed and stored.
        std::memset(Ogg.data() + p + 22, 0, 4);
        const uint32_t crc = OggCrc(Ogg.data() + p, len);
        std::memcpy(Ogg.data() + p + 22, &crc, 4);
        p += len;
    }
}
} // namespace

// Writes header, samples and trailer in one piece. Samples must already be encoded to match Bits
// and, for stereo, interleaved.
std::vector<uint8_t> WaveFileBytes(const std::vector<uint8_t>& Samples, uint32_t Rate, uint16_t Channels,
                                   uint16_t Bits, const std::vector<uint8_t>& Trailer) {
    TVynMemoryStream s;
    // Bytes for one sample of all channels together: 4 for 16-bit stereo, which makes 88200 bytes
    // a second at a Rate of 22050.
    const uint16_t block = uint16_t(Channels * (Bits / 8));
    PutTag(s, "RIFF");
    // The 36 covers the header after this field: 4 for "WAVE", 24 for the format chunk, 8 for the
    // head of the data chunk. The trailer counts here but not in the size of the data chunk.
    s.WriteCardinal(uint32_t(36 + Samples.size() + Trailer.size()));
    PutTag(s, "WAVE");
    PutTag(s, "fmt ");
    s.WriteCardinal(16);
    // Format 1 is uncompressed PCM.
    s.WriteWord(1);
    s.WriteWord(Channels);
    s.WriteCardinal(Rate);
    s.WriteCardinal(Rate * block);
    s.WriteWord(block);
    s.WriteWord(Bits);
    PutTag(s, "data");
    s.WriteCardinal(uint32_t(Samples.size()));
    s.Write(Samples.data(), Samples.size());
    s.Write(Trailer.data(), Trailer.size());
    return s.Bytes();
}

// 8-bit WAV samples are unsigned with silence at 128: -1 becomes 1, 0 becomes 128 and 1 becomes
// 255. Values outside the range are clipped first, since they would wrap round otherwise.
std::vector<uint8_t> Pcm8Bytes(const std::vector<float>& Samples) {
    std::vector<uint8_t> out(Samples.size());
    for (size_t i = 0; i < Samples.size(); i++)
        out[i] = uint8_t(std::lround(std::clamp(Samples[i], -1.0f, 1.0f) * 127.0f) + 128);
    return out;
}

// 16-bit samples are signed with silence at 0. Scaling by 32767 keeps both ends alike, so -32768
// does not occur.
std::vector<uint8_t> Pcm16Bytes(const std::vector<float>& Samples) {
    std::vector<uint8_t> out(Samples.size() * 2);
    for (size_t i = 0; i < Samples.size(); i++) {
        const int16_t v = int16_t(std::lround(std::clamp(Samples[i], -1.0f, 1.0f) * 32767.0f));
        std::memcpy(out.data() + i * 2, &v, 2);
    }
    return out;
}

// A sine with soft ends. A Freq of 0 gives silence of the same length, which WriteDemoSounds uses
// as a pause; a negative length gives an empty result.
std::vector<float> ToneSamples(float Freq, float Seconds, int Rate, float Amplitude) {
    const int n = int(Seconds * float(Rate));
    const int ramp = std::max(1, Rate / 100);
    std::vector<float> out(size_t(std::max(0, n)));
    for (int i = 0; i < n; i++) {
        // Rises over the first 10 ms and falls to 0 at the last sample. A tone shorter than both
        // ramps never reaches its full Amplitude.
        const float env = std::min({1.0f, float(i) / float(ramp), float(n - 1 - i) / float(ramp)});
        out[size_t(i)] = Amplitude * env * std::sin(2 * PI * Freq * float(i) / float(Rate));
    }
    return out;
}

// Puts all sizes first, then one zero word for each entry, then the entries themselves. With 78
// entries the first begins after 4 + 312 + 156 = 472 bytes.
std::vector<uint8_t> SoundsDatBytes(const TGenSoundsDat& Dat) {
    TVynMemoryStream s;
    s.WriteWord(Dat.Head);
    s.WriteWord(uint16_t(Dat.Files.size()));
    // The size leaves out the four zero bytes written before each entry's data. An empty entry has
    // size 0 but still gets those four bytes.
    for (const auto& f : Dat.Files) s.WriteInteger(int32_t(f.size()));
    for (size_t i = 0; i < Dat.Files.size(); i++) s.WriteWord(0);
    for (const auto& f : Dat.Files) {
        s.WriteCardinal(0);
        s.Write(f.data(), f.size());
    }
    return s.Bytes();
}

// Channels must match the interleaving of the samples and be at least 1, because it divides their
// number.
std::vector<uint8_t> OggVorbisBytes(const std::vector<float>& Interleaved, int Channels, int Rate) {
    TMemFile mem;
    SF_VIRTUAL_IO io = {MemLength, MemSeek, MemRead, MemWrite, MemTell};
    SF_INFO info = {};
    info.samplerate = Rate;
    info.channels = Channels;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &mem);
    // There is no handle to ask after a failed opening, so the library's general error text is
    // used.
    if (!f) throw EGameError(std::string("OGG Vorbis encoder: ") + sf_strerror(nullptr));
    double quality = 0.3;
    // Has to be set before the first samples are written, as the encoder is set up by then.
    sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
    // Counts frames, not single values: 2000 stereo values are 1000 frames.
    sf_writef_float(f, Interleaved.data(), sf_count_t(Interleaved.size() / size_t(Channels)));
    // Closing writes the last pages, so the data is complete, and the serial can be replaced, only
    // after this.
    sf_close(f);
    FixOggSerial(mem.Data, 0x516F7256u);
    return mem.Data;
}

// The position in this list sets the voice's pitch and picks the special cases in WriteDemoSounds,
// so reordering changes the files.
const char* const DEMO_SPEECH_FOLDERS[5] = {"militia", "axeman", "bowman", "lanceman", "barbarian"};

TGenSoundsDat DemoSoundsDat() {
    TGenSoundsDat dat;
    // Entries without a sound keep their place as empty files, so the later ones keep their
    // numbers.
    dat.Files.resize(78);
    for (int i = 1; i <= 78; i++) {
        const TFx& fx = DEMO_FX[i];
        if (fx.Len <= 0) continue;
        // Every tenth sound, 10 to 70, ends in an INFO chunk, so a reader also meets files with
        // data after the samples.
        const std::vector<uint8_t> trailer = i % 10 == 0 ? InfoTrailer("Qor Vantor demo sound " + std::to_string(i))
                                                         : std::vector<uint8_t>();
        // DEMO_FX counts from 1 and Files from 0. The seed differs for each entry, so two with the
        // same settings would still differ in their noise.
        dat.Files[size_t(i - 1)] = WaveFileBytes(Pcm8Bytes(Synth(fx, 22050, uint32_t(i) * 7919u)), 22050, 1, 8, trailer);
    }
    return dat;
}

std::vector<std::string> WriteDemoSounds(const std::string& Dir) {
    TDataWriter out(Dir);
    auto save = [&](const std::string& Rel, const std::vector<uint8_t>& Bytes) { out.Save(Rel, Bytes); };
    save("data/sfx/sounds.dat", SoundsDatBytes(DemoSoundsDat()));

    // The program sounds, in every sample format the player reads.
    auto notes = [](std::initializer_list<float> Freqs, float Each, int Rate) {
        // Each note fades in and out by itself, so they can be joined without clicks.
        std::vector<float> out;
        for (float f : Freqs) {
            std::vector<float> t = ToneSamples(f, Each, Rate, 0.5f);
            out.insert(out.end(), t.begin(), t.end());
        }
        return out;
    };
    auto stereo = [](const std::vector<float>& L, float Pan) {
        // Pan 0 is fully left and 1 fully right. At 0.5 both sides get half the amplitude.
        std::vector<float> out(L.size() * 2);
        for (size_t i = 0; i < L.size(); i++) {
            out[i * 2] = L[i] * (1 - Pan);
            out[i * 2 + 1] = L[i] * Pan;
        }
        return out;
    };
    const int r = 22050;
    save("Sounds/UI/ButtonClick.wav", WaveFileBytes(Pcm16Bytes(Synth({0.05f, 2000, 1500, wv_Sine, 0.2f, 60, 1}, r, 1)), r, 1, 16));
    save("Sounds/Buildings/MarketPlace/Trade.wav", WaveFileBytes(Pcm16Bytes(Synth({0.5f, 2600, 2600, wv_Sine, 0.3f, 10, 4}, r, 2)), r, 1, 16));
    save("Sounds/Chat/ChatArrive.wav", WaveFileBytes(Pcm16Bytes(notes({880, 1320}, 0.1f, r)), r, 1, 16));
    save("Sounds/Chat/ChatOpen.wav", WaveFileBytes(Pcm16Bytes(notes({660, 880}, 0.07f, r)), r, 1, 16));
    save("Sounds/Chat/ChatClose.wav", WaveFileBytes(Pcm16Bytes(notes({880, 660}, 0.07f, r)), r, 1, 16));
    save("Sounds/Misc/Victory.wav", WaveFileBytes(Pcm16Bytes(stereo(notes({523, 659, 784, 1047, 1047}, 0.25f, r), 0.5f)), r, 2, 16));
    save("Sounds/Misc/Defeat.wav", WaveFileBytes(Pcm16Bytes(notes({392, 370, 349, 262}, 0.35f, r)), r, 1, 16));
    // The middle note of 0 Hz is the pause between the two beeps.
    save("Sounds/UI/Beacon.wav", WaveFileBytes(Pcm8Bytes(stereo(notes({1200, 0, 1200}, 0.12f, r), 0.5f)), r, 2, 8));
    save("Sounds/UI/Error.wav", WaveFileBytes(Pcm8Bytes(Synth({0.25f, 150, 150, wv_Square, 0, 3, 1}, r, 3)), r, 1, 8));
    save("Sounds/Misc/PeaceTime.wav", WaveFileBytes(Pcm16Bytes(Synth({1.5f, 220, 218, wv_Sine, 0.02f, 1.5f, 1}, r, 4)), r, 1, 16));

    // Speech: five kinds speak for themselves, the rebels, rogues, warriors and vagabonds borrow
    // voices through their backup folders. One halt is only a ".snd", one select is both.
    static const char* const WORDS[13] = {"select", "eat",    "left",   "right", "halve", "join",  "halt",
                                          "send",   "attack", "format", "death", "battle", "storm"};
    // Runs parallel to WORDS: "select" has 4 variants, saved as select0 to select3. Each voice has
    // 20 recordings in all.
    static const int VARIANTS[13] = {4, 2, 1, 1, 1, 1, 1, 1, 1, 1, 3, 2, 1};
    const int sr = 11025;
    for (int k = 0; k < 5; k++) {
        const std::string folder = std::string("data/sfx/speech.eng/") + DEMO_SPEECH_FOLDERS[k] + "/";
        // From 95 Hz for the first folder to 167 Hz for the fifth.
        const float pitch = 95.0f + 18.0f * float(k);
        for (int w = 0; w < 13; w++)
            for (int v = 0; v < VARIANTS[w]; v++) {
                // Depends only on voice, word and variant; its remainder by 3 also sets the length
                // to 1, 2 or 3 syllables.
                const uint32_t seed = uint32_t(k * 131 + w * 17 + v * 5);
                const std::string base = folder + WORDS[w] + std::to_string(v);
                const auto wav = WaveFileBytes(Pcm8Bytes(Speak(pitch, 1 + int(seed % 3), seed, sr)), sr, 1, 8);
                // The bowman's "halt", the one recording of a voice saved without a ".wav".
                if (k == 2 && w == 6) {
                    save(base + ".snd", wav);
                    continue;
                }
                save(base + ".wav", wav);
                // The militia's first "select" also gets a ".snd", at twice the pitch, so one can
                // hear which of the two was played.
                if (k == 0 && w == 0 && v == 0)
                    save(base + ".snd", WaveFileBytes(Pcm8Bytes(Speak(pitch * 2, 3, seed, sr)), sr, 1, 8));
            }
    }
    save("data/sfx/speech.eng/citiz00.wav", WaveFileBytes(Pcm8Bytes(Speak(150, 4, 1, sr)), sr, 1, 8));
    save("data/sfx/speech.eng/citiz01.wav", WaveFileBytes(Pcm8Bytes(Speak(160, 3, 2, sr)), sr, 1, 8));
    save("data/sfx/speech.eng/town00.wav", WaveFileBytes(Pcm8Bytes(Speak(140, 4, 3, sr)), sr, 1, 8));
    save("data/sfx/speech.eng/units00.snd", WaveFileBytes(Pcm8Bytes(Speak(130, 3, 4, sr)), sr, 1, 8));

    // Music: the menu track first by name.
    const TTune theme = {"Music/01 Qor Vantor Theme.ogg", 4,
                         {0, 4, 7, 12, 11, 7, 4, 7, 9, 5, 9, 12, 7, -99, 7, 4, 2, 5, 9, 7, 5, 4, 2, -99, 0, 4, 7, 4, 0, -99, 0, -99},
                         {0, 5, 7, 0, 5, 7, 0, 0}};
    const TTune market = {"Music/02 Riverside Market.ogg", 5,
                          {7, 9, 11, 12, 11, 9, 7, 4, 5, 7, 9, 7, 5, 4, 2, 0, 7, 9, 11, 12, 14, 12, 11, 9, 7, 5, 4, 2, 0, -99, 0, -99},
                          {0, 7, 5, 0, 0, 7, 5, 0}};
    // Each of the 16 notes lasts 8820 samples, so the track runs 6.4 seconds, and its four bass
    // notes fit exactly once.
    const TTune night = {"Music/03 Night Watch.wav", 2.5f,
                         {-3, 0, 2, 3, 2, 0, -3, -99, -5, -2, 0, 2, 0, -2, -3, -99},
                         {-3, -5, -7, -3}};
    // Vorbis encoding is the slow part of the demo pack: its tracks are mono, the WAV one stereo.
    save(theme.Name, OggVorbisBytes(RenderTune(theme, r, 1), 1, r));
    save(market.Name, OggVorbisBytes(RenderTune(market, r, 1), 1, r));
    // Two channels here and in the header must agree, or the track would play at the wrong speed.
    save(night.Name, WaveFileBytes(Pcm16Bytes(RenderTune(night, r, 2)), r, 2, 16));
    return out.Written;
}
