#pragma once
// The RIFF WAVE reader behind the file sounds and speech: 8- or 16-bit PCM, mono or stereo.
#include <AL/al.h>

#include <cstdint>
#include <string>
#include <vector>

struct TWaveData {
    ALenum Format = AL_FORMAT_MONO8;
    uint32_t SampleRate = 0;
    std::vector<uint8_t> Samples; // whole sample frames only
};

// Raises EStreamError with a short reason for a bad header, a missing or cut "data" chunk, sizes
// beyond the file or a format other than PCM.
TWaveData ReadWaveBytes(const uint8_t* Data, size_t Size);
// Raises EGameError when the file cannot be read as well.
TWaveData LoadWaveFile(const std::string& FileName);

// Estimated length in ms: Round(Size / Rate x 1000), ties to even, then halved for 16-bit mono and
// 8-bit stereo and quartered for 16-bit stereo. 0 for a rate of 0.
uint32_t WaveDurationMs(uint32_t Size, uint32_t Rate, ALenum Format);
