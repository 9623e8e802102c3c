#pragma once
// Small helpers the map editor screen's files share.
#include <algorithm>
#include <cstdint>
#include <string>

#include "Vyn_Resource.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_ResourceWares.h"
#include "Vyn_TextLibrary.h"

namespace mapedit {

inline std::string Txt(int32_t Id) {
    return gTextLibrary ? gTextLibrary->GetText(uint16_t(Id)) : std::string();
}

template <typename TList, typename TItem> bool Contains(const TList& List, const TItem* Item) {
    return Item && std::find(List.begin(), List.end(), Item) != List.end();
}

// The data of a kind, when the resources are loaded; nullptr otherwise.
inline const TVynHouseDatClass* HouseDat(THouseKind Kind) {
    return gResource && gResource->HouseDat() ? &gResource->HouseDat()->GetHouseDat(Kind) : nullptr;
}
inline const TVynUnitDatClass* UnitDat(TUnitKind Kind) {
    return gResource && gResource->UnitDat() ? &gResource->UnitDat()->GetUnitDat(Kind) : nullptr;
}
inline const TVynResourceDat* WareDat(TWareKind Ware) {
    return gResource && gResource->Wares() ? &gResource->Wares()->GetResourceDat(Ware) : nullptr;
}

} // namespace mapedit
