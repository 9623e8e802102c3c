#pragma once
// The minimap view's sources over the renderer's minimap and viewport, which the screens hand to
// the view. Alerts join once the game keeps them.
#include "Vyn_Controls.h"
#include "Vyn_Minimap.h"
#include "Vyn_Viewport.h"

class TVynMinimapOfRender : public TVynMinimapSource {
public:
    explicit TVynMinimapOfRender(const TVynMinimap& M) : FMinimap(M) {}
    uint16_t MapX() const override { return FMinimap.MapX; }
    uint16_t MapY() const override { return FMinimap.MapY; }
    uint32_t TextureID() const override { return FMinimap.TextureID; }
    float TexRangeX() const override { return FMinimap.TexRangeX; }
    float TexRangeY() const override { return FMinimap.TexRangeY; }
    uint32_t PlayerColor(int32_t Player) const override {
        return Player >= 1 && Player <= 8 ? FMinimap.PlayerColors[Player - 1] : 0;
    }
    TVynPoint PlayerStart(int32_t Player) const override {
        return Player >= 1 && Player <= 8 ? FMinimap.PlayerStarts[Player - 1] : TVynPoint{0, 0};
    }

private:
    const TVynMinimap& FMinimap;
};

class TVynViewportFrameOfRender : public TVynViewportFrameSource {
public:
    explicit TVynViewportFrameOfRender(const TViewport& V) : FViewport(V) {}
    TVynRect GetMinimapFrame() const override { return FViewport.GetMinimapFrame(); }

private:
    const TViewport& FViewport;
};
