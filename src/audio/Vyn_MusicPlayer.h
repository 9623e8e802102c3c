#pragma once
// Our own small music player: libsndfile decodes a file, OpenAL plays it from a few streamed
// buffers that the main loop refills (Update), so no thread of our own runs. Without an audio
// device it plays silent, its position following the millisecond clock, so playlists still move.
#include <cstdint>
#include <memory>
#include <string>

enum TMusicPlayerStatus : uint8_t { mps_Stopped, mps_Playing, mps_Paused };

class TMusicPlayer {
public:
    virtual ~TMusicPlayer() = default;
    // Any format libsndfile reads; false when the file cannot be opened or decoded.
    virtual bool OpenFile(const std::string& FileName) = 0;
    // From the start, or on from a pause; false without an open file.
    virtual bool Play() = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual TMusicPlayerStatus GetStatus() = 0;
    // Stream position in ms.
    virtual uint32_t GetPosition() = 0;
    // 0..100 per channel.
    virtual void SetPlayerVolume(int32_t Left, int32_t Right) = 0;
    virtual void GetPlayerVolume(int32_t& Left, int32_t& Right) = 0;
    // Moves the volume from the start volumes at stream position StartMs to the end volumes at EndMs.
    virtual void SlideVolume(uint32_t StartMs, uint32_t EndMs, int32_t StartLeft, int32_t StartRight, int32_t EndLeft,
                             int32_t EndRight) = 0;
    // Refills the stream and applies volume slides; called from the main loop every frame.
    virtual void Update() = 0;
};

// Never null: a player without a device plays silent.
std::unique_ptr<TMusicPlayer> CreateMusicPlayer();
