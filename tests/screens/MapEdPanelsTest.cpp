// The map editor's house and unit panels: health, store and barracks wares, and a warrior group's
// facing, rows, members and condition, each changed straight in the world.
#include "MapEdSupport.h"

#include "houses/Vyn_HouseKinds.h"
#include "houses/Vyn_Houses.h"
#include "units/Vyn_Units_Warrior.h"

using mapedfix::MapEdTest;

// The helpers put an object into the world directly and then open it by a click on the map, so the
// tests go through the same selection path as a user. They rely on the select tool being in hand.
class MapEdPanels : public MapEdTest {
protected:
    // A finished house of the active player, opened in its panel by a click with the select tool.
    TVynHouse* OpenHouse(THouseKind Kind, TVynPoint Entrance = {20, 20}) {
        TVynHouse* h = gLocalPlayer->AddHouse(Kind, Entrance.X, Entrance.Y, true);
        // ASSERT macros can only be used in functions that return nothing, so the helper records
        // the failure, returns null and leaves it to the test to stop.
        EXPECT_NE(h, nullptr);
        if (!h) return nullptr;
        ClickTile(Entrance);
        EXPECT_EQ(TVynMapEdInterface::SelectedHouse(), h);
        return h;
    }
    TVynUnitWarrior* OpenWarrior(TVynPoint P = {20, 24}) {
        // The cast gives null both when no unit was added and when the unit is not a warrior, so
        // one check covers both.
        auto* w = dynamic_cast<TVynUnitWarrior*>(gLocalPlayer->AddUnit(uk_Militia, P, false, false));
        EXPECT_NE(w, nullptr);
        if (!w) return nullptr;
        ClickTile(P);
        EXPECT_TRUE(S->Panel_Army->IsVisible());
        return w;
    }
};

TEST_F(MapEdPanels, HealthStepsByButtonAndDamageToZeroLeavesTheHouseStanding) {
    TVynHouse* h = OpenHouse(hk_Inn);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(S->Panel_House->Visible);
    const int32_t total = h->GetMaxHealth();
    // The three steps below go down to 55 under the maximum, so the house needs more health than
    // that or the exact values would be cut off at 0.
    ASSERT_GT(total, 60);
    EXPECT_EQ(S->Bar_HouseHealth->Caption, std::to_string(total) + "/" + std::to_string(total));

    ClickOn(S->Button_HouseHealthDec);
    EXPECT_EQ(h->GetHealth(), total - 5);
    // The left button changes health by 5 and the right one by 50. From the maximum that makes 5
    // less, then 55 less, then 50 less after one left click upwards.
    ClickOn(S->Button_HouseHealthDec, mbRight);
    EXPECT_EQ(h->GetHealth(), total - 55);
    ClickOn(S->Button_HouseHealthInc);
    EXPECT_EQ(h->GetHealth(), total - 50);
    // The loop clicks more often than needed: with a maximum of 250 it makes six clicks, 300 in
    // total, for the 200 that are left. The surplus shows that health stops at 0.
    for (int32_t i = 0; i * 50 <= total; i++) ClickOn(S->Button_HouseHealthDec, mbRight);
    EXPECT_EQ(h->GetHealth(), 0);
    // In the editor a house at zero health is a valid state to save. It must stay in the player's
    // list, undestroyed, with its panel open.
    EXPECT_FALSE(h->IsDestroyed);
    EXPECT_EQ(gLocalPlayer->Houses.Count(), 1);
    EXPECT_EQ(S->Bar_HouseHealth->Caption, "0/" + std::to_string(total));
    EXPECT_TRUE(S->Panel_House->Visible);
}

TEST_F(MapEdPanels, TheStoresAmountButtonsMoveWaresByMouseButtonUpToTheCap) {
    auto* store = dynamic_cast<TVynHouseStore*>(OpenHouse(hk_Store));
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(S->Panel_HouseStore->IsVisible());
    EXPECT_TRUE(S->Button_Store[0]->Down);
    ClickOn(S->Button_Store[4]);
    // The choice is the ware number and not the button index, one higher than the index: button 4
    // stands for ware 5.
    EXPECT_EQ(S->StoreWareChoice, 5);
    const TWareKind w = TWareKind(5);
    const uint16_t start = store->GetInputCount(w);
    // The ware is emptied first, so the steps below can be given as exact counts and not relative
    // to the starting stock.
    store->TakeWareFromOutput(w, start);

    struct TStep {
        int32_t Button; // "<", "-", ">", "+"
        TMouseButton Mouse;
        uint16_t After;
    };
    // The outer buttons move 1000 with the right mouse button; the inner ones move 10 with the
    // right and 1 with the left. From 0 this gives 1000, 1010, 1011, 1001 and 1. Taking another
    // 1000 from 1 must stop at 0, and so must taking 1 from 0.
    for (const TStep& s :
         {TStep{2, mbRight, 1000}, TStep{3, mbRight, 1010}, TStep{3, mbLeft, 1011}, TStep{1, mbRight, 1001},
          TStep{0, mbRight, 1}, TStep{0, mbRight, 0}, TStep{1, mbLeft, 0}}) {
        ClickOn(S->Button_StoreAmount[size_t(s.Button)], s.Mouse);
        EXPECT_EQ(store->GetInputCount(w), s.After) << "button " << s.Button;
        EXPECT_EQ(S->Label_StoreWareCount->Caption, std::to_string(s.After));
        EXPECT_EQ(S->Button_Store[4]->Caption, s.After == 0 ? "-" : std::to_string(s.After));
    }

    // The steps ended at 0, so the store now holds 65000, and 1000 more would make 66000. The
    // count must stop at 65535; 16 bits that wrapped round would leave 464.
    store->AddWareToInput(w, 65000, false);
    ClickOn(S->Button_StoreAmount[2], mbRight);
    EXPECT_EQ(store->GetInputCount(w), 65535);
    EXPECT_EQ(S->Label_StoreWareCount->Caption, "65535");

    // The choice is remembered for the next store opened.
    ClickTile({5, 5});
    ClickTile(store->GetEntrance());
    EXPECT_TRUE(S->Button_Store[4]->Down);
}

TEST_F(MapEdPanels, TheBarracksHoldsItsWarfareUpToTheCap) {
    auto* barracks = dynamic_cast<TVynHouseBarracks*>(OpenHouse(hk_Barracks));
    ASSERT_NE(barracks, nullptr);
    ASSERT_TRUE(S->Panel_HouseBarracks->IsVisible());
    EXPECT_FALSE(S->Panel_HouseStore->IsVisible());
    ClickOn(S->Button_Barracks[2]);
    // The barracks wares start at number 17, so button 2 stands for ware 19.
    const TWareKind w = TWareKind(17 + 2);
    const uint16_t n = barracks->GetInputCount(w);
    ClickOn(S->Button_BarracksAmount[3], mbRight);
    EXPECT_EQ(barracks->GetInputCount(w), n + 10);
    // This brings the count to 64935, which is 600 below the cap, so adding 1000 has to be cut
    // short. Taking 1000 away afterwards starts from the cap and gives 64535.
    barracks->AddWareToInput(w, 65535 - 600 - barracks->GetInputCount(w), false);
    ClickOn(S->Button_BarracksAmount[2], mbRight);
    EXPECT_EQ(barracks->GetInputCount(w), 65535);
    EXPECT_EQ(S->Button_Barracks[2]->Caption, "65535");
    ClickOn(S->Button_BarracksAmount[0], mbRight);
    EXPECT_EQ(barracks->GetInputCount(w), 64535);
}

TEST_F(MapEdPanels, AGoldDepotOpensTheHousePanelLikeEveryOtherHouse) {
    TVynHouse* h = OpenHouse(hk_GoldDepot);
    ASSERT_NE(h, nullptr);
    // The store and the barracks have panels of their own; this house must get the general panel
    // and neither of those.
    EXPECT_TRUE(S->Panel_House->Visible);
    EXPECT_FALSE(S->Panel_HouseStore->Visible);
    EXPECT_FALSE(S->Panel_HouseBarracks->Visible);
}

TEST_F(MapEdPanels, MemberCountsStayWithinTheirRangeAndRowsNeverExceedTheMen) {
    TVynUnitWarrior* w = OpenWarrior();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(S->Label_ArmyCount->Caption, "1");
    ClickOn(S->Button_ArmyDec, mbRight);
    // EditorMemberCount leaves out the leader, who is the selected unit. It may be 0, while the
    // label and the picture show one man more.
    EXPECT_EQ(w->EditorMemberCount, 0);
    // The right button adds 10, so 21 clicks ask for 210 and the count must stop at 200.
    for (int32_t i = 0; i < 21; i++) ClickOn(S->Button_ArmyInc, mbRight);
    EXPECT_EQ(w->EditorMemberCount, 200);
    EXPECT_EQ(S->Label_ArmyCount->Caption, "201");
    EXPECT_EQ(S->ImageStack_Army->Count, 201);

    for (int32_t i = 0; i < 12; i++) ClickOn(S->Button_Army_ForUp);
    const int32_t rows = w->UnitsPerRow;
    // The rows have to be wider than one man here, or the drop to 1 further down would prove
    // nothing.
    EXPECT_GT(rows, 1);
    ClickOn(S->Button_ArmyDec, mbRight);
    EXPECT_EQ(w->EditorMemberCount, 190);
    // Together with the click above this takes away 200 men, ten at a time. With only the leader
    // left, the row width must shrink by itself and must not grow again.
    for (int32_t i = 0; i < 19; i++) ClickOn(S->Button_ArmyDec, mbRight);
    EXPECT_EQ(w->EditorMemberCount, 0);
    EXPECT_EQ(w->UnitsPerRow, 1);
    ClickOn(S->Button_Army_ForUp);
    EXPECT_EQ(w->UnitsPerRow, 1);
    // The left button adds a single man. Two men allow a row of two, and the second click on the
    // down button shows that the width stops at 1.
    ClickOn(S->Button_ArmyInc);
    ClickOn(S->Button_Army_ForUp);
    EXPECT_EQ(w->UnitsPerRow, 2);
    ClickOn(S->Button_Army_ForDown);
    ClickOn(S->Button_Army_ForDown);
    EXPECT_EQ(w->UnitsPerRow, 1);
}

TEST_F(MapEdPanels, EightTurnsBringTheGroupBackAndConditionToggles) {
    TVynUnitWarrior* w = OpenWarrior();
    ASSERT_NE(w, nullptr);
    const TVynDirection start = w->Direction;
    for (TVynButton* b : {S->Button_Army_RotCW, S->Button_Army_RotCCW}) {
        std::vector<TVynDirection> seen;
        for (int32_t i = 0; i < 8; i++) {
            ClickOn(b);
            seen.push_back(w->Direction);
            // The still frame depends on the facing, so a turn that changed only the direction
            // would leave the unit drawn the old way.
            EXPECT_EQ(w->AnimStep, StillFrameByDirection[w->Direction]);
        }
        EXPECT_EQ(w->Direction, start);
        // Coming back to the start is not enough, as a button that did nothing would pass that
        // check too. Sorted and free of duplicates, the eight values prove that each click gave a
        // new facing.
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "each facing once";
    }
    ClickOn(S->Button_Army_RotCW);
    EXPECT_EQ(w->Direction, TurnDirectionCW(start));

    w->Satiety = 27000;
    ClickOn(S->Button_ArmyFood);
    // The button switches between two values. 13500 is half of 27000, which the bar shows as 0.5,
    // and the next click goes back to 27000.
    EXPECT_EQ(w->Satiety, 13500);
    EXPECT_FLOAT_EQ(S->Bar_UnitCondition->Position, 0.5f);
    ClickOn(S->Button_ArmyFood);
    EXPECT_EQ(w->Satiety, 27000);
}

TEST_F(MapEdPanels, OpeningAnObjectMakesItsOwnerActiveAndAHiddenUnitClosesEverything) {
    gPlayers->SetLocalPlayer(3);
    TVynUnit* serf = gLocalPlayer->AddUnit(uk_Serf, {26, 26}, false, false);
    // The unit belongs to player 3 while player 0 is active again, so the click has to change the
    // active player. The change was made in code, hence the refresh of the player buttons.
    gPlayers->SetLocalPlayer(0);
    S->UpdatePlayerColors();
    ClickTile({26, 26});
    EXPECT_EQ(gLocalPlayer->PlayerIndex, 3);
    EXPECT_TRUE(S->Button_Player[3]->Down);
    EXPECT_TRUE(S->Panel_Unit->Visible);
    EXPECT_TRUE(S->Label_UnitDescription->Visible);
    EXPECT_FALSE(S->Panel_Army->IsVisible());

    // A click on empty ground with the select tool opens the object selected before.
    ClickOn(S->Button_Tabs[0]);
    // The second click closes the tab that the first one opened. That leaves no page open and the
    // select tool in hand, which the click on empty ground needs.
    ClickOn(S->Button_Tabs[0]);
    // The selection is set by hand so that the click at {8, 8}, where nothing stands, has an
    // earlier object to fall back on.
    gPlayers->SelectedObj = serf;
    ClickTile({8, 8});
    EXPECT_TRUE(S->Panel_Unit->Visible);

    serf->Visible = false;
    // A unit that is not visible must not be shown in a panel, even when asked for directly; the
    // call closes the panel already open.
    S->ShowUnitInfo(serf);
    EXPECT_FALSE(S->Panel_Unit->Visible);
    EXPECT_EQ(S->GetShownPage(), espNone);
    // The unit is made visible again so that the game is torn down in its ordinary state.
    serf->Visible = true;
}
