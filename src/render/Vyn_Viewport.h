#pragma once
// The camera of the map view: map size, centre, zoom and screen geometry; which tiles to draw,
// map points to screen pixels, scrolling by keys and screen edges, and its save section.
#include <cstdint>

#include "Vyn_Points.h"

class TVynMemoryStream;

// What the scrolling reads of the main window and the settings. The null host cannot tell where
// the cursor is, so nothing scrolls.
class TViewportHost {
public:
    virtual ~TViewportHost() = default;
    virtual bool GetCursorPos(int32_t&, int32_t&) const { return false; }
    // The monitor the main form lies on, right and bottom exclusive.
    virtual bool GetScreenBounds(int32_t&, int32_t&, int32_t&, int32_t&) const { return false; }
    virtual bool IsFormActive() const { return false; }
    // The settings' [Game] ScrollSpeed.
    virtual uint8_t ScrollSpeed() const { return 10; }
    // The current mouse cursor kind and making one current (0 is the default cursor).
    virtual uint8_t GetCursor() const { return 0; }
    virtual void SetCursor(uint8_t) {}
};

// The host every new viewport starts with: the program installs its window's one (not owned);
// nullptr restores the null host.
void SetDefaultViewportHost(TViewportHost* Host);

class TViewport {
public:
    TViewport(int32_t ScreenWidth, int32_t ScreenHeight);

    uint16_t MapX = 1, MapY = 1;
    TVynPointF Position;
    bool Scrolling = false;
    float ScrollHistory[25] = {}; // slots 1..24
    uint8_t ScrollIndex = 0;
    int32_t ViewWidth = 0, ViewHeight = 0;
    int32_t ToolbarWidth = 224, TopbarHeight = 0;
    int32_t ScreenWidth = 0, ScreenHeight = 0;
    float Zoom = 1;
    bool ScrollKeyLeft = false, ScrollKeyRight = false, ScrollKeyUp = false, ScrollKeyDown = false;

    void SetScreenSize(int32_t Width, int32_t Height);
    void SetMapSize(int32_t X, int32_t Y);
    void SetZoom(float Value);
    void ResetZoom() { SetZoom(1); }
    void SetPosition(TVynPointF P);
    TVynPointF GetPosition() const;
    TVynRect GetVisibleTiles() const;
    TVynRect GetMinimapFrame() const;
    TVynPointI MapPointToScreen(TVynPointF P) const;
    void ClearScrollKeys();
    void ScrollByEdgeAndKeys(uint32_t FrameTimeMs);

    void Save(TVynMemoryStream& S) const;
    // A map size outside 1..256 is a load error that leaves the viewport as it was; a camera that
    // is not a finite number is put on the map.
    void Load(TVynMemoryStream& S);

    // Not owned; the null host when none is set.
    void SetHost(TViewportHost* Host);

private:
    TViewportHost* FHost;
    // Half the view in tiles.
    float HalfW() const { return ViewWidth / 2.0f / 40.0f / Zoom; }
    float HalfH() const { return ViewHeight / 2.0f / 40.0f / Zoom; }
};
