/*
 * Exercises the point lists, the owning object list and the game info record through their edits,
 * their stream bytes and their error paths. The stream tests save, rewind with SetPosition(0) and
 * load into another object, since reading starts at the current position. Expected bytes are
 * spelled out, so a change to the stored layout fails even if saving and loading still agree.
 * Random draws share one global seed, which the tests set first.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "Vyn_Lists.h"
#include "Vyn_Random.h"
#include "Vyn_Stream.h"

TEST(PointList, AddInsertDeleteRemove) {
    TVynPointList l;
    for (uint16_t i = 0; i < 6; i++) l.AddEntry({i, i});
    l.SetItem(2, {9, 9});
    l.SetItem(5, {9, 9});
    // Points 0 to 5 now have (9,9) at indexes 2 and 5, and the search runs from the end. After the
    // insert at 0 below, the remaining (9,9) moves from index 2 to 3.
    EXPECT_EQ(l.RemoveEntry({9, 9}), 5); // the last equal entry
    EXPECT_EQ(l.Count, 5);
    EXPECT_EQ(l.RemoveEntry({7, 7}), -1);
    l.InsertEntry(0, {1, 2});
    EXPECT_EQ(l.GetItem(0), MakePoint(1, 2));
    EXPECT_EQ(l.GetItem(3), MakePoint(9, 9));
    // Deleting outside the list is silently ignored, unlike reads and writes, which throw
    // ERangeError, and inserts, which throw EAssertionFailed.
    l.DeleteEntry(-1);
    l.DeleteEntry(99);
    EXPECT_EQ(l.Count, 6);
    l.DeleteEntry(0);
    EXPECT_EQ(l.GetItem(0), MakePoint(0, 0));
    EXPECT_TRUE(l.Contains({9, 9}));
    EXPECT_THROW(l.InsertEntry(7, {0, 0}), EAssertionFailed);
    // Indexes are checked against Count, not the capacity.
    EXPECT_EQ(l.Capacity(), 32);
    EXPECT_THROW(l.GetItem(l.Count), ERangeError);
    // Index 31 lies inside the 32 allocated slots but past the 5 used ones.
    EXPECT_THROW(l.SetItem(31, {1, 1}), ERangeError);
    EXPECT_THROW(l.GetItem(-1), ERangeError);
    l.Reverse();
    EXPECT_EQ(l.GetItem(0), MakePoint(4, 4));
}

TEST(PointList, CapacityGrowsBy32AndLoadSetsItExactly) {
    TVynPointList l;
    for (int i = 0; i < 5; i++) l.AddEntry({1, 1});
    // Clear starts the list over, so three more entries need 32 slots again and not 64.
    l.Clear();
    for (int i = 0; i < 3; i++) l.AddEntry({1, 1});
    EXPECT_EQ(l.Capacity(), 32);
    TVynMemoryStream s;
    l.SaveToStream(s);
    s.SetPosition(0);
    TVynPointList m;
    m.LoadFromStream(s);
    EXPECT_EQ(m.Count, 3);
    EXPECT_EQ(m.Capacity(), 3);
    m.AddEntry({2, 2});
    // Growth adds 32 to the current capacity without rounding: 3 + 32 = 35.
    EXPECT_EQ(m.Capacity(), 35);
}

TEST(PointList, RandomClosestBounds) {
    TVynPointList l;
    TVynPoint p;
    SetRandomSeed(7);
    EXPECT_FALSE(l.GetRandom(p));
    EXPECT_EQ(GetRandomSeed(), 7); // nothing drawn
    TVynRect r;
    EXPECT_FALSE(l.GetBounds(r));
    EXPECT_FALSE(l.GetClosest({1, 1}, p));
    l.AddEntry({10, 10});
    l.AddEntry({12, 10});
    // Both points are 1 away from (11,10), so only the tie rule decides.
    EXPECT_TRUE(l.GetClosest({11, 10}, p));
    EXPECT_EQ(p, MakePoint(10, 10)); // the earliest among equals
    l.AddEntry({3, 20});
    EXPECT_TRUE(l.GetBounds(r));
    EXPECT_EQ(r, MakeRect(3, 10, 12, 20));
    // SeededRandom(3) from seed 7: 7 * 16807 = 117649 -> 0.0000548 * 3 -> 0.
    EXPECT_TRUE(l.GetRandom(p));
    EXPECT_EQ(p, MakePoint(10, 10));
    EXPECT_EQ(GetRandomSeed(), 117649);
    l.AddEntry({40000, 1});
    // 40000 fits an unsigned 16-bit coordinate, yet GetBounds throws rather than return a wrong
    // rectangle.
    EXPECT_THROW(l.GetBounds(r), ERangeError);
}

TEST(PointList, StreamFormsAndDamagedCounts) {
    TVynPointList l;
    l.AddEntry({300, 2});
    TVynMemoryStream s;
    l.SaveToStream(s);
    // The count takes four bytes and each coordinate two, low byte first: 300 is 0x012C, stored as
    // 2C 01.
    EXPECT_EQ(s.Bytes(), HexBytes("01 00 00 00 2C 01 02 00"));

    TVynPointTagList empty;
    TVynMemoryStream e;
    empty.SaveToStream(e);
    EXPECT_EQ(e.Bytes(), HexBytes("00 00 00 00"));

    TVynPointTagList t;
    t.AddEntry({1, 2}, 5, 6);
    t.AddEntry({3, 4}, 7, 8);
    TVynMemoryStream ts;
    t.SaveToStream(ts);
    // The arrays follow one another whole: both points, then the Tag values 5 and 7, then the Tag2
    // values 6 and 8. Tags are not stored next to their point.
    EXPECT_EQ(
        ts.Bytes(),
        HexBytes("02 00 00 00 01 00 02 00 03 00 04 00 05 00 00 00 07 00 00 00 06 00 00 00 08 00 00 00"));
    ts.SetPosition(0);
    TVynPointTagList t2;
    t2.LoadFromStream(ts);
    TVynMemoryStream ts2;
    t2.SaveToStream(ts2);
    EXPECT_EQ(ts2.Bytes(), ts.Bytes());

    TVynPointDirList d;
    d.AddItem(MakePointDirXY(300, 2, dir_SW));
    TVynMemoryStream ds;
    d.SaveToStream(ds);
    // An entry takes five bytes here: two coordinates and one direction byte, 6 for dir_SW.
    EXPECT_EQ(ds.Bytes(), HexBytes("01 00 00 00 2C 01 02 00 06"));
    ds.SetPosition(0);
    TVynPointDirList d2;
    d2.LoadFromStream(ds);
    EXPECT_EQ(d2.GetItem(0), MakePointDirXY(300, 2, dir_SW));
    EXPECT_THROW(d2.GetItem(1), EAssertionFailed);

    // Truncated copies and hostile counts fail before allocating, and leave the list as it was.
    for (size_t cut = 0; cut < ts.Bytes().size(); cut++) {
        // The full stream has 28 bytes, so cuts 0 to 27 end inside the count, the points, Tag or
        // Tag2. The entry put in beforehand shows that a failed load does not clear the list.
        TVynMemoryStream bad;
        bad.LoadFromBytes(ts.Memory(), cut);
        TVynPointTagList x;
        x.AddEntry({9, 9}, 1, 1);
        EXPECT_THROW(x.LoadFromStream(bad), EStreamError) << cut;
        EXPECT_EQ(x.Count, 1);
    }
    TVynMemoryStream huge;
    huge.WriteInteger(0x7FFFFFFF);
    huge.SetPosition(0);
    TVynPointList y;
    EXPECT_THROW(y.LoadFromStream(huge), EStreamError);
    TVynMemoryStream neg;
    neg.WriteInteger(-3);
    neg.SetPosition(0);
    TVynPointDirList z;
    EXPECT_THROW(z.LoadFromStream(neg), EStreamError);
}

TEST(PointTagList, SortAndRemoveMoveTagsTogether) {
    TVynPointTagList t;
    t.AddEntry({1, 1}, 30, 300);
    // Read as signed this tag would be -1 and sort first. The sorted tags are 10, 20, 30 and
    // 0xFFFFFFFF, so removing (4,4) at index 1 must pull 30 and its partner 300 down together.
    t.AddEntry({2, 2}, 0xFFFFFFFF, 1); // compared as unsigned: the largest
    t.AddEntry({3, 3}, 10, 100);
    t.AddEntry({4, 4}, 20, 200);
    t.SortByTag();
    EXPECT_EQ(t.GetItem(0), MakePoint(3, 3));
    EXPECT_EQ(t.Tag2[0], 100u);
    EXPECT_EQ(t.GetItem(3), MakePoint(2, 2));
    EXPECT_EQ(t.RemoveEntry({4, 4}), 1);
    EXPECT_EQ(t.Count, 3);
    EXPECT_EQ(t.Tag[1], 30u);
    EXPECT_EQ(t.Tag2[1], 300u);
    EXPECT_EQ(t.Tag[2], 0xFFFFFFFFu);
    // Equal tags are not kept in order: tags 2, 2, 1 end as (3,3), (2,2), (1,1).
    TVynPointTagList ties;
    // The exact order of ties is part of the expected result. A stable sort would give (3,3),
    // (1,1), (2,2) and fail here.
    for (uint16_t k = 1; k <= 3; k++) ties.AddEntry({k, k}, k == 3 ? 1 : 2, 10u * k);
    ties.SortByTag();
    EXPECT_EQ(ties.GetItem(0), MakePoint(3, 3));
    EXPECT_EQ(ties.GetItem(1), MakePoint(2, 2));
    EXPECT_EQ(ties.GetItem(2), MakePoint(1, 1));
    EXPECT_EQ(ties.Tag2[1], 20u);
}

TEST(PointTagList, InsertDeleteAndSetOnALoadedListKeepTagsInStep) {
    // A loaded list holds exactly Count entries, so the first insert grows it.
    TVynPointTagList src;
    src.AddEntry({1, 1}, 11, 111);
    src.AddEntry({2, 2}, 22, 222);
    TVynMemoryStream s;
    src.SaveToStream(s);
    s.SetPosition(0);
    TVynPointTagList t;
    t.LoadFromStream(s);

    // Starting from points 1 and 2, the two inserts give 6, 1, 5, 2, and the two sets turn that
    // into 6, 1, 8, 7. The last entry therefore keeps tags 22 and 222, while the third takes 88
    // and 888 in place of the zeros.
    t.InsertEntry(1, {5, 5}); // a point without tags gets 0 for both
    t.InsertEntry(0, {6, 6}, 66, 666);
    t.SetItem(3, {7, 7}); // the tags of the entry stay
    t.SetItem(2, {8, 8}, 88, 888);
    TVynMemoryStream out;
    t.SaveToStream(out);
    EXPECT_EQ(out.Bytes(), HexBytes("04 00 00 00  06 00 06 00  01 00 01 00  08 00 08 00  07 00 07 00"
                                    "  42 00 00 00  0B 00 00 00  58 00 00 00  16 00 00 00"
                                    "  9A 02 00 00  6F 00 00 00  78 03 00 00  DE 00 00 00"));
    t.DeleteEntry(0);
    // The first delete has already shifted the entries, so index 1 is now (8,8).
    t.DeleteEntry(1);
    ASSERT_EQ(t.Count, 2);
    EXPECT_EQ(t.GetItem(1), MakePoint(7, 7));
    EXPECT_EQ(t.Tag[0], 11u);
    EXPECT_EQ(t.Tag[1], 22u);
    EXPECT_EQ(t.Tag2[1], 222u);
    // Appending through the list's point-only form also keeps the tag arrays as long as the points.
    TVynPointList& base = t;
    base.AddEntry({9, 9});
    base.InsertEntry(0, {4, 4});
    ASSERT_EQ(t.Count, 4);
    TVynMemoryStream again;
    t.SaveToStream(again);
    again.SetPosition(0);
    TVynPointTagList back;
    back.LoadFromStream(again);
    // A loaded list has arrays of exactly Count elements, so whole vectors can be compared.
    EXPECT_EQ(back.Tag, (std::vector<uint32_t>{0, 11, 22, 0}));
    EXPECT_EQ(back.Tag2, (std::vector<uint32_t>{0, 111, 222, 0}));
    EXPECT_THROW(t.SetItem(4, {1, 1}, 1, 1), ERangeError);
}

TEST(PointDirList, LoadRefusesDirectionsAboveNorthWest) {
    TVynPointDirList d;
    d.AddItem(MakePointDirXY(3, 4, dir_NW));
    d.AddItem(MakePointDirXY(5, 6, dir_NA));
    TVynMemoryStream s;
    d.SaveToStream(s);
    s.SetPosition(0);
    TVynPointDirList ok;
    ok.LoadFromStream(s);
    EXPECT_EQ(ok.GetItem(0).Dir, dir_NW);
    std::vector<uint8_t> bytes = s.Bytes();
    // Bytes 0 to 3 hold the count and 4 to 7 the first point, so byte 8 is the first direction.
    // The bad stream goes into a filled list to show that the check comes before any change.
    bytes[8] = 9;
    TVynMemoryStream bad;
    bad.LoadFromBytes(bytes.data(), bytes.size());
    EXPECT_THROW(ok.LoadFromStream(bad), EStreamError);
    EXPECT_EQ(ok.GetItem(0).Dir, dir_NW); // unchanged
}

TEST(PointDirList, RandomOnEmptyDrawsNothing) {
    TVynPointDirList d;
    TVynPointDir pd;
    SetRandomSeed(99);
    EXPECT_FALSE(d.GetRandom(pd));
    EXPECT_EQ(GetRandomSeed(), 99);
}

// Counts live objects to show when the list frees them. A copy would be destroyed without having
// been counted, so the tests create these only with new and pass pointers.
struct TCounted {
    static int Alive;
    TCounted() { Alive++; }
    ~TCounted() { Alive--; }
};
int TCounted::Alive = 0;

TEST(VynList, OwnsItsObjects) {
    {
        TVynList<TCounted> l;
        l.Add(new TCounted);
        l.Add(new TCounted);
        l.Add(new TCounted);
        EXPECT_EQ(TCounted::Alive, 3);
        l.Delete(0);
        EXPECT_EQ(TCounted::Alive, 2);
        // Extract hands the object to the caller without freeing it, so it must be deleted here or
        // Alive would stay at 2.
        delete l.Extract(0);
        EXPECT_EQ(l.Count(), 1);
        // A bad index is the game's range error, which the error pages catch.
        EXPECT_THROW(l[1], ERangeError);
        EXPECT_THROW(l.Items(-1), ERangeError);
        EXPECT_THROW(l.Delete(1), ERangeError);
        EXPECT_THROW(l.Extract(-1), ERangeError);
        // The failed calls above must not have freed the one remaining object. The end of the
        // block destroys the list, and that object with it.
        EXPECT_EQ(TCounted::Alive, 1);
    }
    EXPECT_EQ(TCounted::Alive, 0);
}

TEST(MPGameInfo, TextFormRoundTrip) {
    TMPGameInfo a;
    a.GameState = mgs_Game;
    a.PlayerCount = 2;
    a.Players = "Ann|Bob";
    a.Map = "Cross";
    // Time is a fraction of a day: 3602 seconds over 86400 reads back as 01:00:02.
    a.GameTime = (3600 + 2) / 86400.0;
    std::string text = a.GetAsText();
    // The text is binary: state 3, player count 2, then the length 7 of Ann|Bob in two bytes. The
    // explicit size 5 keeps the zero byte from ending the string, and the literal is split because
    // A would otherwise be read as another hex digit of the escape.
    EXPECT_EQ(text.substr(0, 5), std::string("\x03\x02\x07\x00"
                                             "A",
                                             5));
    TMPGameInfo b;
    b.LoadFromText(text);
    EXPECT_EQ(b.GameState, mgs_Game);
    EXPECT_EQ(b.PlayerCount, 2);
    EXPECT_EQ(b.Players, "Ann|Bob");
    EXPECT_EQ(b.Map, "Cross");
    EXPECT_EQ(b.GameTime, a.GameTime);
    EXPECT_EQ(b.GetFormattedTime(), "01:00:02");
    b.GameTime = -1;
    EXPECT_EQ(b.GetFormattedTime(), "");
    TMPGameInfo c;
    // Six characters end inside the player names, after the length has promised seven.
    EXPECT_THROW(c.LoadFromText(text.substr(0, 6)), EStreamError);
    EXPECT_EQ(c.Map, "");
}
