// The server list page and its host and join pop-ups, driven by clicks and typing through the
// application. Room lists come from local servers on ports the system picks.
#include "MenuTestSupport.h"

#include "Vyn_DedicatedServer.h"
#include "menu/Vyn_MenuCommon.h"
#include "Vyn_Networking.h"
#include "Vyn_Settings.h"

namespace {

class MenuServerListTest : public menufix::NetMenuTest {
protected:
    MenuServerListTest() : NetMenuTest(false) {}
    void OpenPage() {
        ClickOn(Menu().ButtonMP);
        ASSERT_EQ(Visible(), Menu().PanelServerList);
    }
    // Focuses the edit with a click and replaces its text by typing.
    void Type(TVynEdit* E, const std::string& Text) {
        ClickOn(E);
        E->SetText("");
        for (char c : Text) App->KeyPress(c);
    }
    void ClickRow(const TVynColumnListBox* List, int32_t Row) {
        Click(List->AbsLeft() + 100, List->AbsTop() + List->GetHeaderHeight() + Row * List->ItemHeight + 10);
    }
    void ClickHeading(int32_t Column) {
        const TVynListHeader* h = Menu().ListServers->Header;
        const int32_t offsets[] = {0, 300, 430, 525};
        Click(h->AbsLeft() + offsets[Column] + 20, h->AbsTop() + 10);
    }
    std::vector<std::string> Names() {
        std::vector<std::string> n;
        for (int32_t i = 0; i < Menu().ListServers->RowCount; i++)
            n.push_back(Menu().ListServers->GetRow(i).Cells[0].Caption);
        return n;
    }
    std::string SelectedName() {
        const TVynColumnListBox* l = Menu().ListServers;
        return l->ItemIndex < 0 ? "" : l->Rows[size_t(l->ItemIndex)].Cells[0].Caption;
    }
};

TEST_F(MenuServerListTest, OpensWithTheSettingsAndTheNoRoomsState) {
    App->GameSettings->SetMultiplayerName("Zed");
    App->GameSettings->SetLastRoom("3");
    OpenPage();
    TVynMainMenuInterface& m = Menu();
    EXPECT_EQ(Host.Held, 1);
    EXPECT_EQ(m.EditNickname->Text, "Zed");
    EXPECT_EQ(m.EditJoinRoom->Text, "3");
    EXPECT_EQ(m.LabelServerStatus->Caption, MenuText(1838));
    EXPECT_EQ(m.LabelServerStatus->FontColor, 0xFF00C000u);
    // No master server is set: the page says so and points to joining by address, instead of
    // waiting for a list and news that never come.
    EXPECT_TRUE(m.LabelListStatus->Visible);
    EXPECT_NE(m.LabelListStatus->Caption.find("No master server"), std::string::npos) << m.LabelListStatus->Caption;
    EXPECT_NE(m.LabelListStatus->Caption.find(MenuText(2690)), std::string::npos) << m.LabelListStatus->Caption;
    EXPECT_NE(m.MemoAnnouncements->Text.find("No master server"), std::string::npos) << m.MemoAnnouncements->Text;
    for (const std::string& shown : {m.LabelServerStatus->Caption, m.LabelListStatus->Caption, m.MemoAnnouncements->Text})
        for (uint16_t waiting : {1785, 1786})
            EXPECT_NE(shown, MenuText(waiting));
    EXPECT_FALSE(m.ButtonServerListJoin->Enabled);
    // Back saves the fields and gives the single-instance lock back.
    Type(m.EditNickname, "Quill");
    ClickOn(m.ButtonServerListBack);
    EXPECT_EQ(Visible(), m.PanelMainMenu);
    EXPECT_EQ(Host.Held, 0);
    EXPECT_EQ(App->GameSettings->MultiplayerName(), "Quill");
}

TEST_F(MenuServerListTest, NicknameRules) {
    OpenPage();
    TVynMainMenuInterface& m = Menu();
    struct TCase {
        std::string Nick, Status;
        bool Accepted;
    };
    const TCase cases[] = {
        {"Sixteen_Chars_Ok", "", true},
        {"\xE9" "15_more_chars__", "", true},
        // Bytes of the code page, as the players list counts them.
        {"\xC3\xA9" "15_more_chars__", "A nickname may hold at most 16 characters", false},
        {"Fifteen_chars__\xA9\xA9", "A nickname may hold at most 16 characters", false},
        {"Seventeen_Chars_X", "A nickname may hold at most 16 characters", false},
        {"AI Player 1", "Cannot have the same name as AI players", false},
        {"AI Players", "Cannot have the same name as AI players", false},
        {"AI player 1", "", true},
        {"Tab\tName", MenuText(2696), false},
        {"Pipe|Name", MenuText(2696), false},
        {"Col[$our", MenuText(2696), false},
        {"Col[]our", MenuText(2696), false},
        {"   ", MenuText(1750), false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Nick);
        m.SetServerListStatus("", 0, false);
        const int errors = Sounds.Errors;
        EXPECT_EQ(m.ValidateNickname(c.Nick), c.Accepted);
        EXPECT_EQ(m.LabelServerStatus->Caption, c.Status);
        EXPECT_EQ(Sounds.Errors, errors + (c.Accepted ? 0 : 1));
        if (!c.Accepted) {
            EXPECT_EQ(m.LabelServerStatus->FontColor, 0xFF07FFFFu);
        }
    }
}

TEST_F(MenuServerListTest, TheJoinPopupChecksNicknameAndPortBeforeJoining) {
    OpenPage();
    TVynMainMenuInterface& m = Menu();
    struct TCase {
        std::string Nick, Port, Status;
        bool Accepted;
    };
    const TCase cases[] = {
        {"Sixteen_Chars_Ok", "56789", MenuText(1784), true},
        {"Seventeen_Chars_X", "56789", "A nickname may hold at most 16 characters", false},
        {"Fine", "0", PORT_RANGE_TEXT, false},
        {"Fine", "65536", PORT_RANGE_TEXT, false},
        {"Fine", "", PORT_RANGE_TEXT, false},
        {"Fine", "65535", MenuText(1784), true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Nick + " " + c.Port);
        m.SetServerListStatus("", 0, false);
        Type(m.EditNickname, c.Nick);
        ClickOn(m.ButtonJoinByAddress);
        ASSERT_TRUE(m.PanelJoinPopup->Visible);
        Type(m.EditJoinPort, c.Port);
        const int errors = Sounds.Errors;
        ClickOn(m.ButtonJoinConnect);
        EXPECT_EQ(m.LabelServerStatus->Caption, c.Status);
        EXPECT_EQ(Sounds.Errors, errors + (c.Accepted ? 0 : 1));
        EXPECT_EQ(m.JoinBusy, c.Accepted);
        EXPECT_EQ(m.LabelServerStatus->FontColor, c.Accepted ? 0xFF00C000u : 0xFF07FFFFu);
        // The pop-up stays open while the join runs or after a refusal.
        EXPECT_TRUE(m.PanelJoinPopup->Visible);
        if (c.Accepted) Net().OnJoinFailed("stop");
        ClickOn(m.ButtonJoinClose);
        EXPECT_FALSE(m.PanelJoinPopup->Visible);
    }
}

TEST_F(MenuServerListTest, APendingJoinDisablesTheConnectButtonsUntilItFails) {
    OpenPage();
    TVynMainMenuInterface& m = Menu();
    ClickOn(m.ButtonJoinByAddress);
    Type(m.EditJoinAddress, "127.0.0.1");
    Type(m.EditJoinPort, "4000");
    m.EditJoinRoom->SetText("x");
    ClickOn(m.ButtonJoinConnect);
    EXPECT_EQ(Net().RoomToJoin, -1); // a room that is not a number
    EXPECT_EQ(App->GameSettings->LastPort(), "4000");
    for (const TVynButton* b : {m.ButtonHost, m.ButtonJoinByAddress, m.ButtonHostLocal, m.ButtonHostAnnounce,
                                m.ButtonJoinConnect, m.ButtonJoinClose, m.ButtonServerListJoin})
        EXPECT_FALSE(b->Enabled);
    ASSERT_TRUE(Net().OnJoinFailed);
    const int errors = Sounds.Errors;
    Net().OnJoinFailed("Query timed out");
    EXPECT_EQ(m.LabelServerStatus->Caption, "Could not join: Query timed out");
    EXPECT_EQ(Sounds.Errors, errors + 1);
    EXPECT_FALSE(m.JoinBusy);
    for (const TVynButton* b : {m.ButtonHost, m.ButtonJoinByAddress, m.ButtonHostLocal, m.ButtonHostAnnounce,
                                m.ButtonJoinConnect, m.ButtonJoinClose})
        EXPECT_TRUE(b->Enabled);
    EXPECT_FALSE(m.ButtonServerListJoin->Enabled); // no room selected

    // A join that succeeds unbinds the join events, ends the busy state and enters the lobby.
    ClickOn(m.ButtonJoinConnect);
    ASSERT_TRUE(m.JoinBusy);
    auto succeeded = Net().OnJoinSucceeded; // a copy: the handler unbinds itself
    ASSERT_TRUE(succeeded);
    succeeded();
    EXPECT_FALSE(Net().OnJoinSucceeded);
    EXPECT_FALSE(Net().OnJoinFailed);
    EXPECT_FALSE(m.JoinBusy);
    EXPECT_FALSE(m.PanelJoinPopup->Visible);
    EXPECT_EQ(Visible(), m.PanelLobby);
    EXPECT_EQ(m.ButtonLobbyStart->Caption, MenuText(1814));
}

TEST_F(MenuServerListTest, TheHostPopupRefusesABadPortAndStaysOnThePage) {
    OpenPage();
    TVynMainMenuInterface& m = Menu();
    ClickOn(m.ButtonHost);
    ASSERT_TRUE(m.PanelHostPopup->Visible);
    Type(m.EditServerPort, "99999");
    ClickOn(m.ButtonHostLocal);
    EXPECT_FALSE(m.PanelHostPopup->Visible);
    EXPECT_EQ(m.LabelServerStatus->Caption, PORT_RANGE_TEXT);
    EXPECT_EQ(Sounds.Errors, 1);
    EXPECT_EQ(App->GameSettings->ServerPort(), "99999");
    EXPECT_TRUE(m.PanelServerList->Visible);
}

// Two local servers, full, so no free room is listed: "Alpha" with one room, "Beta" with two.
class MenuServerListRoomsTest : public MenuServerListTest {
protected:
    TVynDedicatedServer Alpha{1, 20, 1000, 180, "", "", ""};
    TVynDedicatedServer Beta{2, 20, 1000, 180, "", "", ""};
    std::vector<std::unique_ptr<TVynNetworkingTCP>> Players;

    void TearDown() override {
        Players.clear();
        Alpha.Stop();
        Beta.Stop();
        MenuServerListTest::TearDown();
    }
    std::string Port(TVynDedicatedServer& S) { return std::to_string(S.Server().Port()); }
    void Pump() {
        Alpha.UpdateState();
        Beta.UpdateState();
        for (auto& p : Players) p->UpdateStateIdle();
        App->UpdateIdle(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    bool PumpUntil(const std::function<bool()>& Done, int Rounds = 1500) {
        for (int i = 0; i < Rounds && !Done(); i++) Pump();
        return Done();
    }
    void AddPlayer(TVynDedicatedServer& S, int32_t Room, const std::string& Nick) {
        auto p = std::make_unique<TVynNetworkingTCP>("eng", std::make_unique<TVynNetClientConnection>());
        bool in = false;
        p->OnJoinSucceeded = [&] { in = true; };
        p->OnJoinAssignedHost = [&] { in = true; };
        p->Join("127.0.0.1", Port(S), Nick, Room, false);
        Players.push_back(std::move(p));
        ASSERT_TRUE(PumpUntil([&] { return in; }));
        Players.back()->OnJoinSucceeded = nullptr;
        Players.back()->OnJoinAssignedHost = nullptr;
    }
    // The master server's answer, as if it had come.
    // The rooms' hosts announce their rooms first; a server may get the query before the
    // announcement, so the list is asked for again until the rooms show (bounded).
    void ListServers(const std::string& Text, size_t Rows) {
        for (auto& p : Players) p->AnnounceGameInfo("", 0);
        bool listed = false;
        for (int attempt = 0; attempt < 20 && !listed; attempt++) {
            ClickOn(Menu().ButtonServerListRefresh);
            Net().ServerQuery().ReceiveServerList(Text);
            listed = PumpUntil([&] { return size_t(Menu().ListServers->RowCount) == Rows; }, 100);
        }
        ASSERT_TRUE(listed) << Menu().ListServers->RowCount << " rows " << Net().ServerQuery().Rooms().Count()
                            << " rooms " << Net().ServerQuery().Servers().Count() << " servers " << ::testing::PrintToString(Names());
    }
    void SetUp() override {
        MenuServerListTest::SetUp();
        Alpha.Start("Alpha", "0", false);
        Beta.Start("Be[$ta", "0", false);
        OpenPage();
        AddPlayer(Alpha, 0, "Ann");
        AddPlayer(Beta, 0, "Bob");
        AddPlayer(Beta, 1, "Cy");
        AddPlayer(Beta, 1, "Di");
    }
    std::string BothServers() {
        return "Alpha,127.0.0.1," + Port(Alpha) + "\nBe[$ta,127.0.0.1," + Port(Beta) + "\n";
    }
};

TEST_F(MenuServerListRoomsTest, RoomsAreNamedAndTheRememberedOneSurvivesResorting) {
    TVynMainMenuInterface& m = Menu();
    ASSERT_NO_FATAL_FAILURE(ListServers(BothServers(), 3));
    EXPECT_FALSE(m.LabelListStatus->Visible);
    const std::string beta = EscapeChatMarkup("Be[$ta");
    ASSERT_NE(beta, "Be[$ta");

    ClickHeading(0); // by name, ascending
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", beta + " #1", beta + " #2"}));
    ClickRow(m.ListServers, 2);
    ASSERT_EQ(SelectedName(), beta + " #2");
    EXPECT_TRUE(m.ButtonServerListJoin->Enabled);
    EXPECT_EQ(m.LabelRoomPlayers->Caption, "Cy|Di");

    ClickHeading(0); // descending: the remembered room moves and stays selected
    EXPECT_EQ(Names().back(), "Alpha");
    EXPECT_EQ(SelectedName(), beta + " #2");
    EXPECT_NE(m.ListServers->ItemIndex, 2);

    ClickHeading(2); // players: the fullest room first
    EXPECT_EQ(Names().front(), beta + " #2");
    ClickHeading(2);
    EXPECT_EQ(Names().back(), beta + " #2");
    EXPECT_EQ(SelectedName(), beta + " #2");

    // A new answer of the master server keeps the selection while the room is still there.
    ASSERT_NO_FATAL_FAILURE(ListServers(BothServers(), 3));
    EXPECT_EQ(SelectedName(), beta + " #2");
    EXPECT_TRUE(m.ButtonServerListJoin->Enabled);

    // Joining it passes the remembered server and the room counted from 0.
    ClickOn(m.ButtonServerListJoin);
    EXPECT_EQ(Net().ServerPort, Port(Beta));
    EXPECT_EQ(Net().RoomToJoin, 1);
    Net().OnJoinFailed("no");

    // Gone from the list: nothing selected, Join disabled.
    ASSERT_NO_FATAL_FAILURE(ListServers("Alpha,127.0.0.1," + Port(Alpha) + "\n", 1));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha"}));
    EXPECT_EQ(m.ListServers->ItemIndex, -1);
    EXPECT_FALSE(m.ButtonServerListJoin->Enabled);
}

// With a master server set, the page waits for its list and its news.
class MenuServerListMasterTest : public menufix::NetMenuTest {
protected:
    MenuServerListMasterTest() : NetMenuTest(false, "http://127.0.0.1:9/") {}
};

TEST_F(MenuServerListMasterTest, WaitsForTheListAndTheNews) {
    ClickOn(Menu().ButtonMP);
    TVynMainMenuInterface& m = Menu();
    ASSERT_EQ(Visible(), m.PanelServerList);
    EXPECT_EQ(m.LabelListStatus->Caption, MenuText(1786));
    EXPECT_EQ(m.MemoAnnouncements->Text, MenuText(1785));
    EXPECT_EQ(m.LabelServerStatus->Caption, MenuText(1838));
}

} // namespace
