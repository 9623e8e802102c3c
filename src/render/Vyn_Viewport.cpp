/*
 * Holds the camera over the map and works out from it the visible tiles, the minimap frame and
 * screen points. Changes of screen, map, zoom or scrolling all end in SetPosition, which keeps the
 * camera within its limits and moves the sound listener along. The host supplies cursor, screen
 * bounds and scroll speed; null objects stand in for a missing host or listener, so neither is
 * tested before use.
 */
#include "Vyn_Viewport.h"

#include <algorithm>
#include <cmath>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_GameHost.h"
#include "Vyn_Math.h"
#include "Vyn_SoundListener.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"

static TVynSoundListenerNull gNullListener;
TVynSoundListener* gSoundListener = &gNullListener;

void SetSoundListener(TVynSoundListener* Listener) {
    gSoundListener = Listener ? Listener : &gNullListener;
}

static TViewportHost gNullHost;
static TViewportHost* gDefaultHost = &gNullHost;

void SetDefaultViewportHost(TViewportHost* Host) {
    gDefaultHost = Host ? Host : &gNullHost;
}

// The default host is taken once, here. A later SetDefaultViewportHost does not reach viewports
// that already exist.
TViewport::TViewport(int32_t AScreenWidth, int32_t AScreenHeight) : FHost(gDefaultHost) {
    ClearScrollKeys();
    gSoundListener->SetListenerPosition(Position);
    SetScreenSize(AScreenWidth, AScreenHeight);
}

void TViewport::SetHost(TViewportHost* Host) {
    FHost = Host ? Host : &gNullHost;
}

void TViewport::SetScreenSize(int32_t Width, int32_t Height) {
    ToolbarWidth = 224;
    TopbarHeight = 0;
    ScreenWidth = Width;
    ScreenHeight = Height;
    ViewWidth = Width - ToolbarWidth;
    ViewHeight = Height - TopbarHeight;
    // A new view size can break the zoom limit, so the present zoom is fitted again, and the
    // position with it.
    SetZoom(Zoom);
}

void TViewport::SetMapSize(int32_t X, int32_t Y) {
    MapX = CheckedCast<uint16_t>(X);
    MapY = CheckedCast<uint16_t>(Y);
    SetPosition(Position);
}

void TViewport::SetZoom(float Value) {
    Zoom = EnsureRange(Value, 0.01f, 8.0f);
    // Zooming out is limited by the map. A side of at most one tile has nothing to fit.
    if (MapX > 1 && MapX < ViewWidth / 40.0f / Zoom) Zoom = ViewWidth / 40.0f / float(MapX - 1);
    if (MapY > 1 && MapY < ViewHeight / 40.0f / Zoom) Zoom = ViewHeight / 40.0f / float(MapY);
    SetPosition(Position);
}

// Raised to the lower end first, then lowered to the upper end: an empty range gives its upper end.
static float Clamp(float V, float Lo, float Hi) {
    return std::min(std::max(V, Lo), Hi);
}

void TViewport::SetPosition(TVynPointF P) {
    const float w = HalfW(), h = HalfH();
    // A damaged save may hold a camera that is no number: it would pass the clamp and fail the
    // first frame. It takes the middle of the map; infinities clamp like any far value.
    if (std::isnan(P.X)) P.X = MapX / 2.0f;
    if (std::isnan(P.Y)) P.Y = MapY / 2.0f;
    // With a map 101 wide and half a view of 10 tiles, X stays between 10 and 90.
    Position.X = Clamp(P.X, w, MapX - w - 1);
    Position.Y = Clamp(P.Y, h - 1, MapY - h);
    gSoundListener->SetListenerPosition(Position);
}

TVynPointF TViewport::GetPosition() const {
    // Limits and rounding touch only the returned copy; Position keeps its fraction, so slow
    // scrolling still adds up.
    TVynPointF p{EnsureRange(Position.X, 1.0f, float(MapX)), EnsureRange(Position.Y, 1.0f, float(MapY))};
    if (!SW_SMOOTH_SCROLL) {
        p.X = float(Round(p.X));
        p.Y = float(Round(p.Y));
    }
    return p;
}

TVynRect TViewport::GetVisibleTiles() const {
    const float w = HalfW(), h = HalfH();
    TVynRect r;
    r.Left = int16_t(std::max(1, Round(Position.X - w)));
    r.Right = int16_t(std::min(MapX - 1, Round(Position.X + w) + 1));
    r.Top = int16_t(std::max(1, Round(Position.Y - h)));
    // Four extra rows are taken below because raised ground there is drawn higher up and can reach
    // into the view. The last column and row are left out, as drawing a tile needs the vertices
    // beyond it.
    r.Bottom = int16_t(std::min(MapY - 1, Round(Position.Y + h) + 4));
    if (SW_VIEW_INSET) r = GrowRect(r, -5);
    return r;
}

TVynRect TViewport::GetMinimapFrame() const {
    const float w = HalfW(), h = HalfH();
    TVynRect r;
    r.Left = int16_t(std::max(1, Round(Position.X - w) + 1));
    r.Right = int16_t(std::min<int32_t>(MapX, Round(Position.X + w) + 1));
    r.Top = int16_t(std::max(1, Round(Position.Y - h) + 2));
    r.Bottom = int16_t(std::min<int32_t>(MapY, Round(Position.Y + h)));
    return r;
}

TVynPointI TViewport::MapPointToScreen(TVynPointF P) const {
    // 112 is half the toolbar's 224 pixels: on a screen 1024 wide the camera's point falls at 512
    // + 112 = 624, the middle of the remaining 800.
    return {Round((P.X - Position.X) * 40 * Zoom + ScreenWidth / 2.0f + 112),
            Round((P.Y - Position.Y) * 40 * Zoom + ScreenHeight / 2.0f)};
}

void TViewport::ClearScrollKeys() {
    ScrollKeyLeft = ScrollKeyRight = ScrollKeyUp = ScrollKeyDown = false;
}

static bool IsScrollCursor(uint8_t Kind) {
    // These are the cursors set while scrolling at the edge; others are left alone when scrolling
    // ends.
    return Kind >= 16 && Kind <= 23;
}

void TViewport::ScrollByEdgeAndKeys(uint32_t FrameTimeMs) {
    int32_t cx = 0, cy = 0, left = 0, top = 0, right = 0, bottom = 0;
    if (!FHost->GetCursorPos(cx, cy) || !FHost->GetScreenBounds(left, top, right, bottom)) return;
    cx = EnsureRange(cx, left, right);
    cy = EnsureRange(cy, top, bottom);
    const bool anyKey = ScrollKeyLeft || ScrollKeyRight || ScrollKeyUp || ScrollKeyDown;
    if (!FHost->IsFormActive() ||
        (!anyKey && left + 4 < cx && cx < right - 5 && top + 4 < cy && cy < bottom - 5)) {
        // Keys are dropped when the window loses focus, or one held at that moment would go on
        // scrolling.
        ClearScrollKeys();
        Scrolling = false;
        if (IsScrollCursor(FHost->GetCursor())) FHost->SetCursor(0);
        return;
    }
    // Tiles for this frame: speed 6 and 50 ms give (2 + 1) * 0.5 = 1.5.
    const float step = (FHost->ScrollSpeed() / 3.0f + 1) * float(FrameTimeMs) / 100.0f;
    // Runs from 1 to 24 and round again, so entry 0 is unused. The mean of the 24 entries evens
    // out uneven frame times.
    ScrollIndex = uint8_t(ScrollIndex % 24 + 1);
    ScrollHistory[ScrollIndex] = step;
    float sum = 0;
    for (int32_t i = 1; i <= 24; i++) sum += ScrollHistory[i];
    const float speed = sum / 24;
    TVynPointF p = Position;
    if (ScrollKeyLeft) p.X -= speed;
    if (ScrollKeyUp) p.Y -= speed;
    if (ScrollKeyRight) p.X += speed;
    if (ScrollKeyDown) p.Y += speed;
    uint8_t flags = 0;
    if (cx <= left + 4) {
        // Full speed at the very edge, falling to zero four pixels inside it; the other sides work
        // alike.
        p.X -= ((left - cx) / 4.0f + 1) * speed;
        flags |= 1;
    }
    if (cy <= top + 4) {
        p.Y -= ((top - cy) / 4.0f + 1) * speed;
        flags |= 2;
    }
    if (cx >= right - 5) {
        p.X += (1 - (right - 1 - cx) / 4.0f) * speed;
        flags |= 4;
    }
    if (cy >= bottom - 5) {
        p.Y += (1 - (bottom - 1 - cy) / 4.0f) * speed;
        flags |= 8;
    }
    Scrolling = flags != 0;
    if (flags != 0) {
        uint8_t kind = 0;
        // The flags add up to the edge or corner touched: 1 + 2 = 3 is the upper left. Opposite
        // edges together have no cursor and give 0.
        switch (flags) {
        case 1:
            kind = 22;
            break;
        case 2:
            kind = 16;
            break;
        case 3:
            kind = 23;
            break;
        case 4:
            kind = 18;
            break;
        case 6:
            kind = 17;
            break;
        case 8:
            kind = 20;
            break;
        case 9:
            kind = 21;
            break;
        case 12:
            kind = 19;
            break;
        default:
            kind = 0;
            break;
        }
        FHost->SetCursor(kind);
    } else if (IsScrollCursor(FHost->GetCursor()))
        FHost->SetCursor(0);
    SetPosition(p);
}

void TViewport::Save(TVynMemoryStream& S) const {
    // Zoom and screen size are not part of the section.
    WriteViewportSection(S, {MapX, MapY, Position});
}

void TViewport::Load(TVynMemoryStream& S) {
    const TViewportSection v = ReadViewportSection(S);
    MapX = v.MapX;
    MapY = v.MapY;
    // Goes through SetPosition, so the loaded place is fitted to the present view.
    SetPosition(v.Position);
}
