/*
 * Plays the generated demo sounds through a loopback device and checks that sound comes out, first
 * with the effects, file sounds and speech of the sound library, then with the music tracks. Two
 * times run side by side: busy slots are counted on the fake clock, while OpenAL moves on only
 * when samples are rendered. The log is read once the sound library is gone and must hold no
 * loading errors.
 */
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "DataGen_Sounds.h"
#include "TestSupport.h"
#include "Vyn_Defaults.h"
#include "Vyn_Log.h"
#include "Vyn_Music.h"
#include "Vyn_Sound.h"
#include "Vyn_Utils.h"

// The demo pack sounds like a game: every effect, program sound, speech and music track plays.
TEST(DemoSounds, EverythingInTheDemoPackPlays) {
    TTempExeDir exe;
    TFakeClock clock(1000);
    TLoopbackAudio audio;
    WriteDemoSounds(exe.Path());
    TVynLog* old = gLog;
    gLog = new TVynLog(exe.File("Logs/test.log"));
    {
        TSoundLibOpenAL s("eng", 1, true);
        ASSERT_TRUE(s.SoundEnabled());
        ASSERT_EQ(s.EntryCount(), 78);
        int played = 0;
        for (int fx = 1; fx <= 78; fx++) {
            if (fx == sfx_unknown21 || fx == sfx_unknown76) {
                EXPECT_TRUE(s.Entry(fx).Samples.empty());
                continue;
            }
            s.PlayEffect(TSoundFX(fx), 1);
            ASSERT_EQ(s.BusySourceCount(), ++played) << SoundFXName(TSoundFX(fx));
            // The slots are emptied in batches: 76 effects play, so there are four batches of 16
            // and a last one of 12, which the check for fx 78 flushes.
            if (played == MAX_SOUND_SOURCES || fx == 78) {
                // 1.1 s must pass on both sides. The render lets the OpenAL sources reach their
                // end so their slots can be taken again, and the clock step lets the estimates run
                // out so the busy count drops to 0.
                const std::vector<int16_t> out = audio.Render(LOOPBACK_RATE * 11 / 10);
                EXPECT_GT(*std::max_element(out.begin(), out.end()), 1000) << "up to " << fx;
                clock.Advance(1100);
                ASSERT_EQ(s.BusySourceCount(), 0);
                played = 0;
            }
        }
        for (int f = 0; f < FILE_SOUND_COUNT; f++) {
            s.PlayFileSound(TFileSound(f), false, 1);
            EXPECT_EQ(s.BusySourceCount(), f + 1) << FileSoundName(TFileSound(f));
        }
        EXPECT_EQ(s.WarriorSpeechCount(uk_Militia, sp_Select), 4);
        EXPECT_EQ(s.WarriorSpeechCount(uk_Militia, sp_Death), 3);
        EXPECT_EQ(s.WarriorSpeechCount(uk_Bowman, sp_Halt), 1); // a ".snd" only
        EXPECT_TRUE(s.WarriorUsesBackup(uk_Rogue));
        EXPECT_EQ(s.WarriorSpeechCount(uk_Rogue, sp_Battle), 2); // the lanceman's voice
        EXPECT_EQ(s.WarriorSpeechCount(uk_Swordman, sp_Select), 0);
        EXPECT_EQ(s.NoticeCount(an_Citizens), 2);
        EXPECT_EQ(s.NoticeCount(an_Town), 1);
        EXPECT_EQ(s.NoticeCount(an_Troops), 1);
    }
    const std::string log = ReadFileText(exe.File("Logs/test.log"));
    EXPECT_EQ(log.find("Sounds.dat seems to be short"), std::string::npos) << log;
    EXPECT_EQ(log.find("Error loading sound file"), std::string::npos) << log;

    TMusicLib music(1);
    ASSERT_EQ(music.TrackCount(), 3);
    music.PlayMenuTrack();
    EXPECT_EQ(music.GetTrackTitle(), "01 Qor Vantor Theme");
    for (int t = 1; t <= 3; t++) {
        EXPECT_TRUE(music.PlayMusicFile(music.Track(t))) << music.Track(t);
        const std::vector<int16_t> out = audio.Render(LOOPBACK_RATE / 2);
        EXPECT_GT(*std::max_element(out.begin(), out.end()), 1000) << music.Track(t);
    }
    FreeAndClear(gLog);
    gLog = old;
}
