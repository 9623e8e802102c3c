#pragma once
// Worlds for the computer players' tests: real players that get the full AI, on open land.
//
//   aifix::TAIWorld w(2);
//   TVynUnitWarrior* g = w.Group(0, uk_Swordman, 10, 10, 4);
#include <memory>

#include "Vyn_AI.h"
#include "WorldFixture.h"
#include "houses/Vyn_HouseKinds.h"
#include "units/Vyn_Units_Warrior.h"

namespace aifix {

using worldfix::P;

// The full AI for every player made while it lives.
struct TFullAIInstalled {
    TFullAIInstalled() { InstallComputerPlayers(); }
    ~TFullAIInstalled() { UninstallComputerPlayers(); }
};

// Count recruits of the player waiting inside the barracks, as those that walked in.
inline void AddRecruits(TVynPlayer& Pl, TVynHouseBarracks* B, int32_t Count) {
    for (int32_t i = 0; i < Count; i++) {
        TVynUnit* r = Pl.AddUnit(uk_Recruit, MakePoint(uint16_t(2 + i), 2), true, false);
        gTerrain->UnitRem(r->CurrPosition);
        r->CurrPosition = r->PrevPosition = r->NextPosition = B->GetEntrance();
        r->PositionF = PointToPointF(B->GetEntrance());
        r->Visible = false;
        r->SetInHouse(B);
        r->Home = B->GetHousePointer();
        B->RecruitsAdd(r);
    }
}

class TAIWorld {
public:
    explicit TAIWorld(int32_t Players = 1, int W = 40, int H = 30) : World(worldfix::OpenRows(W, H), Players) {}

    TFullAIInstalled Installed;
    worldfix::TPlayersWorld World;

    TVynPlayer& Player(int32_t I) { return World.Player(I); }
    TVynPlayerAIFull& AI(int32_t I) { return static_cast<TVynPlayerAIFull&>(*Player(I).AI); }
    // A group of Count men facing south, three to a row; its commander.
    TVynUnitWarrior* Group(int32_t Owner, TUnitKind Kind, uint16_t X, uint16_t Y, int32_t Count) {
        return static_cast<TVynUnitWarrior*>(Player(Owner).AddUnitGroup(Kind, P(X, Y), dir_S, 3, Count, false));
    }
};

} // namespace aifix
