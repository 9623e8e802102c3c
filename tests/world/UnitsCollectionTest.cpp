/*
 * These tests drive a units collection through a small text-drawn world: they add, update, look
 * up, remove and save units, then compare the outcome with exact lists, counts and bytes. Most
 * place units with the world fixture, act on the collection it owns, and check that list order,
 * tile occupancy and reference counts still agree. The save tests write a section, load it into a
 * second collection, resolve references and save again, expecting identical bytes. References
 * taken by hand are given back before the test ends, and switches or globals changed on the way
 * are restored.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Log.h"
#include "Vyn_Stream.h"
#include "WorldFixture.h"
#include "units/Vyn_UnitActionStay.h"

using worldfix::P;
using worldfix::StreamOf;
using worldfix::TTestWorld;

namespace {

// A stay that also notes which unit ran, and may run a lambda.
class TNotingStay : public TUnitActionStay {
public:
    // The log is kept by reference, so the vector must outlive the action. A stay of 1000 ticks is
    // far longer than these tests run, so the action does not end by itself.
    TNotingStay(TVynUnit* U, std::vector<int32_t>& ALog, std::function<void()> AFn = nullptr)
        : TUnitActionStay(U, 1000, ua_Walk, true, 0, false), Log(ALog), Fn(std::move(AFn)) {}
    std::vector<int32_t>& Log;
    std::function<void()> Fn;
    TActionOutcome Execute() override {
        // The ID is noted before the lambda runs, so a unit created inside the lambda cannot get
        // ahead of its creator in the log.
        Log.push_back(Unit->ID);
        if (Fn) Fn();
        return TUnitActionStay::Execute();
    }
};

// Two collections count as equal when these bytes match, which also covers state that has no
// getter in the tests.
std::vector<uint8_t> SectionBytes(const TVynUnitsCollection& C) {
    TVynMemoryStream s;
    C.Save(s);
    return s.Bytes();
}

} // namespace

TEST(UnitsCollection, UpdatesLastToFirstAndFreesOnlyUnreferencedDeadUnits) {
    TTestWorld w({".....", "....."});
    TVynUnitsCollection& c = w.Units();
    std::vector<int32_t> order;
    std::vector<TVynUnit*> u = w.Place({"SSS"});
    for (TVynUnit* x : u) x->SetAction(new TNotingStay(x, order), 0);
    // The first unit trains a new one during the pass: it sits at the end and waits a tick.
    bool trained = false;
    // This replaces the plain noting stay set just above. The flag makes the lambda add one unit
    // only, although the action executes again in later ticks.
    u[0]->SetAction(new TNotingStay(u[0], order,
                                    [&] {
                                        if (trained) return;
                                        trained = true;
                                        TVynUnit* n = c.AddUnit(0, uk_Serf, 5, 2, false);
                                        n->SetAction(new TNotingStay(n, order), 0);
                                    }),
                    0);
    w.Tick();
    // The pass goes through indexes 2, 1, 0. The new unit is appended at index 3 while index 0
    // runs, so this pass has already gone by its place.
    EXPECT_EQ(order, (std::vector<int32_t>{u[2]->ID, u[1]->ID, u[0]->ID}));
    order.clear();
    w.Tick();
    EXPECT_EQ(order, (std::vector<int32_t>{c.GetUnit(3)->ID, u[2]->ID, u[1]->ID, u[0]->ID}));

    // A dead unit still held stays, inert; once released it is freed in the next pass.
    TVynUnit* held = u[1]->GetUnitPointer();
    u[1]->CloseUnit(true);
    order.clear();
    w.Tick();
    // Three placed units and one trained make four; the reference in held keeps the dead one in
    // the list at its old index 1.
    EXPECT_EQ(c.Count(), 4);
    EXPECT_EQ(c.IndexOf(held), 1);
    EXPECT_EQ(order.size(), 3u);              // not updated
    EXPECT_EQ(c.GetUnitByID(held->ID), held); // found by ID, dead as it is
    EXPECT_EQ(c.HitTest(2, 1), nullptr);
    EXPECT_EQ(c.GetTotalPointers(), 1);
    CleanUpUnitPointer(held);
    w.Tick();
    EXPECT_EQ(c.Count(), 3);
    // Removal closes the gap, so u[2] moves from index 2 to 1. Indexes are therefore not stable
    // across ticks, while IDs are.
    EXPECT_EQ(c.GetUnit(1), u[2]);

    // With freeing switched off, the closed u[2] stays although nobody refers to it, so the count
    // remains 3. The switch outlives this test and has to be set back.
    SW_FREE_DEAD_OBJECTS = false;
    u[2]->CloseUnit(true);
    w.Tick();
    SW_FREE_DEAD_OBJECTS = true;
    EXPECT_EQ(c.Count(), 3);
}

TEST(UnitsCollection, AddingUnits) {
    TTestWorld w({"...", "...", "~~~", "..."});
    TVynUnitsCollection& c = w.Units();
    TVynUnit* a = c.AddUnit(0, uk_Serf, 2, 2, false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->ID, 1);
    // Auto-placement takes the nearest free tile of the area; the water's far side is another area.
    TVynUnit* b = c.AddUnit(0, uk_Serf, 2, 2, true);
    ASSERT_NE(b, nullptr);
    // A diagonal neighbour is about 1.41 away, so 1.5 admits the eight surrounding tiles and
    // nothing farther.
    EXPECT_LE(PointDistance(b->CurrPosition, P(2, 2)), 1.5f);
    EXPECT_LE(b->CurrPosition.Y, 2);
    // The two rows north of the water hold 3 x 2 = 6 tiles. Two are taken, so these four fill the
    // area.
    for (int i = 0; i < 4; i++) c.AddUnit(0, uk_Serf, 2, 1, true);
    EXPECT_EQ(c.Count(), 6);

    TTempDir dir;
    gLog = new TVynLog(dir.File("Qor_units.log"));
    // A failed auto-placement returns null and logs (0;0) rather than the requested (2;1); a fixed
    // position off the map logs the position asked for.
    EXPECT_EQ(c.AddUnit(0, uk_Serf, 2, 1, true), nullptr); // the north side is full
    EXPECT_EQ(c.AddUnit(0, uk_Serf, 9, 9, false), nullptr);
    // The log is deleted before its file is read, and the pointer is cleared so that later code
    // does not use a dead object.
    delete gLog;
    gLog = nullptr;
    const std::string log = ReadFileText(dir.File("Qor_units.log"));
    EXPECT_NE(log.find("Unable to add unit to (0;0)"), std::string::npos);
    EXPECT_NE(log.find("Unable to add unit to (9;9)"), std::string::npos);
    EXPECT_EQ(c.Count(), 6);

    try {
        // An occupied tile throws when the position is fixed, unlike the two failures above, which
        // return null. The error carries the tile and names both kinds.
        c.AddUnit(0, uk_Worker, 2, 2, false);
        FAIL() << "no error";
    } catch (const ELocError& e) {
        EXPECT_EQ(e.Message(),
                  "No space for " + UnitKindName(uk_Worker) + ", tile occupied by " + UnitKindName(uk_Serf));
        EXPECT_EQ(e.Loc, P(2, 2));
    }
    // Tile (1;4) is free land, so it is the kind that is refused here.
    EXPECT_THROW(c.AddUnit(0, uk_Any, 1, 4, false), ELocError);
    EXPECT_EQ(c.Count(), 6);
}

TEST(UnitsCollection, GroupsOfCitizensFaceTheirDirection) {
    TTestWorld w({"......", "......", "......"});
    // Citizens form no group object, so null is the normal result; success shows in the four units
    // added and in the Initial statistic.
    EXPECT_EQ(w.Units().AddGroup(0, uk_Farmer, 3, 2, dir_E, 12, 4, false), nullptr);
    EXPECT_EQ(w.Units().Count(), 4);
    for (TVynUnit* u : w.Units()) {
        EXPECT_EQ(u->Direction, dir_E);
        EXPECT_EQ(u->AnimStep, StillFrameByDirection[dir_E]);
    }
    EXPECT_EQ(w.Players.Stats[0].UnitStats(uk_Farmer).Initial, 4);
    EXPECT_THROW(w.Units().AddGroup(0, uk_Farmer, 3, 2, dir_NA, 1, 1, false), EAssertionFailed);
}

TEST(UnitsCollection, LookupsAndRemoval) {
    TTestWorld w({".....", ".....", "....."});
    TVynUnitsCollection& c = w.Units();
    std::vector<TVynUnit*> u = w.Place({"S...S", ".....", "..W.."});
    EXPECT_EQ(c.HitTest(3, 3), u[2]);
    EXPECT_EQ(c.HitTest(3, 3, uk_Serf), nullptr);
    EXPECT_EQ(c.HitTest(3, 3, uk_Worker), u[2]);
    // The unit at (3;3) is 1 away, the two in the top corners about 2.24.
    EXPECT_EQ(c.GetClosestUnit(P(3, 2)), u[2]);
    EXPECT_EQ(c.GetClosestUnit(P(3, 1)), u[0]); // all three 2 away: the earliest
    std::vector<TVynUnit*> inRect;
    c.GetUnitsInRect({1, 1, 3, 3}, inRect);
    // The rectangle includes its edges: units on the corners (1;1) and (3;3) are both found, the
    // one at x = 5 is not. Results come in list order.
    EXPECT_EQ(inRect, (std::vector<TVynUnit*>{u[0], u[2]}));
    c.OwnerUpdate(3);
    EXPECT_EQ(u[1]->Owner, 3);

    // The map editor's removal refuses a unit that others still refer to.
    TVynUnit* held = u[1]->GetUnitPointer();
    EXPECT_THROW(c.RemoveUnit(u[1]), EAssertionFailed);
    // The refusal comes before anything changes: the unit is still listed and still occupies its
    // tile, so removal can be retried once the reference is gone.
    EXPECT_EQ(c.Count(), 3);
    EXPECT_TRUE(w.Terrain.HasUnit(P(5, 1)));
    CleanUpUnitPointer(held);
    c.RemoveUnit(u[1]);
    EXPECT_EQ(c.Count(), 2);
    EXPECT_FALSE(w.Terrain.HasUnit(P(5, 1)));
}

TEST(UnitsCollection, SectionSaveLoadSave) {
    TTestWorld w({".....", "....."});
    TVynUnitsCollection& c = w.Units();
    std::vector<TVynUnit*> u = w.Place({"S.W", "..c"});
    u[1]->KillUnit(); // dying
    // Without this reference the ticks below would free the closed unit, and only two records
    // would be saved.
    TVynUnit* held = u[2]->GetUnitPointer();
    u[2]->CloseUnit(true); // dead and held: saved like the others
    w.Tick(3);
    const std::vector<uint8_t> bytes = SectionBytes(c);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 11), HexBytes("0500 556E697473 03000000"));
    // The kind is stored twice, once ahead of the record and once as its first byte; the damage
    // cases below rely on byte 11 being the outer copy.
    EXPECT_EQ(bytes[11], uk_Serf);
    EXPECT_EQ(bytes[12], uk_Serf);

    TVynUnitsCollection loaded;
    TVynMemoryStream s = StreamOf(bytes, bytes.size());
    loaded.Load(s);
    EXPECT_EQ(s.BytesLeft(), 0);
    w.Players.Collections.push_back(&loaded);
    loaded.ResolveReferences();
    EXPECT_EQ(SectionBytes(loaded), bytes);
    // The count comes from the saved record; nothing in this test takes a reference on the loaded
    // copy.
    EXPECT_EQ(loaded.GetUnit(2)->ReferenceCount, 1);
    EXPECT_TRUE(loaded.GetUnit(2)->IsDead);
    // The loaded collection is destroyed before the world, which would otherwise be left with a
    // dangling pointer.
    w.Players.Collections.pop_back();

    // A cut copy fails cleanly and leaves the collection as it was.
    for (size_t n = 0; n < bytes.size(); n++) {
        // The lengths run from 0 to one byte short of the whole, so a cut inside any field is
        // tried. Comparing the bytes after each failure shows that no partly loaded state is kept.
        TVynMemoryStream cut = StreamOf(bytes, n);
        EXPECT_THROW(loaded.Load(cut), EGameError) << n;
        EXPECT_EQ(SectionBytes(loaded), bytes) << n;
    }
    // Kind bytes: outside the kinds, or one that differs from the record's own.
    std::vector<uint8_t> bad = bytes;
    bad[11] = uk_Any;
    TVynMemoryStream b1 = StreamOf(bad, bad.size());
    try {
        loaded.Load(b1);
        FAIL() << "no error";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "Unknown unit type in Savegame");
    }
    bad[11] = uk_Worker;
    TVynMemoryStream b2 = StreamOf(bad, bad.size());
    EXPECT_THROW(loaded.Load(b2), EStreamError);
    // Two units under one ID.
    std::vector<TVynUnit*> two = {loaded.GetUnit(0), loaded.GetUnit(1)};
    const int32_t id1 = two[1]->ID;
    // The ID is doubled just long enough to write the damaged section, then restored, so that the
    // comparison after the failed load is against an undamaged collection.
    two[1]->ID = two[0]->ID;
    const std::vector<uint8_t> twice = SectionBytes(loaded);
    two[1]->ID = id1;
    TVynMemoryStream b3 = StreamOf(twice, twice.size());
    EXPECT_THROW(loaded.Load(b3), EStreamError);
    EXPECT_EQ(SectionBytes(loaded), bytes);
    CleanUpUnitPointer(held);
}

TEST(UnitsCollection, TerrainKeepsItsOccupantsThroughASave) {
    TTestWorld w({"....", "...."});
    std::vector<TVynUnit*> u = w.Place({"S..W", ".c.."});
    TVynMemoryStream s;
    w.Terrain.Save(s);
    w.Units().Save(s);
    const std::vector<uint8_t> bytes = s.Bytes();

    TTerrain t;
    TVynUnitsCollection units;
    // Both sections share one stream, so they must be loaded in the order they were saved, terrain
    // first.
    s.SetPosition(0);
    t.Load(s);
    units.Load(s);
    units.ResolveReferences();
    // The terrain finds its occupants by ID, so the units have to be loaded before this call.
    t.ResolveReferences([&](int32_t ID) { return units.GetUnitByID(ID); });
    // The tiles must point at the loaded copies, not at the original units in u, which carry the
    // same IDs.
    EXPECT_EQ(t.Land(P(4, 1)).IsUnit, units.GetUnit(1));
    EXPECT_EQ(t.Land(P(2, 2)).IsUnit, units.GetUnit(2));
    EXPECT_EQ(t.Land(P(1, 2)).IsUnit, nullptr);
    TVynMemoryStream again;
    t.Save(again);
    units.Save(again);
    EXPECT_EQ(again.Bytes(), bytes);
}
