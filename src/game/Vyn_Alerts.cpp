/*
 * Keeps beacons and attack alerts in one list and lets them run out by game tick. The Add methods
 * stamp a new alert with the current tick, or renew an attack alert already near the spot.
 * UpdateState then drives the spoken warnings and removes what has expired, while Paint only
 * queues icons for drawing.
 */
#include "Vyn_Alerts.h"

#include "Vyn_Errors.h"
#include "Vyn_GameSession.h"
#include "Vyn_PlayersContext.h"
#include "Vyn_RenderHooks.h"

// The expiry tick is the first one on which the alert no longer counts: a beacon placed at tick
// 100 is expired at 180.
TVynAlert::TVynAlert(TAlertKind AKind, uint32_t Tick, int8_t AOwner, TVynPointF ALoc)
    : fAlertKind(AKind), fExpiryTick(Tick + (AKind == ak_Beacon ? BEACON_LIFETIME : ATTACKED_LIFETIME)),
      fLoc(ALoc), fOwner(AOwner) {}

TVynAlertBeacon::TVynAlertBeacon(TVynPointF ALoc, uint32_t Tick, int8_t AOwner)
    : TVynAlert(ak_Beacon, Tick, AOwner, ALoc) {}

uint32_t TVynAlertBeacon::GetColor() const {
    return PlayersContext().FlagColor(fOwner);
}

TVynAlertAttacked::TVynAlertAttacked(TVynPointF ALoc, uint32_t Tick, TAttackNotification AAsset,
                                     int8_t AOwner)
    : TVynAlert(ak_Attacked, Tick, AOwner, ALoc), fAsset(AAsset) {}

uint32_t TVynAlertAttacked::GetColor() const {
    return PlayersContext().FlagColor(fOwner);
}

void TVynAlertAttacked::Update(const TVynRect& Visible) {
    if (PointFInRect(fLoc, Visible)) {
        fLastLookedAt = 0;
        return;
    }
    // Out of view for 20 updates: announce, then again every 20 updates.
    fLastLookedAt = fLastLookedAt >= 39 ? 20 : uint8_t(fLastLookedAt + 1);
    if (fLastLookedAt == 20 && fOwner == GameSession().LocalPlayerIndex())
        gSoundLib->PlayAttackNotice(fAsset);
}

TVynAlert* TVynAlerts::GetAlert(int32_t Index) const {
    VYN_ASSERT(Index >= 0 && Index < GetCount(), "Alert index out of range");
    return FAlerts[size_t(Index)].get();
}

void TVynAlerts::AddBeacon(TVynPointF Loc, int8_t Owner) {
    const uint32_t tick = GameSession().GameTick();
    int32_t live = 0;
    size_t oldest = 0;
    for (size_t i = 0; i < FAlerts.size(); i++) {
        const TVynAlert& a = *FAlerts[i];
        if (a.fAlertKind != ak_Beacon || a.fOwner != Owner || a.IsExpired(tick)) continue;
        // Beacons share one lifetime, so the earliest expiry marks the one placed first. Expired
        // beacons still in the list do not count towards the limit.
        if (live == 0 || a.fExpiryTick < FAlerts[oldest]->fExpiryTick) oldest = i;
        live++;
    }
    if (live >= MAX_BEACONS_PER_OWNER) FAlerts.erase(FAlerts.begin() + long(oldest));
    FAlerts.push_back(std::make_unique<TVynAlertBeacon>(Loc, tick, Owner));
    gSoundLib->PlayFileSound(fs_Beacon, false, 1.0f);
}

void TVynAlerts::AddAttacked(TVynPointF Loc, int8_t Owner, TAttackNotification Asset) {
    const uint32_t tick = GameSession().GameTick();
    for (const auto& a : FAlerts) {
        if (a->fAlertKind != ak_Attacked || a->fOwner != Owner) continue;
        auto* attacked = static_cast<TVynAlertAttacked*>(a.get());
        if (attacked->fAsset == Asset && PointDistanceF(attacked->fLoc, Loc) < ATTACKED_MERGE_DISTANCE) {
            // Only the expiry moves. The place and the view counter stay, so a long fight does not
            // restart the warning at each hit.
            attacked->Renew(tick);
            return;
        }
    }
    FAlerts.push_back(std::make_unique<TVynAlertAttacked>(Loc, tick, Asset, Owner));
}

void TVynAlerts::Paint() const {
    // The margin lets an icon show when its spot lies just outside the view.
    const TVynRect r = GrowRect(GameSession().VisibleFrame(), 4);
    for (const auto& a : FAlerts)
        if (a->IsShownOnMap() && PointFInRect(a->fLoc, r))
            gRenderPool->QueueAlertIcon(a->fLoc, a->GetMapSprite(), PlayersContext().FlagColor(a->fOwner));
}

void TVynAlerts::UpdateState() {
    const uint32_t tick = GameSession().GameTick();
    if (tick % 10 == 0) {
        const TVynRect visible = GameSession().VisibleFrame();
        for (size_t i = FAlerts.size(); i-- > 0;) FAlerts[i]->Update(visible);
    }
    // Going backwards, an erase shifts only alerts already visited.
    for (size_t i = FAlerts.size(); i-- > 0;)
        if (FAlerts[i]->IsExpired(tick)) FAlerts.erase(FAlerts.begin() + long(i));
}
