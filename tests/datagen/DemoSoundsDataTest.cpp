/*
 * Writes the demo sound files into a temporary folder and reads them back. The packed sound file
 * is walked in one forward pass, so each read depends on the ones before it having taken exactly
 * their bytes. After that the loose files are checked by presence or absence, and the music by its
 * leading bytes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "DataGen_Sounds.h"
#include "TestSupport.h"
#include "Vyn_Paths.h"
#include "Vyn_Stream.h"

// The sound files of the demo pack, laid out as the sound library reads them.
TEST(DemoSoundsData, BankProgramSoundsSpeechAndMusicAreThere) {
    TTempDir dir;
    const std::vector<std::string> files = WriteDemoSounds(dir.Path());
    for (const std::string& f : files) EXPECT_TRUE(FileExists(dir.File(f))) << f;

    TVynMemoryStream s;
    s.LoadFromFile(dir.File("data/sfx/sounds.dat"));
    s.ReadWord();
    ASSERT_EQ(s.ReadWord(), 78);
    // One slot more than the count, because entries are numbered from 1 and slot 0 stays unused.
    std::vector<int32_t> sizes(79);
    for (int i = 1; i <= 78; i++) sizes[size_t(i)] = s.ReadInteger();
    for (int i = 1; i <= 78; i++) s.ReadWord();
    for (int i = 1; i <= 78; i++) {
        // This field precedes empty entries too, so it must be read before the skip below or entry
        // 22 would start four bytes off.
        s.ReadCardinal();
        EXPECT_EQ(sizes[size_t(i)] == 0, i == 21 || i == 76) << i; // the two unknown entries stay empty
        if (sizes[size_t(i)] == 0) continue;
        std::vector<uint8_t> wav(size_t(sizes[size_t(i)]));
        s.ReadBuffer(wav.data(), wav.size());
        uint32_t riff, rate, data;
        uint16_t channels, bits;
        std::memcpy(&riff, &wav[4], 4);
        std::memcpy(&channels, &wav[22], 2);
        std::memcpy(&rate, &wav[24], 4);
        std::memcpy(&bits, &wav[34], 2);
        std::memcpy(&data, &wav[40], 4);
        EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
        // The RIFF size field leaves out its own eight-byte start: a 1000-byte entry holds 992
        // here.
        EXPECT_EQ(riff + 8, wav.size()) << i;
        EXPECT_EQ(channels, 1);
        EXPECT_EQ(bits, 8);
        EXPECT_EQ(rate, 22050u);
        EXPECT_LE(44 + data, wav.size()) << i;
        // Bytes past the 44-byte header and the samples are expected in entries 10, 20 and so on
        // to 70, and nowhere else.
        EXPECT_EQ(44 + data < wav.size(), i % 10 == 0) << i; // some carry a trailer
    }
    // Nothing may be left over, which shows that the sizes table accounts for the whole file.
    EXPECT_EQ(s.BytesLeft(), 0);

    for (const char* f : {"UI/ButtonClick.wav", "Buildings/MarketPlace/Trade.wav", "Chat/ChatArrive.wav",
                          "Chat/ChatOpen.wav", "Chat/ChatClose.wav", "Misc/Victory.wav", "Misc/Defeat.wav",
                          "UI/Beacon.wav", "UI/Error.wav", "Misc/PeaceTime.wav"})
        EXPECT_TRUE(FileExists(dir.File(std::string("Sounds/") + f))) << f;

    const std::string speech = dir.File("data/sfx/speech.eng/");
    EXPECT_TRUE(FileExists(speech + "militia/select0.wav"));
    EXPECT_TRUE(FileExists(speech + "militia/select0.snd"));
    EXPECT_TRUE(FileExists(speech + "bowman/halt0.snd"));
    EXPECT_FALSE(FileExists(speech + "bowman/halt0.wav"));
    EXPECT_TRUE(FileExists(speech + "lanceman/select3.wav"));
    EXPECT_FALSE(DirectoryExists(speech + "rogue")); // speaks through the lanceman's folder
    EXPECT_FALSE(FileExists(speech + "count.dat"));  // the game writes it at its first start

    int ogg = 0, wav = 0;
    for (const std::string& f : files) {
        if (f.rfind("Music/", 0) != 0) continue;
        const std::vector<uint8_t> b = ReadFileBytes(dir.File(f));
        // The extension is tested first, so the four leading bytes are compared only for files of
        // that kind; the bool adds 0 or 1.
        ogg += f.ends_with(".ogg") && std::string(b.begin(), b.begin() + 4) == "OggS";
        wav += f.ends_with(".wav") && std::string(b.begin(), b.begin() + 4) == "RIFF";
    }
    EXPECT_EQ(ogg, 2);
    EXPECT_EQ(wav, 1);
}
