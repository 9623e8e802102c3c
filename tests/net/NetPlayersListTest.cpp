/*
 * Tests the list of slots behind a network lobby: how slots are filled, found, removed and reset,
 * who may join or return, how free places are dealt before a game, and how the list travels as
 * text. Slots are numbered from 1 to Count, and removing one moves the later slots up. Many tests
 * start from the same small lobby and change single slots through GetPlayer. The stream tests
 * compare lists by their text form, which leaves out local state such as pings, so that state is
 * checked separately.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "TestSupport.h"
#include "Vyn_Errors.h"
#include "Vyn_GameContext.h"
#include "Vyn_Locales.h"
#include "Vyn_NetPlayersList.h"
#include "Vyn_NetworkTypes.h"
#include "Vyn_Random.h"
#include "Vyn_Stream.h"

namespace {

// Host Ann (handle 15), Bob (16), a computer slot and a closed slot.
TVynPlayersList Lobby() {
    // The order of these calls fixes the slot numbers the tests rely on: 1 Ann, 2 Bob, 3 the
    // computer, 4 the closed slot. A player added afterwards gets slot 5.
    TVynPlayersList l;
    l.AddPlayer("Ann", 15, "eng");
    l.AddPlayer("Bob", 16, "");
    l.AddAIPlayer();
    l.AddClosedPlayer();
    return l;
}

// Reads the used slots by their 1-based numbers, so the last index is Count itself. Spare places
// above Count are left out.
std::vector<std::string> Names(const TVynPlayersList& L) {
    std::vector<std::string> r;
    for (int32_t i = 1; i <= L.Count(); i++) r.push_back(L.GetPlayer(i).Nickname);
    return r;
}

// Returns the message of a failed assertion, or an empty string if F ends normally. Comparing with
// a non-empty text therefore also proves that the assertion was raised; an exception of another
// type passes through and fails the test.
std::string AssertText(const std::function<void()>& F) {
    try {
        F();
    } catch (const EAssertionFailed& E) {
        return E.Message();
    }
    return "";
}

} // namespace

TEST(NetPlayersList, SlotsAreAddedRenamedAndRemoved) {
    TVynPlayersList l;
    l.AddPlayer("Ann", 15, "eng");
    l.AddAIPlayer();
    l.AddAIPlayer();
    EXPECT_EQ(Names(l), (std::vector<std::string>{"Ann", "AI Player 1", "AI Player 2"}));
    const TVynPlayerInfo& ann = l.GetPlayer(1);
    // A new human slot is connected but not ready, while a computer slot below is ready at once,
    // so that it holds nobody up.
    EXPECT_TRUE(ann.IsHuman() && ann.Connected && !ann.ReadyToStart && !ann.ReadyToPlay && !ann.Dropped);
    EXPECT_EQ(ann.IndexOnServer, 15);
    EXPECT_EQ(ann.PlayerRef, -1);
    const TVynPlayerInfo& ai = l.GetPlayer(2);
    EXPECT_TRUE(ai.IsComputer() && ai.ReadyToStart && ai.ReadyToPlay && ai.Connected);
    EXPECT_EQ(ai.IndexOnServer, -1);
    EXPECT_EQ(ai.GetPlayerType(), pct_Computer);

    // Removing the first computer slot renumbers the other; later slots move up with their pings.
    l.GetPlayer(3).SetPing(77);
    // The slot with ping 77 moves from place 3 to place 2 and its label changes from "AI Player 2"
    // to "AI Player 1". The ping shows that the whole slot moved, not just the name.
    l.RemoveAIPlayer(2);
    EXPECT_EQ(Names(l), (std::vector<std::string>{"Ann", "AI Player 1"}));
    EXPECT_EQ(l.GetPlayer(2).GetInstantPing(), 77);
    EXPECT_EQ(l.GetPlayer(3).Nickname, "") << "the freed place is a fresh slot";

    // A used slot turns into another kind in place.
    l.AddClosedPlayer(2);
    EXPECT_TRUE(l.GetPlayer(2).IsClosed());
    EXPECT_EQ(l.GetPlayer(2).Nickname, "Closed");
    // A closed slot counts as a computer in GetPlayerType, so code that must tell the two apart
    // has to ask IsClosed.
    EXPECT_EQ(l.GetPlayer(2).GetPlayerType(), pct_Computer);
    // Giving an index converts that slot instead of adding one: Ann's place becomes the first
    // computer slot and Count stays 2.
    l.AddAIPlayer(1);
    EXPECT_EQ(Names(l), (std::vector<std::string>{"AI Player 1", "Closed"}));
    // Converting and removing need a used slot, here 1 or 2, whereas GetPlayer accepts 1 to 8
    // whatever Count is.
    EXPECT_THROW(l.AddAIPlayer(3), ERangeError);
    EXPECT_THROW(l.RemoveClosedPlayer(3), ERangeError);
    EXPECT_THROW(l.GetPlayer(0), ERangeError);
    EXPECT_THROW(l.GetPlayer(9), ERangeError);
    EXPECT_NO_THROW(l.GetPlayer(8)) << "spare slots above Count exist";
}

TEST(NetPlayersList, RemovingClosedSlotsGoesFromTheEnd) {
    TVynPlayersList l;
    l.AddClosedPlayer();
    l.AddPlayer("Ann", 15, "");
    l.AddClosedPlayer();
    l.AddClosedPlayer();
    l.AddAIPlayer();
    // The closed slots are at 1, 3 and 4. Removing slot 3 on a forward pass would move the closed
    // slot 4 into its place, and stepping on would skip it.
    l.RemAllClosedPlayers();
    EXPECT_EQ(Names(l), (std::vector<std::string>{"Ann", "AI Player 1"}));
}

TEST(NetPlayersList, AFullListAndUnknownHandlesAreBrokenInvariants) {
    const struct {
        std::function<void(TVynPlayersList&)> Add;
        const char* Text;
    } full[] = {
        {[](TVynPlayersList& L) { L.AddPlayer("Zed", 99, ""); }, "Can't add player"},
        {[](TVynPlayersList& L) { L.AddAIPlayer(); }, "Can't add AI player"},
        {[](TVynPlayersList& L) { L.AddClosedPlayer(); }, "Can't add closed player"},
    };
    for (const auto& c : full) {
        TVynPlayersList l;
        // Eight players with handles 15 to 22 fill the list, so the ninth slot of whichever kind
        // must fail and leave Count at 8.
        for (int32_t i = 0; i < 8; i++) l.AddPlayer("P" + std::to_string(i), 15 + i, "");
        EXPECT_EQ(AssertText([&] { c.Add(l); }), c.Text);
        EXPECT_EQ(l.Count(), 8);
    }
    TVynPlayersList l = Lobby();
    // No slot of this lobby has handle 40. Each method that works by handle raises an assertion
    // with its own text instead of quietly doing nothing.
    EXPECT_EQ(AssertText([&] { l.DisconnectPlayer(40); }), "Cannot disconnect player");
    EXPECT_EQ(AssertText([&] { l.DropPlayer(40); }), "Cannot drop player");
    EXPECT_EQ(AssertText([&] { l.RemPlayer(40); }), "Cannot remove player");
    EXPECT_EQ(l.Count(), 4);
}

TEST(NetPlayersList, ConnectionStatesByHandle) {
    TVynPlayersList l = Lobby();
    l.AddPlayer("Cid", 17, "");
    // Disconnecting clears Connected alone, while dropping also sets Dropped. The difference
    // decides later whether the player may reconnect.
    l.DisconnectPlayer(16);
    EXPECT_FALSE(l.GetPlayer(2).Connected);
    EXPECT_FALSE(l.GetPlayer(2).Dropped);
    l.DropPlayer(17);
    EXPECT_TRUE(!l.GetPlayer(5).Connected && l.GetPlayer(5).Dropped);
    // Removing by handle takes the slot out altogether, so Cid moves from slot 5 to slot 4.
    l.RemPlayer(16);
    EXPECT_EQ(Names(l), (std::vector<std::string>{"Ann", "AI Player 1", "Closed", "Cid"}));

    TVynPlayersList r = Lobby();
    // The nickname names the one human who stays connected, here the host.
    r.DisconnectAllClients("Ann");
    EXPECT_TRUE(r.GetPlayer(1).Connected);
    EXPECT_FALSE(r.GetPlayer(2).Connected);
    EXPECT_TRUE(r.GetPlayer(3).Connected && r.GetPlayer(4).Connected) << "computer and closed slots stay";
}

TEST(NetPlayersList, Lookups) {
    TVynPlayersList l = Lobby();
    l.AddPlayer("ann", 17, "");
    EXPECT_EQ(l.NicknameToLocal("Ann"), 1);
    EXPECT_EQ(l.NicknameToLocal("ann"), 5) << "capitals count";
    EXPECT_EQ(l.NicknameToLocal("ANN"), -1);
    EXPECT_EQ(l.ServerToLocal(16), 2);
    // Slots without a network client hold -1 as their handle, so searching for -1 finds slot 3
    // rather than reporting a miss. A result is thus no proof of a human slot.
    EXPECT_EQ(l.ServerToLocal(-1), 3) << "the first computer or closed slot";
    EXPECT_EQ(l.ServerToLocal(99), -1);

    l.GetPlayer(2).StartLocation = 3;
    l.GetPlayer(4).StartLocation = 3;
    // Slots 2 and 4 both hold location 3. The later one wins, and the search by game player below
    // settles its tie between slots 2 and 3 in the same way.
    EXPECT_EQ(l.FindByStartingLoc(3), 4) << "the last slot";
    EXPECT_EQ(l.FindByStartingLoc(5), -1);

    l.GetPlayer(2).PlayerRef = 0;
    l.GetPlayer(3).PlayerRef = 0;
    EXPECT_EQ(l.FindByPlayerIndex(0), 3);
    // Slots 1, 4 and 5 still hold -1 in PlayerRef. A plain comparison would return one of them, so
    // -1 has to be answered with a miss.
    EXPECT_EQ(l.FindByPlayerIndex(-1), -1) << "an unbound slot is bound to no player";
    EXPECT_EQ(l.FindByPlayerIndex(1), -1);
}

TEST(NetPlayersList, WhoMayJoin) {
    TVynPlayersList l = Lobby();
    // Each row breaks at most one rule against a lobby with names Ann and Bob and handles 15 and
    // 16. The reserved name is matched as a prefix with its capitals, so "AI Players rule" is
    // refused and "AI player" is accepted. The length limit is 16: the names of 16 and 17
    // characters stand on either side of it.
    const struct {
        std::string Nick;
        int32_t Handle;
        std::string Refusal;
    } cases[] = {
        {"Cid", 17, ""},
        {"Cid", 16, "Player with said index already joined the game"},
        {"Bob", 17, "Player with the same name already joined the game"},
        {"AI Player", 17, "Cannot have the same name as AI players"},
        {"AI Players rule", 17, "Cannot have the same name as AI players"},
        {"AI player", 17, ""},
        {"AI", 17, ""},
        {"", 17, "Invalid nickname"},
        {"   ", 17, "Invalid nickname"},
        {"Sixteen_chars_ok", 17, ""},
        {"Seventeen_chars_x", 17, "Invalid nickname"},
        {"a|b", 17, "Invalid nickname"},
        {"[$FF0000]red", 17, "Invalid nickname"},
        {std::string("tab\there"), 17, "Invalid nickname"},
    };
    for (const auto& c : cases) EXPECT_EQ(l.CheckCanJoin(c.Nick, c.Handle), c.Refusal) << c.Nick;
    for (int32_t i = 0; i < 4; i++) l.AddAIPlayer();
    // Four more computers make eight slots. Bob and 16 also clash with a name and a handle in use,
    // so this answer shows that the full room is checked first.
    EXPECT_EQ(l.CheckCanJoin("Bob", 16), "Room is full. No more players can join the game");
}

TEST(NetPlayersList, WhoMayReconnect) {
    TVynPlayersList l = Lobby();
    l.AddPlayer("Cid", 17, "");
    l.DisconnectPlayer(16);
    l.DropPlayer(17);
    // NicknameToLocal gives -1 for a name it does not find, and that result can be passed on here
    // as it is.
    EXPECT_EQ(l.CheckCanReconnect(-1), "Unknown nickname");
    EXPECT_EQ(l.CheckCanReconnect(1),
              "Your previous connection has not yet been dropped, please try again in a moment");
    EXPECT_EQ(l.CheckCanReconnect(2), "");
    // Cid is disconnected as well as dropped. Dropped has to outweigh the missing connection, or
    // he would be let in like Bob in slot 2.
    EXPECT_EQ(l.CheckCanReconnect(5), "The host decided to continue playing without you :(");
}

TEST(NetPlayersList, ReadinessCountsConnectedHumansOnly) {
    TVynPlayersList l = Lobby();
    l.AddPlayer("Cid", 17, "");
    EXPECT_FALSE(l.AllReady());
    l.GetPlayer(1).ReadyToStart = true;
    l.GetPlayer(2).ReadyToStart = true;
    // Cid was never ready, so this disconnect is what turns AllReady from false to true.
    l.DisconnectPlayer(17);
    EXPECT_TRUE(l.AllReady()) << "the computer, closed and disconnected slots do not hold it up";
    EXPECT_EQ(l.CountConnected(), 2);
    EXPECT_EQ(l.GetAICount(), 1);
    EXPECT_EQ(l.GetClosedCount(), 1);

    EXPECT_FALSE(l.AllReadyToPlay());
    l.GetPlayer(2).ReadyToPlay = true;
    // The method appends to the vector it is given, so a caller who wants a fresh list must clear
    // it first. Cid is not ready either but is left out because he is disconnected.
    std::vector<std::string> waited{"kept"};
    l.ListNotReadyToPlay(waited);
    EXPECT_EQ(waited, (std::vector<std::string>{"kept", "Ann"}));
    l.GetPlayer(1).ReadyToPlay = true;
    EXPECT_TRUE(l.AllReadyToPlay());

    l.GetPlayer(1).StartLocation = 2;
    l.GetPlayer(3).StartLocation = 1;
    // These two flags are cleared by hand to tell the next calls apart: ResetLocAndReady clears
    // the location of each slot but leaves the computer's flag as it finds it, and SetAIReady then
    // raises the flags of the computer and closed slots without touching Ann's.
    l.GetPlayer(3).ReadyToStart = false;
    l.GetPlayer(4).ReadyToPlay = false;
    l.ResetLocAndReady();
    for (int32_t i = 1; i <= l.Count(); i++) EXPECT_EQ(l.GetPlayer(i).StartLocation, 0);
    EXPECT_FALSE(l.GetPlayer(1).ReadyToStart);
    EXPECT_FALSE(l.GetPlayer(3).ReadyToStart) << "only human slots are reset";
    l.SetAIReady();
    EXPECT_TRUE(l.GetPlayer(3).ReadyToStart && l.GetPlayer(4).ReadyToPlay);
    EXPECT_FALSE(l.GetPlayer(1).ReadyToStart);
}

TEST(NetPlayersList, PingHistory) {
    TVynPlayerInfo p;
    p.SetPing(50);
    EXPECT_EQ(p.GetInstantPing(), 50);
    // With the 50 above, these 19 values make 20, which is as many as the history keeps, so 50 is
    // still the maximum. The next value pushes it out and leaves 19 as the highest.
    for (int32_t i = 1; i <= 19; i++) p.SetPing(uint16_t(i));
    EXPECT_EQ(p.GetMaxPing(), 50);
    p.SetPing(5); // the 21st value overwrites the first
    EXPECT_EQ(p.GetMaxPing(), 19);
    EXPECT_EQ(p.GetInstantPing(), 5);
    p.ResetPingRecord();
    EXPECT_EQ(p.GetMaxPing(), 0);
    EXPECT_EQ(p.GetInstantPing(), 0);
}

TEST(NetPlayersList, SumOfTheTwoHighestPeakPings) {
    const struct {
        std::vector<uint16_t> Peaks;
        // The sum stops at the top of its 16-bit type: 60000 + 60000 is 120000, which gives 65535
        // and not the wrapped 54464. With three peaks of 100, 300 and 200 the answer is 300 + 200
        // = 500.
        uint16_t Sum;
    } cases[] = {
        {{}, 0},      {{100, 200}, 300},      {{200, 100}, 300},
        {{150}, 150}, {{100, 300, 200}, 500}, {{60000, 60000}, 65535},
    };
    for (const auto& c : cases) {
        TVynPlayersList l;
        l.AddAIPlayer();
        // The computer here and the disconnected player below both carry 9000, more than the
        // expected sum in all rows but the last, so counting either would show.
        l.GetPlayer(1).SetPing(9000);
        for (size_t i = 0; i < c.Peaks.size(); i++) {
            l.AddPlayer("P" + std::to_string(i), 15 + int32_t(i), "");
            l.GetPlayer(l.Count()).SetPing(c.Peaks[i]);
        }
        l.AddPlayer("Gone", 40, "");
        l.GetPlayer(l.Count()).SetPing(9000);
        l.DisconnectPlayer(40);
        EXPECT_EQ(l.SumTwoHighestPings(), c.Sum) << c.Peaks.size() << " players";
    }
}

TEST(NetPlayersList, FlagColorsAndFreeChoices) {
    TVynPlayerInfo p;
    const struct {
        int32_t ID;
        uint32_t Color;
    } colors[] = {{0, 0xFF000000},  {1, 0xFF0707FF},  {7, 0xFF61793F},  {9, 0xFFFF0000},
                  {16, 0xFFFFFFFF}, {18, 0xFF000000}, {19, 0xFF000000}, {-3, 0xFF000000}};
    for (const auto& c : colors) {
        // IDs outside the range, such as 19 and -3, give the same opaque black as 0 instead of
        // failing.
        p.FlagColorID = c.ID;
        EXPECT_EQ(p.GetFlagColor(), c.Color) << c.ID;
    }
    TVynPlayersList l = Lobby();
    l.GetPlayer(2).FlagColorID = 5;
    l.GetPlayer(3).StartLocation = 2;
    EXPECT_FALSE(l.ColorAvailable(5));
    EXPECT_TRUE(l.ColorAvailable(6));
    // Zero means that nothing is chosen, and several slots hold it at once, so it must stay
    // available.
    EXPECT_TRUE(l.ColorAvailable(0)) << "none is never taken";
    EXPECT_FALSE(l.LocAvailable(2));
    EXPECT_TRUE(l.LocAvailable(1));
    EXPECT_TRUE(l.LocAvailable(0));
}

TEST(NetPlayersList, NamesAndLanguage) {
    TVynPlayersList l = Lobby();
    EXPECT_EQ(l.GetPlayer(1).GetDisplayName(), "Ann");
    // The shown name of a computer or closed slot comes from the game's texts, while Nickname
    // keeps the fixed English label that the text forms below use.
    EXPECT_EQ(l.GetPlayer(3).GetDisplayName(), GameContext().GetText(1795));
    EXPECT_EQ(l.GetPlayer(4).GetDisplayName(), GameContext().GetText(1898));
    EXPECT_EQ(l.GetSimpleAsText(), "Ann|Bob|AI Player 1|Closed");
    // The slot number is padded to four characters, so 1 becomes three spaces and the digit.
    EXPECT_EQ(l.GetPlayersWithIDs(), "   1: Ann|   2: Bob|   3: AI Player 1|   4: Closed");
    // The bar separates names in the text form. It is taken out of the nickname there, otherwise
    // this one slot would read as three players.
    l.GetPlayer(2).Nickname = "B|o|b";
    EXPECT_EQ(l.GetSimpleAsText(), "Ann|Bob|AI Player 1|Closed") << "the separator cannot be forged";

    TTempDir dir;
    WriteFileText(dir.Path() + "locales.txt",
                  "eng, English, 1252, 1, , \nger, Deutsch, 1252, 2, eng, Someone\n");
    TVynLocales locales(dir.Path() + "locales.txt");
    // Declared after locales, so the switch ends before the object that gLocales points to is
    // destroyed.
    TScopedSwitch<TVynLocales*> installed(gLocales, &locales);
    TVynPlayerInfo& bob = l.GetPlayer(2);
    bob.SetLanguage("ger");
    EXPECT_EQ(bob.LangCode, "ger");
    bob.SetLanguage("xx/../");
    EXPECT_EQ(bob.LangCode, "ger") << "an unknown code keeps the old one";
}

// With 4 locations and slots at 2, 2, 0 and 7: the second 2 and the 7 are dealt again, and the
// three slots without one get 1, 3 and 4 in some order. Colours are dealt likewise.
TEST(NetPlayersList, SetUpDealsFreeLocationsAndColours) {
    // Collects the different deals over 40 seeds. One seed shows a valid deal, but it takes
    // several to show that the order varies.
    std::set<std::vector<int32_t>> orders;
    for (uint32_t seed = 1; seed <= 40; seed++) {
        TScopedSwitch<uint32_t> fixed(GeneralRandom::RandSeed, seed);
        // The game's own generator gets a known value here, which must still be there after the
        // set-up; the deal draws from the other generator.
        TScopedSwitch<int32_t> game(QorSeed, 12345);
        TVynPlayersList l;
        l.AddPlayer("Ann", 15, "");
        l.AddAIPlayer();
        l.AddClosedPlayer();
        l.AddAIPlayer();
        l.AddAIPlayer();
        l.GetPlayer(1).ReadyToStart = true;
        // Slot 3 is closed and goes away with its location 5. That leaves locations 2, 2, 0, 7 and
        // colours 4, 4, 30, 0: Ann comes first and keeps 2 and 4, while repeated, missing and
        // out-of-range choices are dealt again.
        const int32_t locs[] = {2, 2, 5, 0, 7};
        const int32_t cols[] = {4, 4, 0, 30, 0};
        for (int32_t i = 0; i < 5; i++) {
            l.GetPlayer(i + 1).StartLocation = locs[i];
            l.GetPlayer(i + 1).FlagColorID = cols[i];
        }
        // An old text is put in to show that a successful set-up clears it.
        std::string error = "old";
        ASSERT_TRUE(l.ValidateSetup(4, error));
        EXPECT_EQ(error, "");
        EXPECT_EQ(QorSeed, 12345) << "the game generator is not drawn from";
        ASSERT_EQ(l.Count(), 4) << "the closed slot is gone";
        EXPECT_EQ(l.GetPlayer(1).StartLocation, 2);
        EXPECT_EQ(l.GetPlayer(1).FlagColorID, 4);
        std::vector<int32_t> dealt{l.GetPlayer(2).StartLocation, l.GetPlayer(3).StartLocation,
                                   l.GetPlayer(4).StartLocation};
        std::vector<int32_t> sorted = dealt;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int32_t>{1, 3, 4}));
        orders.insert(dealt);
        std::set<int32_t> colors;
        for (int32_t i = 1; i <= 4; i++) {
            const int32_t c = l.GetPlayer(i).FlagColorID;
            EXPECT_TRUE(c >= 1 && c <= MAX_FLAG_COLOR_ID) << c;
            colors.insert(c);
        }
        EXPECT_EQ(colors.size(), 4u) << "no two slots share a colour";
    }
    EXPECT_GT(orders.size(), 1u) << "the free locations are shuffled";
}

TEST(NetPlayersList, SetUpRefusals) {
    TVynPlayersList l = Lobby();
    l.GetPlayer(1).ReadyToStart = true;
    std::string error;
    // Eight locations are plenty, so the refusal comes from Bob, who is not ready yet.
    EXPECT_FALSE(l.ValidateSetup(8, error));
    EXPECT_EQ(error, GameContext().GetText(1842));
    l.GetPlayer(2).ReadyToStart = true;
    // Three players (the closed slot does not count) on two locations.
    EXPECT_FALSE(l.ValidateSetup(2, error));
    EXPECT_EQ(error, GameContext().GetText(1843));
    // Success removes closed slots, so the count of 4 shows that the checks run before the list is
    // touched.
    EXPECT_EQ(l.Count(), 4) << "a refused set-up changes nothing";
    EXPECT_TRUE(l.ValidateSetup(3, error));
    EXPECT_THROW(l.ValidateSetup(9, error), ERangeError);
}

namespace {

// Every field of the stream form set apart from its default.
TVynPlayersList FullLobby() {
    TVynPlayersList l = Lobby();
    l.HostDoesSetup = true;
    TVynPlayerInfo& bob = l.GetPlayer(2);
    // Set directly, because SetLanguage keeps the old code when it does not know the new one. The
    // colour, location and team below are the highest values accepted; one more of each is refused
    // in a later test.
    bob.LangCode = "ger";
    bob.FlagColorID = 18;
    bob.StartLocation = 8;
    bob.Team = 4;
    bob.ReadyToStart = true;
    bob.ReadyToPlay = true;
    bob.Connected = false;
    bob.Dropped = true;
    l.GetPlayer(3).Team = 1;
    return l;
}

} // namespace

TEST(NetPlayersList, StreamFormRoundTripsAndKeepsLocalState) {
    const TVynPlayersList sent = FullLobby();
    const std::string text = sent.GetAsText();

    TVynPlayersList got;
    got.AddPlayer("Old", 20, "");
    // Gives slot 1 local state before the copy arrives. The state belongs to the place and not to
    // the name: after reading, the slot is called Ann and still has ping 321 and game player 2.
    got.GetPlayer(1).SetPing(321);
    got.GetPlayer(1).PlayerRef = 2;
    got.SetAsText(text);
    EXPECT_EQ(got.GetAsText(), text);
    EXPECT_TRUE(got.HostDoesSetup);
    ASSERT_EQ(got.Count(), 4);
    const TVynPlayerInfo& bob = got.GetPlayer(2);
    EXPECT_EQ(bob.Nickname, "Bob");
    EXPECT_EQ(bob.LangCode, "ger");
    EXPECT_EQ(bob.IndexOnServer, 16);
    EXPECT_EQ(bob.FlagColorID, 18);
    EXPECT_EQ(bob.StartLocation, 8);
    EXPECT_EQ(bob.Team, 4);
    EXPECT_TRUE(bob.ReadyToStart && bob.ReadyToPlay && !bob.Connected && bob.Dropped);
    EXPECT_TRUE(got.GetPlayer(4).IsClosed());
    EXPECT_EQ(got.GetPlayer(1).Nickname, "Ann");
    EXPECT_EQ(got.GetPlayer(1).GetInstantPing(), 321) << "the ping history is not part of the stream";
    EXPECT_EQ(got.GetPlayer(1).PlayerRef, 2) << "nor is the game player";

    // The layout of one slot, byte by byte.
    TVynPlayersList one;
    one.AddPlayer("Al", 15, "en");
    one.GetPlayer(1).FlagColorID = 3;
    one.GetPlayer(1).StartLocation = 2;
    one.GetPlayer(1).Team = 1;
    const std::string golden = one.GetAsText();
    // Fixed bytes pin the layout, which a round trip alone cannot, since writer and reader could
    // change together. Integers take four bytes with the lowest first, so handle 15 is 0F000000,
    // and a string has a two-byte length in front.
    EXPECT_EQ(std::vector<uint8_t>(golden.begin(), golden.end()),
              HexBytes("00 01000000 0200 416C 0200 656E 0F000000 00 03000000 02000000 01000000 00 00 01 00 0000"));
}

TEST(NetPlayersList, CutCopiesFailAndChangeNothing) {
    const std::string text = FullLobby().GetAsText();
    // Cuts the text at each length from 0 to one byte short. Whatever has been read by then, the
    // list must still be the old one, so nothing may be taken over until the whole text has
    // passed.
    for (size_t n = 0; n < text.size(); n++) {
        TVynPlayersList l = Lobby();
        const std::string before = l.GetAsText();
        EXPECT_THROW(l.SetAsText(text.substr(0, n)), EStreamError) << "cut at " << n;
        EXPECT_EQ(l.GetAsText(), before);
        EXPECT_EQ(l.Count(), 4);
    }
    TVynPlayersList l = Lobby();
    EXPECT_THROW(l.SetAsText(text + "x"), EStreamError) << "bytes beyond the list";
    EXPECT_EQ(l.GetAsText(), Lobby().GetAsText());
}

// A list from a peer whose values lie outside their ranges is refused whole.
TEST(NetPlayersList, DamagedValuesAreRefused) {
    const struct {
        const char* What;
        std::function<void(TVynMemoryStream&)> Write;
    } cases[] = {
        {"count 9", [](TVynMemoryStream& S) { S.WriteInteger(9); }},
        {"count -1", [](TVynMemoryStream& S) { S.WriteInteger(-1); }},
    };
    for (const auto& c : cases) {
        TVynMemoryStream s;
        // The setup flag comes first in the stream, so the number each case writes lands where the
        // count is expected. Valid counts run from 0 to 8.
        s.WriteBoolean(false);
        c.Write(s);
        TVynPlayersList l = Lobby();
        EXPECT_THROW(l.SetAsText(s.ReadAsText()), EStreamError) << c.What;
        EXPECT_EQ(l.Count(), 4);
    }

    const struct {
        const char* What;
        std::function<void(TVynPlayerInfo&)> Spoil;
    } slots[] = {
        {"slot type 3", [](TVynPlayerInfo& P) { P.SlotType = TNetPlayerType(3); }},
        {"colour 19", [](TVynPlayerInfo& P) { P.FlagColorID = 19; }},
        {"colour -1", [](TVynPlayerInfo& P) { P.FlagColorID = -1; }},
        {"location 9", [](TVynPlayerInfo& P) { P.StartLocation = 9; }},
        {"location -1", [](TVynPlayerInfo& P) { P.StartLocation = -1; }},
        {"team 5", [](TVynPlayerInfo& P) { P.Team = 5; }},
        {"team -1", [](TVynPlayerInfo& P) { P.Team = -1; }},
        {"nickname of 17 bytes", [](TVynPlayerInfo& P) { P.Nickname = std::string(17, 'n'); }},
        {"empty nickname", [](TVynPlayerInfo& P) { P.Nickname = ""; }},
        {"nickname with a line break", [](TVynPlayerInfo& P) { P.Nickname = "a|b"; }},
        {"locale code of 4 bytes", [](TVynPlayerInfo& P) { P.LangCode = "engl"; }},
        {"human without a handle", [](TVynPlayerInfo& P) { P.IndexOnServer = -1; }},
        {"human with a group address", [](TVynPlayerInfo& P) { P.IndexOnServer = ADDR_ROOM_ALL; }},
        {"computer with a handle",
         [](TVynPlayerInfo& P) {
             // Kind and handle must agree: Bob keeps handle 16 but becomes a computer, which may
             // not have one, just as a human may not go without.
             P.SlotType = nptComputer;
             P.IndexOnServer = 16;
         }},
    };
    for (const auto& c : slots) {
        TVynPlayersList bad = FullLobby();
        // The field is changed behind the list's back, so the bad value gets into the text and the
        // refusal has to come from SetAsText.
        c.Spoil(bad.GetPlayer(2));
        TVynPlayersList l = Lobby();
        l.GetPlayer(2).SetPing(44);
        // A plain try block is used because the message is checked too: it must name the slot at
        // fault. ADD_FAILURE does not end the test, so the other cases still run.
        try {
            l.SetAsText(bad.GetAsText());
            ADD_FAILURE() << c.What << " was taken";
        } catch (const EStreamError& E) {
            EXPECT_NE(E.Message().find("Slot 2"), std::string::npos) << E.Message();
        }
        EXPECT_EQ(l.GetAsText(), Lobby().GetAsText()) << c.What;
        // The text form has no pings, so the comparison above would miss a lost history.
        EXPECT_EQ(l.GetPlayer(2).GetInstantPing(), 44);
    }
}
