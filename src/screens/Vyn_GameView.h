#pragma once
// The camera of a running game's screen and what draws the map through it: the viewport with its
// window host, the render pool, and the minimap view's sources. The screens of a game own one each.
#include <memory>

#include "Vyn_Viewport.h"

class TRenderGL;
class TRenderPoolGL;
class TVynMinimapOfRender;
class TVynMinimapView;
class TVynViewportFrameOfRender;

// The camera's window, cursor and settings: the main object (MainHost) for the screen rectangle
// and activity, the pointer the screen saw last, the game settings' scroll speed and the cursors.
class TGameViewportHost : public TViewportHost {
public:
    bool GetCursorPos(int32_t& X, int32_t& Y) const override;
    bool GetScreenBounds(int32_t& Left, int32_t& Top, int32_t& Right, int32_t& Bottom) const override;
    bool IsFormActive() const override;
    uint8_t ScrollSpeed() const override;
    uint8_t GetCursor() const override;
    void SetCursor(uint8_t Kind) override;
    // The pointer in render-panel coordinates: the panel's centre until it has moved.
    bool HasPointer = false;
    TVynPointI Pointer;
    // The render panel's size, for a main object that knows no screen.
    int32_t PanelWidth = 0, PanelHeight = 0;
};

class TVynGameView {
public:
    // Renderer may be nullptr: nothing is drawn, the camera still works.
    TVynGameView(uint16_t ScreenX, uint16_t ScreenY, TRenderGL* Renderer);
    ~TVynGameView();
    TVynGameView(const TVynGameView&) = delete;
    TVynGameView& operator=(const TVynGameView&) = delete;

    std::unique_ptr<TViewport> Viewport;
    TGameViewportHost ViewportHost;

    // The render pool, when the renderer draws; nullptr otherwise.
    TRenderPoolGL* RenderPool() const { return FRenderPool.get(); }
    void Resize(uint16_t X, uint16_t Y);
    // The pointer as the screen saw it last, for the camera's edge scrolling.
    void SetPointer(int32_t X, int32_t Y);
    // The render pool's map frame through the viewport, then the 2D projection for the controls.
    void DrawWorld();
    // Points the view at the running game's minimap and this camera.
    void SyncMinimap(TVynMinimapView& View);
    // Unhooks the view before the sources go.
    void DetachMinimap(TVynMinimapView& View);

private:
    TRenderGL* FRenderer;
    std::unique_ptr<TRenderPoolGL> FRenderPool;
    std::unique_ptr<TVynMinimapOfRender> FMinimapSource;
    std::unique_ptr<TVynViewportFrameOfRender> FViewportSource;
};
