/*
 * Tests the two settings objects that share one INI file in the program folder, which each test
 * points at a temporary folder. An object loads the file when it is created and writes its own
 * keys back when it is saved or destroyed, leaving the other object's keys and unknown ones in
 * place. Scopes therefore matter: a closing brace is often the moment the file gets written, and
 * checks on its text come after it. Some state is global, such as gLocales and
 * HitPointRestorePace, and has to be put back for later tests.
 */
#include <gtest/gtest.h>

#include "DataGen_Texts.h"
#include "TestSupport.h"
#include "Vyn_Defaults.h"
#include "Vyn_Locales.h"
#include "Vyn_Paths.h"
#include "Vyn_Settings.h"

namespace {

// A locale list of eng and ger, installed as gLocales for the test.
class TLocalesFixture {
public:
    // The list file has to exist before TVynLocales is constructed from it. Create the fixture
    // before any settings object that looks up locales, so that it also outlives that object.
    explicit TLocalesFixture(const TTempDir& Dir) {
        WriteLocalesFile(Dir.File("data/locales.txt"),
                         {{"eng", "English", "", 1, "", ""}, {"ger", "Deutsch", "", 2, "eng", ""}});
        FLocales = new TVynLocales(Dir.File("data/locales.txt"));
        gLocales = FLocales;
    }
    ~TLocalesFixture() {
        // The global is cleared before the list is freed, so it never points to a deleted object.
        gLocales = nullptr;
        delete FLocales;
    }

private:
    // Owned by the fixture; gLocales is merely a second pointer to the same object.
    TVynLocales* FLocales;
};

// Built on each call because ExeDir differs from test to test.
std::string SettingsFile() {
    return ExeDir + SETTINGS_FILE;
}

} // namespace

TEST(Settings, FreshFolderWritesDefaultsInOrder) {
    TTempExeDir dir;
    {
        // The declaration order decides the order of saving: game is destroyed first and main
        // second. That is why Brightness, which belongs to the game settings, comes first under
        // [GFX], ahead of the display keys that main adds later.
        TMainSettings main;
        TGameSettings game;
        EXPECT_FALSE(main.NeedsSave());
        EXPECT_EQ(main.Resolution().Width, 1024);
        EXPECT_EQ(game.Locale(), "eng");
        EXPECT_EQ(HitPointRestorePace, 100);
        EXPECT_FALSE(FileExists(SettingsFile()));
        // Without force, an unchanged object writes nothing. The destructors below still create
        // the file, although NeedsSave was false.
        main.SaveSettings(false); // nothing changed
        EXPECT_FALSE(FileExists(SettingsFile()));
    } // the game settings are freed first, then the main settings
    EXPECT_EQ(ReadFileText(SettingsFile()), "[GFX]\r\n"
                                            "Brightness=1\r\n"
                                            "AlphaShadows=1\r\n"
                                            "FullScreen=0\r\n"
                                            "VSync=1\r\n"
                                            "ResolutionWidth=1024\r\n"
                                            "ResolutionHeight=768\r\n"
                                            "RefreshRate=60\r\n"
                                            "\r\n"
                                            "[Game]\r\n"
                                            "Autosave=1\r\n"
                                            "ScrollSpeed=10\r\n"
                                            "Locale=eng\r\n"
                                            "SpeedPace=100\r\n"
                                            "SpeedMedium=3\r\n"
                                            "SpeedFast=6\r\n"
                                            "SpeedVeryFast=10\r\n"
                                            "\r\n"
                                            "[SFX]\r\n"
                                            "SFXVolume=0.5\r\n"
                                            "MusicVolume=0.5\r\n"
                                            "MusicDisabled=0\r\n"
                                            "ShuffleEnabled=0\r\n"
                                            "\r\n"
                                            "[Multiplayer]\r\n"
                                            "Name=NoName\r\n"
                                            "LastIP=127.0.0.1\r\n"
                                            "LastPort=56789\r\n"
                                            "LastRoom=0\r\n"
                                            "\r\n"
                                            "[Server]\r\n"
                                            "ServerName=Qor Vantor Server\r\n"
                                            "WelcomeMessage=\r\n"
                                            "ServerPort=56789\r\n"
                                            "AnnounceDedicatedServer=1\r\n"
                                            "MaxRooms=16\r\n"
                                            "HTMLStatusFile=Qor_Vantor_Server_Status.html\r\n"
                                            "MasterServerAnnounceInterval=180\r\n"
                                            "MasterServerAddressNew=\r\n"
                                            "AutoKickTimeout=20\r\n"
                                            "PingMeasurementInterval=1000\r\n"
                                            "\r\n");
}

TEST(Settings, UnknownKeysLocaleAndFightKeySurvive) {
    TTempExeDir dir;
    TLocalesFixture locales(dir);
    WriteFileText(SettingsFile(),
                  "[Game]\nLocale=xyz\nModded=yes\n[Fights]\nHitPointRestorePace=50\n[Mine]\nA=1\n");
    {
        TGameSettings game;
        EXPECT_EQ(game.Locale(), "eng");
        EXPECT_EQ(HitPointRestorePace, 100); // the fight settings are switched off
        game.SetLocale("ger");
        EXPECT_EQ(game.Locale(), "ger");
        // An unknown code falls back to eng, and NeedsSave is still false after both calls. The
        // text written at the end of the scope holds Locale=eng in place of the original xyz.
        game.SetLocale("xyz");
        EXPECT_FALSE(game.NeedsSave());
    }
    const std::string text = ReadFileText(SettingsFile());
    // The unknown key keeps its place right after Locale, and the line ends become CRLF.
    EXPECT_NE(text.find("Locale=eng\r\nModded=yes\r\n"), std::string::npos);
    // The value 50 was ignored on loading, but it must not be overwritten with the 100 in use.
    EXPECT_NE(text.find("[Fights]\r\nHitPointRestorePace=50\r\n\r\n[Mine]\r\nA=1\r\n"), std::string::npos);

    {
        // Declared before game so that the switch is still on when the destructor of game saves;
        // otherwise the new pace would not be written.
        TScopedSwitch fights(SW_FIGHT_SETTINGS, true);
        TGameSettings game;
        EXPECT_EQ(HitPointRestorePace, 50);
        HitPointRestorePace = 0; // 0 turns regain off and is kept
    }
    EXPECT_NE(ReadFileText(SettingsFile()).find("HitPointRestorePace=0\r\n"), std::string::npos);
    // The pace is a global that outlives the test, and other tests expect the default of 100.
    HitPointRestorePace = 100;
}

TEST(Settings, ValuesAreClampedOnLoadAndBySetters) {
    TTempExeDir dir;
    // Two rules are mixed here. A value that cannot be read or does not fit its field gives the
    // default: width 40000 becomes 1024, scroll speed 256 becomes 10 and "no" leaves VSync on. A
    // readable value outside the allowed range is moved to the nearest limit: brightness 25
    // becomes 20 and pace 0 becomes 1. A decimal comma is accepted, so "0,25" is 0.25.
    WriteFileText(SettingsFile(),
                  "[GFX]\nBrightness=25\nResolutionWidth=40000\nResolutionHeight=-600\nVSync=no\n"
                  "[Game]\nScrollSpeed=256\nSpeedPace=0\nSpeedMedium=x\nSpeedFast=70000\n"
                  "[SFX]\nSFXVolume=-0.5\nMusicVolume=0,25\n"
                  "[Server]\nMasterServerAnnounceInterval=70000\nAutoKickTimeout=-5\nMaxRooms=-3\n"
                  "PingMeasurementInterval=abc\n");
    TMainSettings main;
    EXPECT_EQ(main.Resolution().Width, 1024);
    EXPECT_EQ(main.Resolution().Height, -600); // fits its field; the display-mode check judges it
    EXPECT_TRUE(main.VSync());
    TGameSettings game;
    EXPECT_EQ(game.Brightness(), 20);
    EXPECT_EQ(game.ScrollSpeed(), 10);
    EXPECT_EQ(game.SpeedPace(), 1);
    EXPECT_EQ(game.SpeedMedium(), 3);
    EXPECT_EQ(game.SpeedFast(), 6);
    EXPECT_FLOAT_EQ(game.SoundFXVolume(), 0);
    EXPECT_FLOAT_EQ(game.MusicVolume(), 0.25f);
    EXPECT_EQ(game.MasterAnnounceInterval(), 65535);
    EXPECT_EQ(game.AutoKickTimeout(), 0);
    EXPECT_EQ(game.MaxRooms(), 0);
    EXPECT_EQ(game.PingMeasurementInterval(), 1000);

    // Correcting values while loading does not count as a change by the user.
    EXPECT_FALSE(game.NeedsSave());
    game.SetBrightness(25);
    EXPECT_EQ(game.Brightness(), 20);
    game.SetBrightness(-3);
    EXPECT_EQ(game.Brightness(), 0);
    game.SetMusicVolume(-0.5f);
    EXPECT_FLOAT_EQ(game.MusicVolume(), 0);
    game.SetSoundFXVolume(3);
    EXPECT_FLOAT_EQ(game.SoundFXVolume(), 1);
    EXPECT_TRUE(game.NeedsSave());
}

TEST(Settings, TwoObjectsShareOneFile) {
    TTempExeDir dir;
    TMainSettings main;
    TGameSettings game;
    main.SetFullScreen(true);
    main.SetResolution({1280, 720, 75});
    game.SetMultiplayerName("Ada");
    game.SetBrightness(5);
    // Both objects loaded before either one saved, so main has not seen the new name and
    // brightness. Its later save must merge into the file on disk and not write back what it
    // loaded.
    game.SaveSettings(false);
    main.SaveSettings(false);
    EXPECT_FALSE(main.NeedsSave());
    EXPECT_FALSE(game.NeedsSave());
    // A second pair reads the file while the first is still alive, so the values must come from
    // disk.
    TMainSettings main2;
    TGameSettings game2;
    EXPECT_TRUE(main2.FullScreen());
    EXPECT_EQ(main2.Resolution().RefreshRate, 75);
    EXPECT_EQ(game2.MultiplayerName(), "Ada");
    EXPECT_EQ(game2.Brightness(), 5);
}

TEST(Settings, FailedWriteKeepsThePreviousFileAndNeverThrowsFromTheDestructor) {
    TTempExeDir dir;
    WriteFileText(SettingsFile(), "[GFX]\nBrightness=3\n");
    // Saving goes through a ".tmp" file beside the target. A folder with that name blocks this
    // step before the real file is touched.
    ASSERT_TRUE(ForceDirectories(SettingsFile() + ".tmp")); // the temporary file cannot be made
    {
        TGameSettings game;
        game.SetBrightness(9);
        EXPECT_THROW(game.SaveSettings(false), std::exception);
        // A failed save must leave the change marked as pending, so that it can be tried again.
        EXPECT_TRUE(game.NeedsSave());
    } // the destructor's save fails quietly
    // Even the bare LF line ends are still there, which shows that the file was not rewritten.
    EXPECT_EQ(ReadFileText(SettingsFile()), "[GFX]\nBrightness=3\n");
}

TEST(Settings, TruncatedFilesLoadCleanly) {
    TTempExeDir dir;
    {
        TGameSettings game;
        game.SetMultiplayerName("Truncated");
    }
    const std::string full = ReadFileText(SettingsFile());
    // Steps of 7 cut through sections, keys and values, starting with an empty file. The
    // destructor rewrites the file in each round, so the cut text is always taken from the saved
    // copy. A cut can leave a different but valid number, such as 10 from 100, so only the limits
    // are checked.
    for (size_t n = 0; n < full.size(); n += 7) {
        WriteFileText(SettingsFile(), full.substr(0, n));
        TGameSettings game;
        EXPECT_LE(game.Brightness(), 20);
        EXPECT_GE(game.SpeedPace(), 1);
    }
}
