/*
 * Checks the music library's playlist, shuffle and voice fades. In most tests a factory hands it
 * two recording players that write their calls into one shared list, so the order of music and
 * voice calls can be compared as text. Time stands still unless a test moves the fake clock and
 * runs the idle update, which drives the fade from fading out through faded to fading in and back
 * to none. Two tests differ: one runs the real players without an audio device, the other passes a
 * factory that returns no player.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "AudioTestSupport.h"
#include "DataGen_Sounds.h"
#include "TestSupport.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Music.h"
#include "Vyn_Random.h"

namespace {
// A player that writes down what it is asked; the test decides when a voice has ended.
struct TRecordingPlayer : TMusicPlayer {
    std::string Tag;
    std::vector<std::string>* Calls;
    TMusicPlayerStatus Status = mps_Stopped;
    uint32_t Position = 0;
    int32_t Left = 0, Right = 0;
    TRecordingPlayer(std::string ATag, std::vector<std::string>* ACalls) : Tag(std::move(ATag)), Calls(ACalls) {}
    void Note(const std::string& S) { Calls->push_back(Tag + " " + S); }
    bool OpenFile(const std::string& F) override {
        const std::string name = std::filesystem::path(F).filename().string();
        Note("open " + name);
        // A name with "bad" in it stands for a file that will not open: "three bad.ogg" returns
        // false, and since the library stopped the player before, Status stays mps_Stopped.
        return name.find("bad") == std::string::npos;
    }
    bool Play() override {
        Note("play");
        Status = mps_Playing;
        return true;
    }
    void Stop() override {
        Note("stop");
        Status = mps_Stopped;
    }
    void Pause() override {
        Note("pause");
        if (Status == mps_Playing) Status = mps_Paused;
    }
    void Resume() override {
        Note("resume");
        if (Status == mps_Paused) Status = mps_Playing;
    }
    TMusicPlayerStatus GetStatus() override { return Status; }
    uint32_t GetPosition() override { return Position; }
    void SetPlayerVolume(int32_t L, int32_t R) override {
        Note("volume " + std::to_string(L) + " " + std::to_string(R));
        Left = L;
        Right = R;
    }
    void GetPlayerVolume(int32_t& L, int32_t& R) override {
        L = Left;
        R = Right;
    }
    // Only written down: Left and Right keep their values, so a test that needs the volume a slide
    // would have reached sets them itself.
    void SlideVolume(uint32_t S, uint32_t E, int32_t SL, int32_t SR, int32_t EL, int32_t ER) override {
        Note("slide " + std::to_string(S) + " " + std::to_string(E) + " " + std::to_string(SL) + " " +
             std::to_string(SR) + " " + std::to_string(EL) + " " + std::to_string(ER));
    }
    void Update() override {}
};

// Gives each test a temporary program folder, a clock that starts at 10000 and the call list.
// Music and Voice point to players that Lib owns, so they are good only as long as that library
// lives, and a second Make points them at the new pair.
struct TMusicLibTest : testing::Test {
    TTempExeDir Exe;
    TFakeClock Clock{10000};
    std::vector<std::string> Calls;
    TRecordingPlayer* Music = nullptr;
    TRecordingPlayer* Voice = nullptr;

    void Tracks(std::initializer_list<const char*> Names) {
        for (const char* n : Names) WriteFileText(Exe.File(std::string("Music/") + n), "x");
    }
    std::unique_ptr<TMusicLib> Make(float Volume = 0.8f) {
        // Counts the factory's calls: the library asks for the music player first and the voice
        // player second. The factory refers to this local, so it may run only inside the
        // constructor, before Make returns.
        int made = 0;
        auto lib = std::make_unique<TMusicLib>(Volume, [this, &made]() -> std::unique_ptr<TMusicPlayer> {
            auto p = std::make_unique<TRecordingPlayer>(made++ == 0 ? "music" : "voice", &Calls);
            (made == 1 ? Music : Voice) = p.get();
            return p;
        });
        Calls.clear();
        return lib;
    }
    std::vector<std::string> TakeCalls() {
        std::vector<std::string> c;
        c.swap(Calls);
        return c;
    }
    void Idle(uint32_t At) {
        Clock.Now = 10000 + At;
        Lib->UpdateStateIdle();
    }
    // Declared last and so destroyed first, while the call list its players write to is still
    // there.
    std::unique_ptr<TMusicLib> Lib;
};
using TCalls = std::vector<std::string>;
} // namespace

TEST_F(TMusicLibTest, ScanKeepsMusicFilesOnlyAndAtMost255) {
    Tracks({"b.ogg", "A.MP3", "c.Flac", "d.txt", "e", "x.wav.bak", "f.aac", "g.oga", "h.mp2", "i.mp1", "j.ac3",
            "k.wav", "sub.ogg/inner.ogg"});
    Lib = Make();
    // Nine names have a music extension, whatever its letter case. The text file, the name without
    // extension, the .bak file and the folder named sub.ogg stay out, and the inner.ogg in that
    // folder is not taken either.
    ASSERT_EQ(Lib->TrackCount(), 9);
    EXPECT_EQ(Lib->Track(1), Exe.File("Music/A.MP3"));
    EXPECT_EQ(Lib->Track(2), Exe.File("Music/b.ogg"));
    EXPECT_EQ(Lib->Track(9), Exe.File("Music/k.wav"));
    EXPECT_EQ(Lib->CurrentPosition(), 0);

    std::filesystem::remove_all(Exe.File("Music"));
    for (int i = 0; i < 300; i++) WriteFileText(Exe.File("Music/t" + std::to_string(1000 + i) + ".ogg"), "x");
    Lib = Make();
    ASSERT_EQ(Lib->TrackCount(), MAX_MUSIC_TRACKS);
    // The names run from t1000 to t1299; the 255 kept are the first in sorted order, so the last
    // is 1000 + 254.
    EXPECT_EQ(Lib->Track(255), Exe.File("Music/t1254.ogg"));
    EXPECT_EQ(Lib->PlayOrder(255), 255);
    Lib->PlayPreviousTrack();
    EXPECT_EQ(Lib->CurrentPosition(), 255);
    EXPECT_EQ(TakeCalls(), (TCalls{"music stop", "music open t1254.ogg", "music play", "music volume 80 80"}));

    std::filesystem::remove_all(Exe.File("Music"));
    Lib = Make();
    EXPECT_EQ(Lib->TrackCount(), 0);
}

TEST_F(TMusicLibTest, PlaylistMovesRoundTheTracks) {
    Tracks({"one.ogg", "two.ogg", "three bad.ogg"});
    // A volume becomes a whole percentage for the player; 0.505 gives 50, not 51.
    Lib = Make(0.505f);
    EXPECT_EQ(Lib->GetTrackTitle(), "");
    Lib->PlayMenuTrack();
    EXPECT_EQ(Lib->CurrentPosition(), 1);
    EXPECT_EQ(Lib->GetTrackTitle(), "one");
    EXPECT_EQ(TakeCalls(), (TCalls{"music stop", "music open one.ogg", "music play", "music volume 50 50"}));
    Lib->PlayMenuTrack(); // already there
    EXPECT_TRUE(TakeCalls().empty());

    Lib->PlayNextTrack(); // "three bad" sorts before "two"
    EXPECT_EQ(Lib->GetTrackTitle(), "three bad");
    EXPECT_TRUE(Lib->IsMusicEnded()); // it did not open, so the timer moves on
    Lib->PlayNextTrack();
    EXPECT_EQ(Lib->GetTrackTitle(), "two");
    EXPECT_FALSE(Lib->IsMusicEnded());
    Lib->PlayNextTrack();
    EXPECT_EQ(Lib->CurrentPosition(), 1);
    Lib->PlayPreviousTrack();
    EXPECT_EQ(Lib->CurrentPosition(), 3);
    Lib->StopMusic();
    EXPECT_EQ(Lib->CurrentPosition(), 0);
    Lib->PlayPreviousTrack();
    EXPECT_EQ(Lib->CurrentPosition(), 3);
    Lib->SetMusicEnabled(false);
    EXPECT_TRUE(Lib->IsMusicEnded());
    Lib->SetMusicEnabled(true);
    EXPECT_EQ(Lib->CurrentPosition(), 1);
    Music->Pause();
    EXPECT_FALSE(Lib->IsMusicEnded());
}

TEST_F(TMusicLibTest, AnEmptyFolderPlaysNothingAndHasNoTitle) {
    Lib = Make();
    // The position becomes 1 even with no track behind it, so the title has to cope with a
    // position beyond the list, and the moves and shuffles below must leave it alone.
    Lib->PlayMenuTrack();
    EXPECT_EQ(Lib->CurrentPosition(), 1);
    EXPECT_EQ(Lib->GetTrackTitle(), "");
    Lib->PlayNextTrack();
    Lib->PlayPreviousTrack();
    Lib->SetShuffle(true);
    Lib->SetShuffle(false);
    EXPECT_EQ(Lib->CurrentPosition(), 1);
    EXPECT_EQ(Lib->GetTrackTitle(), "");
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(TMusicLibTest, ShuffleKeepsTheCurrentTrackAndTheMenuTrackFirst) {
    constexpr int N = 12;
    for (int i = 0; i < N; i++) WriteFileText(Exe.File("Music/" + std::to_string(10 + i) + ".ogg"), "x");
    Lib = Make();
    Lib->SetShuffle(true); // nothing current: nothing moves
    for (int p = 1; p <= N; p++) EXPECT_EQ(Lib->PlayOrder(p), p);

    std::set<std::string> orders;
    std::set<std::pair<int, int>> placed; // (position, track) pairs seen
    for (uint32_t seed = 1; seed <= 1000; seed++) {
        Lib->StopMusic();
        const int track = int(seed % N) + 1;
        // The order is back to 1 to N here, so this many steps from position 0 land on the wanted
        // track: seed 1 gives track 2, seed 12 gives track 1.
        for (int i = 0; i < track; i++) Lib->PlayNextTrack();
        GeneralRandom::RandSeed = seed;
        Lib->SetShuffle(true);
        std::vector<uint8_t> order;
        for (int p = 1; p <= N; p++) order.push_back(Lib->PlayOrder(p));
        std::vector<uint8_t> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        for (int p = 1; p <= N; p++) {
            ASSERT_EQ(sorted[size_t(p - 1)], p) << "seed " << seed; // a permutation
            placed.insert({p, order[size_t(p - 1)]});
        }
        ASSERT_EQ(order[0], 1) << "seed " << seed;
        // Shuffling may move the current track to another position, but the position has to follow
        // it so that the same track stays current.
        ASSERT_EQ(Lib->PlayOrder(Lib->CurrentPosition()), track) << "seed " << seed;
        orders.insert(std::string(order.begin(), order.end()));

        Lib->SetShuffle(false);
        ASSERT_EQ(Lib->CurrentPosition(), track);
        for (int p = 1; p <= N; p++) ASSERT_EQ(Lib->PlayOrder(p), p);
        if (seed % 100 == 0) {
            // Shuffled again: the next track after the current one follows in the new order; the
            // menu track is still the first file.
            Lib->SetShuffle(true);
            Lib->PlayMenuTrack();
            EXPECT_EQ(Lib->GetTrackTitle(), "10");
            Lib->SetShuffle(false);
        }
    }
    EXPECT_GT(orders.size(), 990u);
    // Track 1 holds position 1, which leaves 1 + 11 x 11 = 122 possible pairs; 100 of them must
    // turn up.
    EXPECT_GE(placed.size(), 100u); // the tracks spread over the positions after the first
}

TEST_F(TMusicLibTest, VoiceWaitsForTheFadeAndTheMusicComesBackAfterIt) {
    Tracks({"a.ogg", "b.ogg"});
    Lib = Make(0.8f);
    Lib->PlayMenuTrack();
    Music->Position = 5000;
    TakeCalls();

    Idle(0);
    // The voice is only queued here, so its file may be written afterwards; it is opened when the
    // voice starts.
    Lib->PlayVoice(Exe.File("brief.wav"), 0.5f);
    WriteFileText(Exe.File("brief.wav"), "x");
    EXPECT_EQ(Lib->FadeState(), mfs_FadingOut);
    // The slide is given in the music's own position, 5000 to 5000 + 2000, while the library times
    // the fade on the clock.
    EXPECT_EQ(TakeCalls(), TCalls{"music slide 5000 7000 80 80 0 0"});
    Idle(1000);
    Lib->PlayNextTrack(); // no track changes during a fade
    EXPECT_EQ(Lib->CurrentPosition(), 1);
    EXPECT_TRUE(TakeCalls().empty());
    // The voice starts once more than half of the 2000 ms fade has passed: not at 1000, but at
    // 1001. In the same way the fade ends at 2001.
    Idle(1001);
    EXPECT_EQ(TakeCalls(), (TCalls{"voice stop", "voice open brief.wav", "voice play", "voice volume 50 50"}));
    EXPECT_TRUE(Lib->VoiceOverMusic());
    Idle(2000);
    EXPECT_EQ(Lib->FadeState(), mfs_FadingOut);
    Idle(2001);
    EXPECT_EQ(Lib->FadeState(), mfs_Faded);
    EXPECT_EQ(TakeCalls(), TCalls{"music pause"});
    Idle(9000);
    Lib->PlayPreviousTrack();
    EXPECT_TRUE(TakeCalls().empty()); // the voice still speaks
    Voice->Status = mps_Stopped;
    Music->Position = 5100;
    // A volume left over from the fade: the way back has to start from the player's current 3, not
    // from 0.
    Music->Left = Music->Right = 3;
    Idle(9016);
    EXPECT_EQ(Lib->FadeState(), mfs_FadingIn);
    EXPECT_EQ(TakeCalls(), (TCalls{"music resume", "music slide 5100 7100 3 3 80 80"}));
    Idle(11016);
    EXPECT_EQ(Lib->FadeState(), mfs_FadingIn);
    Idle(11017);
    EXPECT_EQ(Lib->FadeState(), mfs_None);
    Lib->PlayNextTrack();
    EXPECT_EQ(Lib->CurrentPosition(), 2);
}

TEST_F(TMusicLibTest, LaterVoiceRequestsReplaceTheQueuedOneOrStartAtOnce) {
    Tracks({"a.ogg"});
    for (const char* v : {"v1.wav", "v2.wav", "v3.wav"}) WriteFileText(Exe.File(v), "x");
    Lib = Make(1);
    Lib->PlayMenuTrack();
    Idle(0);
    Lib->PlayVoice(Exe.File("v1.wav"), 1);
    Idle(500);
    Lib->PlayVoice(Exe.File("v2.wav"), 1);
    EXPECT_EQ(Lib->QueuedVoice(), Exe.File("v2.wav"));
    TakeCalls();
    // The second request did not restart the fade: the voice still starts 1001 ms after the first
    // one was asked for.
    Idle(1001);
    EXPECT_EQ(TakeCalls(), (TCalls{"voice stop", "voice open v2.wav", "voice play", "voice volume 100 100"}));
    Lib->PlayVoice(Exe.File("v3.wav"), 0.25f); // over the fading music: at once
    EXPECT_EQ(TakeCalls(), (TCalls{"voice stop", "voice open v3.wav", "voice play", "voice volume 25 25"}));
    EXPECT_EQ(Lib->FadeState(), mfs_FadingOut);
    // A missing voice file plays nothing, and the music comes back as soon as it has faded.
    Lib->PlayVoice(Exe.File("missing.wav"), 1);
    TakeCalls();
    Idle(2000);
    EXPECT_EQ(Lib->FadeState(), mfs_FadingOut);
    Idle(2001);
    EXPECT_EQ(Lib->FadeState(), mfs_FadingIn);
    // Pause and resume come in the same update, since no voice is left to wait for. The slide goes
    // from 100 to 100 because the recording player does not carry out slides.
    EXPECT_EQ(TakeCalls(), (TCalls{"music pause", "music resume", "music slide 0 2000 100 100 100 100"}));
}

TEST_F(TMusicLibTest, StoppingTheVoiceDuringTheFadeStillBringsTheMusicBack) {
    Tracks({"a.ogg"});
    WriteFileText(Exe.File("v.wav"), "x");
    Lib = Make(1);
    Lib->PlayMenuTrack();
    Idle(0);
    Lib->PlayVoice(Exe.File("v.wav"), 1);
    Idle(300);
    Lib->StopVoice();
    EXPECT_EQ(Lib->QueuedVoice(), "");
    Idle(1500);
    EXPECT_EQ(Lib->FadeState(), mfs_FadingOut);
    EXPECT_EQ(Music->Status, mps_Playing);
    Idle(2001);
    EXPECT_EQ(Lib->FadeState(), mfs_FadingIn);
    EXPECT_EQ(Music->Status, mps_Playing);

    // A fading sound while the music is faded: slides from 0 to 0 and pauses again.
    Idle(4100);
    EXPECT_EQ(Lib->FadeState(), mfs_None);
    // Unlike a fade for a voice, one asked for directly ends in mfs_Faded and waits there, though
    // no voice is playing.
    Lib->FadeMusic();
    Idle(6101);
    EXPECT_EQ(Lib->FadeState(), mfs_Faded);
    Music->Left = Music->Right = 0;
    TakeCalls();
    Lib->FadeMusic();
    EXPECT_EQ(Lib->FadeState(), mfs_FadingOut);
    EXPECT_EQ(TakeCalls(), TCalls{"music slide 0 2000 0 0 0 0"});
    Lib->UnfadeMusic();
    EXPECT_EQ(Lib->FadeState(), mfs_FadingIn);
}

TEST_F(TMusicLibTest, RealPlayersWithoutADeviceFollowTheScriptOnTheClock) {
    TNoAudioDevice none;
    WriteFileBytes(Exe.File("Music/theme.wav"), WaveFileBytes(Pcm16Bytes(ToneSamples(440, 10, 8000, 0.5f)), 8000, 1, 16));
    WriteFileBytes(Exe.File("voice.wav"), WaveFileBytes(Pcm16Bytes(ToneSamples(300, 1.5f, 8000, 0.5f)), 8000, 1, 16));
    TMusicLib lib(1);
    lib.PlayMenuTrack();
    EXPECT_FALSE(lib.IsMusicEnded());
    auto idle = [&](uint32_t At) {
        Clock.Now = 10000 + At;
        lib.UpdateStateIdle();
    };
    idle(0);
    lib.PlayVoice(Exe.File("voice.wav"), 1);
    idle(1000);
    EXPECT_TRUE(lib.IsVoiceEnded());
    idle(1001);
    EXPECT_FALSE(lib.IsVoiceEnded());
    idle(2001);
    EXPECT_EQ(lib.MusicPlayer().GetStatus(), mps_Paused);
    // The music has run since clock 0 and paused at 2001. The voice runs from 1001 to 2501, so the
    // music rests for 500 ms and stands at 3001 when the clock reads 3501.
    EXPECT_EQ(lib.MusicPlayer().GetPosition(), 2001u);
    idle(2500);
    EXPECT_EQ(lib.FadeState(), mfs_Faded);
    idle(2501); // the voice has played its 1.5 s
    EXPECT_EQ(lib.FadeState(), mfs_FadingIn);
    EXPECT_EQ(lib.MusicPlayer().GetStatus(), mps_Playing);
    idle(3501);
    EXPECT_EQ(lib.MusicPlayer().GetPosition(), 3001u);
}

TEST(MusicLibPlayers, NoPlayerIsAnError) {
    TTempExeDir exe;
    EXPECT_THROW(TMusicLib(1, []() { return std::unique_ptr<TMusicPlayer>(); }), EGameError);
}
