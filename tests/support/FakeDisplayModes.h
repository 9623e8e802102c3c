/*
 * Answers mode queries from fields the test fills in; only setting and restoring a mode add to
 * Log, in call order.
 */
#pragma once
// A display system that reports the modes it is given and records what it is asked.
#include <string>
#include <vector>

#include "Vyn_Resolutions.h"

class TFakeModes : public TVynDisplayModes {
public:
    std::vector<TVynDisplayMode> Modes;
    bool HasDesktop = true;
    TVynDisplayMode Desktop{1920, 1080, 32, 60};
    std::vector<std::string> Log;

    bool GetMode(int32_t Index, TVynDisplayMode& Mode) override {
        // Indices count from 0: with two modes, index 2 returns false and leaves Mode untouched.
        if (Index < 0 || Index >= int32_t(Modes.size())) return false;
        Mode = Modes[size_t(Index)];
        return true;
    }
    bool GetDesktopMode(TVynDisplayMode& Mode) override {
        // Mode is overwritten even when HasDesktop is false.
        Mode = Desktop;
        return HasDesktop;
    }
    void SetFullScreenMode(const TVynDisplayMode& M) override {
        // The default Desktop values would log as "set 1920x1080x32@60".
        Log.push_back("set " + std::to_string(M.Width) + "x" + std::to_string(M.Height) + "x" +
                      std::to_string(M.BitsPerPixel) + "@" + std::to_string(M.RefreshRate));
    }
    void RestoreDesktopMode() override { Log.push_back("restore"); }
};
