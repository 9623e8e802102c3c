// Procedural sprites of the demo pack: simple but recognisable pictures for every sprite number
// the demo tables use.
#include <algorithm>
#include <cmath>
#include <map>

#include "DataGen_Sprites.h"
#include "Vyn_Errors.h"
#include "Vyn_Paths.h"
#include "Vyn_ResourceCursors.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourceMapElements.h"
#include "Vyn_ResourceTileset.h"
#include "Vyn_ResourceUnit.h"

namespace {

uint32_t RGBA(int R, int G, int B, int A = 255) {
    auto c = [](int V) { return uint32_t(std::clamp(V, 0, 255)); };
    return c(A) << 24 | c(B) << 16 | c(G) << 8 | c(R);
}

// A colour of its own for each number.
uint32_t Hue(int N, int Light = 0) {
    const double h = std::fmod(N * 0.618033988749895, 1.0) * 6.0;
    const int i = int(h);
    const double f = h - i;
    const int v = 200 + Light, p = 60 + Light / 2, q = int(v - (v - p) * f), t = int(p + (v - p) * f);
    const int rgb[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    return RGBA(rgb[i][0], rgb[i][1], rgb[i][2]);
}

struct TCanvas {
    TGenSprite S;
    TCanvas(int W, int H, int PivotX, int PivotY) {
        S.Width = uint16_t(W);
        S.Height = uint16_t(H);
        S.PivotX = PivotX;
        S.PivotY = PivotY;
        S.RGBA.assign(size_t(W) * H, 0);
        S.Mask.assign(size_t(W) * H, 0);
    }
    void Put(int X, int Y, uint32_t C, uint8_t M = 0) {
        if (X < 0 || Y < 0 || X >= S.Width || Y >= S.Height) return;
        S.RGBA[size_t(Y) * S.Width + X] = C;
        S.Mask[size_t(Y) * S.Width + X] = M;
        if (M) S.HasMask = true;
    }
    void Rect(int X, int Y, int W, int H, uint32_t C, uint8_t M = 0) {
        for (int y = Y; y < Y + H; y++)
            for (int x = X; x < X + W; x++) Put(x, y, C, M);
    }
    void Disc(int CX, int CY, int R, uint32_t C) {
        for (int y = -R; y <= R; y++)
            for (int x = -R; x <= R; x++)
                if (x * x + y * y <= R * R) Put(CX + x, CY + y, C);
    }
    void Roof(int X, int Y, int W, int H, uint32_t C) {
        for (int y = 0; y < H; y++) {
            const int inset = (H - 1 - y) * W / (2 * H);
            for (int x = X + inset; x < X + W - inset; x++) Put(x, Y + y, C);
        }
    }
    TGenSprite Done() {
        if (!S.HasMask) S.Mask.clear();
        return S;
    }
};

// The sprites of a set by number; numbers without a picture become small grey squares.
using TSpriteMap = std::map<int, TGenSprite>;

std::vector<TGenSprite> ToList(const TSpriteMap& M, int MinCount) {
    int count = MinCount;
    if (!M.empty()) count = std::max(count, M.rbegin()->first);
    std::vector<TGenSprite> out;
    for (int i = 1; i <= count; i++) {
        auto it = M.find(i);
        out.push_back(it != M.end() ? it->second : SolidSprite(4, 4, RGBA(128, 128, 128)));
    }
    return out;
}

void AddAnim(std::vector<int>& Out, const TVynAnimation& A) {
    for (int s = 0; s < std::clamp<int>(A.Count, 0, 30); s++)
        if (A.Step[s] >= 0) Out.push_back(A.Step[s] + 1);
}

TGenSprite House(int Kind, bool Stone) {
    TCanvas c(64, 56, -32, -50);
    const uint32_t wall = Hue(Kind, Stone ? 20 : -40);
    c.Rect(8, 24, 48, 30, Stone ? wall : RGBA(150, 110, 60));
    if (!Stone) c.Rect(12, 28, 40, 22, 0); // a wooden frame only
    c.Roof(4, 6 + Kind % 3 * 2, 56, 18 - Kind % 3 * 2, Stone ? Hue(Kind + 7, -20) : RGBA(120, 80, 40));
    c.Rect(28, 40, 8, 14, RGBA(60, 40, 20));                  // the door
    if (Stone) c.Rect(48, 2, 8, 6, RGBA(200, 200, 200), 255); // the flag in team colour
    for (int b = 0; b < Kind % 4; b++) c.Rect(12 + b * 6, 30, 4, 4, RGBA(250, 240, 150)); // windows
    return c.Done();
}

TGenSprite Figure(int Kind, int Dir, int Step, bool Carry) {
    TCanvas c(16, 28, -8, -26);
    const uint32_t body = Hue(Kind);
    const int lean = Dir >= 2 && Dir <= 4 ? 1 : (Dir >= 6 ? -1 : 0);
    const int leg = Step % 4 < 2 ? 1 : -1;
    c.Rect(5, 18, 2, 8 + leg, RGBA(60, 50, 40));
    c.Rect(9, 18, 2, 8 - leg, RGBA(60, 50, 40));
    c.Rect(4, 9, 8, 10, RGBA(200, 200, 200), 200); // tunic in team colour
    c.Rect(4, 9, 8, 2, body);
    c.Disc(8 + lean * 2, 5, 3, RGBA(230, 190, 150));
    if (Dir == 1 || Dir == 2 || Dir == 8) c.Rect(6 + lean * 2, 2, 4, 2, body); // the back of a hat
    if (Carry) c.Rect(3, 6, 10, 5, Hue(Kind + 11, 20));
    return c.Done();
}

TGenSprite Tree(int Elem, int Stage, int Stages, bool Crop, bool Stone) {
    if (Crop) {
        TCanvas c(32, 16, -16, -14);
        for (int x = 2; x < 30; x += 4)
            c.Rect(x, 14 - Stage * 2, 2, 2 + Stage * 2, Stage > 2 ? RGBA(220, 200, 60) : RGBA(80, 170, 60));
        return c.Done();
    }
    if (Stone) {
        TCanvas c(32, 24, -16, -20);
        c.Disc(16, 14, 4 + Stages - Stage, RGBA(140, 140, 150));
        c.Disc(13, 12, 2, RGBA(190, 190, 200));
        return c.Done();
    }
    const int size = 6 + Stage * 22 / std::max(Stages, 1);
    TCanvas c(40, 48, -20, -46);
    c.Rect(18, 46 - size, 4, size, RGBA(100, 70, 40));
    c.Disc(20, 46 - size, size / 2 + 2, Hue(Elem * 3 + 40, -60));
    return c.Done();
}

TGenSprite Arrow(int Dir) {
    TCanvas c(20, 20, 0, 0);
    static const int dx[9] = {0, 0, 1, 1, 1, 0, -1, -1, -1}, dy[9] = {0, -1, -1, 0, 1, 1, 1, 0, -1};
    for (int t = 0; t < 9; t++) c.Rect(9 + dx[Dir] * t, 9 + dy[Dir] * t, 3, 3, RGBA(255, 240, 120));
    if (Dir == 0) c.Disc(10, 10, 6, RGBA(255, 240, 120));
    return c.Done();
}

TGenSprite Pointer(uint32_t C) {
    TCanvas c(18, 18, 0, 0);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x <= y / 2 + 1 && x < 10; x++)
            c.Put(x, y, x == 0 || x == y / 2 + 1 || y == 15 ? RGBA(0, 0, 0) : C);
    return c.Done();
}

} // namespace

std::vector<std::string> WriteDemoSprites(const std::string& Dir) {
    std::string root = Dir;
    if (!root.empty() && root.back() != '/') root += '/';
    const std::string defines = root + "data/defines/";
    std::vector<std::string> written;
    auto save = [&](const char* Name, const std::vector<TGenSprite>& S) {
        SaveRXX(root + "data/sprites/" + Name + ".rxx", S);
        written.push_back(std::string("data/sprites/") + Name + ".rxx");
    };

    // Trees, stones and crops, each element's steps growing.
    TSpriteMap trees;
    TVynMapElements elems;
    if (FileExists(defines + "mapelem.dat") && elems.LoadFromFile(defines + "mapelem.dat"))
        for (int e = 0; e < MAP_ELEM_COUNT; e++) {
            std::vector<int> idx;
            AddAnim(idx, gMapElem[e].Anim);
            const bool crop = gMapElem[e].FieldCrop != 0;
            const bool stone = !crop && gMapElem[e].AllBlocked != 0 && gMapElem[e].CanBeRemoved == 0;
            for (size_t s = 0; s < idx.size(); s++)
                if (!trees.count(idx[s])) trees[idx[s]] = Tree(e, int(s), int(idx.size()), crop, stone);
        }
    save("Trees", ToList(trees, 10));

    // Houses: the stone and wood stages, piles and the activity frames.
    TSpriteMap houses;
    if (FileExists(defines + "houses.dat")) {
        TVynHouseDatCollection hd(defines + "houses.dat");
        for (int h = 0; h < HOUSE_KIND_COUNT; h++) {
            const THouseDatRecord& r = hd.GetHouseDat(THouseKind(h)).Dat;
            if (r.StoneStagePic >= 0) houses[r.StoneStagePic + 1] = House(h, true);
            if (r.WoodStagePic >= 0) houses[r.WoodStagePic + 1] = House(h, false);
            for (int side = 0; side < 2; side++)
                for (int slot = 0; slot < 4; slot++)
                    for (int n = 0; n < 5; n++) {
                        const int16_t p = side ? r.OutputPileSprites[slot][n] : r.InputPileSprites[slot][n];
                        if (p >= 0 && !houses.count(p + 1)) {
                            TCanvas c(12, 10, -6, -8);
                            for (int k = 0; k <= n; k++)
                                c.Rect(1 + k * 2, 8 - k, 3, 2, Hue(slot * 5 + side + h));
                            houses[p + 1] = c.Done();
                        }
                    }
            std::vector<int> idx;
            for (const auto& a : r.Animations) AddAnim(idx, a);
            for (size_t s = 0; s < idx.size(); s++)
                if (!houses.count(idx[s])) {
                    TCanvas c(16, 16, -8, -30);
                    c.Disc(8, 8 - int(s % 4), 3 + int(s % 3), RGBA(210, 210, 210, 180)); // smoke and work
                    c.Rect(2, 12, 12, 3, RGBA(200, 200, 200), 255);
                    houses[idx[s]] = c.Done();
                }
        }
    }
    save("Houses", ToList(houses, 10));

    // Units: a figure per kind, direction and step; serfs also carrying each ware.
    TSpriteMap units;
    if (FileExists(defines + "unit.dat")) {
        TVynUnitDatCollection ud(defines + "unit.dat");
        for (int u = 0; u < UNIT_KIND_COUNT; u++)
            for (int a = 0; a < UNIT_ANIM_KINDS; a++)
                for (int d = 0; d < UNIT_DIRS; d++) {
                    std::vector<int> idx;
                    AddAnim(idx, ud.GetUnitDat(TUnitKind(u)).Animations[a][d]);
                    for (size_t s = 0; s < idx.size(); s++)
                        if (!units.count(idx[s])) units[idx[s]] = Figure(u, d + 1, int(s), false);
                }
        for (int w = 0; w < SERF_CARRY_WARES; w++)
            for (int d = 0; d < UNIT_DIRS; d++) {
                std::vector<int> idx;
                AddAnim(idx, ud.SerfCarry[w][d]);
                for (size_t s = 0; s < idx.size(); s++)
                    if (!units.count(idx[s])) units[idx[s]] = Figure(w + 100, d + 1, int(s), true);
            }
    }
    save("Units", ToList(units, 10));

    // The interface: cursors, icons and buttons.
    TSpriteMap gui;
    for (int i = 1; i <= 600; i++) {
        TCanvas c(24, 24, 0, 0);
        c.Rect(0, 0, 24, 24, RGBA(90, 70, 50));
        c.Rect(2, 2, 20, 20, Hue(i, -30));
        c.Rect(8, 8, 8, 8, Hue(i + 300, 30));
        gui[i] = c.Done();
    }
    for (int k = 0; k < CURSOR_COUNT - 1; k++) {
        const int s = CursorInfo[k].Sprite;
        gui[s] =
            k >= kc_DirN && k <= kc_DirNA ? Arrow(k == kc_DirNA ? 0 : k - kc_DirN + 1) : Pointer(Hue(k, 40));
    }
    std::vector<TGenSprite> guiList = ToList(gui, 600);
    save("GUI", guiList);
    // The shadow variant: the same pictures with a soft shadow below and right.
    for (auto& s : guiList) {
        std::vector<uint32_t> px = s.RGBA;
        for (int y = s.Height - 1; y >= 1; y--)
            for (int x = s.Width - 1; x >= 1; x--) {
                uint32_t& p = px[size_t(y) * s.Width + x];
                if (p >> 24 == 0 && s.RGBA[size_t(y - 1) * s.Width + x - 1] >> 24 != 0) p = RGBA(0, 0, 0, 96);
            }
        s.RGBA = px;
    }
    save("GUI_a", guiList);

    // Menu pictures.
    std::vector<TGenSprite> mainPics;
    for (int i = 1; i <= 20; i++) {
        TCanvas c(128, 96, 0, 0);
        for (int y = 0; y < 96; y++) c.Rect(0, y, 128, 1, RGBA(40 + y, 60 + i * 4, 120 - y / 2));
        c.Rect(10, 70, 108, 20, RGBA(60, 120, 50));
        c.Roof(40, 30, 48, 40, Hue(i));
        mainPics.push_back(c.Done());
    }
    save("GUIMain", mainPics);
    save("GUIMainH", std::vector<TGenSprite>(mainPics.begin(), mainPics.begin() + 5));

    // Terrain tiles: one texture per tile number, coloured by what the tile is.
    TVynTileset tileset(defines + "pattern.dat");
    std::vector<TGenSprite> tiles;
    for (int t = 0; t < TILESET_TILE_COUNT; t++) {
        const uint8_t id = uint8_t(t);
        uint32_t base = tileset.IsWater(id)  ? RGBA(40, 80, 180)
                        : tileset.IsSand(id) ? RGBA(210, 190, 120)
                        : tileset.IsSoil(id) ? RGBA(70, 140 + t % 40, 50)
                                             : Hue(t, -40);
        TCanvas c(32, 32, 0, 0);
        c.Rect(0, 0, 32, 32, base);
        for (int k = 0; k < 24; k++) { // a texture of its own for each tile
            const int x = (k * 13 + t * 7) % 32, y = (k * 29 + t * 3) % 32;
            c.Rect(x, y, 2, 1 + (t + k) % 3,
                   RGBA(int(base & 0xFF) + 30, int(base >> 8 & 0xFF) + 30, int(base >> 16 & 0xFF) + 30));
        }
        tiles.push_back(c.Done());
    }
    save("Tileset", tiles);
    return written;
}
