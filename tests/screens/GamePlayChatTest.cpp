// The gameplay screen's message icons and panel, the chat and the allies list on a running demo
// mission.
#include <gtest/gtest.h>

#include <algorithm>

#include "DataGen_Missions.h"
#include "GamePlaySupport.h"
#include "PageWalk.h"
#include "Vyn_CommonUtils.h"
#include "Vyn_MessageList.h"
#include "Vyn_Networking.h"
#include "Vyn_ResourceFont.h"

namespace {

// Counts what the networking object sends.
class TSentCounter : public TVynNetConnection {
public:
    int32_t* Sent;
    explicit TSentCounter(int32_t* Counter) : Sent(Counter) {}
    void Send(int32_t, int32_t, const std::vector<uint8_t>&) override { (*Sent)++; }
};

class GamePlayChat : public playfix::TDemoGame {
protected:
    int32_t Sent = 0;
    std::unique_ptr<TVynNetworkingTCP> Net;
    TVynNetworking* OldNet = nullptr;

    void TearDown() override {
        if (gGame && Net) gGame->Networking = OldNet;
        playfix::TDemoGame::TearDown();
    }
    // A session for a multiplayer screen beside the running game; nothing leaves the machine.
    TVynNetworkingTCP& UseNet() {
        Net = std::make_unique<TVynNetworkingTCP>("eng", std::make_unique<TSentCounter>(&Sent));
        OldNet = gGame->Networking;
        gGame->Networking = Net.get();
        return *Net;
    }
    int32_t VisibleIcons(const TVynInterfaceGamePlay& P) const {
        int32_t n = 0;
        for (const TVynImage* i : P.Image_Message) n += i->Visible && i->Enabled;
        return n;
    }
};

// Messages beyond the 33rd wait in the list; deleting the open one moves the next into the freed
// icon at once.
TEST_F(GamePlayChat, FortyMessagesGiveThirtyThreeIconsAndDeleteRefills) {
    for (int32_t i = 0; i < 40; i++)
        S->IssueMessage(i % 2 ? gmk_House : gmk_Text, "m" + std::to_string(i), {uint16_t(30 + i), 30});
    EXPECT_EQ(S->MessageList->Count(), 40);
    EXPECT_EQ(VisibleIcons(*S), 33);
    EXPECT_EQ(S->Image_Message[1]->TexID, S->MessageList->GetMessage(1)->GetIcon());
    EXPECT_EQ(S->Image_Message[0]->AbsTop(), 768 - 48) << "single player: from the bottom edge";
    EXPECT_EQ(S->Image_Message[32]->AbsTop(), 768 - 48 * 33);

    // Icon 0 opens message 0 without a location: no go-to.
    S->MessageIconClick(S->Image_Message[0]);
    EXPECT_TRUE(S->Panel_Message->Visible);
    EXPECT_EQ(S->ShownMessage, 0);
    EXPECT_EQ(S->Label_MessageText->Caption, "m0");
    EXPECT_FALSE(S->Button_MessageGoTo->Enabled);
    EXPECT_TRUE(S->Image_Message[0]->Highlight);
    // Another icon switches the text; the same icon again closes the panel.
    S->MessageIconClick(S->Image_Message[1]);
    EXPECT_EQ(S->Label_MessageText->Caption, "m1");
    EXPECT_TRUE(S->Button_MessageGoTo->Enabled);
    EXPECT_FALSE(S->Image_Message[0]->Highlight);
    S->GoToMessage();
    EXPECT_FLOAT_EQ(S->ViewPosition().X, 31.0f);
    S->MessageIconClick(S->Image_Message[1]);
    EXPECT_FALSE(S->Panel_Message->Visible);
    EXPECT_EQ(S->ShownMessage, -1);
    EXPECT_FALSE(S->Image_Message[1]->Highlight);

    // Delete through the panel's button: the list shrinks and the icons fill up again.
    S->ShowMessage(32);
    const int32_t x = S->Button_MessageDelete->AbsLeft() + 10, y = S->Button_MessageDelete->AbsTop() + 10;
    App->MouseMove(0, x, y);
    App->MouseDown(mbLeft, TShiftState{ssLeft}.Bits(), x, y);
    App->MouseUp(mbLeft, 0, x, y);
    EXPECT_EQ(S->MessageList->Count(), 39);
    EXPECT_FALSE(S->Panel_Message->Visible);
    EXPECT_EQ(VisibleIcons(*S), 33);
    EXPECT_EQ(S->MessageList->GetMessage(32)->Text, "m33");
    EXPECT_EQ(S->Label_Hint->Caption, "");
    S->DeleteMessage(); // nothing open: nothing deleted
    EXPECT_EQ(S->MessageList->Count(), 39);

    // The icons lie under the overlays: while paused a click on one reaches the pause screen.
    const TVynControl* icon = S->Image_Message[0];
    const int32_t ix = icon->AbsLeft() + 10, iy = icon->AbsTop() + 10;
    EXPECT_EQ(S->MasterControl->HitControl(ix, iy), icon);
    S->SetPause(true);
    EXPECT_NE(S->MasterControl->HitControl(ix, iy), icon);
    S->SetPause(false);
}

TEST_F(GamePlayChat, MultiplayerIconsStackAboveChatAndAllies) {
    TVynInterfaceGamePlay mp(1024, 768, true, false, nullptr);
    EXPECT_EQ(mp.Image_Message[0]->AbsTop(), 768 - 48 - 96);
    EXPECT_EQ(mp.Image_Chat->AbsTop(), 768 - 48);
    EXPECT_EQ(mp.Image_Allies->AbsTop(), 768 - 96);
}

// Lines arriving while the chat is closed count up on the chat icon, blinking five ticks on and
// five off; opening the chat clears the count. The three panels exclude one another.
TEST_F(GamePlayChat, UnreadCountBlinksAndOpeningClearsIt) {
    TVynInterfaceGamePlay mp(1024, 768, true, false, nullptr);
    mp.SetMenuState(false);
    for (int i = 0; i < 3; i++) mp.AppendChatMessage("line " + std::to_string(i));
    EXPECT_EQ(mp.Label_ChatUnread->Caption, "3");
    for (uint32_t t : {10u, 14u, 20u}) {
        mp.UpdateState(t);
        EXPECT_FALSE(mp.Label_ChatUnread->Visible) << t;
        EXPECT_FALSE(mp.Image_Chat->Highlight) << t;
    }
    for (uint32_t t : {15u, 19u}) {
        mp.UpdateState(t);
        EXPECT_TRUE(mp.Label_ChatUnread->Visible) << t;
        EXPECT_TRUE(mp.Image_Chat->Highlight) << t;
    }
    EXPECT_EQ(mp.Memo_ChatText->Text, "line 0|line 1|line 2");

    mp.IssueMessage(gmk_Text, "note", {0, 0});
    mp.ShowMessage(0);
    mp.ChatIconClick();
    EXPECT_TRUE(mp.Panel_Chat->Visible);
    EXPECT_FALSE(mp.Panel_Message->Visible);
    EXPECT_EQ(mp.Label_ChatUnread->Caption, "");
    EXPECT_EQ(mp.MasterControl->CtrlFocus, mp.Edit_ChatMsg);
    mp.UpdateState(15);
    EXPECT_FALSE(mp.Label_ChatUnread->Visible);
    EXPECT_TRUE(mp.Image_Chat->Highlight) << "lit while the chat is open";
    mp.AppendChatMessage("seen");
    EXPECT_EQ(mp.Label_ChatUnread->Caption, "") << "the open chat counts nothing";

    mp.AlliesIconClick();
    EXPECT_TRUE(mp.Panel_Allies->Visible);
    EXPECT_FALSE(mp.Panel_Chat->Visible);
    EXPECT_NE(mp.MasterControl->CtrlFocus, mp.Edit_ChatMsg);
    mp.UpdateState(16);
    EXPECT_TRUE(mp.Image_Allies->Highlight);
    mp.AlliesIconClick();
    EXPECT_FALSE(mp.Panel_Allies->Visible);

    // The lobby's history and unsent line come over; a line waiting opens the chat.
    mp.SetChatMessages("a|b");
    EXPECT_EQ(mp.Memo_ChatText->Text, "a|b");
    mp.SetChatText("");
    EXPECT_FALSE(mp.Panel_Chat->Visible);
    mp.SetChatText("half");
    EXPECT_TRUE(mp.Panel_Chat->Visible);
    EXPECT_EQ(mp.Edit_ChatMsg->Text, "half");
}

// Enter sends a line that is not blank and empties the edit; a blank line sends nothing and the
// chat stays open. A player without a team cannot send to the team.
TEST_F(GamePlayChat, EnterSendsOnlyLinesThatAreNotBlank) {
    UseNet();
    TVynInterfaceGamePlay mp(1024, 768, true, false, nullptr);
    mp.OpenChat();
    EXPECT_FALSE(mp.CheckBox_SendToAllies->Checked);
    EXPECT_FALSE(mp.CheckBox_SendToAllies->Enabled);
    for (const char* blank : {"", "   ", " \t "}) {
        mp.Edit_ChatMsg->SetText(blank);
        mp.KeyDown(VK_RETURN, TShiftState{});
        EXPECT_EQ(Sent, 0) << "'" << blank << "'";
        EXPECT_TRUE(mp.Panel_Chat->Visible);
    }
    mp.Edit_ChatMsg->SetText("hello");
    mp.KeyDown(VK_RETURN, TShiftState{});
    EXPECT_EQ(Sent, 1);
    EXPECT_EQ(mp.Edit_ChatMsg->Text, "");
    EXPECT_TRUE(mp.Panel_Chat->Visible);
}

// Keeps every payload the networking object hands to its connection.
class TPayloads : public TVynNetConnection {
public:
    std::vector<std::vector<uint8_t>>* Sent;
    explicit TPayloads(std::vector<std::vector<uint8_t>>* S) : Sent(S) {}
    void Send(int32_t, int32_t, const std::vector<uint8_t>& Payload) override { Sent->push_back(Payload); }
};

// A line pasted into the chat that no packet holds goes out cut to what one does.
TEST_F(GamePlayChat, ALinePastTheSizeOfAPacketIsCutToFit) {
    std::vector<std::vector<uint8_t>> sent;
    Net = std::make_unique<TVynNetworkingTCP>("eng", std::make_unique<TPayloads>(&sent));
    OldNet = gGame->Networking;
    gGame->Networking = Net.get();
    Net->NetGameState = lgs_Game;
    TVynInterfaceGamePlay mp(1024, 768, true, false, nullptr);
    mp.OpenChat();
    std::string pasted;
    for (int32_t i = 0; i < 12000; i++) pasted += char('a' + i % 26);
    mp.Edit_ChatMsg->SetText(pasted);
    EXPECT_NO_THROW(mp.KeyDown(VK_RETURN, TShiftState{}));
    ASSERT_EQ(sent.size(), 1u);
    // Kind, 16-bit length, the mark of a named line, then the text.
    EXPECT_EQ(sent[0].size(), 10240u);
    TVynNetMessage m;
    std::string error;
    ASSERT_TRUE(DecodeMessage(sent[0].data(), uint32_t(sent[0].size()), m, error)) << error;
    EXPECT_EQ(m.Text.substr(1), pasted.substr(0, 10236));
    EXPECT_EQ(mp.Edit_ChatMsg->Text, "");
}

TEST_F(GamePlayChat, DraggingTheBarGrowsThePanelByAtMost200) {
    TVynInterfaceGamePlay mp(1024, 768, true, false, nullptr);
    struct TCase {
        int32_t Y, Height;
    };
    for (const TCase c : {TCase{-50, 240}, TCase{-300, 390}, TCase{40, 190}, TCase{0, 190}}) {
        mp.ChatResize(c.Y);
        EXPECT_EQ(mp.Panel_Chat->Height, c.Height) << c.Y;
        EXPECT_EQ(mp.Panel_Chat->AbsTop(), 768 - c.Height) << c.Y;
    }
    // Through the dragger itself: the bar moves with the pointer, the panel grows with it.
    mp.ChatResize(0);
    mp.Panel_Chat->Show();
    const int32_t x = mp.Dragger_Chat->AbsLeft() + 100, y = mp.Dragger_Chat->AbsTop() + 5;
    mp.MouseMove(TShiftState{}, x, y);
    mp.MouseDown(mbLeft, TShiftState{ssLeft}, x, y);
    mp.MouseMove(TShiftState{ssLeft}, x, y - 300);
    mp.MouseUp(mbLeft, TShiftState{}, x, y - 300);
    EXPECT_EQ(mp.Panel_Chat->Height, 390);
    EXPECT_EQ(mp.Memo_ChatText->Height, 101 + 200) << "the memo grows with the panel";
    EXPECT_EQ(mp.Edit_ChatMsg->AbsTop(), 768 - 190 + 151) << "the edit stays at the bottom";
}

// The allies list: a row per used slot with the team, a greyed flag and struck-through texts for
// a dropped player, sprite 62 for a computer whose language is unknown, and pings coloured.
TEST_F(GamePlayChat, AlliesRowsFollowTheSlots) {
    TVynNetworkingTCP& net = UseNet();
    net.NetPlayers.AddPlayer("Ann", 3, "eng");
    net.NetPlayers.AddPlayer("Bob", 4, "eng");
    net.NetPlayers.AddAIPlayer();
    net.NetPlayers.GetPlayer(1).Team = 2;
    net.NetPlayers.GetPlayer(2).Dropped = true;
    net.NetPlayers.GetPlayer(3).LangCode = "zzz";
    net.NetPlayers.GetPlayer(1).SetPing(250);
    net.NetPlayers.GetPlayer(2).SetPing(700);
    TVynInterfaceGamePlay mp(1024, 768, true, false, nullptr);
    mp.OpenAllies();
    EXPECT_EQ(mp.Label_AlliesPlayer[1]->Caption, "Bob") << "listed before any change is reported";
    mp.PlayersSetupChanged();
    mp.PingInfoChanged();
    EXPECT_EQ(mp.Label_AlliesPlayer[0]->Caption, "Ann");
    EXPECT_EQ(mp.Label_AlliesTeam[0]->Caption, "2");
    EXPECT_EQ(mp.Label_AlliesTeam[1]->Caption, "-");
    EXPECT_FALSE(mp.DropBox_AlliesTeam[0]->Visible);
    EXPECT_TRUE(mp.Image_AlliesFlag[0]->Enabled);
    EXPECT_FALSE(mp.Label_AlliesPlayer[0]->Strikethrough);
    EXPECT_FALSE(mp.Image_AlliesFlag[1]->Enabled) << "dropped";
    EXPECT_TRUE(mp.Label_AlliesPlayer[1]->Strikethrough);
    EXPECT_TRUE(mp.Label_AlliesTeam[1]->Strikethrough);
    EXPECT_TRUE(mp.Label_AlliesPing[1]->Strikethrough);
    EXPECT_EQ(mp.Image_AlliesFlag[2]->TexID, 62);
    EXPECT_FALSE(mp.Label_AlliesPlayer[3]->Visible) << "unused slot";
    EXPECT_FALSE(mp.Label_AlliesTeam[3]->Visible);
    EXPECT_EQ(mp.Label_AlliesPing[0]->Caption, "250");
    EXPECT_EQ(mp.Label_AlliesPing[0]->FontColor, PingColor(250));
    EXPECT_EQ(mp.Label_AlliesPing[1]->FontColor, PingColor(700));
    EXPECT_NE(PingColor(250), PingColor(700));
    EXPECT_EQ(mp.Label_AlliesPing[2]->Caption, "") << "a computer has no ping";
    // Slots two columns of four.
    EXPECT_EQ(mp.Label_AlliesPlayer[0]->AbsLeft(), 224 + 70);
    EXPECT_EQ(mp.Label_AlliesPlayer[4]->AbsLeft(), 224 + 380 + 70);
    EXPECT_EQ(mp.Label_AlliesPlayer[1]->AbsTop(), 768 - 190 + 80 + 24);
}

} // namespace

// The map keys reach the real panels: Space goes to the open message, Delete removes it, Escape
// closes a message, P pauses and resumes a single-player game.
TEST_F(GamePlayChat, MapKeysDriveTheMessagePanelAndThePause) {
    for (int32_t i = 0; i < 3; i++)
        S->IssueMessage(gmk_House, "m" + std::to_string(i), {uint16_t(40 + i), 30});
    S->ShowMessage(1);
    App->KeyUp(VK_SPACE, 0);
    EXPECT_FLOAT_EQ(S->ViewPosition().X, 41.0f);
    App->KeyUp(VK_DELETE, 0);
    EXPECT_EQ(S->MessageList->Count(), 2);
    EXPECT_FALSE(S->Panel_Message->Visible);
    S->ShowMessage(0);
    App->KeyUp(VK_ESCAPE, 0);
    EXPECT_FALSE(S->Panel_Message->Visible);
    EXPECT_EQ(S->MessageList->Count(), 2) << "Escape closes, it does not delete";

    App->KeyUp('P', 0);
    EXPECT_TRUE(gGame->IsPaused);
    EXPECT_TRUE(S->Panel_Pause->Visible);
    App->KeyUp('P', 0);
    EXPECT_FALSE(gGame->IsPaused);
    EXPECT_FALSE(S->Panel_Pause->Visible);
}

// Every text of the demo missions, shown as a message, fits the message panel's text label: no
// line of a briefing runs past the panel's foot.
TEST_F(GamePlayChat, DemoMissionTextsFitTheMessagePanel) {
    for (const TDataGenDemoMission& d : {DataGenDemoMissionBuilding(), DataGenDemoMissionTactic(),
                                         DataGenDemoMissionTownTutorial(), DataGenDemoMissionBattleTutorial()})
        for (const auto& [n, text] : d.Texts) {
            SCOPED_TRACE(d.Name + " text " + std::to_string(n));
            S->IssueMessage(gmk_Text, text, {0, 0});
            S->ShowMessage(0);
            const TVynLabel* l = S->Label_MessageText;
            const std::string& shown = l->DisplayText;
            const int32_t lines = 1 + int32_t(std::count(shown.begin(), shown.end(), '|'));
            EXPECT_LE(lines * walkfix::LineHeight(l->Font) - 5, l->Height) << lines << " lines: " << shown;
            S->DeleteMessage();
        }
}
