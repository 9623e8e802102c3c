#pragma once
// Short-lived marks on the map and the minimap: beacons that players place for their allies, and
// the alerts where the local player is under attack, which repeat a spoken warning while the spot
// stays out of view. Not saved.
#include <cstdint>
#include <memory>
#include <vector>

#include "Vyn_Points.h"
#include "Vyn_SoundHooks.h"

enum TAlertKind : uint8_t {
    ak_Beacon,
    ak_Attacked
};

constexpr uint32_t BEACON_LIFETIME = 80;   // ticks
constexpr uint32_t ATTACKED_LIFETIME = 60; // ticks
constexpr int32_t MAX_BEACONS_PER_OWNER = 6;
constexpr float ATTACKED_MERGE_DISTANCE = 24; // tiles

class TVynAlert {
public:
    TVynAlert(TAlertKind AKind, uint32_t Tick, int8_t AOwner, TVynPointF ALoc);
    virtual ~TVynAlert() = default;

    TAlertKind fAlertKind;
    uint32_t fExpiryTick;
    TVynPointF fLoc;
    int8_t fOwner;

    virtual TVynPic GetMinimapIcon() const = 0;
    virtual TVynPointI GetIconOffset() const = 0;
    // A sprite of the GUI set; 0 for none.
    virtual uint16_t GetMapSprite() const = 0;
    virtual uint32_t GetColor() const = 0;
    virtual bool IsShownOnMinimap() const = 0;
    virtual bool IsShownOnMap() const = 0;
    virtual void Update(const TVynRect& Visible) {}

    bool IsExpired(uint32_t Tick) const { return Tick >= fExpiryTick; }
};

class TVynAlertBeacon : public TVynAlert {
public:
    TVynAlertBeacon(TVynPointF ALoc, uint32_t Tick, int8_t AOwner);
    TVynPic GetMinimapIcon() const override { return {rx_GUI, 54}; }
    TVynPointI GetIconOffset() const override { return {-4, -10}; }
    uint16_t GetMapSprite() const override { return 250; }
    uint32_t GetColor() const override;
    bool IsShownOnMinimap() const override { return true; }
    bool IsShownOnMap() const override { return true; }
};

class TVynAlertAttacked : public TVynAlert {
public:
    TVynAlertAttacked(TVynPointF ALoc, uint32_t Tick, TAttackNotification AAsset, int8_t AOwner);
    TAttackNotification fAsset;
    uint8_t fLastLookedAt = 254; // updates since the spot was last in view

    TVynPic GetMinimapIcon() const override { return {rx_GUI, 53}; }
    TVynPointI GetIconOffset() const override { return {-11, -7}; }
    uint16_t GetMapSprite() const override { return 0; }
    uint32_t GetColor() const override;
    bool IsShownOnMinimap() const override { return fLastLookedAt >= 20; }
    bool IsShownOnMap() const override { return false; }
    void Update(const TVynRect& Visible) override;
    void Renew(uint32_t Tick) { fExpiryTick = Tick + ATTACKED_LIFETIME; }
};

// The running game's alerts; the tick and the view come from the game session.
class TVynAlerts {
public:
    int32_t GetCount() const { return int32_t(FAlerts.size()); }
    TVynAlert* GetAlert(int32_t Index) const;

    void AddBeacon(TVynPointF Loc, int8_t Owner);
    void AddAttacked(TVynPointF Loc, int8_t Owner, TAttackNotification Asset);
    void Paint() const;
    // Once per game timer event.
    void UpdateState();

private:
    std::vector<std::unique_ptr<TVynAlert>> FAlerts; // in the order added
};
