// The market, store, school and barracks sub-pages of the house panel on a running demo mission:
// what each shows, the commands their buttons issue, the bounds of their counts, and the school's
// choice kept across schools and through a saved game.
#include "GamePlayHouseSupport.h"

#include "Vyn_Stream.h"

namespace {

using housefix::GamePlayHouse;
using housefix::Txt;
using housefix::UnitName;
using housefix::WareIcon;
using housefix::WareName;

class GamePlayHouseSpecial : public GamePlayHouse {
protected:
    TVynButtonFlat* MarketButton(TWareKind W) const { return S->Button_Market[size_t(W - 1)]; }
};

// Without a trade both sides read 0 and show no ware; the left and right buttons choose the
// sides; a ware the owner may not trade is locked.
TEST_F(GamePlayHouseSpecial, MarketSidesAndLockedWares) {
    auto* m = dynamic_cast<TVynHouseMarket*>(AddHouse(hk_Market));
    ASSERT_NE(m, nullptr);
    gLocalPlayer->Stats.AllowToTrade[wk_Wine - 1] = false;
    Select(m);
    ASSERT_EQ(ShownSubPages(), std::vector<const TVynPanel*>{S->Panel_HouseMarket});
    EXPECT_EQ(S->Label_Market_From->Caption, "Give 0:");
    EXPECT_EQ(S->Label_Market_To->Caption, "Take 0:");
    EXPECT_EQ(S->Button_Market_From->TexID, 41);
    EXPECT_EQ(S->Button_Market_From->Caption, "-");
    EXPECT_EQ(S->Button_Market_To->TexID, 41);
    EXPECT_EQ(S->Button_Market_To->Caption, "-");
    EXPECT_FALSE(S->Button_Market_From->Enabled);
    EXPECT_EQ(S->Button_Market_From->Hint, Txt(1757));
    EXPECT_FALSE(S->Button_Market_Remove->Enabled);
    EXPECT_FALSE(S->Button_Market_Add->Enabled);
    EXPECT_FALSE(S->Shape_Market_From->Visible);
    EXPECT_FALSE(S->Shape_Market_To->Visible);
    EXPECT_EQ(MarketButton(wk_Wine)->TexID, 41);
    EXPECT_EQ(MarketButton(wk_Wine)->Hint, Txt(1869));
    EXPECT_EQ(MarketButton(wk_Wine)->Caption, "-");
    EXPECT_EQ(MarketButton(wk_Bread)->TexID, WareIcon(wk_Bread));
    EXPECT_EQ(MarketButton(wk_Bread)->Hint, WareName(wk_Bread));
    EXPECT_EQ(MarketButton(wk_Bread)->Caption, "-");

    int32_t before = Count();
    ClickOn(MarketButton(wk_Bread), mbLeft);
    ClickOn(MarketButton(wk_Sword), mbRight);
    ASSERT_EQ(KindsSince(before), (std::vector<uint8_t>{pc_MarketFrom, pc_MarketTo}));
    EXPECT_EQ(m->TradeFrom, wk_Bread);
    EXPECT_EQ(m->TradeTo, wk_Sword);
    EXPECT_TRUE(S->Shape_Market_From->Visible);
    EXPECT_EQ(S->Shape_Market_From->Left, MarketButton(wk_Bread)->Left);
    EXPECT_EQ(S->Shape_Market_From->Top, MarketButton(wk_Bread)->Top);
    EXPECT_EQ(S->Shape_Market_From->LineColor, 0xFF00B000u);
    EXPECT_TRUE(S->Shape_Market_To->Visible);
    EXPECT_EQ(S->Shape_Market_To->Left, MarketButton(wk_Sword)->Left);
    EXPECT_EQ(S->Shape_Market_To->Top, MarketButton(wk_Sword)->Top);
    EXPECT_EQ(S->Shape_Market_To->LineColor, 0xFF0000B0u);
    EXPECT_EQ(S->Label_Market_From->Caption, "Give " + std::to_string(m->GetRatioFrom()) + ":");
    EXPECT_EQ(S->Label_Market_To->Caption, "Take " + std::to_string(m->GetRatioTo()) + ":");
    EXPECT_EQ(S->Button_Market_From->TexID, WareIcon(wk_Bread));
    EXPECT_EQ(S->Button_Market_From->Caption, "0");
    EXPECT_TRUE(S->Button_Market_Add->Enabled);

    // A locked ware is refused where the command runs.
    before = Count();
    ClickOn(MarketButton(wk_Wine), mbLeft);
    EXPECT_EQ(KindsSince(before), std::vector<uint8_t>{pc_MarketFrom});
    EXPECT_EQ(m->TradeFrom, wk_Bread);
    gLocalPlayer->Stats.AllowToTrade[wk_Wine - 1] = true;
}

// The amounts are the trade count times each side's ratio; the count stops at 0 and at its top.
TEST_F(GamePlayHouseSpecial, MarketAmountsAndCountBounds) {
    auto* m = dynamic_cast<TVynHouseMarket*>(AddHouse(hk_Market));
    ASSERT_NE(m, nullptr);
    // A pair that trades 5 for 1.
    TWareKind from = wk_None, to = wk_None;
    for (int f = WARE_MIN; f <= WARE_MAX && from == wk_None; f++)
        for (int t = WARE_MIN; t <= WARE_MAX && from == wk_None; t++) {
            if (f == t) continue;
            m->TradeFrom = TWareKind(f);
            m->TradeTo = TWareKind(t);
            if (m->GetRatioFrom() == 5 && m->GetRatioTo() == 1) from = TWareKind(f), to = TWareKind(t);
        }
    m->TradeFrom = m->TradeTo = wk_None;
    ASSERT_NE(from, wk_None) << "the ware costs give a 5 for 1 trade";
    Select(m);
    ClickOn(MarketButton(from), mbLeft);
    ClickOn(MarketButton(to), mbRight);
    EXPECT_EQ(S->Label_Market_FromAmount->Caption, "0");

    struct TStep {
        const char* Name;
        TVynButton* Button;
        TMouseButton Mouse;
        int32_t Change, After;
    };
    const TStep steps[] = {
        {"minus at 0", S->Button_Market_Remove, mbLeft, 0, 0},
        {"three by the left button", S->Button_Market_Add, mbLeft, 1, 1},
        {"", S->Button_Market_Add, mbLeft, 1, 2},
        {"", S->Button_Market_Add, mbLeft, 1, 3},
    };
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.Name);
        const int32_t before = Count();
        ClickOn(s.Button, s.Mouse);
        ASSERT_EQ(KindsSince(before), std::vector<uint8_t>{pc_HouseOrderChange});
        EXPECT_EQ(Last().Params[1], 1);
        EXPECT_EQ(Last().Params[2], s.Change);
        EXPECT_EQ(m->GetWareOrder(1), s.After);
    }
    Tick();
    EXPECT_EQ(S->Label_Market_FromAmount->Caption, "15");
    EXPECT_EQ(S->Label_Market_ToAmount->Caption, "3");

    // Near the top a right click adds only what is left.
    m->ChangeWareOrder(1, MARKET_MAX_AMOUNT - 2 - m->GetWareOrder(1));
    ASSERT_EQ(m->GetWareOrder(1), MARKET_MAX_AMOUNT - 2);
    Tick();
    ClickOn(S->Button_Market_Add, mbRight);
    EXPECT_EQ(Last().Params[2], 2);
    EXPECT_EQ(m->GetWareOrder(1), MARKET_MAX_AMOUNT);
    Tick();
    EXPECT_EQ(S->Label_Market_FromAmount->Caption, std::to_string(5 * MARKET_MAX_AMOUNT));
}

// The store shows its stock and the wares it refuses; a click toggles the ware's acceptance.
TEST_F(GamePlayHouseSpecial, StoreStockAndAcceptance) {
    auto* store = dynamic_cast<TVynHouseStore*>(gLocalPlayer->FindHouse(hk_Store));
    ASSERT_NE(store, nullptr);
    Select(store);
    ASSERT_EQ(ShownSubPages(), std::vector<const TVynPanel*>{S->Panel_HouseStore});
    for (int w = WARE_MIN; w <= WARE_MAX; w++) {
        const int32_t n = store->GetInputCount(TWareKind(w));
        EXPECT_EQ(S->Button_Store[size_t(w - 1)]->Caption, n == 0 ? "-" : std::to_string(n)) << w;
        EXPECT_EQ(S->Button_Store[size_t(w - 1)]->Hint, WareName(TWareKind(w)));
        EXPECT_EQ(S->Image_Store_Accept[size_t(w - 1)]->Visible, store->NotAcceptWare(TWareKind(w)));
    }
    const TWareKind w = wk_Stone;
    ASSERT_FALSE(store->NotAcceptWare(w));
    const int32_t before = Count();
    ClickOn(S->Button_Store[w - 1]);
    ASSERT_EQ(KindsSince(before), std::vector<uint8_t>{pc_StoreAcceptToggle});
    EXPECT_EQ(Last().Params[1], int32_t(w));
    EXPECT_TRUE(store->NotAcceptWare(w));
    Tick();
    EXPECT_TRUE(S->Image_Store_Accept[w - 1]->Visible);
    EXPECT_FALSE(S->Image_Store_Accept[w - 1]->Hitable);
}

// Right clicks on next and previous jump to the ends of the list; the train button queues the
// chosen citizen and stays enabled until the fifth place is taken.
TEST_F(GamePlayHouseSpecial, SchoolChoiceAndQueue) {
    auto* s = dynamic_cast<TVynHouseSchool*>(AddHouse(hk_School));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->GetInputCount(wk_Gold), 0);
    Select(s);
    ASSERT_EQ(ShownSubPages(), std::vector<const TVynPanel*>{S->Panel_HouseSchool});
    EXPECT_EQ(S->LastSchoolUnit, 0);
    EXPECT_EQ(S->Label_School_Unit->Caption, UnitName(uk_Serf));
    EXPECT_FALSE(S->Button_School_Left->Enabled);
    EXPECT_FALSE(S->Image_School_Left->Visible);
    EXPECT_EQ(S->Button_School_UnitWIP->TexID, 41);

    ClickOn(S->Button_School_Right, mbRight);
    EXPECT_EQ(S->LastSchoolUnit, 13);
    EXPECT_EQ(S->Label_School_Unit->Caption, UnitName(uk_Recruit));
    EXPECT_FALSE(S->Button_School_Right->Enabled);
    EXPECT_FALSE(S->Image_School_Right->Visible);
    EXPECT_TRUE(S->Image_School_Left->Visible);
    EXPECT_EQ(S->Image_School_Train->TexID, gResource->UnitDat()->GetUnitDat(uk_Recruit).PortraitSprite());
    EXPECT_EQ(S->Image_School_Left->TexID, gResource->UnitDat()->GetUnitDat(uk_Smith).PortraitSprite());
    ClickOn(S->Button_School_Left, mbLeft);
    EXPECT_EQ(S->Label_School_Unit->Caption, UnitName(uk_Smith));
    ClickOn(S->Button_School_Left, mbRight);
    EXPECT_EQ(S->LastSchoolUnit, 0);
    ClickOn(S->Button_School_Right, mbLeft);
    ASSERT_EQ(S->Label_School_Unit->Caption, UnitName(uk_Worker));

    // No gold: the queue fills without training. Two by the left button, then a right click asks
    // for six and gets the three places left.
    int32_t before = Count();
    ClickOn(S->Button_School_Train, mbLeft);
    ClickOn(S->Button_School_Train, mbLeft);
    ClickOn(S->Button_School_Train, mbRight);
    ASSERT_EQ(KindsSince(before), (std::vector<uint8_t>{pc_SchoolTrain, pc_SchoolTrain, pc_SchoolTrain}));
    EXPECT_EQ(Last().Params[1], int32_t(uk_Worker));
    EXPECT_EQ(Last().Params[2], 3);
    for (int i = 1; i <= 5; i++) ASSERT_EQ(s->Queue[i], uk_Worker) << i;
    Tick();
    for (const TVynButtonFlat* b : S->Button_School_UnitPlan) {
        EXPECT_EQ(b->TexID, gResource->UnitDat()->GetUnitDat(uk_Worker).IconSprite());
        EXPECT_EQ(b->Hint, UnitName(uk_Worker));
    }
    EXPECT_FALSE(S->Button_School_Train->Enabled);
    before = Count();
    ClickOn(S->Button_School_Train);
    EXPECT_EQ(Count(), before);

    // A right click on place 2 takes it and every place after it.
    ClickOn(S->Button_School_UnitPlan[1], mbRight);
    ASSERT_EQ(KindsSince(before), std::vector<uint8_t>(4, pc_SchoolDequeue));
    for (int32_t i = before + 1; i <= Count(); i++) EXPECT_EQ(Queue().Stored(i).Command.Params[1], 2);
    EXPECT_EQ(s->Queue[1], uk_Worker);
    for (int i = 2; i <= 5; i++) EXPECT_EQ(s->Queue[i], uk_None) << i;
    EXPECT_TRUE(S->Button_School_Train->Enabled);
    EXPECT_EQ(S->Button_School_UnitPlan[1]->TexID, 0);
    EXPECT_EQ(S->Button_School_UnitPlan[1]->Hint, "");

    // Gold starts the training; the gold row leaves out the coin set aside, and the left button on
    // the training place cancels it.
    s->AddWareToInput(wk_Gold, 3, true);
    ASSERT_EQ(s->Queue[0], uk_Worker);
    ASSERT_TRUE(s->GoldCommitted);
    Tick();
    EXPECT_EQ(S->ResRow_School_Resource->ResourceCount, 2);
    EXPECT_EQ(S->Button_School_UnitWIP->TexID, gResource->UnitDat()->GetUnitDat(uk_Worker).IconSprite());
    before = Count();
    ClickOn(S->Button_School_UnitWIP, mbLeft);
    ASSERT_EQ(KindsSince(before), std::vector<uint8_t>{pc_SchoolDequeue});
    EXPECT_EQ(Last().Params[1], 0);
    EXPECT_EQ(s->Queue[0], uk_None);
    EXPECT_EQ(S->Button_School_UnitWIP->TexID, 41);

    // A coin set aside with none left in stock shows 0, not a wrapped count.
    s->TakeWareFromInput(wk_Gold, s->GetInputCount(wk_Gold));
    s->GoldCommitted = true;
    Tick();
    EXPECT_EQ(S->ResRow_School_Resource->ResourceCount, 0);
    s->GoldCommitted = false;
}

// The choice made in one school starts the next one, and survives saving and loading; a damaged
// choice in a saved section shows the last entry instead of reading past the list.
TEST_F(GamePlayHouseSpecial, SchoolChoiceKeptAcrossSchoolsAndSaves) {
    TVynHouse* a = AddHouse(hk_School);
    TVynHouse* b = AddHouse(hk_School);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    Select(a);
    for (int i = 0; i < 5; i++) ClickOn(S->Button_School_Right);
    ASSERT_EQ(S->LastSchoolUnit, 5);
    Select(b);
    EXPECT_EQ(S->Label_School_Unit->Caption, UnitName(uk_Fisher));

    const int32_t id = b->ID;
    gGame->SaveGame("school choice");
    App->LoadSingleSave("school choice");
    S = playfix::Screen();
    ASSERT_NE(S, nullptr);
    EXPECT_EQ(S->LastSchoolUnit, 5);
    TVynHouse* loaded = gPlayers->GetHouseByID(id);
    ASSERT_NE(loaded, nullptr);
    Select(loaded);
    ASSERT_TRUE(S->Panel_HouseSchool->IsVisible());
    EXPECT_EQ(S->Label_School_Unit->Caption, UnitName(uk_Fisher));

    TVynMemoryStream out;
    S->Save(out);
    std::vector<uint8_t> bytes(static_cast<const uint8_t*>(out.Memory()),
                               static_cast<const uint8_t*>(out.Memory()) + out.Size());
    const size_t at = 2 + S->LastSaveName.size();
    ASSERT_EQ(bytes[at], 5);
    bytes[at] = 200;
    TVynMemoryStream in;
    in.Write(bytes.data(), bytes.size());
    in.SetPosition(0);
    S->Load(in);
    Tick();
    EXPECT_EQ(S->Label_School_Unit->Caption, UnitName(uk_Recruit));
    EXPECT_EQ(S->LastSchoolUnit, 13);
    EXPECT_FALSE(S->Button_School_Right->Enabled);
}

// Choosing cavalry marks its four wares; equipping waits for a recruit and every ware.
TEST_F(GamePlayHouseSpecial, BarracksMarksTheWaresOfTheChosenWarrior) {
    auto* k = dynamic_cast<TVynHouseBarracks*>(AddHouse(hk_Barracks));
    ASSERT_NE(k, nullptr);
    Select(k);
    ASSERT_EQ(ShownSubPages(), std::vector<const TVynPanel*>{S->Panel_HouseBarracks});
    EXPECT_EQ(S->Label_Barracks_Unit->Caption, UnitName(uk_Militia));
    EXPECT_EQ(S->Button_Barracks_Recruit->Caption, "-");
    EXPECT_TRUE(S->Button_Barracks_Recruit->Down);
    ClickOn(S->Button_Barracks_Right, mbRight);
    EXPECT_EQ(S->Label_Barracks_Unit->Caption, UnitName(uk_HeavyCavalry));
    EXPECT_FALSE(S->Image_Barracks_Right->Visible);
    ClickOn(S->Button_Barracks_Left);
    ASSERT_EQ(S->LastBarracksUnit, 7);
    EXPECT_EQ(S->Label_Barracks_Unit->Caption, UnitName(uk_Cavalry));
    const TWareKind cavalry[] = {wk_WoodenShield, wk_LeatherArmor, wk_Axe, wk_Horse};
    for (const TVynButtonFlat* b : S->Button_Barracks) {
        const TWareKind w = TWareKind(b->Tag);
        EXPECT_EQ(b->Down, std::find(std::begin(cavalry), std::end(cavalry), w) != std::end(cavalry))
            << int(w);
        EXPECT_EQ(b->Caption, "-");
    }
    EXPECT_FALSE(S->Button_Barracks_Train->Enabled);

    TVynUnit* recruit = gLocalPlayer->AddUnit(uk_Recruit, FreeTile(k->GetEntrance()), true, false);
    ASSERT_NE(recruit, nullptr);
    k->RecruitsAdd(recruit);
    for (size_t i = 0; i < 3; i++) k->AddWareToInput(cavalry[i], 1, true);
    Tick();
    EXPECT_EQ(S->Button_Barracks_Recruit->Caption, "1");
    EXPECT_EQ(S->Button_Barracks[wk_Axe - BARRACKS_WARE_MIN]->Caption, "1");
    EXPECT_FALSE(S->Button_Barracks_Train->Enabled);
    k->AddWareToInput(wk_Horse, 1, true);
    Tick();
    ASSERT_TRUE(S->Button_Barracks_Train->Enabled);
    const int32_t before = Count();
    ClickOn(S->Button_Barracks_Train);
    ASSERT_EQ(KindsSince(before), std::vector<uint8_t>{pc_BarracksEquip});
    EXPECT_EQ(Last().Params[1], int32_t(uk_Cavalry));
    EXPECT_EQ(Last().Params[2], 1);
}

} // namespace
