/*
 * Launches shots at units and houses, moves them tick by tick and settles what they hit. The two
 * Shoot methods choose a landing point with random error and pass it to AddItem, which fills a
 * slot; UpdateState advances each shot, applies its hit on arrival and drops it, while Paint only
 * reads. The landing point is fixed at launch, so a target that changes course can be missed. A
 * FlightSpeed of 0 marks a free slot throughout. Draws come from the seeded generator, so their
 * number and order affect the outcome of the game.
 */
#include "Vyn_Projectiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_Math.h"
#include "Vyn_PlayerStats.h"
#include "Vyn_PlayersContext.h"
#include "Vyn_Random.h"
#include "Vyn_RenderHooks.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_SoundHooks.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"
#include "houses/Vyn_Houses.h"
#include "units/Vyn_Units.h"

TVynProjectiles* gProjectiles = nullptr;

namespace {

// AimErrorPerSpeed widens the error for a moving target, and the offsets shift only the start of
// the drawn path. AttackFrom names the unit kind whose Attack value a hit uses; the rock needs
// none, as its hit does not look at attack or defence.
struct TProjectileKindData {
    float Speed, ArcBase, ArcVariation, AimError, AimErrorPerSpeed, AimErrorHouse, OffsetX, OffsetY;
    TSoundFX LaunchSound, ArrivalSound;
    TUnitKind AttackFrom;
};

// Indexed by TProjectileKind, so the rows must stay in the order of that enumeration.
const TProjectileKindData KindData[PROJECTILE_KIND_MAX + 1] = {
    {0.75f, 1.6f, 0.5f, 0.26f, 2, 0.6f, 0.5f, 0.2f, sfx_BowShoot, sfx_ArrowHit, uk_Bowman},
    {0.75f, 1.4f, 0.4f, 0.29f, 2, 0.6f, 0.5f, 0.2f, sfx_CrossbowShoot, sfx_ArrowHit, uk_Crossbowman},
    {0.6f, 2.5f, 1.0f, 0.26f, 2, 0.6f, 0.5f, 0.2f, sfx_None, sfx_ArrowHit, uk_Rogue},
    {0.8f, 1.2f, 0.2f, 0.2f, 3, 0, -0.25f, -0.5f, sfx_RockThrow, sfx_None, uk_None}};

constexpr int32_t GROW_BY = 8;
constexpr float PI_F = 3.14159265358979f;

TTerrain& Terrain() {
    VYN_ASSERT(gTerrain != nullptr, "Projectiles need a terrain");
    return *gTerrain;
}

float LengthF(float X, float Y) {
    return std::sqrt(X * X + Y * Y);
}

float KeptWithin(float V, float Lo, float Hi) {
    return std::max(Lo, std::min(V, Hi));
}

void PlayAt(TSoundFX Sound, TVynPointF P) {
    if (Sound != sfx_None) gSoundLib->PlayEffectAt(Sound, P, 1, true);
}

void CountKill(int8_t Owner, TUnitKind Kind) {
    if (TVynPlayerStats* s = PlayersContext().PlayerStats(Owner)) s->CountUnitKilled(Kind);
}

// From A towards B, the fraction T of the way.
TVynPointF Along(TVynPointF A, TVynPointF B, float T) {
    return MakePointF(A.X + (B.X - A.X) * T, A.Y + (B.Y - A.Y) * T);
}

bool FiniteF(float V) {
    return std::isfinite(V);
}

} // namespace

// Returns the flight time in ticks, or 0 when no shot was launched because it could not meet the
// target.
uint16_t TVynProjectiles::ShootAtUnit(TVynPointF Start, const TVynUnit* Target, float MinLength,
                                      float MaxLength, int8_t Owner, TProjectileKind Kind) {
    VYN_ASSERT(Target != nullptr && Kind <= PROJECTILE_KIND_MAX, "Assertion failure");
    const TProjectileKindData& k = KindData[Kind];
    const float dX = Target->PositionF.X - Start.X, dY = Target->PositionF.Y - Start.Y;
    const TVynPointF v = Target->GetMovementVector();
    const float speed = k.Speed + SeededRandomSymmetric(0.05f);

    // When the shot meets the target: |d + v t| = speed t.
    const float a = v.X * v.X + v.Y * v.Y - speed * speed;
    // Squaring that equation gives a t² + b t + c = 0. For a target standing 6 away and a speed of
    // 0.75, a is -0.5625, b is 0, c is 36 and D is 81; the roots are -8 and 8, and the shot meets
    // it after 8 ticks.
    const float b = 2 * (dX * v.X + dY * v.Y);
    const float c = dX * dX + dY * dY;
    const float D = b * b - 4 * a * c;
    float t = 0;
    // A negative D means the shot never catches the target. With a at 0 the target is as fast as
    // the shot, and the formula would divide by zero.
    if (D >= 0 && a != 0) {
        const float t1 = (-b + std::sqrt(D)) / (2 * a);
        const float t2 = (-b - std::sqrt(D)) / (2 * a);
        // With two meetings ahead the earlier one counts; with one root in the past, the larger is
        // the one still to come.
        if (t1 > 0 && t2 > 0)
            t = std::min(t1, t2);
        else if (t1 >= 0 || t2 >= 0)
            t = std::max(t1, t2);
    }
    if (t == 0) return 0;

    // For the first kind, a target moving 0.1 per tick raises the error from 0.26 to 0.46.
    const float error = k.AimError + LengthF(v.X, v.Y) * k.AimErrorPerSpeed;
    const float x = dX + v.X * t + SeededRandomSymmetric(error);
    const float y = dY + v.Y * t + SeededRandomSymmetric(error);
    const float dist = LengthF(x, y);
    // Applied along the same direction: a landing point nearer than MinLength is pushed out and
    // one beyond MaxLength is pulled in.
    const float len = KeptWithin(dist, MinLength, MaxLength);
    TVynPointF aim = Start;
    float arc = 0;
    // Drawn before the test of dist, so both outcomes use up the same number of random values.
    const float arcRandom = k.ArcBase + SeededRandomSymmetric(k.ArcVariation);
    // A shot aimed at its own start has no direction to be pushed out in: it drops where it starts.
    if (dist > 0) {
        aim = MakePointF(Start.X + x / dist * len, Start.Y + y / dist * len);
        // The arc grows with distance, from none at MinLength to full at MaxLength: with limits 4
        // and 12, a length of 8 gets half. Equal limits would divide by zero and leave the shot
        // flat.
        if (MaxLength > MinLength) arc = arcRandom * (len - MinLength) / (MaxLength - MinLength);
    }

    // Never into a friend standing at the landing point: then straight at the target.
    const TVynPoint tile = RoundPointF(aim);
    if (aim.X >= 0 && aim.Y >= 0 && Terrain().TileInsideMap(tile.X, tile.Y))
        if (const TVynUnit* u = Terrain().FindUnitAt(tile))
            if (PlayersContext().CheckAlliance(Owner, u->Owner) == at_Ally) aim = Target->PositionF;

    return AddItem(Start, Target->PositionF, Owner, Kind, MaxLength, arc, speed, aim);
}

void TVynProjectiles::ShootAtHouse(TVynPointF Start, const TVynHouse* House, float MinLength, float MaxLength,
                                   int8_t Owner, TProjectileKind Kind) {
    VYN_ASSERT(House != nullptr && Kind <= PROJECTILE_KIND_MAX, "Assertion failure");
    const TProjectileKindData& k = KindData[Kind];
    const float speed = k.Speed + SeededRandomSymmetric(0.05f);
    const TVynPointF cell = PointToPointF(House->GetRandomCellWithin());
    // The two errors are drawn in separate statements because C++ does not fix the order in which
    // function arguments are evaluated; inside the MakePointF call, x and y could swap draws
    // between builds.
    const float ax = cell.X + SeededRandomSymmetric(k.AimErrorHouse);
    const float ay = cell.Y + SeededRandomSymmetric(k.AimErrorHouse);
    const TVynPointF aim = MakePointF(ax, ay);
    const float dist = PointDistanceF(Start, aim);
    const float len = KeptWithin(dist, MinLength, MaxLength);
    const float arcRandom = k.ArcBase + SeededRandomSymmetric(k.ArcVariation);
    // Only the arc uses the limited length; the landing point stays where it is. Inside the range
    // the factor is 1, while with MinLength 4 a distance of 2 doubles the arc.
    const float arc = dist > 0 ? arcRandom * len / dist : 0;
    AddItem(Start, cell, Owner, Kind, MaxLength, arc, speed, aim);
}

uint16_t TVynProjectiles::AddItem(TVynPointF Start, TVynPointF TargetPos, int8_t Owner, TProjectileKind Kind,
                                  float MaxLength, float Arc, float Speed, TVynPointF Aim) {
    // A speed of 0 would mark the new shot as a free slot and divide by zero in the flight time.
    VYN_ASSERT(Kind <= PROJECTILE_KIND_MAX && Speed > 0, "Assertion failure");
    size_t i = 0;
    while (i < FItems.size() && FItems[i].FlightSpeed != 0) i++;
    if (i == FItems.size()) FItems.resize(FItems.size() + GROW_BY, TProjectile{});
    const TTerrain& t = Terrain();
    const TProjectileKindData& k = KindData[Kind];
    // Taken only after the resize above, which may move the elements.
    TProjectile& p = FItems[i];
    p = TProjectile{};
    p.Kind = Kind;
    p.FlightSpeed = Speed;
    p.Arc = Arc;
    p.Owner = Owner;
    p.TargetPos = TargetPos;
    // The random error can carry a shot over the border. On a map 64 wide, X is held to 63.99 at
    // most, so the landing point stays below the map size.
    p.Aim =
        MakePointF(KeptWithin(Aim.X, 0, float(t.MapX) - 0.01f), KeptWithin(Aim.Y, 0, float(t.MapY) - 0.01f));
    p.ShotFrom = Start;
    p.ScreenStart = MakePointF(Start.X + k.OffsetX, t.RaisePointByHeight(Start).Y + k.OffsetY);
    p.ScreenEnd = MakePointF(p.Aim.X + 0.5f, t.RaisePointByHeight(p.Aim).Y + 0.5f);
    p.Position = 0;
    // Measured between the drawn points, which include terrain height, so a slope changes how long
    // the shot flies.
    p.Length = PointDistanceF(p.ScreenStart, p.ScreenEnd);
    p.MaxLength = MaxLength;
    const TVynPoint s = RoundPointF(Start);
    if (PlayersContext().LocalTileVisibility(s.X, s.Y) > 254) PlayAt(k.LaunchSound, Start);
    // Length 6 at speed 0.75 gives 8 ticks.
    return uint16_t(EnsureRange<int32_t>(Round(p.Length / p.FlightSpeed), 0, 65535));
}

// Only frees the slot. The array keeps its size, so the loop in UpdateState can go on by index and
// pack once at the end.
void TVynProjectiles::RemoveItem(int32_t Index) {
    FItems.at(size_t(Index)).FlightSpeed = 0;
}

int32_t TVynProjectiles::CountInFlight() const {
    int32_t n = 0;
    for (const TProjectile& p : FItems)
        if (p.FlightSpeed != 0) n++;
    return n;
}

void TVynProjectiles::UpdateState() {
    const TVynPlayersContext& players = PlayersContext();
    for (size_t i = 0; i < FItems.size(); i++) {
        TProjectile& p = FItems[i];
        if (p.FlightSpeed == 0) continue;
        p.Position += p.FlightSpeed;
        // The window is one step wide, so a flight passes it in a single tick and the sound plays
        // once, shortly before arrival: with length 10 and speed 1 that is at position 4. A flight
        // of six steps or fewer is already past it after its first tick.
        if (players.LocalPointVisibility(p.Aim) == 255 && p.Length - 6 * p.FlightSpeed <= p.Position &&
            p.Position < p.Length - 5 * p.FlightSpeed)
            PlayAt(KindData[p.Kind].ArrivalSound, p.Aim);
        if (p.Position < p.Length) continue;

        TVynUnit* u = Terrain().FindUnitNearPointF(p.Aim);
        if (u) {
            // The nearer the unit is to the landing point, the likelier the hit: at 0.3 away it is
            // hit when r is below 0.7, and from a distance of 1 on it is missed.
            const double r = SeededRandomFloat();
            if (!(r < 1 - std::min(1.0f, PointDistanceF(u->PositionF, p.Aim)))) u = nullptr;
        }
        const bool fair = u && !u->IsDeadOrDying() && u->Visible && !IsAnimalKind(u->UnitType);
        if (p.Kind == pt_TowerRock) {
            // A rock takes all hit points at once. When it misses, it does nothing, to houses
            // either.
            if (fair && u->HitPointsDecrease(u->HitPointsMax())) CountKill(p.Owner, u->UnitType);
        } else if (fair && PointDistanceF(u->PositionF, p.ShotFrom) <= p.MaxLength) {
            // The quotient serves as a chance out of about a hundred, not as points: attack 50
            // against defence 3 gives 16, which is compared with a random number. A hit then costs
            // one hit point. The lower bound of 1 avoids dividing by zero.
            const int32_t damage = UnitDatOf(KindData[p.Kind].AttackFrom).Stats.Attack /
                                   std::max<int32_t>(UnitDatOf(u->UnitType).Stats.Defence, 1);
            // Only the hit that kills counts as a kill.
            if (damage >= SeededRandom(101) && u->HitPointsDecrease(1)) CountKill(p.Owner, u->UnitType);
        } else {
            // Also reached when a unit was there but is dying, hidden, an animal or out of range;
            // the shot can then still damage a house on the tile.
            const TVynPoint tile = RoundPointF(p.Aim);
            if (TVynHouse* h = players.HousesHitTest(tile.X, tile.Y))
                if (!h->IsDestroyed && h->AddDamage(1))
                    if (TVynPlayerStats* s = players.PlayerStats(p.Owner))
                        s->CountHouseDestroyed(h->HouseKind);
        }
        RemoveItem(int32_t(i));
    }
    // Packed after every tick, as a loaded game's are: a game resumed from a save must put its
    // next shots, and so draw their hits, in the same order as the game that went on.
    FItems.erase(std::remove_if(FItems.begin(), FItems.end(), [](const TProjectile& P) { return P.FlightSpeed == 0; }),
                 FItems.end());
}

bool TVynProjectiles::ProjectileVisible(const TProjectile& P) const {
    // Position is a distance, not a fraction. A rock covers about 0.8 per tick, so one thrown up
    // the screen is hidden only until its first move.
    return !(P.Kind == pt_TowerRock && P.ScreenEnd.Y < P.ScreenStart.Y && P.Position < 0.2f);
}

void TVynProjectiles::Paint() const {
    for (const TProjectile& p : FItems) {
        if (p.FlightSpeed == 0 || !ProjectileVisible(p)) continue;
        // A shot with no distance to cover counts as arrived, which avoids dividing by zero.
        const float t = p.Length > 0 ? p.Position / p.Length : 1;
        TVynPointF drawn = Along(p.ScreenStart, p.ScreenEnd, t);
        const TVynPointF ground = Along(p.ShotFrom, p.Aim, t);
        if (p.Kind == pt_TowerRock) {
            // The cosine lifts the rock by the full arc at the start and by nothing at the end, so
            // it only falls. The sine used for the other kinds is 0 at both ends and highest
            // halfway.
            drawn.Y -= p.Arc * std::cos(PI_F * t / 2) + 0.4f;
            gRenderPool->QueueMissile(p.Kind, drawn, t, dir_N, ground);
        } else {
            drawn.Y -= p.Arc * std::sin(PI_F * t) + 0.4f;
            const float fraction = p.MaxLength > 0 ? p.Position / p.MaxLength : 1;
            gRenderPool->QueueMissile(p.Kind, drawn, fraction, DirectionBetweenF(p.ScreenStart, p.ScreenEnd),
                                      ground);
        }
        if (SW_SHOW_SHOT_PATHS) {
            gRenderAux->DrawShotPath(p.ScreenStart, p.ScreenEnd);
            gRenderAux->DrawShotPath(p.TargetPos, p.Aim);
        }
    }
}

// Shots are written as raw bytes, so the layout of TProjectile is part of the save format.
void TVynProjectiles::Save(TVynMemoryStream& S) const {
    S.WriteString("Projectiles");
    S.WriteInteger(CountInFlight());
    for (const TProjectile& p : FItems)
        if (p.FlightSpeed != 0) S.Write(&p, sizeof(p));
}

void TVynProjectiles::Load(TVynMemoryStream& S) {
    S.ReadAssert("Projectiles");
    const int32_t n = S.ReadCount(sizeof(TProjectile));
    // Filled and checked apart from FItems and swapped in at the end, so a bad record leaves the
    // present shots untouched.
    std::vector<TProjectile> items(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; i++) {
        TProjectile& p = items[size_t(i)];
        S.ReadBuffer(&p, sizeof(p));
        const std::string at = "Projectile " + std::to_string(i) + ": ";
        // The kind is used as an index into KindData, so an unknown one must not get through.
        if (p.Kind > PROJECTILE_KIND_MAX) throw EStreamError(at + "unknown kind " + std::to_string(p.Kind));
        for (float f :
             {p.ScreenStart.X, p.ScreenStart.Y, p.ScreenEnd.X, p.ScreenEnd.Y, p.TargetPos.X, p.TargetPos.Y,
              p.Aim.X, p.Aim.Y, p.ShotFrom.X, p.ShotFrom.Y, p.Arc, p.Position, p.Length, p.MaxLength})
            if (!FiniteF(f)) throw EStreamError(at + "a value that is not a number");
        // Written as a negated comparison so that NaN, for which every ordering test is false, is
        // refused too. A speed of 0 would load as a free slot.
        if (!(p.FlightSpeed > 0) || !FiniteF(p.FlightSpeed)) throw EStreamError(at + "bad flight speed");
        if (p.Owner < 0 || p.Owner > 7) throw EStreamError(at + "bad owner " + std::to_string(p.Owner));
    }
    FItems.swap(items);
}
