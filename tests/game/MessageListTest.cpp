/*
 * Saves message lists to a memory stream, compares the exact bytes and loads them back, whole or
 * damaged. Each test builds its own lists; SaveBytes turns a list into bytes, and LoadFromBytes
 * hands bytes to Load. A Load that throws EStreamError has to leave its target list as it was.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "Vyn_Errors.h"
#include "Vyn_MessageList.h"
#include "Vyn_Stream.h"

namespace {
std::vector<uint8_t> SaveBytes(const TVynMessageList& L) {
    TVynMemoryStream s;
    L.Save(s);
    return s.Bytes();
}
} // namespace

TEST(MessageList, BytesAndRoundTrip) {
    TVynMessageList list;
    list.AddEntry(gmk_House, "Mine|empty", MakePoint(12, 40));
    list.AddEntry(gmk_Text, "", MakePoint(0, 0));
    const auto bytes = SaveBytes(list);
    // The count 2, then for each entry two 16-bit coordinates, a 16-bit text length, the text and
    // a kind byte: 0C 00 28 00 is (12, 40), 0A 00 the ten characters, 01 gmk_House.
    EXPECT_EQ(bytes, HexBytes("02 00 00 00  0C 00 28 00  0A 00 4D 69 6E 65 7C 65 6D 70 74 79  01"
                              "  00 00 00 00  00 00  00"));
    TVynMemoryStream s;
    s.LoadFromBytes(bytes.data(), bytes.size());
    TVynMessageList loaded;
    // Load replaces the list rather than appending to it, so this entry has to be gone afterwards.
    loaded.AddEntry(gmk_Unit, "replaced", MakePoint(1, 1));
    loaded.Load(s);
    ASSERT_EQ(loaded.Count(), 2);
    const TVynMessage* m = loaded.GetMessage(0);
    EXPECT_EQ(m->Kind, gmk_House);
    EXPECT_EQ(m->Loc, MakePoint(12, 40));
    EXPECT_EQ(m->Text, "Mine|empty");
    EXPECT_EQ(SaveBytes(loaded), bytes);
}

TEST(MessageList, DamagedListsFailAndChangeNothing) {
    TVynMessageList list;
    list.AddEntry(gmk_Unit, "Hungry", MakePoint(3, 4));
    list.AddEntry(gmk_Warning, "No store", MakePoint(0, 0));
    const auto bytes = SaveBytes(list);
    // The loop stops one byte short of the full size, since the whole list would load.
    for (size_t cut = 0; cut < bytes.size(); cut++) {
        TVynMemoryStream s;
        s.LoadFromBytes(bytes.data(), cut);
        TVynMessageList target;
        target.AddEntry(gmk_Text, "kept", MakePoint(0, 0));
        EXPECT_THROW(target.Load(s), EStreamError) << cut;
        ASSERT_EQ(target.Count(), 1);
        EXPECT_EQ(target.GetMessage(0)->Text, "kept");
    }
    // Two entries follow the count, so 3 runs out of bytes just as 1 << 30 does.
    for (int32_t count : {-1, 3, 1 << 30}) {
        auto b = bytes;
        std::memcpy(b.data(), &count, 4);
        TVynMemoryStream s;
        s.LoadFromBytes(b.data(), b.size());
        TVynMessageList target;
        EXPECT_THROW(target.Load(s), EStreamError) << count;
    }
    auto b = bytes;
    // The last byte is the second entry's kind, so the first entry reads well; the count of 0
    // below shows that it is not kept.
    b.back() = 4; // no such kind
    TVynMemoryStream s;
    s.LoadFromBytes(b.data(), b.size());
    TVynMessageList target;
    EXPECT_THROW(target.Load(s), EStreamError);
    EXPECT_EQ(target.Count(), 0);
}

TEST(MessageList, KindsOrderAndIndexChecks) {
    TVynMessageList list;
    list.AddEntry(gmk_Text, "a", MakePoint(0, 0));
    list.AddEntry(gmk_House, "b", MakePoint(5, 6));
    list.AddEntry(gmk_Unit, "c", MakePoint(7, 8));
    // "c" moves down from index 2 to 1, which makes 2 the first index out of range.
    list.RemoveEntry(1);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetMessage(0)->Text, "a");
    EXPECT_EQ(list.GetMessage(1)->Text, "c");
    try {
        list.GetMessage(2);
        ADD_FAILURE();
    } catch (const EAssertionFailed& E) {
        EXPECT_EQ(E.Message(), "Assertion failure");
    }
    EXPECT_THROW(list.GetMessage(-1), EAssertionFailed);
    EXPECT_THROW(list.RemoveEntry(2), EAssertionFailed);
    struct TCase {
        TGameMessageKind Kind;
        uint16_t Icon;
        bool Goto;
    };
    for (const TCase& c : {TCase{gmk_Text, 491, false}, TCase{gmk_House, 492, true},
                           TCase{gmk_Unit, 493, true}, TCase{gmk_Warning, 495, false}}) {
        TVynMessage m(c.Kind, MakePoint(1, 1), "");
        EXPECT_EQ(m.GetIcon(), c.Icon);
        EXPECT_EQ(m.IsGoto(), c.Goto);
    }
}
