#pragma once
// The 26 mouse cursors made from sprites of the interface set, and the window system's cursor
// registration they go through (the platform layer installs the real one).
#include <cstdint>
#include <vector>

#include "Vyn_Points.h"

class TVynSpritePack;
struct TRXData;

enum TVynCursor : uint8_t {
    kc_Default,
    kc_Select,
    kc_Attack,
    kc_JoinYes,
    kc_JoinNo,
    kc_Edit,
    kc_Drag,
    kc_DirN,
    kc_DirNE,
    kc_DirE,
    kc_DirSE,
    kc_DirS,
    kc_DirSW,
    kc_DirW,
    kc_DirNW,
    kc_DirNA,
    kc_ScrollN,
    kc_ScrollNE,
    kc_ScrollE,
    kc_ScrollSE,
    kc_ScrollS,
    kc_ScrollSW,
    kc_ScrollW,
    kc_ScrollNW,
    kc_Beacon,
    kc_Invisible
};
constexpr int CURSOR_COUNT = 26;

struct TVynCursorInfo {
    int16_t Sprite; // in rx_GUI; 0 for the invisible cursor
    int16_t OffsetX, OffsetY;
};
extern const TVynCursorInfo CursorInfo[CURSOR_COUNT];
extern const TVynCursor DirCursor[9]; // by TVynDirection

// A colour image and a mask image (24-bit $00BBGGRR): mask black is opaque, white transparent.
struct TVynCursorImage {
    int32_t Width = 0, Height = 0;
    std::vector<uint32_t> Color, Mask;
    int32_t HotX = 0, HotY = 0;
};

class TVynCursorHost {
public:
    virtual ~TVynCursorHost() = default;
    virtual void RegisterCursor(int32_t Number, const TVynCursorImage& Image) = 0;
    virtual void SetCurrentCursor(int32_t Number) = 0;
    // The number of the cursor the screen shows; 0 for the system's own.
    virtual int32_t GetCurrentCursor() const = 0;
};

// Without a window: remembers what it was given.
class TVynCursorHostNull : public TVynCursorHost {
public:
    void RegisterCursor(int32_t Number, const TVynCursorImage& Image) override;
    void SetCurrentCursor(int32_t Number) override { Current = Number; }
    int32_t GetCurrentCursor() const override { return Current; }
    std::vector<TVynCursorImage> Images; // by number
    int32_t Current = 0;
};

// The installed registration; never null (the null one until the platform layer starts).
TVynCursorHost& CursorHost();
void SetCursorHost(TVynCursorHost* Host);

class TVynCursors {
public:
    // Builds and registers all cursors; a sprite missing from the set raises ERangeError.
    void MakeCursors(const TVynSpritePack& Pack);
    void SetCursor(TVynCursor Kind);
    TVynCursor GetCursor() const;
    int32_t GetCursorTexID(TVynDirection Dir) const;
    TVynPointI GetCursorOffset(TVynDirection Dir) const;
    static TVynCursorImage BuildCursorImage(const TRXData& Data, TVynCursor Kind);

private:
    const TRXData* FRXData = nullptr;
};
