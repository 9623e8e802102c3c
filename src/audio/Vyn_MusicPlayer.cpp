/*
 * Streams a sound file through one OpenAL source, using a small ring of buffers that Update
 * refills as they are played. Without a device the same interface runs silently, with the position
 * taken from the clock, so tracks still end and volume slides still progress. Opening a file
 * leaves it stopped at the start; Play fills the queue, and Update must then be called often
 * enough to keep it filled. GetStatus and GetPlayerVolume call Update themselves, while
 * GetPosition must not, because Update calls it.
 */
#include "Vyn_MusicPlayer.h"

#include <AL/al.h>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <vector>

#include "Vyn_AudioDevice.h"
#include "Vyn_Clock.h"
#include "Vyn_Log.h"
#include "Vyn_Math.h"

namespace {
// Four buffers of 8192 frames hold about 0.74 s at 44.1 kHz, which is how long Update may stay
// away before the sound breaks off.
constexpr int STREAM_BUFFERS = 4;
constexpr sf_count_t STREAM_FRAMES = 8192; // about 0.19 s a buffer at 44.1 kHz

class TMusicPlayerAL : public TMusicPlayer {
public:
    TMusicPlayerAL();
    ~TMusicPlayerAL() override;
    bool OpenFile(const std::string& FileName) override;
    bool Play() override;
    void Stop() override;
    void Pause() override;
    void Resume() override;
    TMusicPlayerStatus GetStatus() override;
    uint32_t GetPosition() override;
    void SetPlayerVolume(int32_t Left, int32_t Right) override;
    void GetPlayerVolume(int32_t& Left, int32_t& Right) override;
    void SlideVolume(uint32_t StartMs, uint32_t EndMs, int32_t StartLeft, int32_t StartRight, int32_t EndLeft,
                     int32_t EndRight) override;
    void Update() override;

private:
    // Set only in the constructor; it chooses between OpenAL and silent play for the player's
    // whole life and tells the destructor whether there is a hold to give back.
    bool FHoldsDevice = false;
    ALuint FSource = 0;
    std::array<ALuint, STREAM_BUFFERS> FBuffers = {};
    SNDFILE* FFile = nullptr;
    SF_INFO FInfo = {};
    TMusicPlayerStatus FStatus = mps_Stopped;
    bool FEndOfFile = false;
    int64_t FFramesDone = 0; // frames of buffers played and taken back
    std::vector<int16_t> FChunk;
    // Silent play: the position follows the clock.
    uint32_t FSilentStart = 0;
    uint32_t FSilentAt = 0; // position when paused or stopped
    int32_t FLeft = 100, FRight = 100;
    // StartMs and EndMs are positions in the track, so a slide halts while the track is paused.
    struct {
        bool On = false;
        uint32_t StartMs = 0, EndMs = 0;
        int32_t StartL = 0, StartR = 0, EndL = 0, EndR = 0;
    } FSlide;

    uint32_t LengthMs() const;
    void CloseFile();
    void Rewind();
    bool FillBuffer(ALuint Buffer);
    void ApplyVolume();
};

TMusicPlayerAL::TMusicPlayerAL() {
    // No retry is asked for, so after one failure further players turn silent at once, and the
    // failure report lets only one of them log it.
    if (AudioDeviceAcquire(false) == aor_Ok) {
        FHoldsDevice = true;
        alGenSources(1, &FSource);
        alGenBuffers(STREAM_BUFFERS, FBuffers.data());
        // Music plays at the listener whatever the listener does.
        alSourcei(FSource, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(FSource, AL_ROLLOFF_FACTOR, 0.0f);
        const float zero[3] = {0, 0, 0};
        alSourcefv(FSource, AL_POSITION, zero);
    } else if (AudioDeviceTakeFailureReport()) {
        LogLine("No audio device: music plays silent");
    }
}

TMusicPlayerAL::~TMusicPlayerAL() {
    CloseFile();
    if (!FHoldsDevice) return;
    alSourceStop(FSource);
    // OpenAL refuses to delete buffers still attached to a source, so they are detached first. The
    // hold on the device goes last, since the calls before it need the current context.
    alSourcei(FSource, AL_BUFFER, 0);
    alDeleteSources(1, &FSource);
    alDeleteBuffers(STREAM_BUFFERS, FBuffers.data());
    AudioDeviceRelease();
}

void TMusicPlayerAL::CloseFile() {
    // Stop also rewinds, which seeks in the file, so it has to run before sf_close.
    Stop();
    if (FFile) sf_close(FFile);
    FFile = nullptr;
    FInfo = {};
}

bool TMusicPlayerAL::OpenFile(const std::string& FileName) {
    CloseFile();
    SF_INFO info = {};
    SNDFILE* f = sf_open(FileName.c_str(), SFM_READ, &info);
    if (!f) {
        LogLine("Music file could not be opened: " + FileName + ": " + sf_strerror(nullptr));
        return false;
    }
    // FillBuffer knows just the mono and stereo formats, and the sample rate is later a divisor.
    // The previous file is already closed at this point, so a refused file leaves the player
    // empty.
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0) {
        LogLine("Music file has " + std::to_string(info.channels) + " channels, only mono and stereo play: " + FileName);
        sf_close(f);
        return false;
    }
    FFile = f;
    FInfo = info;
    Rewind();
    return true;
}

// 441000 frames at 44100 Hz give 10000 ms; without a file or frames the length is 0.
uint32_t TMusicPlayerAL::LengthMs() const {
    if (!FFile || FInfo.frames <= 0) return 0;
    return uint32_t(std::min<int64_t>(FInfo.frames * 1000 / FInfo.samplerate, UINT32_MAX));
}

void TMusicPlayerAL::Rewind() {
    if (FFile) sf_seek(FFile, 0, SEEK_SET);
    FEndOfFile = false;
    FFramesDone = 0;
    FSilentAt = 0;
}

bool TMusicPlayerAL::FillBuffer(ALuint Buffer) {
    if (FEndOfFile || !FFile) return false;
    FChunk.resize(size_t(STREAM_FRAMES * FInfo.channels));
    const sf_count_t got = sf_readf_short(FFile, FChunk.data(), STREAM_FRAMES);
    // A short read marks the end, but its frames are still played: a file of 10000 frames fills
    // one buffer with 8192 and a second with 1808, and the next call returns false.
    if (got < STREAM_FRAMES) FEndOfFile = true;
    if (got <= 0) return false;
    alBufferData(Buffer, FInfo.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, FChunk.data(),
                 ALsizei(got * FInfo.channels * 2), FInfo.samplerate);
    return true;
}

bool TMusicPlayerAL::Play() {
    if (!FFile) return false;
    // A paused track goes on from where it was; in other states Play starts from the beginning.
    if (FStatus == mps_Paused) {
        Resume();
        return true;
    }
    Stop();
    if (FHoldsDevice) {
        int queued = 0;
        for (ALuint b : FBuffers)
            if (FillBuffer(b)) {
                alSourceQueueBuffers(FSource, 1, &b);
                queued++;
            }
        // A short file may fill fewer than four buffers, but one without any readable frames can't
        // start.
        if (queued == 0) return false;
        ApplyVolume();
        alSourcePlay(FSource);
    } else {
        FSilentStart = GetTimeMs();
    }
    FStatus = mps_Playing;
    return true;
}

void TMusicPlayerAL::Stop() {
    if (FHoldsDevice) {
        // The source must be stopped first, as OpenAL doesn't let the buffers of a playing or
        // paused source be detached.
        alSourceStop(FSource);
        alSourcei(FSource, AL_BUFFER, 0); // takes every queued buffer back
    }
    FStatus = mps_Stopped;
    Rewind();
}

void TMusicPlayerAL::Pause() {
    if (FStatus != mps_Playing) return;
    // The silent position is read while the status is still playing; once paused, GetPosition
    // would just return the old FSilentAt.
    if (FHoldsDevice)
        alSourcePause(FSource);
    else
        FSilentAt = GetPosition();
    FStatus = mps_Paused;
}

void TMusicPlayerAL::Resume() {
    if (FStatus != mps_Paused) return;
    // The silent start is moved so that the position continues: paused at 3000 and resumed at
    // clock 10000, it becomes 7000.
    if (FHoldsDevice)
        alSourcePlay(FSource);
    else
        FSilentStart = GetTimeMs() - FSilentAt;
    FStatus = mps_Playing;
}

TMusicPlayerStatus TMusicPlayerAL::GetStatus() {
    Update();
    return FStatus;
}

uint32_t TMusicPlayerAL::GetPosition() {
    if (!FFile) return 0;
    if (!FHoldsDevice) {
        if (FStatus != mps_Playing) return FSilentAt;
        return std::min(GetTimeMs() - FSilentStart, LengthMs());
    }
    ALint offset = 0;
    // The offset counts from the start of the buffers still queued, so frames already taken back
    // are added: 16384 done plus an offset of 5666 make 22050 frames, or 500 ms at 44.1 kHz.
    alGetSourcei(FSource, AL_SAMPLE_OFFSET, &offset);
    return uint32_t(std::min<int64_t>((FFramesDone + offset) * 1000 / FInfo.samplerate, UINT32_MAX));
}

void TMusicPlayerAL::SetPlayerVolume(int32_t Left, int32_t Right) {
    FLeft = EnsureRange(Left, 0, 100);
    FRight = EnsureRange(Right, 0, 100);
    // A volume set directly ends a running slide, which would otherwise overwrite it at the next
    // Update.
    FSlide.On = false;
    ApplyVolume();
}

void TMusicPlayerAL::GetPlayerVolume(int32_t& Left, int32_t& Right) {
    // Brings a running slide up to the present position, so the caller gets the level reached by
    // now.
    Update();
    Left = FLeft;
    Right = FRight;
}

void TMusicPlayerAL::SlideVolume(uint32_t StartMs, uint32_t EndMs, int32_t StartLeft, int32_t StartRight,
                                 int32_t EndLeft, int32_t EndRight) {
    FSlide.On = true;
    FSlide.StartMs = StartMs;
    // The end is never before the start; if both are equal, Update goes straight to the end
    // volume.
    FSlide.EndMs = std::max(EndMs, StartMs);
    FSlide.StartL = EnsureRange(StartLeft, 0, 100);
    FSlide.StartR = EnsureRange(StartRight, 0, 100);
    FSlide.EndL = EnsureRange(EndLeft, 0, 100);
    FSlide.EndR = EnsureRange(EndRight, 0, 100);
    Update();
}

void TMusicPlayerAL::ApplyVolume() {
    // The source has a single gain, so the two sides are averaged: 100 and 50 give 0.75.
    if (FHoldsDevice) alSourcef(FSource, AL_GAIN, float(FLeft + FRight) / 200.0f);
}

void TMusicPlayerAL::Update() {
    if (FHoldsDevice && FStatus != mps_Stopped) {
        ALint processed = 0;
        alGetSourcei(FSource, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0) {
            ALuint b = 0;
            alSourceUnqueueBuffers(FSource, 1, &b);
            ALint bytes = 0;
            alGetBufferi(b, AL_SIZE, &bytes);
            // The size is read before the refill changes it. Samples take 2 bytes per channel, so
            // 32768 stereo bytes are 8192 frames.
            FFramesDone += bytes / (2 * FInfo.channels);
            if (FillBuffer(b)) alSourceQueueBuffers(FSource, 1, &b);
        }
        ALint queued = 0, state = 0;
        alGetSourcei(FSource, AL_BUFFERS_QUEUED, &queued);
        alGetSourcei(FSource, AL_SOURCE_STATE, &state);
        // Buffers that can't be refilled aren't queued again, so an empty queue means that the
        // last frames have been played.
        if (queued == 0) {
            FStatus = mps_Stopped; // played to the end
            FSilentAt = 0;
        } else if (FStatus == mps_Playing && state != AL_PLAYING) {
            alSourcePlay(FSource); // the loop stalled and the stream ran dry: go on
        }
    } else if (!FHoldsDevice && FStatus == mps_Playing && GetPosition() >= LengthMs()) {
        FStatus = mps_Stopped;
        FSilentAt = 0;
    }
    if (FSlide.On && FFile) {
        const uint32_t p = GetPosition();
        if (p >= FSlide.EndMs) {
            FLeft = FSlide.EndL;
            FRight = FSlide.EndR;
            FSlide.On = false;
        } else if (p <= FSlide.StartMs) {
            FLeft = FSlide.StartL;
            FRight = FSlide.StartR;
        } else {
            // Here the position lies strictly between both ends, so the divisor isn't zero.
            // Sliding from 80 to 0 between 5000 and 7000 ms, position 5500 gives t = 0.25 and
            // volume 60.
            const double t = double(p - FSlide.StartMs) / double(FSlide.EndMs - FSlide.StartMs);
            FLeft = Round(FSlide.StartL + (FSlide.EndL - FSlide.StartL) * t);
            FRight = Round(FSlide.StartR + (FSlide.EndR - FSlide.StartR) * t);
        }
        ApplyVolume();
    }
}
} // namespace

// A missing device doesn't make this return null: the caller then gets a player that runs
// silently.
std::unique_ptr<TMusicPlayer> CreateMusicPlayer() {
    return std::make_unique<TMusicPlayerAL>();
}
