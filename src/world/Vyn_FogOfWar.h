#pragma once
// One player's fog of war: a byte per vertex telling how well the player has revealed it.
#include <cstdint>
#include <vector>

#include "Vyn_Points.h"

class TVynMemoryStream;

class TVynFogOfWar {
public:
    // The least value that counts as revealed, and the cap of the grid's outermost ring.
    static constexpr uint8_t FOG_REVEALED = 80;
    // With the dynamic fog, values from here up show fully.
    static constexpr uint8_t FOG_FULL = 160;
    static constexpr uint8_t FOG_FADE_STEP = 12;

    TVynFogOfWar(uint16_t AMapX, uint16_t AMapY);

    void SetMapSize(uint16_t AMapX, uint16_t AMapY);
    void RevealRadius(TVynPoint P, uint16_t Radius, uint16_t Amount);
    void RevealWholeMap();
    uint8_t VertexVisibility(int32_t X, int32_t Y, bool SkipForReplay) const;
    uint8_t TileVisibility(int32_t X, int32_t Y, bool SkipForReplay) const;
    uint8_t PointVisibility(TVynPointF Q, bool SkipForReplay) const;
    // Shared sight: each cell becomes the larger of the two.
    void MergeFrom(const TVynFogOfWar& Other);
    void UpdateState();

    void Save(TVynMemoryStream& S) const;
    // The saved grid must have the size this fog was made for (the map's); anything else is a load
    // error and leaves the fog as it was.
    void Load(TVynMemoryStream& S);

    uint16_t MapX() const { return FMapX; }
    uint16_t MapY() const { return FMapY; }
    uint32_t AnimStep() const { return FAnimStep; }
    uint8_t Cell(int32_t X, int32_t Y) const { return FRevelation[Index(X, Y)]; }

private:
    uint32_t FAnimStep = 0;
    uint16_t FMapX = 0;
    uint16_t FMapY = 0;
    std::vector<uint8_t> FRevelation; // [Y * MapX + X]

    size_t Index(int32_t X, int32_t Y) const;
    bool OnOuterRing(int32_t X, int32_t Y) const {
        return X == 0 || Y == 0 || X == FMapX - 1 || Y == FMapY - 1;
    }
    uint8_t CellVisibility(uint8_t Value) const;
};
