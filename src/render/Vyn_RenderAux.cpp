/*
 * Draws markers, outlines and tints at once through gGL, in map units with Y running down the
 * screen. Ground height is shown as a shift up the screen: Raise gives the shifted Y of a point, V
 * the shift of a single terrain vertex. The larger marks are built from DrawSquare, DrawRouteDot,
 * DrawLineOnTerrain and FillTileQuad. These four set no colour and draw in the current one, so the
 * caller sets the colour first, and it stays set afterwards.
 */
#include "Vyn_RenderAux.h"

#include <cmath>

#include "OstrelOGLUtils.h"
#include "Vyn_GL.h"
#include "Vyn_Math.h"
#include "Vyn_Terrain.h"
#include "Vyn_Utils.h"

TRenderAuxGL* gRenderAuxGL = nullptr;

// Without a terrain Y comes back unchanged, so the marks that go through here can still be drawn
// flat.
static float Raise(float X, float Y) {
    return gTerrain ? gTerrain->RaiseByHeight(X, Y) : Y;
}

// The lift of a vertex in tiles, to be subtracted from Y: a Height of 100 gives about 3. Land
// takes the row first. gTerrain is not tested here, so the callers test it before they call.
static float V(int32_t X, int32_t Y) {
    return gTerrain->Land(Y, X).Height / 33.333f;
}

void TRenderAuxGL::DrawSquare(float X, float Y, float HalfSize) {
    gGL->Begin(GL_QUADS);
    EmitRect(X - HalfSize, Y + HalfSize, X + HalfSize, Y - HalfSize);
    gGL->End();
}

void TRenderAuxGL::DrawDot(uint32_t Color, float X, float Y) {
    gGL->ColorABGR(Color);
    DrawSquare(X, Y, 0.05f);
}

// Only the centre is moved to the ground height; the square itself stays level on a slope.
void TRenderAuxGL::DrawDotOnTerrain(uint32_t Color, float X, float Y) {
    gGL->ColorABGR(Color);
    DrawSquare(X, Raise(X, Y), 0.05f);
}

// The raised point is the lower left corner of the dot, not its centre: the dot reaches 0.1 to the
// right and 0.1 up.
void TRenderAuxGL::DrawRouteDot(float X, float Y) {
    const float y = Raise(X, Y);
    gGL->Begin(GL_QUADS);
    EmitRect(X, y, X + 0.1f, y - 0.1f);
    gGL->End();
}

// Just the two ends are raised. Between them the line is straight and does not follow the hills it
// crosses.
void TRenderAuxGL::DrawLineOnTerrain(float X1, float Y1, float X2, float Y2) {
    gGL->Begin(GL_LINES);
    gGL->Vertex2f(X1, Raise(X1, Y1));
    gGL->Vertex2f(X2, Raise(X2, Y2));
    gGL->End();
}

// The coordinates are used as given, without the ground height. The line is ended before the
// squares because each square opens its own Begin/End pair, and those cannot be nested.
void TRenderAuxGL::DrawSegment(uint32_t Color, float X1, float Y1, float X2, float Y2) {
    gGL->ColorABGR(Color);
    gGL->Begin(GL_LINES);
    gGL->Vertex2f(X1, Y1);
    gGL->Vertex2f(X2, Y2);
    gGL->End();
    DrawSquare(X1, Y1, 0.05f);
    DrawSquare(X2, Y2, 0.05f);
}

void TRenderAuxGL::DrawTriangle(uint32_t Color, float X1, float Y1, float X2, float Y2, float X3, float Y3) {
    gGL->ColorABGR(Color);
    gGL->Begin(GL_TRIANGLES);
    gGL->Vertex2f(X1, Y1);
    gGL->Vertex2f(X2, Y2);
    gGL->Vertex2f(X3, Y3);
    gGL->End();
}

// Tile X, Y lies between the vertices X - 1, Y - 1 and X, Y in drawing coordinates: tile 5, 3
// covers 4 to 5 across and 2 to 3 down before the lift. Each corner takes its own height, so the
// quad follows the slope. The map test has to come first, because the corners also read the Land
// entries at X + 1 and Y + 1.
void TRenderAuxGL::FillTileQuad(int32_t X, int32_t Y) {
    if (!gTerrain || !gTerrain->TileInsideMap(X, Y)) return;
    gGL->Begin(GL_QUADS);
    EmitQuad({float(X - 1), Y - 1 - V(X, Y)}, {float(X), Y - 1 - V(X + 1, Y)},
             {float(X), Y - V(X + 1, Y + 1)}, {float(X - 1), Y - V(X, Y + 1)});
    gGL->End();
}

void TRenderAuxGL::FillTile(int32_t X, int32_t Y, uint32_t Color) {
    gGL->ColorABGR(Color);
    FillTileQuad(X, Y);
}

void TRenderAuxGL::DrawTileText(int32_t X, int32_t Y, const std::string& Text, uint32_t Color) {
    // The colour goes before RasterPos2f, since GL fixes the colour of bitmap text at the moment
    // the raster position is set. The text starts at the middle of the tile.
    gGL->ColorABGR(Color);
    gGL->RasterPos2f(X - 0.5f, Raise(X - 0.5f, Y - 0.5f));
    PrintBitmapText(Text);
}

// A filled circle around the origin, which the caller moves into place. The angle runs from -180
// to 180 degrees in steps of 9, so the last point meets the first.
static void DiscPolygon(float R) {
    gGL->Begin(GL_POLYGON);
    for (int32_t i = -20; i <= 20; i++) {
        const float a = float(i * M_PI / 20);
        gGL->Vertex2f(std::cos(a) * R, std::sin(a) * R);
    }
    gGL->End();
}

void TRenderAuxGL::DrawDisc(uint32_t FillColor, uint32_t LineColor, float X, float Y, float Radius) {
    gGL->PushMatrix();
    gGL->Translatef(X, Y, 0);
    gGL->ColorABGR(FillColor);
    DiscPolygon(Radius);
    // The middle third is covered twice, so a translucent fill is denser at the centre.
    DiscPolygon(Radius / 3);
    gGL->ColorABGR(LineColor);
    // A plain strip closes here, because i = -20 and i = 20 give the same point.
    gGL->Begin(GL_LINE_STRIP);
    for (int32_t i = -20; i <= 20; i++) {
        const float a = float(i * M_PI / 20);
        gGL->Vertex2f(std::cos(a) * Radius, std::sin(a) * Radius);
    }
    gGL->End();
    gGL->PopMatrix();
}

void TRenderAuxGL::DrawTerrainCircle(uint32_t FillColor, uint32_t LineColor, float X, float Y, float Radius) {
    gGL->ColorABGR(LineColor);
    gGL->Begin(GL_LINE_LOOP);
    // 48 points, 7.5 degrees apart. The loop stops at 23 because GL_LINE_LOOP joins the last point
    // to the first. Each point is raised by itself, so the ring bends with the ground.
    for (int32_t i = -24; i <= 23; i++) {
        const float a = float(i * M_PI / 24);
        const float px = X + std::cos(a) * Radius, py = Y + std::sin(a) * Radius;
        gGL->Vertex2f(px, Raise(px, py));
    }
    gGL->End();
}

void TRenderAuxGL::DrawTerrainRect(uint32_t FillColor, uint32_t LineColor, float X1, float Y1, float X2,
                                 float Y2) {
    gGL->ColorABGR(LineColor);
    gGL->Begin(GL_LINE_LOOP);
    gGL->Vertex2f(X1, Raise(X1, Y1));
    // The upper and lower edges get an extra point at each whole X between the corners, so that
    // they follow the ground from vertex to vertex: 2.3 to 5.7 adds 3, 4 and 5. The left and right
    // edges are straight between their raised corners.
    for (int32_t k = int32_t(std::ceil(X1)); k <= Trunc(X2); k++)
        gGL->Vertex2f(float(k), Raise(float(k), Y1));
    gGL->Vertex2f(X2, Raise(X2, Y1));
    gGL->Vertex2f(X2, Raise(X2, Y2));
    for (int32_t k = Trunc(X2); k >= int32_t(std::ceil(X1)); k--)
        gGL->Vertex2f(float(k), Raise(float(k), Y2));
    gGL->Vertex2f(X1, Raise(X1, Y2));
    gGL->End();
}

void TRenderAuxGL::DrawShotPath(float X1, float Y1, float X2, float Y2) {
    gGL->Color4f(1, 1, 0, 1);
    DrawSquare(X1, Y1, 0.05f);
    gGL->Color4f(1, 0, 0, 1);
    DrawSquare(X2, Y2, 0.1f);
    // The line sets no colour, so it takes the red of the end marker.
    DrawLineOnTerrain(X1, Y1, X2, Y2);
}

void TRenderAuxGL::DrawRefCountDots(int32_t Count, float X, float Y) {
    // The height is read once, so the row of dots stays level. A Count of 3 at X = 10 draws at
    // 10.2, 10.4 and 10.6; zero or less draws nothing.
    const float y = Raise(X, Y);
    for (int32_t i = 1; i <= Count; i++) DrawSquare(X + i / 5.0f, y, 0.05f);
}

void TRenderAuxGL::DrawWalkRoute(const TVynPointList& Route, int32_t Current, uint8_t UnitKind) {
    const int32_t n = Route.Count;
    // An empty route has no current point to clamp to further down.
    if (n == 0) return;
    if (UnitKind == 10)
        gGL->Color3f(1, 0, 1);
    else if (UnitKind >= 15 && UnitKind <= 30)
        gGL->Color3f(0, 1, 0);
    else if (UnitKind >= 31 && UnitKind <= 38)
        gGL->Color3f(0, 0.5f, 0);
    else
        gGL->Color3f(1, 1, 0);
    for (int32_t i = 0; i < n; i++) {
        const TVynPoint p = Route.GetItem(i);
        DrawRouteDot(p.X + 0.5f, p.Y + 0.5f);
    }
    gGL->Begin(GL_LINE_STRIP);
    for (int32_t i = 0; i < n; i++) {
        const TVynPoint p = Route.GetItem(i);
        gGL->Vertex2f(p.X - 0.5f, Raise(p.X - 0.5f, p.Y - 0.5f));
    }
    gGL->End();
    gGL->Color4f(1, 1, 1, 1);
    // Current may lie outside the route and is clamped into it. The following point is clamped
    // too: with 4 points and Current 3, both C and D are point 3.
    const int32_t c = EnsureRange(Current, 0, n - 1);
    const TVynPoint C = Route.GetItem(c), D = Route.GetItem(std::min(c + 1, n - 1));
    const float mx = MixFloat(C.X - 0.5f, D.X - 0.5f, 0.4f),
                my = MixFloat(C.Y - 0.5f, D.Y - 0.5f, 0.4f) + 0.2f;
    DrawRouteDot(C.X + 0.5f, C.Y + 0.7f);
    gGL->Begin(GL_LINES);
    gGL->Vertex2f(C.X - 0.5f, Raise(C.X + 0.5f, C.Y + 0.5f) + 0.2f);
    gGL->Vertex2f(mx, Raise(mx + 1, my + 1));
    gGL->End();
}

// Both sides of R are inclusive. The coordinates are narrowed to uint16_t for the lookup, so R
// must not hold negative ones.
void TRenderAuxGL::DrawPassability(const TVynRect& R, uint8_t Kind) {
    if (Kind == CanUnused || Kind > CanFactor || !gTerrain) return;
    gGL->Color4f(0, 1, 0, 0.25f);
    for (int32_t y = R.Top; y <= R.Bottom; y++)
        for (int32_t x = R.Left; x <= R.Right; x++)
            if (HasPass(gTerrain->Passability(MakePoint(uint16_t(x), uint16_t(y))), TPassability(Kind)))
                FillTileQuad(x, y);
}

void TRenderAuxGL::DrawTileFlags(const TVynRect& R, bool On,
                               const std::function<uint8_t(int32_t, int32_t)>& Mark) {
    // Calling an empty std::function throws, so a missing Mark draws nothing instead.
    if (!On || !Mark) return;
    gGL->Color4f(0, 1, 0, 0.25f);
    for (int32_t y = R.Top; y <= R.Bottom; y++)
        for (int32_t x = R.Left; x <= R.Right; x++)
            if (Mark(x, y) != 0) FillTileQuad(x, y);
}

// Land is read for each tile of R without a map test, so the caller keeps R inside the map.
void TRenderAuxGL::DrawUnitOccupancy(const TVynRect& R) {
    if (!gTerrain) return;
    for (int32_t y = R.Top; y <= R.Bottom; y++)
        for (int32_t x = R.Left; x <= R.Right; x++) {
            const TTerrainTile& t = gTerrain->Land(y, x);
            if (t.IsVertexUnit != vu_None) {
                // The value shifts the colour from red to green: 1 gives 0.67 red and 0.33 green,
                // 3 gives no red and full green.
                const float v = float(t.IsVertexUnit);
                gGL->Color4f(1 - v / 3, v / 3, 0.6f, 0.8f);
                DrawSquare(float(x), Raise(float(x), float(y)), 0.3f);
            }
            if (t.IsUnit) {
                gGL->Color4f(0.17f, 0.83f, 0, 0.8f);
                FillTileQuad(x, y);
            }
        }
}

// Joins the vertices along each row, then puts a dot on every vertex. R has to lie inside the map,
// as the heights are read unchecked.
void TRenderAuxGL::DrawTerrainWires(const TVynRect& R) {
    if (!gTerrain) return;
    for (int32_t y = R.Top; y <= R.Bottom; y++) {
        gGL->Color4f(0.8f, 1, 0.6f, 1);
        gGL->Begin(GL_LINE_STRIP);
        for (int32_t x = R.Left; x <= R.Right; x++) gGL->Vertex2f(float(x - 1), y - 1 - V(x, y));
        gGL->End();
    }
    // Saves the point size for PopAttrib to restore. The colour is not part of this group and
    // stays changed.
    gGL->PushAttrib(GL_POINT_BIT);
    gGL->PointSize(3);
    gGL->Begin(GL_POINTS);
    for (int32_t y = R.Top; y <= R.Bottom; y++)
        for (int32_t x = R.Left; x <= R.Right; x++) {
            if (gTerrain->Land(y, x).BorderKind == 3)
                gGL->Color4f(1, 1, 0, 1);
            else
                gGL->Color4f(0, 0, 0, 1);
            gGL->Vertex2f(float(x - 1), y - 1 - V(x, y));
        }
    gGL->End();
    gGL->PopAttrib();
}
