#pragma once
// The window's debug tools: the menu bar, the status bar and the group of debug controls.
#include <array>
#include <cstdint>
#include <string>

#include "Vyn_PlatformInput.h"

class TVynDebugControls {
public:
    TVynDebugControls();
    ~TVynDebugControls();
    TVynDebugControls(const TVynDebugControls&) = delete;
    TVynDebugControls& operator=(const TVynDebugControls&) = delete;

    void SetVisible(bool Show);
    bool Visible() const { return FVisible; }
    void Layout(int32_t ClientWidth, int32_t ClientHeight);
    // True when the event hit the tools and went no further.
    bool HandleInput(const TVynInputEvent& E);
    void Paint(const std::array<std::string, 4>& Status);

private:
    bool FVisible = false;
};
