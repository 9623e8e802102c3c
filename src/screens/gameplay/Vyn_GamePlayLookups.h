#pragma once
// The lookups the gameplay screen's pages share: texts, the running game's command queue, and the
// kind tables' names and pictures. Each gives an empty answer while nothing is loaded.
#include <cstdint>
#include <string>

#include "Vyn_Game.h"
#include "Vyn_GameContext.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_ResourceWares.h"
#include "Vyn_TextLibrary.h"

namespace playscreen {

inline std::string Txt(int32_t Id) {
    return gTextLibrary ? gTextLibrary->GetText(uint16_t(Id)) : std::string();
}

// A text with one number in it ("%d", or "%s" in a hand-made text library).
inline std::string FormatNumber(const std::string& Fmt, int32_t N) {
    const size_t d = Fmt.find("%d");
    if (d != std::string::npos) return Fmt.substr(0, d) + std::to_string(N) + Fmt.substr(d + 2);
    return FormatText(Fmt, std::to_string(N));
}

inline TGameInputProcess* Queue() {
    return gGame ? gGame->GameInputProcess.get() : nullptr;
}

inline const TVynUnitDatClass* UnitKindDat(TUnitKind Kind) {
    return gResource && gResource->UnitDat() ? &gResource->UnitDat()->GetUnitDat(Kind) : nullptr;
}

inline std::string WareName(TWareKind Ware) {
    return gResource && gResource->Wares() ? gResource->Wares()->GetResourceDat(Ware).DisplayName()
                                           : std::string();
}

// Fallback is the picture shown without the ware tables.
inline uint16_t WareIcon(TWareKind Ware, uint16_t Fallback = 41) {
    return gResource && gResource->Wares() ? uint16_t(gResource->Wares()->GetResourceDat(Ware).IconSprite())
                                           : Fallback;
}

} // namespace playscreen
