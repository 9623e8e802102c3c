/*
 * Flies shots through small open test worlds and checks where they aim, what they hurt on landing
 * and how they are saved and painted. ShootAtUnit and ShootAtHouse work out an aim first, while
 * AddItem places a shot whose start, aim and speed are already fixed; UpdateState then moves the
 * shots until they land. The random choices come from one shared seed, so the number and order of
 * draws is checked too: one draw more or less shifts whatever is drawn afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Vyn_Random.h"
#include "Vyn_RenderHooks.h"
#include "Vyn_Stream.h"
#include "WorldFixture.h"
#include "houses/Vyn_Houses.h"
#include "units/Vyn_UnitActionStay.h"

using worldfix::DrawsSince;
using worldfix::OpenRows;
using worldfix::P;
using worldfix::StreamOf;
using worldfix::TSoundRecorder;
using worldfix::TTestWorld;

namespace {

// A unit that moves at Speed tiles per tick in its facing, as far as aiming is concerned.
class TMovingStay : public TUnitActionStay {
public:
    TMovingStay(TVynUnit* U, float ASpeed)
        : TUnitActionStay(U, 1000, ua_Walk, true, 0, false), Speed(ASpeed) {}
    float Speed;
    float MovementSpeed() const override { return Speed; }
};

TVynPointF F(float X, float Y) {
    return MakePointF(X, Y);
}

std::vector<uint8_t> Saved(const TVynProjectiles& P) {
    TVynMemoryStream s;
    P.Save(s);
    return s.Bytes();
}

bool Same(TVynPointF A, TVynPointF B) {
    return A.X == B.X && A.Y == B.Y;
}

float Dist(TVynPointF A, TVynPointF B) {
    return std::sqrt((A.X - B.X) * (A.X - B.X) + (A.Y - B.Y) * (A.Y - B.Y));
}

} // namespace

TEST(Projectiles, AimingAtUnitsAndTheNoShotCases) {
    TTestWorld w(OpenRows(40, 20));
    w.SetEnemies(0, 1);
    TSoundRecorder sounds;
    TVynUnit* still = w.Add(uk_Militia, 10, 5, 1);
    TVynUnit* runner = w.Add(uk_Militia, 10, 10, 1);
    runner->SetDirection(dir_E);
    // At 2 tiles per tick eastwards the runner outpaces an arrow, which does at most 0.80 and
    // starts 5 tiles behind, so the gap only widens.
    runner->SetAction(new TMovingStay(runner, 2), 0);
    SetRandomSeed(777);

    // Running away faster than the arrow: no root in the future.
    int32_t seed = QorSeed;
    // Zero ticks is the answer when no shot is made. The speed is drawn before the meeting point
    // is worked out, so even this refused shot moves the seed on by one.
    EXPECT_EQ(w.Projectiles.ShootAtUnit(F(5, 10), runner, 4, 10.99f, 0, pt_Arrow), 0);
    EXPECT_EQ(DrawsSince(seed), 1) << "the speed only";
    // A target on the start.
    EXPECT_EQ(w.Projectiles.ShootAtUnit(F(10, 5), still, 4, 10.99f, 0, pt_Arrow), 0);
    EXPECT_EQ(w.Projectiles.CountInFlight(), 0);
    EXPECT_TRUE(sounds.Played.empty());

    // A standing target 5 tiles away: t = 5 / speed, the base error only; four draws.
    seed = QorSeed;
    const uint16_t ticks = w.Projectiles.ShootAtUnit(F(5, 5), still, 4, 10.99f, 0, pt_Arrow);
    // The same draws as for a house, less the choice of a cell: the speed, two aim errors and the
    // arc.
    EXPECT_EQ(DrawsSince(seed), 4);
    ASSERT_EQ(w.Projectiles.CountInFlight(), 1);
    const TProjectile& p = w.Projectiles.Items()[0];
    EXPECT_LE(std::fabs(p.Aim.X - 10), 0.26f + 1e-4f);
    EXPECT_LE(std::fabs(p.Aim.Y - 5), 0.26f + 1e-4f);
    EXPECT_TRUE(Same(p.TargetPos, still->PositionF));
    EXPECT_TRUE(Same(p.ShotFrom, F(5, 5)));
    // The caller gets the flight time in whole ticks, rounded to the nearest: a length of 5 at
    // speed 0.75 gives 6.67 and so 7.
    EXPECT_EQ(ticks, uint16_t(std::lround(p.Length / p.FlightSpeed)));
    EXPECT_GE(p.FlightSpeed, 0.70f);
    EXPECT_LE(p.FlightSpeed, 0.80f);
    ASSERT_EQ(sounds.Played.size(), 1u);
    EXPECT_EQ(sounds.Played[0].first, sfx_BowShoot);

    // Never into a friend on the landing tile: then the exact position.
    TVynUnit* friendly = w.Add(uk_Militia, 10, 15, 0);
    w.Players.Enemy.clear();
    w.Projectiles.ShootAtUnit(F(5, 15), friendly, 4, 10.99f, 0, pt_Arrow);
    EXPECT_TRUE(Same(w.Projectiles.Items()[1].Aim, friendly->PositionF));
}

TEST(Projectiles, LengthIsKeptInRangeAndScalesTheArc) {
    TTestWorld w(OpenRows(40, 20));
    w.SetEnemies(0, 1);
    TVynUnit* far = w.Add(uk_Militia, 30, 5, 1);
    TVynUnit* near = w.Add(uk_Militia, 7, 10, 1);
    // One target is 25 tiles away, beyond the limit of 10.99, and the other only 2 tiles, below
    // the minimum of 4. Both are shot at all the same, with the aim moved to the nearest allowed
    // length.
    w.Projectiles.ShootAtUnit(F(5, 5), far, 4, 10.99f, 0, pt_Arrow);
    w.Projectiles.ShootAtUnit(F(5, 10), near, 4, 10.99f, 0, pt_Arrow);
    const TProjectile& a = w.Projectiles.Items()[0];
    const TProjectile& b = w.Projectiles.Items()[1];
    EXPECT_NEAR(Dist(a.Aim, a.ShotFrom), 10.99f, 1e-3f);
    EXPECT_GE(a.Arc, 1.6f - 0.5f - 1e-4f);
    EXPECT_LE(a.Arc, 1.6f + 0.5f + 1e-4f);
    EXPECT_NEAR(Dist(b.Aim, b.ShotFrom), 4, 1e-3f);
    EXPECT_EQ(b.Arc, 0);
    EXPECT_EQ(a.MaxLength, 10.99f);
}

TEST(Projectiles, AShotAtItsOwnStartHasNoArcAndNoNaN) {
    TTestWorld w(OpenRows(20, 20));
    TVynHouse* h = w.Houses(1).AddHouse(hk_Sawmill, 10, 10, 1, false);
    SetRandomSeed(31337);
    // Learn the cell the shot will take: after the speed draw, the cell draw.
    const int32_t seed = QorSeed;
    // This repeats the speed draw; its value is dropped and only the moved seed counts. The next
    // draw then yields the cell ShootAtHouse will pick, and putting the seed back makes the shot
    // go through the same sequence.
    SeededRandomSymmetric(0.05f);
    const TVynPoint cell = h->GetRandomCellWithin();
    SetRandomSeed(seed);
    w.Projectiles.ShootAtHouse(PointToPointF(cell), h, 0, 6.99f, 0, pt_TowerRock);
    EXPECT_EQ(DrawsSince(seed), 5) << "speed, cell, two aim errors, arc";
    const TProjectile& p = w.Projectiles.Items()[0];
    // The errors and the arc are still drawn, but over a length of zero they must come to nothing.
    // An unguarded division by that length would bring in NaN.
    EXPECT_EQ(p.Arc, 0);
    EXPECT_TRUE(Same(p.Aim, PointToPointF(cell)));
    EXPECT_TRUE(std::isfinite(p.Length));
}

TEST(Projectiles, ArrivalDrawsHitsAndHouses) {
    TTestWorld w(OpenRows(30, 30));
    w.SetEnemies(0, 1);
    TVynUnit* u = w.Add(uk_Militia, 10, 5, 1);
    TVynHouse* h = w.Houses(1).AddHouse(hk_Sawmill, 20, 20, 1, false);
    const TVynPoint cell = h->GetRandomCellWithin();
    SetRandomSeed(5);
    auto fly = [&](TProjectileKind Kind, TVynPointF Start, TVynPointF Aim, float MaxLength) {
        w.Projectiles.AddItem(Start, Aim, 0, Kind, MaxLength, 1, 0.75f, Aim);
        int32_t seed = QorSeed;
        int draws = 0;
        while (w.Projectiles.CountInFlight() > 0) {
            // Taking the seed anew before each tick drops the earlier ticks from the count, so
            // what remains are the draws of the update in which the shot landed.
            seed = QorSeed;
            w.Projectiles.UpdateState();
        }
        draws = DrawsSince(seed);
        return draws;
    };
    // On the unit: the reach draw, then the damage draw.
    EXPECT_EQ(fly(pt_Arrow, F(5, 5), u->PositionF, 10.99f), 2);
    // Beyond the shot's range from its shooter: reached, but not harmed.
    const uint8_t hp = u->HitPoints;
    EXPECT_EQ(fly(pt_Arrow, F(5, 5), u->PositionF, 3), 1);
    EXPECT_EQ(u->HitPoints, hp);
    // On the ground: no draw; on a house: 1 damage.
    EXPECT_EQ(fly(pt_Arrow, F(5, 15), F(5, 25), 10.99f), 0);
    const uint16_t damage = h->Damage;
    EXPECT_EQ(fly(pt_Bolt, F(15, 20), PointToPointF(cell), 10.99f), 0);
    EXPECT_EQ(h->Damage, damage + 1);
    // A tower rock: the reach draw only; a rock on the ground harms no house.
    EXPECT_EQ(fly(pt_TowerRock, PointToPointF(cell), PointToPointF(cell), 6.99f), 0);
    EXPECT_EQ(h->Damage, damage + 1);
    EXPECT_EQ(fly(pt_TowerRock, F(5, 5), u->PositionF, 6.99f), 1);
}

TEST(Projectiles, OnlyAKillingHitCountsAKillAndRocksKillOutright) {
    TTestWorld w(OpenRows(30, 30));
    w.SetEnemies(0, 1);
    TVynUnit* u = w.Add(uk_Militia, 10, 5, 1);
    // Each damaging arrow takes one point, so the unit goes 3, 2, 1, 0. The number of shots needed
    // depends on the seed, because an arrow can land without harm.
    u->HitPoints = 3;
    SetRandomSeed(11);
    int hits = 0;
    for (int shot = 0; shot < 200 && !u->IsDeadOrDying(); shot++) {
        const uint8_t before = u->HitPoints;
        w.Projectiles.AddItem(F(5, 5), u->PositionF, 0, pt_Arrow, 10.99f, 1, 0.75f, u->PositionF);
        while (w.Projectiles.CountInFlight() > 0) w.Projectiles.UpdateState();
        if (u->HitPoints < before) hits++;
        EXPECT_EQ(w.Players.Stats[0].GetWarriorsKilled(), u->IsDeadOrDying() ? 1 : 0);
    }
    EXPECT_EQ(hits, 3);
    EXPECT_TRUE(u->IsDeadOrDying());

    TVynUnit* big = w.Add(uk_Swordman, 20, 5, 1);
    w.Projectiles.AddItem(F(15, 5), big->PositionF, 0, pt_TowerRock, 6.99f, 1, 0.8f, big->PositionF);
    while (w.Projectiles.CountInFlight() > 0) w.Projectiles.UpdateState();
    EXPECT_TRUE(big->IsDeadOrDying());
    EXPECT_EQ(w.Players.Stats[0].GetWarriorsKilled(), 2);
    // A rock at the dying unit does nothing more.
    w.Projectiles.AddItem(F(15, 5), big->PositionF, 0, pt_TowerRock, 6.99f, 1, 0.8f, big->PositionF);
    while (w.Projectiles.CountInFlight() > 0) w.Projectiles.UpdateState();
    EXPECT_EQ(w.Players.Stats[0].GetWarriorsKilled(), 2);
}

TEST(Projectiles, SectionSavesOnlyShotsInFlightAndDamagedCopiesFail) {
    TTestWorld w(OpenRows(30, 30));
    for (int i = 0; i < 16; i++)
        w.Projectiles.AddItem(F(5, 5), F(float(6 + i), 9), 0, TProjectileKind(i % 4), 10.99f, 1, 0.75f,
                              F(float(6 + i), 9));
    ASSERT_EQ(w.Projectiles.Items().size(), 16u);
    // Removing leaves holes instead of closing up: the shots in slots 2, 7 and 13, of kinds 2, 3
    // and 1, stay where they are among the 16.
    for (int i = 0; i < 16; i++)
        if (i != 2 && i != 7 && i != 13) w.Projectiles.RemoveItem(i);
    const std::vector<uint8_t> bytes = Saved(w.Projectiles);
    // The section opens with 2 bytes and an 11-byte tag, followed by a 4-byte count and 64 bytes
    // for each shot: 13 + 4 + 192 = 209 for three shots.
    const size_t head = 2 + 11;
    ASSERT_EQ(bytes.size(), head + 4 + 3 * 64);
    int32_t count;
    std::memcpy(&count, &bytes[head], 4);
    EXPECT_EQ(count, 3);

    TVynProjectiles loaded;
    TVynMemoryStream s = StreamOf(bytes, bytes.size());
    loaded.Load(s);
    EXPECT_EQ(loaded.Items().size(), 3u);
    EXPECT_EQ(Saved(loaded), bytes);
    // A free slot is reused before the array grows.
    w.Projectiles.AddItem(F(5, 5), F(9, 9), 0, pt_Bolt, 10.99f, 1, 0.75f, F(9, 9));
    EXPECT_EQ(w.Projectiles.Items().size(), 16u);

    const size_t first = head + 4;
    const float nan = std::nanf("");
    std::vector<uint8_t> nanBytes(4);
    std::memcpy(nanBytes.data(), &nan, 4);
    // Offsets count from the first record, so first + 64 + 52 lies in the second one. The kinds
    // used above run from 0 to 3, which makes 4 the first unknown one, and a count of 4 would need
    // 64 bytes more than there are.
    worldfix::ExpectDamagedCopiesFail(
        bytes, 7,
        {{first + 40, {4}, "unknown kind"},
         {first + 44, {0, 0, 0, 0}, "a free slot in the section"},
         {first + 64 + 52, nanBytes, "not a number"},
         {first + 41, {9}, "bad owner"},
         {head, {4, 0, 0, 0}, "count beyond the bytes"},
         {2, {'X'}, "wrong tag"}},
        [&](TVynMemoryStream& S) { loaded.Load(S); }, [&] { return Saved(loaded); });
}

TEST(Projectiles, AShotAfterALandingGoesWhereItWouldAfterASaveAndLoad) {
    TTestWorld w(OpenRows(30, 30));
    w.Projectiles.AddItem(F(5, 5), F(6, 5), 0, pt_Arrow, 10.99f, 1, 0.75f, F(6, 5));
    w.Projectiles.AddItem(F(5, 5), F(15, 5), 0, pt_Arrow, 10.99f, 1, 0.75f, F(15, 5));
    for (int t = 0; t < 100 && w.Projectiles.CountInFlight() == 2; t++) w.Projectiles.UpdateState();
    ASSERT_EQ(w.Projectiles.CountInFlight(), 1);
    TVynProjectiles loaded;
    const std::vector<uint8_t> bytes = Saved(w.Projectiles);
    TVynMemoryStream s = StreamOf(bytes, bytes.size());
    loaded.Load(s);
    // The landed arrow was added first and the survivor second. If the bolt took the freed place
    // in front, the running pool would save it before the old arrow, while the loaded pool,
    // holding only that arrow, would save it after. Equal bytes rule that out.
    for (TVynProjectiles* p : {&w.Projectiles, &loaded})
        p->AddItem(F(5, 5), F(5, 12), 0, pt_Bolt, 10.99f, 1, 0.75f, F(5, 12));
    EXPECT_EQ(Saved(w.Projectiles), Saved(loaded)); // the old shot first in both
}

namespace {
class TMissilePool : public TRenderPool {
public:
    std::vector<std::pair<uint8_t, float>> Missiles; // kind, fraction
    void QueueMissile(uint8_t Kind, TVynPointF, float Fraction, uint8_t, TVynPointF) override {
        Missiles.push_back({Kind, Fraction});
    }
};
} // namespace

TEST(Projectiles, PaintingQueuesShotsInFlightAndHidesARisingRockAtFirst) {
    TTestWorld w(OpenRows(30, 30));
    TMissilePool pool;
    SetRenderPool(&pool);
    w.Projectiles.AddItem(F(5, 5), F(12, 5), 0, pt_Arrow, 10.99f, 1, 0.75f, F(12, 5));
    w.Projectiles.AddItem(F(5, 20), F(5, 14), 0, pt_TowerRock, 6.99f, 1, 0.8f, F(5, 14)); // up the screen
    w.Projectiles.Paint();
    ASSERT_EQ(pool.Missiles.size(), 1u);
    EXPECT_EQ(pool.Missiles[0].first, pt_Arrow);
    EXPECT_EQ(pool.Missiles[0].second, 0);
    w.Projectiles.UpdateState();
    pool.Missiles.clear();
    w.Projectiles.Paint();
    ASSERT_EQ(pool.Missiles.size(), 2u);
    // The fraction is measured against MaxLength and not against the 7 tiles of this flight: one
    // tick gives 0.75 / 10.99 = 0.068, where 0.75 / 7 would give 0.107.
    EXPECT_NEAR(pool.Missiles[0].second, 0.75f / 10.99f, 1e-6f);
    EXPECT_EQ(pool.Missiles[1].first, pt_TowerRock);
    SetRenderPool(nullptr);
}
