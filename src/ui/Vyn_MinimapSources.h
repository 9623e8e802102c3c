/*
 * Lets the minimap view read the renderer's minimap and viewport through its own source
 * interfaces. Values are fetched from the referenced object at each call, so the view sees changes
 * without being told. The adapters own nothing, so the minimap and viewport must outlive them.
 */
#pragma once
// The minimap view's sources over the renderer's minimap (with the running game's alerts, when it
// keeps them) and viewport, which the screens hand to the view.
#include "Vyn_Alerts.h"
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
        // Players count from 1 and the array from 0: player 8 reads element 7.
        return Player >= 1 && Player <= 8 ? FMinimap.PlayerColors[Player - 1] : 0;
    }
    TVynPoint PlayerStart(int32_t Player) const override {
        // A number out of range gives {0, 0}, which the view takes as no start.
        return Player >= 1 && Player <= 8 ? FMinimap.PlayerStarts[Player - 1] : TVynPoint{0, 0};
    }
    bool HasAlerts() const override { return FMinimap.Alerts != nullptr; }
    int32_t AlertCount() const override { return FMinimap.Alerts ? FMinimap.Alerts->GetCount() : 0; }
    TMinimapAlertIcon GetAlert(int32_t Index) const override {
        TMinimapAlertIcon icon;
        // AlertCount is 0 without an alerts object, so the range test also guards the pointer. A
        // failed lookup comes back as an icon marked not shown, which the view skips.
        const TVynAlert* a = Index >= 0 && Index < AlertCount() ? FMinimap.Alerts->GetAlert(Index) : nullptr;
        if (!a) {
            icon.ShownOnMinimap = false;
            return icon;
        }
        icon.ShownOnMinimap = a->IsShownOnMinimap();
        icon.Loc = a->fLoc;
        icon.Icon = a->GetMinimapIcon().ID;
        icon.Color = a->GetColor();
        icon.Offset = a->GetIconOffset();
        return icon;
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
