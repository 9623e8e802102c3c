// Passing a house doorway: in and out, the doorway count, exits pushing the unit in the way, the record.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Vyn_ResourceUnit.h"
#include "Vyn_Stream.h"
#include "WorldFixture.h"
#include "houses/Vyn_Houses.h"
#include "units/Vyn_UnitActionGoInOut.h"

using namespace worldfix;

namespace {

struct TDoorWorld {
    TTestWorld W{{"............", "............", "............", "............", "............",
                  "............", "............", "............", "............"}};
    TVynHouse* House = W.Houses().AddHouse(hk_Sawmill, 6, 5, 0, false);
    TVynPoint Door = House->GetEntrance();
    TVynPoint Street = PointBelow(Door);

    TDoorWorld() {
        // Serfs keep to roads: the street in front of the house is paved.
        TVynPointList road;
        for (int dx = -3; dx <= 3; dx++) road.AddEntry(MakePoint(uint16_t(Street.X + dx), Street.Y));
        W.Terrain.SetRoads(road, 0, true);
    }

    TUnitActionGoInOut* Action(TVynUnit* U) const {
        return U->UnitAction && U->UnitAction->ActName() == uak_GoInOut
                   ? static_cast<TUnitActionGoInOut*>(U->UnitAction)
                   : nullptr;
    }
    // A serf that has walked in.
    TVynUnit* Inside() {
        TVynUnit* u = W.AddBase(uk_Serf, Street.X, Street.Y);
        u->SetActionGoInOut(ua_Walk, GO_INSIDE, House);
        RunActionToEnd(u, 100, [](int) {});
        u->SetActionStay(0, ua_Walk);
        return u;
    }
};

int StepsThroughDoor(TUnitKind Kind) {
    const float speed = TestUnitDat().GetUnitDat(Kind).WalkSpeed();
    int n = 0;
    float step = 1;
    do {
        step -= speed;
        n++;
    } while (step > 0);
    return n;
}

} // namespace

TEST(UnitActionGoInOut, InThenOutWithTheDoorwayCountAndVisibility) {
    TDoorWorld d;
    TVynUnit* u = d.W.AddBase(uk_Serf, d.Street.X, d.Street.Y);
    u->SetActionGoInOut(ua_Walk, GO_INSIDE, d.House);
    ASSERT_TRUE(d.Action(u)->Locked);
    EXPECT_EQ(d.Action(u)->GetExplanation(), "Walking in/out");
    std::vector<bool> visible;
    const int in = RunActionToEnd(u, 100, [&](int n) {
        visible.push_back(u->Visible);
        if (n == 1) {
            EXPECT_EQ(d.W.Terrain.Land(d.Street).IsUnit, nullptr); // the street tile is given up at once
            EXPECT_EQ(u->Direction, dir_N);
            EXPECT_EQ(u->NextPosition, d.Door);
        }
        if (u->UnitAction) {
            EXPECT_EQ(d.House->DoorwayUse, 1);
        }
    });
    EXPECT_EQ(in, StepsThroughDoor(uk_Serf));
    // Invisible only in the tick the step reaches the door.
    EXPECT_EQ(std::count(visible.begin(), visible.end(), false), 1);
    EXPECT_FALSE(visible.back());
    EXPECT_EQ(u->PositionF.X, float(d.Door.X));
    EXPECT_EQ(u->PositionF.Y, float(d.Door.Y));
    EXPECT_EQ(u->InHouse, d.House);
    EXPECT_EQ(d.House->DoorwayUse, 0);

    u->SetActionStay(0, ua_Walk);
    u->UpdateState();
    u->SetActionGoInOut(ua_Walk, GO_OUTSIDE, d.House);
    const int out = RunActionToEnd(u, 100, [&](int n) {
        if (n == 1) {
            EXPECT_TRUE(u->Visible); // seen from the first moving tick
            EXPECT_EQ(d.W.Terrain.Land(d.Street).IsUnit, u);
            EXPECT_EQ(u->Direction, dir_S);
        }
    });
    EXPECT_EQ(out, StepsThroughDoor(uk_Serf));
    EXPECT_EQ(u->PositionF.Y, float(d.Street.Y));
    EXPECT_EQ(u->InHouse, nullptr);
    EXPECT_EQ(d.House->DoorwayUse, 0);
    EXPECT_FALSE(u->IsExchanging);
}

TEST(UnitActionGoInOut, TwoUnitsPassingStraightAreDrawnAside) {
    TDoorWorld d;
    TVynUnit* out = d.Inside();
    TVynUnit* in = d.W.AddBase(uk_Serf, d.Street.X, d.Street.Y);
    // The one going in updates first and frees the street tile for the one going out.
    in->SetActionGoInOut(ua_Walk, GO_INSIDE, d.House);
    in->UpdateState();
    out->SetActionGoInOut(ua_Walk, GO_OUTSIDE, d.House);
    out->UpdateState();
    EXPECT_EQ(d.House->DoorwayUse, 2);
    EXPECT_TRUE(out->IsExchanging);
    in->UpdateState();
    EXPECT_TRUE(in->IsExchanging);
}

TEST(UnitActionGoInOut, ExitPushesTheIdleUnitBelowAndChoosesAgainWhenTheTileIsTaken) {
    TDoorWorld d;
    TVynUnit* u = d.Inside();
    std::vector<TVynUnit*> below;
    for (int dx : {0, -1, 1}) below.push_back(d.W.Add(uk_Militia, d.Street.X + dx, d.Street.Y));
    u->SetActionGoInOut(ua_Walk, GO_OUTSIDE, d.House);
    u->UpdateState();
    TUnitActionGoInOut* a = d.Action(u);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->WaitingForPush);
    EXPECT_EQ(a->PushedUnit, below[0]);
    EXPECT_EQ(a->Street, d.Street);
    ASSERT_EQ(below[0]->UnitAction->ActName(), uak_WalkTo);
    EXPECT_EQ(d.House->DoorwayUse, 0); // nobody in the doorway yet

    // Someone else takes the tile the pushed unit leaves: the exit is chosen again, pushing the newcomer.
    below[0]->SetActionStay(1000, ua_Walk);
    const TVynPoint aside = MakePoint(d.Street.X, uint16_t(d.Street.Y + 2));
    d.W.Terrain.UnitWalk(d.Street, aside, below[0]);
    below[0]->CurrPosition = below[0]->PrevPosition = below[0]->NextPosition = aside;
    below[0]->PositionF = PointToPointF(aside);
    TVynUnit* newcomer = d.W.AddBase(uk_Serf, d.Street.X, d.Street.Y);
    u->UpdateState();
    EXPECT_FALSE(a->HasStarted);
    EXPECT_EQ(a->PushedUnit, nullptr);
    u->UpdateState();
    EXPECT_EQ(a->PushedUnit, newcomer);

    // Everyone moves on; the unit comes out once its tile is free, one unit to a tile throughout.
    for (int t = 0; t < 200 && u->UnitAction; t++) {
        if (!newcomer->UnitAction) newcomer->SetActionStay(1000, ua_Walk);
        d.W.Tick();
        d.W.ExpectOneUnitPerTile();
    }
    EXPECT_EQ(u->UnitAction, nullptr);
    EXPECT_EQ(u->NextPosition, d.Street);
    EXPECT_EQ(u->InHouse, nullptr);
}

TEST(UnitActionGoInOut, RecordRoundTripsAndTheDoorwayCountIsRebuiltAfterALoad) {
    TDoorWorld d;
    TVynUnit* u = d.W.Add(uk_Serf, d.Street.X, d.Street.Y);
    u->SetActionGoInOut(ua_Walk, GO_INSIDE, d.House);
    u->UpdateState();
    u->UpdateState();
    const std::vector<uint8_t> bytes = CheckActionRecord(*u->UnitAction, u);
    std::vector<uint8_t> badDir = bytes, badStep = bytes;
    badDir[7 + 4 + 4 + 4] = 3; // GoDirection neither in nor out
    badStep[7 + 3] = 0x7F;     // Step far above 1
    for (const auto& bad : {badDir, badStep})
        EXPECT_THROW(LoadActionBytes(uak_GoInOut, bad, u), EStreamError);

    // The count is not saved: a loaded house starts from 0 and the loaded doorway action adds itself.
    TVynMemoryStream s;
    d.W.Units().Save(s);
    d.House->DoorwayUse = 0;
    auto loaded = std::make_unique<TVynUnitsCollection>();
    TVynMemoryStream in = StreamOf(s.Bytes(), s.Bytes().size());
    loaded->Load(in);
    loaded->ResolveReferences();
    EXPECT_EQ(d.House->DoorwayUse, 1);
    TVynMemoryStream again;
    loaded->Save(again);
    EXPECT_EQ(again.Bytes(), s.Bytes());
    d.W.Game.Exiting = true; // the copy goes without giving back what the original holds
    loaded.reset();
    d.House->DoorwayUse = 1;
    d.W.Game.Exiting = false;

    // Letting a started exit go: the doorway count is given back and the unit is out of the house.
    TVynUnit* v = d.Inside();
    v->UpdateState();
    v->SetActionGoInOut(ua_Walk, GO_OUTSIDE, d.House);
    v->UpdateState();
    EXPECT_EQ(d.House->DoorwayUse, 2);
    v->SetActionStay(0, ua_Walk);
    EXPECT_EQ(d.House->DoorwayUse, 1);
    EXPECT_EQ(v->InHouse, nullptr);
}
