/*
 * Tests the records behind a computer player: its list of attacks, its saved section and its
 * setup. Attack and Saved build the input and turn an AI into bytes, and most save tests load
 * those bytes into a second object, save that and compare. Some tests also change single bytes at
 * known offsets, so these offsets must move along with any change to the saved layout. Loading an
 * AI takes two steps where posts have commanders: Load reads the bytes, and ResolveSavedRefs then
 * turns the stored references into warriors.
 */
#include <gtest/gtest.h>

#include "AITestSupport.h"
#include "Vyn_AIMayor.h"
#include "Vyn_Random.h"
#include "Vyn_Stream.h"

using aifix::P;
using aifix::TAIWorld;

namespace {

// Target, Range, CustomPosition and HasOccurred keep the defaults of TAIAttackRec.
TAIAttackRec Attack(TAIAttackKind Kind, uint32_t Delay, int32_t Men, std::array<uint8_t, 4> Groups, bool TakeAll) {
    TAIAttackRec a;
    a.AttackKind = Kind;
    a.Delay = Delay;
    a.TotalMen = Men;
    for (int g = 0; g < 4; g++) a.GroupAmounts[g] = Groups[size_t(g)];
    a.TakeAll = TakeAll;
    return a;
}

std::vector<uint8_t> Saved(const TVynPlayerAI& AI) {
    TVynMemoryStream s;
    AI.Save(s);
    return s.Bytes();
}

} // namespace

TEST(AIAttacks, WhenAnAttackMayStart) {
    struct TCase {
        TAIAttackRec A;
        int32_t Men;
        uint32_t Tick;
        std::array<int32_t, 4> Groups;
        bool Expected;
        const char* What;
    } cases[] = {
        {Attack(aak_Once, 0, 0, {0, 0, 0, 0}, false), 0, 0, {0, 0, 0, 0}, true, "all zero, nothing available"},
        {Attack(aak_Once, 100, 0, {0, 0, 0, 0}, false), 50, 99, {9, 9, 9, 9}, false, "before its delay"},
        {Attack(aak_Once, 100, 0, {0, 0, 0, 0}, false), 50, 100, {9, 9, 9, 9}, true, "at its delay"},
        {Attack(aak_Once, 0, 20, {0, 0, 0, 0}, false), 19, 5, {9, 9, 9, 9}, false, "too few men"},
        {Attack(aak_Once, 0, 20, {1, 0, 2, 0}, false), 20, 5, {1, 0, 1, 0}, false, "too few ranged groups"},
        {Attack(aak_Once, 0, 20, {1, 0, 2, 0}, false), 20, 5, {1, 0, 2, 0}, true, "groups and men enough"},
        {Attack(aak_Once, 0, 20, {5, 5, 5, 5}, true), 20, 5, {0, 0, 0, 0}, true, "take-all ignores groups"},
        {Attack(aak_Once, 0, -5, {0, 0, 0, 0}, false), -4, 5, {0, 0, 0, 0}, true, "signed men"},
    };
    // Each case gets a list of its own, so its attack is at index 0. The limits are inclusive: a
    // delay of 100 fails at tick 99 and passes at 100, and 20 men are enough where 19 are not.
    for (const TCase& c : cases) {
        TAIAttacks a;
        a.AppendAttack(c.A);
        EXPECT_EQ(a.CanOccur(0, c.Men, c.Tick, c.Groups.data()), c.Expected) << c.What;
    }
    // Once used up for good; repeating keeps its chances.
    TAIAttacks a;
    // With no delay, men or groups asked for, only the occurred flag can hold these two back.
    a.AppendAttack(Attack(aak_Once, 0, 0, {0, 0, 0, 0}, false));
    a.AppendAttack(Attack(aak_Repeating, 0, 0, {0, 0, 0, 0}, false));
    const int32_t none[4] = {};
    a.SetOccurred(0);
    a.SetOccurred(1);
    EXPECT_FALSE(a.CanOccur(0, 100, 1000, none));
    EXPECT_TRUE(a.CanOccur(1, 100, 1000, none));
    // The flag is set on a repeating attack too; it is the kind that decides whether the flag
    // blocks it.
    EXPECT_TRUE(a.GetAttackAt(1).HasOccurred);
    EXPECT_THROW(a.GetAttackAt(2), EAssertionFailed);
    EXPECT_THROW(a.GetAttackAt(-1), EAssertionFailed);
}

TEST(AIAttacks, DebugText) {
    TAIAttacks a;
    a.AppendAttack(Attack(aak_Once, 300, 12, {1, 2, 3, 4}, false));
    a.AppendAttack(Attack(aak_Repeating, 0, 0, {0, 0, 0, 0}, true));
    // Values follow their labels without a space and each group amount ends in a slash. The
    // take-all flag of the second attack leaves no trace in the text.
    EXPECT_EQ(a.FormatAsText(), "Once\r\nDelay300\r\nTotalMen12\r\n1/2/3/4/\r\nRepeating\r\nDelay0\r\nTotalMen0\r\n0/0/0/0/\r\n");
}

TEST(AIAttacks, SavedAs24BytesEachAndDamagedListsFail) {
    TAIAttacks a;
    // Numbers are saved low byte first: this delay becomes 4, 3, 2, 1, and -7 becomes F9 FF FF FF.
    TAIAttackRec r = Attack(aak_Repeating, 0x01020304, -7, {1, 2, 3, 4}, true);
    r.HasOccurred = true;
    r.Target = aag_CustomPosition;
    r.Range = 9;
    r.CustomPosition = P(0x0102, 0x0304);
    a.AppendAttack(r);
    TVynMemoryStream s;
    a.Save(s);
    const std::vector<uint8_t> bytes = s.Bytes();
    // The list writes 15 bytes of its own before the first record.
    const std::vector<uint8_t> rec(bytes.begin() + 15, bytes.end());
    EXPECT_EQ(rec, (std::vector<uint8_t>{1, 1, 4, 3, 2, 1, 0xF9, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 1, 3, 9, 0, 0, 0, 2, 1, 4, 3}));
    TAIAttacks back;
    // Two records are in the list before loading; the equal bytes afterwards prove that Load
    // replaces them and does not append.
    back.AppendAttack(TAIAttackRec{});
    back.AppendAttack(TAIAttackRec{});
    TVynMemoryStream in = worldfix::StreamOf(bytes, bytes.size());
    back.Load(in);
    TVynMemoryStream again;
    back.Save(again);
    EXPECT_EQ(again.Bytes(), bytes);
    // Offset 15 is the record's first byte, its kind. The target lies 15 bytes further on, behind
    // kind 1, occurred 1, delay 4, men 4, groups 4 and take-all 1.
    worldfix::ExpectDamagedCopiesFail(
        bytes, 1, {{15, {2}, "attack kind"}, {15 + 15, {4}, "target"}},
        [&](TVynMemoryStream& S) { back.Load(S); },
        [&] {
            TVynMemoryStream t;
            back.Save(t);
            return t.Bytes();
        });
}

TEST(PlayerAISection, TheSameBytesWithOrWithoutTheComputerPlayers) {
    std::vector<uint8_t> null, full;
    // Takes the base class, so the same values go into the plain AI and the full one.
    const auto fill = [](TVynPlayerAI& AI) {
        AI.Setup.MaxSoldiers = 40;
        AI.Setup.StartPosition = P(7, 9);
        AI.WonOrLost = wol_Lost;
        AI.LastEquippedTick = 1234;
        AI.Attacks.AppendAttack(Attack(aak_Once, 10, 5, {1, 0, 0, 0}, false));
        AI.DefencePositions.AppendPosition({P(3, 4), dir_E}, TWarriorGroupType::Ranged, 6, dr_Reserve);
    };
    {
        worldfix::TPlayersWorld w(worldfix::OpenRows(20, 20), 2);
        fill(*w.Player(1).AI);
        null = Saved(*w.Player(1).AI);
    }
    {
        TAIWorld w(2, 20, 20);
        fill(*w.Player(1).AI);
        full = Saved(*w.Player(1).AI);
        // Loaded by the null AI and saved again, nothing of it is lost: not the town manager's
        // store roads flag, nor player indexes of its parts that differ from the AI's.
        w.AI(1).Mayor->StoreRoadsDone = true;
        std::vector<uint8_t> roads = Saved(*w.Player(1).AI);
        // The flag changes a byte's value but not the length, so offsets counted from the end hold
        // for both.
        ASSERT_EQ(roads.size(), full.size());
        std::vector<uint8_t> indexes = roads;
        // The town manager's part is the last 4 bytes of the section, with player indexes at 0, 2
        // and 3.
        const size_t mayor = indexes.size() - 4;
        indexes[mayor] = 3;
        indexes[mayor + 2] = 4;
        indexes[mayor + 3] = 5;
        UninstallComputerPlayers();
        for (const std::vector<uint8_t>* bytes : {&full, &roads, &indexes}) {
            TVynPlayerAI back(0);
            TVynMemoryStream s = worldfix::StreamOf(*bytes, bytes->size());
            back.Load(s);
            // The section must be read to its exact end, or whatever follows it in a stream would
            // be read from the wrong place.
            EXPECT_EQ(s.BytesLeft(), 0);
            EXPECT_EQ(Saved(back), *bytes);
            EXPECT_EQ(back.Setup.MaxSoldiers, 40);
            EXPECT_EQ(back.LastEquippedTick, 1234u);
        }
    }
    EXPECT_EQ(null, full);
    // The sum is 151. The setup starts at 10 + 6 = 16, the one attack takes 15 + 24, and the last
    // 4 are the town manager's.
    EXPECT_EQ(full.size(), 10u + 6 + 31 + 15 + 24 + 46 + 15 + 4);
}

TEST(PlayerAISection, FullAISaveLoadSaveAndDamagedCopies) {
    TAIWorld w(3, 20, 20);
    TVynPlayerAIFull& ai = w.AI(2);
    ai.Mayor->StoreRoadsDone = true;
    ai.Setup.SerfFactor = 3;
    TVynUnitWarrior* g = w.Group(2, uk_Bowman, 5, 5, 2);
    ai.DefencePositions.AppendPosition({P(5, 6), dir_S}, TWarriorGroupType::Ranged, 4, dr_Hold);
    ai.DefencePositions.GetPositionAt(0).SetCommander(g);
    const std::vector<uint8_t> bytes = Saved(ai);

    // Made for player 0 but loaded with player 2's bytes, so the checks show that the saved index
    // replaces the one given here, in the town manager as well.
    TVynPlayerAIFull back(0);
    TVynMemoryStream s = worldfix::StreamOf(bytes, bytes.size());
    back.Load(s);
    // Needed before Commander() is asked for: the warrior is found in this step, not in Load.
    back.ResolveSavedRefs();
    EXPECT_EQ(back.PlayerIndex, 2);
    EXPECT_EQ(back.Mayor->PlayerIndex, 2);
    EXPECT_TRUE(back.Mayor->StoreRoadsDone);
    EXPECT_EQ(back.DefencePositions.GetPositionAt(0).Commander(), g);
    EXPECT_EQ(Saved(back), bytes);
    // Both ai and back name g as commander at this point; back lets go first.
    back.DefencePositions.GetPositionAt(0).DropCommander();

    // Without a commander, so that a good load gives the same bytes.
    ai.DefencePositions.GetPositionAt(0).SetCommander(nullptr);
    const std::vector<uint8_t> plain = Saved(ai);
    // The serf factor (divided by) and the player indexes of the town manager's parts.
    const size_t setup = 16, mayor = plain.size() - 4;
    TVynPlayerAIFull target(0);
    TVynMemoryStream first = worldfix::StreamOf(plain, plain.size());
    target.Load(first);
    // The full AI refuses indexes such as 8, 9 and 0xFF in the town manager's parts, whereas the
    // plain AI above had to carry 3, 4 and 5 through unchanged.
    worldfix::ExpectDamagedCopiesFail(
        plain, 1,
        {{10, {8}, "player index"}, {11, {3}, "won or lost"}, {setup + 19, {0}, "serf factor"},
         {mayor, {9}, "mayor"}, {mayor + 2, {0xFF}, "planner"}, {mayor + 3, {8}, "road finder"}},
        [&](TVynMemoryStream& S) { target.Load(S); }, [&] { return Saved(target); });
}

TEST(PlayerAISection, APostCommandedByAnotherPlayersWarriorIsRefused) {
    TAIWorld w(2, 20, 20);
    TVynPlayerAIFull& ai = w.AI(0);
    ai.DefencePositions.AppendPosition({P(5, 6), dir_S}, TWarriorGroupType::Ranged, 4, dr_Hold);
    ai.DefencePositions.AppendPosition({P(9, 6), dir_S}, TWarriorGroupType::Melee, 4, dr_Hold);
    TVynUnitWarrior* mine = w.Group(0, uk_Bowman, 5, 5, 1);
    TVynUnitWarrior* theirs = w.Group(1, uk_Militia, 9, 5, 1);
    // The valid post comes first and the foreign one second, so resolving post by post would
    // already have set the first when the second is refused.
    ai.DefencePositions.GetPositionAt(0).SetCommander(mine);
    ai.DefencePositions.GetPositionAt(1).SetCommander(theirs);
    // Counted while ai holds its reference, so an equal count at the end means that the refused
    // load left none behind.
    const int32_t refs = mine->ReferenceCount;
    const std::vector<uint8_t> bytes = Saved(ai);

    TVynPlayerAIFull back(0);
    TVynMemoryStream s = worldfix::StreamOf(bytes, bytes.size());
    // Loading succeeds; that the warrior belongs to another player only comes out when the
    // references are resolved.
    back.Load(s);
    EXPECT_THROW(back.ResolveSavedRefs(), EStreamError);
    // Refused as a whole: the good post is not left half resolved either.
    EXPECT_EQ(back.DefencePositions.GetPositionAt(0).Commander(), nullptr);
    EXPECT_EQ(mine->ReferenceCount, refs);
}

TEST(PlayerAISetup, TwoTraitsDrawnInOrderAndEquipRates) {
    // Starts without players, so the draws counted below all come from the 8 added.
    TAIWorld w(0);
    SetRandomSeed(5);
    const double a = SeededRandomFloat(), b = SeededRandomFloat();
    // Back to the same seed after looking ahead, so the first player added draws a and b again.
    SetRandomSeed(5);
    const int32_t before = GetRandomSeed();
    w.World.Players->AddPlayers(8);
    // Two draws for each of 8 players make 16.
    EXPECT_EQ(worldfix::DrawsSince(before), 16);
    // Player 0 takes the first two numbers: the economy trait comes first, then the leather one.
    // Swapping the draws would change which trait a seed gives.
    EXPECT_EQ(w.AI(0).LargeEconomy, a > 0.5);
    EXPECT_EQ(w.AI(0).PreferLeather, b > 0.5);
    TVynPlayerAISetup s;
    s.EquipRateIron = 7;
    s.EquipRateLeather = 70;
    // These four kinds go by the iron rate; the five below, militia included, go by the leather
    // rate.
    for (TUnitKind k : {uk_Swordman, uk_Crossbowman, uk_Pikeman, uk_HeavyCavalry}) EXPECT_EQ(s.GetEquipRate(k), 7);
    for (TUnitKind k : {uk_Militia, uk_Axeman, uk_Bowman, uk_Lanceman, uk_Cavalry}) EXPECT_EQ(s.GetEquipRate(k), 70);
}
