// The lobby page, driven by clicks and typing through the application, over real sockets on
// 127.0.0.1: the page's own networking object hosts through its local server or joins one, and
// the other players are networking objects of their own in this process.
#include "MenuTestSupport.h"

#include "MPSaveFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "DataGen_Common.h"
#include "Vyn_CommonUtils.h"
#include "Vyn_DedicatedServer.h"
#include "Vyn_GameInfo.h"
#include "Vyn_GameOptions.h"
#include "Vyn_Minimap.h"
#include "Vyn_Networking.h"
#include "Vyn_Paths.h"
#include "Vyn_Saves.h"
#include "Vyn_Settings.h"
#include "Vyn_Stream.h"
#include "menu/Vyn_MenuCommon.h"

namespace {

// Another player's program: its networking object and what its events said.
struct TPeer {
    // Each peer owns a whole networking object of its own, so what it knows of the players, the
    // choice and the options reaches it only over its connection to the server. Comparing its
    // state with that of the page therefore shows what was really transmitted.
    std::unique_ptr<TVynNetworkingTCP> Net =
        std::make_unique<TVynNetworkingTCP>("eng", std::make_unique<TVynNetClientConnection>());
    // Lines are kept in order of arrival and not cleared here, so a test can count them or take
    // the first one as the first event.
    std::vector<std::string> Texts, Lost, Started;
    // The handlers capture this, so a TPeer has to stay at the address where it was constructed.
    // Copying or moving one would leave the handlers writing into the old object.
    TPeer() {
        Net->OnTextMessage = [this](const std::string& T) { Texts.push_back(T); };
        Net->OnDisconnect = [this](const std::string& T) { Lost.push_back(T); };
        Net->OnStartMap = [this](const std::string& T) { Started.push_back(T); };
        Net->OnChatSound = [] {};
    }
    // Compares the whole line, including the "Name: " in front of chat, and searches everything
    // received so far. A line heard earlier in a test satisfies a later wait as well.
    bool Heard(const std::string& T) const { return std::find(Texts.begin(), Texts.end(), T) != Texts.end(); }
    // Lets a test write bob->SelectMap() for the networking object and bob.Heard() for the record
    // of its events. Through a TPeer pointer the same call needs (*Hal)->.
    TVynNetworkingTCP* operator->() { return Net.get(); }
};

// SavesMP/<Name>.sav with a header of three places: Ann, a computer and Bob.
void WriteTrioSave(const std::string& Name) {
    TVynGameInfo info;
    info.Title = "Trio";
    info.PlayerCount = 3;
    const char* names[] = {"Ann", "AI Player 1", "Bob"};
    for (size_t i = 0; i < 3; i++) {
        info.LocationName[i] = names[i];
        // Only the middle place gets type 1, the computer; the places of Ann and Bob get 0. The
        // names matter too: a player called Ann is put on the first place when the save is chosen.
        info.PlayerTypes[i] = i == 1 ? 1 : 0;
        info.ColorID[i] = int32_t(4 + i);
    }
    // The 30 is the peacetime stored with the save, which the lobby's track bar shows once the
    // save is chosen.
    WriteMPSaveHead(Name, info, 30);
}

// MapsMP/<Name>/ with its script, terrain and description.
void WriteMPMap(const std::string& Name, bool Tactic, bool Coop) {
    // The folder and its three files share one name, so base serves for all of them: for "Basin"
    // it ends in MapsMP/Basin/Basin and only the extension is added.
    const std::string base = ExeDir + "MapsMP/" + Name + "/" + Name;
    TDataGenMission m;
    m.SetMap(Name);
    // This command makes it a fighting map. Together with the SetCoop line of the description it
    // decides under which kind the lobby lists the map: neither gives kind 0, Tactic alone kind 1,
    // and Coop kind 2 even when Tactic is set.
    if (Tactic) m.Cmd("SET_TACTIC");
    m.Cmd("SET_MAX_PLAYER", {2}).Cmd("SET_CURR_PLAYER", {0}).Cmd("SET_HUMAN_PLAYER", {0});
    DataGenWriteMission(base + ".dat", m);
    DataGenWriteMap(base + ".map", TDataGenMap(32, 32));
    const std::string txt = std::string("BigDesc\r\nAbout ") + Name + "\r\n" + (Coop ? "SetCoop\r\n" : "");
    SaveDataBytes(base + ".txt", std::vector<uint8_t>(txt.begin(), txt.end()));
}

// Which of a row's three lists can be used. The defaulted comparison lets a test check a row
// against its expected rights in one step.
struct TRights {
    bool Location, Team, Color;
    bool operator==(const TRights&) const = default;
};

class MenuLobbyTest : public menufix::NetMenuTest {
protected:
    MenuLobbyTest() : NetMenuTest(true) {}
    // Held by pointer so that a further join, which may reallocate the vector, moves neither the
    // peers nor the references to them that Join has returned.
    std::vector<std::unique_ptr<TPeer>> Peers;

    void SetUp() override {
        // The base fixture has to run first, since the lines below use App and the menu. The name
        // Ann is the one that the chat lines and the saved places in these tests expect.
        NetMenuTest::SetUp();
        App->GameSettings->SetMultiplayerName("Ann");
        ClickOn(Menu().ButtonMP);
        ASSERT_EQ(Visible(), Menu().PanelServerList);
    }
    void TearDown() override {
        // The peers go before the base fixture is torn down, so that none of them outlives it.
        Peers.clear();
        NetMenuTest::TearDown();
    }
    TVynMainMenuInterface::TLobbyRow& Row(int32_t I) { return Menu().LobbyRows[size_t(I)]; }

    // One round for everybody: the application's idle update drives the page's side, then each
    // peer handles its own traffic. Leaving out either would stall the exchange, as all the
    // programs share this one thread. The short sleep gives the sockets time to deliver.
    void Pump() {
        App->UpdateIdle(10);
        for (auto& p : Peers) p->Net->UpdateStateIdle();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    // Done is tested before each round, so a condition that already holds costs no pumping, and
    // once more at the end for the result. It can therefore run again after it has succeeded and
    // must tolerate that. The default 6000 rounds sleep for at least 1.8 seconds in all before
    // giving up.
    bool PumpUntil(const std::function<bool()>& Done, int Rounds = 6000) {
        for (int i = 0; i < Rounds && !Done(); i++) Pump();
        return Done();
    }
    // Focuses the edit with a click and replaces its text by typing.
    void Type(TVynEdit* E, const std::string& Text) {
        ClickOn(E);
        // The old text is removed directly, while the new one goes in key by key, so that the
        // edit's own handling of keys is part of the test.
        E->SetText("");
        for (char c : Text) App->KeyPress(c);
    }
    // Types into whatever has the keyboard focus and presses Enter.
    void Say(const std::string& Text) {
        for (char c : Text) App->KeyPress(c);
        App->KeyDown(13, 0);
    }
    // Opens the drop box and clicks its item.
    void Pick(TVynDropList* D, int32_t Item) {
        // Item counts from the top of the whole list, and TopIndex is subtracted because a
        // scrolled list draws that item first. With items 20 high and no scrolling, item 2 is
        // clicked at 2 * 20 + 10 = 50 below the top. Nothing is scrolled here, so the item must
        // already be in view.
        ClickOn(D);
        ASSERT_TRUE(D->ListVisible());
        const TVynListBox* l = D->List;
        Click(l->AbsLeft() + 20, l->AbsTop() + (Item - l->TopIndex()) * l->ItemHeight + l->ItemHeight / 2);
        ASSERT_FALSE(D->ListVisible());
    }
    void Pick(TVynDropColumns* D, int32_t Item) {
        ClickOn(D);
        ASSERT_TRUE(D->ListVisible());
        const TVynColumnListBox* l = D->List;
        // The rows begin below the heading, but only if one is shown. Without this offset a click
        // for row 0 would land on the heading and sort the list instead of choosing.
        const int32_t header = l->ShowHeader ? l->GetHeaderHeight() : 0;
        Click(l->AbsLeft() + 20, l->AbsTop() + header + (Item - l->TopIndex()) * l->ItemHeight + l->ItemHeight / 2);
        ASSERT_FALSE(D->ListVisible());
    }
    void ClickRadio(TVynRadioGroup* R, int32_t Item) {
        // The items share the height of the group evenly. For a group 80 high with 4 items, item 3
        // is clicked at 3 * 20 + 10 = 70.
        const int32_t lh = R->Height / R->ItemCount();
        Click(R->AbsLeft() + 20, R->AbsTop() + Item * lh + lh / 2);
    }
    // A click on the track bar's track, a fraction of the way along it.
    void ClickTrack(TVynTrackBar* T, double Fraction) {
        // Width - 1 keeps a fraction of 1.0 on the last pixel instead of one past the edge. With a
        // width of 201, 0.5 gives pixel 100. Vertically the click skips the caption, which stands
        // above the track.
        Click(T->AbsLeft() + int32_t(Fraction * (T->Width - 1)), T->AbsTop() + T->CaptionHeight + T->TrackHeight / 2);
    }
    std::vector<std::string> Items(const TVynDropList* D) { return D->List->Items; }
    TRights Shown(int32_t I) {
        return {Row(I).StartLocation->Enabled, Row(I).Team->Enabled, Row(I).Color->Enabled};
    }

    // The page hosts as the host pop-up does it, on a port the system picks.
    void HostOnAnyPort() {
        TVynMainMenuInterface& m = Menu();
        m.SwitchMenuPage(m.ButtonHostLocal);
        // The events are bound before Host is called, so that the page hears everything from the
        // first answer on.
        m.BindNetworkEvents();
        Net().OnHostFailed = [&m](const std::string& T) { m.HostFailed(T); };
        Net().Host("Ann", "Test room", "0", false);
        // Being in the lobby is not enough: the page's own player must also have come back in the
        // players list, since Join builds its expected count on that number.
        ASSERT_TRUE(PumpUntil([&] { return Net().NetGameState == lgs_Lobby && Net().NetPlayers.Count() == 1; }));
    }
    TPeer& Join(const std::string& Nick) {
        Peers.push_back(std::make_unique<TPeer>());
        TPeer& p = *Peers.back();
        // Taken before the join, while the newcomer is not yet counted. Computers and closed slots
        // count too, as they take places in the same list.
        const int32_t count = Net().NetPlayers.Count() + 1;
        p->Join("127.0.0.1", Net().ServerPort, Nick, 0, false);
        // Both sides must show the new count, so the caller gets a peer whose list is complete.
        // This is an EXPECT because the fatal form cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(PumpUntil([&] {
            return p->NetGameState == lgs_Lobby && p->NetPlayers.Count() == count && Net().NetPlayers.Count() == count;
        })) << Nick;
        return p;
    }
    // The page's map list filled by its scan (bounded), then its row of the name picked.
    void ChooseInList(const std::string& Name) {
        TVynMainMenuInterface& m = Menu();
        // Stays -1 until the name is found. The loop below checks it, so the extra call that
        // PumpUntil makes at the end keeps the row already found.
        int32_t row = -1;
        ASSERT_TRUE(PumpUntil([&] {
            // The results of the scan arrive through this queue, and without draining it the list
            // would not fill.
            gMainLoopQueue.Drain();
            for (int32_t i = 0; i < m.DropLobbyMaps->Count() && row == -1; i++)
                if (m.DropLobbyMaps->GetItem(i).Cells[0].Caption == Name) row = i;
            return row != -1;
        })) << Name;
        // Nothing is pumped between finding the row and clicking it, so the index still belongs to
        // the name.
        Pick(m.DropLobbyMaps, row);
    }
    // Highlands chosen on the page, and known to every joiner.
    void ChooseHighlands() {
        ASSERT_NO_FATAL_FAILURE(ChooseInList("Highlands"));
        ASSERT_TRUE(PumpUntil([&] {
            // The peers' lists are compared as text with that of the host. A test that lets a peer
            // pick a place or a colour next can then rely on the peer acting on the current state
            // and not on one from before the choice. With no peers the loop passes and only the
            // host's own choice counts.
            for (auto& p : Peers)
                if ((*p)->SelectKind != lskMap || (*p)->NetPlayers.GetAsText() != Net().NetPlayers.GetAsText())
                    return false;
            return Net().SelectKind == lskMap;
        }));
    }
};

TEST_F(MenuLobbyTest, TheHostPopupEntersTheLobbyAndShowsTheOwnRow) {
    TVynMainMenuInterface& m = Menu();
    ClickOn(m.ButtonHost);
    Type(m.EditServerPort, std::to_string(menufix::FreePort()));
    ClickOn(m.ButtonHostLocal);
    ASSERT_EQ(Visible(), m.PanelLobby);
    EXPECT_EQ(m.ButtonLobbyStart->Caption, MenuText(1815));
    EXPECT_FALSE(m.ButtonLobbyStart->Enabled);
    // The page is shown at the click, but the own row appears only when the server has answered,
    // so the checks on rows have to wait.
    ASSERT_TRUE(PumpUntil([&] { return Net().NetPlayers.Count() == 1 && Row(0).Name->Visible; }));
    EXPECT_TRUE(Net().IsHost());
    EXPECT_EQ(Row(0).Name->Caption, "Ann");
    EXPECT_EQ(Row(0).Ready->TexID, 33);
    EXPECT_FALSE(Row(0).SlotType->Visible);
    EXPECT_TRUE(Row(1).SlotType->Enabled) << "the first empty row";
    for (int32_t i = 2; i < 8; i++) EXPECT_FALSE(Row(i).SlotType->Enabled) << i;
    EXPECT_TRUE(m.DropLobbyMaps->Visible);
    EXPECT_FALSE(m.LabelLobbyMapName->Visible);
    // With no map chosen there are no locations to offer, and the list holds just its one general
    // item.
    EXPECT_EQ(Items(Row(0).StartLocation), (std::vector<std::string>{MenuText(1797)}));

    // The chat edit has the keyboard focus: a line goes out without a click on it.
    Say("hello");
    EXPECT_EQ(m.EditLobbyChat->Text, "");
    ASSERT_TRUE(PumpUntil([&] { return m.MemoLobbyChat->Text.find("Ann: hello") != std::string::npos; }));
}

TEST_F(MenuLobbyTest, AHostWhoseServerCannotStartIsBackOnTheList) {
    TVynMainMenuInterface& m = Menu();
    // A port another socket listens on.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and the system picks a free one at bind. getsockname reads back
    // which one it was, and ntohs turns it from network order into the number that is typed into
    // the edit.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    socklen_t n = sizeof(a);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
    ASSERT_EQ(listen(s, 1), 0);
    ASSERT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&a), &n), 0);
    ClickOn(m.ButtonHost);
    Type(m.EditServerPort, std::to_string(ntohs(a.sin_port)));
    ClickOn(m.ButtonHostLocal);
    // The port stays occupied until the click has tried to host on it. The checks below run
    // without pumping, so the failure has to be reported within the click itself.
    close(s);
    EXPECT_EQ(Visible(), m.PanelServerList);
    EXPECT_FALSE(m.LabelServerStatus->Caption.empty());
    EXPECT_EQ(m.LabelServerStatus->FontColor, 0xFF07FFFFu);
    EXPECT_EQ(Sounds.Errors, 1);
    EXPECT_EQ(Net().NetGameState, lgs_None);
    EXPECT_TRUE(m.ButtonHost->Enabled);
}

// The host's own join into its room can fail too (here it is never answered): the page goes
// back to the server list with the reason, as a failed join does.
TEST_F(MenuLobbyTest, AHostWhoseOwnJoinFailsIsBackOnTheList) {
    TVynMainMenuInterface& m = Menu();
    ClickOn(m.ButtonHost);
    Type(m.EditServerPort, std::to_string(menufix::FreePort()));
    ClickOn(m.ButtonHostLocal);
    ASSERT_EQ(Visible(), m.PanelLobby);
    // No round is pumped after hosting, which leaves the join unanswered. The fixture's clock then
    // jumps past the time allowed for it, and a single UpdateState is enough to notice, without
    // any real waiting.
    Clock.Advance(8001);
    Net().UpdateState(1);
    EXPECT_EQ(Visible(), m.PanelServerList);
    EXPECT_NE(m.LabelServerStatus->Caption.find("Query timed out"), std::string::npos) << m.LabelServerStatus->Caption;
    EXPECT_EQ(m.LabelServerStatus->FontColor, 0xFF07FFFFu);
    EXPECT_EQ(Sounds.Errors, 1);
    EXPECT_EQ(Net().NetGameState, lgs_None);
    // The server had started successfully here, unlike in the case of the occupied port, so going
    // back to the list must also shut it down.
    EXPECT_FALSE(Net().LocalServer().Server().Listening());
    EXPECT_TRUE(m.ButtonHost->Enabled);
}

TEST_F(MenuLobbyTest, OnlyTheFirstEmptyRowOffersTheSlotTypeList) {
    ASSERT_NO_FATAL_FAILURE(HostOnAnyPort());
    TPeer& bob = Join("Bob");
    ASSERT_TRUE(PumpUntil([&] { return Row(1).Name->Caption == "Bob"; }));
    // A list counts as offered only if it is both visible and enabled: the rows of human players
    // hide it, and the later empty rows show it disabled.
    auto offered = [&] {
        std::vector<bool> r;
        for (int32_t i = 0; i < 8; i++) r.push_back(Row(i).SlotType->Visible && Row(i).SlotType->Enabled);
        return r;
    };
    // Rows 0 and 1 are Ann and Bob, so row 2 is the first empty one. In the picks below, item 0
    // opens a slot, 1 closes it and 2 puts a computer there.
    EXPECT_EQ(offered(), (std::vector<bool>{false, false, true, false, false, false, false, false}));

    Pick(Row(2).SlotType, 2); // computer: a slot at the end
    ASSERT_EQ(Net().NetPlayers.Count(), 3);
    EXPECT_TRUE(Net().NetPlayers.GetPlayer(3).IsComputer());
    EXPECT_EQ(Row(2).SlotType->GetItemIndex(), 2);
    EXPECT_EQ(Row(2).Flag->TexID, 62) << "a computer has no language";
    EXPECT_EQ(Row(2).Ready->TexID, 33);
    // The computer's row keeps its list so that the host can change it again, and the first empty
    // row is now row 3.
    EXPECT_EQ(offered(), (std::vector<bool>{false, false, true, true, false, false, false, false}));
    Pick(Row(3).SlotType, 1); // closed
    ASSERT_EQ(Net().NetPlayers.Count(), 4);
    EXPECT_EQ(Row(3).SlotType->GetItemIndex(), 1);
    ASSERT_TRUE(PumpUntil([&] { return bob->NetPlayers.Count() == 4; }));

    // Open on the computer row removes it; the closed slot moves up.
    Pick(Row(2).SlotType, 0);
    // Four slots become three: the closed one moves from row 3 to row 2, where its list now shows
    // item 1, and row 3 is the first empty row again.
    ASSERT_EQ(Net().NetPlayers.Count(), 3);
    EXPECT_TRUE(Net().NetPlayers.GetPlayer(3).IsClosed());
    EXPECT_EQ(Row(2).SlotType->GetItemIndex(), 1);
    EXPECT_EQ(offered(), (std::vector<bool>{false, false, true, true, false, false, false, false}));
    EXPECT_TRUE(PumpUntil([&] { return bob->NetPlayers.Count() == 3; }));
}

TEST_F(MenuLobbyTest, TheChoiceGivesTheLocationItemsAndThePreviewColours) {
    ASSERT_NO_FATAL_FAILURE(HostOnAnyPort());
    TVynMainMenuInterface& m = Menu();
    TPeer& bob = Join("Bob");
    ASSERT_NO_FATAL_FAILURE(ChooseHighlands());
    const TVynGameInfo* info = Net().GetGameInfo();
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->PlayerCount, 4);
    // One general item comes before the four location names, so the item index equals the number
    // of the location and 0 means none is chosen.
    std::vector<std::string> expected{MenuText(1797)};
    for (size_t i = 0; i < 4; i++) expected.push_back(info->LocationName[i]);
    for (int32_t i = 0; i < 8; i++) EXPECT_EQ(Items(Row(i).StartLocation), expected) << i;
    EXPECT_TRUE(m.MinimapLobby->Visible);
    EXPECT_EQ(m.LabelLobbyMapName->Caption, "Highlands");

    // No slot placed yet: every location is drawn as empty.
    for (int32_t j = 0; j < 8; j++) EXPECT_EQ(m.Minimap->PlayerColors[j], 0x7F000000u) << j;
    Pick(Row(0).Color, 3);
    Pick(Row(0).StartLocation, 2);
    ASSERT_EQ(Net().NetPlayers.GetPlayer(1).StartLocation, 2);
    // The colour is sent before the location on the same connection, so once the location has
    // reached the host the colour has as well, and waiting for the location is enough. The second
    // argument is Bob's player number.
    bob->SelectFlagColor(9, 2);
    bob->SelectStartingLoc(4, 2);
    ASSERT_TRUE(PumpUntil([&] { return Net().NetPlayers.GetPlayer(2).StartLocation == 4; }));
    // Both numbers count from 1 and the arrays from 0. Ann, with colour 3 at location 2, gives
    // LobbyFlagColors[2] at index 1; Bob, with colour 9 at location 4, gives LobbyFlagColors[8] at
    // index 3.
    const uint32_t colours[8] = {0x7F000000u, LobbyFlagColors[2], 0x7F000000u, LobbyFlagColors[8],
                                 0x7F000000u, 0x7F000000u, 0x7F000000u, 0x7F000000u};
    for (int32_t j = 0; j < 8; j++) EXPECT_EQ(m.Minimap->PlayerColors[j], colours[j]) << j;
    EXPECT_EQ(Row(1).StartLocation->GetItemIndex(), 4);
    EXPECT_EQ(Row(1).Name->FontColor, LightenColor(LobbyFlagColors[8]));

    // A save: its locations by name, after the item for none.
    WriteTrioSave("Trio");
    ClickRadio(m.RadioLobbyMapKind, 3);
    EXPECT_EQ(Net().SelectKind, lskNone) << "a kind change withdraws the choice";
    EXPECT_EQ(m.DropLobbyMaps->DefaultCaption, MenuText(1807));
    ASSERT_NO_FATAL_FAILURE(ChooseInList("Trio"));
    ASSERT_EQ(Net().SelectKind, lskSave);
    // The first item has a different text from the one offered for a map. The three names follow
    // in the order in which the save stores its places.
    const std::vector<std::string> save{MenuText(1796), "Ann", "AI Player 1", "Bob"};
    EXPECT_EQ(Items(Row(0).StartLocation), save);
    EXPECT_FALSE(m.MinimapLobby->Visible);
    EXPECT_FALSE(m.TrackPeacetime->Enabled) << "a save keeps its own peacetime";
    EXPECT_EQ(m.TrackPeacetime->Position, 30);
    EXPECT_EQ(Row(0).StartLocation->GetItemIndex(), 1) << "Ann's place in the save";
    ASSERT_TRUE(PumpUntil([&] { return bob->SelectKind == lskSave; }));
}

TEST_F(MenuLobbyTest, ThePermissionsTheHostSees) {
    ASSERT_NO_FATAL_FAILURE(HostOnAnyPort());
    TVynMainMenuInterface& m = Menu();
    Join("Bob");
    ASSERT_NO_FATAL_FAILURE(ChooseHighlands());
    Pick(Row(2).SlotType, 2);
    Pick(Row(3).SlotType, 1);
    WriteTrioSave("Trio");
    // Rows: own, Bob, a computer, a closed slot (the save closes the slots it has no place for).
    const TRights all{true, true, true}, none{false, false, false}, place{true, false, false},
        placeTeam{true, true, false};
    struct TCase {
        bool Save, Setup;
        TRights Own, Joiner, Computer, Closed;
    };
    // The map cases must come before the save cases, because the loop switches from the map to the
    // save but not back.
    const TCase cases[] = {
        {false, false, all, none, all, none},
        {false, true, all, placeTeam, all, none},
        {true, false, place, none, place, none},
        {true, true, place, place, place, none},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Save ? "save" : "map") + (c.Setup ? ", host setup" : ""));
        if (c.Save && Net().SelectKind != lskSave) {
            ClickRadio(m.RadioLobbyMapKind, 3);
            ASSERT_NO_FATAL_FAILURE(ChooseInList("Trio"));
            // The save has three places, and closing the slots without one fills the list up to
            // eight. Waiting is not needed, as the host changes its own list within the click.
            ASSERT_EQ(Net().NetPlayers.Count(), 8);
        }
        // A click toggles the box, so it is made only when the state differs from the one wanted.
        if (m.CheckHostSetup->Checked != c.Setup) ClickOn(m.CheckHostSetup);
        ASSERT_EQ(Net().NetPlayers.HostDoesSetup, c.Setup);
        EXPECT_EQ(Shown(0), c.Own);
        EXPECT_EQ(Shown(1), c.Joiner);
        EXPECT_EQ(Shown(2), c.Computer);
        EXPECT_EQ(Shown(3), c.Closed);
    }
}

TEST_F(MenuLobbyTest, ARefusedLocationOrColourSpringsBack) {
    ASSERT_NO_FATAL_FAILURE(HostOnAnyPort());
    TPeer& bob = Join("Bob");
    ASSERT_NO_FATAL_FAILURE(ChooseHighlands());
    // Bob takes colour 5 and location 3 first, and the wait makes sure the host knows both before
    // Ann tries for them.
    bob->SelectFlagColor(5, 2);
    bob->SelectStartingLoc(3, 2);
    ASSERT_TRUE(PumpUntil([&] {
        return Net().NetPlayers.GetPlayer(2).StartLocation == 3 && Net().NetPlayers.GetPlayer(2).FlagColorID == 5;
    }));
    Pick(Row(0).Color, 2);
    Pick(Row(0).StartLocation, 1);
    // Taken by Bob: refused, and the lists show the own values again at once.
    Pick(Row(0).Color, 5);
    EXPECT_EQ(Row(0).Color->GetItemIndex(), 2);
    Pick(Row(0).StartLocation, 3);
    EXPECT_EQ(Row(0).StartLocation->GetItemIndex(), 1);
    EXPECT_EQ(Net().NetPlayers.GetPlayer(1).StartLocation, 1);
    EXPECT_EQ(Net().NetPlayers.GetPlayer(1).FlagColorID, 2);
}

TEST_F(MenuLobbyTest, PeacetimeMovesInStepsOfFive) {
    ASSERT_NO_FATAL_FAILURE(HostOnAnyPort());
    TVynMainMenuInterface& m = Menu();
    TPeer& bob = Join("Bob");
    EXPECT_FALSE(m.TrackPeacetime->Enabled) << "no map chosen";
    ASSERT_NO_FATAL_FAILURE(ChooseHighlands());
    ASSERT_TRUE(m.TrackPeacetime->Enabled);
    EXPECT_EQ(m.TrackPeacetime->MaxValue, 120);
    // Both ends and three points between them. The inner fractions need not fall on a step: 0.13
    // of 120 is 15.6, for instance, and the bar still has to settle on a multiple of 5. The
    // options must follow the bar at once.
    for (double f : {0.0, 0.13, 0.5, 0.77, 1.0}) {
        ClickTrack(m.TrackPeacetime, f);
        const uint16_t p = m.TrackPeacetime->Position;
        EXPECT_EQ(p % 5, 0) << f;
        EXPECT_LE(p, 120) << f;
        EXPECT_EQ(Net().NetGameOptions.Peacetime, p) << f;
    }
    EXPECT_EQ(m.TrackPeacetime->Position, 120);
    ClickTrack(m.TrackPeacetime, 0.0);
    EXPECT_EQ(m.TrackPeacetime->Position, 0);
    ClickTrack(m.TrackPeacetime, 0.5);
    // The exact value depends on the geometry of the bar, so it is read back and then compared
    // with what reaches Bob.
    const uint16_t middle = m.TrackPeacetime->Position;
    EXPECT_GT(middle, 0);
    EXPECT_TRUE(PumpUntil([&] { return bob->NetGameOptions.Peacetime == middle; }));
}

TEST_F(MenuLobbyTest, ChatLinesAndConsoleCommandsFromTheEdit) {
    ASSERT_NO_FATAL_FAILURE(HostOnAnyPort());
    TVynMainMenuInterface& m = Menu();
    TPeer& bob = Join("Bob");
    // Two slashes escape the command sign: one is dropped and "/x" goes out as chat. A lone slash
    // is no command either and is sent as it stands.
    Say("//x");
    EXPECT_EQ(m.EditLobbyChat->Text, "");
    Say("/");
    Say("   ");
    ASSERT_TRUE(PumpUntil([&] { return bob.Heard("Ann: /x") && bob.Heard("Ann: /"); }));
    EXPECT_EQ(std::count_if(bob.Texts.begin(), bob.Texts.end(), [](const std::string& T) { return T.rfind("Ann: ", 0) == 0; }), 2)
        << "a blank line is not sent";
    // The number is the player's place in the list, counted from 1, so 2 is Bob.
    Say("/kick 2");
    ASSERT_TRUE(PumpUntil([&] { return !bob.Lost.empty() && Net().NetPlayers.Count() == 1; }));
    EXPECT_EQ(bob.Lost.front(), "You were kicked by the host");
    const std::string chat = m.MemoLobbyChat->Text;
    EXPECT_NE(chat.find("Ann: /x"), std::string::npos) << chat;
    // The command itself is echoed in the host's chat, wrapped in the markup for a colour.
    EXPECT_NE(chat.find("[$808080]/kick 2[]"), std::string::npos) << chat;
}

// A clipboard for pasting, over the fixture's sound counter.
struct TClipboardHost : menufix::TSoundHost {
    std::string Clip;
    std::string GetClipboardText() override { return Clip; }
};

// A line pasted into the chat that no packet holds goes out cut to what one does.
TEST_F(MenuLobbyTest, APastedLinePastTheSizeOfAPacketIsCutToFit) {
    ASSERT_NO_FATAL_FAILURE(HostOnAnyPort());
    TPeer& bob = Join("Bob");
    TClipboardHost clip;
    // The letters run through the alphabet in turn, so a piece missing from the start or the
    // middle would show up in the comparison, not just a wrong length.
    for (int32_t i = 0; i < 12000; i++) clip.Clip += char('a' + i % 26);
    SetUIHost(&clip);
    ClickOn(Menu().EditLobbyChat);
    App->KeyDown('V', TShiftState{ssCtrl}.Bits());
    EXPECT_EQ(Menu().EditLobbyChat->Text.size(), 12000u);
    EXPECT_NO_THROW(App->KeyDown(13, 0));
    // clip is a local object, so the fixture's host has to be put back before the test ends and
    // the pointer to clip becomes invalid.
    SetUIHost(&Sounds);
    // The text after the mark of a named line fills the rest of the packet.
    const std::string shown = "Ann: " + clip.Clip.substr(0, 10236);
    EXPECT_TRUE(PumpUntil([&] { return bob.Heard(shown); }));
    EXPECT_TRUE(Net().IsConnected());
}

// Each arriving line is laid out on its own, and the rows come out as a layout of the whole
// history would give them.
TEST_F(MenuLobbyTest, ChatLinesAreLaidOutAsTheWholeHistoryWouldBe) {
    TVynMainMenuInterface& m = Menu();
    std::string longLine = "[$FF8080]Bob[]: ";
    while (longLine.size() < 1000) longLine += "wordy chat ";
    // Each line tests one thing that could make the two layouts differ: a long line that has to
    // wrap with colour markup at its start, a break inside a line, 300 characters with no space to
    // wrap at, empty lines, breaks at the end of a line, and markup around a single word.
    const std::string lines[] = {"Ann: hi", longLine,   "Cid: two|rows", std::string(300, 'x'), "", "ends|",
                                 "after\r\n",  "[$66FF66]green[] end", ""};
    for (const std::string& l : lines) m.TextMessageReceived(l);
    // A copy, because SetText below builds Lines anew from the whole text.
    const std::vector<std::string> added = m.MemoLobbyChat->Lines;
    EXPECT_GT(added.size(), 10u);
    m.MemoLobbyChat->SetText(m.MemoLobbyChat->Text);
    EXPECT_EQ(added, m.MemoLobbyChat->Lines);
    // One separator stands between two messages: "Ann: hi" has 7 characters, so the second message
    // starts at index 8.
    EXPECT_EQ(m.MemoLobbyChat->Text.find(lines[1]), lines[0].size() + 1);
}

TEST_F(MenuLobbyTest, TheHostStartsOnceEverybodyIsReadyAndTheGameTakesTheChat) {
    ASSERT_NO_FATAL_FAILURE(HostOnAnyPort());
    TVynMainMenuInterface& m = Menu();
    TPeer& bob = Join("Bob");
    EXPECT_FALSE(m.ButtonLobbyStart->Enabled);
    ASSERT_NO_FATAL_FAILURE(ChooseHighlands());
    EXPECT_FALSE(m.ButtonLobbyStart->Enabled) << "Bob is not ready";
    ASSERT_TRUE(bob->ReadyToStart());
    ASSERT_TRUE(PumpUntil([&] { return m.ButtonLobbyStart->Enabled; }));
    EXPECT_TRUE(Net().CanStart());

    Say("see you there");
    ASSERT_TRUE(PumpUntil([&] { return m.MemoLobbyChat->Text.find("see you there") != std::string::npos; }));
    // Typed without Enter, so it stays in the edit as an unsent line, which the game has to take
    // over when it starts.
    for (char c : std::string("half")) App->KeyPress(c);
    // Forgets the calls recorded so far, so that those found below come from the start of the
    // game.
    NetServices.Clear();
    ClickOn(m.ButtonLobbyStart);
    ASSERT_NE(gGame, nullptr);
    EXPECT_EQ(gGame->Mode, sm_Multiplayer);
    EXPECT_TRUE(NetServices.Has("chat text half"));
    const std::string chat = m.MemoLobbyChat->Text;
    EXPECT_NE(chat.find("Ann: see you there"), std::string::npos) << chat;
    EXPECT_TRUE(NetServices.Has("chat messages " + chat));
    EXPECT_TRUE(PumpUntil([&] { return !bob.Started.empty(); }));
    EXPECT_EQ(bob.Started, (std::vector<std::string>{"Highlands"}));
}

// The page as a joiner of a room that another program hosts.
class MenuLobbyJoinerTest : public MenuLobbyTest {
protected:
    // Points to a peer owned by Peers and is valid until TearDown clears that vector.
    TPeer* Hal = nullptr;

    void SetUp() override {
        MenuLobbyTest::SetUp();
        Peers.push_back(std::make_unique<TPeer>());
        // Hal is in his room before the page joins, so he is player 1 and the host, and the page's
        // own player is number 2 in row 1. OwnReady and the checks on rows in these tests rely on
        // that order.
        Hal = Peers.back().get();
        (*Hal)->Host("Hal", "Hal's room", "0", false);
        ASSERT_TRUE(PumpUntil([&] { return (*Hal)->NetGameState == lgs_Lobby; }));
        TVynMainMenuInterface& m = Menu();
        Type(m.EditNickname, "Bob");
        ClickOn(m.ButtonJoinByAddress);
        Type(m.EditJoinAddress, "127.0.0.1");
        // Hal hosted on port 0, so the port to join is read from his networking object once he is
        // in the lobby.
        Type(m.EditJoinPort, (*Hal)->ServerPort);
        Type(m.EditJoinRoom, "0");
        ClickOn(m.ButtonJoinConnect);
        ASSERT_TRUE(PumpUntil([&] { return m.PanelLobby->Visible && Row(1).Name->Caption == "Bob"; }));
    }
    TVynNetworkingTCP& HalNet() { return *Hal->Net; }
    bool OwnReady() { return Net().NetPlayers.GetPlayer(2).ReadyToStart; }
};

TEST_F(MenuLobbyJoinerTest, ThePermissionsAJoinerSeesAndTheReadyCaption) {
    TVynMainMenuInterface& m = Menu();
    EXPECT_FALSE(m.RadioLobbyMapKind->Enabled);
    EXPECT_FALSE(m.DropLobbyMaps->Visible);
    EXPECT_TRUE(m.LabelLobbyMapName->Visible);
    EXPECT_FALSE(m.CheckHostSetup->Enabled);
    EXPECT_FALSE(m.LabelLobbySetup->Visible);
    EXPECT_EQ(m.ButtonLobbyStart->Caption, MenuText(1814));

    // Without a valid map the ready click is refused in the chat.
    ClickOn(m.ButtonLobbyStart);
    EXPECT_EQ(m.ButtonLobbyStart->Caption, MenuText(1814));
    EXPECT_NE(m.MemoLobbyChat->Text.find(MenuText(1840)), std::string::npos);

    HalNet().NetPlayers.AddAIPlayer(-1);
    HalNet().SelectMap("Highlands");
    WriteTrioSave("Trio");
    ASSERT_TRUE(PumpUntil([&] { return Net().SelectKind == lskMap && Net().NetPlayers.Count() == 3; }));
    EXPECT_EQ(m.LabelLobbyMapName->Caption, "Highlands");
    EXPECT_EQ(m.RadioLobbyMapKind->ItemIndex, 0);

    const TRights all{true, true, true}, none{false, false, false}, colour{false, false, true},
        place{true, false, false};
    struct TCase {
        bool Save, Setup, Ready;
        TRights Own;
    };
    // The order of the cases matters, as each continues from the state of the one before. Host
    // setup is switched on while Bob is ready, then he withdraws, and the save comes last because
    // nothing goes back to the map. With host setup on a map a joiner keeps just the colour, and
    // with a save nothing.
    const TCase cases[] = {
        {false, false, false, all},  {false, false, true, none}, {false, true, true, none},
        {false, true, false, colour}, {true, false, false, place}, {true, true, false, none},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Save ? "save" : "map") + (c.Setup ? ", host setup" : "") +
                     (c.Ready ? ", ready" : ""));
        if (c.Save && Net().SelectKind != lskSave) {
            HalNet().SelectSave("Trio");
            ASSERT_TRUE(PumpUntil([&] { return Net().SelectKind == lskSave && Net().NetPlayers.Count() == 8; }));
            EXPECT_EQ(m.RadioLobbyMapKind->ItemIndex, 3);
        }
        if (HalNet().NetPlayers.HostDoesSetup != c.Setup) {
            // The flag is set directly in the host's list, so the list has to be sent by hand
            // before the page can learn of it.
            HalNet().NetPlayers.HostDoesSetup = c.Setup;
            HalNet().SendPlayersList(ADDR_ROOM_OTHERS);
            ASSERT_TRUE(PumpUntil([&] { return m.CheckHostSetup->Checked == c.Setup; }));
        }
        // The button toggles, so it is clicked only when the state has to change.
        if (OwnReady() != c.Ready) {
            // The caption turns at the click; the host's list confirms it.
            ClickOn(m.ButtonLobbyStart);
            EXPECT_EQ(m.ButtonLobbyStart->Caption, MenuText(c.Ready ? 1837 : 1814));
            ASSERT_TRUE(PumpUntil([&] { return OwnReady() == c.Ready; }));
            EXPECT_EQ(m.ButtonLobbyStart->Caption, MenuText(c.Ready ? 1837 : 1814));
        }
        EXPECT_EQ(Shown(1), c.Own);
        EXPECT_EQ(Shown(0), none) << "the host's row";
        EXPECT_EQ(Shown(2), none) << "a computer row";
        // Slot types belong to the host, so a joiner can change none of them, not even in the
        // first empty row.
        for (int32_t i = 0; i < 8; i++) EXPECT_FALSE(Row(i).SlotType->Enabled) << i;
    }
}

TEST_F(MenuLobbyJoinerTest, AJoinersPeacetimeBarFollowsTheHostAndCannotBeMoved) {
    TVynMainMenuInterface& m = Menu();
    HalNet().SelectMap("Highlands");
    HalNet().NetGameOptions.Peacetime = 35;
    HalNet().SendGameOptions();
    ASSERT_TRUE(PumpUntil([&] { return m.TrackPeacetime->Position == 35 && Net().SelectKind == lskMap; }));
    EXPECT_FALSE(m.TrackPeacetime->Enabled);
    // The bar is disabled, so the click must leave both the position and the options at the host's
    // 35.
    ClickTrack(m.TrackPeacetime, 0.9);
    EXPECT_EQ(m.TrackPeacetime->Position, 35);
    EXPECT_EQ(Net().NetGameOptions.Peacetime, 35);
}

TEST_F(MenuLobbyJoinerTest, BackAndADisconnectEndOnTheServerList) {
    TVynMainMenuInterface& m = Menu();
    ClickOn(m.ButtonLobbyBack);
    EXPECT_EQ(Visible(), m.PanelServerList);
    EXPECT_EQ(m.LabelServerStatus->Caption, MenuText(1752));
    EXPECT_EQ(m.LabelServerStatus->FontColor, 0xFF07FFFFu);
    EXPECT_EQ(Net().NetGameState, lgs_None);
    // The page is back on the list at once, but Hal learns of it over the network, so his side has
    // to be waited for.
    ASSERT_TRUE(PumpUntil([&] { return HalNet().NetPlayers.Count() == 1; }));
    EXPECT_TRUE(Hal->Heard("Bob has quit"));

    // In again, then kicked: the reason as the status, with the error sound.
    ClickOn(m.ButtonJoinByAddress);
    // Nothing is typed this time: the pop-up still holds the address, port and room from the first
    // join.
    ClickOn(m.ButtonJoinConnect);
    ASSERT_TRUE(PumpUntil([&] { return m.PanelLobby->Visible && HalNet().NetPlayers.Count() == 2; }));
    EXPECT_TRUE(m.MemoLobbyChat->Text.find("Bob has quit") == std::string::npos) << "a new lobby, a new chat";
    // Taken here so that only the kick is counted, whatever sounds came earlier.
    const int errors = Sounds.Errors;
    HalNet().KickPlayer(2);
    ASSERT_TRUE(PumpUntil([&] { return m.PanelServerList->Visible; }));
    EXPECT_EQ(m.LabelServerStatus->Caption, "You were kicked by the host");
    EXPECT_EQ(Sounds.Errors, errors + 1);
    EXPECT_EQ(Net().NetGameState, lgs_None);
    EXPECT_TRUE(m.ButtonHost->Enabled);
}

// A joiner whose host leaves becomes the host on the same page, keeping the chat and the choice.
TEST_F(MenuLobbyTest, AJoinerWhoIsGivenHostingRightsTurnsIntoTheHost) {
    TVynMainMenuInterface& m = Menu();
    // The room lives on a server that belongs to neither player, so it survives when its host
    // leaves. A room on the host's local server could not show the change of rights.
    TVynDedicatedServer server{1, 20, 1000, 180, "", "", ""};
    server.Start("Shared", "0", false);
    const std::string port = std::to_string(server.Server().Port());
    Peers.push_back(std::make_unique<TPeer>());
    TPeer& hal = *Peers.back();
    hal->Join("127.0.0.1", port, "Hal", 0, false);
    // Here the server is a separate object, and Pump does not update it. Each round has to run it
    // too, or no message would be passed on.
    auto pump = [&](const std::function<bool()>& Done) {
        for (int i = 0; i < 6000 && !Done(); i++) {
            server.UpdateState();
            Pump();
        }
        return Done();
    };
    ASSERT_TRUE(pump([&] { return hal->NetGameState == lgs_Lobby; }));
    ClickOn(m.ButtonJoinByAddress);
    Type(m.EditJoinAddress, "127.0.0.1");
    Type(m.EditJoinPort, port);
    Type(m.EditJoinRoom, "0");
    ClickOn(m.ButtonJoinConnect);
    // Hal entered the empty room first and is its host, so the page comes in as an ordinary
    // joiner.
    ASSERT_TRUE(pump([&] { return m.PanelLobby->Visible && hal->NetPlayers.Count() == 2; }));
    hal->SelectMap("Highlands");
    Say("still here");
    ASSERT_TRUE(pump([&] {
        return Net().SelectKind == lskMap && m.MemoLobbyChat->Text.find("Ann: still here") != std::string::npos;
    }));
    EXPECT_FALSE(m.DropLobbyMaps->Visible);

    hal->AnnounceDisconnect();
    hal->Disconnect();
    ASSERT_TRUE(pump([&] { return Net().IsHost() && Net().NetPlayers.Count() == 1; }));
    EXPECT_EQ(Visible(), m.PanelLobby);
    EXPECT_NE(m.MemoLobbyChat->Text.find("Ann: still here"), std::string::npos) << "the chat stays";
    EXPECT_TRUE(m.DropLobbyMaps->Visible);
    EXPECT_TRUE(m.RadioLobbyMapKind->Enabled);
    EXPECT_TRUE(m.CheckHostSetup->Enabled);
    EXPECT_EQ(m.ButtonLobbyStart->Caption, MenuText(1815));
    EXPECT_EQ(Net().SelectKind, lskMap) << "the choice stays";
    EXPECT_EQ(m.LabelLobbyMapName->Caption, "Highlands");
    // The current map is selected in the list once the scan brings it.
    ASSERT_TRUE(pump([&] {
        // As a joiner the page showed no map list. The rows come from the scan through this queue,
        // and until the row of the map is there the selection can be -1, which is why r is checked
        // before it is used.
        gMainLoopQueue.Drain();
        const int32_t r = m.DropLobbyMaps->GetItemIndex();
        return r >= 0 && m.DropLobbyMaps->GetItem(r).Cells[0].Caption == "Highlands";
    }));
    EXPECT_TRUE(m.TrackPeacetime->Enabled);
    EXPECT_TRUE(pump([&] { return m.ButtonLobbyStart->Enabled; })) << "alone and ready";
    server.Stop();
}

TEST_F(MenuLobbyTest, TheMapKindsListTheirMapsAndTheListSorts) {
    // The maps and the save are written before the lobby opens, so that its scans find them.
    WriteMPMap("Basin", false, false);
    WriteMPMap("Skirmish", true, false);
    WriteMPMap("Allies", true, true);
    WriteTrioSave("Trio");
    ASSERT_NO_FATAL_FAILURE(HostOnAnyPort());
    TVynMainMenuInterface& m = Menu();
    auto listed = [&] {
        std::vector<std::string> r;
        for (int32_t i = 0; i < m.DropLobbyMaps->Count(); i++) r.push_back(m.DropLobbyMaps->GetItem(i).Cells[0].Caption);
        return r;
    };
    auto scanned = [&] {
        // Draining belongs to the condition, as the scans hand over their results through the
        // queue. Both collections must be finished, since the kinds draw on maps and saves alike.
        return PumpUntil([&] {
            gMainLoopQueue.Drain();
            return m.MapsMP->ScanFinished && m.SavesMP->ScanFinished;
        });
    };
    // Starts with a kind other than the initial one, so that each click is a real change, and ends
    // on kind 0, whose two maps the sorting below needs.
    const struct {
        int32_t Kind;
        std::vector<std::string> Names;
        std::string Heading0, Heading2;
    } cases[] = {
        {1, {"Skirmish"}, MenuText(1693), MenuText(1694)}, // fighting maps, not the co-operative one
        {2, {"Allies"}, MenuText(1693), MenuText(1694)},   // co-operative maps of either mode
        {3, {"Trio"}, MenuText(1720), MenuText(2739)},
        {0, {"Basin", "Highlands"}, MenuText(1693), MenuText(1694)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        ClickRadio(m.RadioLobbyMapKind, c.Kind);
        ASSERT_EQ(m.RadioLobbyMapKind->ItemIndex, c.Kind);
        ASSERT_TRUE(scanned());
        EXPECT_EQ(listed(), c.Names);
        // A change of kind withdraws the choice, so no row of the new list may be selected.
        EXPECT_EQ(m.DropLobbyMaps->GetItemIndex(), -1);
        EXPECT_EQ(m.DropLobbyMaps->List->Header->Captions[0], c.Heading0);
        EXPECT_EQ(m.DropLobbyMaps->List->Header->Captions[2], c.Heading2);
    }

    // Sorting by title keeps the chosen map selected.
    ASSERT_NO_FATAL_FAILURE(ChooseInList("Basin"));
    EXPECT_NE(m.MemoLobbyDesc->Text.find("About Basin"), std::string::npos);
    ClickOn(m.DropLobbyMaps);
    // The heading is part of the opened list. Both clicks below go to it without opening the list
    // again, so sorting must leave the list open.
    const TVynListHeader* h = m.DropLobbyMaps->List->Header;
    Click(h->AbsLeft() + 20, h->AbsTop() + h->Height / 2);
    ASSERT_TRUE(PumpUntil([&] {
        gMainLoopQueue.Drain();
        return listed() == std::vector<std::string>{"Basin", "Highlands"};
    }));
    Click(h->AbsLeft() + 20, h->AbsTop() + h->Height / 2);
    ASSERT_TRUE(PumpUntil([&] {
        gMainLoopQueue.Drain();
        return listed() == std::vector<std::string>{"Highlands", "Basin"};
    }));
    // In descending order Basin has moved from row 0 to row 1. The name is looked up through the
    // selected index, which shows that the selection went along.
    EXPECT_EQ(m.DropLobbyMaps->GetItem(m.DropLobbyMaps->GetItemIndex()).Cells[0].Caption, "Basin");
}

// Scans that put a map or a save before the shown ones while the rows still show the old order:
// the host's pick chooses what its row names.
TEST_F(MenuLobbyTest, ARowChoosesTheMapOrSaveItShowsWhileAScanReordersTheList) {
    WriteTrioSave("Trio");
    ASSERT_NO_FATAL_FAILURE(HostOnAnyPort());
    TVynMainMenuInterface& m = Menu();
    ASSERT_NO_FATAL_FAILURE(menufix::PumpMapScan(*m.MapsMP));
    ASSERT_EQ(m.DropLobbyMaps->Count(), 1);
    ASSERT_EQ(m.DropLobbyMaps->GetItem(0).Cells[0].Caption, "Highlands");
    WriteMPMap("Basin", false, false);
    ASSERT_NO_FATAL_FAILURE(menufix::RescanUnheard(*m.MapsMP));
    // The collection now has Basin at index 0 while row 0 still says Highlands. A pick that used
    // the row number as an index into the collection would choose Basin.
    ASSERT_EQ(m.MapsMP->GetMap(0).FileName, "Basin");
    Pick(m.DropLobbyMaps, 0);
    ASSERT_EQ(Net().SelectKind, lskMap);
    EXPECT_EQ(Net().MapInfo->FileName, "Highlands");

    ClickRadio(m.RadioLobbyMapKind, 3);
    ASSERT_TRUE(PumpUntil([&] {
        gMainLoopQueue.Drain();
        return m.SavesMP->ScanFinished && m.DropLobbyMaps->Count() == 1;
    }));
    WriteTrioSave("Alpha");
    ASSERT_NO_FATAL_FAILURE(menufix::RescanUnheard(*m.SavesMP, true));
    // The same with saves: Alpha has taken index 0 of the collection, and row 0 still shows Trio.
    ASSERT_EQ(m.SavesMP->GetSave(0)->FileName, "Alpha");
    Pick(m.DropLobbyMaps, 0);
    ASSERT_EQ(Net().SelectKind, lskSave);
    EXPECT_EQ(Net().SaveInfo->FileName, "Trio");
}

} // namespace
