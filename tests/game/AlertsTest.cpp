#include <gtest/gtest.h>

#include <vector>

#include "TestGameSession.h"
#include "Vyn_Alerts.h"
#include "Vyn_RenderHooks.h"
#include "WorldFixture.h"

namespace {

TVynPointF F(float X, float Y) {
    return {X, Y};
}

// Runs the game timer events of the ticks From..To, one tick per event.
void RunTicks(TTestGameSession& Game, TVynAlerts& Alerts, uint32_t From, uint32_t To) {
    for (uint32_t t = From; t <= To; t++) {
        Game.Tick = t;
        Alerts.UpdateState();
    }
}

struct TAlertIcon {
    TVynPointF Loc;
    uint16_t Sprite;
    uint32_t Color;
};

class TIconRecorder : public TRenderPool {
public:
    TIconRecorder() { SetRenderPool(this); }
    ~TIconRecorder() override { SetRenderPool(nullptr); }
    void QueueAlertIcon(TVynPointF Loc, uint16_t Sprite, uint32_t Color) override {
        Icons.push_back({Loc, Sprite, Color});
    }
    std::vector<TAlertIcon> Icons;
};

} // namespace

TEST(Alerts, AnOwnerKeepsAtMostSixBeacons) {
    TTestGameSession game;
    worldfix::TSoundRecorder sound;
    TVynAlerts alerts;
    game.Tick = 1000;
    alerts.AddBeacon(F(5, 5), 1); // another owner's, expires first of all
    for (int i = 0; i < 6; i++) {
        game.Tick = 1001 + uint32_t(i);
        alerts.AddBeacon(F(10.0f + float(i), 10), 0);
    }
    ASSERT_EQ(alerts.GetCount(), 7);
    // The 7th replaces the live one that expires first (placed at 1001), not the other owner's.
    game.Tick = 1010;
    alerts.AddBeacon(F(30, 30), 0);
    ASSERT_EQ(alerts.GetCount(), 7);
    EXPECT_EQ(alerts.GetAlert(0)->fOwner, 1);
    EXPECT_EQ(alerts.GetAlert(1)->fLoc.X, 11.0f);
    EXPECT_EQ(alerts.GetAlert(6)->fExpiryTick, 1090u);
    EXPECT_EQ(sound.FileSounds, std::vector<TFileSound>(8, fs_Beacon));

    // The beacon of tick 1000 goes with the first update at 1080 or later.
    RunTicks(game, alerts, 1011, 1079);
    EXPECT_EQ(alerts.GetCount(), 7);
    RunTicks(game, alerts, 1080, 1080);
    EXPECT_EQ(alerts.GetCount(), 6);
    EXPECT_EQ(alerts.GetAlert(0)->fOwner, 0);
}

TEST(Alerts, AttacksNearbyRenewOneAlert) {
    TTestGameSession game;
    TVynAlerts alerts;
    game.Tick = 100;
    alerts.AddAttacked(F(10, 10), 0, an_Troops);
    game.Tick = 130;
    alerts.AddAttacked(F(10, 33.9f), 0, an_Troops); // 23.9 tiles away: the same alert, renewed
    ASSERT_EQ(alerts.GetCount(), 1);
    EXPECT_EQ(alerts.GetAlert(0)->fExpiryTick, 190u);
    EXPECT_EQ(alerts.GetAlert(0)->fLoc.Y, 10.0f);
    alerts.AddAttacked(F(10, 34), 0, an_Troops); // 24 tiles away
    alerts.AddAttacked(F(11, 10), 0, an_Town);   // a house next to the troops
    alerts.AddAttacked(F(10, 10), 1, an_Troops); // another owner
    EXPECT_EQ(alerts.GetCount(), 4);
    RunTicks(game, alerts, 131, 190);
    EXPECT_EQ(alerts.GetCount(), 0);
}

TEST(Alerts, AttackOutOfViewIsAnnouncedEveryTwentyUpdates) {
    TTestGameSession game;
    worldfix::TSoundRecorder sound;
    TVynAlerts alerts;
    game.Visible = MakeRect(0, 0, 20, 20);
    game.Tick = 5;
    alerts.AddAttacked(F(10, 10), 0, an_Citizens); // in view
    alerts.AddAttacked(F(50, 50), 1, an_Citizens); // out of view, another player's
    auto* seen = static_cast<TVynAlertAttacked*>(alerts.GetAlert(0));
    auto* other = static_cast<TVynAlertAttacked*>(alerts.GetAlert(1));
    EXPECT_TRUE(seen->IsShownOnMinimap());
    EXPECT_FALSE(seen->IsShownOnMap());

    // Keep both alive and drive the view counter through the updates of every tenth tick.
    auto step = [&](uint32_t To) {
        for (uint32_t t = game.Tick + 1; t <= To; t++) {
            game.Tick = t;
            alerts.AddAttacked(F(10, 10), 0, an_Citizens);
            alerts.AddAttacked(F(50, 50), 1, an_Citizens);
            alerts.UpdateState();
        }
    };
    step(10);
    EXPECT_EQ(seen->fLastLookedAt, 0);
    EXPECT_FALSE(seen->IsShownOnMinimap());
    EXPECT_EQ(other->fLastLookedAt, 20);     // announced at the first update, but not here
    game.Visible = MakeRect(30, 30, 40, 40); // the view moves away
    step(200);
    EXPECT_EQ(seen->fLastLookedAt, 19);
    EXPECT_FALSE(seen->IsShownOnMinimap());
    EXPECT_TRUE(sound.AttackNotices.empty());
    step(210);
    EXPECT_TRUE(seen->IsShownOnMinimap());
    EXPECT_EQ(sound.AttackNotices, std::vector<TAttackNotification>{an_Citizens});
    step(400);
    EXPECT_EQ(sound.AttackNotices.size(), 1u);
    EXPECT_EQ(seen->fLastLookedAt, 39);
    step(410); // 20 updates after the first notice, again
    EXPECT_EQ(sound.AttackNotices.size(), 2u);
    EXPECT_EQ(other->fLastLookedAt, 20);
}

TEST(Alerts, PaintQueuesTheBeaconsNearTheView) {
    TTestGameSession game;
    TIconRecorder pool;
    TVynAlerts alerts;
    game.Visible = MakeRect(10, 10, 20, 20);
    alerts.AddBeacon(F(24, 15), 2);    // inside the frame grown by 4
    alerts.AddBeacon(F(24.5f, 15), 2); // outside
    alerts.AddAttacked(F(15, 15), 2, an_Town);
    alerts.Paint();
    ASSERT_EQ(pool.Icons.size(), 1u);
    EXPECT_EQ(pool.Icons[0].Loc.X, 24.0f);
    EXPECT_EQ(pool.Icons[0].Sprite, 250);
    EXPECT_EQ(pool.Icons[0].Color, PlayersContext().FlagColor(2));
    EXPECT_EQ(alerts.GetAlert(0)->GetMinimapIcon(), MakePic(rx_GUI, 54));
    EXPECT_EQ(alerts.GetAlert(2)->GetMinimapIcon(), MakePic(rx_GUI, 53));
}
