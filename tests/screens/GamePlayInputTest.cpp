// The gameplay screen's map input on a running demo mission: selection, plans by click and
// drag, army orders with the direction selector, groups, keys by kind of game, and what the
// local player does not see.
#include "GamePlayInputSupport.h"

#include "Vyn_Defaults.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceCursors.h"

namespace {

using inputfix::GamePlayInput;

// A seen entrance below the house where a sawmill plan may go.
TVynPoint PlanSpot(TVynPoint Near) {
    for (int32_t r = 3; r < 14; r++)
        for (int32_t dx = -r; dx <= r; dx++) {
            const TVynPoint p{uint16_t(Near.X + dx), uint16_t(Near.Y + r)};
            if (gLocalPlayer->FogOfWar.TileVisibility(p.X, p.Y, false) > 0 &&
                gLocalPlayer->CanAddHousePlan(p, hk_Sawmill))
                return p;
        }
    ADD_FAILURE() << "no place for a house plan";
    return Near;
}

TEST_F(GamePlayInput, LeftClickSelectsOwnUnitsAndHousesOnly) {
    TVynUnitWarrior* w = Militia();
    ASSERT_NE(w, nullptr);
    Centre(w->CurrPosition);
    Click(mbLeft, w->CurrPosition);
    EXPECT_EQ(gPlayers->Selected(), w);
    S->UpdateState(1);
    EXPECT_TRUE(S->Panel_Unit->Visible);

    TVynHouse* store = gLocalPlayer->FindHouse(hk_Store);
    ASSERT_NE(store, nullptr);
    Centre(store->GetEntrance());
    Click(mbLeft, store->GetEntrance());
    EXPECT_EQ(gPlayers->Selected(), store);
    EXPECT_FALSE(S->AskDemolish);
    EXPECT_TRUE(S->Panel_House->Visible);

    // Empty ground keeps the selection; a neighbour's house is not taken.
    const TVynPoint free = FreeTile(store->GetEntrance());
    Click(mbLeft, free);
    EXPECT_EQ(gPlayers->Selected(), store);
    TVynHouse* theirs = gPlayers->GetPlayer(1).AddHouse(hk_Sawmill, free.X, free.Y, true);
    ASSERT_NE(theirs, nullptr);
    Click(mbLeft, theirs->GetEntrance());
    EXPECT_EQ(gPlayers->Selected(), store);
}

TEST_F(GamePlayInput, HousePlanByClickThenTheRoadTool) {
    TVynHouse* store = gLocalPlayer->FindHouse(hk_Store);
    ASSERT_NE(store, nullptr);
    const TVynPoint spot = PlanSpot(store->GetEntrance());
    Centre(spot);
    CursorState.Mode = cm_Houses;
    CursorState.Tag1 = hk_Sawmill;
    const int32_t before = Count();
    Click(mbLeft, spot);
    ASSERT_EQ(KindsSince(before), std::vector<uint8_t>{pc_AddHousePlan});
    EXPECT_EQ(Last().Params[0], int32_t(hk_Sawmill));
    EXPECT_TRUE(gLocalPlayer->BuildList.HousePlanList.HasPlan(spot));
    EXPECT_EQ(CursorState.Mode, cm_Road) << "the road tool comes next";

    // The next click lays a road plan; the same plan tile again as a house is refused.
    const TVynPoint road{spot.X, uint16_t(spot.Y + 1)};
    if (gLocalPlayer->CanAddFakeFieldPlan(road, 1)) {
        Click(mbLeft, road);
        EXPECT_EQ(Last().Kind, pc_ToggleFieldPlan);
        EXPECT_EQ(Last().Params[2], 1);
    }
    CursorState.Mode = cm_Houses;
    const int32_t mid = Count();
    Click(mbLeft, spot);
    EXPECT_EQ(Count(), mid) << "no plan on a plan";
}

// One command per newly entered tile where a plan may go; the release adds nothing, and a click
// without movement toggles the tile once.
TEST_F(GamePlayInput, RoadDragOneCommandPerNewAllowedTile) {
    TVynHouse* store = gLocalPlayer->FindHouse(hk_Store);
    ASSERT_NE(store, nullptr);
    // A row of ten seen tiles with some where a road may not go (the town's houses and roads).
    TVynPoint first{};
    std::vector<TVynPoint> allowed;
    for (int32_t y = store->GetEntrance().Y - 8; y <= store->GetEntrance().Y + 8 && allowed.empty(); y++) {
        std::vector<TVynPoint> a;
        bool seen = true;
        const TVynPoint f{uint16_t(store->GetEntrance().X - 5), uint16_t(y)};
        for (int32_t i = 0; i < 10; i++) {
            const TVynPoint p{uint16_t(f.X + i), f.Y};
            seen = seen && Seen(p);
            if (gLocalPlayer->CanAddFakeFieldPlan(p, 1)) a.push_back(p);
        }
        if (seen && a.size() >= 4 && a.size() <= 8) first = f, allowed = a;
    }
    ASSERT_FALSE(allowed.empty());
    Centre({uint16_t(first.X + 5), first.Y});
    std::vector<TVynPointI> pixels;
    for (int32_t i = 0; i < 10; i++) pixels.push_back(PixelOf({uint16_t(first.X + i), first.Y}));

    CursorState.Mode = cm_Road;
    const int32_t before = Count();
    Press(mbLeft, pixels[0]);
    for (const TVynPointI& p : pixels) {
        Move(p, Held(mbLeft));
        Move({p.X + 3, p.Y}, Held(mbLeft)); // still the same tile
    }
    const int32_t dragged = Count();
    Release(mbLeft, pixels.back());
    EXPECT_EQ(Count(), dragged) << "the release issues nothing more";
    ASSERT_EQ(Count() - before, int32_t(allowed.size()));
    for (size_t i = 0; i < allowed.size(); i++) {
        const TGameInputCommand& c = Queue().Stored(before + 1 + int32_t(i)).Command;
        EXPECT_EQ(c.Kind, pc_ToggleFieldPlan);
        EXPECT_EQ(c.Params[0], allowed[i].X);
        EXPECT_EQ(c.Params[1], allowed[i].Y);
        EXPECT_EQ(c.Params[2], 1);
    }
    EXPECT_EQ(S->LastDragCell, (TVynPoint{0, 0})) << "the drag ends with the release";

    // A click without movement toggles once: the plan goes, a second click puts it back.
    const TVynPoint t = allowed[0];
    ASSERT_NE(gLocalPlayer->BuildList.FieldworksList.GetFakeFieldType(t), 0);
    Click(mbLeft, t);
    EXPECT_EQ(gLocalPlayer->BuildList.FieldworksList.GetFakeFieldType(t), 0);
    Click(mbLeft, t);
    EXPECT_NE(gLocalPlayer->BuildList.FieldworksList.GetFakeFieldType(t), 0);
    EXPECT_EQ(Count(), dragged + 2);
}

TEST_F(GamePlayInput, EraseDragNeverDemolishesAHouse) {
    TVynHouse* store = gLocalPlayer->FindHouse(hk_Store);
    ASSERT_NE(store, nullptr);
    const TVynPoint e = store->GetEntrance();
    Centre(e);
    // A field plan and a house plan near the store.
    const TVynPoint field = FreeTile(e);
    const TVynPoint plan = PlanSpot(e);
    gGame->GameInputProcess->IssueFieldPlan(pc_ToggleFieldPlan, field, 1);
    gGame->GameInputProcess->IssueHousePlan(pc_AddHousePlan, hk_Sawmill, plan);
    ASSERT_NE(gLocalPlayer->BuildList.FieldworksList.GetFakeFieldType(field), 0);
    ASSERT_TRUE(gLocalPlayer->BuildList.HousePlanList.HasPlan(plan));

    CursorState.Mode = cm_Erase;
    int32_t before = Count();
    // Across the store, the field plan, the house plan and back onto the store.
    Press(mbLeft, PixelOf(e));
    for (TVynPoint t : {e, field, field, plan, e}) Move(PixelOf(t), Held(mbLeft));
    Release(mbLeft, PixelOf(e));
    EXPECT_EQ(KindsSince(before), (std::vector<uint8_t>{pc_RemoveFieldPlan, pc_RemoveHousePlan}));
    EXPECT_FALSE(gLocalPlayer->BuildList.HousePlanList.HasPlan(plan));
    EXPECT_FALSE(store->IsDestroyed);
    EXPECT_EQ(gPlayers->Selected(), nullptr) << "a drag asks nothing";

    // A click on the own house asks the demolish question and issues nothing.
    before = Count();
    Click(mbLeft, e);
    EXPECT_EQ(Count(), before);
    EXPECT_EQ(gPlayers->Selected(), store);
    EXPECT_TRUE(S->AskDemolish);
    EXPECT_TRUE(S->Panel_House->Visible);
}

} // namespace
