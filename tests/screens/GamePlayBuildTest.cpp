// The gameplay screen's build page on a running demo mission: the tools it chooses, locked house
// kinds, plans placed through the command queue, and the page of a game that may not order.
#include "GamePlayInputSupport.h"

#include <set>

#include "Vyn_Resource.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourceWares.h"
#include "Vyn_TextLibrary.h"

namespace {

using inputfix::GamePlayInput;

std::string Txt(int32_t Id) {
    return gTextLibrary->GetText(uint16_t(Id));
}

const TVynHouseDatClass& Dat(THouseKind K) {
    return gResource->HouseDat()->GetHouseDat(K);
}

class GamePlayBuild : public GamePlayInput {
protected:
    // A screen pixel in the middle of a control.
    static TVynPointI Middle(const TVynControl* C) {
        return {C->AbsLeft() + C->Width / 2, C->AbsTop() + C->Height / 2};
    }
    void ClickControl(const TVynControl* C) {
        Press(mbLeft, Middle(C));
        Release(mbLeft, Middle(C));
    }
    void OpenBuildTab() { ClickControl(S->Button_Tabs[0]); }
    // The page's button of the house kind.
    TVynButtonFlat* HouseButton(THouseKind K) const {
        for (size_t i = 0; i < S->BuildHouseOrder.size(); i++)
            if (S->BuildHouseOrder[i] == K) return S->Button_BuildHouse[i];
        ADD_FAILURE() << "no button for kind " << int(K);
        return nullptr;
    }
    // A seen tile where a plan of the kind may go, below the store.
    static TVynPoint PlanSpot(THouseKind K) {
        const TVynPoint near = gLocalPlayer->FindHouse(hk_Store)->GetEntrance();
        for (int32_t r = 3; r < 14; r++)
            for (int32_t dx = -r; dx <= r; dx++) {
                const TVynPoint p{uint16_t(near.X + dx), uint16_t(near.Y + r)};
                if (Seen(p) && gLocalPlayer->CanAddHousePlan(p, K)) return p;
            }
        ADD_FAILURE() << "no place for a house plan";
        return near;
    }
    int32_t DownButtons() const {
        int32_t n = 0;
        for (TVynControl* c : S->Panel_Build->Childs)
            if (auto* b = dynamic_cast<TVynButtonFlat*>(c)) n += b->Down;
        return n;
    }
};

TEST(BuildPageOrder, TwentySevenKindsWithoutTheIdleWorkshopAndTheGoldDepot) {
    std::set<THouseKind> seen(TVynInterfaceGamePlay::BuildHouseOrder.begin(),
                              TVynInterfaceGamePlay::BuildHouseOrder.end());
    EXPECT_EQ(seen.size(), 27u);
    EXPECT_FALSE(seen.count(hk_IdleWorkshop));
    EXPECT_FALSE(seen.count(hk_GoldDepot));
    EXPECT_EQ(TVynInterfaceGamePlay::BuildHouseOrder[0], hk_School);
    EXPECT_EQ(TVynInterfaceGamePlay::BuildHouseOrder[26], hk_Market);
}

// The tab opens on the road tool; each tool button shows its mode, caption and costs, and only
// the pressed button is down.
TEST_F(GamePlayBuild, OpeningTheTabPressesTheRoadAndEachToolShowsItself) {
    CursorState.Mode = cm_Erase;
    OpenBuildTab();
    ASSERT_TRUE(S->Panel_Build->IsVisible());
    EXPECT_EQ(CursorState.Mode, cm_Road);
    EXPECT_EQ(S->Label_Build->Caption, Txt(173));
    EXPECT_EQ(S->Label_BuildCost_Stone->Caption, "1");
    EXPECT_EQ(S->Label_BuildCost_Timber->Caption, "-");
    EXPECT_TRUE(S->Button_BuildRoad->Down);
    EXPECT_EQ(DownButtons(), 1);

    struct TTool {
        TVynButtonFlat* Button;
        TCursorMode Mode;
        uint16_t Sprite;
        int32_t Caption, Hint;
        const char *Timber, *Stone;
    };
    const TTool tools[] = {
        {S->Button_BuildErase, cm_Erase, 340, 171, 172, "-", "-"},
        {S->Button_BuildField, cm_Field, 337, 175, 176, "-", "-"},
        {S->Button_BuildWine, cm_Wine, 336, 177, 178, "1", "-"},
        {S->Button_BuildRoad, cm_Road, 335, 173, 174, "-", "1"},
    };
    for (const TTool& t : tools) {
        SCOPED_TRACE(Txt(t.Caption));
        ClickControl(t.Button);
        EXPECT_EQ(CursorState.Mode, t.Mode);
        EXPECT_EQ(S->Image_Build_Selected->TexID, t.Sprite);
        EXPECT_EQ(S->Label_Build->Caption, Txt(t.Caption));
        EXPECT_EQ(t.Button->Hint, Txt(t.Hint));
        EXPECT_EQ(S->Label_BuildCost_Timber->Caption, t.Timber);
        EXPECT_EQ(S->Label_BuildCost_Stone->Caption, t.Stone);
        EXPECT_TRUE(t.Button->Down);
        EXPECT_EQ(DownButtons(), 1);
    }
    // Leaving the page puts the select cursor back.
    ClickControl(S->Button_Return);
    EXPECT_EQ(CursorState.Mode, cm_Select);
}

// A kind the player has not unlocked shows the lock and does nothing; once released, the next
// tick gives the button its house and the click chooses it with its costs.
TEST_F(GamePlayBuild, LockedHouseButtonDoesNothingUntilReleased) {
    OpenBuildTab();
    // The demo mission allows every kind: lock one, which the next tick shows.
    const THouseKind locked = hk_Tower;
    gLocalPlayer->Stats.HouseReleased[locked] = false;
    gLocalPlayer->Stats.HouseGranted[locked] = false;
    ASSERT_FALSE(gLocalPlayer->Stats.CanBuildHouse(locked));
    EXPECT_EQ(HouseButton(locked)->TexID, uint16_t(Dat(locked).IconSprite()));
    S->UpdateState(1);
    TVynButtonFlat* b = HouseButton(locked);
    EXPECT_EQ(b->TexID, 41);
    EXPECT_EQ(b->Hint, Txt(198));
    EXPECT_TRUE(b->Enabled);
    ClickControl(b);
    EXPECT_EQ(CursorState.Mode, cm_Road);
    EXPECT_EQ(S->Label_Build->Caption, Txt(173));
    EXPECT_TRUE(S->Button_BuildRoad->Down);
    EXPECT_FALSE(b->Down);

    gLocalPlayer->Stats.HouseReleased[locked] = true;
    S->UpdateState(2);
    EXPECT_EQ(b->TexID, uint16_t(Dat(locked).IconSprite()));
    EXPECT_EQ(b->Hint, Dat(locked).DisplayName());
    ClickControl(b);
    EXPECT_EQ(CursorState.Mode, cm_Houses);
    EXPECT_EQ(CursorState.Tag1, uint8_t(locked));
    EXPECT_EQ(S->Label_Build->Caption, Dat(locked).DisplayName());
    EXPECT_EQ(S->Image_Build_Selected->TexID, uint16_t(Dat(locked).IconSprite()));
    EXPECT_EQ(S->Label_BuildCost_Timber->Caption, std::to_string(Dat(locked).Dat.WoodCost));
    EXPECT_EQ(S->Label_BuildCost_Stone->Caption, std::to_string(Dat(locked).Dat.StoneCost));
    EXPECT_TRUE(b->Down);
    EXPECT_FALSE(S->Button_BuildRoad->Down);

    // A mission block locks a released kind again.
    gLocalPlayer->Stats.HouseBlocked[locked] = true;
    S->UpdateState(3);
    EXPECT_EQ(b->TexID, 41);
    gLocalPlayer->Stats.HouseBlocked[locked] = false;
}

// A house button, then a click on a seen free tile: the plan goes through the command queue and
// the road tool follows; the erase tool then takes the plan away.
TEST_F(GamePlayBuild, HouseButtonPlacesAPlanAndEraseRemovesIt) {
    OpenBuildTab();
    THouseKind kind = hk_None;
    for (THouseKind k : S->BuildHouseOrder)
        if (gLocalPlayer->Stats.CanBuildHouse(k)) {
            kind = k;
            break;
        }
    ASSERT_NE(kind, hk_None) << "the demo town may build something";
    ClickControl(HouseButton(kind));
    ASSERT_EQ(CursorState.Mode, cm_Houses);

    const TVynPoint spot = PlanSpot(kind);
    Centre(spot);
    const int32_t before = Count();
    Click(mbLeft, spot);
    ASSERT_EQ(KindsSince(before), std::vector<uint8_t>{pc_AddHousePlan});
    EXPECT_EQ(Last().Params[0], int32_t(kind));
    EXPECT_TRUE(gLocalPlayer->BuildList.HousePlanList.HasPlan(spot));
    EXPECT_EQ(CursorState.Mode, cm_Road);
    // The page shows the road tool pressed, with its name and costs, not the house's.
    EXPECT_TRUE(S->Button_BuildRoad->Down);
    EXPECT_FALSE(HouseButton(kind)->Down);
    EXPECT_EQ(DownButtons(), 1);
    EXPECT_EQ(S->Label_Build->Caption, Txt(173));
    EXPECT_EQ(S->Image_Build_Selected->TexID, 335);
    EXPECT_EQ(S->Label_BuildCost_Timber->Caption, "-");
    EXPECT_EQ(S->Label_BuildCost_Stone->Caption, "1");
    EXPECT_EQ(CursorState.Tag1, 0);

    ClickControl(S->Button_BuildErase);
    ASSERT_EQ(CursorState.Mode, cm_Erase);
    const int32_t mid = Count();
    Click(mbLeft, spot);
    EXPECT_EQ(KindsSince(mid), std::vector<uint8_t>{pc_RemoveHousePlan});
    EXPECT_FALSE(gLocalPlayer->BuildList.HousePlanList.HasPlan(spot));
}

// A replay viewer and a player beaten in multiplayer choose no tool, so no plan follows.
TEST_F(GamePlayBuild, NoToolInAReplayOrAfterAMultiplayerDefeat) {
    struct TCase {
        bool Multi, Replay, Beaten;
    };
    const TCase cases[] = {{false, true, false}, {true, true, false}, {true, false, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE("mp " + appfix::Flag(c.Multi) + " replay " + appfix::Flag(c.Replay));
        gLocalPlayer->AI->WonOrLost = c.Beaten ? wol_Lost : wol_None;
        TVynInterfaceGamePlay r(1024, 768, c.Multi, c.Replay, nullptr);
        r.ShowPage(r.Button_Tabs[0]);
        EXPECT_EQ(CursorState.Mode, cm_Select);
        for (TVynButtonFlat* b : {r.Button_BuildErase, r.Button_BuildRoad, r.Button_BuildHouse[3]}) {
            r.BuildButtonClick(b);
            EXPECT_EQ(CursorState.Mode, cm_Select);
            EXPECT_FALSE(b->Down);
        }
    }
    gLocalPlayer->AI->WonOrLost = wol_None;
    // The same page of a game that may order does choose.
    TVynInterfaceGamePlay r(1024, 768, true, false, nullptr);
    r.BuildButtonClick(r.Button_BuildErase);
    EXPECT_EQ(CursorState.Mode, cm_Erase);
}

} // namespace

namespace {

using GamePlayRatios = inputfix::GamePlayInput;

// Each ware tab shows as many rows as the ware has consumers; a mission-blocked consumer the
// player does not own is a disabled row at 0 until the player owns one.
TEST_F(GamePlayRatios, TabsShowTheirConsumerRows) {
    S->ShowPage(S->Button_Tabs[1]);
    ASSERT_TRUE(S->Panel_Ratios->IsVisible());
    EXPECT_EQ(S->RatioTab, 1);
    struct TTab {
        TWareKind Ware;
        size_t Rows;
    };
    const TTab tabs[] = {{wk_Steel, 2}, {wk_Coal, 4}, {wk_Timber, 2}, {wk_Corn, 3}};
    for (size_t t = 0; t < 4; t++) {
        SCOPED_TRACE("tab " + std::to_string(t + 1));
        S->ShowRatioTab(S->Button_Ratios[t]);
        EXPECT_EQ(S->RatioTab, t + 1);
        EXPECT_EQ(S->Label_RatioWare->Caption,
                  gResource->Wares()->GetResourceDat(tabs[t].Ware).DisplayName());
        EXPECT_TRUE(S->Label_RatioWare->Visible);
        for (size_t k = 0; k < 4; k++) {
            EXPECT_EQ(S->TrackBar_Ratio[k]->Visible, k < tabs[t].Rows) << "row " << k + 1;
            EXPECT_EQ(S->Image_RatioHouse[k]->Visible, k < tabs[t].Rows) << "row " << k + 1;
        }
        EXPECT_TRUE(S->Button_Ratios[3]->Visible);
    }

    // Corn's second row is the swine stable.
    TVynPlayerStats& st = gLocalPlayer->Stats;
    ASSERT_LT(st.GetHouseQty(hk_SwineStable), 1);
    st.HouseBlocked[hk_SwineStable] = true;
    S->ShowRatioTab(S->Button_Ratios[3]);
    TVynTrackBar* tb = S->TrackBar_Ratio[1];
    EXPECT_EQ(tb->Caption, Txt(1737));
    EXPECT_EQ(tb->Position, 0);
    EXPECT_FALSE(tb->Enabled);
    EXPECT_EQ(S->Image_RatioHouse[1]->TexID, 41);

    const TVynPoint spot = gLocalPlayer->FindHouse(hk_Store)->GetEntrance();
    ASSERT_NE(gLocalPlayer->AddHouse(hk_SwineStable, spot.X + 6, spot.Y + 6, true), nullptr);
    ASSERT_GE(st.GetHouseQty(hk_SwineStable), 1);
    S->ShowRatioTab(S->Button_Ratios[3]);
    EXPECT_EQ(tb->Caption, Dat(hk_SwineStable).DisplayName());
    EXPECT_EQ(tb->Position, st.GetRatio(wk_Corn, hk_SwineStable));
    EXPECT_TRUE(tb->Enabled);
    st.HouseBlocked[hk_SwineStable] = false;
}

// A slider issues the share of its row's house; a beaten player issues nothing.
TEST_F(GamePlayRatios, SliderIssuesTheShare) {
    S->ShowPage(S->Button_Tabs[1]);
    S->ShowRatioTab(S->Button_Ratios[1]); // coal
    TVynTrackBar* tb = S->TrackBar_Ratio[2];
    tb->Position = 3;
    const int32_t before = Count();
    S->RatioChange(tb);
    ASSERT_EQ(KindsSince(before), std::vector<uint8_t>{pc_WareDistribution});
    EXPECT_EQ(Last().Params[0], int32_t(wk_Coal));
    EXPECT_EQ(Last().Params[1], int32_t(hk_WeaponSmithy));
    EXPECT_EQ(Last().Params[2], 3);
    EXPECT_EQ(tb->Position, 3) << "the slider keeps the chosen share";

    gLocalPlayer->AI->WonOrLost = wol_Lost;
    TVynInterfaceGamePlay r(1024, 768, true, false, nullptr);
    r.ShowRatioTab(r.Button_Ratios[1]);
    r.RatioChange(r.TrackBar_Ratio[2]);
    EXPECT_EQ(Count(), before + 1);
    gLocalPlayer->AI->WonOrLost = wol_None;
}

} // namespace

namespace {

using GamePlayStats = inputfix::GamePlayInput;

TVynInterfaceGamePlay::TStatsHouseCell& HouseCell(THouseKind K) {
    for (auto& c : playfix::Screen()->Stats_House)
        if (c.Kind == K) return c;
    ADD_FAILURE() << "no cell for kind " << int(K);
    return playfix::Screen()->Stats_House[0];
}

// Counts, planned sites and the lock of house kinds; units are counted by kind.
TEST_F(GamePlayStats, CountsPlansAndLocks) {
    std::set<THouseKind> houses;
    std::set<TUnitKind> units;
    for (const auto& c : S->Stats_House) houses.insert(c.Kind);
    for (const auto& c : S->Stats_Unit) units.insert(c.Kind);
    EXPECT_EQ(houses.size(), 27u);
    EXPECT_EQ(units.size(), 14u);

    TVynPlayerStats& st = gLocalPlayer->Stats;
    // The tower: none standing, two plans; then locked.
    ASSERT_EQ(st.GetHouseQty(hk_Tower), 0);
    const TVynPoint near = gLocalPlayer->FindHouse(hk_Store)->GetEntrance();
    int32_t planned = 0;
    for (int32_t r = 3; r < 20 && planned < 2; r++)
        for (int32_t dx = -r; dx <= r && planned < 2; dx += 4) {
            const TVynPoint p{uint16_t(near.X + dx), uint16_t(near.Y + r)};
            if (gLocalPlayer->CanAddHousePlan(p, hk_Tower)) {
                gLocalPlayer->AddHousePlan(hk_Tower, p);
                planned++;
            }
        }
    ASSERT_EQ(st.GetHouseWip(hk_Tower), 2);
    S->ShowPage(S->Button_Tabs[2]);
    auto& tower = HouseCell(hk_Tower);
    EXPECT_EQ(tower.Count->Caption, "-");
    EXPECT_EQ(tower.Planned->Caption, "+2");
    EXPECT_EQ(tower.Image->TexID, uint16_t(Dat(hk_Tower).IconSprite()));
    EXPECT_EQ(tower.Image->Hint, Dat(hk_Tower).DisplayName());

    // A locked kind with a standing house (as a mission gives) shows its icon and count.
    const THouseKind k = hk_SwineStable;
    st.HouseReleased[k] = st.HouseGranted[k] = false;
    S->UpdateState(1);
    EXPECT_EQ(HouseCell(k).Image->TexID, 41);
    EXPECT_EQ(HouseCell(k).Image->Hint, Txt(198));
    ASSERT_NE(gLocalPlayer->AddHouse(k, near.X + 6, near.Y + 6, true), nullptr);
    S->UpdateState(2);
    EXPECT_EQ(HouseCell(k).Image->TexID, uint16_t(Dat(k).IconSprite()));
    EXPECT_EQ(HouseCell(k).Count->Caption, std::to_string(st.GetHouseQty(k)));

    for (const auto& c : S->Stats_Unit) {
        const int32_t n = st.GetUnitQty(c.Kind);
        EXPECT_EQ(c.Count->Caption, n == 0 ? "-" : std::to_string(n)) << int(c.Kind);
        EXPECT_EQ(c.Image->FlagColor, gLocalPlayer->FlagColor);
    }
    EXPECT_NE(S->Stats_Unit[0].Image->Hint, "");
}

} // namespace
