#pragma once
// Two light readers of mission scripts that create no game: the info parser learns what the map
// lists show; the preview parser paints the map selection's picture of a mission.
#include <array>
#include <cstdint>
#include <string>

#include "Vyn_MissionScript.h"
#include "Vyn_Points.h"

class TVynHouseDatCollection;
class TVynUnitDatCollection;
class TVynPalData;

// Runs on the map scanner's thread: it touches nothing but its own object and the files it reads.
class TMissionParserInfo : public TMissionParserCommon {
public:
    using TMissionParserCommon::TMissionParserCommon;

    // True when the script, and the map file beside it, were read without a fatal error.
    bool LoadMission(const std::string& FileName) override;
    void ProcessCommand(const TScriptCommand& C);
    // False when the map file is missing (no error), too short, or of a size outside 1..256
    // (fatal error).
    bool LoadMapInfo(const std::string& MapFileName);
};

struct TPlayerPreview {
    uint32_t Color = 0; // $AABBGGRR
    TVynPoint StartingLoc;
};

struct TTilePreview {
    uint8_t TileID = 0;
    uint8_t TileHeight = 0;
    uint8_t TileOwner = 0; // 1-based player, 0 none
    uint8_t Revealed = 0;
};
static_assert(sizeof(TTilePreview) == 4);

constexpr int PREVIEW_MAX_PLAYERS = 8;
constexpr int PREVIEW_MAX_MAP = 256;

class TMissionParserPreview : public TMissionParserCommon {
public:
    // The tables come from gResource when not given; without them houses and units reveal nothing
    // and colours stay 0.
    explicit TMissionParserPreview(bool Strict, const TVynHouseDatCollection* Houses = nullptr,
                                   const TVynUnitDatCollection* Units = nullptr,
                                   const TVynPalData* Palette = nullptr);

    // False with a fatal error when the map file is missing, short or of a bad size, or the
    // script cannot be read.
    bool LoadMission(const std::string& FileName) override;
    bool LoadMapData(const std::string& MapFileName);
    void ProcessCommand(const TScriptCommand& C);

    // Byte 0 TileID, 1 TileHeight, 2 TileOwner, 3 Revealed; 0 outside the map.
    uint32_t GetTileInfo(int32_t X, int32_t Y) const;
    // Player 1..8; colour 0 and (0, 0) when the script gave none or the player is out of range.
    TPlayerPreview GetPlayerCenter(int32_t Player) const;

    void SetPreviewOwner(int32_t X, int32_t Y);
    void RevealPreviewCircle(int32_t X, int32_t Y, int32_t Radius);

    int32_t fMapX = 0;
    int32_t fMapY = 0;
    std::array<TPlayerPreview, PREVIEW_MAX_PLAYERS> fPlayerPreview{}; // players 1..8 at 0..7
    std::array<TTilePreview, PREVIEW_MAX_MAP * PREVIEW_MAX_MAP>
        fMapPreview{}; // (X, Y) at X - 1 + (Y - 1) * fMapX
    int32_t fCurrentPlayer = 0;
    int32_t fHumanPlayer = 0;

private:
    const TVynHouseDatCollection* FHouses;
    const TVynUnitDatCollection* FUnits;
    const TVynPalData* FPalette;

    bool InMap(int32_t X, int32_t Y) const { return X >= 1 && X <= fMapX && Y >= 1 && Y <= fMapY; }
    bool HumanIsCurrent() const { return fHumanPlayer != 0 && fHumanPlayer == fCurrentPlayer; }
    void PreviewHouse(int32_t ScriptIndex, int32_t X, int32_t Y);
};

// Info parser texts of goal conditions 1..8 and states 0..1; empty outside.
std::string GoalConditionText(int32_t Condition);
std::string GoalStatusText(int32_t Status);
