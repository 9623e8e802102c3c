/*
 * Checks the OpenAL sound library: its sixteen slots, the bank of effects in sounds.dat, loose
 * wave files, speech with its count.dat, and the fading of music. The fixture writes a small bank
 * and opens a loopback device before a test makes its own library. A sound counts as busy until
 * its estimated duration has run out on the fake clock, while OpenAL's own state changes as
 * samples are rendered or a sound is stopped; tests move one or the other to tell them apart.
 * Broken or missing sounds are expected to be skipped, not to stop the program.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "AudioTestSupport.h"
#include "DataGen_Sounds.h"
#include "TestSupport.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Log.h"
#include "Vyn_Music.h"
#include "Vyn_Paths.h"
#include "Vyn_Sound.h"
#include "Vyn_Stream.h"
#include "Vyn_Utils.h"
#include "Vyn_WaveFile.h"

namespace {
// Message boxes shown during a test; SetUp sets it back to 0. Tests check it to see that a sound
// problem did not put up a box.
int gBoxes = 0;
void CountBox(const std::string&, const std::string&) {
    gBoxes++;
}

// Builds an 8-bit mono wave of a 44-byte header, Samples bytes and the optional trailer. The
// samples run between 128 and 177 and differ from one byte to the next, so a shifted read shows
// up.
std::vector<uint8_t> Wave8(int Samples, uint32_t Rate = 8000, const std::vector<uint8_t>& Trailer = {}) {
    std::vector<uint8_t> s(static_cast<size_t>(Samples));
    for (int i = 0; i < Samples; i++) s[size_t(i)] = uint8_t(128 + (i * 37) % 50);
    return WaveFileBytes(s, Rate, 1, 8, Trailer);
}

// A bank of 33 entries of about a second each, an empty sfx_CantPlace (30) and a trailer on 31.
// sfx_Click's estimate is exactly 1004.5 ms, which rounds to 1004.
TGenSoundsDat TestBank() {
    TGenSoundsDat d;
    d.Head = 7;
    // Files counts from 0 and the bank from 1, so Files[8] below is entry 9. Entry i holds 8000 +
    // i samples, which gives most entries a length of their own and shows a mix-up.
    for (int i = 1; i <= 33; i++) d.Files.push_back(Wave8(8000 + i));
    d.Files[8] = Wave8(8000);
    d.Files[29].clear();
    d.Files[30] = Wave8(100, 8000, {'L', 'I', 'S', 'T', 2, 0, 0, 0, 'x', 'y'});
    return d;
}

// Sets up the log, the box counter and the bank before the test body, so a library made there
// finds them. Libraries are locals of the test body and are gone before TearDown frees the log
// they write to.
struct TSoundLibTest : testing::Test {
    TTempExeDir Exe;
    TFakeClock Clock{1000};
    TLoopbackAudio Audio;
    TVynLog* OldLog = gLog;

    void SetUp() override {
        gLog = new TVynLog(Exe.File("Logs/test.log"));
        gBoxes = 0;
        SetMessageBoxHandler(CountBox);
        WriteFileBytes(Exe.File("data/sfx/sounds.dat"), SoundsDatBytes(TestBank()));
    }
    void TearDown() override {
        SetMessageBoxHandler(nullptr);
        FreeAndClear(gLog);
        gLog = OldLog;
    }
    std::string LogText() const { return ReadFileText(Exe.File("Logs/test.log")); }
    static int Count(const std::string& Text, const std::string& What) {
        int n = 0;
        for (size_t p = Text.find(What); p != std::string::npos; p = Text.find(What, p + 1)) n++;
        return n;
    }
    // Asks OpenAL itself, so it tells whether a source still plays even when the library's
    // estimate says it is over.
    static ALint State(const TSoundLibOpenAL& S, int Slot) {
        ALint st = 0;
        alGetSourcei(S.Source(Slot).Source, AL_SOURCE_STATE, &st);
        return st;
    }
    static float Gain(const TSoundLibOpenAL& S, int Slot) {
        float g = 0;
        alGetSourcef(S.Source(Slot).Source, AL_GAIN, &g);
        return g;
    }
};
} // namespace

TEST_F(TSoundLibTest, SetsUpOnTheDeviceAndReadsTheBank) {
    TSoundLibOpenAL s("eng", 0.5f, true);
    ASSERT_TRUE(s.SoundEnabled());
    EXPECT_EQ(s.EntryCount(), 33);
    EXPECT_EQ(s.Entry(8).Samples.size(), 8008u);
    EXPECT_EQ(gBoxes, 0);
    const std::string log = LogText();
    for (const char* line : {"Pre-LoadSFX init ... done", "ALC_MONO_SOURCES ", "ALC_STEREO_SOURCES ", "OpenAL init done",
                             "Load Sounds.dat ... done", "Warrior sounds scanned ... done"})
        EXPECT_EQ(Count(log, line), 1) << line;
}

TEST_F(TSoundLibTest, RefusesFarAndCrowdedSounds) {
    struct TCase {
        int Busy;
        float Distance;
        bool Attenuated;
        bool Plays;
    };
    // The limits the cases pin down: an attenuated sound is refused from distance 24 on, from 16
    // on once 8 sounds are busy, and even at 5 once 12 are busy. Each limit is tried on both
    // sides, such as 23.99 and 24. Without attenuation neither distance nor crowding counts while
    // a slot is free.
    const TCase cases[] = {{0, 23.99f, true, true}, {0, 24, true, false},   {7, 16, true, true},
                           {8, 16, true, false},    {8, 15.99f, true, true}, {11, 5, true, true},
                           {12, 5, true, false},    {12, 40, false, true},  {15, 100, false, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Busy << " busy, distance " << c.Distance);
        TSoundLibOpenAL s("eng", 1, true);
        s.SetListenerPosition(10, 10);
        // PlayEffect has no place, so these fillers are not refused for crowding.
        for (int i = 0; i < c.Busy; i++) s.PlayEffect(sfx_Click, 1);
        ASSERT_EQ(s.BusySourceCount(), c.Busy);
        s.PlayEffectAt(sfx_Dig, TVynPointF{10 + c.Distance, 10}, 1, c.Attenuated);
        EXPECT_EQ(s.BusySourceCount(), c.Busy + (c.Plays ? 1 : 0));
        // Slots are filled in order, so a sound that plays lands right after the busy ones; a
        // refused one leaves that slot's name empty.
        EXPECT_EQ(s.Source(c.Busy + 1).Name, c.Plays ? "sfx_Dig" : "");
    }
}

TEST_F(TSoundLibTest, SixteenPlayingSoundsAreNeverInterrupted) {
    TSoundLibOpenAL s("eng", 1, true);
    for (int i = 0; i < MAX_SOUND_SOURCES; i++) s.PlayEffect(TSoundFX(sfx_CornCut + i), 1);
    Clock.Advance(5000); // the estimates have run out, OpenAL still plays all of them
    // The busy count goes by the estimates, but a slot for a new sound is taken by OpenAL's own
    // state. The clock says the slots are free, yet the next sound finds none and is dropped
    // rather than cutting one off.
    EXPECT_EQ(s.BusySourceCount(), 0);
    s.PlayEffect(sfx_MessageOpen, 1);
    for (int i = 1; i <= MAX_SOUND_SOURCES; i++) {
        EXPECT_EQ(s.Source(i).Name, SoundFXName(TSoundFX(sfx_CornCut + i - 1)));
        EXPECT_EQ(State(s, i), AL_PLAYING);
    }
    // Once a source has played to its end, its slot is taken again.
    Audio.Render(LOOPBACK_RATE * 2);
    s.PlayEffect(sfx_MessageOpen, 1);
    EXPECT_EQ(s.Source(1).Name, "sfx_MessageOpen");
    EXPECT_EQ(State(s, 1), AL_PLAYING);
}

TEST_F(TSoundLibTest, SoundsPlayWithTheirGainPlaceAndEstimate) {
    TSoundLibOpenAL s("eng", 0.5f, true);
    s.PlayEffectAtTile(sfx_Click, TVynPoint{3, 4}, 0.6f, true);
    // 0.5 effects volume times 0.6 for this sound.
    EXPECT_FLOAT_EQ(Gain(s, 1), 0.3f);
    ALint rel = -1;
    // AL_SOURCE_RELATIVE false means the position is a place in the world; true, as for sfx_Dig
    // below, puts the sound at the listener.
    alGetSourcei(s.Source(1).Source, AL_SOURCE_RELATIVE, &rel);
    EXPECT_EQ(rel, AL_FALSE);
    EXPECT_FLOAT_EQ(s.Source(1).Position.X, 3);
    EXPECT_EQ(s.Source(1).Duration, 1004u); // RIFF 8036 over 8000 bytes a second
    EXPECT_EQ(s.Source(1).StartTick, 1000u);
    s.SetEffectsVolume(1); // playing sounds keep their gain
    EXPECT_FLOAT_EQ(Gain(s, 1), 0.3f);
    s.PlayEffect(sfx_Dig, 1);
    alGetSourcei(s.Source(2).Source, AL_SOURCE_RELATIVE, &rel);
    EXPECT_EQ(rel, AL_TRUE);
    EXPECT_FLOAT_EQ(Gain(s, 2), 1.0f);
    // The click began at 1000 and lasts 1004, so at 2003 it still counts and at 2004 it is over.
    // The slightly longer sfx_Dig goes on.
    Clock.Advance(1003);
    EXPECT_EQ(s.BusySourceCount(), 2);
    Clock.Advance(1);
    EXPECT_EQ(s.BusySourceCount(), 1);
    EXPECT_EQ(s.Source(1).StartTick, 0u);
}

TEST(WaveFile, DurationsPerFormatRoundHalvesToEven) {
    struct TCase {
        uint32_t Size, Rate;
        ALenum Format;
        uint32_t Ms;
    };
    // Size over bytes per second, in ms, with halves going to the even number: 3 bytes at 2000 a
    // second are 1.5 ms and give 2, 5 bytes are 2.5 ms and also give 2. The rate counts frames, so
    // 16-bit mono at 16 has 32 bytes a second and 3 bytes give 93.75, hence 94. Rate 0 must give 0
    // instead of a division by it.
    const TCase cases[] = {{1, 2000, AL_FORMAT_MONO8, 0},     {3, 2000, AL_FORMAT_MONO8, 2},
                           {5, 2000, AL_FORMAT_MONO8, 2},     {1, 16, AL_FORMAT_MONO8, 62},
                           {3, 16, AL_FORMAT_MONO16, 94},     {5, 16, AL_FORMAT_STEREO8, 156},
                           {5, 16, AL_FORMAT_STEREO16, 78},   {44100, 44100, AL_FORMAT_STEREO16, 250},
                           {100, 0, AL_FORMAT_MONO8, 0}};
    for (const TCase& c : cases) EXPECT_EQ(WaveDurationMs(c.Size, c.Rate, c.Format), c.Ms) << c.Size << "/" << c.Rate;
}

TEST_F(TSoundLibTest, FileSoundsPlayInEveryFormatAndBadFilesAreSkipped) {
    TSoundLibOpenAL s("eng", 1, true);
    struct TFormat {
        uint16_t Channels, Bits;
        uint32_t Ms;
    };
    // 1000 bytes at 2000 frames a second: 500 ms of bytes, then per frame size.
    for (const TFormat& f : {TFormat{1, 8, 500}, TFormat{1, 16, 250}, TFormat{2, 8, 250}, TFormat{2, 16, 125}}) {
        WriteFileBytes(Exe.File("f.wav"), WaveFileBytes(std::vector<uint8_t>(1000, 128), 2000, f.Channels, f.Bits));
        // Ends the estimate of the sound before. Nothing is rendered, though, so OpenAL still
        // holds its slot and the next sound takes another, which is found below by its start tick.
        Clock.Advance(10000);
        s.PlayWaveFile(Exe.File("f.wav"), TVynPointF{0, 0}, false, 1, false);
        EXPECT_EQ(s.BusySourceCount(), 1);
        int slot = 0;
        for (int i = 1; i <= MAX_SOUND_SOURCES; i++)
            if (s.Source(i).StartTick == Clock.Now) slot = i;
        ASSERT_NE(slot, 0);
        // The estimate for a loose file goes by its data bytes alone. The bank's effects count the
        // RIFF size, with 36 bytes of header in it, which would give 518 instead of 500 for the
        // first format.
        EXPECT_EQ(s.Source(slot).Duration, f.Ms);
        EXPECT_EQ(s.Source(slot).Name, "f.wav");
    }

    const std::vector<uint8_t> good = WaveFileBytes(std::vector<uint8_t>(400, 128), 8000, 1, 8);
    // Overwrites four bytes of the good file at a header offset. Where the fields have only two
    // bytes the value holds two of them: at 20 the format code and the channels, at 32 the block
    // size and the bits.
    auto patched = [&](size_t At, uint32_t V) {
        std::vector<uint8_t> b = good;
        std::memcpy(b.data() + At, &V, 4);
        return b;
    };
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        std::vector<uint8_t>(good.begin(), good.begin() + 30), // cut in the header
        std::vector<uint8_t>(good.begin(), good.end() - 10),   // cut in the samples
        patched(0, 0x58464952),                                 // "RIFX"
        patched(4, 100000),                                     // RIFF size beyond the file
        patched(40, 100000),                                    // data size beyond the file
        patched(20, 2 | (1 << 16)),                             // not PCM
        patched(34 - 2, (24u << 16) | 3),                       // 24-bit samples
        patched(24, 0),                                         // rate 0
        patched(36, 0x61746164 + 1),                            // no data chunk
    };
    Clock.Advance(10000);
    const int before = Count(LogText(), "Error loading sound file: ");
    for (size_t i = 0; i < bad.size(); i++) {
        WriteFileBytes(Exe.File("bad.wav"), bad[i]);
        EXPECT_NO_THROW(s.PlayWaveFile(Exe.File("bad.wav"), TVynPointF{1, 1}, true, 1, true)) << i;
        EXPECT_EQ(s.BusySourceCount(), 0) << i;
    }
    EXPECT_NO_THROW(s.PlayWaveFile(Exe.File("missing.wav"), TVynPointF{0, 0}, false, 1, true));
    for (size_t n = 0; n < good.size(); n++) // every cut copy fails cleanly
        EXPECT_THROW(ReadWaveBytes(good.data(), n), EStreamError) << n;
    EXPECT_EQ(Count(LogText(), "Error loading sound file: "), before + int(bad.size()) + 1);
    // The bad files above were asked to fade the music, but a sound that does not play must not
    // mark it as faded.
    EXPECT_FALSE(s.MusicFaded());
}

TEST_F(TSoundLibTest, MissingAndEmptyEntriesPlayNothingAndAreLoggedOnce) {
    TSoundLibOpenAL s("eng", 1, true);
    for (int i = 0; i < 3; i++) {
        EXPECT_NO_THROW(s.PlayEffect(sfx_Melee34, 1));    // beyond the 33 entries
        EXPECT_NO_THROW(s.PlayEffect(sfx_CantPlace, 1));  // stored empty
        EXPECT_NO_THROW(s.PlayEffect(sfx_None, 1));
    }
    EXPECT_EQ(s.BusySourceCount(), 0);
    const std::string log = LogText();
    EXPECT_EQ(Count(log, "sfx_Melee34"), 1);
    EXPECT_EQ(Count(log, "sfx_CantPlace"), 1);

    // No bank at all: every effect is missing, and that is no reason to stop.
    std::filesystem::remove(Exe.File("data/sfx/sounds.dat"));
    TSoundLibOpenAL none("eng", 1, true);
    EXPECT_EQ(none.EntryCount(), 0);
    EXPECT_NO_THROW(none.PlayEffect(sfx_Click, 1));
    EXPECT_EQ(none.BusySourceCount(), 0);
}

TEST(SoundsDat, ReadsExactSamplesAndTrailers) {
    TGenSoundsDat d = TestBank();
    TVynMemoryStream s;
    const std::vector<uint8_t> bytes = SoundsDatBytes(d);
    s.LoadFromBytes(bytes.data(), bytes.size());
    std::vector<TSoundsDatEntry> e;
    std::vector<int> broken;
    ReadSoundsDat(s, e, broken);
    // Element 0 is a placeholder that keeps entry numbers and indexes the same: 33 entries give 34
    // elements.
    ASSERT_EQ(e.size(), 34u);
    EXPECT_TRUE(broken.empty());
    EXPECT_FALSE(e[0].Loaded);
    for (int i = 1; i <= 33; i++) {
        const std::vector<uint8_t>& f = d.Files[size_t(i - 1)];
        // An entry stored empty still counts as loaded; it just has no samples.
        EXPECT_TRUE(e[size_t(i)].Loaded);
        if (f.empty()) {
            EXPECT_TRUE(e[size_t(i)].Samples.empty());
            continue;
        }
        EXPECT_EQ(std::vector<uint8_t>(e[size_t(i)].Header, e[size_t(i)].Header + 44),
                  std::vector<uint8_t>(f.begin(), f.begin() + 44));
        // The samples end where the data size says, so a trailer like the one on entry 31 does not
        // slip in.
        EXPECT_EQ(e[size_t(i)].Samples, std::vector<uint8_t>(f.begin() + 44, f.begin() + 44 + e[size_t(i)].DataSize()));
        EXPECT_EQ(e[size_t(i)].Samples.size(), i == 9 ? 8000u : i == 31 ? 100u : 8000u + uint32_t(i));
        EXPECT_EQ(e[size_t(i)].SampleRate(), 8000u);
    }
    EXPECT_EQ(e[31].Trailer, (std::vector<uint8_t>{'L', 'I', 'S', 'T', 2, 0, 0, 0, 'x', 'y'}));
    EXPECT_TRUE(e[1].Trailer.empty());
}

TEST(SoundsDat, BrokenBanksReadNothingOutOfBounds) {
    TGenSoundsDat d;
    d.Files = {Wave8(50), Wave8(60), Wave8(70)};
    const std::vector<uint8_t> good = SoundsDatBytes(d);
    auto read = [](const std::vector<uint8_t>& B, std::vector<TSoundsDatEntry>& E, std::vector<int>& Broken) {
        TVynMemoryStream s;
        s.LoadFromBytes(B.data(), B.size());
        ReadSoundsDat(s, E, Broken);
    };
    std::vector<TSoundsDatEntry> e;
    std::vector<int> broken;

    // Every cut copy fails cleanly and keeps nothing.
    for (size_t n = 0; n < good.size(); n++) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        EXPECT_THROW(read(cut, e, broken), EStreamError) << n;
        EXPECT_TRUE(e.empty());
    }
    // 201 entries are more than the bank may hold, even when the bytes are there.
    TGenSoundsDat many;
    many.Files.assign(201, {});
    EXPECT_THROW(read(SoundsDatBytes(many), e, broken), EStreamError);
    many.Files.resize(200);
    EXPECT_NO_THROW(read(SoundsDatBytes(many), e, broken));
    EXPECT_EQ(e.size(), 201u);

    // A size below its header, a data size beyond its stored size and a negative size.
    auto setSize = [&](int Entry, int32_t V) {
        std::vector<uint8_t> b = good;
        // The size table begins after the first 4 bytes, with 4 bytes for each entry: entry 2 is
        // at offset 8.
        std::memcpy(b.data() + 4 + 4 * (Entry - 1), &V, 4);
        return b;
    };
    std::vector<uint8_t> b = setSize(1, 20);
    // The stored size places the entry that follows, so the first wave is cut to 20 bytes to match
    // it. The wave starts at 26, 4 bytes after the 22-byte head. Entry 1 is then too short for a
    // 44-byte header, but entries 2 and 3 still read.
    b.erase(b.begin() + 26 + 20, b.begin() + 26 + long(d.Files[0].size())); // the head is 4 + 6 x 3 bytes
    read(b, e, broken);
    EXPECT_EQ(broken, std::vector<int>{1});
    EXPECT_TRUE(e[1].Samples.empty());
    EXPECT_EQ(e[2].Samples.size(), 60u);
    EXPECT_EQ(e[3].Samples.size(), 70u);

    b = good;
    const uint32_t huge = 1000;
    // Offset 40 of a wave is its data size: 1000 is claimed where 50 bytes are stored. The size in
    // the table is untouched, so the reader still finds entry 2.
    std::memcpy(b.data() + 26 + 40, &huge, 4);
    read(b, e, broken);
    // The vectors are used again from the read before; one number here, not two, shows that a read
    // starts the list afresh.
    EXPECT_EQ(broken, std::vector<int>{1});
    EXPECT_TRUE(e[1].Samples.empty());
    EXPECT_EQ(e[2].Samples.size(), 60u);

    EXPECT_THROW(read(setSize(2, -5), e, broken), EStreamError);
}

TEST_F(TSoundLibTest, ExportWritesTheStoredWavesByteForByte) {
    TSoundLibOpenAL s("eng", 1, true);
    s.ExportSoundsDat();
    const TGenSoundsDat d = TestBank();
    int files = 0;
    for (const auto& f : std::filesystem::directory_iterator(Exe.File("Export/SoundsDat"))) files += f.is_regular_file();
    EXPECT_EQ(files, 32);
    EXPECT_EQ(ReadFileBytes(Exe.File("Export/SoundsDat/sound_009_sfx_Click.wav")), d.Files[8]);
    // Entry 31 has the trailer, so this also shows that the trailer is written back.
    EXPECT_EQ(ReadFileBytes(Exe.File("Export/SoundsDat/sound_031_sfx_MessageOpen.wav")), d.Files[30]);
    EXPECT_FALSE(FileExists(Exe.File("Export/SoundsDat/sound_030_sfx_CantPlace.wav")));
}

TEST_F(TSoundLibTest, BrokenBankIsLoggedAndNothingPlays) {
    TGenSoundsDat many;
    many.Files.assign(201, Wave8(10));
    WriteFileBytes(Exe.File("data/sfx/sounds.dat"), SoundsDatBytes(many));
    TSoundLibOpenAL s("eng", 1, true);
    EXPECT_TRUE(s.SoundEnabled());
    EXPECT_EQ(s.EntryCount(), 0);
    EXPECT_EQ(Count(LogText(), "Sounds.dat could not be read"), 1);
    EXPECT_NO_THROW(s.PlayEffect(sfx_Click, 1));
    EXPECT_EQ(s.BusySourceCount(), 0);
}

namespace {
struct TFadeCounter {
    int Fades = 0, Unfades = 0;
    // The handlers point to this counter, so it must not move while they are in use.
    void Bind(TSoundLibOpenAL& S) {
        S.OnFadeMusic = [this](TSoundLib*) { Fades++; };
        S.OnUnfadeMusic = [this](TSoundLib*) { Unfades++; };
    }
};
} // namespace

TEST_F(TSoundLibTest, MusicFadesOnlyForSoundsThatPlayAndComesBackAfterTheLast) {
    TSoundLibOpenAL s("eng", 1, true);
    TFadeCounter c;
    c.Bind(s);
    // No victory sound on disk, then a broken one: the music is never asked to fade.
    s.PlayFileSound(fs_Victory, true, 1);
    WriteFileText(Exe.File("Sounds/Misc/Victory.wav"), "RIFF");
    s.PlayFileSound(fs_Victory, true, 1);
    EXPECT_EQ(c.Fades, 0);
    EXPECT_FALSE(s.MusicFaded());
    s.UnfadeMusicWhenDone();
    EXPECT_EQ(c.Unfades, 0);

    // 500 ms and 1000 ms sounds overlapping: one fade, one unfade after the longer one.
    WriteFileBytes(Exe.File("Sounds/Misc/Victory.wav"), Wave8(4000));
    WriteFileBytes(Exe.File("Sounds/Misc/Defeat.wav"), Wave8(8000));
    s.PlayFileSound(fs_Victory, true, 1);
    Clock.Advance(200);
    s.PlayFileSound(fs_Defeat, true, 1);
    s.PlayFileSound(fs_Beacon, false, 1); // missing, not fading anyway
    EXPECT_EQ(c.Fades, 1);
    // Defeat began at 200 and lasts 1000, so it ends at 1200 counted from the start of Victory:
    // 1199 is too soon, 1200 is right. Victory's own end at 500 is not enough.
    Clock.Advance(999);
    s.UnfadeMusicWhenDone();
    EXPECT_EQ(c.Unfades, 0);
    Clock.Advance(1);
    s.UnfadeMusicWhenDone();
    s.UnfadeMusicWhenDone();
    EXPECT_EQ(c.Unfades, 1);
    EXPECT_FALSE(s.MusicFaded());

    // Stopping the fading sounds gives the music back at once and silences them.
    s.PlayFileSound(fs_Defeat, true, 1);
    EXPECT_EQ(c.Fades, 2);
    int slot = 0;
    for (int i = 1; i <= MAX_SOUND_SOURCES; i++)
        if (s.Source(i).FadesMusic) slot = i;
    ASSERT_NE(slot, 0);
    EXPECT_EQ(State(s, slot), AL_PLAYING);
    s.StopFadingSounds();
    EXPECT_FALSE(s.MusicFaded());
    EXPECT_EQ(State(s, slot), AL_STOPPED);

    // With the effects silent nothing fades.
    s.SetEffectsVolume(0);
    s.PlayFileSound(fs_Defeat, true, 1);
    EXPECT_EQ(c.Fades, 2);
}

namespace {
void SpeechFile(const TTempExeDir& Exe, const std::string& Rel) {
    WriteFileBytes(Exe.File("data/sfx/speech.eng/" + Rel), Wave8(800));
}
} // namespace

TEST_F(TSoundLibTest, SpeechCountsAreScannedOnceAndCachedInCountDat) {
    // Variant 0 of the militia's select exists both as .wav and .snd and counts once: variants 0,
    // 1 and 2 make 3. The rogue and the swordman have no folder, so both use a backup; the
    // swordman's has no files here either.
    for (const char* f : {"militia/select0.wav", "militia/select0.snd", "militia/select1.wav", "militia/select2.snd",
                          "militia/death0.wav", "militia/death1.wav", "lanceman/select0.wav", "bowman/halt0.snd",
                          "citiz00.wav", "citiz01.wav", "units00.snd"})
        SpeechFile(Exe, f);
    const std::string countDat = Exe.File("data/sfx/speech.eng/count.dat");
    {
        TSoundLibOpenAL s("eng", 1, true);
        EXPECT_EQ(s.WarriorSpeechCount(uk_Militia, sp_Select), 3);
        EXPECT_EQ(s.WarriorSpeechCount(uk_Militia, sp_Death), 2);
        EXPECT_EQ(s.WarriorSpeechCount(uk_Militia, sp_Eat), 0);
        EXPECT_EQ(s.WarriorSpeechCount(uk_Bowman, sp_Halt), 1);
        EXPECT_EQ(s.WarriorSpeechCount(uk_Rogue, sp_Select), 1); // through the lanceman's folder
        EXPECT_FALSE(s.WarriorUsesBackup(uk_Militia));
        EXPECT_TRUE(s.WarriorUsesBackup(uk_Rogue));
        EXPECT_TRUE(s.WarriorUsesBackup(uk_Swordman));
        EXPECT_EQ(s.NoticeCount(an_Citizens), 2);
        EXPECT_EQ(s.NoticeCount(an_Town), 0);
        EXPECT_EQ(s.NoticeCount(an_Troops), 1);

        const std::string root = ExeDir + "data/sfx/speech.eng/";
        EXPECT_EQ(s.WarriorSoundFile(uk_Militia, sp_Select, 0), root + "militia/select0.wav"); // .wav wins
        EXPECT_EQ(s.WarriorSoundFile(uk_Militia, sp_Select, 2), root + "militia/select2.snd");
        EXPECT_EQ(s.WarriorSoundFile(uk_Rogue, sp_Select, 0), root + "lanceman/select0.wav");
        EXPECT_EQ(s.WarriorSoundFile(uk_Swordman, sp_Select, 0), "");
        EXPECT_EQ(s.WarriorSoundFile(uk_Serf, sp_Select, 0), "");
        EXPECT_EQ(s.NoticeSoundFile(an_Troops, 0), root + "units00.snd");
        EXPECT_EQ(s.NoticeSoundFile(an_Citizens, 100), "");
    }
    std::vector<uint8_t> dat = ReadFileBytes(countDat);
    // 214 = 15 + 182 + 14 + 3: the version text with its two-byte length of 13, 14 warrior kinds
    // by 13 speeches, a backup flag for each kind, and the three notice counts.
    ASSERT_EQ(dat.size(), 214u);
    EXPECT_EQ(std::string(dat.begin(), dat.begin() + 15), std::string("\x0D\x00", 2) + "Brenlow r4001");
    EXPECT_EQ(dat[15 + 0 * 13 + sp_Select], 3);
    EXPECT_EQ(dat[15 + 182 + (uk_Rogue - uk_Militia)], 1);
    EXPECT_EQ(dat[15 + 182 + 14 + an_Citizens], 2);

    // The next start reads the file instead of probing: a count of 0 still tries variant 0.
    dat[15 + sp_Select] = 0;
    WriteFileBytes(countDat, dat);
    {
        TSoundLibOpenAL s("eng", 1, true);
        EXPECT_EQ(s.WarriorSpeechCount(uk_Militia, sp_Select), 0);
        s.PlayWarriorSpeech(uk_Militia, sp_Select);
        EXPECT_EQ(s.Source(1).Name, "select0.wav");
    }
    EXPECT_EQ(ReadFileBytes(countDat), dat);

    // Another version is probed again and rewritten.
    TVynMemoryStream other;
    // The same length as the real version text, so only its content can tell them apart. The body
    // behind it still holds the doctored 0, which shows that the 3 comes from a new probe.
    other.WriteString("Brenlow r3999");
    other.Write(dat.data() + 15, 199);
    other.SaveToFile(countDat);
    {
        TSoundLibOpenAL s("eng", 1, true);
        EXPECT_EQ(s.WarriorSpeechCount(uk_Militia, sp_Select), 3);
    }
    dat[15 + sp_Select] = 3;
    EXPECT_EQ(ReadFileBytes(countDat), dat);

    // A count file that cannot be written is logged and the counts serve this run.
    std::filesystem::remove(countDat);
    // A folder in the file's place makes the write fail; the old file has to go first to free the
    // name.
    std::filesystem::create_directory(countDat);
    {
        TSoundLibOpenAL s("eng", 1, true);
        EXPECT_EQ(s.WarriorSpeechCount(uk_Militia, sp_Select), 3);
    }
    EXPECT_EQ(Count(LogText(), "Speech counts could not be saved"), 1);
}

TEST_F(TSoundLibTest, CountDatSavesLoadsAndSavesTheSameBytesAndRefusesCutCopies) {
    for (const char* f : {"militia/select0.wav", "militia/select1.wav", "citiz00.wav"}) SpeechFile(Exe, f);
    TSoundLibOpenAL s("eng", 1, true);
    const std::vector<uint8_t> saved = ReadFileBytes(Exe.File("data/sfx/speech.eng/count.dat"));
    ASSERT_EQ(saved.size(), 214u);
    ASSERT_TRUE(s.ReadCountDat(Exe.File("data/sfx/speech.eng/count.dat")));
    s.WriteCountDat(Exe.File("again.dat"));
    EXPECT_EQ(ReadFileBytes(Exe.File("again.dat")), saved);
    for (size_t n = 0; n < saved.size(); n++) {
        WriteFileBytes(Exe.File("cut.dat"), std::vector<uint8_t>(saved.begin(), saved.begin() + long(n)));
        EXPECT_FALSE(s.ReadCountDat(Exe.File("cut.dat"))) << n;
    }
    EXPECT_EQ(s.WarriorSpeechCount(uk_Militia, sp_Select), 2); // a refused copy changes nothing
}

TEST_F(TSoundLibTest, SpeechPlaysAtTheListenerOrLouderAtItsPlace) {
    for (const char* f : {"militia/death1.wav", "axeman/select0.wav", "citiz00.wav"}) SpeechFile(Exe, f);
    TSoundLibOpenAL s("eng", 0.5f, true);
    s.PlayCitizenSpeechAt(uk_Serf, sp_Death, TVynPointF{0, 0}); // the militia's voice, death variant 1
    EXPECT_EQ(s.Source(1).Name, "death1.wav");
    // The citizen's speech is played at the listener though a place is given, and at the plain
    // effects volume of 0.5.
    EXPECT_FLOAT_EQ(Gain(s, 1), 0.5f);
    ALint rel = 0;
    alGetSourcei(s.Source(1).Source, AL_SOURCE_RELATIVE, &rel);
    EXPECT_EQ(rel, AL_TRUE);

    s.PlayWarriorSpeechAt(uk_Axeman, sp_Select, TVynPointF{2, 3});
    EXPECT_EQ(s.Source(2).Name, "select0.wav");
    // Warrior speech at a place is four times as loud: 0.5 x 4 = 2.
    EXPECT_FLOAT_EQ(Gain(s, 2), 2.0f);
    alGetSourcei(s.Source(2).Source, AL_SOURCE_RELATIVE, &rel);
    EXPECT_EQ(rel, AL_FALSE);

    s.PlayAttackNotice(an_Citizens);
    EXPECT_EQ(s.Source(3).Name, "citiz00.wav");
    // Kinds out of their ranges, and missing variants, play nothing.
    s.PlayCitizenSpeechAt(uk_Militia, sp_Death, TVynPointF{0, 0});
    s.PlayWarriorSpeechAt(uk_Serf, sp_Select, TVynPointF{0, 0});
    s.PlayCitizenSpeechAt(uk_Farmer, sp_Death, TVynPointF{0, 0});
    s.PlayAttackNotice(an_Town);
    EXPECT_EQ(s.BusySourceCount(), 3);
}

TEST_F(TSoundLibTest, LocaleFallsBackToEnglishAndNeverLeavesTheDataFolder) {
    SpeechFile(Exe, "militia/select0.wav");
    // Makes the deu folder exist; fra has none and so falls back. The third name below holds a
    // path and falls back too, even though the folder it names exists.
    WriteFileBytes(Exe.File("data/sfx/speech.deu/militia/select0.wav"), Wave8(10));
    EXPECT_EQ(TSoundLibOpenAL("deu", 1, true).Locale(), "deu");
    EXPECT_EQ(TSoundLibOpenAL("fra", 1, true).Locale(), "eng");
    EXPECT_EQ(TSoundLibOpenAL("../data/sfx/speech.deu", 1, true).Locale(), "eng");
}

namespace {
struct TRecordingPainter : TSoundDebugPainter {
    std::vector<std::string> Calls;
    void DrawTerrainCircle(uint32_t Fill, uint32_t Line, float X, float Y, float R) override {
        Calls.push_back("circle " + std::to_string(int(X)) + "," + std::to_string(int(Y)) + " r" + std::to_string(int(R)));
    }
    void DrawTileText(int32_t X, int32_t Y, const std::string& Text, uint32_t Color) override {
        Calls.push_back("text " + std::to_string(X) + "," + std::to_string(Y) + " " + Text);
    }
};
} // namespace

TEST_F(TSoundLibTest, DebugOverlayMarksTheListenerAndTheBusySlots) {
    TSoundLibOpenAL s("eng", 1, true);
    s.SetListenerPosition(20, 30);
    s.PlayEffectAt(sfx_Dig, TVynPointF{22.6f, 31.2f}, 1, true);
    Clock.Advance(600);
    s.PlayEffectAt(sfx_Pave, TVynPointF{18, 29}, 1, true);
    Clock.Advance(500); // the first has ended
    TRecordingPainter p;
    s.PaintSources(p);
    // The circle of radius 32 is the listener's. Only sfx_Pave follows: at 1100 ms sfx_Dig is past
    // its second or so, while sfx_Pave has run for 500 ms.
    EXPECT_EQ(p.Calls, (std::vector<std::string>{"circle 20,30 r32", "circle 18,29 r5", "text 18,29 sfx_Pave"}));
}

TEST(SoundLibNoDevice, RunsSilentWithOneLogLineAndNoBox) {
    // Set up by hand rather than with the fixture, whose loopback device would be there to open.
    TTempExeDir exe;
    TNoAudioDevice none;
    TVynLog* old = gLog;
    gLog = new TVynLog(exe.File("Logs/test.log"));
    gBoxes = 0;
    SetMessageBoxHandler(CountBox);
    WriteFileBytes(exe.File("data/sfx/sounds.dat"), SoundsDatBytes(TestBank()));
    {
        TSoundLibOpenAL s("eng", 1, true);
        EXPECT_FALSE(s.SoundEnabled());
        s.PlayEffect(sfx_Click, 1);
        s.PlayFileSound(fs_Victory, true, 1);
        s.PlayWarriorSpeechAt(uk_Militia, sp_Select, TVynPointF{1, 1});
        s.SetListenerPosition(1, 2);
        s.ExportSoundsDat();
        s.UnfadeMusicWhenDone();
        EXPECT_EQ(s.BusySourceCount(), 0);
        EXPECT_EQ(s.WarriorSoundFile(uk_Militia, sp_Select, 0), "");
        EXPECT_FALSE(DirectoryExists(exe.File("Export")));
        // The music library is made all the same and plays silent without a word more.
        TMusicLib music(1);
        music.PlayMenuTrack();
        music.PlayVoice(exe.File("none.wav"), 1);
        music.UpdateStateIdle();
    }
    SetMessageBoxHandler(nullptr);
    // Read after the block, once both libraries are gone, so lines they might write while closing
    // count too.
    const std::string log = ReadFileText(exe.File("Logs/test.log"));
    FreeAndClear(gLog);
    gLog = old;
    EXPECT_EQ(gBoxes, 0);
    EXPECT_NE(log.find("OpenAL warning. Device could not be opened."), std::string::npos);
    // Cuts off the log's header up to the word Description, so the line ends counted are the
    // header's last one and those of the entries.
    const std::string body = log.substr(log.find("Description"));
    EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 3) << log; // the header's end, the one line, the music's
    EXPECT_NE(log.find("Music init done, 0 tracks found"), std::string::npos);
}

TEST(SoundLibNoDevice, TheDefaultDeviceOpensOnTheNullDriver) {
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    // Without the null driver this would open whatever device the machine has, or fail where there
    // is none.
    if (!drivers || std::string(drivers) != "null") GTEST_SKIP() << "needs ALSOFT_DRIVERS=null, as the test runner sets";
    TTempExeDir exe;
    WriteFileBytes(exe.File("data/sfx/sounds.dat"), SoundsDatBytes(TestBank()));
    TSoundLibOpenAL s("eng", 1, true);
    EXPECT_TRUE(s.SoundEnabled());
    EXPECT_EQ(s.EntryCount(), 33);
    EXPECT_TRUE(TMusicLib(1).IsMusicEnded());
}

TEST_F(TSoundLibTest, ALanguageChangeMakesTheLibraryAgainWhileTheMusicPlaysOn) {
    WriteFileBytes(Exe.File("Music/theme.wav"), WaveFileBytes(Pcm16Bytes(ToneSamples(500, 3, 22050, 0.5f)), 22050, 1, 16));
    auto first = std::make_unique<TSoundLibOpenAL>("eng", 1, true);
    TMusicLib music(1);
    music.PlayMenuTrack();
    // The first library goes while the music plays. It must not close the device, as the music's
    // stream depends on it.
    first.reset();
    ASSERT_NE(AudioDevice(), nullptr); // the music still holds it
    std::vector<int16_t> out;
    for (int i = 0; i < 10; i++) {
        std::vector<int16_t> c = Audio.Render(4410);
        out.insert(out.end(), c.begin(), c.end());
        // Refills the stream between the renders of 0.1 s. Over the whole second the 500 Hz tone
        // must stand out against 800 Hz, so the music really went on.
        music.UpdateStateIdle();
    }
    EXPECT_GT(TonePower(out, 500, LOOPBACK_RATE), 1000 * TonePower(out, 800, LOOPBACK_RATE));
    TSoundLibOpenAL second("eng", 1, false);
    EXPECT_TRUE(second.SoundEnabled());
    second.PlayEffect(sfx_Click, 1);
    EXPECT_EQ(second.BusySourceCount(), 1);
    EXPECT_FALSE(music.IsMusicEnded());
    EXPECT_EQ(gBoxes, 0);
}

TEST_F(TSoundLibTest, TheWorldReachesItThroughItsSeam) {
    WriteFileBytes(Exe.File("Sounds/Buildings/MarketPlace/Trade.wav"), Wave8(800));
    SpeechFile(Exe, "militia/battle0.wav");
    TSoundLibOpenAL s("eng", 1, true);
    // The calls below go through the global pointer, as other code would make them. The library is
    // a local, so the pointer is cleared before it goes out of scope.
    SetSoundLib(&s);
    s.SetListenerPosition(10, 10);
    gSoundLib->PlayEffectAtTile(sfx_TreeDown, TVynPoint{12, 10}, 0.5f, true);
    gSoundLib->PlayFileSoundAt(fs_Trade, TVynPoint{11, 11}, false, 1, true);
    gSoundLib->PlayWarriorSpeechAt(uk_Militia, sp_Battle, TVynPointF{9.5f, 9.5f});
    // 30 tiles off in both directions is a distance of about 42, beyond the limit of 24.
    gSoundLib->PlayEffectAt(sfx_Dig, TVynPointF{40, 40}, 1, true); // too far
    SetSoundLib(nullptr);
    EXPECT_EQ(s.BusySourceCount(), 3);
    EXPECT_EQ(s.Source(1).Name, "sfx_TreeDown");
    EXPECT_FLOAT_EQ(Gain(s, 1), 0.5f);
    EXPECT_EQ(s.Source(2).Name, "Trade.wav");
    EXPECT_EQ(s.Source(3).Name, "battle0.wav");
    EXPECT_FLOAT_EQ(Gain(s, 3), 4.0f);
}
