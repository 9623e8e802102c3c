#include "Vyn_GameView.h"

#include "Vyn_Game.h"
#include "gameplay/Vyn_GameMinimapLive.h"
#include "Vyn_MinimapSources.h"
#include "Vyn_RenderGL.h"
#include "Vyn_RenderPool.h"

TVynGameView::TVynGameView(uint16_t ScreenX, uint16_t ScreenY, TRenderGL* Renderer) : FRenderer(Renderer) {
    Viewport = std::make_unique<TViewport>(ScreenX, ScreenY);
    Viewport->SetHost(&ViewportHost);
    if (FRenderer && !FRenderer->Blind) FRenderPool = std::make_unique<TRenderPoolGL>(FRenderer);
    Resize(ScreenX, ScreenY);
}

TVynGameView::~TVynGameView() = default;

void TVynGameView::Resize(uint16_t X, uint16_t Y) {
    Viewport->SetScreenSize(X, Y);
    ViewportHost.PanelWidth = X;
    ViewportHost.PanelHeight = Y;
}

void TVynGameView::SetPointer(int32_t X, int32_t Y) {
    ViewportHost.HasPointer = true;
    ViewportHost.Pointer = {X, Y};
}

void TVynGameView::DrawWorld() {
    if (!FRenderPool || !FRenderer || FRenderer->Blind) return;
    FRenderPool->DrawFrame(*Viewport);
    FRenderer->SetProjection(rp_2D);
}

void TVynGameView::SyncMinimap(TVynMinimapView& View) {
    View.SetMinimap(nullptr);
    FMinimapSource.reset();
    if (gGame)
        if (auto* live = dynamic_cast<TVynGameMinimapLive*>(gGame->Minimap.get()))
            FMinimapSource = std::make_unique<TVynMinimapOfRender>(live->Minimap());
    if (!FViewportSource) FViewportSource = std::make_unique<TVynViewportFrameOfRender>(*Viewport);
    View.SetMinimap(FMinimapSource.get());
    View.SetViewport(FViewportSource.get());
}

void TVynGameView::DetachMinimap(TVynMinimapView& View) {
    View.SetMinimap(nullptr);
    View.SetViewport(nullptr);
}
