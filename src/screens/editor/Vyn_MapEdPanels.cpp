// The panels the select tool opens on a house or a unit: health, the wares of a store or a
// barracks, and a warrior group's facing, rows, members and condition, all changed at once.
#include "Vyn_InterfaceMapEditor.h"

#include <algorithm>

#include "Vyn_MapEdCommon.h"
#include "houses/Vyn_HouseKinds.h"
#include "houses/Vyn_Houses.h"
#include "players/Vyn_PlayersCollection.h"
#include "units/Vyn_Units.h"
#include "units/Vyn_Units_Warrior.h"

using mapedit::Contains;
using mapedit::Txt;

namespace {

// The divisor that turns Satiety into the bar's 0..1 position, and the upper of the two values the
// food button switches between.
constexpr int32_t FULL_CONDITION = 27000;
// The largest value a uint16_t can hold, the type in which CountText takes a ware count.
constexpr int32_t WARE_CAP = 65535;
// Barracks buttons are tagged 1..11, and kind = 17 + tag - 1 turns that into ware kinds 17..27.
constexpr uint8_t BARRACKS_FIRST_WARE = 17;

std::string CountText(uint16_t N) {
    return N == 0 ? std::string("-") : std::to_string(N);
}

// Falls back to a fixed colour when the owner is not an index of an existing player, so callers
// can pass any Owner value without checking it.
uint32_t OwnerColor(int32_t Owner) {
    return gPlayers && Owner >= 0 && Owner < gPlayers->Count() ? gPlayers->GetPlayer(Owner).FlagColor
                                                               : 0xFFFF00FF;
}

// A dynamic_cast of nullptr yields nullptr, so callers need one test for both "nothing selected"
// and "not a warrior".
TVynUnitWarrior* SelectedWarrior() {
    return dynamic_cast<TVynUnitWarrior*>(TVynMapEdInterface::SelectedUnit());
}

void RefreshArmy(TVynImageStack& Stack, TVynLabel& Count, const TVynUnitWarrior& C) {
    // EditorMemberCount leaves out the commander, hence the 1: a count of 0 is still drawn as one
    // man.
    const int32_t n = C.EditorMemberCount + 1;
    // The last argument is half the row, rounded down, plus one: rows of 5 and of 4 both give 3.
    Stack.SetCount(n, C.UnitsPerRow, C.UnitsPerRow / 2 + 1);
    Count.SetCaption(std::to_string(n));
}

} // namespace

// The result is a multiplier. Wares multiply it by the button's tag and house health by 5, while
// group members use it as it is. The 0 makes a middle click change nothing.
int32_t TVynMapEdInterface::ClickStep(TMouseButton Button) {
    return Button == mbLeft ? 1 : Button == mbRight ? 10 : 0;
}

void TVynMapEdInterface::CreateUnitPanel() {
    Panel_Unit = new TVynPanel(Panel_Common, 0, 112, 200, 400);
    Label_UnitName = new TVynLabel(Panel_Unit, 100, 16, 184, 20, "", fnt_Outline, ta_Center);
    Image_UnitPic = new TVynImage(Panel_Unit, 8, 38, 54, 100, 521);
    Label_UnitCondition = new TVynLabel(Panel_Unit, 132, 40, 116, 15, Txt(199), fnt_Grey, ta_Center);
    Bar_UnitCondition = new TVynPercentBar(Panel_Unit, 73, 55, 116, 15, fnt_Mini);
    Label_UnitDescription = new TVynLabel(Panel_Unit, 8, 152, 184, 200, "", fnt_Grey, ta_Left);
    Label_UnitDescription->SetAutoWrap(true);

    // Takes up the same area as the description label, so ShowUnitInfo hides that label before it
    // shows this panel for a warrior.
    Panel_Army = new TVynPanel(Panel_Unit, 0, 160, 200, 400);
    const TNotifyEvent army = [this](TVynControl* Sender) { ArmyChange(Sender); };
    auto button = [&](int32_t X, int32_t Y, uint16_t Icon) {
        auto* b = new TVynButton(Panel_Army, X, Y, 56, 40, Icon, rx_GUI, bb_Game);
        b->OnClick = army;
        return b;
    };
    Button_Army_RotCCW = button(8, 0, 23);
    Button_Army_RotCW = button(132, 0, 24);
    Button_Army_ForDown = button(8, 46, 33);
    Button_Army_ForUp = button(132, 46, 32);
    // The member buttons use OnClickEither because the amount depends on the mouse button. The
    // facing, row and food buttons act the same for any click and need just the sender.
    const TNotifyButtonEvent members = [this](TVynControl* Sender, TMouseButton B) {
        ArmyMembersChange(Sender, B);
    };
    Button_ArmyDec = new TVynButton(Panel_Army, 8, 92, 56, 40, "-", bb_Game);
    Button_ArmyDec->OnClickEither = members;
    Button_ArmyFood = button(70, 92, 29);
    Button_ArmyInc = new TVynButton(Panel_Army, 132, 92, 56, 40, "+", bb_Game);
    Button_ArmyInc->OnClickEither = members;
    ImageStack_Army = new TVynImageStack(Panel_Army, 70, 46, 56, 40, 43, 50);
    Label_ArmyCount = new TVynLabel(Panel_Army, 98, 60, "-", fnt_Outline, ta_Center);
}

void TVynMapEdInterface::CreateHousePanel() {
    Panel_House = new TVynPanel(Panel_Common, 0, 112, 200, 400);
    Label_House = new TVynLabel(Panel_House, 100, 14, 184, 20, "", fnt_Outline, ta_Center);
    Image_House_Logo = new TVynImage(Panel_House, 8, 41, 32, 32, 0);
    Image_House_Logo->ImageCenter();
    Image_House_Worker = new TVynImage(Panel_House, 38, 41, 32, 32, 0);
    Image_House_Worker->ImageCenter();
    Label_HouseHealth = new TVynLabel(Panel_House, 130, 41, 60, 20, Txt(182), fnt_Mini, ta_Center);
    Label_HouseHealth->FontColor = 0xFFE0E0E0;
    Bar_HouseHealth = new TVynPercentBar(Panel_House, 100, 53, 60, 20, fnt_Mini);
    const TNotifyButtonEvent health = [this](TVynControl* Sender, TMouseButton B) {
        HouseHealthChange(Sender, B);
    };
    Button_HouseHealthDec = new TVynButton(Panel_House, 80, 53, 20, 20, "-", bb_Game);
    Button_HouseHealthDec->OnClickEither = health;
    Button_HouseHealthInc = new TVynButton(Panel_House, 160, 53, 20, 20, "+", bb_Game);
    Button_HouseHealthInc->OnClickEither = health;
}

namespace {

// The four amount buttons and the amount label, the same on both ware panels.
void CreateAmountControls(TVynPanel* P, std::array<TVynButton*, 4>& Buttons, TVynLabel*& Count,
                          const TNotifyButtonEvent& Change) {
    // Each entry holds the caption, then x, y and the amount. The order is relied on later: the
    // ware handlers treat buttons 0 and 1 as taking and 2 and 3 as adding.
    static const std::array<std::pair<const char*, std::array<int32_t, 3>>, 4> places{
        {{"<", {116, 218, 100}}, {"-", {116, 238, 1}}, {">", {176, 218, 100}}, {"+", {176, 238, 1}}}};
    for (size_t i = 0; i < places.size(); i++) {
        auto* b =
            new TVynButton(P, places[i].second[0], places[i].second[1], 20, 20, places[i].first, bb_Game);
        // The tag is the base amount and ClickStep scales it: a right click on ">" gives 10 * 100
        // = 1000, a left click on "+" gives 1.
        b->Tag = places[i].second[2];
        b->OnClickEither = Change;
        Buttons[i] = b;
    }
    Count = new TVynLabel(P, 156, 230, 40, 20, "", fnt_Metal, ta_Center);
}

// The tag is passed apart from the ware because the two differ in the barracks. Without ware data
// the button still exists, with sprite 0 and no hint.
TVynButtonFlat* WareButton(TVynPanel* P, int32_t X, int32_t Y, int32_t W, int32_t H, TWareKind Ware,
                           int32_t Tag) {
    const TVynResourceDat* dat = mapedit::WareDat(Ware);
    auto* b = new TVynButtonFlat(P, X, Y, W, H, dat ? uint16_t(dat->IconSprite()) : uint16_t(0));
    b->Hint = dat ? dat->DisplayName() : std::string();
    b->Tag = Tag;
    return b;
}

} // namespace

void TVynMapEdInterface::CreateStorePanel() {
    Panel_HouseStore = new TVynPanel(Panel_House, 0, 76, 200, 400);
    for (int32_t i = 1; i <= 28; i++) {
        // Five to a row. The last button, 28, has index 27, so column 2 and row 5, at x = 80, y =
        // 218. It ends at x = 112, which leaves room for the amount buttons that start at 116 on
        // the same row.
        auto* b = WareButton(Panel_HouseStore, 8 + 36 * ((i - 1) % 5), 8 + 42 * ((i - 1) / 5), 32, 36,
                             TWareKind(i), i);
        b->OnClick = [this](TVynControl* Sender) { StoreWareSelect(Sender); };
        Button_Store[size_t(i - 1)] = b;
    }
    CreateAmountControls(Panel_HouseStore, Button_StoreAmount, Label_StoreWareCount,
                         [this](TVynControl* Sender, TMouseButton B) { StoreWareChange(Sender, B); });
}

void TVynMapEdInterface::CreateBarracksPanel() {
    Panel_HouseBarracks = new TVynPanel(Panel_House, 0, 76, 200, 400);
    for (int32_t i = 1; i <= 11; i++) {
        // Six to a row here, with narrower buttons. Button 11 has index 10, so column 4 and row 1,
        // at x = 132, y = 50.
        auto* b = WareButton(Panel_HouseBarracks, 8 + 31 * ((i - 1) % 6), 8 + 42 * ((i - 1) / 6), 28, 38,
                             TWareKind(BARRACKS_FIRST_WARE + i - 1), i);
        b->TexOffsetX = 1;
        b->TexOffsetY = 1;
        b->CapOffsetY = 2;
        b->OnClick = [this](TVynControl* Sender) { BarracksWareSelect(Sender); };
        Button_Barracks[size_t(i - 1)] = b;
    }
    CreateAmountControls(Panel_HouseBarracks, Button_BarracksAmount, Label_BarracksWareCount,
                         [this](TVynControl* Sender, TMouseButton B) { BarracksWareChange(Sender, B); });
}

// --- Units ---

void TVynMapEdInterface::ShowUnitInfo(TVynUnit* Unit) {
    if (!Unit || !Unit->Visible || Unit->IsDeadOrDying()) {
        ShowEditorPage(nullptr);
        return;
    }
    // Animals belong to no player button: the active player stays.
    if (gPlayers && Unit->Owner >= 0 && Unit->Owner < gPlayers->Count()) SetActivePlayer(Unit->Owner);
    ShowEditorPage(Panel_Unit);
    const TVynUnitDatClass* dat = mapedit::UnitDat(Unit->UnitType);
    Label_UnitName->SetCaption(dat ? dat->DisplayName() : std::string());
    Image_UnitPic->TexID = dat ? uint16_t(dat->PortraitSprite()) : uint16_t(0);
    Image_UnitPic->FlagColor = OwnerColor(Unit->Owner);
    // The cast comes before the division, as an integer division would give 0 for anything below
    // full. A Satiety of 13500 shows as 0.5.
    Bar_UnitCondition->SetPosition(float(Unit->Satiety) / FULL_CONDITION);
    if (auto* w = dynamic_cast<TVynUnitWarrior*>(Unit)) {
        Label_UnitDescription->Hide();
        // Any man of a group leads to its commander, who holds the row length and member count, so
        // the panel shows the whole group whichever man was clicked.
        RefreshArmy(*ImageStack_Army, *Label_ArmyCount, *w->GetCommander());
        Panel_Army->Show();
    } else {
        Label_UnitDescription->SetCaption(dat ? dat->DisplayDescription() : std::string());
        Label_UnitDescription->Show();
    }
}

// All changes go to the commander of the selected warrior. The row length is kept between 1 and
// the number of men including the commander, so a group of 4 stops at rows of 4.
void TVynMapEdInterface::ArmyChange(TVynControl* Sender) {
    TVynUnitWarrior* w = SelectedWarrior();
    if (!w) return;
    TVynUnitWarrior& c = *w->GetCommander();
    if (Sender == Button_Army_ForDown)
        c.SetUnitsPerRow(std::max(c.UnitsPerRow - 1, 1));
    else if (Sender == Button_Army_ForUp)
        c.SetUnitsPerRow(std::min(c.UnitsPerRow + 1, c.EditorMemberCount + 1));
    RefreshArmy(*ImageStack_Army, *Label_ArmyCount, c);
    if (Sender == Button_Army_RotCW || Sender == Button_Army_RotCCW) {
        c.SetDirection(Sender == Button_Army_RotCW ? TurnDirectionCW(c.Direction)
                                                   : TurnDirectionCCW(c.Direction));
        // Reads Direction after it has been set, so the still frame belongs to the new facing.
        // Moving this line up would pick the frame of the old one.
        c.AnimStep = StillFrameByDirection[c.Direction];
    }
    if (Sender == Button_ArmyFood) {
        // Full condition drops to half, 13500, and any other value goes up to full. A group at
        // 9000 therefore becomes full first and half on the next click.
        c.Satiety = c.Satiety == FULL_CONDITION ? FULL_CONDITION / 2 : FULL_CONDITION;
        Bar_UnitCondition->SetPosition(float(c.Satiety) / FULL_CONDITION);
    }
}

// The limit of 200 leaves out the commander, so a group holds at most 201 men and removing members
// cannot remove him. With 5 members a right click on "-" gives 0, not -5.
void TVynMapEdInterface::ArmyMembersChange(TVynControl* Sender, TMouseButton Button) {
    TVynUnitWarrior* w = SelectedWarrior();
    if (!w) return;
    TVynUnitWarrior& c = *w->GetCommander();
    const int32_t step = ClickStep(Button);
    if (Sender == Button_ArmyDec)
        c.EditorMemberCount = std::clamp(c.EditorMemberCount - step, 0, 200);
    else if (Sender == Button_ArmyInc)
        c.EditorMemberCount = std::clamp(c.EditorMemberCount + step, 0, 200);
    // Fewer men may no longer fill a row: going from 9 members to 2 with rows of 5 brings the rows
    // down to 3.
    c.SetUnitsPerRow(std::min(c.UnitsPerRow, c.EditorMemberCount + 1));
    // The group's own setter leaves a lone commander's rows alone; the rows never exceed the men.
    if (c.Members.empty()) c.UnitsPerRow = std::min(c.UnitsPerRow, c.EditorMemberCount + 1);
    RefreshArmy(*ImageStack_Army, *Label_ArmyCount, c);
}

// --- Houses ---

void TVynMapEdInterface::ShowHouseInfo(TVynHouse* House) {
    if (!House) {
        ShowEditorPage(nullptr);
        return;
    }
    SetActivePlayer(House->Owner);
    const TVynHouseDatClass* dat = mapedit::HouseDat(House->HouseKind);
    Label_House->SetCaption(dat ? dat->DisplayName() : std::string());
    Image_House_Logo->TexID = dat ? uint16_t(dat->IconSprite()) : uint16_t(0);
    const TUnitKind worker = dat ? dat->WorkerKind() : uk_None;
    // Worker kinds up to uk_Any are not looked up as units. The null result then hides the worker
    // picture and leaves its hint empty.
    const TVynUnitDatClass* workerDat = worker > uk_Any ? mapedit::UnitDat(worker) : nullptr;
    Image_House_Worker->TexID = workerDat ? uint16_t(workerDat->IconSprite()) : uint16_t(0);
    Image_House_Worker->FlagColor = OwnerColor(House->Owner);
    Image_House_Worker->Hint = workerDat ? workerDat->DisplayName() : std::string();
    Image_House_Worker->SetVisible(workerDat != nullptr);
    const int32_t total = dat ? dat->TotalBuildProgress() : 0;
    const uint16_t health = House->GetHealth();
    Bar_HouseHealth->Caption = std::to_string(health) + "/" + std::to_string(total);
    // A total of 0, as when the house data is not loaded, shows an empty bar instead of dividing
    // by zero.
    Bar_HouseHealth->SetPosition(total > 0 ? float(health) / float(total) : 0.0f);

    if (House->HouseKind == hk_Barracks) {
        RefreshBarracksCounts();
        ShowEditorPage(Panel_HouseBarracks);
        // The page must be open before this call, because BarracksWareSelect returns at once while
        // its panel is hidden. The clamp keeps the remembered choice inside the array, and the
        // ware picked in one barracks is picked again in the next.
        BarracksWareSelect(Button_Barracks[size_t(std::clamp<int32_t>(BarracksWareChoice, 1, 11) - 1)]);
    } else if (House->HouseKind == hk_Store) {
        RefreshStoreCounts();
        ShowEditorPage(Panel_HouseStore);
        // Same order as for the barracks: StoreWareSelect does nothing until the store panel is
        // visible.
        StoreWareSelect(Button_Store[size_t(std::clamp<int32_t>(StoreWareChoice, 1, 28) - 1)]);
    } else {
        // Every other kind, the gold depot too, opens the panel of its own.
        ShowEditorPage(Panel_House);
    }
}

void TVynMapEdInterface::HouseHealthChange(TVynControl* Sender, TMouseButton Button) {
    TVynHouse* h = SelectedHouse();
    if (!h) return;
    // Left gives 5 points and right gives 50. A middle click passes 0.
    const int32_t amount = 5 * ClickStep(Button);
    if (Sender == Button_HouseHealthDec)
        h->AddDamage(amount, true);
    else if (Sender == Button_HouseHealthInc)
        h->AddRepair(amount);
    // Rebuilds the whole panel to show the new health. Damage can destroy the house, and then
    // nullptr closes the page instead of showing a house that is gone.
    ShowHouseInfo(h->IsDestroyed ? nullptr : h);
}

// --- Wares ---

void TVynMapEdInterface::RefreshStoreCounts() {
    auto* store = dynamic_cast<TVynHouseStore*>(SelectedHouse());
    if (!store) return;
    // In the store a button's tag is the ware kind itself, so no offset is needed as it is in the
    // barracks.
    for (TVynButtonFlat* b : Button_Store) b->Caption = CountText(store->GetInputCount(TWareKind(b->Tag)));
}

void TVynMapEdInterface::RefreshBarracksCounts() {
    auto* barracks = dynamic_cast<TVynHouseBarracks*>(SelectedHouse());
    if (!barracks) return;
    for (TVynButtonFlat* b : Button_Barracks)
        b->Caption = CountText(barracks->GetInputCount(TWareKind(BARRACKS_FIRST_WARE + b->Tag - 1)));
}

void TVynMapEdInterface::StoreWareSelect(TVynControl* Sender) {
    // The handlers convert the tag to a ware kind, so a sender that is not one of the store's own
    // buttons is ignored.
    if (!Panel_HouseStore->IsVisible() || !Sender || Sender->Tag == 0 || !Contains(Button_Store, Sender))
        return;
    for (TVynButtonFlat* b : Button_Store) b->Down = b == Sender;
    StoreWareChoice = uint8_t(Sender->Tag);
    // Passing the ware button itself changes no stock, because it matches none of the four amount
    // buttons. The call just brings the count label and the captions up to date.
    StoreWareChange(Sender, mbLeft);
}

void TVynMapEdInterface::BarracksWareSelect(TVynControl* Sender) {
    if (!Panel_HouseBarracks->IsVisible() || !Sender || Sender->Tag == 0 ||
        !Contains(Button_Barracks, Sender))
        return;
    for (TVynButtonFlat* b : Button_Barracks) b->Down = b == Sender;
    // Stores the tag 1..11, not the ware kind. BarracksWareChange adds the offset when it needs
    // the kind.
    BarracksWareChoice = uint8_t(Sender->Tag);
    BarracksWareChange(Sender, mbLeft);
}

void TVynMapEdInterface::StoreWareChange(TVynControl* Sender, TMouseButton Button) {
    auto* store = dynamic_cast<TVynHouseStore*>(SelectedHouse());
    if (!Panel_HouseStore->IsVisible() || !store) return;
    const TWareKind w = TWareKind(StoreWareChoice);
    const int32_t n = store->GetInputCount(w);
    // Without a sender the amount is 0. A ware button yields a number here too, but no branch
    // below uses it.
    const int32_t s = ClickStep(Button) * (Sender ? Sender->Tag : 0);
    if (Sender == Button_StoreAmount[0] || Sender == Button_StoreAmount[1]) {
        // Takes no more than is there: with 30 in stock, a step of 100 removes 30. With an empty
        // stock or a step of 0 the call is skipped.
        if (std::min(n, s) > 0) store->TakeWareFromOutput(w, std::min(n, s));
    } else if (Sender == Button_StoreAmount[2] || Sender == Button_StoreAmount[3]) {
        // The store keeps its count at the cap itself.
        if (s > 0) store->AddWareToInput(w, s, false);
    }
    // The count is read again after the change, so the label shows what the store really holds and
    // not the amount that was asked for.
    Label_StoreWareCount->SetCaption(std::to_string(store->GetInputCount(w)));
    RefreshStoreCounts();
}

void TVynMapEdInterface::BarracksWareChange(TVynControl* Sender, TMouseButton Button) {
    auto* barracks = dynamic_cast<TVynHouseBarracks*>(SelectedHouse());
    if (!Panel_HouseBarracks->IsVisible() || !barracks) return;
    // Choice 3, for example, gives ware kind 17 + 3 - 1 = 19.
    const TWareKind w = TWareKind(BARRACKS_FIRST_WARE + BarracksWareChoice - 1);
    const int32_t n = barracks->GetInputCount(w);
    const int32_t s = ClickStep(Button) * (Sender ? Sender->Tag : 0);
    if (Sender == Button_BarracksAmount[0] || Sender == Button_BarracksAmount[1]) {
        if (std::min(n, s) > 0) barracks->TakeWareFromOutput(w, std::min(n, s));
    } else if (Sender == Button_BarracksAmount[2] || Sender == Button_BarracksAmount[3]) {
        // The addition is cut here to the room left below the cap: with 65000 in stock, a step of
        // 1000 adds 535. At the cap itself the result is 0 and nothing is added.
        const int32_t add = std::min(WARE_CAP - n, s);
        if (add > 0) barracks->AddWareToInput(w, add, false);
    }
    Label_BarracksWareCount->SetCaption(std::to_string(barracks->GetInputCount(w)));
    RefreshBarracksCounts();
}
