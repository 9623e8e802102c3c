#include "Vyn_DebugControls.h"

TVynDebugControls::TVynDebugControls() = default;
TVynDebugControls::~TVynDebugControls() = default;

void TVynDebugControls::SetVisible(bool Show) {
    FVisible = Show;
}

void TVynDebugControls::Layout(int32_t, int32_t) {}

bool TVynDebugControls::HandleInput(const TVynInputEvent&) {
    return false;
}

void TVynDebugControls::Paint(const std::array<std::string, 4>&) {}
