#pragma once
// The computer players' map analysis: per-player influence maps and a navigation mesh of the
// map's obstacle outlines, each behind its build switch. No decision reads them; they feed the
// debug overlay and the exported bitmaps.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Delaunay.h"
#include "Vyn_AIFields.h"
#include "Vyn_PolySimplify.h"

struct TVynNavPoly {
    std::array<uint16_t, 3> Indices{};
};

struct TVynNavMesh {
    TVynPointArray Nodes;
    std::vector<TVynNavPoly> Polygons;
};

class TVynAIFieldsFull : public TVynAIFields {
public:
    static constexpr int32_t GRID = 257;

    TVynAIFieldsFull();
    ~TVynAIFieldsFull() override;

    void RefreshNavMesh() override;
    void SetupInfluenceArrays() override;
    void ComputeInfluence() override;
    void DrawDebug(const TVynRect& R) override;

    void BuildNavMesh();

    uint8_t PlayerCount = 0;
    bool ShowInfluence = false;
    bool ShowNavMesh = true;
    // Per player, indexed [y * GRID + x].
    std::vector<std::vector<uint8_t>> Influence;
    std::vector<std::vector<int32_t>> InfluenceBalance;
    TVynShapesArray RawOutlines;
    TVynShapesArray Outlines;
    TVynShapesArray SimplifiedOutlines;
    std::unique_ptr<TDelaunay> Triangulation;
    TVynTriMesh TriMesh;
    TVynNavMesh NavMesh;

    uint8_t InfluenceAt(int32_t Player, int32_t X, int32_t Y) const { return Influence[Player][Y * GRID + X]; }
    int32_t BalanceAt(int32_t Player, int32_t X, int32_t Y) const {
        return InfluenceBalance[Player][Y * GRID + X];
    }

private:
    bool IsObstacleCell(int32_t X, int32_t Y);
    // 0 none, else the direction of the step: 1 up, 2 left, 3 right, 4 down.
    int32_t MarchingStep(int32_t X, int32_t Y, int32_t Previous);
    void TraceOutline(int32_t X, int32_t Y);
    void ExportInfluence() const;

    // The obstacle grid of the trace, (MapX + 1) x (MapY + 1).
    std::vector<uint8_t> FGrid;
    int32_t FGridW = 0, FGridH = 0;
};

// Every map made from now on gets the full fields; Uninstall brings the null object back.
void InstallAIFields();
void UninstallAIFields();
