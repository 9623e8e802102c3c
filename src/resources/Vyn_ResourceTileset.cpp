/*
 * Turns terrain tile ids into game properties from two sources: byte tables read once from the
 * pattern file, and fixed id sets and ranges compiled in here. The constructor loads the file and
 * records the outcome in FLoaded; if no file is found it returns early and the zeroed tables stay.
 * The queries defined here need no loaded data, since they look only at the id, whereas the text
 * dump reads the tables and makes sense only after a load.
 */
#include "Vyn_ResourceTileset.h"

#include <bitset>
#include <cstring>
#include <initializer_list>

#include "Vyn_Defaults.h"
#include "Vyn_Paths.h"
#include "Vyn_Stream.h"
#include "Vyn_Utils.h"

namespace {

// Both ends are inclusive, so a single id is written as {48, 48}.
struct TRange {
    int From, To;
};

// Ranges may touch or overlap without harm, but an id above 255 makes bitset::set throw while the
// sets below are being initialised.
std::bitset<256> MakeSet(std::initializer_list<TRange> Ranges) {
    std::bitset<256> s;
    for (const TRange& r : Ranges)
        for (int i = r.From; i <= r.To; i++) s.set(size_t(i));
    return s;
}

// The water, sand and soil sets share no id, and many ids, such as 4, belong to none of them. Keep
// them disjoint when adding ids if callers are to get at most one ground type.
const std::bitset<256> WaterSet = MakeSet({{48, 48},
                                           {114, 115},
                                           {119, 119},
                                           {192, 194},
                                           {196, 196},
                                           {200, 200},
                                           {208, 211},
                                           {235, 236},
                                           {240, 240},
                                           {244, 244}});
const std::bitset<256> SandSet = MakeSet({{31, 33},
                                          {70, 71},
                                          {99, 100},
                                          {102, 103},
                                          {108, 109},
                                          {112, 113},
                                          {116, 117},
                                          {169, 169},
                                          {173, 173},
                                          {181, 181},
                                          {189, 189}});
const std::bitset<256> SoilSet =
    MakeSet({{0, 3},   {5, 6},     {8, 9},     {11, 11},   {13, 14},   {16, 21},   {26, 28},
             {34, 39}, {47, 47},   {49, 49},   {55, 58},   {64, 69},   {72, 80},   {84, 89},
             {93, 98}, {180, 180}, {182, 183}, {188, 188}, {190, 191}, {220, 220}, {247, 247}});
// Includes the gold and iron deposit ids 144 to 151, but not coal at 152 to 155 or stone at 128 to
// 137.
const std::bitset<256> NoFactorSet = MakeSet({{7, 7},
                                              {15, 15},
                                              {24, 24},
                                              {50, 50},
                                              {53, 53},
                                              {144, 151},
                                              {156, 165},
                                              {198, 199},
                                              {202, 202},
                                              {206, 206}});

} // namespace

TVynTileset::TVynTileset(const std::string& FileName) : FFileName(FileName) {
    FLoaded = LoadFromFile(FileName);
}

bool TVynTileset::LoadFromFile(const std::string& FileName) {
    std::string path = FindDataFile(FileName);
    if (path.empty()) return false;

    TVynMemoryStream s;
    LoadDataFile(path, PATTERN_DAT_SIZE, s);
    s.ReadBuffer(PatternDAT, sizeof(PatternDAT));
    for (int row = 0; row < TILE_TABLE_ROWS; row++) {
        s.ReadBuffer(TileTable[row], sizeof(TileTable[row]));
        // Without this skip each later row would start one byte too early. The 256 x 6 record
        // bytes and 30 rows of 300 + 1 bytes end exactly at PATTERN_DAT_SIZE.
        s.SetPosition(s.Position() + 1); // a separator byte per row
    }
    CRC = Adler32OfStream(s);

    // Must follow the reads above, because the dump is built from the filled tables.
    if (SW_EXPORT_PATTERN) {
        std::string text = ExportText();
        WriteFileAtomic(ExeDir + "Pattern.csv", text.data(), text.size());
    }
    return true;
}

bool TVynTileset::IsWater(uint8_t Id) const {
    return WaterSet.test(Id);
}
bool TVynTileset::IsSand(uint8_t Id) const {
    return SandSet.test(Id);
}
bool TVynTileset::IsSoil(uint8_t Id) const {
    return SoilSet.test(Id);
}
bool TVynTileset::AllowsFactor(uint8_t Id) const {
    return !NoFactorSet.test(Id);
}

// Two runs of five ids both count 1 to 5: id 130 gives 3, and so does id 135.
uint8_t TVynTileset::StoneAmount(uint8_t Id) const {
    if (Id >= 128 && Id <= 132) return uint8_t(Id - 127);
    if (Id >= 133 && Id <= 137) return uint8_t(Id - 132);
    return 0;
}
uint8_t TVynTileset::CoalAmount(uint8_t Id) const {
    return Id >= 152 && Id <= 155 ? uint8_t(Id - 151) : 0;
}
uint8_t TVynTileset::IronAmount(uint8_t Id) const {
    return Id >= 148 && Id <= 151 ? uint8_t(Id - 147) : 0;
}
uint8_t TVynTileset::GoldAmount(uint8_t Id) const {
    return Id >= 144 && Id <= 147 ? uint8_t(Id - 143) : 0;
}

// Tile numbers are printed from 1, so the record of id 0 appears as 1, followed by its byte 3. In
// a TileTable cell the first three bytes are joined by underscores and the other seven follow with
// no separator: 5, 6, 7, 1, 0, 0, 1, 1, 0, 0 gives "5_6_7 1001100;".
std::string TVynTileset::ExportText() const {
    std::string t = "PatternDAT";
    t += sLineBreak;
    for (int row = 0; row < 16; row++) {
        for (int col = 0; col < 16; col++) {
            int k = row * 16 + col;
            t += std::to_string(k + 1) + " " + std::to_string(PatternDAT[k][3]) + ";";
        }
        t += sLineBreak;
    }
    t += "TileTable";
    t += sLineBreak;
    for (int row = 0; row < TILE_TABLE_ROWS; row++) {
        for (int col = 0; col < TILE_TABLE_COLS; col++) {
            const uint8_t* e = TileTable[row][col];
            t += std::to_string(e[0]) + "_" + std::to_string(e[1]) + "_" + std::to_string(e[2]) + " ";
            for (int b = 3; b < TILE_TABLE_ENTRY_SIZE; b++) t += std::to_string(e[b]);
            t += ";";
        }
        t += sLineBreak;
    }
    return t;
}
