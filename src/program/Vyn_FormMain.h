#pragma once
// The program's one window: the render area covering the client, the input passed on to the game
// application, and the hidden debug tools (menu, status bar, debug controls) that F11 shows, drawn
// with the interface toolkit over the render area.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "Vyn_PlatformInput.h"

class TVynWindow;
class TVynDebugControls;

class TFormMain {
public:
    static constexpr int32_t MIN_CLIENT_WIDTH = 1024, MIN_CLIENT_HEIGHT = 576;
    static constexpr int32_t WINDOWED_WIDTH = 1024, WINDOWED_HEIGHT = 768;

    TFormMain();
    ~TFormMain();
    TFormMain(const TFormMain&) = delete;
    TFormMain& operator=(const TFormMain&) = delete;

    // Opens the window (hidden until the first ApplyWindowMode) with its GL context. Raises
    // EGameError naming what failed.
    void CreateWindow(const std::string& Caption);
    void DestroyWindow();
    TVynWindow* Window() const { return FWindow.get(); }

    // The four panels: map size, cursor, game time, frames per second.
    std::array<std::string, 4> StatusText{"Map size: -", "Cursor: 46.1 47.2", "Time: 02:15", "50.0 fps (50)"};
    void SetStatusText(int32_t Panel, const std::string& Text);

    void ApplyWindowMode(bool FullScreen);
    // Shows or hides the debug menu, status bar and controls; the render area always covers the
    // whole client area.
    void ToggleControlsVisibility(bool Show);
    bool ControlsVisible() const { return FControlsVisible; }
    TVynDebugControls* DebugControls() const { return FDebug.get(); }

    int32_t PanelWidth() const;
    int32_t PanelHeight() const;

    // One converted event: F11 and the debug tools first, then the game application.
    void HandleInput(const TVynInputEvent& E);
    // Draws the debug tools into the frame about to be presented.
    void PaintOverlay();

private:
    std::unique_ptr<TVynWindow> FWindow;
    std::unique_ptr<TVynDebugControls> FDebug;
    bool FControlsVisible = false;
};
