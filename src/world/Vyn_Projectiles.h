#pragma once
// Arrows, bolts, sling stones and tower rocks in flight. A shot is aimed once, at launch; in flight
// nothing steers it, and on arrival it may hit the unit nearest its landing point or, missing every
// unit, damage the house standing there.
#include <cstdint>
#include <vector>

#include "Vyn_Points.h"

class TVynHouse;
class TVynMemoryStream;
class TVynUnit;

enum TProjectileKind : uint8_t {
    pt_Arrow,
    pt_Bolt,
    pt_SlingStone,
    pt_TowerRock
};
constexpr uint8_t PROJECTILE_KIND_MAX = pt_TowerRock;

// 64 bytes; also the save form, as it lies in memory.
struct TProjectile {
    TVynPointF ScreenStart;
    TVynPointF ScreenEnd;
    TVynPointF TargetPos;
    TVynPointF Aim;
    TVynPointF ShotFrom;
    TProjectileKind Kind;
    int8_t Owner;
    uint8_t Unused[2];
    float FlightSpeed; // 0: a free slot
    float Arc;
    float Position;
    float Length;
    float MaxLength;
};
static_assert(sizeof(TProjectile) == 64);

class TVynProjectiles {
public:
    TVynProjectiles() = default;

    // The flight time in ticks; 0 when no shot could be aimed (nothing is launched then).
    uint16_t ShootAtUnit(TVynPointF Start, const TVynUnit* Target, float MinLength, float MaxLength,
                         int8_t Owner, TProjectileKind Kind);
    void ShootAtHouse(TVynPointF Start, const TVynHouse* House, float MinLength, float MaxLength,
                      int8_t Owner, TProjectileKind Kind);
    uint16_t AddItem(TVynPointF Start, TVynPointF TargetPos, int8_t Owner, TProjectileKind Kind,
                     float MaxLength, float Arc, float Speed, TVynPointF Aim);
    void RemoveItem(int32_t Index);
    void UpdateState();
    void Paint() const;
    void Save(TVynMemoryStream& S) const;
    // A damaged section raises EStreamError and leaves the projectiles as they were.
    void Load(TVynMemoryStream& S);

    const std::vector<TProjectile>& Items() const { return FItems; }
    int32_t CountInFlight() const;

private:
    std::vector<TProjectile> FItems;
    bool ProjectileVisible(const TProjectile& P) const;
};

// The running game's projectiles; null while none is installed.
extern TVynProjectiles* gProjectiles;
