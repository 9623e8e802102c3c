// The live minimap over a running world: the local player's fog, owners' flag colours, units and
// animals, the map editor's warrior formations, and the alerts the minimap view reads.
#include <gtest/gtest.h>

#include "Vyn_Alerts.h"
#include "Vyn_CommonUtils.h"
#include "Vyn_MinimapSources.h"
#include "Vyn_Terrain.h"
#include "WorldFixture.h"
#include "gameplay/Vyn_GameMinimapLive.h"
#include "players/Vyn_PlayersCollection.h"

namespace {

using worldfix::P;

constexpr uint32_t GROUND = 0xFF336655u;
constexpr uint32_t WOLF = 0xFF0A0B0Cu;
constexpr uint32_t ME = 0xFF2040C0u, THEM = 0xFFC04020u;

// The live world with fixed tile and animal colours in place of the data pack's.
struct TFixedColours : TMinimapWorldLive {
    TFixedColours() { SetMinimapWorld(this); }
    ~TFixedColours() override { SetMinimapWorld(nullptr); }
    uint32_t TileColor(uint8_t) const override { return GROUND; }
    uint32_t UnitMapColor(uint8_t Kind) const override { return Kind == uk_Wolf ? WOLF : 0xFFFFFFFFu; }
};

struct LiveMinimap : ::testing::Test {
    worldfix::TPlayersWorld W{worldfix::OpenRows(12, 12), 2};
    void SetUp() override {
        W.Players->SetLocalPlayer(0);
        W.Player(0).FlagColor = ME;
        W.Player(1).FlagColor = THEM;
        for (int32_t y = 1; y <= 12; y++)
            for (int32_t x = 1; x <= 12; x++) W.Terrain.Land(y, x).Light = 0;
        // The local player sees the left side of the map only.
        for (int32_t y = 1; y <= 12; y += 2) W.Player(0).FogOfWar.RevealRadius(P(3, uint16_t(y)), 3, 255);
    }
    static uint32_t At(const TVynMinimap& M, int32_t X, int32_t Y) {
        return M.Colors.at(size_t(Y - 1) * M.MapX + size_t(X - 1));
    }
};

TEST_F(LiveMinimap, FogOwnersUnitsAndAnimals) {
    ASSERT_EQ(W.Player(0).FogOfWar.TileVisibility(10, 6, false), 0) << "the right side starts unseen";
    // Houses of the other player: one in view, one under the fog.
    W.Terrain.Land(3, 2).TileOwner = 1;
    W.Terrain.Land(3, 10).TileOwner = 1;
    W.Player(0).Units.AddUnit(0, uk_Serf, 4, 8, false);
    W.Player(1).Units.AddUnit(1, uk_Militia, 5, 8, false);
    W.Players->PlayerAnimals().Units.AddUnit(OWNER_ANIMALS, uk_Wolf, 3, 9, false);
    W.Players->PlayerAnimals().Units.AddUnit(OWNER_ANIMALS, uk_Wolf, 11, 2, false);

    TFixedColours world;
    TVynMinimap m(nullptr, false, false, nullptr);
    m.AttachToTerrain(nullptr);
    m.Refresh();
    EXPECT_EQ(At(m, 2, 3), THEM) << "a revealed owned tile takes the owner's colour";
    EXPECT_EQ(At(m, 10, 3), 0xFF000000u) << "an owned tile under the fog is black";
    EXPECT_EQ(At(m, 4, 8), ME) << "a unit in its owner's colour";
    EXPECT_EQ(At(m, 5, 8), THEM);
    EXPECT_EQ(At(m, 3, 9), WOLF) << "an animal in its kind's map colour";
    EXPECT_EQ(At(m, 11, 2), 0xFF000000u) << "and none shows through the fog";
    EXPECT_EQ(At(m, 2, 2), GROUND) << "bare ground at full sight, light 0";

    // A replay's viewer sees everything.
    W.Game.Replay = true;
    m.Refresh();
    EXPECT_EQ(At(m, 10, 3), THEM);
    EXPECT_EQ(At(m, 11, 2), WOLF);
    W.Game.Replay = false;
    // Without a local player too.
    W.Players->SetLocalPlayer(-1);
    m.Refresh();
    EXPECT_EQ(At(m, 10, 3), THEM);
}

TEST_F(LiveMinimap, EditorShowsWarriorFormations) {
    W.Game.MapEditor = true;
    TVynUnit* c = W.Player(1).Units.AddGroup(1, uk_Militia, 6, 6, dir_S, 2, 4, true);
    ASSERT_NE(c, nullptr);
    TFixedColours world;
    for (const bool editor : {true, false}) {
        SCOPED_TRACE(editor ? "editor" : "game");
        W.Players->SetLocalPlayer(-1);
        TVynMinimap m(nullptr, editor, false, nullptr);
        m.AttachToTerrain(nullptr);
        m.Refresh();
        // The commander's own tile, and the three members' places of its formation.
        EXPECT_EQ(At(m, 6, 6), THEM);
        int32_t marked = 0;
        for (uint32_t col : m.Colors) marked += col == THEM;
        EXPECT_EQ(marked, editor ? 4 : 1);
        for (int32_t k = 0; k < 3 && editor; k++) {
            bool inside = false;
            const TVynPoint p = PositionInFormation(6, 6, dir_S, k + 2, 2, 12, 12, inside);
            ASSERT_TRUE(inside);
            EXPECT_EQ(At(m, p.X, p.Y), THEM) << k;
        }
    }
}

TEST_F(LiveMinimap, GameMinimapInstallsItsWorldAndShowsAlerts) {
    W.Terrain.Land(3, 2).TileOwner = 1;
    {
        TVynGameMinimapLive live(false, nullptr);
        EXPECT_NE(dynamic_cast<TMinimapWorldLive*>(&MinimapWorld()), nullptr);
        live.AttachToTerrain();
        live.Refresh();
        EXPECT_EQ(At(live.Minimap(), 2, 3), THEM);
        EXPECT_EQ(live.Minimap().MapX, W.Terrain.MapX - 1);
    }
    EXPECT_EQ(dynamic_cast<TMinimapWorldLive*>(&MinimapWorld()), nullptr) << "the default world comes back";

    // The view's source reads the game's alerts through the minimap.
    TVynAlerts alerts;
    TVynMinimap m(nullptr, false, false, nullptr);
    TVynMinimapOfRender source(m);
    EXPECT_FALSE(source.HasAlerts());
    EXPECT_EQ(source.AlertCount(), 0);
    m.AttachToTerrain(&alerts);
    EXPECT_TRUE(source.HasAlerts());
    alerts.AddBeacon({4.5f, 7.5f}, 0);
    ASSERT_EQ(source.AlertCount(), 1);
    const TMinimapAlertIcon icon = source.GetAlert(0);
    EXPECT_TRUE(icon.ShownOnMinimap);
    EXPECT_EQ(icon.Icon, 54);
    EXPECT_EQ(icon.Loc.X, 4.5f);
    EXPECT_EQ(icon.Offset.X, -4);
    EXPECT_EQ(icon.Offset.Y, -10);
    EXPECT_EQ(icon.Color, alerts.GetAlert(0)->GetColor());
    EXPECT_FALSE(source.GetAlert(1).ShownOnMinimap) << "an index past the list shows nothing";
}

} // namespace
