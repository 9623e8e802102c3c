#include <gtest/gtest.h>

#include <string>

#include "DataGen_Fonts.h"
#include "DataGen_Maps.h"
#include "DataGen_Sprites.h"
#include "DemoMenu.h"
#include "TestGameContext.h"
#include "TestGameSession.h"
#include "TestSupport.h"
#include "Vyn_Events.h"
#include "Vyn_MissionLoad.h"
#include "Vyn_Random.h"
#include "Vyn_ResourceMapElements.h"
#include "Vyn_Terrain.h"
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
            int32_t Players, Houses, Events;
        };
        for (const TCase& c : {TCase{"Maps/Highlands/Highlands.dat", mpm_Single, 3, 6, 2},
                               TCase{"Maps/Meadow/Meadow.dat", mpm_Single, 2, 0, 0},
                               TCase{"MapsMP/Highlands/Highlands.dat", mpm_Multiplayer, 8, 4, 0}}) {
            TTerrain terrain; // with the loaded pack's tables
            TTerrain* old = gTerrain;
            gTerrain = &terrain;
            SetRandomSeed(4);
            TMissionParserStandard parser(c.Mode, false);
            EXPECT_TRUE(parser.LoadMission(exe.File(c.File))) << c.File;
            EXPECT_EQ(parser.fFatalErrors, "") << c.File;
            EXPECT_EQ(parser.fMinorErrors, "") << c.File;
            ASSERT_NE(gPlayers, nullptr) << c.File;
            EXPECT_EQ(gPlayers->Count(), c.Players) << c.File;
            int32_t houses = 0;
            for (int32_t i = 0; i < gPlayers->Count(); i++) houses += gPlayers->GetPlayer(i).Houses.Count();
            EXPECT_EQ(houses, c.Houses) << c.File;
            gPlayers->AfterMissionInit(true);
            TVynEventsManager events;
            const std::string evt = std::string(c.File).substr(0, std::string(c.File).size() - 4) + ".evt";
            events.LoadFromFile(exe.File(evt));
            EXPECT_EQ(events.Count(), c.Events) << c.File;
            game.Exiting = true;
            FreeGamePlayers();
            game.Exiting = false;
            gTerrain = old;
        }
    }
    ResetMapElements();
}
