#pragma once
// The music library: the files of the "Music" folder as a playlist on one player, briefing voices
// on a second one while the music fades out, pauses and fades back in.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Vyn_MusicPlayer.h"

class TSoundLib;

enum TMusicFadeState : uint8_t { mfs_None, mfs_FadingOut, mfs_FadingIn, mfs_Faded };

// The play order names tracks by a byte, so only this many files of the folder are used.
constexpr int MAX_MUSIC_TRACKS = 255;

using TMusicPlayerFactory = std::function<std::unique_ptr<TMusicPlayer>()>;

class TMusicLib {
public:
    // Scans ExeDir + "Music\"; the factory makes the two players (ours when not given) and raises
    // EGameError when it gives none.
    explicit TMusicLib(float MusicVolume, TMusicPlayerFactory Factory = {});
    ~TMusicLib();
    TMusicLib(const TMusicLib&) = delete;
    TMusicLib& operator=(const TMusicLib&) = delete;

    void UpdateMusicVolume(float Volume);
    void PlayMenuTrack();
    void PlayNextTrack();
    void PlayPreviousTrack();
    bool IsMusicEnded();
    bool IsVoiceEnded();
    void StopMusic();
    void SetMusicEnabled(bool On);
    void SetShuffle(bool On);
    void FadeMusic(TSoundLib* Sender = nullptr);
    void UnfadeMusic(TSoundLib* Sender = nullptr);
    // Every frame: pumps both players and moves the fades on.
    void UpdateStateIdle();
    void PlayVoice(const std::string& FileName, float Volume);
    void StopVoice();
    std::string GetTrackTitle() const;
    bool PlayMusicFile(const std::string& FileName);
    bool PlayVoiceFile(const std::string& FileName);
    void ScanMusicFolder(const std::string& Path);

    int32_t TrackCount() const { return FTrackCount; }
    int32_t CurrentPosition() const { return FCurrentPosition; }
    // Track number at a play position, 1..track count.
    uint8_t PlayOrder(int32_t Position) const { return FPlayOrder.at(size_t(Position)); }
    const std::string& Track(int32_t Number) const { return FTracks.at(size_t(Number)); }
    TMusicFadeState FadeState() const { return FFadeState; }
    bool VoiceOverMusic() const { return FVoiceOverMusic; }
    const std::string& QueuedVoice() const { return FQueuedVoice; }
    TMusicPlayer& MusicPlayer() { return *FMusicPlayer; }
    TMusicPlayer& VoicePlayer() { return *FVoicePlayer; }

private:
    int32_t FTrackCount = 0;
    int32_t FCurrentPosition = 0;
    std::array<std::string, MAX_MUSIC_TRACKS + 2> FTracks;  // 1-based
    std::array<uint8_t, MAX_MUSIC_TRACKS + 2> FPlayOrder{}; // 1-based
    float FMusicVolume = 0;
    std::unique_ptr<TMusicPlayer> FMusicPlayer;
    std::unique_ptr<TMusicPlayer> FVoicePlayer;
    TMusicFadeState FFadeState = mfs_None;
    uint32_t FFadeStart = 0;
    std::string FQueuedVoice;
    bool FVoiceOverMusic = false;
    float FVoiceVolume = 0;

    void ShuffleTracks();
    void UnshuffleTracks();
    void SlideMusic(int32_t EndVolume);
    static int32_t VolumePercent(float Volume);
};
