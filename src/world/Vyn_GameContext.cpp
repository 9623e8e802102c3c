/*
 * Gives access to the installed game context and supplies the default answers, which come from
 * gResource and gTextLibrary when those exist and are 0, null or a placeholder text otherwise.
 */
#include "Vyn_GameContext.h"

#include "Vyn_Resource.h"
#include "Vyn_TextLibrary.h"

namespace {
TVynGameContext gNullContext;
TVynGameContext* gContext = &gNullContext;
} // namespace

uint32_t TVynGameContext::GetDATCRC() const {
    return gResource ? gResource->GetDATCRC() : 0;
}

std::string TVynGameContext::GetText(int32_t Id) const {
    // The range check comes before the narrowing cast, which would turn 65536 into text 0.
    if (gTextLibrary && Id >= 0 && Id <= UINT16_MAX) return gTextLibrary->GetText(uint16_t(Id));
    return "~~~String " + std::to_string(Id) + " out of range!~~~";
}

int32_t TVynGameContext::NextID() {
    return ++FIDCounter;
}

const TVynUnitDatCollection* TVynGameContext::UnitDat() const {
    return gResource ? gResource->UnitDat() : nullptr;
}

const TVynHouseDatCollection* TVynGameContext::HouseDat() const {
    return gResource ? gResource->HouseDat() : nullptr;
}

TVynGameContext& GameContext() {
    return *gContext;
}

void SetGameContext(TVynGameContext* Context) {
    gContext = Context ? Context : &gNullContext;
}

std::string FormatText(const std::string& Fmt, const std::string& Arg) {
    size_t at = Fmt.find("%s");
    if (at == std::string::npos) return Fmt;
    // Only the first marker is replaced, and Arg is not searched, so a "%s" inside it stays as
    // text.
    return Fmt.substr(0, at) + Arg + Fmt.substr(at + 2);
}
