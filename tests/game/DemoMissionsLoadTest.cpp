/*
 * The demo missions are loaded with the real mission parser, and one of them is then played on a
 * fake clock. Both tests write the pack to a temporary folder and open the demo menu first,
 * because terrain and missions rely on the tables it loads. Game, players, terrain and texts are
 * reached through globals, so each test sets them up before loading and clears them in a fixed
 * order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "DataGen_Fonts.h"
#include "DataGen_Maps.h"
#include "DataGen_Sprites.h"
#include "DataGen_Missions.h"
#include "DemoMenu.h"
#include "GameFixture.h"
#include "TestGameContext.h"
#include "TestGameSession.h"
#include "TestSupport.h"
#include "Vyn_Events.h"
#include "Vyn_Game.h"
#include "Vyn_MissionLoad.h"
#include "Vyn_Random.h"
#include "Vyn_ResourceMapElements.h"
#include "Vyn_Terrain.h"
#include "Vyn_TextLibrary.h"
#include "WorldFixture.h"
#include "players/Vyn_PlayersCollection.h"

// The demo pack's missions, read with the pack's own tables, load into a world without a warning.
TEST(DemoMissions, LoadWithoutErrors) {
    TTempExeDir exe;
    WriteDemoGameData(exe.Path());
    {
        TDemoMenu menu(exe.Path());
        TTestGameContext game;
        game.UnitData = &worldfix::TestUnitDat();
        game.HouseData = &worldfix::TestHouseDat();
        TTestGameSession session;
        struct TCase {
            const char* File;
            TMissionParsingMode Mode;
            // Houses is the sum over all players, and Events is the number of rules read from the
            // file beside the mission.
            int32_t Players, Houses, Events;
        };
        for (const TCase& c : {TCase{"Maps/Highlands/Highlands.dat", mpm_Single, 3, 7, 3},
                               TCase{"Maps/Meadow/Meadow.dat", mpm_Single, 2, 0, 0},
                               TCase{"MapsMP/Highlands/Highlands.dat", mpm_Multiplayer, 8, 4, 0},
                               TCase{"Tutorials/Town Tutorial/Town Tutorial.dat", mpm_Single, 1, 1, 8},
                               TCase{"Tutorials/Battle Tutorial/Battle Tutorial.dat", mpm_Single, 2, 0, 5}}) {
            TTerrain terrain; // with the loaded pack's tables
            TTerrain* old = gTerrain;
            // The parser reaches the map through this global, so the new terrain is installed
            // before it runs. The old pointer returns only after the players have been freed.
            gTerrain = &terrain;
            SetRandomSeed(4);
            TMissionParserStandard parser(c.Mode, false);
            EXPECT_TRUE(parser.LoadMission(exe.File(c.File))) << c.File;
            EXPECT_EQ(parser.fFatalErrors, "") << c.File;
            EXPECT_EQ(parser.fMinorErrors, "") << c.File;
            // Stops the test here, since the lines below use gPlayers without a check.
            ASSERT_NE(gPlayers, nullptr) << c.File;
            EXPECT_EQ(gPlayers->Count(), c.Players) << c.File;
            int32_t houses = 0;
            for (int32_t i = 0; i < gPlayers->Count(); i++) houses += gPlayers->GetPlayer(i).Houses.Count();
            EXPECT_EQ(houses, c.Houses) << c.File;
            gPlayers->AfterMissionInit(true);
            TVynEventsManager events;
            // Swaps the last four characters, so "Maps/Meadow/Meadow.dat" becomes
            // "Maps/Meadow/Meadow.evt". A mission without such a file simply keeps 0 events.
            const std::string evt = std::string(c.File).substr(0, std::string(c.File).size() - 4) + ".evt";
            events.LoadFromFile(exe.File(evt));
            EXPECT_EQ(events.Count(), c.Events) << c.File;
            // The flag is up only while the players are freed and is lowered again for the next
            // mission, which shares this context.
            game.Exiting = true;
            FreeGamePlayers();
            game.Exiting = false;
            gTerrain = old;
        }
    }
    ResetMapElements();
}

namespace {
// The recording host with the mission's events running, so their messages reach the screen.
class TEventsHost : public gamefix::TRecordingHost {
public:
    // Calls the base host directly and so passes over the version of the recording host between
    // them.
    void HandleTime(uint32_t Tick) override { TVynGameHost::HandleTime(Tick); }
};

// True only if every word occurs, in whatever order. Case counts, and a word may be part of a
// longer one.
bool Mentions(const std::string& Text, std::initializer_list<const char*> Words) {
    for (const char* w : Words)
        if (Text.find(w) == std::string::npos) return false;
    return true;
}
} // namespace

// The demo building mission left alone for half an hour of game time: its people eat at the inn
// of the start and nobody starves, and its first message says what they live on.
TEST(DemoMissions, BuildingMissionKeepsItsPeopleFedForHalfAnHour) {
    TTempExeDir exe;
    WriteDemoGameData(exe.Path());
    {
        TDemoMenu menu(exe.Path());
        TEventsHost host;
        host.KeepUnitsBusy = false;
        TFakeClock clock;
        // A failed ASSERT leaves the test at once, so the cleanup sits in a destructor. The guard
        // is declared after host and clock and is destroyed before them, which lets the game end
        // while both still exist. The game is deleted before the texts.
        struct TGameGuard {
            ~TGameGuard() {
                delete gGame;
                delete gTextLibrary;
                gTextLibrary = nullptr;
            }
        } guard;
        gTextLibrary = new TTextLibrary(exe.File("data/text/"), "eng");
        // The result is not kept because the constructor registers the object as gGame, which the
        // next line uses.
        new TVynGame(sm_Single, nullptr, nullptr);
        ASSERT_NO_THROW(gGame->GameStart(exe.File("Maps/Highlands/Highlands.dat"), "Demo"));
        ASSERT_NE(gLocalPlayer, nullptr);
        const int32_t citizens = gLocalPlayer->Stats.GetCitizensCount();
        ASSERT_GE(citizens, 15);
        // Ten ticks make a second of game time, so half an hour is 18000 ticks.
        constexpr uint32_t HALF_AN_HOUR = 30 * 60 * 10;
        // A pause or the end of the game also leaves the loop, which would otherwise never finish.
        // The two ASSERTs behind it tell such an early stop from a full run.
        while (gGame && gGame->GameTick < HALF_AN_HOUR && !gGame->IsPaused) {
            // No real time passes: the clock moves on by one timer interval and Poll then runs
            // what has become due.
            clock.Advance(gGame->Timer.Interval);
            gGame->Timer.Poll();
        }
        ASSERT_NE(gGame, nullptr);
        ASSERT_EQ(gGame->GameTick, HALF_AN_HOUR);
        EXPECT_EQ(gLocalPlayer->Stats.GetCitizensLost(), 0);
        EXPECT_EQ(gLocalPlayer->Stats.GetWarriorsLost(), 0);
        EXPECT_EQ(gLocalPlayer->Stats.GetCitizensCount(), citizens);
        // The welcome, shown in the first minute, names the food and the inn.
        const auto welcome = std::find_if(host.Log.begin(), host.Log.end(), [](const std::string& L) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test for messages to player 0.
            return L.rfind("message 0 ", 0) == 0 && Mentions(L, {"Welcome", "food", "inn"});
        });
        EXPECT_NE(welcome, host.Log.end());
    }
    ResetMapElements();
}
