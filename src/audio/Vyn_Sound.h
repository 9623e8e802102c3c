#pragma once
// The sound library over OpenAL: sound-bank effects, the program's WAV sounds and unit speech,
// placed round a listener that follows the view, at most 16 at once, and the music faded for the
// sounds that ask for it.
#include <AL/al.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Vyn_Kinds.h"
#include "Vyn_Points.h"
#include "Vyn_SoundHooks.h"

class TVynMemoryStream;

constexpr int SOUND_FX_COUNT = 79;
constexpr int MAX_SOUNDS_DAT_ENTRIES = 200;
constexpr int MAX_SOUND_SOURCES = 16;
constexpr int WAV_HEADER_SIZE = 44;
extern const char* const SPEECH_VERSION; // the version text of count.dat

// "sfx_None" .. "sfx_SiegeBuildingSmash": the debug and export names of the effects.
std::string SoundFXName(TSoundFX Sfx);
// The sound's file below "Sounds\", "UI\ButtonClick.wav" for fs_ButtonClick.
std::string FileSoundName(TFileSound Sound);

// One stored sound of sounds.dat.
struct TSoundsDatEntry {
    uint8_t Header[WAV_HEADER_SIZE] = {};
    std::vector<uint8_t> Samples; // 8-bit mono PCM
    std::vector<uint8_t> Trailer; // whatever the stored file holds after the samples
    bool Loaded = false;

    uint32_t RiffSize() const { return HeaderCardinal(4); }
    uint32_t SampleRate() const { return HeaderCardinal(24); }
    uint32_t ByteRate() const { return HeaderCardinal(28); }
    uint32_t DataSize() const { return HeaderCardinal(40); }
    uint32_t HeaderCardinal(int Offset) const;
};

// Reads a sound bank; Entries gets N + 1 elements, element 0 empty. The count and every stored size
// are checked against the stream before an entry is read: a count above 200 or sizes beyond the
// end raise EStreamError and nothing is kept. An entry whose header does not fit its stored size
// keeps no samples and its name goes to Broken.
void ReadSoundsDat(TVynMemoryStream& S, std::vector<TSoundsDatEntry>& Entries, std::vector<int>& Broken);

struct TSoundSource {
    ALuint Buffer = 0;
    ALuint Source = 0;
    std::string Name;
    TVynPointF Position;
    uint32_t Duration = 0;  // estimated, ms
    uint32_t StartTick = 0; // 0 once known to have ended
    bool FadesMusic = false;
};

class TSoundLibOpenAL : public TSoundLib {
public:
    TSoundLibOpenAL(const std::string& Locale, float EffectsVolume, bool ShowWarning);
    ~TSoundLibOpenAL() override;
    TSoundLibOpenAL(const TSoundLibOpenAL&) = delete;
    TSoundLibOpenAL& operator=(const TSoundLibOpenAL&) = delete;

    void SetListenerPosition(float X, float Y) override;
    void SetEffectsVolume(float Volume);

    void PlayEffect(TSoundFX SoundID, float Volume) override;
    void PlayEffectAt(TSoundFX SoundID, TVynPointF Loc, float Volume, bool Attenuated) override;
    void PlayEffectAtTile(TSoundFX SoundID, TVynPoint Loc, float Volume, bool Attenuated) override;
    void PlayFileSound(TFileSound Sound, bool FadeMusic, float Volume) override;
    void PlayFileSoundAt(TFileSound Sound, TVynPoint Loc, bool FadeMusic, float Volume, bool Attenuated) override;
    void PlayWaveFile(const std::string& FileName, TVynPointF Loc, bool Attenuated, float Volume, bool FadeMusic);
    // The one routine behind every play call. Never raises: a bad file or entry is logged and skipped.
    void PlaySample(TSoundFX SoundID, const std::string& FileName, TVynPointF Loc, bool Attenuated, float Volume,
                    bool FadeMusic);

    void PlayWarriorSpeech(TUnitKind Kind, TUnitSpeech Speech);
    void PlayWarriorSpeechAt(TUnitKind Kind, TUnitSpeech Speech, TVynPointF Loc) override;
    void PlayCitizenSpeech(TUnitKind Kind, TUnitSpeech Speech);
    void PlayCitizenSpeechAt(TUnitKind Kind, TUnitSpeech Speech, TVynPointF Loc) override;
    void PlayAttackNotice(TAttackNotification Notice) override;
    // Full path of the variant's ".wav" (preferred) or ".snd" file, empty when neither exists.
    std::string WarriorSoundFile(TUnitKind Kind, TUnitSpeech Speech, uint8_t Variant) const;
    std::string NoticeSoundFile(TAttackNotification Notice, uint8_t Variant) const;

    void StopFadingSounds() override;
    void UnfadeMusicWhenDone() override;
    uint8_t BusySourceCount();
    void PaintSources(TSoundDebugPainter& Painter) override;
    void ExportSoundsDat() override;

    std::function<void(TSoundLib*)> OnFadeMusic;
    std::function<void(TSoundLib*)> OnUnfadeMusic;

    bool SoundEnabled() const { return FSoundEnabled; }
    const std::string& Locale() const { return FLocale; }
    bool MusicFaded() const { return FMusicFaded; }
    int32_t EntryCount() const { return FEntryCount; }
    const TSoundsDatEntry& Entry(int32_t I) const { return FEntries.at(size_t(I)); }
    // Slots 1..16.
    const TSoundSource& Source(int I) const { return FSources.at(size_t(I - 1)); }
    uint8_t WarriorSpeechCount(TUnitKind Kind, TUnitSpeech Speech) const;
    bool WarriorUsesBackup(TUnitKind Kind) const;
    uint8_t NoticeCount(TAttackNotification Notice) const { return FNoticeCounts[Notice]; }
    // The speech counts cache: accepted only whole and of this version; a failed write is logged.
    bool ReadCountDat(const std::string& FileName);
    void WriteCountDat(const std::string& FileName) const;

private:
    bool FSoundEnabled = false;
    bool FHoldsDevice = false;
    int32_t FEntryCount = 0;
    std::vector<TSoundsDatEntry> FEntries;
    std::vector<bool> FEntryReported; // "plays nothing" logged once per entry
    float FListenerPos[3] = {0, 0, 24};
    float FListenerOri[6] = {0, 0, -1, 0, 1, 0};
    std::array<TSoundSource, MAX_SOUND_SOURCES> FSources;
    float FEffectsVolume = 0;
    bool FMusicFaded = false;
    std::string FLocale;
    std::array<uint8_t, ATTACK_NOTIFICATION_COUNT> FNoticeCounts = {};
    std::array<std::array<uint8_t, UNIT_SPEECH_COUNT>, WARRIOR_KIND_COUNT> FWarriorSpeechCounts = {};
    std::array<bool, WARRIOR_KIND_COUNT> FWarriorUsesBackup = {};

    void SetUp(const std::string& Locale, float EffectsVolume, bool ShowWarning);
    void Disable(const std::string& LogText, const std::string& BoxText);
    bool CheckALError(bool SlotsToo);
    std::string SpeechFolder() const;
    void LoadSoundsDat();
    void LoadSpeechCounts();
    bool SlotBusy(TSoundSource& S, uint32_t Now) const;
    void ReportEntry(TSoundFX SoundID, const std::string& Why);
    void PlaySpeechFile(const std::string& FileName, TVynPointF Loc);
};
