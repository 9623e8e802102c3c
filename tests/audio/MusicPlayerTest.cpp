/*
 * Checks the streaming music player on its own: open a file, play it, and follow its position,
 * volume and state. On the loopback device the stream moves only as samples are rendered, with
 * Update called in between to refill it; without a device the same player runs silent on the fake
 * clock. The music is generated tones, so the rendered output can be checked for its pitch.
 */
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "DataGen_Sounds.h"
#include "TestSupport.h"
#include "Vyn_MusicPlayer.h"

namespace {
// A mono tone, packed either as Ogg Vorbis or as a 16-bit wave file.
std::vector<uint8_t> Tone(bool Ogg, float Freq, float Seconds, int Rate) {
    std::vector<float> s = ToneSamples(Freq, Seconds, Rate, 0.6f);
    return Ogg ? OggVorbisBytes(s, 1, Rate) : WaveFileBytes(Pcm16Bytes(s), uint32_t(Rate), 1, 16);
}
} // namespace

TEST(MusicPlayer, StreamsATrackOnTheLoopbackDeviceWithItsTone) {
    for (bool ogg : {true, false}) {
        SCOPED_TRACE(ogg ? "ogg" : "wav");
        TTempDir dir;
        const std::string file = dir.File(ogg ? "tone.ogg" : "tone.wav");
        WriteFileBytes(file, Tone(ogg, 660, 1.5f, 22050));
        TLoopbackAudio audio;
        std::unique_ptr<TMusicPlayer> p = CreateMusicPlayer();
        ASSERT_TRUE(p->OpenFile(file));
        ASSERT_TRUE(p->Play());
        EXPECT_EQ(p->GetStatus(), mps_Playing);

        // Render in frame-sized steps as the main loop would, refilling the stream in between.
        std::vector<int16_t> all;
        int steps = 0;
        // The limit of 200 steps ends the loop should the player not stop.
        while (p->GetStatus() == mps_Playing && steps < 200) {
            std::vector<int16_t> chunk = audio.Render(2048);
            all.insert(all.end(), chunk.begin(), chunk.end());
            p->Update();
            steps++;
        }
        EXPECT_EQ(p->GetStatus(), mps_Stopped);
        // 1.5 s of music needs about 32 steps of 2048 frames at 44.1 kHz: the stream never ran dry.
        EXPECT_GE(steps, 31);
        EXPECT_LE(steps, 36);
        // One second out of the middle, from 0.25 s to 1.25 s; the samples are stereo pairs, hence
        // the factor 2.
        std::vector<int16_t> middle(all.begin() + 2 * 11025, all.begin() + 2 * 55125);
        const double tone = TonePower(middle, 660, LOOPBACK_RATE);
        EXPECT_GT(tone, 1000 * TonePower(middle, 440, LOOPBACK_RATE));
        EXPECT_GT(tone, 1000 * TonePower(middle, 1000, LOOPBACK_RATE));
        EXPECT_GT(tone, 1e6);
    }
}

TEST(MusicPlayer, PositionPauseVolumeAndSlideFollowTheRenderedStream) {
    TTempDir dir;
    WriteFileBytes(dir.File("t.ogg"), Tone(true, 440, 3, 22050));
    TLoopbackAudio audio;
    std::unique_ptr<TMusicPlayer> p = CreateMusicPlayer();
    EXPECT_FALSE(p->Play()); // nothing open
    ASSERT_TRUE(p->OpenFile(dir.File("t.ogg")));
    ASSERT_TRUE(p->Play());
    p->SetPlayerVolume(80, 80);
    for (int i = 0; i < 10; i++) {
        audio.Render(4410); // 0.1 s
        p->Update();
    }
    EXPECT_NEAR(double(p->GetPosition()), 1000, 25);

    p->SlideVolume(p->GetPosition(), p->GetPosition() + 1000, 80, 80, 0, 0);
    for (int i = 0; i < 5; i++) {
        audio.Render(4410);
        p->Update();
    }
    int32_t l = 0, r = 0;
    p->GetPlayerVolume(l, r);
    // Half of the 1000 ms slide from 80 to 0 has been rendered, so about 40.
    EXPECT_NEAR(l, 40, 3);
    EXPECT_EQ(l, r);

    p->Pause();
    const uint32_t at = p->GetPosition();
    // A full second rendered while paused must not move the position.
    audio.Render(44100);
    p->Update();
    EXPECT_EQ(p->GetStatus(), mps_Paused);
    EXPECT_EQ(p->GetPosition(), at);
    p->Resume();
    // 0.6 s more makes 1.1 s played since the slide began, past its length of 1.0 s.
    for (int i = 0; i < 6; i++) {
        audio.Render(4410);
        p->Update();
    }
    p->GetPlayerVolume(l, r);
    EXPECT_EQ(l, 0); // the slide has reached its end
    p->Stop();
    EXPECT_EQ(p->GetStatus(), mps_Stopped);
    EXPECT_EQ(p->GetPosition(), 0u);
}

TEST(MusicPlayer, WithoutADeviceItPlaysSilentOnTheClock) {
    TTempDir dir;
    WriteFileBytes(dir.File("t.wav"), Tone(false, 440, 2, 8000));
    WriteFileText(dir.File("bad.ogg"), "not music at all");
    TNoAudioDevice none;
    TFakeClock clock(5000);
    std::unique_ptr<TMusicPlayer> p = CreateMusicPlayer();
    EXPECT_FALSE(p->OpenFile(dir.File("bad.ogg")));
    EXPECT_FALSE(p->OpenFile(dir.File("missing.ogg")));
    ASSERT_TRUE(p->OpenFile(dir.File("t.wav")));
    ASSERT_TRUE(p->Play());
    clock.Advance(700);
    EXPECT_EQ(p->GetPosition(), 700u);
    p->Pause();
    clock.Advance(5000);
    EXPECT_EQ(p->GetStatus(), mps_Paused);
    EXPECT_EQ(p->GetPosition(), 700u);
    p->Resume();
    // 700 + 1299 = 1999 ms of the 2 s file; the 5000 ms spent paused do not count. One more
    // reaches the end.
    clock.Advance(1299);
    EXPECT_EQ(p->GetStatus(), mps_Playing);
    clock.Advance(1);
    EXPECT_EQ(p->GetStatus(), mps_Stopped);
}
