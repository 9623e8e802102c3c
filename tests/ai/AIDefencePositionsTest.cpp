/*
 * Checks how a computer player's defence posts take, top up, hand on and save their warrior
 * groups. The tests with warriors append posts to player 0's list in a small world, then put
 * groups on them through AssignWarrior or directly through SetCommander. Posts are addressed by
 * the index in which they were appended, so the order of the AppendPosition calls is part of each
 * case. The save test takes two steps: loading checks the record's bytes, and only resolving turns
 * commander IDs into warriors.
 */
#include <gtest/gtest.h>

#include "AITestSupport.h"
#include "Vyn_AIDefensePos.h"
#include "Vyn_Stream.h"

using aifix::P;
using aifix::TAIWorld;

namespace {

TVynPointDir At(uint16_t X, uint16_t Y, TVynDirection D = dir_S) {
    return {P(X, Y), D};
}

// Player 0's posts, resolved against player 0's warriors.
struct TOwnPosts : TAIDefencePositions {
    // Hides the base method with one that needs no argument, so a loaded list can be resolved
    // without naming the player each time.
    void ResolveReferences() { TAIDefencePositions::ResolveReferences(0); }
};

// The result still has unresolved commanders; call ResolveReferences before reading them.
std::unique_ptr<TOwnPosts> LoadPositions(const std::vector<uint8_t>& B) {
    return worldfix::LoadRecordBytes<TOwnPosts>(
        [](TVynMemoryStream& S) {
            auto p = new TOwnPosts();
            // Nothing owns the raw pointer yet, so a Load that throws on a damaged record must
            // delete it here before the error goes on to the caller.
            try {
                p->Load(S);
            } catch (...) {
                delete p;
                throw;
            }
            return p;
        },
        B, "defence positions");
}

} // namespace

TEST(AIDefencePositions, WithoutCapacityOnlyFreePostsOfTheTypeInListOrderTakeAGroup) {
    TAIWorld w;
    TAIDefencePositions& d = w.AI(0).DefencePositions;
    // A ranged post heads the list to show that the group type is tested before the order counts:
    // the swordsmen pass over index 0 and take index 1.
    d.AppendPosition(At(30, 20), TWarriorGroupType::Ranged, 5, dr_Hold);
    d.AppendPosition(At(25, 5, dir_E), TWarriorGroupType::Melee, 5, dr_Hold);
    d.AppendPosition(At(5, 5), TWarriorGroupType::Melee, 5, dr_Reserve);
    TVynUnitWarrior* a = w.Group(0, uk_Swordman, 6, 10, 2);
    TVynUnitWarrior* b = w.Group(0, uk_Axeman, 12, 10, 1);
    TVynUnitWarrior* c = w.Group(0, uk_Militia, 18, 10, 1);

    // The first free melee post, though the later one is nearer.
    EXPECT_TRUE(AssignWarrior(d, a, false, false));
    EXPECT_EQ(d.GetPositionAt(1).Commander(), a);
    EXPECT_EQ(a->Order, go_Walk);
    // The order carries the post's facing as well as its tile. East is used because it differs
    // from the default of At.
    EXPECT_EQ(a->OrderLoc, At(25, 5, dir_E));
    EXPECT_TRUE(AssignWarrior(d, b, false, false));
    EXPECT_EQ(d.GetPositionAt(2).Commander(), b);
    // Every melee post is held: with size 1 a held post is full.
    EXPECT_FALSE(AssignWarrior(d, c, false, false));
    EXPECT_EQ(d.FindPositionOf(c), nullptr);
    EXPECT_EQ(d.GetPositionAt(0).Commander(), nullptr);
    EXPECT_EQ(d.FindPositionOf(a), &d.GetPositionAt(1));
}

TEST(AIDefencePositions, NearestChoosesTheClosestQualifyingPost) {
    TAIWorld w;
    TAIDefencePositions& d = w.AI(0).DefencePositions;
    // The far post comes first, so list order would choose it. From 6:10 it is 24 by 15 tiles
    // away, the second only 2 by 2.
    d.AppendPosition(At(30, 25), TWarriorGroupType::Melee, 5, dr_Hold);
    d.AppendPosition(At(8, 8), TWarriorGroupType::Melee, 5, dr_Hold);
    TVynUnitWarrior* a = w.Group(0, uk_Swordman, 6, 10, 1);
    EXPECT_TRUE(AssignWarrior(d, a, false, true));
    EXPECT_EQ(d.GetPositionAt(1).Commander(), a);
}

TEST(AIDefencePositions, WithCapacityAPostIsToppedUpToItsFormationSize) {
    TAIWorld w;
    TAIDefencePositions& d = w.AI(0).DefencePositions;
    d.TroopFormations[uint8_t(TWarriorGroupType::Melee)].NumUnits = 6;
    d.AppendPosition(At(20, 5), TWarriorGroupType::Melee, 5, dr_Hold);
    TVynUnitWarrior* post = w.Group(0, uk_Swordman, 20, 5, 3);
    d.GetPositionAt(0).SetCommander(post);

    // Two men fit whole.
    TVynUnitWarrior* two = w.Group(0, uk_Axeman, 6, 12, 2);
    EXPECT_TRUE(AssignWarrior(d, two, true, false));
    // GetMemberCount leaves out the commander, hence the 1 added: 3 men at the post and 2
    // newcomers make 5 of 6.
    EXPECT_EQ(post->GetMemberCount() + 1, 5);
    EXPECT_FALSE(two->IsCommander());
    // Of four men one moves over and three stay apart, still their own group.
    TVynUnitWarrior* four = w.Group(0, uk_Militia, 12, 20, 4);
    EXPECT_TRUE(AssignWarrior(d, four, true, false));
    // One place was left, so 5 + 1 = 6 fills the post and 4 - 1 = 3 men remain outside.
    EXPECT_EQ(post->GetMemberCount() + 1, 6);
    EXPECT_TRUE(four->IsCommander());
    EXPECT_EQ(four->GetMemberCount() + 1, 3);
    EXPECT_TRUE(d.GetPositionAt(0).IsFull(6));
    // A full post takes nobody.
    EXPECT_FALSE(AssignWarrior(d, four, true, false));
    EXPECT_EQ(four->GetMemberCount() + 1, 3);
    EXPECT_EQ(d.GetPositionAt(0).Commander(), post);
}

TEST(AIDefencePositions, ADyingCommanderHandsItsPostOnOrFreesIt) {
    TAIWorld w;
    TAIDefencePositions& d = w.AI(0).DefencePositions;
    d.AppendPosition(At(20, 5), TWarriorGroupType::Melee, 5, dr_Hold);
    d.AppendPosition(At(10, 5), TWarriorGroupType::Ranged, 5, dr_Hold);
    TVynUnitWarrior* swords = w.Group(0, uk_Swordman, 20, 8, 3);
    // A group of one has no member to inherit the post, so this death must empty it, while the
    // swordsmen have two possible heirs.
    TVynUnitWarrior* bow = w.Group(0, uk_Bowman, 10, 8, 1);
    d.GetPositionAt(0).SetCommander(swords);
    d.GetPositionAt(1).SetCommander(bow);
    // Read after SetCommander, so the count already includes the reference held by the post.
    const int32_t refs = bow->ReferenceCount;

    swords->KillUnit();
    TVynUnitWarrior* next = d.GetPositionAt(0).Commander();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, swords);
    EXPECT_TRUE(next->IsCommander());
    // Three men less the dead commander leave two: the new commander and one member.
    EXPECT_EQ(next->GetMemberCount(), 1);

    bow->KillUnit();
    EXPECT_EQ(d.GetPositionAt(1).Commander(), nullptr);
    // The post gave its reference back and the dying task took one.
    EXPECT_EQ(bow->ReferenceCount, refs);
}

TEST(AIDefencePositions, PostsSaveLoadSaveKeepTheirCommandersAndCounts) {
    TAIWorld w;
    TAIDefencePositions& d = w.AI(0).DefencePositions;
    d.TroopFormations[2] = {12, 4};
    d.AppendPosition(At(20, 5, dir_NE), TWarriorGroupType::Mounted, 7, dr_Reserve);
    d.AppendPosition(At(10, 5, dir_W), TWarriorGroupType::Ranged, 3, dr_Hold);
    TVynUnitWarrior* horse = w.Group(0, uk_Cavalry, 20, 8, 2);
    d.GetPositionAt(0).SetCommander(horse);
    const int32_t refs = horse->ReferenceCount;

    const std::vector<uint8_t> bytes = worldfix::CheckRecordBytes(d, LoadPositions);
    // Each post takes 15 bytes: the tile in 0 to 3, facing at 4, group type at 5, role at 10 and
    // the commander's ID in 11 to 14.
    ASSERT_EQ(bytes.size(), 10u + 32 + 4 + 2 * 15);
    std::unique_ptr<TOwnPosts> back = LoadPositions(bytes);
    back->ResolveReferences();
    EXPECT_EQ(back->GetPositionAt(0).Commander(), horse);
    EXPECT_EQ(back->GetPositionAt(1).Commander(), nullptr);
    EXPECT_EQ(back->GetPositionAt(1).Position, At(10, 5, dir_W));
    EXPECT_EQ(back->TroopFormations[2].NumUnits, 12);
    // Resolving the loaded copy must leave the commander's count as it was, although a second list
    // now points to it.
    EXPECT_EQ(horse->ReferenceCount, refs);

    // The first post's facing, group type, role and commander, one by one.
    const size_t post = 10 + 32 + 4;
    const worldfix::TBytePatch patches[] = {{post + 4, {9}, "facing"},
                                            {post + 5, {4}, "group type"},
                                            {post + 10, {2}, "role"},
                                            {post + 11, {0xFF, 0xFF, 0xFF, 0xFF}, "commander ID"}};
    for (const auto& p : patches) {
        // A fresh copy for each patch keeps one damaged field from hiding whether the next is
        // caught.
        std::vector<uint8_t> bad = bytes;
        std::copy(p.Bytes.begin(), p.Bytes.end(), bad.begin() + long(p.At));
        EXPECT_THROW(LoadPositions(bad), EStreamError) << p.What;
    }
    // An ID that names no warrior of the game fails on resolving.
    std::vector<uint8_t> foreign = bytes;
    // Changes one byte of the ID. The record still loads, since only resolving looks the warrior
    // up.
    foreign[post + 11] = 0x7F;
    std::unique_ptr<TOwnPosts> lost = LoadPositions(foreign);
    EXPECT_THROW(lost->ResolveReferences(), EStreamError);
}

TEST(AIDefencePositions, GroupTypeNames) {
    TAIDefencePositions d;
    const char* names[] = {"Melee", "AntiHorse", "Ranged", "Mounted"};
    for (int g = 0; g < 4; g++) {
        d.AppendPosition(At(1, 1), TWarriorGroupType(g), 0, dr_Hold);
        EXPECT_EQ(d.GetPositionAt(g).GetGroupTypeName(), names[g]);
    }
    // The loop appended indexes 0 to 3, so 4 is just past the end.
    EXPECT_THROW(d.GetPositionAt(4), EAssertionFailed);
}
