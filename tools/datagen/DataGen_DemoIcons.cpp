// Control pictures of the demo pack. Every picture is drawn on a clear ground with a dark rim, so
// it reads on the wooden buttons, the flat buttons and the map alike. Only integer drawing, so
// every machine writes the same bytes.
#include "DataGen_DemoIcons.h"

#include <algorithm>
#include <cstdlib>

#include "DataGen_Canvas.h"
#include "Vyn_Kinds.h"

namespace {

using namespace datagen;

const uint32_t Ink = RGBA(244, 232, 196), Dark = RGBA(34, 26, 18), Red = RGBA(214, 52, 38),
               Green = RGBA(70, 184, 64), Gold = RGBA(236, 190, 56), Steel = RGBA(204, 210, 222),
               SteelDark = RGBA(118, 126, 140), Wood = RGBA(156, 104, 56), WoodDark = RGBA(98, 62, 32),
               Blue = RGBA(70, 124, 214), Grass = RGBA(86, 156, 62), Skin = RGBA(232, 190, 150),
               Paper = RGBA(238, 226, 192), Roof = RGBA(180, 64, 44), Wall = RGBA(222, 204, 160);
constexpr uint8_t TEAM = 255;

int ISqrt(int V) {
    int r = 0;
    while ((r + 1) * (r + 1) <= V) r++;
    return r;
}

struct TIcon : TCanvas {
    TIcon(int W, int H, int PivotX = 0, int PivotY = 0) : TCanvas(W, H, PivotX, PivotY) {}
    // The pixels between radius R - T and R about the centre that Keep accepts (offsets from it).
    template <class F> void Ring(int CX, int CY, int R, int T, uint32_t C, F Keep) {
        for (int y = -R; y <= R; y++)
            for (int x = -R; x <= R; x++) {
                const int d = x * x + y * y;
                if (d <= R * R && d > (R - T) * (R - T) && Keep(x, y)) Put(CX + x, CY + y, C);
            }
    }
    void Ring(int CX, int CY, int R, int T, uint32_t C) {
        Ring(CX, CY, R, T, C, [](int, int) { return true; });
    }
    void Tri(int X0, int Y0, int X1, int Y1, int X2, int Y2, uint32_t C, uint8_t M = 0) {
        auto edge = [](int AX, int AY, int BX, int BY, int PX, int PY) {
            return (BX - AX) * (PY - AY) - (BY - AY) * (PX - AX);
        };
        const int area = edge(X0, Y0, X1, Y1, X2, Y2);
        if (area == 0) return Line(X0, Y0, X2, Y2, C);
        for (int y = std::min({Y0, Y1, Y2}); y <= std::max({Y0, Y1, Y2}); y++)
            for (int x = std::min({X0, X1, X2}); x <= std::max({X0, X1, X2}); x++) {
                const int a = edge(X1, Y1, X2, Y2, x, y), b = edge(X2, Y2, X0, Y0, x, y),
                          c = edge(X0, Y0, X1, Y1, x, y);
                if (area > 0 ? a >= 0 && b >= 0 && c >= 0 : a <= 0 && b <= 0 && c <= 0) Put(x, y, C, M);
            }
    }
    // A shaft from (X0, Y0) to the tip (X1, Y1) with a solid head Head pixels long.
    void Arrow(int X0, int Y0, int X1, int Y1, uint32_t C, int Thick, int Head) {
        const int dx = X1 - X0, dy = Y1 - Y0, len = std::max(1, ISqrt(dx * dx + dy * dy));
        const int bx = X1 - dx * Head / len, by = Y1 - dy * Head / len;
        Line(X0, Y0, bx, by, C, Thick);
        const int px = -dy * Head * 2 / (3 * len), py = dx * Head * 2 / (3 * len);
        Tri(X1, Y1, bx + px, by + py, bx - px, by - py, C);
    }
    // A dark rim round everything drawn, so that the picture stands out from any ground.
    void Outline(uint32_t C = Dark) {
        std::vector<uint32_t> px = S.RGBA;
        for (int y = 0; y < S.Height; y++)
            for (int x = 0; x < S.Width; x++) {
                if (Get(x, y) >> 24) continue;
                if (Get(x - 1, y) >> 24 || Get(x + 1, y) >> 24 || Get(x, y - 1) >> 24 || Get(x, y + 1) >> 24)
                    px[size_t(y) * S.Width + x] = C;
            }
        S.RGBA = px;
    }
    TGenSprite Done(bool Rim = true) {
        if (Rim) Outline();
        if (!S.HasMask) S.Mask.clear();
        return S;
    }
};

// ---- Shared shapes.

void Tick(TIcon& C, int X, int Y, int Size) { // a green tick whose low point is at (X, Y)
    C.Line(X - Size / 2, Y - Size / 2, X, Y, Green, 3);
    C.Line(X, Y, X + Size, Y - Size, Green, 3);
}

void NoSign(TIcon& C, int CX, int CY, int R) { // a red ring with a bar across
    C.Ring(CX, CY, R, 3, Red);
    C.Line(CX - R * 7 / 10, CY - R * 7 / 10, CX + R * 7 / 10, CY + R * 7 / 10, Red, 3);
}

void Cross(TIcon& C, int X, int Y, int W, int H, uint32_t Col, int Thick) {
    C.Line(X, Y, X + W - 1, Y + H - 1, Col, Thick);
    C.Line(X + W - 1, Y, X, Y + H - 1, Col, Thick);
}

// A small person H pixels high standing on (X, Y + H - 1), X the middle.
void Person(TIcon& C, int X, int Y, int H, uint32_t Body, uint8_t M = 0) {
    const int head = std::max(2, H / 6);
    C.Disc(X, Y + head, head, Skin);
    const int top = Y + 2 * head + 1, legTop = Y + H * 2 / 3;
    C.Rect(X - head - 1, top, 2 * head + 3, legTop - top, Body, M);
    C.Rect(X - head, legTop, head, Y + H - legTop, RGBA(70, 56, 44));
    C.Rect(X + 1, legTop, head, Y + H - legTop, RGBA(70, 56, 44));
}

// A house: walls W x H below a roof, standing on the row Y + H - 1.
void HouseShape(TIcon& C, int X, int Y, int W, int H, uint32_t Walls = Wall, uint32_t Top = Roof) {
    const int roof = H * 2 / 5;
    C.Tri(X - 1, Y + roof, X + W / 2, Y, X + W, Y + roof, Top);
    C.Rect(X + 1, Y + roof, W - 2, H - roof, Walls);
    C.Rect(X + W / 2 - W / 8, Y + H - H / 3, std::max(2, W / 4), H / 3, WoodDark);
}

void Hammer(TIcon& C, int X, int Y, int S) { // a hammer whose head sits at (X, Y), handle down-left
    C.Line(X, Y, X - S, Y + S, Wood, 3);
    C.Line(X - S / 3 + 1, Y - S / 3 - 1, X + S / 3 + 1, Y + S / 3 - 1, SteelDark, 5);
    C.Line(X - S / 3 + 1, Y - S / 3 - 1, X + S / 3 + 1, Y + S / 3 - 1, Steel, 3);
}

// A sword from its hilt end (X0, Y0) to its point (X1, Y1).
void Sword(TIcon& C, int X0, int Y0, int X1, int Y1) {
    const int dx = X1 - X0, dy = Y1 - Y0;
    const int gx = X0 + dx / 4, gy = Y0 + dy / 4; // the guard
    C.Line(gx, gy, X1, Y1, Steel, 3);
    C.Line(gx, gy, X1, Y1, RGBA(240, 244, 250));
    C.Line(X0, Y0, gx, gy, WoodDark, 3);
    C.Line(gx - dy / 6, gy + dx / 6, gx + dy / 6, gy - dx / 6, Gold, 2);
}

// A sheet of paper with written lines.
void Sheet(TIcon& C, int X, int Y, int W, int H) {
    C.Rect(X, Y, W, H, Paper);
    C.Rect(X, Y, W, 2, Shade(Paper, -40));
    C.Rect(X, Y + H - 2, W, 2, Shade(Paper, -40));
    for (int y = Y + 5; y < Y + H - 4; y += 4) C.Rect(X + 3, y, W - 6 - (y / 4) % 3 * 2, 1, RGBA(110, 90, 70));
}

// ---- Pictures by control.

// Turning the group: an arc over the top whose head points down on the side it turns to.
TGenSprite Turn(bool Clockwise) {
    TIcon c(34, 30);
    c.Ring(17, 17, 12, 4, Ink, [](int, int Y) { return Y <= 0; });
    const int hx = Clockwise ? 27 : 7;
    c.Tri(hx - 6, 16, hx + 6, 16, hx, 25, Ink);
    return c.Done();
}

TGenSprite AttackOrder() { // a sword raised to strike
    TIcon c(34, 30);
    Sword(c, 8, 25, 27, 4);
    return c.Done();
}

TGenSprite HaltOrder() { // a red octagon with a white bar
    TIcon c(34, 30);
    c.Rect(10, 4, 14, 22, Red);
    c.Rect(6, 8, 22, 14, Red);
    c.Tri(6, 8, 10, 4, 10, 8, Red);
    c.Tri(24, 4, 28, 8, 24, 8, Red);
    c.Tri(6, 21, 10, 21, 10, 25, Red);
    c.Tri(24, 21, 28, 21, 24, 25, Red);
    c.Rect(10, 13, 14, 4, Ink);
    return c.Done();
}

TGenSprite WalkOrder() { // two footprints going up
    TIcon c(34, 30);
    auto foot = [&](int X, int Y) {
        c.Ellipse(X, Y, 4, 6, Ink);
        c.Ellipse(X, Y + 10, 3, 3, Ink);
    };
    foot(11, 14);
    foot(23, 6);
    return c.Done();
}

TGenSprite StormOrder() { // charge ahead: two red chevrons pointing forward
    TIcon c(34, 30);
    for (int k = 0; k < 2; k++) {
        const int y = 4 + k * 10;
        c.Line(7, y + 10, 17, y, Red, 4);
        c.Line(17, y, 27, y + 10, Red, 4);
    }
    return c.Done();
}

TGenSprite FeedOrder() { // a loaf of bread beside a mug
    TIcon c(34, 30);
    c.Ellipse(13, 18, 10, 6, RGBA(200, 140, 60));
    c.Ellipse(13, 16, 9, 4, RGBA(226, 170, 84));
    for (int k = 0; k < 3; k++) c.Line(7 + k * 5, 14, 9 + k * 5, 18, RGBA(150, 96, 40));
    c.Rect(24, 11, 7, 13, RGBA(190, 190, 196));
    c.Rect(25, 12, 5, 3, RGBA(250, 246, 230));
    c.Ring(31, 17, 3, 1, RGBA(190, 190, 196), [](int X, int) { return X >= 0; });
    return c.Done();
}

TGenSprite LinkOrder() { // two chain links
    TIcon c(34, 30);
    c.Ellipse(11, 15, 8, 5, Steel);
    c.Ellipse(11, 15, 5, 2, 0);
    c.Ellipse(23, 15, 8, 5, SteelDark);
    c.Ellipse(23, 15, 5, 2, 0);
    c.Rect(15, 10, 3, 3, Steel); // the first link passes over the second
    return c.Done();
}

TGenSprite SplitOrder() { // two men going apart
    TIcon c(34, 30);
    Person(c, 10, 8, 18, Blue);
    Person(c, 24, 8, 18, Blue);
    c.Arrow(8, 27, 1, 27, Ink, 2, 4);
    c.Arrow(26, 27, 33, 27, Ink, 2, 4);
    return c.Done();
}

// More or fewer men per row: a row of heads with arrows out of it or into it.
TGenSprite RowWidth(bool Wider) {
    TIcon c(34, 30);
    const int n = Wider ? 4 : 2;
    for (int k = 0; k < n; k++) {
        const int x = 17 - (n - 1) * 4 + k * 8;
        c.Disc(x, 20, 3, Ink);
    }
    if (Wider) {
        c.Arrow(13, 9, 2, 9, Green, 2, 5);
        c.Arrow(21, 9, 32, 9, Green, 2, 5);
    } else {
        c.Arrow(2, 9, 13, 9, Red, 2, 5);
        c.Arrow(32, 9, 21, 9, Red, 2, 5);
    }
    return c.Done();
}

TGenSprite Turnover(bool Next) { // previous or next: a big arrow head
    TIcon c(30, 30);
    if (Next)
        c.Tri(8, 4, 8, 26, 24, 15, Ink);
    else
        c.Tri(22, 4, 22, 26, 6, 15, Ink);
    return c.Done();
}

TGenSprite MakeOne() { // train, equip, build: a hammer striking an anvil
    TIcon c(30, 30);
    c.Rect(6, 20, 18, 4, SteelDark);
    c.Rect(10, 24, 10, 4, SteelDark);
    c.Tri(2, 20, 6, 20, 6, 23, SteelDark);
    Hammer(c, 20, 8, 9);
    return c.Done();
}

// Deliveries on or off: a crate going in, with a tick or a no sign.
TGenSprite Delivery(bool On) {
    TIcon c(26, 26);
    c.Rect(2, 8, 13, 12, Wood);
    c.Frame(2, 8, 13, 12, WoodDark);
    c.Line(2, 8, 14, 19, WoodDark);
    if (On) {
        c.Arrow(5, 3, 21, 3, Green, 2, 5);
        Tick(c, 19, 22, 6);
    } else
        NoSign(c, 18, 18, 7);
    return c.Done();
}

// Repairs on or off: a spanner with a tick or a no sign.
TGenSprite Repair(bool On) {
    TIcon c(26, 26);
    c.Line(4, 21, 15, 10, Steel, 4);
    c.Disc(17, 8, 5, Steel);
    c.Rect(17, 3, 4, 5, 0);
    c.Disc(18, 7, 1, 0);
    if (On)
        Tick(c, 18, 23, 6);
    else
        NoSign(c, 17, 17, 8);
    return c.Done();
}

TGenSprite NotAccepted() { // the store's 12 x 12 mark: a red cross
    TIcon c(12, 12);
    Cross(c, 2, 2, 8, 8, Red, 2);
    return c.Done();
}

TGenSprite Axe() { // cut only: an axe
    TIcon c(28, 28);
    c.Line(8, 24, 19, 6, Wood, 3);
    c.Tri(16, 3, 25, 6, 19, 13, Steel);
    c.Line(25, 6, 19, 13, SteelDark);
    return c.Done();
}

TGenSprite CloseMark() { // a red cross in a round frame
    TIcon c(24, 24);
    c.Disc(12, 12, 10, RGBA(120, 30, 24));
    c.Ring(12, 12, 10, 2, Ink);
    Cross(c, 7, 7, 11, 11, Ink, 3);
    return c.Done();
}

TGenSprite CrossedSwords(int W, int H) { // a fight: two swords crossed, points up
    TIcon c(W, H);
    for (int s = 0; s < 2; s++) {
        auto X = [&](int V) { return s ? W - 1 - V : V; };
        c.Line(X(5), H - 6, X(W - 3), 1, Steel, 2);    // the blade
        c.Line(X(2), H - 3, X(4), H - 5, WoodDark, 2); // the grip
        c.Line(X(3), H - 8, X(7), H - 4, Gold, 2);     // the guard
    }
    return c.Done();
}

// A flag on a pole standing on the bottom middle; its cloth takes the owner's colour.
TGenSprite Beacon(int W, int H) {
    TIcon c(W, H, -2, -(H - 1));
    c.Rect(1, 0, 2, H, WoodDark);
    c.Rect(3, 1, W - 3, H / 2 - 1, RGBA(230, 230, 230), TEAM);
    return c.Done();
}

// A soldier of the formation picture; the highlighted one is the group's leader.
TGenSprite FormationMan(bool Leader) {
    TIcon c(9, 13);
    Person(c, 3, 0, 13, Leader ? Gold : RGBA(190, 196, 206));
    c.Rect(1, 0, 5, 2, Leader ? Gold : SteelDark); // the helmet
    if (Leader) {                                  // and a pennant on a pole
        c.Rect(8, 0, 1, 13, WoodDark);
        c.Rect(6, 0, 2, 3, Red);
    }
    return c.Done(false);
}

// The scroll bar's thumb: a raised face with grip ridges (drawn stretched).
TGenSprite Thumb() {
    TIcon c(16, 16);
    c.Rect(0, 0, 16, 16, RGBA(150, 110, 70));
    c.Rect(0, 0, 16, 1, RGBA(200, 160, 110));
    c.Rect(0, 0, 1, 16, RGBA(200, 160, 110));
    c.Rect(0, 15, 16, 1, RGBA(80, 56, 34));
    c.Rect(15, 0, 1, 16, RGBA(80, 56, 34));
    for (int k = 0; k < 3; k++) {
        c.Rect(4, 5 + k * 3, 8, 1, RGBA(90, 62, 38));
        c.Rect(4, 6 + k * 3, 8, 1, RGBA(190, 150, 100));
    }
    return c.Done(false);
}

TGenSprite RoadTool() { // a paved road running into the distance and a shovel beside it
    TIcon c(28, 28);
    const uint32_t stone = RGBA(156, 150, 140);
    c.Tri(8, 3, 13, 3, 20, 26, stone);
    c.Tri(8, 3, 20, 26, 1, 26, stone);
    for (int y = 6; y < 26; y += 5) c.Rect(10 - (y - 3) / 9, y, 1, 3, Ink);
    c.Line(24, 3, 24, 17, Wood, 2);
    c.Rect(22, 2, 5, 2, Wood);
    c.Ellipse(24, 21, 3, 5, Steel);
    return c.Done();
}

TGenSprite CornTool() { // ears of corn on a ploughed field
    TIcon c(28, 28);
    c.Rect(2, 21, 24, 5, RGBA(120, 84, 50));
    for (int k = 0; k < 3; k++) c.Rect(2, 22 + k * 2, 24, 1, RGBA(90, 62, 36));
    for (int k = 0; k < 4; k++) {
        const int x = 5 + k * 6;
        c.Line(x, 21, x + 1, 9, RGBA(170, 150, 60));
        c.Ellipse(x + 1, 7, 2, 5, RGBA(238, 204, 80));
    }
    return c.Done();
}

TGenSprite VineTool() { // a bunch of grapes under a vine leaf
    TIcon c(28, 28);
    c.Tri(8, 3, 22, 3, 15, 11, Grass);
    c.Rect(14, 8, 2, 4, WoodDark);
    static const int rows[4] = {4, 3, 2, 1};
    for (int r = 0; r < 4; r++)
        for (int k = 0; k < rows[r]; k++)
            c.Disc(15 - (rows[r] - 1) * 3 + k * 6, 13 + r * 4, 2, RGBA(120, 50, 150));
    return c.Done();
}

TGenSprite EraseTool() { // a dashed plan crossed out
    TIcon c(28, 28);
    for (int k = 0; k < 20; k += 4) {
        c.Rect(4 + k, 4, 2, 2, Ink);
        c.Rect(4 + k, 22, 2, 2, Ink);
        c.Rect(4, 4 + k, 2, 2, Ink);
        c.Rect(22, 4 + k, 2, 2, Ink);
    }
    Cross(c, 6, 6, 16, 16, Red, 3);
    return c.Done();
}

TGenSprite Terrain(int W, int H) { // green hills under a sky line, a river at their feet
    TIcon c(W, H);
    c.Ellipse(W / 3, H - 4, W / 3, H / 2, Grass);
    c.Ellipse(W * 2 / 3, H - 4, W / 3, H * 2 / 3, Shade(Grass, -20));
    c.Rect(2, H - 6, W - 4, 3, Blue);
    c.Disc(W - 7, 6, 3, Gold);
    return c.Done();
}

TGenSprite Palette(int W, int H) { // tiles and colours: four swatches
    TIcon c(W, H);
    const uint32_t col[4] = {Grass, RGBA(220, 196, 120), Blue, RGBA(140, 136, 130)};
    const int w = (W - 6) / 2, h = (H - 6) / 2;
    for (int k = 0; k < 4; k++) c.Rect(2 + k % 2 * (w + 2), 2 + k / 2 * (h + 2), w, h, col[k]);
    return c.Done();
}

TGenSprite Brush(int W, int H) { // a paint brush laying a stroke
    TIcon c(W, H);
    c.Line(4, H - 5, W - 10, H - 5, RGBA(200, 80, 60), 3);
    c.Line(W - 4, 2, W - 12, H - 12, Wood, 3);
    c.Tri(W - 14, H - 14, W - 9, H - 10, W - 15, H - 6, Ink);
    return c.Done();
}

TGenSprite Heights(int W, int H) { // a mountain with an arrow up and one down
    TIcon c(W, H);
    c.Tri(2, H - 3, W / 2 - 2, 3, W - 10, H - 3, RGBA(150, 140, 128));
    c.Tri(W / 2 - 6, 9, W / 2 - 2, 3, W / 2 + 2, 9, Ink);
    c.Arrow(W - 5, H / 2 - 1, W - 5, 1, Green, 2, 4);
    c.Arrow(W - 5, H / 2 + 1, W - 5, H - 2, Red, 2, 4);
    return c.Done();
}

TGenSprite TreeObject(int W, int H) { // map objects: a tree
    TIcon c(W, H);
    c.Rect(W / 2 - 1, H / 2, 3, H / 2 - 2, WoodDark);
    c.Disc(W / 2, H / 2 - 2, std::min(W, H) / 3, Grass);
    c.Disc(W / 2 - 3, H / 2 - 5, std::min(W, H) / 5, Shade(Grass, 24));
    return c.Done();
}

TGenSprite HouseIconOf(int W, int H) { // houses, buildings
    TIcon c(W, H);
    HouseShape(c, 3, 2, W - 6, H - 4);
    return c.Done();
}

TGenSprite MenuBars(int W, int H) { // the menu: three bars
    TIcon c(W, H);
    for (int k = 0; k < 3; k++) c.Rect(W / 2 - 11, H / 2 - 8 + k * 7, 22, 3, Ink);
    return c.Done();
}

TGenSprite BuildTab() { // build: a house and a hammer
    TIcon c(32, 30);
    HouseShape(c, 2, 5, 20, 22);
    Hammer(c, 25, 10, 8);
    return c.Done();
}

TGenSprite RatiosTab() { // ware distribution: a balance
    TIcon c(32, 30);
    c.Rect(15, 5, 3, 20, Gold);
    c.Rect(9, 25, 15, 3, Gold);
    c.Line(4, 8, 28, 8, Gold, 2);
    for (int s = 0; s < 2; s++) {
        const int x = s ? 26 : 6;
        c.Line(x, 8, x - 4, 17, Ink);
        c.Line(x, 8, x + 4, 17, Ink);
        c.Ellipse(x, 18, 5, 2, Gold);
    }
    return c.Done();
}

TGenSprite StatsTab() { // statistics: a bar chart
    TIcon c(32, 30);
    const int h[4] = {8, 14, 11, 20};
    const uint32_t col[4] = {Blue, Green, Gold, Red};
    for (int k = 0; k < 4; k++) c.Rect(4 + k * 7, 26 - h[k], 5, h[k], col[k]);
    c.Rect(2, 26, 28, 2, Ink);
    return c.Done();
}

TGenSprite BackTab() { // back: an arrow turning round to the left
    TIcon c(32, 30);
    c.Ring(18, 15, 10, 4, Ink, [](int X, int) { return X >= 0; });
    c.Rect(10, 5, 8, 4, Ink);
    c.Rect(12, 21, 6, 4, Ink);
    c.Tri(12, 16, 12, 29, 4, 23, Ink);
    return c.Done();
}

// The message column's plaques: a sealed letter, and on it what the message is about.
TGenSprite MessagePlaque(int Kind) {
    TIcon c(30, 48);
    c.Rect(1, 1, 28, 46, RGBA(110, 76, 44));
    c.Frame(1, 1, 28, 46, RGBA(70, 46, 26));
    c.Rect(2, 2, 26, 1, RGBA(160, 116, 72));
    Sheet(c, 5, 6, 20, 26);
    switch (Kind) {
    case 0: // text
        break;
    case 1: // a house
        HouseShape(c, 8, 31, 14, 13);
        break;
    case 2: // a unit
        Person(c, 15, 30, 15, Blue);
        break;
    case 3: // a warning
        c.Disc(15, 38, 7, Red);
        c.Rect(14, 33, 3, 6, Ink);
        c.Rect(14, 41, 3, 2, Ink);
        break;
    case 4: // chat: two speech bubbles over the sheet
        c.Ellipse(11, 36, 8, 5, Ink);
        c.Tri(6, 39, 10, 40, 4, 45, Ink);
        c.Ellipse(20, 30, 7, 4, RGBA(200, 220, 240));
        c.Tri(22, 33, 26, 33, 26, 37, RGBA(200, 220, 240));
        break;
    default: // allies: two men of different colours hand in hand
        Person(c, 9, 29, 16, Blue);
        Person(c, 21, 29, 16, Red);
        c.Rect(12, 37, 6, 2, Skin);
        break;
    }
    if (Kind == 0) c.Disc(15, 36, 4, Red); // the seal
    return c.Done(false);
}

// The speed clock: a face whose hand goes once round in the 16 pictures.
TGenSprite Clock(int Step) {
    static const int sinT[16] = {0, 383,  707,  924,  1000,  924,  707,  383,
                                 0, -383, -707, -924, -1000, -924, -707, -383};
    auto sn = [](int K) { return sinT[((K % 16) + 16) % 16]; };
    auto cs = [&](int K) { return sn(K + 4); };
    TIcon c(44, 44);
    c.Disc(22, 22, 20, Gold);
    c.Disc(22, 22, 17, RGBA(250, 242, 214));
    c.Ring(22, 22, 20, 1, RGBA(150, 110, 30));
    for (int k = 0; k < 16; k++) {
        const int r0 = k % 4 == 0 ? 12 : 14;
        c.Line(22 + sn(k) * r0 / 1000, 22 - cs(k) * r0 / 1000, 22 + sn(k) * 16 / 1000, 22 - cs(k) * 16 / 1000,
               RGBA(90, 70, 50), k % 4 == 0 ? 2 : 1);
    }
    const int hx = 22 + sn(Step) * 14 / 1000, hy = 22 - cs(Step) * 14 / 1000;
    c.Line(22, 22, hx, hy, RGBA(40, 30, 24), 2);
    c.Line(22 + sn(Step) * 10 / 1000, 22 - cs(Step) * 10 / 1000, hx, hy, Red, 2);
    c.Disc(22, 22, 2, RGBA(40, 30, 24));
    return c.Done();
}

// The replay bar: restart, pause, one tick, resume, leave.
TGenSprite ReplayButton(int Kind) {
    TIcon c(20, 20);
    switch (Kind) {
    case 0: // back to the start: a bar and two heads
        c.Rect(3, 4, 2, 12, Ink);
        c.Tri(11, 4, 11, 15, 5, 10, Ink);
        c.Tri(17, 4, 17, 15, 11, 10, Ink);
        break;
    case 1: // pause: two bars
        c.Rect(5, 4, 4, 12, Ink);
        c.Rect(12, 4, 4, 12, Ink);
        break;
    case 2: // one step: a head and a bar
        c.Tri(4, 4, 4, 15, 11, 10, Ink);
        c.Rect(13, 4, 3, 12, Ink);
        break;
    case 3: // resume: a green head
        c.Tri(5, 3, 5, 16, 15, 10, Green);
        break;
    default: // leave: an arrow out of a door
        c.Frame(2, 3, 9, 14, Wood, 2);
        c.Arrow(6, 10, 18, 10, Red, 3, 5);
        break;
    }
    return c.Done();
}

TGenSprite CitizensTab(bool WithHouse) { // results: citizens, or citizens and houses
    TIcon c(22, 18);
    if (WithHouse) {
        HouseShape(c, 9, 2, 12, 15);
        Person(c, 5, 2, 15, Blue);
    } else {
        Person(c, 7, 3, 14, Blue);
        Person(c, 15, 2, 15, Green);
    }
    return c.Done();
}

} // namespace

TGenSprite FittedFigure(const TGenSprite& Src, int W, int H, uint32_t Ground) {
    TIcon c(W, H);
    if (Ground) {
        c.Rect(0, 0, W, H, Shade(Ground, -40));
        c.Rect(1, 1, W - 2, H - 2, Ground);
    }
    int x0 = Src.Width, y0 = Src.Height, x1 = -1, y1 = -1;
    for (int y = 0; y < Src.Height; y++)
        for (int x = 0; x < Src.Width; x++)
            if (Src.RGBA[size_t(y) * Src.Width + x] >> 24) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return c.Done(false);
    const int room = Ground ? 4 : 2;
    // Shrunk only as far as it must be to fit, sampling the nearest source pixel.
    const int bw = x1 - x0 + 1, bh = y1 - y0 + 1;
    int ow = bw, oh = bh;
    if (bw > W - room || bh > H - room) {
        if ((W - room) * bh < (H - room) * bw) {
            ow = W - room;
            oh = std::max(1, bh * (W - room) / bw);
        } else {
            oh = H - room;
            ow = std::max(1, bw * (H - room) / bh);
        }
    }
    const int ox = (W - ow) / 2, oy = (H - oh) / 2;
    for (int y = 0; y < oh; y++)
        for (int x = 0; x < ow; x++) {
            const size_t i = size_t(y0 + y * bh / oh) * Src.Width + size_t(x0 + x * bw / ow);
            if (Src.RGBA[i] >> 24) c.Put(ox + x, oy + y, Src.RGBA[i], Src.HasMask ? Src.Mask[i] : 0);
        }
    return c.Done(!Ground);
}

void AddDemoIcons(std::map<int, TGenSprite>& Gui, const TUnitPictureFn& UnitPicture) {
    // The army's orders.
    Gui[23] = Turn(false);
    Gui[24] = Turn(true);
    Gui[25] = AttackOrder();
    Gui[26] = HaltOrder();
    Gui[27] = WalkOrder();
    Gui[28] = StormOrder();
    Gui[29] = FeedOrder();
    Gui[30] = LinkOrder();
    Gui[31] = SplitOrder();
    Gui[32] = RowWidth(true);
    Gui[33] = RowWidth(false);
    Gui[43] = FormationMan(false);
    Gui[50] = FormationMan(true);
    // School and barracks: previous, train or equip, next.
    Gui[35] = Turnover(false);
    Gui[36] = Turnover(true);
    Gui[42] = MakeOne();
    // The house page.
    Gui[37] = Delivery(true);
    Gui[38] = Delivery(false);
    Gui[39] = Repair(true);
    Gui[40] = Repair(false);
    Gui[49] = NotAccepted();
    Gui[51] = Axe();
    // Panels, alerts and the map's marks.
    Gui[52] = CloseMark();
    Gui[53] = CrossedSwords(22, 16);
    Gui[54] = Beacon(9, 12);
    Gui[250] = Beacon(18, 30);
    Gui[132] = Thumb();
    // The build page.
    Gui[335] = RoadTool();
    Gui[336] = VineTool();
    Gui[337] = CornTool();
    Gui[340] = EraseTool();
    // The column's tabs and back button, the message plaques.
    Gui[439] = BuildTab();
    Gui[440] = RatiosTab();
    Gui[441] = StatsTab();
    Gui[442] = MenuBars(32, 30);
    Gui[443] = BackTab();
    static const int messages[4] = {491, 492, 493, 495};
    for (int k = 0; k < 4; k++) Gui[messages[k]] = MessagePlaque(k);
    Gui[494] = MessagePlaque(4);
    Gui[496] = MessagePlaque(5);
    for (int k = 0; k < 16; k++) Gui[556 + k] = Clock(k);
    for (int k = 0; k < 5; k++) Gui[582 + k] = ReplayButton(k);
    // The results page's tabs.
    Gui[587] = HouseIconOf(22, 18);
    Gui[588] = CitizensTab(false);
    Gui[589] = CitizensTab(true);
    // The map editor's tabs and sub-tabs.
    Gui[381] = Terrain(30, 30);
    Gui[389] = MenuBars(30, 30);
    Gui[383] = Brush(30, 22);
    Gui[388] = Heights(30, 22);
    Gui[382] = Palette(28, 22);
    Gui[385] = TreeObject(30, 22);
    Gui[454] = HouseIconOf(28, 22);
    // The editor's warrior and animal buttons.
    for (int k = 0; k < 14; k++)
        Gui[k < 10 ? 61 + k : 69 + k] = FittedFigure(UnitPicture(uk_Militia + k), 32, 32, 0);
    for (int k = 0; k < 8; k++) Gui[71 + k] = FittedFigure(UnitPicture(uk_Wolf + k), 32, 32, 0);
}
