#include "Vyn_GameContext.h"

namespace {
TVynGameContext gNullContext;
TVynGameContext* gContext = &gNullContext;
} // namespace

std::string TVynGameContext::GetText(int32_t Id) const {
    return "Text " + std::to_string(Id);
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
    return Fmt.substr(0, at) + Arg + Fmt.substr(at + 2);
}
