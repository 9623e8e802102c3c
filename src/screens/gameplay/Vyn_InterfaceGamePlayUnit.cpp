// The unit panel: the selected unit's kind, portrait, condition and activity, and for a warrior
// the orders of its group (halt, turns, storm, formation width, split, link, feed) with a picture
// of the formation. Orders go to the group's commander through the command queue; link mode
// waits for the map click that picks the group to join.
#include <algorithm>
#include <string>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Game.h"
#include "Vyn_GameCommands.h"
#include "Vyn_GamePlayLookups.h"
#include "Vyn_InterfaceGamePlay.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceCursors.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_SoundHooks.h"
#include "Vyn_TextLibrary.h"
#include "players/Vyn_PlayersCollection.h"
#include "units/Vyn_Units_Warrior.h"

using namespace playscreen;

namespace {

// The selection when it is a unit of a player.
TVynUnit* SelectedUnit() {
    // The selection may be something other than a unit, so its address is compared with the units
    // of each player and not cast. No match, or no selection, gives null.
    if (!gPlayers || !gPlayers->Selected()) return nullptr;
    const void* sel = gPlayers->Selected();
    for (int32_t p = 0; p < gPlayers->Count(); p++) {
        const TVynUnitsCollection& units = gPlayers->GetPlayer(p).Units;
        for (int32_t i = 0; i < units.Count(); i++)
            if (units.GetUnit(i) == sel) return units.GetUnit(i);
    }
    return nullptr;
}

// Without a sound library nothing is said. Callers issue the order first, so it does not depend on
// the voice.
void Speech(const TVynUnitWarrior* Commander, TUnitSpeech S) {
    if (gSoundLib) gSoundLib->PlayWarriorSpeechAt(Commander->UnitType, S, {0, 0});
}

} // namespace

// The dismiss question, the army orders and the join prompt occupy the same place, 200 by 182 at
// height 160. ShowUnitView sets their visibility so that at most one of them shows.
void TVynInterfaceGamePlay::CreateUnitPage() {
    TVynPanel* p = Panel_Unit;
    Label_UnitName = new TVynLabel(p, 100, 16, 184, 30, "", fnt_Outline, ta_Center);
    Image_UnitPortrait = new TVynImage(p, 8, 38, 54, 100, 0);
    Label_UnitCondition = new TVynLabel(p, 132, 40, 116, 30, Txt(199), fnt_Grey, ta_Center);
    Bar_UnitCondition = new TVynPercentBar(p, 73, 55, 116, 15, fnt_Mini);
    Label_UnitActivity = new TVynLabel(p, 73, 80, 116, 60, "", fnt_Grey, ta_Left);
    Label_UnitActivity->SetAutoWrap(true);
    Label_UnitDescription = new TVynLabel(p, 8, 152, 184, 200, "", fnt_Grey, ta_Left);
    Label_UnitDescription->SetAutoWrap(true);

    // The dismiss button and the army buttons share this handler, which tells them apart by the
    // sender.
    auto armyClick = [this](TVynControl* Sender) { ArmyButtonClick(Sender); };
    Button_UnitDismiss = new TVynButton(p, 132, 120, 56, 34, 29, rx_GUI, bb_Game);
    Button_UnitDismiss->Hint = "Dismiss unit";
    Button_UnitDismiss->OnClick = armyClick;

    Panel_UnitDismiss = new TVynPanel(p, 0, 160, 200, 182);
    new TVynLabel(Panel_UnitDismiss, 100, 16, "Are you sure?", fnt_Outline, ta_Center);
    auto dismissAnswer = [this](TVynControl* Sender) { DismissAnswer(Sender); };
    Button_UnitDismissYes = new TVynButton(Panel_UnitDismiss, 50, 50, 100, 40, "Dismiss", bb_Game);
    Button_UnitDismissYes->OnClick = dismissAnswer;
    Button_UnitDismissNo = new TVynButton(Panel_UnitDismiss, 50, 100, 100, 40, "Cancel", bb_Game);
    Button_UnitDismissNo->OnClick = dismissAnswer;

    Panel_Army = new TVynPanel(p, 0, 160, 200, 182);
    // Lays the buttons out in three columns 62 apart: column 2 starts at 132 and ends at 188. The
    // last row is 34 high instead of 40, so it ends at 172 within the panel's 182.
    auto order = [&](int32_t Col, int32_t Row, uint16_t Sprite, const std::string& Hint) {
        const int32_t tops[4] = {0, 46, 92, 138};
        auto* b = new TVynButton(Panel_Army, 8 + 62 * Col, tops[Row], 56, Row == 3 ? 34 : 40, Sprite, rx_GUI,
                                 bb_Game);
        b->Hint = Hint;
        b->OnClick = armyClick;
        return b;
    };
    Button_ArmyIdleLeft = order(0, 0, 27, Txt(203));
    Button_ArmyHalt = order(1, 0, 26, FormatTextPattern(Txt(1884), "H"));
    Button_ArmyIdleRight = order(2, 0, 25, Txt(202));
    Button_ArmyTurnCCW = order(0, 1, 23, Txt(200));
    Button_ArmyStorm = order(1, 1, 28, Txt(205));
    Button_ArmyTurnCW = order(2, 1, 24, Txt(201));
    Button_ArmyFewerPerRow = order(0, 2, 33, Txt(207));
    // The formation picture takes the middle cell of the third row, between the buttons that
    // narrow and widen it: 70 is column 1, 92 is row 2.
    ImageStack_Formation = new TVynImageStack(Panel_Army, 70, 92, 56, 40, 43, 50);
    Button_ArmyMorePerRow = order(2, 2, 32, Txt(206));
    Button_ArmySplit = order(0, 3, 31, FormatTextPattern(Txt(1886), "S"));
    Button_ArmyLink = order(1, 3, 30, FormatTextPattern(Txt(1885), "L"));
    Button_ArmyFeed = order(2, 3, 29, Txt(204));
    // The two top corners carry no order.
    Button_ArmyIdleLeft->OnClick = nullptr;
    Button_ArmyIdleRight->OnClick = nullptr;
    Button_ArmyIdleLeft->Disable();
    Button_ArmyIdleRight->Disable();

    Panel_Join = new TVynPanel(p, 0, 160, 200, 182);
    Label_Join = new TVynLabel(Panel_Join, 98, 30, 188, 65, Txt(208), fnt_Outline, ta_Center);
    Label_Join->SetAutoWrap(true);
    Button_JoinCancel = new TVynButton(Panel_Join, 8, 95, 180, 30, Txt(209), bb_Game);
    Button_JoinCancel->OnClick = [this](TVynControl* Sender) { CancelJoin(Sender); };

    // Everything that depends on the selection starts hidden, and ShowUnitView decides what to
    // bring up.
    Panel_UnitDismiss->Hide();
    Panel_Army->Hide();
    Panel_Join->Hide();
    Button_UnitDismiss->Hide();
}

void TVynInterfaceGamePlay::ShowUnitView(TVynUnit* Unit, bool Ask) {
    VYN_ASSERT(!Unit || (gPlayers && gPlayers->Selected() == Unit),
               "The unit panel shows the selected unit only");
    // Recorded even when the page closes just below, so a question from an earlier unit does not
    // linger.
    AskDismiss = Ask;
    if (!Unit || !Unit->Visible || Unit->IsDeadOrDying()) {
        ShowPage(nullptr);
        return;
    }
    ShowPage(Panel_Unit);

    const TVynUnitDatClass* dat = UnitKindDat(Unit->UnitType);
    // A kind without data gives an empty name and sprite 0 instead of a null access.
    Label_UnitName->SetCaption(dat ? dat->DisplayName() : std::string());
    Image_UnitPortrait->TexID = dat ? uint16_t(dat->PortraitSprite()) : uint16_t(0);
    // The owner is checked against the player list before it serves as an index.
    if (gPlayers && Unit->Owner >= 0 && Unit->Owner < gPlayers->Count())
        Image_UnitPortrait->FlagColor = gPlayers->GetPlayer(Unit->Owner).FlagColor;
    // Both sides are cast first: whole-number division would give 0 for everything below a full
    // stomach, where half full should give 0.5.
    Bar_UnitCondition->SetPosition(float(Unit->Satiety) / float(UNIT_SATIETY_FULL));
    Label_UnitActivity->SetCaption(Unit->GetActivityText());

    auto* w = dynamic_cast<TVynUnitWarrior*>(Unit);
    TVynUnitWarrior* commander = w ? w->GetCommander() : nullptr;
    // A group locked in melee picks no group to join; nor does a unit that is no warrior, whose
    // link mode would only swallow the next right click.
    if (JoiningGroups && (!commander || !commander->CanTakeOrders())) CancelJoin(nullptr);

    // With this switch off, neither the dismiss button nor its question can appear. Link mode
    // hides both as well.
    const bool dismiss = SW_UNIT_DISMISS_BUTTON;
    Label_UnitDescription->SetVisible(!w);
    Button_UnitDismiss->SetVisible(dismiss && !AskDismiss && !JoiningGroups);
    Panel_Army->SetVisible(w && !AskDismiss && !JoiningGroups);
    Panel_Join->SetVisible(w && !AskDismiss && JoiningGroups);
    Panel_UnitDismiss->SetVisible(dismiss && AskDismiss && !JoiningGroups);

    if (Panel_Army->Visible) {
        // The member count leaves out the commander, hence the 1 added. It also makes the group at
        // least 1, which the clamp below needs for its upper bound.
        const int32_t figures = commander->GetMemberCount() + 1;
        // Shown within the group's size, whatever the stored width says.
        const int32_t perRow = std::clamp(commander->UnitsPerRow, 1, figures);
        // A commander with 8 members and a width of 3 gives 9 figures in rows of 3, with 2, the
        // middle column, as the last value. A stored width of 20 would be shown as 9.
        ImageStack_Formation->SetCount(figures, perRow, perRow / 2 + 1);
        EnableArmyButtons(commander);
    }
    // A warrior has no description shown, because its orders take up that space.
    if (!w) Label_UnitDescription->SetCaption(dat ? dat->DisplayDescription() : std::string());
}

void TVynInterfaceGamePlay::EnableArmyButtons(const TVynUnitWarrior* Commander) {
    // A null commander is accepted and disables everything, as does a group that cannot take
    // orders or a player who may not give them.
    const bool may = Commander && Commander->CanTakeOrders() && MayOrder();
    // A lone warrior can still halt, turn, link and feed. Splitting and changing the width need at
    // least one member besides the commander.
    const bool group = may && Commander->GetMemberCount() > 0;
    for (TVynButton* b :
         {Button_ArmyHalt, Button_ArmyTurnCW, Button_ArmyTurnCCW, Button_ArmyLink, Button_ArmyFeed})
        b->SetEnabled(may);
    // Storming is kept for melee groups.
    Button_ArmyStorm->SetEnabled(may && Commander->GroupType() == TWarriorGroupType::Melee);
    for (TVynButton* b : {Button_ArmyFewerPerRow, Button_ArmyMorePerRow, Button_ArmySplit})
        b->SetEnabled(group);
}

void TVynInterfaceGamePlay::ArmyButtonClick(TVynControl* Sender) {
    TVynUnit* u = SelectedUnit();
    if (!u) return;
    // Handled before the warrior checks below, since the dismiss button is there for units of
    // other kinds too.
    if (Sender == Button_UnitDismiss) {
        ShowUnitView(u, true);
        return;
    }
    auto* w = dynamic_cast<TVynUnitWarrior*>(u);
    // The buttons are disabled then; a hotkey or a stale click between two ticks orders nothing.
    if (!w || !MayOrder() || !w->GetCommander()->CanTakeOrders()) return;
    // Whichever member is selected, the order goes to its commander and so to the whole group.
    TVynUnitWarrior* c = w->GetCommander();
    TGameInputProcess* q = Queue();
    if (!q) return;

    if (Sender == Button_ArmyHalt) {
        // One command carries halting, turning and the change of width: the third argument is the
        // turn (0 none, 1 clockwise, 2 counter-clockwise), the fourth the step in width.
        q->IssueGroupHalt(pc_ArmyHalt, c, 0, 0);
        Speech(c, sp_Halt);
    } else if (Sender == Button_ArmyTurnCW) {
        q->IssueGroupHalt(pc_ArmyHalt, c, 1, 0);
        Speech(c, sp_Right);
    } else if (Sender == Button_ArmyTurnCCW) {
        q->IssueGroupHalt(pc_ArmyHalt, c, 2, 0);
        Speech(c, sp_Left);
    } else if (Sender == Button_ArmyMorePerRow || Sender == Button_ArmyFewerPerRow) {
        // The width stays between one and the whole group: a step past either end is no order.
        const bool more = Sender == Button_ArmyMorePerRow;
        // With 4 members and a commander, widening stops at 5 and narrowing at 1. What is sent is
        // the step, not the new width, so the width changes when the command is carried out.
        if (more ? c->UnitsPerRow >= c->GetMemberCount() + 1 : c->UnitsPerRow <= 1) return;
        const int8_t step = more ? 1 : -1;
        q->IssueGroupHalt(pc_ArmyHalt, c, 0, step);
        Speech(c, sp_Format);
    } else if (Sender == Button_ArmyStorm) {
        q->IssueGroupOrder(pc_ArmyStorm, c);
        Speech(c, sp_Storm);
    } else if (Sender == Button_ArmySplit) {
        q->IssueGroupOrder(pc_ArmySplit, c);
        Speech(c, sp_Halve);
    } else if (Sender == Button_ArmyFeed) {
        q->IssueGroupOrder(pc_ArmyFeed, c);
        Speech(c, sp_Eat);
    } else if (Sender == Button_ArmyLink) {
        // No command is issued yet. The panels are swapped here so the prompt appears at once, and
        // the flag makes later calls of ShowUnitView keep it up.
        Panel_Army->Hide();
        Panel_Join->SetVisible(true);
        JoiningGroups = true;
    }
}

void TVynInterfaceGamePlay::DismissAnswer(TVynControl* Sender) {
    TVynUnit* u = SelectedUnit();
    if (!u) return;
    // The question is settled by either answer, so it must not come back when the page is next
    // shown.
    AskDismiss = false;
    if (Sender == Button_UnitDismissYes)
        ShowPage(nullptr);
    else if (Sender == Button_UnitDismissNo)
        ShowUnitView(u, false);
}

void TVynInterfaceGamePlay::CancelJoin(TVynControl*) {
    // The sender is ignored, so ShowUnitView can call this with null to end link mode by itself.
    JoiningGroups = false;
    // Only the two join cursors are reset; one set for another purpose stays.
    if (MapCursor() == kc_JoinYes || MapCursor() == kc_JoinNo) SetMapCursor(kc_Default);
    Panel_Join->Hide();
    // The cast also gives null when nothing is selected, so the orders come back for a warrior
    // alone.
    if (dynamic_cast<TVynUnitWarrior*>(SelectedUnit())) Panel_Army->SetVisible(true);
}
