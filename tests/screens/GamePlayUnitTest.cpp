// The gameplay screen's unit panel on a running demo mission: what it shows for citizens and
// warriors, which group orders are open, the commands and speech of each order, link mode, and
// the panel of a game that may not order.
#include "GamePlayInputSupport.h"

#include <functional>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceCursors.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_SoundHooks.h"
#include "Vyn_TextLibrary.h"

namespace {

std::string Txt(int32_t Id) {
    return gTextLibrary->GetText(uint16_t(Id));
}

const TVynUnitDatClass& Dat(TUnitKind K) {
    return gResource->UnitDat()->GetUnitDat(K);
}

// The warrior speech the panel plays, as "speech <kind> <speech>".
class TSpeechRecorder : public TSoundLibNull {
public:
    void PlayWarriorSpeechAt(TUnitKind Kind, TUnitSpeech Speech, TVynPointF) override {
        Played.push_back(Said(Kind, Speech));
    }
    static std::string Said(TUnitKind Kind, TUnitSpeech Speech) {
        return "speech " + std::to_string(int32_t(Kind)) + " " + std::to_string(int32_t(Speech));
    }
    std::vector<std::string> Played;
    TSpeechRecorder() : FWas(gSoundLib) { SetSoundLib(this); }
    ~TSpeechRecorder() override { SetSoundLib(FWas); }

private:
    TSoundLib* FWas;
};

class GamePlayUnit : public inputfix::GamePlayInput {
protected:
    uint32_t FTick = 1;

    void TearDown() override {
        SW_UNIT_DISMISS_BUTTON = false;
        inputfix::GamePlayInput::TearDown();
    }
    static TVynPointI Middle(const TVynControl* C) {
        return {C->AbsLeft() + C->Width / 2, C->AbsTop() + C->Height / 2};
    }
    void ClickControl(const TVynControl* C) {
        Press(mbLeft, Middle(C));
        Release(mbLeft, Middle(C));
    }
    // One tick of the screen: the panel follows the selection.
    void Tick() { S->UpdateState(FTick++); }
    void Select(const TVynUnit* U) {
        gPlayers->SelectedObj = U;
        Tick();
    }
    // A new group of the local player near the demo militia; Skip keeps groups apart.
    static TVynUnitWarrior* Group(TUnitKind Kind, int32_t Count, int32_t PerRow, int32_t Skip) {
        TVynUnitWarrior* m = Militia();
        EXPECT_NE(m, nullptr);
        auto* c = dynamic_cast<TVynUnitWarrior*>(
            gLocalPlayer->AddUnitGroup(Kind, FreeTile(m->CurrPosition, Skip), dir_S, PerRow, Count, false));
        EXPECT_NE(c, nullptr);
        if (c) {
            EXPECT_EQ(c->GetMemberCount(), Count - 1);
        }
        return c;
    }
    std::vector<TVynButton*> Orders() const {
        return {S->Button_ArmyHalt,  S->Button_ArmyTurnCCW,     S->Button_ArmyTurnCW,
                S->Button_ArmyStorm, S->Button_ArmyFewerPerRow, S->Button_ArmyMorePerRow,
                S->Button_ArmySplit, S->Button_ArmyLink,        S->Button_ArmyFeed};
    }
    bool ArmyShown() const { return S->Panel_Army->IsVisible(); }
    bool JoinShown() const { return S->Panel_Join->IsVisible(); }
};

// Which orders a group may take: storm only for melee, the width and split only with members,
// nothing while locked in melee; the two top corners never.
TEST_F(GamePlayUnit, EnableMatrix) {
    struct TCase {
        const char* Name;
        TUnitKind Kind;
        int32_t Count;
        bool InMelee;
        bool Halt, Turns, Storm, Width, Split, LinkFeed;
    };
    const TCase cases[] = {
        {"lone militia", uk_Militia, 1, false, true, true, true, false, false, true},
        {"militia group", uk_Militia, 4, false, true, true, true, true, true, true},
        {"lone bowman", uk_Bowman, 1, false, true, true, false, false, false, true},
        {"bowman group", uk_Bowman, 4, false, true, true, false, true, true, true},
        {"cavalry group", uk_Cavalry, 3, false, true, true, false, true, true, true},
        {"militia in melee", uk_Militia, 4, true, false, false, false, false, false, false},
    };
    int32_t skip = 4;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TVynUnitWarrior* w = Group(c.Kind, c.Count, 2, skip);
        skip += 8;
        ASSERT_NE(w, nullptr);
        if (c.InMelee) w->SetActionStorm(1);
        ASSERT_EQ(w->CanTakeOrders(), !c.InMelee);
        Select(w);
        ASSERT_TRUE(ArmyShown());
        EXPECT_EQ(S->Button_ArmyHalt->Enabled, c.Halt);
        EXPECT_EQ(S->Button_ArmyTurnCW->Enabled, c.Turns);
        EXPECT_EQ(S->Button_ArmyTurnCCW->Enabled, c.Turns);
        EXPECT_EQ(S->Button_ArmyStorm->Enabled, c.Storm);
        EXPECT_EQ(S->Button_ArmyFewerPerRow->Enabled, c.Width);
        EXPECT_EQ(S->Button_ArmyMorePerRow->Enabled, c.Width);
        EXPECT_EQ(S->Button_ArmySplit->Enabled, c.Split);
        EXPECT_EQ(S->Button_ArmyLink->Enabled, c.LinkFeed);
        EXPECT_EQ(S->Button_ArmyFeed->Enabled, c.LinkFeed);
        EXPECT_FALSE(S->Button_ArmyIdleLeft->Enabled);
        EXPECT_FALSE(S->Button_ArmyIdleRight->Enabled);
        // A disabled order does nothing when clicked.
        const int32_t before = Count();
        for (TVynButton* b : Orders())
            if (!b->Enabled) ClickControl(b);
        EXPECT_EQ(Count(), before);
        EXPECT_FALSE(S->JoiningGroups);
    }
}

// Each order is one command to the group's commander, whichever member is selected, and the
// commander answers with the order's speech.
TEST_F(GamePlayUnit, OrdersIssueCommandsToTheCommanderWithTheirSpeech) {
    TSpeechRecorder sound;
    TVynUnitWarrior* c = Group(uk_Axeman, 4, 2, 4);
    ASSERT_NE(c, nullptr);
    TVynUnitWarrior* sel = c->Members.at(1);
    Select(sel);
    ASSERT_TRUE(ArmyShown());
    constexpr int32_t none = COMMAND_PARAM_UNUSED;
    struct TCase {
        TVynButton* Button;
        uint8_t Kind;
        int32_t Turn, RowChange; // the halt's parameters, or none
        TUnitSpeech Speech;
    };
    // Split and storm change the group, so they come last.
    const TCase cases[] = {
        {S->Button_ArmyHalt, pc_ArmyHalt, 0, 0, sp_Halt},
        {S->Button_ArmyTurnCW, pc_ArmyHalt, 1, 0, sp_Right},
        {S->Button_ArmyTurnCCW, pc_ArmyHalt, 2, 0, sp_Left},
        {S->Button_ArmyMorePerRow, pc_ArmyHalt, 0, 1, sp_Format},
        {S->Button_ArmyFewerPerRow, pc_ArmyHalt, 0, -1, sp_Format},
        {S->Button_ArmyFeed, pc_ArmyFeed, none, none, sp_Eat},
        {S->Button_ArmySplit, pc_ArmySplit, none, none, sp_Halve},
        {S->Button_ArmyStorm, pc_ArmyStorm, none, none, sp_Storm},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Button->Hint);
        sound.Played.clear();
        // The split leaves the selected warrior in the half with a commander of its own.
        const TVynUnitWarrior* commander = sel->GetCommander();
        ASSERT_NE(commander, sel);
        const int32_t before = Count();
        ClickControl(k.Button);
        ASSERT_EQ(KindsSince(before), std::vector<uint8_t>{k.Kind});
        EXPECT_EQ(Last().Params[0], commander->ID);
        EXPECT_EQ(Last().Params[1], k.Turn);
        EXPECT_EQ(Last().Params[2], k.RowChange);
        EXPECT_EQ(sound.Played, std::vector<std::string>{TSpeechRecorder::Said(uk_Axeman, k.Speech)});
    }
    // The halt key clicks the halt button; link issues nothing and says nothing.
    Select(c);
    sound.Played.clear();
    int32_t before = Count();
    KeyUp('H');
    EXPECT_EQ(KindsSince(before), std::vector<uint8_t>{pc_ArmyHalt});
    before = Count();
    ClickControl(S->Button_ArmyLink);
    EXPECT_EQ(Count(), before);
    EXPECT_TRUE(S->JoiningGroups);
    EXPECT_EQ(sound.Played, std::vector<std::string>{TSpeechRecorder::Said(uk_Axeman, sp_Halt)});
}

// The formation picture has one figure per warrior in rows of the group's width, the middle of
// the first row highlighted; the width buttons stop at one and at the whole group.
TEST_F(GamePlayUnit, FormationWidthStaysWithinTheGroup) {
    TVynUnitWarrior* c = Group(uk_Militia, 3, 1, 4);
    ASSERT_NE(c, nullptr);
    struct TCase {
        int32_t PerRow;   // as stored
        int32_t Columns;  // as drawn
        bool Fewer, More; // a click issues a command
    };
    // A stored width above the group (members died since) is drawn as the whole group.
    const TCase cases[] = {{1, 1, false, true}, {2, 2, true, true}, {3, 3, true, false}, {9, 3, true, false}};
    for (const TCase& k : cases) {
        SCOPED_TRACE("per row " + std::to_string(k.PerRow));
        c->UnitsPerRow = k.PerRow;
        Select(c);
        EXPECT_EQ(S->ImageStack_Formation->Count, 3);
        EXPECT_EQ(S->ImageStack_Formation->Columns, k.Columns);
        EXPECT_EQ(S->ImageStack_Formation->HighlightID, k.Columns / 2 + 1);
        for (const auto& [button, issues] :
             {std::pair{S->Button_ArmyFewerPerRow, k.Fewer}, std::pair{S->Button_ArmyMorePerRow, k.More}}) {
            c->UnitsPerRow = k.PerRow;
            const int32_t before = Count();
            ClickControl(button);
            ASSERT_EQ(Count(), before + (issues ? 1 : 0)) << button->Hint;
            if (issues) {
                EXPECT_EQ(Last().Params[2], button == S->Button_ArmyMorePerRow ? 1 : -1);
            }
        }
    }
}

// Link mode: the link button (or L) shows the join text and its cancel button in place of the
// orders; Esc, a right click on the map or the cancel button bring the orders back.
TEST_F(GamePlayUnit, LinkModeEnteredAndLeft) {
    TVynUnitWarrior* w = Militia();
    ASSERT_NE(w, nullptr);
    Centre(w->CurrPosition);
    gPlayers->SelectedObj = nullptr;
    Click(mbLeft, w->CurrPosition);
    ASSERT_EQ(gPlayers->Selected(), w);
    ASSERT_TRUE(ArmyShown()) << "the click opens the panel at once";
    const TVynPoint ground = FreeTile(w->CurrPosition, 20);

    struct TLeave {
        const char* Name;
        std::function<void()> Act;
    };
    const TLeave ways[] = {
        {"escape", [&] { KeyUp(VK_ESCAPE); }},
        {"right click", [&] { Click(mbRight, ground); }},
        {"cancel button", [&] { ClickControl(S->Button_JoinCancel); }},
    };
    for (const TLeave& l : ways) {
        SCOPED_TRACE(l.Name);
        const int32_t before = Count();
        ClickControl(S->Button_ArmyLink);
        ASSERT_TRUE(S->JoiningGroups);
        EXPECT_FALSE(ArmyShown());
        ASSERT_TRUE(JoinShown());
        EXPECT_EQ(S->Label_Join->Caption, Txt(208));
        EXPECT_EQ(S->Button_JoinCancel->Caption, Txt(209));
        Tick();
        EXPECT_TRUE(JoinShown()) << "link mode lasts over ticks";
        l.Act();
        EXPECT_FALSE(S->JoiningGroups);
        EXPECT_TRUE(ArmyShown());
        EXPECT_FALSE(JoinShown());
        EXPECT_NE(TVynCursor(S->View.ViewportHost.GetCursor()), kc_JoinNo);
        EXPECT_EQ(Count(), before) << "leaving link mode orders nothing";
        EXPECT_TRUE(S->Panel_Unit->IsVisible()) << "Esc ends link mode, not the panel";
    }
    // The key enters link mode too, and a click on another group of the class links and ends it.
    auto* other = dynamic_cast<TVynUnitWarrior*>(
        gLocalPlayer->AddUnitGroup(uk_Militia, FreeTile(w->CurrPosition, 4), dir_S, 1, 1, false));
    ASSERT_NE(other, nullptr);
    KeyUp('L');
    ASSERT_TRUE(JoinShown());
    const int32_t before = Count();
    Centre(other->CurrPosition);
    Click(mbLeft, other->CurrPosition);
    ASSERT_EQ(KindsSince(before), std::vector<uint8_t>{pc_ArmyLink});
    EXPECT_FALSE(S->JoiningGroups);
    EXPECT_FALSE(JoinShown());
    EXPECT_TRUE(ArmyShown());
}

// A group locked in melee can take no order: link mode ends at the next tick and every order
// is disabled.
TEST_F(GamePlayUnit, MeleeLockEndsLinkMode) {
    TVynUnitWarrior* c = Group(uk_Swordman, 3, 2, 4);
    ASSERT_NE(c, nullptr);
    Select(c);
    ClickControl(S->Button_ArmyLink);
    ASSERT_TRUE(JoinShown());
    c->SetActionStorm(1);
    Tick();
    EXPECT_FALSE(S->JoiningGroups);
    EXPECT_FALSE(JoinShown());
    ASSERT_TRUE(ArmyShown());
    for (TVynButton* b : Orders()) EXPECT_FALSE(b->Enabled) << b->Hint;
    const int32_t before = Count();
    for (uint16_t key : {'H', 'L', 'S'}) KeyUp(key);
    EXPECT_EQ(Count(), before);
    EXPECT_FALSE(S->JoiningGroups);
}

// A replay viewer and a player beaten in multiplayer see the orders but can give none, by
// button, key or a direct click.
TEST_F(GamePlayUnit, NoOrdersInAReplayOrAfterAMultiplayerDefeat) {
    TVynUnitWarrior* c = Group(uk_Militia, 4, 2, 4);
    ASSERT_NE(c, nullptr);
    struct TCase {
        bool Multi, Replay, Beaten;
    };
    const TCase cases[] = {{false, true, false}, {true, true, false}, {true, false, true}};
    for (const TCase& k : cases) {
        SCOPED_TRACE("mp " + appfix::Flag(k.Multi) + " replay " + appfix::Flag(k.Replay));
        gLocalPlayer->AI->WonOrLost = k.Beaten ? wol_Lost : wol_None;
        TVynInterfaceGamePlay r(1024, 768, k.Multi, k.Replay, nullptr);
        gPlayers->SelectedObj = c;
        r.UpdateState(1);
        ASSERT_TRUE(r.Panel_Army->IsVisible());
        const int32_t before = Count();
        for (TVynButton* b : {r.Button_ArmyHalt, r.Button_ArmyTurnCCW, r.Button_ArmyTurnCW,
                              r.Button_ArmyStorm, r.Button_ArmyFewerPerRow, r.Button_ArmyMorePerRow,
                              r.Button_ArmySplit, r.Button_ArmyLink, r.Button_ArmyFeed}) {
            EXPECT_FALSE(b->Enabled) << b->Hint;
            r.ArmyButtonClick(b);
        }
        for (uint16_t key : {'H', 'L', 'S'}) r.KeyUp(key, TShiftState{});
        EXPECT_EQ(Count(), before);
        EXPECT_FALSE(r.JoiningGroups);
        EXPECT_TRUE(r.Panel_Army->IsVisible());
    }
    gLocalPlayer->AI->WonOrLost = wol_None;
    // The same panel of a multiplayer game still being played orders.
    TVynInterfaceGamePlay r(1024, 768, true, false, nullptr);
    gPlayers->SelectedObj = c;
    r.UpdateState(1);
    EXPECT_TRUE(r.Button_ArmyHalt->Enabled);
    const int32_t before = Count();
    r.ArmyButtonClick(r.Button_ArmyHalt);
    EXPECT_EQ(Count(), before + 1);
}

// A serf or a citizen shows its name, portrait, condition, activity and description, and no
// orders; the hotkeys of the orders do nothing then.
TEST_F(GamePlayUnit, CitizenPanelHasNoOrders) {
    TVynUnitWarrior* m = Militia();
    ASSERT_NE(m, nullptr);
    for (const TUnitKind kind : {uk_Serf, uk_Farmer}) {
        SCOPED_TRACE(Dat(kind).DisplayName());
        TVynUnit* u =
            gLocalPlayer->AddUnit(kind, FreeTile(m->CurrPosition, kind == uk_Serf ? 6 : 14), false, false);
        ASSERT_NE(u, nullptr);
        u->Satiety = UNIT_SATIETY_FULL / 4;
        Centre(u->CurrPosition);
        gPlayers->SelectedObj = nullptr;
        Click(mbLeft, u->CurrPosition);
        ASSERT_EQ(gPlayers->Selected(), u);
        ASSERT_TRUE(S->Panel_Unit->IsVisible());
        EXPECT_EQ(S->Label_UnitName->Caption, Dat(kind).DisplayName());
        EXPECT_EQ(S->Image_UnitPortrait->TexID, Dat(kind).PortraitSprite());
        EXPECT_EQ(S->Image_UnitPortrait->FlagColor, gLocalPlayer->FlagColor);
        EXPECT_FLOAT_EQ(S->Bar_UnitCondition->Position, 0.25f);
        EXPECT_EQ(S->Label_UnitActivity->Caption, u->GetActivityText());
        EXPECT_TRUE(S->Label_UnitDescription->IsVisible());
        EXPECT_EQ(S->Label_UnitDescription->Caption, Dat(kind).DisplayDescription());
        EXPECT_FALSE(ArmyShown());
        EXPECT_FALSE(JoinShown());
        EXPECT_FALSE(S->Button_UnitDismiss->IsVisible()) << "the dismiss switch is off";
        EXPECT_FALSE(S->Panel_UnitDismiss->IsVisible());
        // The panel follows the unit on every tick.
        u->Satiety = UNIT_SATIETY_FULL;
        Tick();
        EXPECT_FLOAT_EQ(S->Bar_UnitCondition->Position, 1.0f);
        const int32_t before = Count();
        for (uint16_t key : {'H', 'L', 'S'}) KeyUp(key);
        EXPECT_EQ(Count(), before);
        EXPECT_FALSE(S->JoiningGroups);
    }
}

// Link mode does not outlive its warrior: selecting a citizen ends it, so the next right click
// is not swallowed.
TEST_F(GamePlayUnit, LinkModeEndsWhenTheSelectionIsNoWarrior) {
    TVynUnitWarrior* m = Militia();
    ASSERT_NE(m, nullptr);
    Select(m);
    ClickControl(S->Button_ArmyLink);
    ASSERT_TRUE(S->JoiningGroups);
    TVynUnit* serf = gLocalPlayer->AddUnit(uk_Serf, FreeTile(m->CurrPosition, 6), false, false);
    ASSERT_NE(serf, nullptr);
    Select(serf);
    EXPECT_FALSE(S->JoiningGroups);
    EXPECT_FALSE(JoinShown());
}

// A unit inside a house or dying closes the panel; the panel is only ever for the selection.
TEST_F(GamePlayUnit, GoneUnitClosesThePanel) {
    TVynUnitWarrior* m = Militia();
    ASSERT_NE(m, nullptr);
    struct TCase {
        const char* Name;
        std::function<void(TVynUnit*)> Make, Undo;
    };
    const TCase cases[] = {
        {"inside a house", [](TVynUnit* U) { U->Visible = false; }, [](TVynUnit* U) { U->Visible = true; }},
        {"dying", [](TVynUnit* U) { U->KillASAP = true; }, [](TVynUnit* U) { U->KillASAP = false; }},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        Select(m);
        ASSERT_TRUE(S->Panel_Unit->IsVisible());
        k.Make(m);
        Tick();
        EXPECT_FALSE(S->Panel_Unit->IsVisible());
        EXPECT_TRUE(S->Button_Tabs[0]->IsVisible());
        k.Undo(m);
    }
    gPlayers->SelectedObj = nullptr;
    EXPECT_THROW(S->ShowUnitView(m, false), EAssertionFailed);
}

// Behind the dismiss switch: the button asks, "Cancel" brings the orders back, "Dismiss" closes
// the panel; neither answer issues a command.
TEST_F(GamePlayUnit, DismissQuestionBehindItsSwitch) {
    SW_UNIT_DISMISS_BUTTON = true;
    TVynUnitWarrior* m = Militia();
    ASSERT_NE(m, nullptr);
    Select(m);
    ASSERT_TRUE(S->Button_UnitDismiss->IsVisible());
    const int32_t before = Count();
    ClickControl(S->Button_UnitDismiss);
    EXPECT_TRUE(S->AskDismiss);
    EXPECT_TRUE(S->Panel_UnitDismiss->IsVisible());
    EXPECT_FALSE(ArmyShown());
    EXPECT_FALSE(S->Button_UnitDismiss->IsVisible());
    Tick();
    EXPECT_TRUE(S->Panel_UnitDismiss->IsVisible()) << "the question stays over ticks";
    ClickControl(S->Button_UnitDismissNo);
    EXPECT_FALSE(S->AskDismiss);
    EXPECT_TRUE(ArmyShown());
    EXPECT_FALSE(S->Panel_UnitDismiss->IsVisible());
    ClickControl(S->Button_UnitDismiss);
    ClickControl(S->Button_UnitDismissYes);
    EXPECT_FALSE(S->AskDismiss);
    EXPECT_FALSE(S->Panel_Unit->IsVisible());
    EXPECT_TRUE(S->Button_Tabs[0]->IsVisible());
    EXPECT_EQ(Count(), before);
}

} // namespace
