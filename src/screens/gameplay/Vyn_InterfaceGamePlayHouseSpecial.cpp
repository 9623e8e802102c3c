// The sub-pages of the four houses with work of their own: the market's trade, the store's
// accepted wares, the school's training queue and the barracks' equipping of recruits. Choosing
// what to show is the player's own business; what changes the house goes through the queue.
#include <algorithm>
#include <string>

#include "Vyn_Game.h"
#include "Vyn_GameCommands.h"
#include "Vyn_GamePlayLookups.h"
#include "Vyn_InterfaceGamePlay.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_ResourceWares.h"
#include "Vyn_TextLibrary.h"
#include "houses/Vyn_HouseKinds.h"
#include "players/Vyn_PlayersCollection.h"

using namespace playscreen;

namespace {

// A kind without unit data gives an empty name; UnitIcon and UnitPortrait give sprite 0 in the
// same case, so callers need no test of their own.
std::string UnitName(TUnitKind K) {
    const TVynUnitDatClass* d = UnitKindDat(K);
    return d ? d->DisplayName() : std::string();
}

uint16_t UnitIcon(TUnitKind K) {
    const TVynUnitDatClass* d = UnitKindDat(K);
    return d ? uint16_t(d->IconSprite()) : uint16_t(0);
}

uint16_t UnitPortrait(TUnitKind K) {
    const TVynUnitDatClass* d = UnitKindDat(K);
    return d ? uint16_t(d->PortraitSprite()) : uint16_t(0);
}

// Zero and negative counts both show as a dash: 0 gives "-", 7 gives "7".
std::string CountOrDash(int32_t N) {
    return N <= 0 ? "-" : std::to_string(N);
}

// Steps a choice C in 0..Last by the previous and next buttons; a right click jumps to an end.
int32_t StepChoice(int32_t C, int32_t Last, bool Previous, bool Next, TMouseButton Button) {
    // Clamped first, so a start value out of range is put right even when no button was clicked.
    C = std::clamp(C, 0, Last);
    // The jump sets C to an end, where the single steps below no longer move it. From 5 with a
    // Last of 13, a left click on next gives 6 and a right click gives 13.
    if (Button == mbRight && Previous) C = 0;
    if (Button == mbRight && Next) C = Last;
    if (Previous && C > 0) C--;
    if (Next && C < Last) C++;
    return C;
}

// The previous, current and next pictures and the two stepping buttons of a choice.
void ShowChoice(int32_t C, int32_t Last, uint16_t (*Portrait)(int32_t), TVynImage* Left, TVynImage* Current,
                TVynImage* Right, TVynButton* Previous, TVynButton* Next) {
    // At either end the button is disabled and its neighbour picture hidden, and the tests below
    // keep Portrait from being asked for an index outside 0..Last.
    Previous->SetEnabled(C > 0);
    Next->SetEnabled(C < Last);
    Left->SetVisible(C > 0);
    Right->SetVisible(C < Last);
    if (C > 0) Left->TexID = Portrait(C - 1);
    Current->TexID = Portrait(C);
    if (C < Last) Right->TexID = Portrait(C + 1);
}

} // namespace

// LastSchoolUnit is an index into this table and is kept in saves, so a change of order makes a
// saved choice point to another unit. SchoolClick takes its last index from the table's size.
const std::array<TUnitKind, 14> TVynInterfaceGamePlay::SchoolUnits = {
    uk_Serf,  uk_Worker,        uk_StoneCutter, uk_Woodcutter, uk_Carpenter, uk_Fisher, uk_Farmer,
    uk_Baker, uk_AnimalBreeder, uk_Butcher,     uk_Miner,      uk_Smelter,   uk_Smith,  uk_Recruit};

// The same holds here for LastBarracksUnit. The table also gives BarracksClick the warrior whose
// cost it marks and which it orders.
const std::array<TUnitKind, 9> TVynInterfaceGamePlay::BarracksUnits = {
    uk_Militia,  uk_Axeman,  uk_Swordman, uk_Bowman,      uk_Crossbowman,
    uk_Lanceman, uk_Pikeman, uk_Cavalry,  uk_HeavyCavalry};

// Makes the controls of the four special pages once, on panels that exist already. Stocks, choices
// and most pictures are filled in by the refresh and click methods when a house is shown.
void TVynInterfaceGamePlay::CreateHouseSpecialPages() {
    // Market.
    TVynPanel* m = Panel_HouseMarket;
    auto wareClick = [this](TVynControl* Sender, TMouseButton B) { MarketWareClick(Sender, B); };
    for (int32_t i = 0; i < 28; i++) {
        // Six buttons to a row: i = 27 falls in column 3 of row 4, at 98, 152. Pictures come from
        // RefreshMarket, since they depend on what the market can trade.
        auto* b = new TVynButtonFlat(m, 8 + 30 * (i % 6), 12 + 35 * (i / 6), 26, 31, 0);
        // The tag is the ware's number, one more than the button's index; RefreshMarket goes back
        // from ware to button with W - 1.
        b->Tag = i + 1;
        b->OnClickEither = wareClick;
        Button_Market[size_t(i)] = b;
    }
    // Frames lie over buttons and take no clicks themselves, so the button under a frame can still
    // be chosen.
    auto frame = [](TVynPanel* P, int32_t L, int32_t T, int32_t W, int32_t H, uint32_t Color) {
        auto* s = new TVynShape(P, L, T, W, H);
        s->LineColor = Color;
        s->LineWidth = 2;
        s->Hitable = false;
        return s;
    };
    // This frame and the next travel to the button of the chosen ware. Those made further down
    // stay around the two pictures at the bottom, so no field keeps them.
    Shape_Market_From = frame(m, 0, 0, 26, 30, 0xFF00B000);
    Shape_Market_From->Hide();
    Shape_Market_To = frame(m, 0, 0, 26, 30, 0xFF0000B0);
    Shape_Market_To->Hide();
    Label_Market_From = new TVynLabel(m, 8, 187, 85, 30, "", fnt_Grey, ta_Left);
    Label_Market_To = new TVynLabel(m, 184, 187, 85, 30, "", fnt_Grey, ta_Right);
    Button_Market_From = new TVynButtonFlat(m, 8, 207, 36, 40, 0);
    // The two pictures show the chosen wares and are not meant for clicking; the choice is made in
    // the grid above.
    Button_Market_From->Disable();
    Button_Market_From->Hint = Txt(1757);
    frame(m, 8, 207, 36, 40, 0xFF00B000);
    Button_Market_To = new TVynButtonFlat(m, 148, 207, 36, 40, 0);
    Button_Market_To->Disable();
    Button_Market_To->Hint = Txt(1758);
    frame(m, 148, 207, 36, 40, 0xFF0000B0);
    Label_Market_FromAmount = new TVynLabel(m, 60, 217, 31, 30, "", fnt_Grey, ta_Center);
    auto orderClick = [this](TVynControl* Sender, TMouseButton B) { MarketOrderClick(Sender, B); };
    Button_Market_Remove = new TVynButton(m, 76, 217, 20, 20, "-", bb_Game);
    Button_Market_Remove->Hint = Txt(1847);
    Button_Market_Remove->OnClickEither = orderClick;
    Button_Market_Add = new TVynButton(m, 97, 217, 20, 20, "+", bb_Game);
    Button_Market_Add->Hint = Txt(1846);
    Button_Market_Add->OnClickEither = orderClick;
    Label_Market_ToAmount = new TVynLabel(m, 132, 217, 31, 30, "", fnt_Grey, ta_Center);

    // Store.
    for (int32_t i = 1; i <= 28; i++) {
        // Five to a row: ware 28 has column 2 and row 5, so x is 72 and y is 229, and its button
        // starts at 80, 229.
        const int32_t x = 36 * ((i - 1) % 5), y = 19 + 42 * ((i - 1) / 5);
        auto* b = new TVynButtonFlat(Panel_HouseStore, 8 + x, y, 32, 36, WareIcon(TWareKind(i)));
        b->Hint = WareName(TWareKind(i));
        b->Tag = i;
        b->OnClick = [this](TVynControl* Sender) { StoreAcceptClick(Sender); };
        Button_Store[size_t(i - 1)] = b;
        // The cross fills the button's top right corner: it starts 20 to the right of the button's
        // left edge and is 12 wide, which ends exactly at the button's width of 32.
        auto* cross = new TVynImage(Panel_HouseStore, 28 + x, y, 12, 12, 49);
        // Leaves the click to the button below, so a refused ware can be accepted again from
        // anywhere on its picture.
        cross->Hitable = false;
        Image_Store_Accept[size_t(i - 1)] = cross;
    }

    // School.
    TVynPanel* s = Panel_HouseSchool;
    auto schoolClick = [this](TVynControl* Sender, TMouseButton B) { SchoolClick(Sender, B); };
    auto queueClick = [this](TVynControl* Sender, TMouseButton B) { SchoolQueueClick(Sender, B); };
    new TVynLabel(s, 100, 2, 184, 30, Txt(181), fnt_Grey, ta_Center);
    ResRow_School_Resource = new TVynResourceRow(s, 8, 22, 180, 20);
    ResRow_School_Resource->RX = rx_GUI;
    ResRow_School_Resource->TexID = WareIcon(wk_Gold);
    ResRow_School_Resource->Caption = WareName(wk_Gold);
    ResRow_School_Resource->Hint = ResRow_School_Resource->Caption;
    Bar_School_Progress = new TVynPercentBar(s, 42, 54, 138, 20, fnt_Mini);
    Button_School_UnitWIP = new TVynButton(s, 8, 48, 32, 32, 0, rx_GUI, bb_Game);
    Button_School_UnitWIP->Hint = Txt(180);
    // Tags on this page are indexes into the school's Queue: 0 is the unit in training, 1 to 5 are
    // the waiting ones. SchoolQueueClick uses them directly.
    Button_School_UnitWIP->Tag = 0;
    Button_School_UnitWIP->OnClickEither = queueClick;
    // SchoolClick walks these buttons up to SCHOOL_QUEUE - 1, so their number has to change
    // together with that constant.
    for (int32_t i = 1; i <= 5; i++) {
        auto* b = new TVynButtonFlat(s, 8 + 36 * (i - 1), 80, 32, 32, 0);
        b->Tag = i;
        b->OnClickEither = queueClick;
        Button_School_UnitPlan[size_t(i - 1)] = b;
    }
    Label_School_Unit = new TVynLabel(s, 100, 116, 184, 30, "", fnt_Outline, ta_Center);
    Image_School_Left = new TVynImage(s, 8, 136, 54, 80, 521, rx_GUI);
    Image_School_Left->Disable();
    Image_School_Train = new TVynImage(s, 70, 136, 54, 80, 522, rx_GUI);
    Image_School_Right = new TVynImage(s, 132, 136, 54, 80, 523, rx_GUI);
    Image_School_Right->Disable();
    // Makes the wide buttons under the portraits for both the school and the barracks; the sprite,
    // hint and handler tell them apart.
    auto stepButton = [](TVynPanel* P, int32_t Left, uint16_t Sprite, int32_t Hint,
                         const TNotifyButtonEvent& Click) {
        auto* b = new TVynButton(P, Left, 222, 54, 40, Sprite, rx_GUI, bb_Game);
        b->Hint = Txt(Hint);
        b->OnClickEither = Click;
        return b;
    };
    Button_School_Left = stepButton(s, 8, 35, 194, schoolClick);
    Button_School_Train = stepButton(s, 70, 42, 195, schoolClick);
    Button_School_Right = stepButton(s, 132, 36, 193, schoolClick);

    // Barracks.
    TVynPanel* k = Panel_HouseBarracks;
    auto barracksClick = [this](TVynControl* Sender, TMouseButton B) { BarracksClick(Sender, B); };
    for (int32_t i = 1; i <= BARRACKS_WARES; i++) {
        const TWareKind w = TWareKind(BARRACKS_WARE_MIN + i - 1);
        // The wares run six to a row and the recruit button below stands in the sixth cell of the
        // second row, at 163, 50. That leaves room for eleven wares before they would overlap it.
        auto* b = new TVynButtonFlat(k, 8 + 31 * ((i - 1) % 6), 8 + 42 * ((i - 1) / 6), 28, 38, WareIcon(w));
        b->Hint = WareName(w);
        b->Tag = w;
        Button_Barracks[size_t(i - 1)] = b;
    }
    Button_Barracks_Recruit = new TVynButtonFlat(k, 163, 50, 28, 38, UnitIcon(uk_Recruit));
    Button_Barracks_Recruit->Hint = UnitName(uk_Recruit);
    Label_Barracks_Unit = new TVynLabel(k, 100, 96, 184, 30, "", fnt_Outline, ta_Center);
    Image_Barracks_Left = new TVynImage(k, 8, 116, 54, 80, 535, rx_GUI);
    Image_Barracks_Left->Disable();
    Image_Barracks_Train = new TVynImage(k, 70, 116, 54, 80, 536, rx_GUI);
    Image_Barracks_Right = new TVynImage(k, 132, 116, 54, 80, 537, rx_GUI);
    Image_Barracks_Right->Disable();
    Button_Barracks_Left = stepButton(k, 8, 35, 190, barracksClick);
    Button_Barracks_Train = stepButton(k, 70, 42, 192, barracksClick);
    // Stays disabled until BarracksClick has asked the house whether the chosen warrior can be
    // equipped.
    Button_Barracks_Train->Disable();
    Button_Barracks_Right = stepButton(k, 132, 36, 191, barracksClick);
}

// --- Market ---

void TVynInterfaceGamePlay::RefreshMarket(const TVynHouseMarket* Market) {
    // ShowHouseView passes the result of a cast, so null is possible here and leaves the page
    // unchanged.
    if (!Market) return;
    for (TVynButtonFlat* b : Button_Market) {
        const TWareKind w = TWareKind(b->Tag);
        // A ware the market cannot trade keeps its place in the grid but loses its name and
        // picture, so the positions of the others do not shift.
        if (Market->CanTradeWare(w)) {
            b->TexID = WareIcon(w);
            b->Hint = WareName(w);
            b->Caption = CountOrDash(Market->GetHeldWareCount(w));
        } else {
            b->TexID = 41;
            b->Hint = Txt(1869);
            b->Caption.assign(1, '-'); // not = "-": g++ 12 warns falsely (-Wrestrict) there
        }
    }
    // Fills one side of the trade: the frame around the ware in the grid, the ratio text, and the
    // picture with the stock held. Without a chosen ware the frame goes and the ratio reads 0.
    auto side = [this, Market](TWareKind W, int32_t Ratio, int32_t Text, TVynShape* Frame, TVynLabel* Label,
                               TVynButtonFlat* Picture) {
        if (W >= WARE_MIN && W <= WARE_MAX) {
            const TVynButtonFlat* b = Button_Market[size_t(W - 1)];
            Frame->SetLeft(int32_t(b->Left));
            Frame->SetTop(int32_t(b->Top));
            Frame->Show();
            Label->SetCaption(FormatNumber(Txt(Text), Ratio) + ":");
            Picture->TexID = WareIcon(W);
            Picture->Caption = std::to_string(Market->GetHeldWareCount(W));
        } else {
            Frame->Hide();
            Label->SetCaption(FormatNumber(Txt(Text), 0) + ":");
            Picture->TexID = WareIcon(wk_None);
            Picture->Caption.assign(1, '-'); // not = "-": g++ 12 warns falsely (-Wrestrict) there
        }
    };
    side(Market->TradeFrom, Market->GetRatioFrom(), 1759, Shape_Market_From, Label_Market_From,
         Button_Market_From);
    side(Market->TradeTo, Market->GetRatioTo(), 1760, Shape_Market_To, Label_Market_To, Button_Market_To);
    // An amount has no meaning until both wares are chosen, so the two buttons wait for that.
    const bool both = Market->TradeFrom != wk_None && Market->TradeTo != wk_None;
    Button_Market_Remove->SetEnabled(both);
    Button_Market_Add->SetEnabled(both);
    // The order count is the number of trades, and each side multiplies it by its own ratio. Three
    // trades at 2 to 1 show 6 given and 3 received. The market keeps this count in slot 1.
    const int32_t amount = Market->GetWareOrder(1);
    Label_Market_FromAmount->SetCaption(std::to_string(amount * Market->GetRatioFrom()));
    Label_Market_ToAmount->SetCaption(std::to_string(amount * Market->GetRatioTo()));
}

// A left click chooses the ware to give, a right click the ware to receive. The page is redrawn
// from the market afterwards, so it shows the choice the market holds even if no command was sent.
void TVynInterfaceGamePlay::MarketWareClick(TVynControl* Sender, TMouseButton Button) {
    auto* m = dynamic_cast<TVynHouseMarket*>(SelectedHouse());
    if (!m || !Sender || Sender->Tag < WARE_MIN || Sender->Tag > WARE_MAX) return;
    if (MayOrder() && Queue()) {
        if (Button == mbLeft)
            Queue()->IssueHouseWare(pc_MarketFrom, m, TWareKind(Sender->Tag));
        else if (Button == mbRight)
            Queue()->IssueHouseWare(pc_MarketTo, m, TWareKind(Sender->Tag));
    }
    RefreshMarket(m);
}

void TVynInterfaceGamePlay::MarketOrderClick(TVynControl* Sender, TMouseButton Button) {
    auto* m = dynamic_cast<TVynHouseMarket*>(SelectedHouse());
    if (!m || !MayOrder() || !Queue()) return;
    int32_t change;
    if (Sender == Button_Market_Remove)
        change = -ClickAmount(Button);
    else if (Sender == Button_Market_Add)
        change = ClickAmount(Button);
    else
        return;
    // The trade count stops at its bounds.
    const int32_t now = m->GetWareOrder(1);
    // The bounds apply to the sum and the command carries the difference: with 2 trades ordered, a
    // change of -10 is sent as -2.
    change = std::clamp(now + change, 0, int32_t(MARKET_MAX_AMOUNT)) - now;
    Queue()->IssueHouseOrder(pc_HouseOrderChange, m, 1, change);
}

// --- Store ---

void TVynInterfaceGamePlay::RefreshStore(const TVynHouseStore* Store) {
    if (!Store) return;
    for (int32_t i = 1; i <= 28; i++) {
        const TWareKind w = TWareKind(i);
        Button_Store[size_t(i - 1)]->Caption = CountOrDash(Store->GetInputCount(w));
        // The cross marks refusal, so it is visible for the wares the store does not take.
        Image_Store_Accept[size_t(i - 1)]->SetVisible(Store->NotAcceptWare(w));
    }
}

// Sends the toggle and draws nothing: the cross changes when RefreshStore next runs.
void TVynInterfaceGamePlay::StoreAcceptClick(TVynControl* Sender) {
    auto* s = dynamic_cast<TVynHouseStore*>(SelectedHouse());
    if (!s || !Sender || Sender->Tag < WARE_MIN || Sender->Tag > WARE_MAX || !MayOrder() || !Queue()) return;
    Queue()->IssueHouseWare(pc_StoreAcceptToggle, s, TWareKind(Sender->Tag));
}

// --- School ---

void TVynInterfaceGamePlay::SchoolClick(TVynControl* Sender, TMouseButton Button) {
    // Clicks and plain refreshes both come through here. The choice is stepped first, then a unit
    // may be ordered, and the drawing comes last, so it shows the queue as it stands after the
    // order if the command has already run.
    auto* s = dynamic_cast<TVynHouseSchool*>(SelectedHouse());
    if (!s) return;
    constexpr int32_t last = int32_t(SchoolUnits.size()) - 1;
    // A saved choice out of range (a damaged save) starts at the nearest end.
    const int32_t c = StepChoice(LastSchoolUnit, last, Sender && Sender == Button_School_Left,
                                 Sender && Sender == Button_School_Right, Button);
    // Stored again even when nothing was clicked, so the corrected choice replaces one that was
    // out of range. The last index is 13, which fits the byte.
    LastSchoolUnit = uint8_t(c);

    if (Sender && Sender == Button_School_Train && MayOrder() && Queue()) {
        // Counts the waiting slots that are empty. Slot 0 is left out, as it belongs to the unit
        // in training.
        int32_t free = 0;
        for (int i = 1; i < SCHOOL_QUEUE; i++) free += s->Queue[i] == uk_None;
        // No more than the queue holds.
        const int32_t count = std::min(Button == mbLeft ? 1 : Button == mbRight ? 6 : 0, free);
        // A left click orders one unit and a right click up to six: with four slots free, a right
        // click orders four. A full queue or another mouse button gives 0 and sends nothing.
        if (count > 0) Queue()->IssueHouseUnits(pc_SchoolTrain, s, SchoolUnits[size_t(c)], count);
    }

    Button_School_UnitWIP->TexID = s->Queue[0] != uk_None ? UnitIcon(s->Queue[0]) : uint16_t(41);
    Bar_School_Progress->SetPosition(s->GetTrainingProgress());
    for (int i = 1; i < SCHOOL_QUEUE; i++) {
        TVynButtonFlat* b = Button_School_UnitPlan[size_t(i - 1)];
        const TUnitKind k = s->Queue[i];
        b->TexID = k != uk_None ? UnitIcon(k) : 0;
        b->Hint = k != uk_None ? UnitName(k) : std::string();
    }
    // Looking at the last slot is enough because the queue closes up: if that slot is taken, the
    // ones before it are taken too.
    Button_School_Train->SetEnabled(s->Queue[SCHOOL_QUEUE - 1] == uk_None);
    // ShowChoice takes a plain function pointer, so the lambda can capture nothing; it reaches the
    // table because SchoolUnits is static.
    ShowChoice(
        c, last, [](int32_t I) { return UnitPortrait(SchoolUnits[size_t(I)]); }, Image_School_Left,
        Image_School_Train, Image_School_Right, Button_School_Left, Button_School_Right);
    Label_School_Unit->SetCaption(UnitName(SchoolUnits[size_t(c)]));
}

void TVynInterfaceGamePlay::SchoolQueueClick(TVynControl* Sender, TMouseButton Button) {
    auto* s = dynamic_cast<TVynHouseSchool*>(SelectedHouse());
    // The tag is used as a queue index, so anything outside 0 to SCHOOL_QUEUE - 1 is turned away.
    if (!s || !Sender || Sender->Tag < 0 || Sender->Tag >= SCHOOL_QUEUE) return;
    const int32_t slot = Sender->Tag;
    if (MayOrder() && Queue()) {
        // A right click empties the slot and every slot after it as the queue closes up.
        const int32_t times = Button == mbLeft ? 1 : Button == mbRight ? SCHOOL_QUEUE - slot : 0;
        // The same slot is named each time, because the next unit moves into it after each
        // removal. With a SCHOOL_QUEUE of 6, a right click on slot 4 sends two commands for slot
        // 4.
        for (int32_t i = 0; i < times; i++) Queue()->IssueSchoolDequeue(pc_SchoolDequeue, s, slot);
    }
    SchoolClick(nullptr, mbLeft);
}

// --- Barracks ---

void TVynInterfaceGamePlay::BarracksClick(TVynControl* Sender, TMouseButton Button) {
    // Works like SchoolClick, with the choice first, then the order, then the drawing. A null
    // sender gives a plain refresh.
    auto* b = dynamic_cast<TVynHouseBarracks*>(SelectedHouse());
    if (!b) return;
    constexpr int32_t last = int32_t(BarracksUnits.size()) - 1;
    const int32_t c = StepChoice(LastBarracksUnit, last, Sender && Sender == Button_Barracks_Left,
                                 Sender && Sender == Button_Barracks_Right, Button);
    LastBarracksUnit = uint8_t(c);
    const TUnitKind warrior = BarracksUnits[size_t(c)];

    if (Sender && Sender == Button_Barracks_Train && MayOrder() && Queue()) {
        // The count is not cut to the stock here, unlike the school's, which is limited to its
        // free slots: a right click asks for ten whatever the barracks hold.
        const int32_t count = Button == mbLeft ? 1 : Button == mbRight ? 10 : 0;
        if (count > 0) Queue()->IssueHouseUnits(pc_BarracksEquip, b, warrior, count);
    }

    // The cost decides which ware buttons appear pressed. A warrior without a cost entry gives
    // null, and then none of them does.
    const TTroopCost* cost = TroopCostOf(warrior);
    for (TVynButtonFlat* w : Button_Barracks) {
        const TWareKind ware = TWareKind(w->Tag);
        w->Caption = CountOrDash(b->GetInputCount(ware));
        // Pressed means the chosen warrior needs this ware, whether or not any is in stock; the
        // caption tells the stock.
        w->Down =
            cost && std::find(std::begin(cost->Wares), std::end(cost->Wares), ware) != std::end(cost->Wares);
    }
    Button_Barracks_Recruit->Caption = CountOrDash(int32_t(b->Recruits.size()));
    // The recruit button is held down for any choice, next to the wares that change with the
    // warrior.
    Button_Barracks_Recruit->Down = true;
    // Asked anew on each refresh, since both the stock and the chosen warrior may have changed.
    Button_Barracks_Train->SetEnabled(b->CanEquip(warrior));
    ShowChoice(
        c, last, [](int32_t I) { return UnitPortrait(BarracksUnits[size_t(I)]); }, Image_Barracks_Left,
        Image_Barracks_Train, Image_Barracks_Right, Button_Barracks_Left, Button_Barracks_Right);
    Label_Barracks_Unit->SetCaption(UnitName(warrior));
}
