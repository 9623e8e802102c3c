// The village tab: roads, fields, finished houses and units for the active player, erasing them,
// and the list of the active player's defence positions. Its pages only choose the tool.
#include "Vyn_InterfaceMapEditor.h"

#include "Vyn_CursorState.h"
#include "Vyn_MapEdCommon.h"
#include "gameplay/Vyn_InterfaceGamePlay.h"
#include "players/Vyn_PlayersCollection.h"

using mapedit::Contains;
using mapedit::Txt;

namespace {

// The order in which the citizen buttons fill their rows of five. The first entry is also the tool
// chosen when the tab is created.
constexpr std::array<TUnitKind, 14> CitizenOrder{
    uk_Serf,  uk_Worker,        uk_StoneCutter, uk_Woodcutter, uk_Carpenter, uk_Fisher, uk_Farmer,
    uk_Baker, uk_AnimalBreeder, uk_Butcher,     uk_Miner,      uk_Smelter,   uk_Smith,  uk_Recruit};
// Entry i belongs to the unit kind uk_Militia + i, so this list must follow the order of the
// enumeration.
constexpr std::array<uint16_t, 14> WarriorIcons{61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 79, 80, 81, 82};

// Empty when the unit has no data, which leaves the button without a hint.
std::string UnitName(TUnitKind Kind) {
    const TVynUnitDatClass* u = mapedit::UnitDat(Kind);
    return u ? u->DisplayName() : std::string();
}

} // namespace

// Creates the four pages and their events. UnitsChange runs only after all unit buttons exist,
// because it walks the children of the page, and it leaves the cursor placing the first citizen
// kind.
void TVynMapEdInterface::CreateVillageTab() {
    Panel_Village = new TVynPanel(Panel_Common, 0, 128, 196, 428);
    static const std::array<uint16_t, 4> icons{454, 141, 327, 43};
    for (int32_t i = 0; i < 4; i++) {
        auto* b = new TVynButton(Panel_Village, 8 + 40 * i, 4, 36, 24, icons[size_t(i)], rx_GUI, bb_Game);
        b->OnClick = [this](TVynControl* Sender) { ShowEditorPage(Sender); };
        Button_Village[size_t(i)] = b;
    }

    Panel_Build = new TVynPanel(Panel_Village, 0, 28, 196, 400);
    const TNotifyEvent build = [this](TVynControl* Sender) { BuildingsChange(Sender); };
    new TVynLabel(Panel_Build, 100, 10, 184, 20, "Roadworks", fnt_Outline, ta_Center);
    auto tool = [&](int32_t X, uint16_t Icon, int32_t Hint) {
        auto* b = new TVynButtonFlat(Panel_Build, X, 28, 33, 33, Icon);
        b->Hint = Txt(Hint);
        b->OnClick = build;
        return b;
    };
    Button_BuildRoad = tool(8, 335, 174);
    Button_BuildField = tool(45, 337, 176);
    Button_BuildWine = tool(82, 336, 178);
    Button_BuildCancel = tool(156, 340, 172);
    new TVynLabel(Panel_Build, 100, 65, 184, 20, "Houses", fnt_Outline, ta_Center);
    for (int32_t i = 0; i < 27; i++) {
        const THouseKind kind = TVynInterfaceGamePlay::BuildHouseOrder[size_t(i)];
        const TVynHouseDatClass* dat = mapedit::HouseDat(kind);
        // Five houses to a row at a pitch of 37 pixels: house 7 falls in column 2, row 1, at 82,
        // 120.
        auto* b = new TVynButtonFlat(Panel_Build, 8 + 37 * (i % 5), 83 + 37 * (i / 5), 33, 33,
                                     dat ? uint16_t(dat->IconSprite()) : uint16_t(0));
        b->Hint = dat ? dat->DisplayName() : std::string();
        // The house kind travels in the tag, and BuildingsChange copies it to the cursor.
        b->Tag = kind;
        b->OnClick = build;
        Button_Build[size_t(i)] = b;
    }

    Panel_Units = new TVynPanel(Panel_Village, 0, 28, 196, 400);
    const TNotifyEvent units = [this](TVynControl* Sender) { UnitsChange(Sender); };
    // All three unit groups share this grid and differ only in Top. The tag carries the unit kind,
    // which is what UnitsChange reads.
    auto unit = [&](int32_t I, int32_t Top, TUnitKind Kind, uint16_t Icon) {
        auto* b = new TVynButtonFlat(Panel_Units, 8 + 37 * (I % 5), Top + 37 * (I / 5), 33, 33, Icon);
        b->Hint = UnitName(Kind);
        b->Tag = Kind;
        b->OnClick = units;
        return b;
    };
    for (int32_t i = 0; i < 14; i++) {
        const TUnitKind kind = CitizenOrder[size_t(i)];
        const TVynUnitDatClass* dat = mapedit::UnitDat(kind);
        Button_Citizen[size_t(i)] = unit(i, 8, kind, dat ? uint16_t(dat->IconSprite()) : uint16_t(0));
    }
    for (int32_t i = 0; i < 14; i++)
        Button_Warriors[size_t(i)] = unit(i, 124, TUnitKind(uk_Militia + i), WarriorIcons[size_t(i)]);
    for (int32_t i = 0; i < 8; i++)
        Button_Animals[size_t(i)] = unit(i, 240, TUnitKind(uk_Wolf + i), uint16_t(71 + i));
    // This is the fifth cell of the third citizen row. The 14 citizens end one cell earlier, at x
    // = 119, so the place is free.
    Button_UnitCancel = new TVynButtonFlat(Panel_Units, 156, 82, 33, 33, 340);
    Button_UnitCancel->Hint = Txt(172);
    Button_UnitCancel->Tag = 255;
    Button_UnitCancel->OnClick = units;
    UnitsChange(Button_Citizen[0]);

    Panel_Script = new TVynPanel(Panel_Village, 0, 28, 196, 400);
    new TVynLabel(Panel_Script, 100, 10, 184, 20, "Scripts", fnt_Outline, ta_Center);

    Panel_Defence = new TVynPanel(Panel_Village, 0, 28, 196, 400);
    new TVynLabel(Panel_Defence, 100, 10, 184, 20, "Defence", fnt_Outline, ta_Center);
    // The list starts empty and is filled by RefreshDefencesList.
    List_Defences = new TVynListBox(Panel_Defence, 8, 30, 180, 160, fnt_Grey, bb_Game);
    List_Defences->OnChange = [this](TVynControl*) { DefencesListClick(); };
}

// The cursor is first reset to plain selection, so a sender that is none of the tools, null
// included, switches building off and releases the buttons.
void TVynMapEdInterface::BuildingsChange(TVynControl* Sender) {
    // Walking the page's children covers the road tools and the houses alike, so at most one of
    // them stays down.
    for (TVynControl* c : Panel_Build->Childs)
        if (auto* b = dynamic_cast<TVynButtonFlat*>(c)) b->Down = b == Sender;
    CursorState.Mode = cm_Select;
    CursorState.Tag1 = 0;
    if (Sender == Button_BuildCancel)
        CursorState.Mode = cm_Erase;
    else if (Sender == Button_BuildRoad)
        CursorState.Mode = cm_Road;
    else if (Sender == Button_BuildField)
        CursorState.Mode = cm_Field;
    else if (Sender == Button_BuildWine)
        CursorState.Mode = cm_Wine;
    else if (Contains(Button_Build, Sender)) {
        CursorState.Mode = cm_Houses;
        CursorState.Tag1 = uint8_t(Sender->Tag);
    }
}

// A null sender drops the tool but leaves the buttons as they are, so GetSelectedUnitButton can
// still tell which unit was chosen last.
void TVynMapEdInterface::UnitsChange(TVynControl* Sender) {
    CursorState.Mode = cm_Select;
    CursorState.Tag1 = 0;
    if (!Sender) return;
    for (TVynControl* c : Panel_Units->Childs)
        if (auto* b = dynamic_cast<TVynButtonFlat*>(c)) b->Down = b == Sender;
    if (Sender == Button_UnitCancel)
        CursorState.Mode = cm_Erase;
    else if (Sender->Tag >= uk_Serf && Sender->Tag <= uk_Duck) {
        // The range covers citizens, warriors and animals in one test, since the tag is the unit
        // kind itself.
        CursorState.Mode = cm_Units;
        CursorState.Tag1 = uint8_t(Sender->Tag);
    }
}

// The erase button is not searched, so the result is null while it is the one pressed. UnitsChange
// keeps at most one button down, so the order of the loops does not matter.
TVynButtonFlat* TVynMapEdInterface::GetSelectedUnitButton() const {
    TVynButtonFlat* last = nullptr;
    for (TVynButtonFlat* b : Button_Citizen)
        if (b->Down) last = b;
    for (TVynButtonFlat* b : Button_Warriors)
        if (b->Down) last = b;
    for (TVynButtonFlat* b : Button_Animals)
        if (b->Down) last = b;
    return last;
}

// Row i of the list stands for defence position i, which DefencesListClick relies on. Call it
// again when the active player or the positions change. Without a player or an AI the list stays
// empty.
void TVynMapEdInterface::RefreshDefencesList() {
    List_Defences->Clear();
    if (!gLocalPlayer || !gLocalPlayer->AI) return;
    const TAIDefencePositions& list = gLocalPlayer->AI->DefencePositions;
    for (int32_t i = 0; i < list.Count(); i++)
        List_Defences->AddItem(list.GetPositionAt(i).GetGroupTypeName());
}

// Moves the view to the position chosen in the list. The index is checked against the current
// count because positions may have gone since the list was filled.
void TVynMapEdInterface::DefencesListClick() {
    const int32_t i = List_Defences->ItemIndex;
    if (i < 0 || !gLocalPlayer || !gLocalPlayer->AI) return;
    const TAIDefencePositions& list = gLocalPlayer->AI->DefencePositions;
    if (i >= list.Count()) return;
    const TVynPoint loc = list.GetPositionAt(i).Position.Loc;
    View.Viewport->SetPosition({float(loc.X), float(loc.Y)});
}
