// What the running game reads of the gameplay screen's view: the alerts ask which tiles are in
// sight, the team names follow the units in sight from tick to tick, and the debug texts.
#include <gtest/gtest.h>

#include <vector>

#include "GamePlaySupport.h"
#include "Vyn_Alerts.h"
#include "Vyn_Defaults.h"
#include "Vyn_GameCommands.h"
#include "Vyn_RenderHooks.h"
#include "Vyn_SoundHooks.h"
#include "Vyn_Terrain.h"
#include "houses/Vyn_Houses.h"
#include "players/Vyn_PlayersCollection.h"
#include "units/Vyn_Units_Warrior.h"

namespace {

class TNoticeRecorder : public TSoundLibNull {
public:
    TNoticeRecorder() : FWas(gSoundLib) { SetSoundLib(this); }
    ~TNoticeRecorder() override { SetSoundLib(FWas); }
    void PlayAttackNotice(TAttackNotification Notice) override { Notices.push_back(Notice); }
    std::vector<TAttackNotification> Notices;

private:
    TSoundLib* FWas;
};

class TAlertIcons : public TRenderPool {
public:
    TAlertIcons() : FWas(gRenderPool) { SetRenderPool(this); }
    ~TAlertIcons() override { SetRenderPool(FWas); }
    void QueueAlertIcon(TVynPointF Loc, uint16_t Sprite, uint32_t) override {
        Icons.push_back({Loc, Sprite});
    }
    struct TIcon {
        TVynPointF Loc;
        uint16_t Sprite;
    };
    std::vector<TIcon> Icons;

private:
    TRenderPool* FWas;
};

class GamePlayView : public playfix::TDemoGame {
protected:
    void SetUp() override {
        playfix::TDemoGame::SetUp();
        if (HasFatalFailure()) return;
        // The camera on the store, where the town's people walk.
        const TVynPoint e = gLocalPlayer->FindHouse(hk_Store)->GetEntrance();
        S->SetViewPosition({float(e.X), float(e.Y)});
    }
    TVynRect Frame() const { return S->View.Viewport->GetMinimapFrame(); }
    // A map point in the middle of what the view shows.
    TVynPointF InView() const {
        const TVynRect r = Frame();
        return {float(r.Left + r.Right) / 2, float(r.Top + r.Bottom) / 2};
    }
    // A map point well away from the view, inside the map.
    TVynPointF OutOfView() const {
        const TVynRect r = Frame();
        const float y = float(r.Top + r.Bottom) / 2;
        if (r.Right + 30 < gTerrain->MapX) return {float(r.Right + 30), y};
        return {float(r.Left - 30), y};
    }
    static void RunTicks(int32_t N) {
        for (int32_t i = 0; i < N && gGame; i++) gGame->GameTimerTick();
    }
};

// An attack the player is looking at is not announced and keeps off the minimap; one out of view
// is announced at the next update.
TEST_F(GamePlayView, AttackInSightIsNotAnnounced) {
    TNoticeRecorder sound;
    const TVynPointF out = OutOfView();
    ASSERT_FALSE(PointFInRect(out, Frame()));
    const int8_t me = int8_t(gLocalPlayer->PlayerIndex);
    gGame->Alerts->AddAttacked(InView(), me, an_Troops);
    RunTicks(25); // two or three updates of the alerts
    EXPECT_TRUE(sound.Notices.empty()) << "the attack in sight was announced";
    ASSERT_GE(gGame->Alerts->GetCount(), 1);
    EXPECT_FALSE(gGame->Alerts->GetAlert(0)->IsShownOnMinimap());

    gGame->Alerts->AddAttacked(out, me, an_Town);
    RunTicks(11);
    EXPECT_EQ(sound.Notices, std::vector<TAttackNotification>{an_Town});
}

// A beacon in sight is queued for the map; one far off is not.
TEST_F(GamePlayView, BeaconsInSightAreDrawnOnTheMap) {
    TAlertIcons pool;
    const TVynPointF in = InView(), out = OutOfView();
    gGame->GameInputProcess->IssueBeacon(pc_MapBeacon, in);
    gGame->GameInputProcess->IssueBeacon(pc_MapBeacon, out);
    ASSERT_EQ(gGame->Alerts->GetCount(), 2);
    gGame->Alerts->Paint();
    ASSERT_EQ(pool.Icons.size(), 1u);
    EXPECT_FLOAT_EQ(pool.Icons[0].Loc.X, in.X);
    EXPECT_FLOAT_EQ(pool.Icons[0].Loc.Y, in.Y);
    EXPECT_EQ(pool.Icons[0].Sprite, 250);
}

// Names are collected every third interface tick and painted every frame, while game ticks run
// in between: a named unit that dies is freed by the world on time, no frame reads it after, and
// a dying unit gets no name.
TEST_F(GamePlayView, TeamNamesOutliveNoUnitTheyName) {
    gGame->ShowTeamNames = true;
    S->UpdateState(3);
    TVynUnit* victim = nullptr;
    TVynUnit* other = nullptr;
    for (const auto& n : S->NameUnits)
        if (TVynUnit* u = gPlayers->GetUnitByID(n.ID);
            u && !dynamic_cast<TVynUnitWarrior*>(u) && u->Owner == gLocalPlayer->PlayerIndex)
            (victim ? other : victim) = u;
    ASSERT_NE(other, nullptr) << "the store's people are in sight";
    const int32_t id = victim->ID;
    victim->KillUnit();
    // The ticks until the dying ends and the freeing pass runs, with the names of tick 3.
    for (int32_t i = 0; i < 80 && gLocalPlayer->Units.GetUnitByID(id); i++) RunTicks(1);
    EXPECT_EQ(gLocalPlayer->Units.GetUnitByID(id), nullptr) << "the names kept the dead unit";
    S->Paint(); // the sanitizer sees any read of the freed unit
    S->UpdateState(6);
    for (const auto& n : S->NameUnits) EXPECT_NE(n.ID, id);

    // A live unit gets its name; dying, it keeps its place in the world but gets none.
    S->NameUnits = {{other->ID, other->Owner}};
    S->Label_TeamName->SetLeft(-100);
    S->Paint();
    EXPECT_NE(S->Label_TeamName->Left, -100);
    other->KillUnit();
    S->Label_TeamName->SetLeft(-100);
    S->Paint();
    EXPECT_EQ(S->Label_TeamName->Left, -100);
}

// The debug texts show only under their switches; the switches are off in a build.
TEST_F(GamePlayView, DebugTextsFollowTheirSwitches) {
    S->UpdateState(3);
    for (TVynLabel* l : S->Label_Debug) EXPECT_FALSE(l->Visible);
    EXPECT_FALSE(S->Label_Evaluation->Visible);

    SW_SHOW_RENDER_COUNTS = SW_SHOW_POINTER_TOTALS = SW_SHOW_COMMAND_COUNT = true;
    SW_SHOW_SOUND_DEBUG = SW_SHOW_ARMY_EVALUATION = true;
    S->UpdateState(6);
    SW_SHOW_RENDER_COUNTS = SW_SHOW_POINTER_TOTALS = SW_SHOW_COMMAND_COUNT = false;
    SW_SHOW_SOUND_DEBUG = SW_SHOW_ARMY_EVALUATION = false;
    const std::string units = std::to_string(gPlayers->GetUnitCount()) + " units on map|";
    EXPECT_EQ(S->Label_Debug[0]->Caption.rfind(units, 0), 0u) << S->Label_Debug[0]->Caption;
    EXPECT_NE(S->Label_Debug[0]->Caption.find(" sprites/rendered|"), std::string::npos);
    EXPECT_NE(S->Label_Debug[0]->Caption.find(" controls rendered"), std::string::npos);
    EXPECT_EQ(S->Label_Debug[1]->Caption.rfind("Pointers: ", 0), 0u);
    EXPECT_EQ(S->Label_Debug[2]->Caption,
              std::to_string(gGame->GameInputProcess->Count()) + " commands stored");
    EXPECT_FALSE(S->Label_Debug[3]->Visible) << "the network delay is for multiplayer games";
    EXPECT_NE(S->Label_Debug[4]->Caption.find(" sounds playing"), std::string::npos);
    EXPECT_TRUE(S->Label_Evaluation->Visible);
    EXPECT_EQ(S->Label_Evaluation->Caption.rfind("Enemy 1: ", 0), 0u) << S->Label_Evaluation->Caption;
    for (size_t i : {0, 1, 2, 4}) EXPECT_TRUE(S->Label_Debug[i]->Visible) << i;

    S->UpdateState(9);
    for (TVynLabel* l : S->Label_Debug) EXPECT_FALSE(l->Visible);
}

TEST(GamePlayScreenFrames, OutlinedOnlyUnderTheirSwitch) {
    // The outlined shapes (the drop boxes' click catchers have no outline).
    auto shapes = [](const TVynInterfaceGamePlay& S) {
        std::vector<const TVynShape*> r;
        for (const TVynControl* c : S.Panel_Main->Childs)
            if (auto* s = dynamic_cast<const TVynShape*>(c); s && s->LineColor != 0) r.push_back(s);
        return r;
    };
    EXPECT_TRUE(shapes(TVynInterfaceGamePlay(1024, 768, false, false, nullptr)).empty());
    SW_SHOW_SCREEN_FRAMES = true;
    TVynInterfaceGamePlay s(1280, 1024, false, false, nullptr);
    SW_SHOW_SCREEN_FRAMES = false;
    const std::vector<const TVynShape*> f = shapes(s);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0]->AbsTop(), 96);
    EXPECT_EQ(f[0]->Width, 1024);
    EXPECT_EQ(f[0]->Height, 576);
    EXPECT_EQ(f[0]->LineColor, 0xFF00FFFFu); // yellow
    EXPECT_EQ(f[0]->FillColor, 0u);
    EXPECT_EQ(f[1]->AbsTop(), 0);
    EXPECT_EQ(f[1]->Height, 768);
    EXPECT_EQ(f[1]->LineColor, 0xFF00FF00u); // green
    EXPECT_FALSE(s.ControlUnderCursor(500, 300)) << "the outlines take no clicks";
}

} // namespace
