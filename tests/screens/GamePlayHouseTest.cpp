// The gameplay screen's house panel on a running demo mission: the head of a site and of a
// finished house, the ware, order and cost rows, orders by mouse button, the demolish question,
// the switches, the woodcutter's mode, and a game that may not order.
#include "GamePlayHouseSupport.h"

#include "Vyn_Errors.h"

namespace {

using housefix::GamePlayHouse;
using housefix::Txt;
using housefix::WareIcon;
using housefix::WareName;

// Expected names, sprites and build totals are read from the loaded house data, so the tests check
// that the panel shows the right entry and not a fixed number.
const TVynHouseDatClass& Dat(THouseKind K) {
    return gResource->HouseDat()->GetHouseDat(K);
}

// Builds the caption from text 183 and the production count cut to a whole number: a count of 2
// gives the text followed by "(x2):".
std::string OutputCaption(THouseKind K) {
    return Txt(183) + "(x" + std::to_string(int32_t(Dat(K).Dat.ResProductionX)) + "):";
}

// A site shows its name, pictures, progress and text 184, and no switches; a gold depot shows the
// head and the switches and no sub-page.
TEST_F(GamePlayHouse, SiteAndGoldDepotShowOnlyTheHead) {
    // Passing false makes AddHouse place the house through AddHouseWIP, which leaves it a building
    // site.
    TVynHouse* site = AddHouse(hk_Sawmill, false);
    ASSERT_NE(site, nullptr);
    ASSERT_FALSE(site->IsComplete());
    Select(site);
    ASSERT_TRUE(S->Panel_House->IsVisible());
    EXPECT_EQ(S->Label_House->Caption, Dat(hk_Sawmill).DisplayName());
    EXPECT_EQ(S->Image_House_Logo->TexID, uint16_t(Dat(hk_Sawmill).IconSprite()));
    EXPECT_TRUE(S->Image_House_Worker->Visible);
    // While building, the bar shows health over the total build progress. Both halves are read
    // from the house and its data, so the check does not depend on how far the site has got.
    EXPECT_EQ(S->HealthBar_House->Caption,
              std::to_string(site->GetHealth()) + "/" + std::to_string(Dat(hk_Sawmill).TotalBuildProgress()));
    EXPECT_TRUE(S->Label_House_UnderConstruction->IsVisible());
    EXPECT_EQ(S->Label_House_UnderConstruction->Caption, Txt(184));
    EXPECT_FALSE(S->Button_HouseDelivery->Visible);
    EXPECT_FALSE(S->Button_HouseRepair->Visible);
    EXPECT_FALSE(S->Button_House_DemolishYes->Visible);
    EXPECT_TRUE(ShownSubPages().empty());

    // Selecting a second house leaves the site in place but unselected, which the throw check at
    // the end of the test depends on.
    TVynHouse* depot = AddHouse(hk_GoldDepot);
    ASSERT_NE(depot, nullptr);
    Select(depot);
    EXPECT_EQ(S->Label_House->Caption, Dat(hk_GoldDepot).DisplayName());
    EXPECT_TRUE(S->Button_HouseDelivery->IsVisible());
    EXPECT_TRUE(S->Button_HouseRepair->IsVisible());
    EXPECT_FALSE(S->Label_House_UnderConstruction->Visible);
    EXPECT_TRUE(ShownSubPages().empty());

    // The panel is only ever shown for the selected house.
    EXPECT_THROW(S->ShowHouseView(site, false), EAssertionFailed);
}

// A farm lists what it makes under the output label; a weapon smithy its inputs, three order rows
// and three cost rows of coal and steel.
TEST_F(GamePlayHouse, CommonSubPageRows) {
    TVynHouse* farm = AddHouse(hk_Farm);
    ASSERT_NE(farm, nullptr);
    Select(farm);
    ASSERT_EQ(ShownSubPages(), std::vector<const TVynPanel*>{S->Panel_House_Common});
    EXPECT_FALSE(S->Label_Common_Input->Visible);
    EXPECT_TRUE(S->Label_Common_Output->Visible);
    EXPECT_EQ(S->Label_Common_Output->Caption, OutputCaption(hk_Farm));
    EXPECT_EQ(S->Label_Common_Output->Top, 8);
    // Counts the rows filled so far apart from the slot number, because slots without a ware are
    // skipped and the rows close up. Wares in slots 1 and 3 would be expected in rows 0 and 1, at
    // tops 27 and 52.
    size_t rows = 0;
    for (int slot = 1; slot <= 4; slot++) {
        const TWareKind w = farm->OutputWare(slot);
        if (w < WARE_MIN || w > WARE_MAX) continue;
        const TVynResourceRow* r = S->ResRow_Common_Resource[rows];
        EXPECT_TRUE(r->Visible);
        EXPECT_EQ(r->Caption, WareName(w));
        EXPECT_EQ(r->TexID, WareIcon(w));
        EXPECT_EQ(r->Top, 25 * (rows + 1) + 2);
        rows++;
    }
    // Without this a farm that reported no output would pass, since the loop above would have
    // compared nothing.
    ASSERT_GE(rows, 1u);
    for (size_t i = rows; i < 4; i++) EXPECT_FALSE(S->ResRow_Common_Resource[i]->Visible);
    for (const TVynResourceOrderRow* r : S->ResRow_Order) EXPECT_FALSE(r->Visible);

    TVynHouse* smithy = AddHouse(hk_WeaponSmithy);
    ASSERT_NE(smithy, nullptr);
    // Only slot 2 gets an order, and before the panel opens. A panel that matched rows to the
    // wrong slots would then show the 7 in the wrong row.
    smithy->ChangeWareOrder(2, 7);
    Select(smithy);
    EXPECT_TRUE(S->Label_Common_Input->Visible);
    EXPECT_EQ(S->Label_Common_Input->Caption, Txt(181));
    size_t inputs = 0;
    for (int slot = 1; slot <= 4; slot++)
        if (TWareKind w = smithy->InputWare(slot); w >= WARE_MIN && w <= WARE_MAX) {
            EXPECT_EQ(S->ResRow_Common_Resource[inputs]->Caption, WareName(w));
            EXPECT_EQ(S->ResRow_Common_Resource[inputs]->Top, 25 * (inputs + 1) + 2);
            inputs++;
        }
    ASSERT_GE(inputs, 1u);
    EXPECT_EQ(S->Label_Common_Output->Caption, OutputCaption(hk_WeaponSmithy));
    // The input label takes one step of 25 and each input row another, so two inputs put rows at
    // 27 and 52 and this label at 25 * 3 + 8 = 83. With no inputs, as on the farm, the label is at
    // 8.
    EXPECT_EQ(S->Label_Common_Output->Top, 25 * int32_t(inputs + 1) + 8);
    const TWareKind made[] = {wk_Sword, wk_Pike, wk_Crossbow};
    // From here down only the order of the rows is checked, not exact positions: each order row
    // must lie strictly below the one before it, and the first below the output label.
    int32_t lastTop = S->Label_Common_Output->Top;
    for (size_t i = 0; i < 3; i++) {
        SCOPED_TRACE(WareName(made[i]));
        const TVynResourceOrderRow* r = S->ResRow_Order[i];
        EXPECT_TRUE(r->Visible);
        EXPECT_TRUE(r->OrderAdd->Visible);
        EXPECT_EQ(r->Caption, WareName(made[i]));
        EXPECT_EQ(r->OrderCount, i == 1 ? 7 : 0);
        EXPECT_EQ(r->OrderLab->Caption, i == 1 ? "7" : "0");
        EXPECT_GT(int32_t(r->Top), lastTop);
        EXPECT_EQ(r->OrderAdd->Top, r->Top);
        lastTop = int32_t(r->Top);
        const TVynCostsRow* c = S->ResRow_Costs[i];
        EXPECT_TRUE(c->Visible);
        EXPECT_EQ(c->Caption, WareName(made[i]));
        EXPECT_EQ(c->TexID, WareIcon(wk_Coal));
        EXPECT_EQ(c->TexID2, WareIcon(wk_Steel));
    }
    EXPECT_FALSE(S->ResRow_Order[3]->Visible);
    EXPECT_FALSE(S->ResRow_Costs[3]->Visible);
    EXPECT_TRUE(S->Label_Common_Costs->Visible);
    EXPECT_EQ(S->Label_Common_Costs->Caption, Txt(196));
    // lastTop now holds the top of the third order row, so the costs label must come below all the
    // visible orders and the cost rows below the label.
    EXPECT_GT(int32_t(S->Label_Common_Costs->Top), lastTop);
    EXPECT_GT(int32_t(S->ResRow_Costs[0]->Top), int32_t(S->Label_Common_Costs->Top));
}

// Left 1, right 10, middle 0; the change stops at 0 and at 999, so the count never wraps.
TEST_F(GamePlayHouse, OrderStepsByButtonAndBounds) {
    TVynHouse* smithy = AddHouse(hk_WeaponSmithy);
    ASSERT_NE(smithy, nullptr);
    Select(smithy);
    // The row is fetched once and used through every step, so the panel has to refresh this
    // control in place and not replace it.
    const TVynResourceOrderRow* row = S->ResRow_Order[0];
    struct TStep {
        const char* Name;
        int32_t Before; // set through the house before the click
        TVynButton* Button;
        TMouseButton Mouse;
        // Change is the amount the command carries after the bounds are applied, not the amount
        // the button asks for. At 995 a right click asks for 10 but sends 4.
        int32_t Change, After;
    };
    const TStep steps[] = {
        {"left plus", 0, row->OrderAdd, mbLeft, 1, 1},
        {"right plus", 1, row->OrderAdd, mbRight, 10, 11},
        {"left minus", 11, row->OrderRem, mbLeft, -1, 10},
        {"right minus", 10, row->OrderRem, mbRight, -10, 0},
        {"minus at 0", 0, row->OrderRem, mbLeft, 0, 0},
        {"right plus near the top", 995, row->OrderAdd, mbRight, 4, 999},
        {"plus at the top", 999, row->OrderAdd, mbLeft, 0, 999},
    };
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.Name);
        // ChangeWareOrder takes a difference, so the current order is subtracted to land on
        // Before: from 0 to 995 it adds 995. Each step thus starts from its own value even if the
        // one before it ended elsewhere.
        smithy->ChangeWareOrder(1, s.Before - smithy->GetWareOrder(1));
        Tick();
        const int32_t before = Count();
        ClickOn(s.Button, s.Mouse);
        // Exactly one command is expected even at the bounds, where it carries a change of 0. A
        // click at a bound is not swallowed.
        ASSERT_EQ(KindsSince(before), std::vector<uint8_t>{pc_HouseOrderChange});
        EXPECT_EQ(Last().Params[0], smithy->ID);
        EXPECT_EQ(Last().Params[1], 1);
        EXPECT_EQ(Last().Params[2], s.Change);
        // The house already has the new order here, before any tick, so the command runs within
        // the click. The caption is only checked after the tick below.
        EXPECT_EQ(smithy->GetWareOrder(1), s.After);
        Tick();
        EXPECT_EQ(row->OrderLab->Caption, std::to_string(s.After));
    }
    // The toolkit raises no click for the middle button; the handler takes it as a change of 0.
    smithy->ChangeWareOrder(1, 5);
    const int32_t before = Count();
    S->HouseOrderClick(S->ResRow_Order[2]->OrderAdd, mbMiddle);
    ASSERT_EQ(KindsSince(before), std::vector<uint8_t>{pc_HouseOrderChange});
    // Order slots count from 1 and rows from 0, so ResRow_Order[2] is sent as slot 3.
    EXPECT_EQ(Last().Params[1], 3);
    EXPECT_EQ(Last().Params[2], 0);
}

// The erase tool asks; either answer opens the build tab with the road tool, and only the
// demolish answer removes the house.
TEST_F(GamePlayHouse, DemolishQuestionEitherAnswerOpensTheBuildTab) {
    TVynHouse* h = AddHouse(hk_Sawmill);
    ASSERT_NE(h, nullptr);
    // The tile is copied before the loop because the checks after the demolish answer look at the
    // ground, where the house should no longer be found.
    const TVynPoint spot = h->Position;
    // The keep answer must come first: both passes use the same house, and the second needs it
    // still standing.
    for (bool demolish : {false, true}) {
        SCOPED_TRACE(demolish ? "demolish" : "keep");
        // The first pass may start on another tab, while the second finds the build tab already
        // open from the previous answer.
        if (!S->Panel_Build->IsVisible()) ClickOn(S->Button_Tabs[0]);
        ClickOn(S->Button_BuildErase);
        ASSERT_EQ(CursorState.Mode, cm_Erase);
        Centre(spot);
        Click(mbLeft, spot);
        ASSERT_EQ(gPlayers->Selected(), h);
        EXPECT_TRUE(S->AskDemolish);
        // The click itself sets the selection and AskDemolish. The question's label and buttons
        // are checked only after a tick has refreshed the panel.
        Tick();
        EXPECT_TRUE(S->Label_House_Demolish->IsVisible());
        EXPECT_EQ(S->Label_House_Demolish->Caption, Txt(186));
        EXPECT_TRUE(S->Button_House_DemolishYes->IsVisible());
        EXPECT_TRUE(S->Button_House_DemolishNo->IsVisible());
        EXPECT_TRUE(S->Label_House->IsVisible());
        EXPECT_FALSE(S->Button_HouseRepair->Visible);
        EXPECT_TRUE(ShownSubPages().empty());

        // Counted after the question has opened, so that only commands from the answer are
        // compared: one removal for demolish and none for keep.
        const int32_t before = Count();
        ClickOn(demolish ? S->Button_House_DemolishYes : S->Button_House_DemolishNo);
        EXPECT_FALSE(S->AskDemolish);
        EXPECT_TRUE(S->Panel_Build->IsVisible());
        EXPECT_FALSE(S->Panel_House->Visible);
        EXPECT_EQ(CursorState.Mode, cm_Road);
        EXPECT_EQ(S->Label_Build->Caption, Txt(173));
        EXPECT_EQ(S->Label_BuildCost_Stone->Caption, "1");
        EXPECT_EQ(gPlayers->Selected(), nullptr);
        if (demolish) {
            ASSERT_EQ(KindsSince(before), std::vector<uint8_t>{pc_RemoveHouse});
            EXPECT_EQ(gLocalPlayer->HousesHitTest(spot.X, spot.Y), nullptr);
        } else {
            EXPECT_EQ(Count(), before);
            EXPECT_EQ(gLocalPlayer->HousesHitTest(spot.X, spot.Y), h);
        }
        // A tick opens the panel of a selected house, so a selection left behind by the answer
        // would bring the house page back over the build tab.
        Tick();
        EXPECT_TRUE(S->Panel_Build->IsVisible());
    }
}

// The delivery switch needs a house that takes wares; both switches issue their toggle and show
// the house's flag.
TEST_F(GamePlayHouse, DeliveryAndRepairSwitches) {
    TVynHouse* quarry = AddHouse(hk_Quarry);
    TVynHouse* market = AddHouse(hk_Market);
    ASSERT_NE(quarry, nullptr);
    ASSERT_NE(market, nullptr);
    // Selected by a click on the map.
    Centre(quarry->Position);
    Click(mbLeft, quarry->Position);
    ASSERT_EQ(gPlayers->Selected(), quarry);
    EXPECT_TRUE(S->Panel_House->IsVisible());
    EXPECT_FALSE(S->AskDemolish);
    EXPECT_FALSE(S->Button_HouseDelivery->Enabled);
    EXPECT_EQ(S->Button_HouseDelivery->Hint, Txt(224));
    EXPECT_TRUE(S->Button_HouseRepair->Enabled);
    EXPECT_EQ(S->Button_HouseRepair->TexID, quarry->RepairOn ? 39 : 40);
    // The starting flag is remembered and not assumed, so the test holds whether a new quarry has
    // repair on or off.
    const bool repair = quarry->RepairOn;
    int32_t before = Count();
    ClickOn(S->Button_HouseRepair);
    ASSERT_EQ(KindsSince(before), std::vector<uint8_t>{pc_HouseRepairToggle});
    EXPECT_EQ(quarry->RepairOn, !repair);
    EXPECT_EQ(S->Button_HouseRepair->TexID, quarry->RepairOn ? 39 : 40);

    Select(market);
    EXPECT_TRUE(S->Button_HouseDelivery->Enabled);
    // The sprites below are fixed numbers, 37 for on and 38 for off, so delivery has to start
    // switched on.
    ASSERT_TRUE(market->WareDeliveryOn);
    EXPECT_EQ(S->Button_HouseDelivery->TexID, 37);
    before = Count();
    ClickOn(S->Button_HouseDelivery);
    ASSERT_EQ(KindsSince(before), std::vector<uint8_t>{pc_HouseDeliveryToggle});
    EXPECT_EQ(Last().Params[0], market->ID);
    EXPECT_FALSE(market->WareDeliveryOn);
    EXPECT_EQ(S->Button_HouseDelivery->TexID, 38);
    // The sprite was already right straight after the click. Checking again after a tick shows
    // that the regular refresh agrees with the house's flag.
    Tick();
    EXPECT_EQ(S->Button_HouseDelivery->TexID, 38);
}

// Item 0 is mode 1 (cut and plant), item 1 is mode 0; the mode button steps to the other item.
TEST_F(GamePlayHouse, WoodcutterRadioMapsItemsToModesInverted) {
    // The cast gives null both for a failed placement and for a house of another class, so the one
    // assertion below covers both.
    auto* w = dynamic_cast<TVynHouseWoodcutters*>(AddHouse(hk_Woodcutters));
    ASSERT_NE(w, nullptr);
    // The steps below form a chain that starts from this mode. With another start, the first press
    // of the mode button would lead to the opposite result.
    ASSERT_EQ(w->WoodcutterMode, wcm_ChopAndPlant);
    Select(w);
    ASSERT_TRUE(S->Panel_HouseWoodcutter->IsVisible());
    EXPECT_EQ(S->Radio_Woodcutter->Items, (std::vector<std::string>{Txt(1870), Txt(1871)}));
    EXPECT_EQ(S->Radio_Woodcutter->ItemIndex, 0);
    EXPECT_EQ(S->Button_Woodcutter->TexID, 310);
    // The output row shows over the woodcutter's controls on the common sub-page.
    EXPECT_TRUE(S->Panel_House_Common->IsVisible());
    EXPECT_EQ(S->Label_Common_Output->Caption, OutputCaption(hk_Woodcutters));
    EXPECT_EQ(S->Label_Common_Output->Top, 8);
    EXPECT_TRUE(S->ResRow_Common_Resource[0]->Visible);
    EXPECT_EQ(S->ResRow_Common_Resource[0]->Top, 27);
    EXPECT_EQ(S->ResRow_Common_Resource[0]->Caption, WareName(w->OutputWare(1)));
    EXPECT_FALSE(S->ResRow_Common_Resource[1]->Visible);

    struct TStep {
        const char* Name;
        TVynControl* Sender;
        // For the radio the height decides the item: 8 falls on item 0 and 24 on item 1.
        int32_t ClickY; // within the control
        int32_t Mode, Item;
        uint16_t Sprite;
    };
    const TStep steps[] = {
        {"mode button", S->Button_Woodcutter, 16, wcm_Chop, 1, 51},
        {"mode button again", S->Button_Woodcutter, 16, wcm_ChopAndPlant, 0, 310},
        {"radio item 1", S->Radio_Woodcutter, 24, wcm_Chop, 1, 51},
        {"radio item 0", S->Radio_Woodcutter, 8, wcm_ChopAndPlant, 0, 310},
    };
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.Name);
        const int32_t before = Count();
        // ClickOn always aims at the middle of a control, which cannot pick a particular radio
        // item, so the point is worked out from ClickY.
        const TVynPointI p{s.Sender->AbsLeft() + 10, s.Sender->AbsTop() + s.ClickY};
        Press(mbLeft, p);
        Release(mbLeft, p);
        ASSERT_EQ(KindsSince(before), std::vector<uint8_t>{pc_WoodcutterMode});
        EXPECT_EQ(Last().Params[1], s.Mode);
        EXPECT_EQ(w->WoodcutterMode, s.Mode);
        EXPECT_EQ(S->Radio_Woodcutter->ItemIndex, s.Item);
        EXPECT_EQ(S->Button_Woodcutter->TexID, s.Sprite);
        Tick();
        // The item is compared once after the click and once after a tick, because a refresh that
        // mapped modes to items the other way round would move it back.
        EXPECT_EQ(S->Radio_Woodcutter->ItemIndex, s.Item);
    }
}

// A replay viewer and a player beaten in multiplayer issue nothing from any house panel.
TEST_F(GamePlayHouse, NoOrdersInAReplayOrAfterAMultiplayerDefeat) {
    TVynHouse* smithy = AddHouse(hk_WeaponSmithy);
    TVynHouse* wood = AddHouse(hk_Woodcutters);
    auto* market = dynamic_cast<TVynHouseMarket*>(AddHouse(hk_Market));
    TVynHouse* store = gLocalPlayer->FindHouse(hk_Store);
    TVynHouse* school = AddHouse(hk_School);
    TVynHouse* barracks = AddHouse(hk_Barracks);
    // The cast gives the braced list a single element type; without it the loop would not compile.
    // The market is kept as its own class for the two calls below.
    for (const TVynHouse* h : {smithy, wood, static_cast<TVynHouse*>(market), store, school, barracks})
        ASSERT_NE(h, nullptr);
    // The trade is set on the house directly, so the count button has a complete pair to work with
    // and its silence is not merely due to a missing trade.
    market->SetWareFrom(wk_Bread);
    market->SetWareTo(wk_Sword);
    struct TCase {
        bool Multi, Replay, Beaten;
    };
    // Covers a replay in single player and in multiplayer, then a live multiplayer game whose
    // player has lost.
    const TCase cases[] = {{false, true, false}, {true, true, false}, {true, false, true}};
    // Taken once for all cases, so a command slipped out in any of them keeps every later
    // comparison failing too.
    const int32_t before = Count();
    for (const TCase& c : cases) {
        SCOPED_TRACE("mp " + appfix::Flag(c.Multi) + " replay " + appfix::Flag(c.Replay));
        // Set anew in each pass, so both replay cases run with an unbeaten player and are silent
        // because of the replay alone.
        gLocalPlayer->AI->WonOrLost = c.Beaten ? wol_Lost : wol_None;
        // Each case gets its own screen built with its flags, apart from the fixture's S. Its
        // handlers are called directly, so a disabled or hidden button cannot be what stops an
        // order.
        TVynInterfaceGamePlay r(1024, 768, c.Multi, c.Replay, nullptr);
        auto open = [&](TVynHouse* H) {
            // The selection has to come first, since ShowHouseView throws for a house that is not
            // the selected one.
            gPlayers->SelectedObj = H;
            r.ShowHouseView(H, false);
        };
        open(smithy);
        r.RepairToggleClick();
        r.DeliveryToggleClick();
        r.HouseOrderClick(r.ResRow_Order[0]->OrderAdd, mbRight);
        open(wood);
        r.WoodcutterModeChange(r.Button_Woodcutter);
        r.WoodcutterModeChange(r.Radio_Woodcutter);
        EXPECT_EQ(r.Radio_Woodcutter->ItemIndex, 0) << "the radio shows the house's mode";
        open(market);
        r.MarketWareClick(r.Button_Market[0], mbLeft);
        r.MarketWareClick(r.Button_Market[1], mbRight);
        r.MarketOrderClick(r.Button_Market_Add, mbLeft);
        open(store);
        r.StoreAcceptClick(r.Button_Store[0]);
        open(school);
        r.SchoolClick(r.Button_School_Train, mbRight);
        r.SchoolQueueClick(r.Button_School_UnitWIP, mbRight);
        open(barracks);
        r.BarracksClick(r.Button_Barracks_Train, mbLeft);
        open(smithy);
        // Reopens the smithy with the demolish question up, so that the answer below is given in
        // the state where it would normally remove the house.
        r.ShowHouseView(smithy, true);
        r.DemolishAnswer(r.Button_House_DemolishYes);
        EXPECT_EQ(Count(), before);
        // The house itself is checked as well as the command count, and the next case needs it
        // standing.
        EXPECT_FALSE(smithy->IsDestroyed);
    }
    // The player and the selection are global and outlive the local screens, so the defeat and the
    // last selected house are cleared by hand.
    gLocalPlayer->AI->WonOrLost = wol_None;
    gPlayers->ClearSelected();
}

} // namespace
