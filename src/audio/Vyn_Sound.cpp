/*
 * Sets up OpenAL, keeps the sound bank in memory and plays bank effects, WAV sounds and recorded
 * speech through a fixed set of sixteen slots. The play and speech calls work out a bank number or
 * a file path and end in PlaySample, which picks an idle slot, fills its buffer and notes its
 * start tick and estimated duration. Those two values later decide which slots count as busy and
 * when faded music may return. FSoundEnabled guards the play calls: SetUp raises it before the
 * device is acquired, and Disable drops it again and frees the slots. The bank and the speech
 * counts are loaded last in SetUp, because scanning for speech files needs the flag and the chosen
 * locale.
 */
#include "Vyn_Sound.h"

#include <AL/alc.h>

#include <cmath>

#include "Vyn_AudioDevice.h"
#include "Vyn_Clock.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Locales.h"
#include "Vyn_Log.h"
#include "Vyn_Math.h"
#include "Vyn_Paths.h"
#include "Vyn_Random.h"
#include "Vyn_Stream.h"
#include "Vyn_Utils.h"
#include "Vyn_WaveFile.h"


namespace {
// Indexed by TSoundFX, whose values are also the entry numbers in sounds.dat, so the order here
// must follow the enum. ExportSoundsDat relies on the same match when it names entry 1 after the
// second text.
const char* const SOUND_FX_NAMES[SOUND_FX_COUNT] = {
    "sfx_None", "sfx_CornCut", "sfx_Dig", "sfx_Pave", "sfx_MineStone", "sfx_CornSow", "sfx_ChopTree",
    "sfx_housebuild", "sfx_placemarker", "sfx_Click", "sfx_mill", "sfx_saw", "sfx_wineStep", "sfx_wineDrain",
    "sfx_metallurgists", "sfx_coalDown", "sfx_Pig1", "sfx_Pig2", "sfx_Pig3", "sfx_Pig4", "sfx_Mine",
    "sfx_unknown21", "sfx_Leather", "sfx_BakerSlap", "sfx_CoalMineThud", "sfx_ButcherCut", "sfx_SausageString",
    "sfx_QuarryClink", "sfx_TreeDown", "sfx_WoodcutterDig", "sfx_CantPlace", "sfx_MessageOpen",
    "sfx_MessageClose", "sfx_MessageNotice", "sfx_Melee34", "sfx_Melee35", "sfx_Melee36", "sfx_Melee37",
    "sfx_Melee38", "sfx_Melee39", "sfx_Melee40", "sfx_Melee41", "sfx_Melee42", "sfx_Melee43", "sfx_Melee44",
    "sfx_Melee45", "sfx_Melee46", "sfx_Melee47", "sfx_Melee48", "sfx_Melee49", "sfx_Melee50", "sfx_Melee51",
    "sfx_Melee52", "sfx_Melee53", "sfx_Melee54", "sfx_Melee55", "sfx_Melee56", "sfx_Melee57", "sfx_BowDraw",
    "sfx_ArrowHit", "sfx_CrossbowShoot", "sfx_CrossbowDraw", "sfx_BowShoot", "sfx_BlacksmithBang",
    "sfx_BlacksmithFire", "sfx_CarpenterHammer", "sfx_Horse1", "sfx_Horse2", "sfx_Horse3", "sfx_Horse4",
    "sfx_RockThrow", "sfx_HouseDestroy", "sfx_SchoolDing", "sfx_SlingerShoot", "sfx_BalistaShoot",
    "sfx_CatapultShoot", "sfx_unknown76", "sfx_CatapultReload", "sfx_SiegeBuildingSmash"};

// Indexed by TFileSound, so a new sound must take the same place here as in the enum. The paths
// are relative to the Sounds folder, which the play calls put in front.
const char* const FILE_SOUND_NAMES[FILE_SOUND_COUNT] = {
    "UI\\ButtonClick.wav", "Buildings\\MarketPlace\\Trade.wav", "Chat\\ChatArrive.wav", "Chat\\ChatOpen.wav",
    "Chat\\ChatClose.wav", "Misc\\Victory.wav",  "Misc\\Defeat.wav",  "UI\\Beacon.wav", "UI\\Error.wav",
    "Misc\\PeaceTime.wav"};

// First part of each speech file name, indexed by TUnitSpeech; the variant number follows without
// padding, as in "eat0.wav".
const char* const SPEECH_WORDS[UNIT_SPEECH_COUNT] = {"select", "eat",    "left",   "right", "halve",
                                                     "join",   "halt",   "send",   "attack", "format",
                                                     "death",  "battle", "storm"};
// First part of the notice file names, indexed by TAttackNotification. These files lie directly in
// the locale's speech folder, and their number is padded to two digits.
const char* const NOTICE_WORDS[ATTACK_NOTIFICATION_COUNT] = {"citiz", "town", "units"};

// Where a warrior kind's recordings lie: Folder is the normal place below the locale's speech
// folder, and Backup takes over when LoadSpeechCounts finds no such folder. A locale without
// "rebel", for example, uses the "bowman" recordings.
struct TWarriorVoice {
    const char* Folder;
    const char* Backup;
};
// Indexed by Kind - WARRIOR_MIN, so the rows must keep the order of the warrior kinds. The last
// four rows are the ones that name a backup.
const TWarriorVoice WARRIOR_VOICES[WARRIOR_KIND_COUNT] = {
    {"militia", ""},  {"axeman", ""},    {"swordman", ""},  {"bowman", ""},    {"crossbowman", ""},
    {"lanceman", ""}, {"pikeman", ""},   {"cavalry", ""},   {"knights", ""},   {"barbarian", ""},
    {"rebel", "bowman"}, {"rogue", "lanceman"}, {"warrior", "barbarian"}, {"vagabond", "cavalry"}};

// Citizens borrow warrior recordings: each row picks a warrior voice and one fixed variant of it,
// with a separate variant for death. The row {uk_Militia, 3, 1} plays variant 3 of the uk_Militia
// voice for ordinary speech and variant 1 for sp_Death.
struct TCitizenVoice {
    TUnitKind Voice;
    uint8_t Variant;
    uint8_t DeathVariant;
};
// Unit kinds 2..15.
const TCitizenVoice CITIZEN_VOICES[14] = {
    {uk_Militia, 3, 1},      {uk_Axeman, 0, 0},      {uk_Bowman, 2, 1},       {uk_Swordman, 0, 2},
    {uk_Militia, 1, 2},      {uk_Crossbowman, 1, 0}, {uk_Lanceman, 1, 0},     {uk_Cavalry, 0, 2},
    {uk_Vagabond, 2, 0},     {uk_HeavyCavalry, 1, 1}, {uk_Pikeman, 1, 1},     {uk_HeavyCavalry, 3, 4},
    {uk_Pikeman, 3, 2},      {uk_Bowman, 3, 0}};

// These four limits apply to attenuated sounds alone. At distance 24 or more nothing starts; from
// 16 up to 24 a sound starts only while fewer than 8 slots are busy; nearer than 16 it starts
// while fewer than 12 are. So at distance 20 with 8 busy slots a sound is dropped, while at
// distance 10 it still plays. Stopping at 12 holds back four of the sixteen slots for sounds
// without attenuation.
constexpr float REFUSE_DISTANCE = 24;
constexpr float CROWDED_DISTANCE = 16;
constexpr int CROWDED_SOURCES = 8;
constexpr int ATTENUATED_SOURCES = 12;
constexpr uint32_t WHITE = 0xFFFFFFFF;

const char* const BOX_SUFFIX = ". Please refer to Readme.html for solution";

// The point (0, 0) stands for "no place given". One zero coordinate is not enough: (0, 5) is a
// real place.
bool PositionGiven(TVynPointF Loc) {
    return !(Loc.X == 0 && Loc.Y == 0);
}

// The ".wav" file when there is one, else the ".snd" file, else empty.
std::string ExistingSpeechFile(const std::string& Name) {
    // The order of the extensions is the preference: ".snd" is looked for only when no ".wav"
    // exists.
    for (const char* ext : {".wav", ".snd"}) {
        const std::string f = FindFileCaseInsensitive(Name + ext);
        if (FileExists(f)) return f;
    }
    return "";
}
} // namespace

// The bank may hold up to 200 entries but only 79 have names, so a higher number gets a made-up
// one: 100 becomes "sfx_100".
std::string SoundFXName(TSoundFX Sfx) {
    return Sfx < SOUND_FX_COUNT ? SOUND_FX_NAMES[Sfx] : "sfx_" + std::to_string(int(Sfx));
}

std::string FileSoundName(TFileSound Sound) {
    return Sound < FILE_SOUND_COUNT ? FILE_SOUND_NAMES[Sound] : "";
}

// Copies the four bytes because a header field need not be aligned for a direct 32-bit read. The
// value is taken in the machine's own byte order, and Offset may be at most 40 to stay inside the
// 44-byte header.
uint32_t TSoundsDatEntry::HeaderCardinal(int Offset) const {
    uint32_t v;
    std::memcpy(&v, Header + Offset, 4);
    return v;
}

// The bank starts with an ignored word and the entry count, followed by one 32-bit size per entry,
// one ignored word per entry, and then the blocks. Each block is four ignored bytes and a stored
// WAV file of the given size. The result is built in a local list and moved out at the end, so an
// exception leaves Entries empty.
void ReadSoundsDat(TVynMemoryStream& S, std::vector<TSoundsDatEntry>& Entries, std::vector<int>& Broken) {
    Entries.clear();
    Broken.clear();
    S.ReadWord(); // ignored
    const int n = S.ReadWord();
    if (n > MAX_SOUNDS_DAT_ENTRIES)
        throw EStreamError("sounds.dat declares " + std::to_string(n) + " entries, at most " +
                           std::to_string(MAX_SOUNDS_DAT_ENTRIES) + " are allowed");
    // One element more than the count, so that the index equals the entry number, which starts at
    // 1.
    std::vector<int32_t> sizes(size_t(n) + 1, 0);
    for (int i = 1; i <= n; i++) sizes[size_t(i)] = S.ReadInteger();
    for (int i = 1; i <= n; i++) S.ReadWord(); // ignored
    // Every block must lie inside the file before any of them is read.
    int64_t need = 0;
    for (int i = 1; i <= n; i++) {
        if (sizes[size_t(i)] < 0) throw EStreamError("sounds.dat entry " + std::to_string(i) + " has a negative size");
        // The four bytes in front of each block count even when its size is 0: sizes 100 and 0
        // need 104 + 4 = 108 bytes. The sum is 64-bit so that large sizes cannot overflow it.
        need += 4 + int64_t(sizes[size_t(i)]);
    }
    if (need > S.BytesLeft()) throw EStreamError("sounds.dat is shorter than its entries");

    std::vector<TSoundsDatEntry> entries(size_t(n) + 1);
    for (int i = 1; i <= n; i++) {
        TSoundsDatEntry& e = entries[size_t(i)];
        S.ReadCardinal(); // ignored
        // Set before the size is looked at, so an empty or damaged entry counts as present.
        // PlaySample then reports it as empty rather than missing.
        e.Loaded = true;
        const uint32_t size = uint32_t(sizes[size_t(i)]);
        if (size == 0) continue;
        // The end of the block is fixed before its content is read, so a damaged entry is skipped
        // whole and the next one still starts at the right place.
        const int64_t next = S.Position() + size;
        if (size < uint32_t(WAV_HEADER_SIZE)) {
            Broken.push_back(i);
        } else {
            S.ReadBuffer(e.Header, WAV_HEADER_SIZE);
            // The subtraction cannot wrap, since size is at least 44 here. With a size of 1000
            // there is room for 956 bytes: a data size of 900 leaves a trailer of 56, while 957
            // marks the entry as broken.
            if (e.DataSize() > size - WAV_HEADER_SIZE) {
                Broken.push_back(i);
                // Clears the header so that its rates and sizes read as 0 and no later code works
                // with the damaged values.
                std::memset(e.Header, 0, WAV_HEADER_SIZE);
            } else {
                e.Samples.resize(e.DataSize());
                if (!e.Samples.empty()) S.ReadBuffer(e.Samples.data(), e.Samples.size());
                e.Trailer.resize(size - WAV_HEADER_SIZE - e.DataSize());
                if (!e.Trailer.empty()) S.ReadBuffer(e.Trailer.data(), e.Trailer.size());
            }
        }
        S.SetPosition(next);
    }
    Entries = std::move(entries);
}

// ---- TSoundLibOpenAL

TSoundLibOpenAL::TSoundLibOpenAL(const std::string& Locale, float EffectsVolume, bool ShowWarning) {
    SetUp(Locale, EffectsVolume, ShowWarning);
}

// Each early return leaves the library without sound but usable: FSoundEnabled is false by then,
// and the play calls do nothing.
void TSoundLibOpenAL::SetUp(const std::string& Locale, float EffectsVolume, bool ShowWarning) {
    if (SW_NO_SOUND) return;

    // The locale becomes part of a path: a code that is not a plain name falls back to English.
    auto speechFolderOf = [](const std::string& L) {
        return FindFileCaseInsensitive(ExePath("data\\sfx\\speech." + L + "\\"));
    };
    FLocale = "eng";
    // The requested locale is used if its speech folder exists. Otherwise a known locale gets one
    // try with its FallbackLocale, whose own fallback is not followed, and when that fails too
    // "eng" stays.
    if (IsSafeName(Locale, 16) && DirectoryExists(speechFolderOf(Locale))) {
        FLocale = Locale;
    } else if (gLocales && gLocales->IndexByCode(Locale) >= 0) {
        const std::string fb = gLocales->GetLocaleByCode(Locale).FallbackLocale;
        if (IsSafeName(fb, 16) && DirectoryExists(speechFolderOf(fb))) FLocale = fb;
    }

    // OpenAL is linked with the program, so there is nothing to look up by name.
    FSoundEnabled = true;

    switch (AudioDeviceAcquire(true)) {
    case aor_Ok:
        // Remembers that there is a device to give back; Disable and the destructor release it
        // only when this is set.
        FHoldsDevice = true;
        break;
    case aor_NoDevice:
        // A server, a container or CI has no sound card: the game runs silent without a box.
        AudioDeviceTakeFailureReport();
        Disable("OpenAL warning. Device could not be opened.", "");
        return;
    case aor_NoContext:
        AudioDeviceTakeFailureReport();
        Disable("OpenAL warning. Context could not be created.", std::string("OpenAL context could not be created") + BOX_SUFFIX);
        return;
    case aor_NotCurrent:
        AudioDeviceTakeFailureReport();
        Disable("OpenAL warning. Context could not be made current.",
                std::string("OpenAL context could not be made current") + BOX_SUFFIX);
        return;
    }
    // ShowWarning governs only the box for a missing OpenAL, and OpenAL is linked in.

    if (!CheckALError(false)) return;
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    LogLineDoneFail("Pre-LoadSFX init", true);

    ALCint mono = 0, stereo = 0;
    alcGetIntegerv(AudioDevice(), ALC_MONO_SOURCES, 1, &mono);
    alcGetIntegerv(AudioDevice(), ALC_STEREO_SOURCES, 1, &stereo);
    LogLineWithNumber("ALC_MONO_SOURCES", mono);
    LogLineWithNumber("ALC_STEREO_SOURCES", stereo);

    alGetError(); // the music shares the context: only failures of the slots below count
    // Makes one buffer and one source per slot, to be reused for the life of the library. The
    // check after the loop turns sound off if any of them failed, and Disable then deletes those
    // that were made.
    for (TSoundSource& s : FSources) {
        alGenBuffers(1, &s.Buffer);
        alGenSources(1, &s.Source);
    }
    if (!CheckALError(true)) return;

    alListenerfv(AL_ORIENTATION, FListenerOri);
    FEffectsVolume = EffectsVolume;
    LogLine("OpenAL init done");

    // From here on the order matters: the speech scan calls WarriorSoundFile and NoticeSoundFile,
    // which return nothing unless FSoundEnabled and FLocale are set.
    LoadSoundsDat();
    LogLineDoneFail("Load Sounds.dat", true);
    LoadSpeechCounts();
    LogLineDoneFail("Warrior sounds scanned", true);
}

void TSoundLibOpenAL::Disable(const std::string& LogText, const std::string& BoxText) {
    LogLineNoTime(LogText);
    if (!BoxText.empty()) ShowMessageBox(BoxText, "Warning");
    FSoundEnabled = false;
    for (TSoundSource& s : FSources) {
        // The source goes before its buffer, because OpenAL refuses to delete a buffer that is
        // still attached to a source. Names that were never generated are 0 and are skipped.
        if (s.Source) alDeleteSources(1, &s.Source);
        if (s.Buffer) alDeleteBuffers(1, &s.Buffer);
        s.Source = s.Buffer = 0;
    }
    if (FHoldsDevice) AudioDeviceRelease();
    FHoldsDevice = false;
}

// Turns sound off and returns false on an error. SlotsToo also asks for errors of the AL calls,
// and only when the device itself reports none; without it just the device state counts.
bool TSoundLibOpenAL::CheckALError(bool SlotsToo) {
    ALCenum err = alcGetError(AudioDevice());
    if (err == ALC_NO_ERROR && SlotsToo) err = alGetError();
    if (err == AL_NO_ERROR) return true;
    const std::string text = "There is OpenAL error " + std::to_string(err) + " raised. Sound will be disabled.";
    Disable("OpenAL warning. " + text, text);
    return false;
}

TSoundLibOpenAL::~TSoundLibOpenAL() {
    // After Disable the slots and the device are already given back, so nothing may be freed a
    // second time.
    if (!FSoundEnabled) return;
    for (TSoundSource& s : FSources) {
        alSourceStop(s.Source);
        // Detaches the buffer first, since an attached one cannot be deleted.
        alSourcei(s.Source, AL_BUFFER, 0);
        alDeleteBuffers(1, &s.Buffer);
        alDeleteSources(1, &s.Source);
    }
    if (FHoldsDevice) AudioDeviceRelease();
}

void TSoundLibOpenAL::LoadSoundsDat() {
    FEntryCount = 0;
    // Keeps the blank element 0 even without a bank, so that the entry count is the list size
    // minus one in every case.
    FEntries.assign(1, TSoundsDatEntry());
    const std::string file = FindFileCaseInsensitive(ExePath("data\\sfx\\sounds.dat"));
    if (CheckFileExists(file, false)) {
        try {
            TVynMemoryStream s;
            s.LoadFromFile(file);
            std::vector<int> broken;
            ReadSoundsDat(s, FEntries, broken);
            FEntryCount = int32_t(FEntries.size()) - 1;
            for (int i : broken)
                LogLine("Sounds.dat entry " + std::to_string(i) + " is damaged and will not play");
        } catch (const EGameError& e) {
            // A bad bank costs only the bank effects: the list goes back to its blank state and
            // WAV sounds and speech still work.
            LogLine("Sounds.dat could not be read: " + e.Message());
            FEntryCount = 0;
            FEntries.assign(1, TSoundsDatEntry());
        }
    }
    FEntryReported.assign(SOUND_FX_COUNT, false);
}

// Ends in a slash whatever the lookup returned, because callers append file and folder names
// directly.
std::string TSoundLibOpenAL::SpeechFolder() const {
    std::string f = FindFileCaseInsensitive(ExePath("data\\sfx\\speech." + FLocale + "\\"));
    if (f.empty() || f.back() != '/') f += '/';
    return f;
}

uint8_t TSoundLibOpenAL::WarriorSpeechCount(TUnitKind Kind, TUnitSpeech Speech) const {
    if (!IsWarriorKind(Kind) || Speech >= UNIT_SPEECH_COUNT) return 0;
    return FWarriorSpeechCounts[Kind - WARRIOR_MIN][Speech];
}

bool TSoundLibOpenAL::WarriorUsesBackup(TUnitKind Kind) const {
    return IsWarriorKind(Kind) && FWarriorUsesBackup[Kind - WARRIOR_MIN];
}

// Finds how many variants of each speech and notice exist, from the count.dat cache or else by
// looking at the files. A count is the number of the first missing variant: with "select0" and
// "select1" present and "select2" missing it is 2, and a file after a gap is not counted.
void TSoundLibOpenAL::LoadSpeechCounts() {
    FNoticeCounts = {};
    FWarriorSpeechCounts = {};
    FWarriorUsesBackup = {};
    const std::string folder = SpeechFolder();
    if (!DirectoryExists(folder)) return;
    const std::string countFile = folder + "count.dat";
    if (ReadCountDat(countFile)) return;

    // All backup flags must be set before the counting below, since WarriorSoundFile reads them to
    // choose the folder.
    for (int k = 0; k < WARRIOR_KIND_COUNT; k++)
        FWarriorUsesBackup[size_t(k)] = !DirectoryExists(FindFileCaseInsensitive(folder + WARRIOR_VOICES[k].Folder + "/"));
    for (int k = 0; k < WARRIOR_KIND_COUNT; k++)
        for (int sp = 0; sp < UNIT_SPEECH_COUNT; sp++) {
            uint8_t& count = FWarriorSpeechCounts[size_t(k)][size_t(sp)];
            for (int v = 0; v <= 255; v++)
                if (WarriorSoundFile(TUnitKind(WARRIOR_MIN + k), TUnitSpeech(sp), uint8_t(v)).empty()) {
                    count = uint8_t(v);
                    break;
                }
        }
    for (int n = 0; n < ATTACK_NOTIFICATION_COUNT; n++)
        for (int v = 0; v <= 255; v++)
            if (NoticeSoundFile(TAttackNotification(n), uint8_t(v)).empty()) {
                FNoticeCounts[size_t(n)] = uint8_t(v);
                break;
            }
    WriteCountDat(countFile);
}

bool TSoundLibOpenAL::ReadCountDat(const std::string& FileName) {
    if (!FileExists(FileName)) return false;
    try {
        TVynMemoryStream s;
        s.LoadFromFile(FileName);
        // Counts saved by another game version are refused, which makes the caller scan the files
        // again and rewrite the cache.
        if (s.ReadString() != GAME_VERSION) return false;
        // Reads into local copies and assigns the members only after the last read, so a file that
        // ends early leaves the members untouched.
        decltype(FWarriorSpeechCounts) counts;
        decltype(FWarriorUsesBackup) backup;
        decltype(FNoticeCounts) notices;
        for (auto& k : counts) s.ReadBuffer(k.data(), k.size());
        for (bool& b : backup) b = s.ReadBoolean();
        s.ReadBuffer(notices.data(), notices.size());
        FWarriorSpeechCounts = counts;
        FWarriorUsesBackup = backup;
        FNoticeCounts = notices;
        return true;
    } catch (const EGameError& e) {
        LogLine("Speech counts file is damaged and will be written again: " + e.Message());
        return false;
    }
}

// The order of version, warrior counts, backup flags and notice counts must stay the same as in
// ReadCountDat.
void TSoundLibOpenAL::WriteCountDat(const std::string& FileName) const {
    TVynMemoryStream s;
    s.WriteString(GAME_VERSION);
    for (const auto& k : FWarriorSpeechCounts) s.Write(k.data(), k.size());
    for (bool b : FWarriorUsesBackup) s.WriteBoolean(b);
    s.Write(FNoticeCounts.data(), FNoticeCounts.size());
    try {
        WriteFileAtomic(FileName, s.Memory(), size_t(s.Size()));
    } catch (const std::exception& e) {
        // A read-only data folder: the counts are scanned again next time.
        LogLine(std::string("Speech counts could not be saved: ") + e.what());
    }
}

// Builds the path from locale, voice folder, word and number. An empty result also covers disabled
// sound, a kind that is no warrior and an unknown speech, so callers need to test only for an
// empty name.
std::string TSoundLibOpenAL::WarriorSoundFile(TUnitKind Kind, TUnitSpeech Speech, uint8_t Variant) const {
    if (!FSoundEnabled || !IsWarriorKind(Kind) || Speech >= UNIT_SPEECH_COUNT) return "";
    const TWarriorVoice& v = WARRIOR_VOICES[Kind - WARRIOR_MIN];
    const std::string folder = FWarriorUsesBackup[Kind - WARRIOR_MIN] ? v.Backup : v.Folder;
    const std::string name = ExePath("data\\sfx\\speech." + FLocale + "\\" + folder + "\\" + SPEECH_WORDS[Speech] +
                                     std::to_string(Variant));
    return ExistingSpeechFile(name);
}

std::string TSoundLibOpenAL::NoticeSoundFile(TAttackNotification Notice, uint8_t Variant) const {
    if (!FSoundEnabled || Notice >= ATTACK_NOTIFICATION_COUNT) return "";
    const std::string name =
        ExePath("data\\sfx\\speech." + FLocale + "\\" + NOTICE_WORDS[Notice] + IntToStrPadded(Variant, 2));
    return ExistingSpeechFile(name);
}

void TSoundLibOpenAL::SetListenerPosition(float X, float Y) {
    if (!FSoundEnabled) return;
    FListenerPos[0] = X;
    FListenerPos[1] = Y;
    // The listener hangs 24 above the map plane, so even a sound straight below it is 24 away for
    // OpenAL.
    FListenerPos[2] = 24;
    alListenerfv(AL_POSITION, FListenerPos);
}

void TSoundLibOpenAL::SetEffectsVolume(float Volume) {
    if (!FSoundEnabled) return;
    // Takes effect for sounds started later; the gain of one already playing is not changed.
    FEffectsVolume = Volume;
}

void TSoundLibOpenAL::PlayEffect(TSoundFX SoundID, float Volume) {
    PlaySample(SoundID, "", TVynPointF{0, 0}, false, Volume, false);
}

void TSoundLibOpenAL::PlayEffectAt(TSoundFX SoundID, TVynPointF Loc, float Volume, bool Attenuated) {
    PlaySample(SoundID, "", Loc, Attenuated, Volume, false);
}

void TSoundLibOpenAL::PlayEffectAtTile(TSoundFX SoundID, TVynPoint Loc, float Volume, bool Attenuated) {
    PlaySample(SoundID, "", TVynPointF{float(Loc.X), float(Loc.Y)}, Attenuated, Volume, false);
}

void TSoundLibOpenAL::PlayFileSound(TFileSound Sound, bool FadeMusic, float Volume) {
    if (!FSoundEnabled || Sound >= FILE_SOUND_COUNT) return;
    PlayWaveFile(ExePath("Sounds\\" + FileSoundName(Sound)), TVynPointF{0, 0}, false, Volume, FadeMusic);
}

void TSoundLibOpenAL::PlayFileSoundAt(TFileSound Sound, TVynPoint Loc, bool FadeMusic, float Volume, bool Attenuated) {
    if (!FSoundEnabled || Sound >= FILE_SOUND_COUNT) return;
    PlayWaveFile(ExePath("Sounds\\" + FileSoundName(Sound)), TVynPointF{float(Loc.X), float(Loc.Y)}, Attenuated,
                 Volume, FadeMusic);
}

void TSoundLibOpenAL::PlayWaveFile(const std::string& FileName, TVynPointF Loc, bool Attenuated, float Volume,
                                   bool FadeMusic) {
    // sfx_None together with a file name tells PlaySample to read the file instead of the bank.
    PlaySample(sfx_None, FileName, Loc, Attenuated, Volume, FadeMusic);
}

// Logs a useless bank entry once, since the game may ask for the same effect again and again.
// Numbers beyond the named effects have no flag and are logged every time.
void TSoundLibOpenAL::ReportEntry(TSoundFX SoundID, const std::string& Why) {
    if (SoundID < FEntryReported.size() && FEntryReported[SoundID]) return;
    if (SoundID < FEntryReported.size()) FEntryReported[SoundID] = true;
    LogLine("Sounds.dat seems to be short: " + SoundFXName(SoundID) + " " + Why);
}

// Judges by the estimated duration, not by the OpenAL state. The unsigned difference holds across
// the wrap: a start at 0xFFFFFF00 and a Now of 0x100 give 512 ms. A finished slot gets StartTick
// 0, so a much later tick cannot make it look busy again.
bool TSoundLibOpenAL::SlotBusy(TSoundSource& S, uint32_t Now) const {
    // The difference survives the wrap of the 32-bit tick.
    if (S.StartTick != 0 && Now - S.StartTick < S.Duration) return true;
    S.StartTick = 0;
    return false;
}

uint8_t TSoundLibOpenAL::BusySourceCount() {
    const uint32_t now = GetTimeMs();
    uint8_t n = 0;
    for (TSoundSource& s : FSources) n += SlotBusy(s, now);
    return n;
}

void TSoundLibOpenAL::PlaySample(TSoundFX SoundID, const std::string& FileName, TVynPointF Loc, bool Attenuated,
                                 float Volume, bool FadeMusic) {
    if (!FSoundEnabled) return;
    if (SoundID == sfx_None && FileName.empty()) return;
    try {
        // Flat distance on the map; the listener's height is left out here, although OpenAL
        // includes it in the loudness.
        const float dist = VectorLength(Loc.X - FListenerPos[0], Loc.Y - FListenerPos[1]);
        if (Attenuated) {
            if (dist >= REFUSE_DISTANCE) return;
            if (dist >= CROWDED_DISTANCE && BusySourceCount() >= CROWDED_SOURCES) return;
            if (BusySourceCount() >= ATTENUATED_SOURCES) return;
        }
        TSoundSource* slot = nullptr;
        for (TSoundSource& s : FSources) {
            ALint state = 0;
            // A slot is free as soon as OpenAL no longer plays it, even if its estimated duration
            // has not run out. The estimate serves the crowding limits above, not this choice.
            alGetSourcei(s.Source, AL_SOURCE_STATE, &state);
            if (state != AL_PLAYING) {
                slot = &s;
                break;
            }
        }
        if (!slot) return; // nothing is stopped to make room

        // The samples are read before the slot is touched, so a bad file leaves it as it was.
        TWaveData wave;
        const uint8_t* data = nullptr;
        uint32_t size = 0, rate = 0, duration = 0;
        ALenum format = AL_FORMAT_MONO8;
        if (!FileName.empty()) {
            try {
                wave = LoadWaveFile(FileName);
            } catch (const EGameError& e) {
                LogLine("Error loading sound file: " + e.Message());
                return;
            }
            data = wave.Samples.data();
            size = uint32_t(wave.Samples.size());
            rate = wave.SampleRate;
            format = wave.Format;
            duration = WaveDurationMs(size, rate, format);
        } else {
            // The count is tested first, so the list is never indexed past its end.
            if (SoundID > FEntryCount || !FEntries[SoundID].Loaded) {
                ReportEntry(SoundID, "is missing, it plays nothing");
                return;
            }
            const TSoundsDatEntry& e = FEntries[SoundID];
            // A zero byte rate must be caught here, because the duration below divides by it.
            if (e.Samples.empty() || e.SampleRate() == 0 || e.ByteRate() == 0) {
                ReportEntry(SoundID, "is empty, it plays nothing");
                return;
            }
            data = e.Samples.data();
            size = uint32_t(e.Samples.size());
            rate = e.SampleRate();
            // The bank's estimate is the whole stored file over its byte rate.
            duration = uint32_t(std::min<int64_t>(RoundI64(double(e.RiffSize()) / double(e.ByteRate()) * 1000), UINT32_MAX));
        }

        alGetError(); // the check below is about this sound only
        alSourceStop(slot->Source);
        // OpenAL does not let a buffer be refilled while a source uses it, so the old sound is
        // stopped and detached before the new samples go in.
        alSourcei(slot->Source, AL_BUFFER, 0);
        alBufferData(slot->Buffer, format, data, ALsizei(size), ALsizei(std::min<uint32_t>(rate, INT32_MAX)));
        alSourcei(slot->Source, AL_BUFFER, ALint(slot->Buffer));
        alSourcef(slot->Source, AL_PITCH, 1.0f);
        alSourcef(slot->Source, AL_GAIN, Volume * FEffectsVolume);
        if (Attenuated) {
            const float pos[3] = {Loc.X, Loc.Y, 0};
            alSourcefv(slot->Source, AL_POSITION, pos);
            alSourcei(slot->Source, AL_SOURCE_RELATIVE, AL_FALSE);
        } else {
            const float pos[3] = {0, 0, 0};
            alSourcefv(slot->Source, AL_POSITION, pos);
            // A relative source at the origin sits on the listener, so the sound keeps its full
            // gain wherever the view moves.
            alSourcei(slot->Source, AL_SOURCE_RELATIVE, AL_TRUE);
        }
        // Under the linear clamped model the gain falls from full at distance 4 to zero at 32.
        // With the listener 24 high, a sound directly below gets 1 - 20/28, about 0.29; 16 tiles
        // aside the distance is about 28.8 and the gain about 0.11.
        alSourcef(slot->Source, AL_REFERENCE_DISTANCE, 4.0f);
        alSourcef(slot->Source, AL_MAX_DISTANCE, 32.0f);
        alSourcef(slot->Source, AL_ROLLOFF_FACTOR, 1.0f);
        alSourcei(slot->Source, AL_LOOPING, AL_FALSE);
        alSourcePlay(slot->Source);
        // One check is enough for all the calls above, because OpenAL keeps the first error until
        // it is read.
        const ALenum err = alGetError();
        if (err != AL_NO_ERROR) {
            LogLine("Sound could not be played: " + (FileName.empty() ? SoundFXName(SoundID) : FileName) +
                    ", OpenAL error " + std::to_string(err));
            alSourceStop(slot->Source);
            alSourcei(slot->Source, AL_BUFFER, 0);
            return;
        }

        // Only a sound that really plays fades the music, so a missing sound never leaves it paused.
        if (FadeMusic && FEffectsVolume > 0 && !FMusicFaded) {
            // Called for the first fading sound only; further ones that overlap it find
            // FMusicFaded set.
            if (OnFadeMusic) OnFadeMusic(this);
            FMusicFaded = true;
        }

        if (!FileName.empty()) {
            const size_t cut = FixPath(FileName).find_last_of('/');
            slot->Name = cut == std::string::npos ? FileName : FixPath(FileName).substr(cut + 1);
        } else {
            slot->Name = SoundFXName(SoundID);
        }
        slot->Position = Loc;
        slot->Duration = duration;
        // The slot's record is written after playback has started, so a sound that failed never
        // counts as busy.
        slot->StartTick = GetTimeMs();
        // Also written when false, which clears the mark left by the slot's previous sound.
        slot->FadesMusic = FadeMusic;
    } catch (const std::exception& e) {
        // Sounds come from the game tick: a sound fault must never stop it.
        LogLine(std::string("Sound could not be played: ") + e.what());
    }
}

void TSoundLibOpenAL::PlayWarriorSpeech(TUnitKind Kind, TUnitSpeech Speech) {
    PlayWarriorSpeechAt(Kind, Speech, TVynPointF{0, 0});
}

void TSoundLibOpenAL::PlayWarriorSpeechAt(TUnitKind Kind, TUnitSpeech Speech, TVynPointF Loc) {
    if (!FSoundEnabled || !IsWarriorKind(Kind) || Speech >= UNIT_SPEECH_COUNT) return;
    // Variants are numbered from 0, so the count is the bound for the random number.
    const uint8_t variant = uint8_t(GeneralRandom::Random(WarriorSpeechCount(Kind, Speech)));
    PlaySpeechFile(WarriorSoundFile(Kind, Speech, variant), Loc);
}

void TSoundLibOpenAL::PlaySpeechFile(const std::string& FileName, TVynPointF Loc) {
    if (FileName.empty()) return;
    // Speech at a place is attenuated and louder; at (0, 0) it plays at the listener.
    const bool given = PositionGiven(Loc);
    // The gain of 4 makes up for the loss that the listener's height causes even at close range.
    PlayWaveFile(FileName, Loc, given, given ? 4.0f : 1.0f, false);
}

void TSoundLibOpenAL::PlayCitizenSpeech(TUnitKind Kind, TUnitSpeech Speech) {
    PlayCitizenSpeechAt(Kind, Speech, TVynPointF{0, 0});
}

void TSoundLibOpenAL::PlayCitizenSpeechAt(TUnitKind Kind, TUnitSpeech Speech, TVynPointF Loc) {
    if (!FSoundEnabled || Kind < uk_Serf || Kind > uk_Recruit || Speech >= UNIT_SPEECH_COUNT) return;
    const TCitizenVoice& v = CITIZEN_VOICES[Kind - uk_Serf];
    // The variant is fixed by the table and not checked against the counts; if the file does not
    // exist the name is empty and nothing is played.
    PlaySpeechFile(WarriorSoundFile(v.Voice, Speech, Speech == sp_Death ? v.DeathVariant : v.Variant), Loc);
}

void TSoundLibOpenAL::PlayAttackNotice(TAttackNotification Notice) {
    if (!FSoundEnabled || Notice >= ATTACK_NOTIFICATION_COUNT) return;
    const std::string file = NoticeSoundFile(Notice, uint8_t(GeneralRandom::Random(FNoticeCounts[Notice])));
    if (!file.empty()) PlayWaveFile(file, TVynPointF{0, 0}, false, 1.0f, false);
}

// Clears the faded state without calling OnUnfadeMusic, so a following UnfadeMusicWhenDone returns
// at once and bringing the music back is left to the caller.
void TSoundLibOpenAL::StopFadingSounds() {
    if (!FSoundEnabled) return;
    FMusicFaded = false;
    for (TSoundSource& s : FSources)
        if (s.FadesMusic) alSourceStop(s.Source);
}

// Meant to be called repeatedly: it returns while any fading sound is within its estimated
// duration, and calls OnUnfadeMusic once when the last has run out. Marks of finished sounds are
// dropped on the way.
void TSoundLibOpenAL::UnfadeMusicWhenDone() {
    if (!FMusicFaded) return;
    const uint32_t now = GetTimeMs();
    bool seen = false;
    for (TSoundSource& s : FSources) {
        if (!s.FadesMusic) continue;
        seen = true;
        if (s.StartTick != 0 && now - s.StartTick < s.Duration) return;
        s.FadesMusic = false;
    }
    // Reset before the callback, so a fading sound started from inside it would fade the music
    // anew.
    FMusicFaded = false;
    if (seen && OnUnfadeMusic) OnUnfadeMusic(this);
}

// Draws the sounds that are busy by the estimate, each at the place it was given. Sounds played
// without a place therefore show up at (0, 0).
void TSoundLibOpenAL::PaintSources(TSoundDebugPainter& Painter) {
    if (!FSoundEnabled) return;
    Painter.DrawTerrainCircle(WHITE, WHITE, FListenerPos[0], FListenerPos[1], 32);
    const uint32_t now = GetTimeMs();
    for (TSoundSource& s : FSources) {
        if (!SlotBusy(s, now)) continue;
        Painter.DrawTerrainCircle(WHITE, WHITE, s.Position.X, s.Position.Y, 5);
        Painter.DrawTileText(Round(s.Position.X), Round(s.Position.Y), s.Name, WHITE);
    }
}

// Writes header, samples and trailer one after another, which gives back each stored file byte for
// byte. Entry 100 becomes "sound_100_sfx_100.wav". Entries without samples are skipped, and the
// first failed write ends the export with a log line.
void TSoundLibOpenAL::ExportSoundsDat() {
    if (!FSoundEnabled) return;
    const std::string folder = ExePath("Export\\SoundsDat\\");
    try {
        ForceDirectories(folder);
        for (int32_t i = 1; i <= FEntryCount; i++) {
            const TSoundsDatEntry& e = FEntries[size_t(i)];
            if (e.Samples.empty()) continue;
            TVynMemoryStream s;
            s.Write(e.Header, WAV_HEADER_SIZE);
            s.Write(e.Samples.data(), e.Samples.size());
            s.Write(e.Trailer.data(), e.Trailer.size());
            s.SaveToFile(folder + "sound_" + IntToStrPadded(i, 3) + "_" + SoundFXName(TSoundFX(i)) + ".wav");
        }
    } catch (const std::exception& e) {
        LogLine(std::string("Sounds could not be exported: ") + e.what());
    }
}
