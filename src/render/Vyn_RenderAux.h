#pragma once
// Markers, outlines and tints drawn at once on the map in its coordinates (one unit per tile):
// map editor marks and debug overlays. No state; colours are $AABBGGRR.
#include <cstdint>
#include <functional>
#include <string>

#include "Vyn_Lists.h"
#include "Vyn_Points.h"
#include "Vyn_RenderHooks.h"

// The world's debug drawer, drawn through OpenGL.
class TRenderAuxGL : public TRenderAux {
public:
    void DrawSquare(float X, float Y, float HalfSize);
    void DrawDot(uint32_t Color, float X, float Y);
    void DrawDotOnTerrain(uint32_t Color, float X, float Y);
    void DrawRouteDot(float X, float Y);
    void DrawLineOnTerrain(float X1, float Y1, float X2, float Y2);
    void DrawSegment(uint32_t Color, float X1, float Y1, float X2, float Y2) override;
    void DrawTriangle(uint32_t Color, float X1, float Y1, float X2, float Y2, float X3, float Y3) override;
    void FillTileQuad(int32_t X, int32_t Y);
    void FillTile(int32_t X, int32_t Y, uint32_t Color) override;
    void DrawTileText(int32_t X, int32_t Y, const std::string& Text, uint32_t Color);
    void DrawDisc(uint32_t FillColor, uint32_t LineColor, float X, float Y, float Radius);
    void DrawTerrainCircle(uint32_t FillColor, uint32_t LineColor, float X, float Y, float Radius);
    void DrawTerrainRect(uint32_t FillColor, uint32_t LineColor, float X1, float Y1, float X2, float Y2);
    void DrawShotPath(float X1, float Y1, float X2, float Y2);
    // The world's drawing calls, in the world's argument order.
    void DrawDisc(float X, float Y, float Radius, uint32_t FillColor, uint32_t LineColor) override {
        DrawDisc(FillColor, LineColor, X, Y, Radius);
    }
    void DrawTerrainCircle(float X, float Y, float Radius, uint32_t FillColor, uint32_t LineColor) override {
        DrawTerrainCircle(FillColor, LineColor, X, Y, Radius);
    }
    void DrawShotPath(TVynPointF From, TVynPointF To) override { DrawShotPath(From.X, From.Y, To.X, To.Y); }
    void DrawRefCountDots(int32_t Count, float X, float Y) override;
    void DrawWalkRoute(const TVynPointList& Route, int32_t Current, uint8_t UnitKind);
    void DrawPassability(const TVynRect& R, uint8_t Kind);
    // Fills the tiles whose mark the caller reads (the planner marks are the tiles' AvoidBuilding bytes).
    void DrawTileFlags(const TVynRect& R, bool On, const std::function<uint8_t(int32_t, int32_t)>& Mark);
    void DrawUnitOccupancy(const TVynRect& R);
    void DrawTerrainWires(const TVynRect& R);
};

// Exists while a render pool does, which installs it as the world's debug drawer too.
extern TRenderAuxGL* gRenderAuxGL;
