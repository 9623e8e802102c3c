#pragma once
// Everything the game knows about a kind of house: the static table, the records of houses.dat,
// and the market, which is defined in code.
#include <cstdint>
#include <string>
#include <vector>

#include "Vyn_Kinds.h"
#include "Vyn_ResourceCommon.h"
#include "Vyn_ResourceHouseTable.h"

constexpr int HOUSE_ACTIVITY_COUNT = 19;
constexpr int HOUSE_BEAST_BLOCK_SIZE = 2100;
constexpr int HOUSE_DAT_RECORD_SIZE = 1688;
constexpr int64_t HOUSES_DAT_SIZE =
    HOUSE_BEAST_BLOCK_SIZE + HOUSE_FILE_RECORDS * HOUSE_DAT_RECORD_SIZE; // 51052

#pragma pack(push, 1)
struct TVynPilePos {
    int32_t X, Y;
};

// One house kind's record as houses.dat stores it. Sprite numbers are one less than the index.
struct THouseDatRecord {
    int16_t StoneStagePic; // the stone stage and the finished house
    int16_t WoodStagePic;
    int16_t Unused4[2];
    int16_t InputPileSprites[4][5]; // slot 1..4 holding 1..5 wares
    int16_t OutputPileSprites[4][5];
    TVynAnimation Animations[HOUSE_ACTIVITY_COUNT];
    int16_t Unused1418[3];
    int8_t DoorOffsetX; // entrance X = house X + this, entrance Y = house Y
    int8_t Unused1425;
    int8_t DoorPixelX;
    int8_t DoorPixelY;
    int8_t BuildArea10[10][10]; // not used: the static table's footprint is
    uint8_t WoodCost;
    uint8_t StoneCost;
    TVynPilePos MaterialPiles[2][6]; // wood piles 1..6, then stone piles 1..6
    uint8_t Unused1626[10];
    int16_t RestTime; // tens of ticks
    uint8_t Unused1638[8];
    int8_t ResProductionX; // wares per work cycle
    int16_t Unused1647;
    int16_t SightRadius;
    int8_t WorkerUnit; // 0-based unit.dat record, -1 none
    uint8_t Unused1652[36];
};
#pragma pack(pop)
static_assert(sizeof(THouseDatRecord) == HOUSE_DAT_RECORD_SIZE);

using THouseArea = uint8_t[4][4];

class TVynHouseDatClass {
public:
    THouseKind Kind = hk_None;
    int NameId = -1; // text library id: file position - 1 (the market's is 29)
    THouseDatRecord Dat{};

    bool IsValid() const { return Kind > hk_Any; }
    std::string DisplayName() const;
    const THouseArea& BuildArea() const { return Row().BuildArea; }
    bool ProducesByOrder() const { return Row().OrderFlag != 0; }
    int16_t IconSprite() const { return Row().IconSprite; }
    int16_t PlanMarkerSprite() const { return Row().TabletSprite; }
    // The four wares of a side as one value, the first ware in the low byte.
    uint32_t InputWares() const;
    uint32_t OutputWares() const;
    bool AcceptsWares() const;
    bool ProducesWares() const;
    THouseKind UnlockedBy() const { return Row().UnlockedBy; }
    int TotalBuildProgress() const { return (int(Dat.WoodCost) + int(Dat.StoneCost)) * 50; }
    TUnitKind WorkerKind() const;

private:
    const THouseStaticRow& Row() const { return HouseStaticTable[Kind]; }
};

class TVynHouseDatCollection {
public:
    // Loads ExeDir + "data\defines\houses.dat".
    TVynHouseDatCollection();
    // Loads FileName: a missing file fails an assertion, a file shorter than 51052 bytes raises
    // EStreamError naming it. The market's data is written after the file.
    explicit TVynHouseDatCollection(const std::string& FileName);

    uint32_t CRC = 0;
    // 2 houses (swine stable, horse stable) x 5 beasts x 3 ages.
    TVynAnimation BeastBlock[2][5][3] = {};
    // The market's beasts; only the first two are filled.
    TVynAnimation MarketBeasts[3] = {};
    // Step counts the load had to cut to 0..30, as readable lines.
    std::vector<std::string> Warnings;

    uint32_t LoadHouseDat(const std::string& FileName);
    // Kind 0..30; another value fails an assertion.
    const TVynHouseDatClass& GetHouseDat(THouseKind Kind) const;
    // Kind 14, 21 or 23, beast 1..5, age 1..3 (asserted). The market's beasts 3 to 5 are empty.
    TVynAnimation BeastAnimation(THouseKind Kind, int Beast, int Age) const;
    void ExportCSV(const std::string& FileName) const;
    std::string ExportCSVText() const;

private:
    TVynHouseDatClass FHouses[HOUSE_KIND_COUNT];
    void Init(const std::string& FileName);
    void BuildMarket();
};
