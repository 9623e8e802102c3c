/*
 * Both tests cut generated mission scripts into commands and compare the positions in them with
 * the demo maps, without starting a game. The first rebuilds the occupied tiles from the commands
 * and checks each house against those before it, then roads, points and units against the finished
 * picture. The second collects the stores of computer players and searches the terrain around
 * them. Script positions count from 0 and terrain tiles from 1, hence the + 1 wherever a parameter
 * becomes a tile.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "AsciiMap.h"
#include "DataGen_Fonts.h"
#include "DataGen_Maps.h"
#include "DataGen_Missions.h"
#include "DataGen_Sprites.h"
#include "DemoMenu.h"
#include "TestGameContext.h"
#include "TestSupport.h"
#include "Vyn_MissionScript.h"
#include "Vyn_Random.h"
#include "Vyn_ResourceHouseTable.h"
#include "Vyn_ResourceMapElements.h"
#include "Vyn_Terrain.h"
#include "WorldFixture.h"

// What the mission loader will check, on the demo maps: every house site fits the bare terrain and
// keeps a free tile to the houses before it, and roads, fields and units lie on the playable map
// and off every house.
TEST(DemoMissions, SitesFitTheirMaps) {
    TTestGameContext context;
    context.HouseData = &worldfix::TestHouseDat();
    TTempDir dir;
    DataGenWriteDemoMaps(dir.Path());
    for (const TDataGenDemoMission& d :
         {DataGenDemoMissionBuilding(), DataGenDemoMissionMultiplayer(), DataGenDemoMissionTactic()}) {
        TTerrain t;
        t.SetDataTables(asciimap::TestTileData(), asciimap::TestObjectData());
        t.LoadMapFile(dir.File(d.Folder + "/" + d.Name + "/" + d.Name + ".map"), false);
        std::set<std::pair<int32_t, int32_t>> houseTiles;
        // The last column and row lie outside the playable part: on a map with MapX 64, x runs
        // from 1 to 63.
        auto playable = [&](int32_t X, int32_t Y) { return X >= 1 && Y >= 1 && X < t.MapX && Y < t.MapY; };
        // Turns the 4 by 4 building plan into map tiles. Row 4, column 3 of the plan falls on (X,
        // Y), so a house at (10, 10) can cover x 8 to 11 and y 7 to 10.
        auto addHouse = [&](THouseKind Kind, int32_t X, int32_t Y) {
            const auto& area = HouseStaticTable[Kind].BuildArea;
            std::set<std::pair<int32_t, int32_t>> cells;
            for (int32_t r = 1; r <= 4; r++)
                for (int32_t c = 1; c <= 4; c++)
                    if (area[r - 1][c - 1]) cells.insert({X + c - 3, Y + r - 4});
            for (auto [cx, cy] : cells) {
                EXPECT_TRUE(playable(cx, cy)) << d.Name << " house at " << X << "," << Y;
                // Looks at the tile and its eight neighbours, which demands a free tile between
                // houses, diagonally too. The new house's own tiles are added only after this
                // loop, or it would collide with itself.
                for (int32_t dy = -1; dy <= 1; dy++)
                    for (int32_t dx = -1; dx <= 1; dx++)
                        EXPECT_EQ(houseTiles.count({cx + dx, cy + dy}), 0u)
                            << d.Name << " house at " << X << "," << Y;
            }
            houseTiles.insert(cells.begin(), cells.end());
        };
        std::vector<std::pair<int32_t, int32_t>> roads, units, points;
        for (const TScriptCommand& c :
             TMissionParserCommon::CutAll(NormalizeMissionText(d.Script.Bytes(false)))) {
            // These hold a tile only for commands that start with a position. House, unit and
            // group commands have a kind in P[0] and their position in P[1] and P[2], so those
            // cases work out their own.
            const int32_t x = c.P[0] + 1, y = c.P[1] + 1;
            switch (c.Kind) {
            case ct_SetHouse: {
                const THouseKind kind = ScriptHouseIndex[c.P[0]];
                // Nothing is ever placed on this terrain, so the call judges the bare ground only.
                // Distance to other houses is left to addHouse.
                EXPECT_TRUE(t.HouseFitsForScript(kind, MakePoint(uint16_t(c.P[1] + 1), uint16_t(c.P[2] + 1))))
                    << d.Name << " house " << c.P[0] << " at " << c.P[1] << "," << c.P[2];
                addHouse(kind, c.P[1] + 1, c.P[2] + 1);
                break;
            }
            case ct_SetStock:
                addHouse(hk_Store, x, y);
                // A store brings three road tiles below it: at (10, 10) these are (8, 11), (9, 11)
                // and (10, 11). They are listed as roads so that a street command on one of them
                // counts as a repeat.
                for (int32_t dx = -2; dx <= 0; dx++) roads.push_back({x + dx, y + 1});
                break;
            case ct_SetStreet:
            case ct_SetField:
            case ct_SetWinefield:
                roads.push_back({x, y});
                break;
            case ct_SetUnit:
                units.push_back({c.P[1] + 1, c.P[2] + 1});
                break;
            case ct_SetGroup:
                units.push_back({c.P[1] + 1, c.P[2] + 1});
                break;
            case ct_CenterScreen:
            case ct_SendGroup:
            case ct_AttackPosition:
            case ct_AIStartPosition:
                // Points are targets and views, not things that stand on the map, so they may lie
                // on a house and only have to be playable.
                points.push_back({x, y});
                break;
            default:
                break;
            }
        }
        // Roads and units are checked after the whole script because a later command may put a
        // house on an earlier road. Streets, corn fields and wine fields share one set, so a field
        // on a street is a repeat as well.
        std::set<std::pair<int32_t, int32_t>> seen;
        for (auto p : roads) {
            EXPECT_TRUE(playable(p.first, p.second)) << d.Name << " road " << p.first << "," << p.second;
            EXPECT_EQ(houseTiles.count(p), 0u) << d.Name << " road on a house " << p.first << "," << p.second;
            EXPECT_TRUE(seen.insert(p).second) << d.Name << " road twice " << p.first << "," << p.second;
        }
        for (auto p : points)
            EXPECT_TRUE(playable(p.first, p.second)) << d.Name << " point " << p.first << "," << p.second;
        for (auto p : units) {
            EXPECT_TRUE(playable(p.first, p.second)) << d.Name << " point " << p.first << "," << p.second;
            EXPECT_EQ(houseTiles.count(p), 0u) << d.Name << " unit on a house " << p.first << "," << p.second;
        }
    }
}

// Around the store of each computer player of the building mission, the demo map, read with the
// pack's own tables, holds what its town planner looks for: stone to quarry and grown trees to
// fell within 20 tiles of the store, and ground for a coal, an iron and a gold mine, with a road
// tile before the entrance, within 40 steps.
TEST(DemoMissions, ComputerStoresHaveTheirTownsResourcesInReach) {
    TTempExeDir exe;
    WriteDemoGameData(exe.Path());
    {
        TDemoMenu menu(exe.Path());
        TTestGameContext context;
        context.HouseData = &worldfix::TestHouseDat();
        TTerrain t;
        // No test tables are set here, unlike in the test above, so the terrain uses those of the
        // pack the menu loaded.
        t.LoadMapFile(exe.File("Maps/Highlands/Highlands.map"), false);
        SetRandomSeed(4); // the stone search picks one of its finds
        std::vector<TVynPoint> stores;
        // Follows whose commands are being read: a change of player clears it and the computer
        // player command sets it. A store therefore counts only if that command comes before it in
        // the player's part of the script.
        bool computer = false;
        const TDataGenDemoMission d = DataGenDemoMissionBuilding();
        for (const TScriptCommand& c :
             TMissionParserCommon::CutAll(NormalizeMissionText(d.Script.Bytes(false)))) {
            if (c.Kind == ct_SetCurrPlayer) computer = false;
            if (c.Kind == ct_AIPlayer) computer = true;
            if (c.Kind == ct_SetStock && computer)
                stores.push_back(MakePoint(uint16_t(c.P[0] + 1), uint16_t(c.P[1] + 1)));
        }
        ASSERT_EQ(stores.size(), 2u);
        for (const TVynPoint s : stores) {
            SCOPED_TRACE("store at " + std::to_string(s.X) + "," + std::to_string(s.Y));
            // The searches start from the tile below the store, where its road lies, not from the
            // house itself.
            const TVynPoint below = MakePoint(s.X, uint16_t(s.Y + 1));
            TVynPointDir stone;
            EXPECT_TRUE(t.FindStone(below, 20, MakePoint(0, 0), stone));
            TVynPointDirList trees;
            TVynPointList free, stumps;
            t.FindTree(below, 20, MakePoint(0, 0), ta_Cut, trees, free, stumps);
            EXPECT_GT(trees.Count, 0);
            for (THouseKind mine : {hk_CoalMine, hk_IronMine, hk_GoldMine}) {
                bool found = false;
                // The limits keep the neighbouring rows used below on the map: y - 1 is at least 1
                // and y + 1 at most MapY - 1. Both loops also test found, so a hit ends the search
                // and is not overwritten by the next tile.
                for (int32_t y = std::max(s.Y - 40, 2); y <= std::min(s.Y + 40, t.MapY - 2) && !found; y++)
                    for (int32_t x = std::max(s.X - 40, 2); x <= std::min(s.X + 40, t.MapX - 2) && !found;
                         x++) {
                        // Cuts the square down to 40 steps without diagonals: 25 across and 20
                        // down make 45 and are passed over.
                        if (std::abs(x - s.X) + std::abs(y - s.Y) > 40) continue;
                        // Coal is read at the entrance tile itself and must be more than 1, while
                        // iron and gold are read one tile above it and any amount will do.
                        const bool ore = mine == hk_CoalMine   ? t.CoalAmountAt(x, y) > 1
                                         : mine == hk_IronMine ? t.IronAmountAt(x, y - 1) > 0
                                                               : t.GoldAmountAt(x, y - 1) > 0;
                        const TVynPoint e = MakePoint(uint16_t(x), uint16_t(y));
                        found = ore && t.CanPlaceHouse(e, mine) &&
                                t.CheckPassability(MakePoint(uint16_t(x), uint16_t(y + 1)), CanMakeRoads);
                    }
                EXPECT_TRUE(found) << "no site for house kind " << int(mine);
            }
        }
    }
    // The inner block ends first, so the menu and terrain are gone before the map element tables
    // shared by the whole process are reset for later tests.
    ResetMapElements();
}
