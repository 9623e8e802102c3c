// The determinism gate: a whole two-player war with its economy, run twice from one seed and
// resumed from a save half way, must end in the same bytes each time.
#include <gtest/gtest.h>

#include "BattleScenario.h"
#include "WorldFixture.h"

using worldfix::TPlayersWorld;

namespace {

constexpr uint32_t END = 3000;
constexpr uint32_t HALF = 1500;
constexpr int32_t SEED = 20260;

// What happened along the way, so that equal bytes mean more than an idle world.
struct TSeen {
    int32_t Hurt = 0;          // warriors below full health or dead, at most at any tick
    int32_t Deaths = 0;        // warriors killed
    int32_t Shots = 0;         // ticks on which an arrow left
    uint16_t HouseDamage = 0;  // the most damage a house took
    uint32_t Delivered = 0;    // timber and stone consumed by building
    uint32_t Sawn = 0;         // timber the sawmills made
};

class TGateRun {
public:
    TGateRun() : W(worldfix::OpenRows(64, 64), 2) {
        B = battle::Build(*W.Players, W.Terrain, battle::TCampSize{});
        SetRandomSeed(SEED);
    }
    void Run(uint32_t From, uint32_t To, TSeen* Seen = nullptr) {
        for (uint32_t t = From; t <= To; t++) {
            const int32_t before = W.Projectiles.CountInFlight();
            battle::Tick(*W.Players, W.Projectiles, t);
            if (Seen) Look(*Seen, W.Projectiles.CountInFlight() > before);
        }
    }
    std::vector<uint8_t> State() const { return battle::State(*W.Players, W.Terrain, W.Projectiles); }
    void Restore(const std::vector<uint8_t>& Bytes) { battle::Restore(*W.Players, W.Terrain, W.Projectiles, Bytes); }

    TPlayersWorld W;
    battle::TBattle B;

private:
    void Look(TSeen& S, bool Shot) {
        int32_t hurt = 0;
        S.Shots += Shot;
        S.Deaths = 0;
        S.Delivered = 0;
        S.Sawn = 0;
        for (int i = 0; i < 2; i++) {
            TVynPlayer& p = W.Player(i);
            S.Deaths += p.Stats.GetWarriorsKilled();
            S.Delivered += p.Stats.WareStats(wk_Timber).Consumed + p.Stats.WareStats(wk_Stone).Consumed;
            S.Sawn += p.Stats.WareStats(wk_Timber).Produced;
            for (int32_t k = 0; k < p.Units.Count(); k++)
                if (auto* u = dynamic_cast<TVynUnitWarrior*>(p.Units.GetUnit(k));
                    u && (u->IsDeadOrDying() || u->HitPoints < u->HitPointsMax()))
                    hurt++;
            for (int32_t k = 0; k < p.Houses.Count(); k++)
                S.HouseDamage = std::max(S.HouseDamage, p.Houses.GetHouse(k)->Damage);
        }
        S.Hurt = std::max(S.Hurt, hurt);
    }
};

} // namespace

TEST(DeterminismGate, AWarRunTwiceAndAWarResumedFromItsHalfwaySaveEndInTheSameBytes) {
    TSeen seen;
    std::vector<uint8_t> half, end;
    {
        TGateRun r;
        r.Run(1, HALF, &seen);
        half = r.State();
        r.Run(HALF + 1, END, &seen);
        end = r.State();
    }
    EXPECT_GT(seen.Hurt, 0) << "the armies fought";
    EXPECT_GT(seen.Deaths, 0) << "someone fell";
    EXPECT_GT(seen.Shots, 0) << "the bowmen shot";
    EXPECT_GT(seen.HouseDamage, 0) << "the raiders struck a house";
    EXPECT_GT(seen.Delivered, 0u) << "serfs carried wares to the plans";
    EXPECT_GT(seen.Sawn, 0u) << "the sawmills worked";
    EXPECT_NE(half, end);
    {
        TGateRun r;
        r.Run(1, HALF);
        EXPECT_EQ(r.State(), half);
        r.Run(HALF + 1, END);
        EXPECT_EQ(r.State(), end);
    }
    // Loaded over the running world: everything the run goes on with must come from the save.
    TGateRun r;
    r.Run(1, HALF);
    r.Restore(half);
    EXPECT_EQ(r.State(), half);
    r.Run(HALF + 1, END);
    EXPECT_EQ(r.State(), end);
}
