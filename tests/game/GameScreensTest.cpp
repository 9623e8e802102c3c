// The running game's hooks: the map cursor and wheel zoom, the lobby's binding and the network
// handlers, the map editor's save.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "Vyn_CursorState.h"
#include "Vyn_GameReplay.h"
#include "Vyn_MapEditor.h"
#include "Vyn_Paths.h"
#include "Vyn_Saves.h"

using namespace gamefix;

namespace {

TRecordingScreen& ScreenOf(TVynGame& G) {
    return dynamic_cast<TRecordingScreen&>(*G.ActiveInterface);
}

TVynNetSlot Slot(const char* Name, int32_t Loc, int32_t Team, uint8_t Type = 0) {
    return TVynNetSlot{Name, Loc, Type, Team, Loc * 10, 0xFF000000u + uint32_t(Loc)};
}

} // namespace

// A 32 x 32 map of vertices 30 high (0.9 tiles of raise) seen from (16, 16) on a 1024 x 768 screen.
TEST(GameCursor, ScreenPointsGiveTheirTilesAtThreeZooms) {
    TRecordingHost host;
    TGameWorld w(sm_Single, OpenRows(32, 32), 1);
    w.Start();
    TRecordingScreen& screen = ScreenOf(w.Game());
    screen.View = {16, 16};
    struct TCase {
        float Zoom;
        int32_t X, Y;
        uint16_t CellX, CellY;
    };
    const TCase cases[] = {
        {1, 644, 404, 17, 18},    {1, 0, 0, 1, 8},           {1, 1023, 767, 26, 27}, {1, 624, 364, 16, 17},
        {1, 700, 300, 18, 15},    {1, 100, 700, 3, 25},      {1, 624, 60, 16, 9},    {0.5f, 644, 404, 18, 18},
        {0.5f, 700, 300, 20, 13}, {0.5f, 1023, 767, 32, 32}, // both clamped to the map's last tile
        {0.5f, 100, 700, 1, 32},  {0.5f, 624, 60, 16, 1},    // clamped to the first column, row
        {2, 644, 404, 17, 18},    {2, 0, 0, 9, 13},          {2, 1023, 767, 21, 22}, {2, 700, 300, 17, 16},
        {2, 100, 700, 10, 21},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.Zoom << " at " << c.X << "," << c.Y);
        screen.Zoom = c.Zoom;
        w.Game().UpdateCursor(c.X, c.Y, SHIFT_LEFT_BUTTON);
        EXPECT_EQ(CursorState.Cell.X, c.CellX);
        EXPECT_EQ(CursorState.Cell.Y, c.CellY);
        EXPECT_EQ(CursorState.Shift, SHIFT_LEFT_BUTTON);
    }
    // The float point: straight from the camera on X, raised ground corrected on Y.
    screen.Zoom = 1;
    w.Game().UpdateCursor(644, 404, 0);
    EXPECT_FLOAT_EQ(CursorState.Float.X, 16.5f);
    EXPECT_NEAR(CursorState.Float.Y, 16.5f + 30 / 33.333f, 1e-4);
}

TEST(GameCursor, WheelZoomKeepsTheMapPointUnderThePointer) {
    TRecordingHost host;
    TGameWorld w(sm_Single, OpenRows(32, 32), 1);
    w.Start();
    TRecordingScreen& screen = ScreenOf(w.Game());
    screen.View = {16, 16};
    w.Game().UpdateCursor(800, 200, 0);
    const TVynPointF before = CursorState.Float;
    w.Game().MouseWheel(0, 1000, 800, 200); // half a zoom step in
    EXPECT_FLOAT_EQ(screen.Zoom, 1.5f);
    EXPECT_NEAR(CursorState.Float.X, before.X, 1e-4);
    EXPECT_NEAR(CursorState.Float.Y, before.Y, 1e-4);
    EXPECT_NE(screen.View.X, 16);
    // Off the screen the wheel does not zoom.
    w.Game().MouseWheel(0, 1000, -1, 200);
    EXPECT_FLOAT_EQ(screen.Zoom, 1.5f);
}

TEST(GameLobby, SlotsBindPlayersTeamsAndTheLocalPlayer) {
    TRecordingHost host;
    TFakeNetwork net;
    net.Lobby = {Slot("Ann", 3, 1), Slot("Bob", 1, 1), Slot("Cid", 4, 0, 1)};
    net.Me = 2;
    net.Peacetime = 12;
    net.Loading = true;
    TGameWorld w(sm_Multiplayer, OpenRows(24, 24), 4, &net);
    for (int32_t i = 0; i < 4; i++) w.Player(i).AddUnit(uk_Serf, P(uint16_t(3 + 3 * i), 5), false, false);
    TVynPlayer* ann = &w.Player(2);
    w.Start("", std::make_unique<TGameInputProcess_Single>(rs_Recording));
    EXPECT_EQ(w.Game().Options.Peacetime, 12);
    ASSERT_EQ(gPlayers->Count(), 3) << "the unused player 2 (index 1) is gone";
    EXPECT_EQ(gLocalPlayer, &gPlayers->GetPlayer(0)) << "Bob's start location 1";
    EXPECT_EQ(&gPlayers->GetPlayer(1), ann);
    EXPECT_EQ(ann->PlayerName, "Ann");
    EXPECT_EQ(gPlayers->GetPlayer(2).PlayerType, pct_Computer);
    EXPECT_EQ(ann->FlagColor, 0xFF000003u);
    EXPECT_EQ(gPlayers->CheckAlliance(0, 1), at_Ally) << "the same team";
    EXPECT_EQ(gPlayers->CheckAlliance(0, 2), at_Enemy) << "no team";
    EXPECT_EQ(net.SlotOfPlayer(1), 1) << "slots follow the renumbered players";
    EXPECT_EQ(net.SlotOfPlayer(2), 3);
    EXPECT_NE(std::find(net.Log.begin(), net.Log.end(), "created"), net.Log.end());
    EXPECT_EQ(ScreenOf(w.Game()).LastWaited, (std::vector<std::string>{"waiting"}));
    EXPECT_TRUE(w.Game().WaitingForNetwork);
    w.Game().DropWaitedPlayers();
    EXPECT_EQ(net.Log.back(), "drop 1");
    ASSERT_TRUE(net.OnPlay && net.OnTextMessage && net.OnDisconnect);
    net.Loading = false;
    net.OnPlay();
    EXPECT_FALSE(w.Game().WaitingForNetwork);
    EXPECT_EQ(net.Log.back(), "announce Test");
    net.OnTextMessage("hello");
    EXPECT_EQ(host.Log.back(), "chat hello");
    net.InGame = false; // back in the lobby: no one is waited for
    EXPECT_THROW(w.Game().GameWaitingForNetwork(true), EAssertionFailed);
    EXPECT_THROW(w.Game().DropWaitedPlayers(), EAssertionFailed);
}

TEST(GameLobby, BadStartLocationsAreRefusedBeforeUse) {
    const std::vector<std::vector<TVynNetSlot>> lobbies = {
        {Slot("A", 0, 0)},
        {Slot("A", 9, 0)},
        {Slot("A", -3, 0)},
        {Slot("A", 1, 0), Slot("B", 1, 0)},
        {Slot("A", 1, 0), Slot("B", 3, 0)}, // beyond the map's two players
    };
    for (const auto& lobby : lobbies) {
        TRecordingHost host;
        TFakeNetwork net;
        net.Lobby = lobby;
        TGameWorld w(sm_Multiplayer, OpenRows(16, 16), 2, &net);
        EXPECT_THROW(w.Start("", std::make_unique<TGameInputProcess_Single>(rs_Recording)), EGameError)
            << lobby.size() << " slots, first at " << lobby[0].StartLocation;
        EXPECT_EQ(gPlayers->Count(), 2) << "nothing was changed";
        EXPECT_TRUE(net.Slots.empty());
    }
}

TEST(GameLobby, ALostConnectionEndsAGameNotYetRunningAndReconnectsARunningOne) {
    TRecordingHost host;
    TFakeNetwork net;
    net.Lobby = {Slot("Ann", 1, 0), Slot("Bob", 2, 0)};
    {
        TGameWorld w(sm_Multiplayer, OpenRows(16, 16), 2, &net);
        w.Start("", std::make_unique<TGameInputProcess_Single>(rs_Recording));
        net.Log.clear();
        net.OnDisconnect("cable");
        EXPECT_EQ(net.Log, (TCallLog{"post Connection failed: cable", "reconnect"}));
        ASSERT_TRUE(net.OnJoinFailed);
        EXPECT_TRUE(gGame);
        net.InGame = false;
        net.OnJoinFailed("timeout");
        EXPECT_EQ(net.Log.back(), "disconnect");
        EXPECT_EQ(host.Log.back(), "stop gr_Disconnect");
        EXPECT_EQ(gGame, nullptr);
    }
}

TEST(GameEditor, SaveEditorMapWritesTheMapAndKeepsEightPlayers) {
    TTempExeDir exe;
    TRecordingHost host;
    TGameWorld w(sm_MapEditor, TGameWorld::Empty);
    w.Game().StartEmptyMap(32, 32);
    w.Game().SaveEditorMap("", false);
    EXPECT_FALSE(DirectoryExists(ExeDir + "Maps"));
    for (const char* bad : {"../up", "a/b", ".."}) {
        EXPECT_THROW(w.Game().SaveEditorMap(bad, false), EGameError) << bad;
        EXPECT_EQ(gPlayers->Count(), 8);
    }
    EXPECT_FALSE(DirectoryExists(ExeDir + "Maps"));
    w.Game().SaveEditorMap("Isle", true);
    EXPECT_TRUE(FileExists(ExeDir + "MapsMP/Isle/Isle.map"));
    EXPECT_EQ(w.Game().GameName, "Isle");
    EXPECT_EQ(gPlayers->Count(), 8);
    EXPECT_EQ(gLocalPlayer, &gPlayers->GetPlayer(0));
    ASSERT_TRUE(w.Game().MapEditor);
}

TEST(GamePreview, ASinglePlayerSaveHasAMinimapAndAMultiplayerOneNone) {
    TTempExeDir exe;
    TRecordingHost host;
    TFakeNetwork net;
    {
        TGameWorld w(sm_Single, OpenRows(16, 16), 1);
        w.Start();
        w.Game().SaveGame("sp");
    }
    {
        TGameWorld w(sm_Multiplayer, OpenRows(16, 16), 1, &net);
        w.Start("", std::make_unique<TGameInputProcess_Single>(rs_Recording));
        w.Game().SaveGame("mp");
    }
    TVynGameMinimap minimap;
    EXPECT_TRUE(TVynSaveInfo(ExeDir + "Saves/", "sp").LoadMinimap(minimap));
    EXPECT_FALSE(TVynSaveInfo(ExeDir + "SavesMP/", "mp").LoadMinimap(minimap));
    EXPECT_FALSE(TVynSaveInfo(ExeDir + "Saves/", "none").LoadMinimap(minimap));
}

TEST(GameInterface, UpdateUIRefreshesTheMinimapEveryTenthTickUnlessPaused) {
    struct TCountingMinimap : TVynGameMinimap {
        int* Refreshes;
        explicit TCountingMinimap(int* R) : Refreshes(R) {}
        void Refresh() override { (*Refreshes)++; }
    };
    struct THost : TRecordingHost {
        int Refreshes = 0;
        std::unique_ptr<TVynGameMinimap> CreateMinimap(bool) override {
            return std::make_unique<TCountingMinimap>(&Refreshes);
        }
    } host;
    TGameWorld w(sm_Single, OpenRows(16, 16), 1);
    w.Start();
    const int atStart = host.Refreshes; // the screens' sync after the start
    EXPECT_EQ(atStart, 1);
    for (uint32_t g = 1; g <= 30; g++) w.Game().UpdateUI(g);
    EXPECT_EQ(host.Refreshes, atStart + 3);
    w.Game().IsPaused = true;
    w.Game().UpdateUI(40);
    EXPECT_EQ(host.Refreshes, atStart + 3);
}

TEST(GameLobby, CommandPacksReachTheQueueWhichNamesThePlayersWaitedFor) {
    struct TWaitQueue : TGameInputProcess_Single, TVynMultiplayerQueue {
        TWaitQueue() : TGameInputProcess_Single(rs_Recording) {}
        int32_t Waits = 0;
        bool TickCommandsReady(uint32_t) override { return false; }
        void WaitStep(uint32_t) override { Waits++; }
        int32_t WaitCount() const override { return Waits; }
        std::vector<std::string> GetWaitedPlayers(uint32_t Tick) const override {
            return {"Bob at " + std::to_string(Tick)};
        }
        void ReceivePacket(int32_t Slot, const std::string& Text) override {
            Packets.push_back(std::to_string(Slot) + " " + Text);
        }
        void ResendCommands(int32_t, uint32_t) override {}
        std::vector<std::string> Packets;
    };
    TRecordingHost host;
    TFakeNetwork net;
    net.Lobby = {Slot("Ann", 1, 0), Slot("Bob", 2, 0)};
    TGameWorld w(sm_Multiplayer, OpenRows(16, 16), 2, &net);
    auto queue = std::make_unique<TWaitQueue>();
    TWaitQueue& q = *queue;
    w.Start("", std::move(queue));
    net.OnCommands(2, "pack");
    EXPECT_EQ(q.Packets, (std::vector<std::string>{"2 pack"}));
    w.Run(6);
    EXPECT_TRUE(w.Game().WaitingForNetwork);
    EXPECT_EQ(w.Game().GameTick, 0u);
    EXPECT_EQ(ScreenOf(w.Game()).LastWaited, (std::vector<std::string>{"Bob at 1"}));
}
