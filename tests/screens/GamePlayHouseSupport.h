#pragma once
// The running demo mission with houses of the kinds the panel tests need, added through the
// player's own operations near the town's store, and clicks on the panel's controls.
#include "GamePlayInputSupport.h"

#include "Vyn_Resource.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_ResourceWares.h"
#include "Vyn_TextLibrary.h"
#include "houses/Vyn_HouseKinds.h"

namespace housefix {

inline std::string Txt(int32_t Id) {
    return gTextLibrary->GetText(uint16_t(Id));
}

inline std::string WareName(TWareKind W) {
    return gResource->Wares()->GetResourceDat(W).DisplayName();
}

inline uint16_t WareIcon(TWareKind W) {
    return uint16_t(gResource->Wares()->GetResourceDat(W).IconSprite());
}

inline std::string UnitName(TUnitKind K) {
    return gResource->UnitDat()->GetUnitDat(K).DisplayName();
}

class GamePlayHouse : public inputfix::GamePlayInput {
protected:
    uint32_t FTick = 0;

    // A house of the kind on free ground below the store, standing and complete, or a site.
    static TVynHouse* AddHouse(THouseKind K, bool Complete = true) {
        const TVynPoint near = gLocalPlayer->FindHouse(hk_Store)->GetEntrance();
        for (int32_t r = 3; r < 30; r++)
            for (int32_t dx = -r; dx <= r; dx++)
                for (int32_t dy : {r, -r}) {
                    const TVynPoint p{uint16_t(near.X + dx), uint16_t(near.Y + dy)};
                    if (!Seen(p) || !gLocalPlayer->CanAddHousePlan(p, K) || UnitNear(p)) continue;
                    TVynHouse* h = Complete ? gLocalPlayer->AddHouse(K, p.X, p.Y, true)
                                            : gLocalPlayer->AddHouseWIP(K, p);
                    EXPECT_NE(h, nullptr);
                    return h;
                }
        ADD_FAILURE() << "no place for a house of kind " << int(K);
        return nullptr;
    }
    // A unit stands on or next to the tile (a school's pupil appears at its entrance).
    static bool UnitNear(TVynPoint P) {
        for (int32_t y = P.Y - 4; y <= P.Y + 1; y++)
            for (int32_t x = P.X - 2; x <= P.X + 2; x++)
                if (x >= 1 && y >= 1 && x <= gTerrain->MapX && y <= gTerrain->MapY &&
                    gTerrain->FindUnitAt({uint16_t(x), uint16_t(y)}))
                    return true;
        return false;
    }
    // Selects the house as a map click does and lets the next tick open its panel.
    void Select(const TVynHouse* H) {
        gPlayers->SelectedObj = H;
        Tick();
    }
    void Tick() { S->UpdateState(++FTick); }

    static TVynPointI Middle(const TVynControl* C) {
        return {C->AbsLeft() + C->Width / 2, C->AbsTop() + C->Height / 2};
    }
    void ClickOn(const TVynControl* C, TMouseButton B = mbLeft) {
        ASSERT_TRUE(C->IsVisible());
        Press(B, Middle(C));
        Release(B, Middle(C));
    }
    // The panels of the house page that show now.
    std::vector<const TVynPanel*> ShownSubPages() const {
        std::vector<const TVynPanel*> v;
        for (const TVynPanel* p : {S->Panel_House_Common, S->Panel_HouseMarket, S->Panel_HouseStore,
                                   S->Panel_HouseSchool, S->Panel_HouseBarracks, S->Panel_HouseWoodcutter})
            if (p->IsVisible()) v.push_back(p);
        return v;
    }
};

} // namespace housefix
