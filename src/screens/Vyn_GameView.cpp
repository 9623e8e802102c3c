/*
 * Connects a viewport to the window and the game around it, and draws the map through it. The
 * viewport asks its host for pointer, screen edges, scroll speed and cursor, and the host answers
 * from the main object and the globals, with fallbacks where those are absent. The view also lends
 * a minimap control two source objects that it owns itself, so DetachMinimap must be called before
 * the view is destroyed if the control lives on.
 */
#include "Vyn_GameView.h"

#include "Vyn_Game.h"
#include "Vyn_GameApp.h"
#include "gameplay/Vyn_GameMinimapLive.h"
#include "Vyn_MainHost.h"
#include "Vyn_MinimapSources.h"
#include "Vyn_RenderGL.h"
#include "Vyn_RenderPool.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceCursors.h"
#include "Vyn_Settings.h"

// --- The camera's host ---

bool TGameViewportHost::GetCursorPos(int32_t& X, int32_t& Y) const {
    // Converted to screen coordinates, the same space as GetScreenBounds, so the two can be
    // compared.
    const TVynPointI p = MainHost().PanelToScreen(HasPointer ? Pointer : TVynPointI{PanelWidth / 2, PanelHeight / 2});
    X = p.X;
    Y = p.Y;
    return true;
}

bool TGameViewportHost::GetScreenBounds(int32_t& Left, int32_t& Top, int32_t& Right, int32_t& Bottom) const {
    const TVynRect r = MainHost().GetScreenBounds();
    Left = r.Left;
    Top = r.Top;
    Right = r.Right;
    Bottom = r.Bottom;
    // A main object that knows no screen: the panel's edges stand for the screen's.
    if (Right <= Left || Bottom <= Top) {
        const TVynPointI o = MainHost().PanelToScreen({0, 0});
        Left = o.X;
        Top = o.Y;
        Right = o.X + PanelWidth;
        Bottom = o.Y + PanelHeight;
    }
    // False if the panel has no size either, so the caller gets no usable rectangle.
    return Right > Left && Bottom > Top;
}

bool TGameViewportHost::IsFormActive() const {
    return MainHost().IsFormActive();
}

uint8_t TGameViewportHost::ScrollSpeed() const {
    // Speed 10 stands in while there are no game settings.
    return gGameApp && gGameApp->GameSettings ? gGameApp->GameSettings->ScrollSpeed() : 10;
}

uint8_t TGameViewportHost::GetCursor() const {
    return gResource && gResource->Cursors() ? uint8_t(gResource->Cursors()->GetCursor()) : 0;
}

void TGameViewportHost::SetCursor(uint8_t Kind) {
    if (gResource && gResource->Cursors()) gResource->Cursors()->SetCursor(TVynCursor(Kind));
}

// --- The view ---

TVynGameView::TVynGameView(uint16_t ScreenX, uint16_t ScreenY, TRenderGL* Renderer) : FRenderer(Renderer) {
    Viewport = std::make_unique<TViewport>(ScreenX, ScreenY);
    // The viewport gets the address of a member; the view can't be copied, so that address stays
    // put.
    Viewport->SetHost(&ViewportHost);
    // With no renderer or a blind one the pool stays null, and DrawWorld returns at once.
    if (FRenderer && !FRenderer->Blind) FRenderPool = std::make_unique<TRenderPoolGL>(FRenderer);
    // Also gives the host its panel size, which the viewport's constructor doesn't set.
    Resize(ScreenX, ScreenY);
}

// Defined here because the header only forward-declares the types its unique_ptr members must
// delete.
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
    // The control lets go of the old source before it is destroyed in the next line.
    View.SetMinimap(nullptr);
    FMinimapSource.reset();
    if (gGame)
        if (auto* live = dynamic_cast<TVynGameMinimapLive*>(gGame->Minimap.get()))
            FMinimapSource = std::make_unique<TVynMinimapOfRender>(live->Minimap());
    // Made once, since the viewport lives as long as this view; the minimap source is rebuilt on
    // every call because the running game may have changed.
    if (!FViewportSource) FViewportSource = std::make_unique<TVynViewportFrameOfRender>(*Viewport);
    View.SetMinimap(FMinimapSource.get());
    View.SetViewport(FViewportSource.get());
}

void TVynGameView::DetachMinimap(TVynMinimapView& View) {
    // Only the control's pointers are cleared; the sources stay alive for a later SyncMinimap.
    View.SetMinimap(nullptr);
    View.SetViewport(nullptr);
}
