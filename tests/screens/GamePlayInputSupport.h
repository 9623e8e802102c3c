#pragma once
// The running demo mission (a town with its militia, two computer neighbours) with the gameplay
// screen, a main object that records the pointer clip and warps, and helpers that click and drag
// on tiles through the application as the window's events arrive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GamePlaySupport.h"
#include "ScreenTiles.h"
#include "Vyn_CursorState.h"
#include "Vyn_GameCommands.h"
#include "Vyn_MainHost.h"
#include "Vyn_Terrain.h"
#include "houses/Vyn_Houses.h"
#include "players/Vyn_PlayersCollection.h"
#include "units/Vyn_Units_Warrior.h"

namespace inputfix {

class TRecordingMainHost : public TVynMainHost {
public:
    // The panel sits at (100, 50) on the desktop.
    TVynPointI PanelToScreen(TVynPointI P) const override { return {P.X + 100, P.Y + 50}; }
    TVynRect GetPanelScreenRect() const override { return {100, 50, 1124, 818}; }
    void ApplyCursorClip() override { Calls.push_back("clip normal"); }
    void ClipCursorTo(const TVynRect& R) override {
        Calls.push_back("clip " + std::to_string(R.Left) + " " + std::to_string(R.Top) + " " +
                        std::to_string(R.Right) + " " + std::to_string(R.Bottom));
    }
    void SetCursorPos(TVynPointI P) override {
        Calls.push_back("warp " + std::to_string(P.X) + " " + std::to_string(P.Y));
    }
    std::vector<std::string> Calls;
};

class GamePlayInput : public playfix::TDemoGame {
protected:
    TRecordingMainHost Host;

    void SetUp() override {
        SetMainHost(&Host);
        playfix::TDemoGame::SetUp();
        ASSERT_NE(gLocalPlayer, nullptr);
        ASSERT_EQ(gLocalPlayer->PlayerIndex, 0);
    }
    void TearDown() override {
        playfix::TDemoGame::TearDown();
        SetMainHost(nullptr);
        CursorState.Mode = cm_Select;
    }

    const TGameInputProcess& Queue() const { return *gGame->GameInputProcess; }
    int32_t Count() const { return Queue().Count(); }
    const TGameInputCommand& Last() const { return Queue().Stored(Queue().Count()).Command; }
    // The kinds of the commands issued since Before, in order.
    std::vector<uint8_t> KindsSince(int32_t Before) const {
        std::vector<uint8_t> k;
        for (int32_t i = Before + 1; i <= Count(); i++) k.push_back(Queue().Stored(i).Command.Kind);
        return k;
    }

    static bool Seen(TVynPoint C) { return gLocalPlayer->FogOfWar.TileVisibility(C.X, C.Y, false) > 0; }

    // Puts the tile near the middle of the map view.
    void Centre(TVynPoint C) { S->SetViewPosition({float(C.X) - 0.5f, float(C.Y) - 0.5f}); }
    // A pixel of the current view over the tile.
    TVynPointI PixelOf(TVynPoint C) const {
        if (const auto p = PixelOverTile(*S->View.Viewport, C)) return *p;
        ADD_FAILURE() << "no pixel over tile " << C.X << "," << C.Y;
        return S->View.Viewport->MapPointToScreen({float(C.X) - 0.5f, float(C.Y) - 0.5f});
    }
    static uint8_t Held(TMouseButton B) {
        return TShiftState{B == mbLeft ? ssLeft : B == mbRight ? ssRight : ssMiddle}.Bits();
    }
    void Move(TVynPointI P, uint8_t Shift = 0) { App->MouseMove(Shift, P.X, P.Y); }
    void Press(TMouseButton B, TVynPointI P) {
        App->MouseMove(0, P.X, P.Y);
        App->MouseDown(B, Held(B), P.X, P.Y);
    }
    void Release(TMouseButton B, TVynPointI P) { App->MouseUp(B, 0, P.X, P.Y); }
    void Click(TMouseButton B, TVynPoint C) {
        const TVynPointI p = PixelOf(C);
        Press(B, p);
        Release(B, p);
    }
    void KeyUp(uint16_t Key, TShiftState Shift = {}) { App->KeyUp(Key, Shift.Bits()); }

    // The demo town's militia commander.
    static TVynUnitWarrior* Militia() {
        for (int32_t i = 0; i < gLocalPlayer->Units.Count(); i++)
            if (auto* w = dynamic_cast<TVynUnitWarrior*>(gLocalPlayer->Units.GetUnit(i));
                w && w->IsCommander() && !w->IsDeadOrDying())
                return w;
        return nullptr;
    }
    // A seen tile near the start where a road plan may go and nothing stands.
    static TVynPoint FreeTile(TVynPoint Near, int32_t Skip = 0) {
        for (int32_t r = 0; r < 15; r++)
            for (int32_t y = Near.Y - r; y <= Near.Y + r; y++)
                for (int32_t x = Near.X - r; x <= Near.X + r; x++) {
                    const TVynPoint p{uint16_t(x), uint16_t(y)};
                    if (std::max(std::abs(x - Near.X), std::abs(y - Near.Y)) != r) continue;
                    if (!Seen(p) || !gLocalPlayer->CanAddFakeFieldPlan(p, 1) || gTerrain->FindUnitAt(p) ||
                        gPlayers->HousesHitTest(x, y))
                        continue;
                    if (Skip-- == 0) return p;
                }
        ADD_FAILURE() << "no free tile";
        return Near;
    }
};

} // namespace inputfix
