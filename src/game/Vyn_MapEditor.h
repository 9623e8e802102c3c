#pragma once
// The map editor's own logic: the raw-material deposits of the map, kept up to date so the editor
// screen can write each deposit's amount over it.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Vyn_Points.h"

enum TRawDeposit : uint8_t {
    rdStone,
    rdCoal,
    rdIron,
    rdGold
};
constexpr int RAW_DEPOSIT_COUNT = 4;

// The amount of the kind on tile (X0 + 1, Y0 + 1) of gTerrain: stone counts three per step;
// 0 for a kind outside the four.
uint8_t TileDepositAmount(uint8_t Kind, int32_t X0, int32_t Y0);

// Per kind, the areas of at least two tiles of that deposit joined through their sides.
class TVynDeposits {
public:
    // Find then measure, each over the whole list.
    void UpdateAreas(const std::vector<TRawDeposit>& Kinds);
    void FindAreas(const std::vector<TRawDeposit>& Kinds);
    void MeasureAreas(const std::vector<TRawDeposit>& Kinds);

    // A kind outside the four, or an area index outside the list, is a range error.
    int32_t GetAreaCount(TRawDeposit Kind) const;
    int32_t GetAreaAmount(TRawDeposit Kind, int32_t Index) const;
    TVynPointF GetAreaLocation(TRawDeposit Kind, int32_t Index) const;

    struct TKindAreas {
        // [row Y - 1][column X - 1]: the area of tile (X, Y), 1..AreaCount; 0 for none.
        std::vector<std::vector<uint16_t>> AreaID;
        int32_t AreaCount = 0;
        std::vector<int32_t> AreaAmount;      // area n at index n - 1
        std::vector<TVynPointF> AreaLocation; // the middle of area n's tiles in map units
    };
    const TKindAreas& Areas(TRawDeposit Kind) const;

private:
    std::array<TKindAreas, RAW_DEPOSIT_COUNT> FAreas;
    TKindAreas& Of(TRawDeposit Kind);
};

class TVynMapEditor {
public:
    TVynMapEditor();
    TVynMapEditor(const TVynMapEditor&) = delete;
    TVynMapEditor& operator=(const TVynMapEditor&) = delete;

    // All four kinds, from the terrain as it is now.
    void UpdateDeposits();
    // The computer players' defence positions as circles on the terrain, while the overlay is on.
    void PaintDefencePositions() const;

    std::unique_ptr<TVynDeposits> Deposits;
    bool ShowDefencePositions = false;
    bool ShowDeposits = true;
};
