#pragma once
// Sound data: WAV files, the sound bank sounds.dat, OGG Vorbis music, and the demo pack's
// synthesised effects, program sounds, speech and music.
#include <cstdint>
#include <string>
#include <vector>

// A canonical WAV file: the 44-byte header, the samples, then the trailer (inside the RIFF size).
std::vector<uint8_t> WaveFileBytes(const std::vector<uint8_t>& Samples, uint32_t Rate, uint16_t Channels,
                                   uint16_t Bits, const std::vector<uint8_t>& Trailer = {});
// Samples in -1..1 as 8-bit unsigned or 16-bit signed PCM.
std::vector<uint8_t> Pcm8Bytes(const std::vector<float>& Samples);
std::vector<uint8_t> Pcm16Bytes(const std::vector<float>& Samples);
// A sine tone with a short fade at both ends.
std::vector<float> ToneSamples(float Freq, float Seconds, int Rate, float Amplitude);

// The sound bank: Files[i] is the stored WAV of entry i + 1, empty for an empty entry.
struct TGenSoundsDat {
    uint16_t Head = 0;
    std::vector<std::vector<uint8_t>> Files;
};
std::vector<uint8_t> SoundsDatBytes(const TGenSoundsDat& Dat);

// OGG Vorbis through libsndfile from interleaved samples; the stream serial is fixed, so the
// bytes are the same on every run.
std::vector<uint8_t> OggVorbisBytes(const std::vector<float>& Interleaved, int Channels, int Rate);

// The demo bank: a short synthesised 8-bit effect for every entry the game plays (the two unknown
// entries stay empty); a few carry a trailer after their samples.
TGenSoundsDat DemoSoundsDat();
// Warrior kinds with speech of their own in the demo; the backup folders serve the others.
extern const char* const DEMO_SPEECH_FOLDERS[5];

// Writes data/sfx/sounds.dat, the program sounds under Sounds/, the English speech under
// data/sfx/speech.eng/ and three music tracks under Music/. Returns the files written, relative.
std::vector<std::string> WriteDemoSounds(const std::string& Dir);
