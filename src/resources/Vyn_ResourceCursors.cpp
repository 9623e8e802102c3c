/*
 * Turns sprites of the interface set into cursor images and hands them to the installed cursor
 * host, which also holds the current cursor. MakeCursors has to run before GetCursorOffset,
 * because it stores the pointer to the sprite data that the offset is read from. Host numbers are
 * the cursor kind plus one, which leaves 0 for the system's own cursor.
 */
#include "Vyn_ResourceCursors.h"

#include <algorithm>

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_ResourceSprites.h"

const TVynCursorInfo CursorInfo[CURSOR_COUNT] = {
    {1, 0, 0},     {452, 0, 9},  {457, 20, 10}, {460, 0, 18}, {450, 0, 20}, {453, -8, 44}, {449, 9, 13},
    {511, 0, 0},   {512, 1, -1}, {513, 1, 0},   {514, 1, 1},  {515, 0, 1},  {516, -1, 1},  {517, -1, 0},
    {518, -1, -1}, {519, 0, 0},  {4, 8, 0},     {7, 17, 0},   {3, 17, 8},   {9, 17, 17},   {5, 8, 17},
    {8, 0, 17},    {2, 0, 8},    {6, 0, 0},     {456, 0, 28}, {0, 0, 0},
};

// kc_DirNA stands first here but last among the direction cursors in the enum, so a direction
// cannot simply be added to kc_DirN.
const TVynCursor DirCursor[9] = {kc_DirNA, kc_DirN,  kc_DirNE, kc_DirE, kc_DirSE,
                                 kc_DirS,  kc_DirSW, kc_DirW,  kc_DirNW};

void TVynCursorHostNull::RegisterCursor(int32_t Number, const TVynCursorImage& Image) {
    if (Number < 0) return;
    if (size_t(Number) >= Images.size()) Images.resize(size_t(Number) + 1);
    Images[size_t(Number)] = Image;
}

static TVynCursorHostNull gNullCursorHost;
static TVynCursorHost* gCursorHost = &gNullCursorHost;

TVynCursorHost& CursorHost() {
    return *gCursorHost;
}
void SetCursorHost(TVynCursorHost* Host) {
    gCursorHost = Host ? Host : &gNullCursorHost;
}

TVynCursorImage TVynCursors::BuildCursorImage(const TRXData& Data, TVynCursor Kind) {
    TVynCursorImage img;
    // Handled before the table is used, because its row names sprite 0; black colour under a white
    // mask gives one transparent pixel.
    if (Kind == kc_Invisible) {
        img.Width = img.Height = 1;
        img.Color = {0};
        img.Mask = {0xFFFFFF};
        return img;
    }
    const TVynCursorInfo& ci = CursorInfo[Kind];
    if (ci.Sprite >= Data.Count)
        throw ERangeError("Cursor sprite " + std::to_string(ci.Sprite) + " is not in the set");
    const size_t s = size_t(ci.Sprite);
    img.Width = Data.Size[s].X;
    img.Height = Data.Size[s].Y;
    const size_t px = size_t(img.Width) * img.Height;
    img.Color.assign(px, 0);
    img.Mask.assign(px, 0xFFFFFF);
    // When the pixel count does not match the size, the cursor stays wholly transparent and no
    // pixel is read.
    if (Data.RGBA[s].size() == px)
        for (size_t p = 0; p < px; p++) {
            const uint32_t c = Data.RGBA[s][p];
            // The mask has no half tones: alpha 0 stays transparent, and an alpha of 1 shows as
            // fully as 255.
            if (c >> 24 == 0) continue;
            img.Color[p] = c & 0xFFFFFF;
            img.Mask[p] = 0;
        }
    // Pivots come from files and may be anything: the hotspot is worked out in 64 bits and kept
    // on the cursor's own pixels.
    auto hot = [](int32_t Offset, int32_t Pivot, int32_t Side) {
        // Offset 20 with pivot -5 gives 25, which a sprite 16 wide cuts to 15. The inner max keeps
        // the upper bound from falling below 0 for an empty sprite.
        return int32_t(std::clamp<int64_t>(int64_t(Offset) - Pivot, 0, std::max(Side - 1, 0)));
    };
    img.HotX = hot(ci.OffsetX, Data.Pivot[s].X, img.Width);
    img.HotY = hot(ci.OffsetY, Data.Pivot[s].Y, img.Height);
    return img;
}

void TVynCursors::MakeCursors(const TVynSpritePack& Pack) {
    if (SW_NO_GRAPHICS) return;
    // The data is kept by pointer, so the pack must outlive later GetCursorOffset calls. Without
    // graphics the pointer stays null and those calls raise ERangeError.
    FRXData = &Pack.RXData();
    for (int k = 0; k < CURSOR_COUNT; k++)
        CursorHost().RegisterCursor(k + 1, BuildCursorImage(*FRXData, TVynCursor(k)));
}

void TVynCursors::SetCursor(TVynCursor Kind) {
    CursorHost().SetCurrentCursor(int32_t(Kind) + 1);
}

TVynCursor TVynCursors::GetCursor() const {
    const int32_t n = CursorHost().GetCurrentCursor() - 1;
    // The system's cursor, number 0, gives -1 here and so counts as kc_Default.
    return n >= 0 && n < CURSOR_COUNT ? TVynCursor(n) : kc_Default;
}

int32_t TVynCursors::GetCursorTexID(TVynDirection Dir) const {
    VYN_ASSERT(Dir <= dir_NW, "Bad direction");
    return CursorInfo[DirCursor[Dir]].Sprite;
}

TVynPointI TVynCursors::GetCursorOffset(TVynDirection Dir) const {
    const int32_t s = GetCursorTexID(Dir);
    if (!FRXData || s >= FRXData->Count) throw ERangeError("Cursor sprite is not in the set");
    const TSpritePivot p = FRXData->Pivot[size_t(s)];
    return {p.X, p.Y};
}
