#include "DataGen_Maps.h"

#include <algorithm>
#include <cmath>

#include "DataGen_Common.h"
#include "DataGen_Missions.h"
#include "Vyn_Errors.h"
#include "Vyn_Paths.h"
#include "Vyn_Stream.h"

void DataGenMapComputeLight(TDataGenMap& M) {
    for (int32_t y = 1; y <= M.MapY; y++)
        for (int32_t x = 1; x <= M.MapX; x++) {
            float h = M.At(x, y).Height;
            float s = M.At(x, std::min(y + 1, M.MapY)).Height, w = M.At(std::max(x - 1, 1), y).Height;
            float l = std::clamp((h - (s + w) / 2) / 22, -1.0f, 1.0f);
            if (x == 1 || y == 1 || x == M.MapX || y == M.MapY) l = -1;
            M.At(x, y).Light = uint8_t(std::nearbyint((l + 1) * 16));
        }
}

std::vector<uint8_t> DataGenMapBytes(const TDataGenMap& M) {
    VYN_ASSERT(M.Tiles.size() == size_t(M.MapX) * size_t(M.MapY), "DataGen map tiles do not match its size");
    TVynMemoryStream s;
    s.WriteInteger(M.MapX);
    s.WriteInteger(M.MapY);
    for (int32_t y = 1; y <= M.MapY; y++)
        for (int32_t x = 1; x <= M.MapX; x++) {
            const TDataGenMapTile& t = M.Tiles[size_t(y - 1) * size_t(M.MapX) + size_t(x - 1)];
            uint8_t rec[23] = {};
            rec[0] = t.Terrain;
            rec[1] = t.Light;
            rec[2] = t.Height;
            rec[3] = t.Rotation;
            rec[5] = t.Obj;
            rec[6] = rec[7] = rec[8] = rec[9] = rec[10] = 255;
            rec[14] = (y == M.MapY || x == M.MapX) ? 205 : (y == 1 || x == 1) ? 0 : 255;
            rec[15] = 255;
            rec[16] = 205;
            s.Write(rec, sizeof(rec));
        }
    const int32_t count = M.ExtraCount >= 0 ? M.ExtraCount : M.MapX + M.MapY;
    s.WriteWord(0);
    s.WriteInteger(count);
    s.WriteInteger(0);
    s.WriteInteger(0);
    s.WriteInteger(0);
    s.WriteInteger(17);
    uint8_t extra[17];
    std::fill_n(extra, 16, uint8_t(205));
    extra[16] = 255;
    for (int32_t i = 0; i < count; i++) s.Write(extra, sizeof(extra));
    if (!M.Tail.empty()) s.Write(M.Tail.data(), M.Tail.size());
    return s.Bytes();
}

void DataGenWriteMap(const std::string& FileName, const TDataGenMap& M) {
    SaveDataBytes(FileName, DataGenMapBytes(M));
}

namespace {
// A fixed hash so the demo maps are the same on every run.
uint32_t Hash(int32_t X, int32_t Y, uint32_t Salt) {
    uint32_t h = uint32_t(X) * 73856093u ^ uint32_t(Y) * 19349663u ^ Salt * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

void Meadow(TDataGenMap& M) {
    for (int32_t y = 1; y <= M.MapY; y++)
        for (int32_t x = 1; x <= M.MapX; x++) {
            TDataGenMapTile& t = M.At(x, y);
            t.Terrain = uint8_t(Hash(x, y, 1) % 4); // grass 0..3
            t.Rotation = uint8_t(Hash(x, y, 2) % 4);
            t.Height = uint8_t(30 + Hash(x, y, 3) % 7);
        }
}

bool InCircle(int32_t X, int32_t Y, int32_t CX, int32_t CY, int32_t R) {
    return (X - CX) * (X - CX) + (Y - CY) * (Y - CY) <= R * R;
}

// What a town needs near its store at (SX, SY), laid out as a map maker would for a computer
// player: a stone outcrop and a grove within a short walk, open meadow for fields, a coal bed,
// and a ridge with gold and iron seams above mine faces, all within reach of the store.
void TownSurroundings(TDataGenMap& M, int32_t SX, int32_t SY) {
    static constexpr uint8_t TREES[] = {90, 100, 105, 110, 114, 119, 95, 124};
    // Mine faces, leaving out the two ids the tileset counts as sand.
    static constexpr uint8_t IRON_FACES[] = {166, 167, 168, 170}, GOLD_FACES[] = {171, 172, 174, 175};
    const auto salt = uint32_t(SX * 131 + SY);
    // The corner tiles of a patch stay meadow, so that it does not look cut out.
    auto corner = [](int32_t DX, int32_t DY, int32_t X0, int32_t X1, int32_t Y0, int32_t Y1) {
        return (DX == X0 || DX == X1) && (DY == Y0 || DY == Y1);
    };
    for (int32_t y = SY - 13; y <= SY + 13; y++)
        for (int32_t x = SX - 15; x <= SX + 15; x++) {
            if (x < 2 || y < 2 || x >= M.MapX - 1 || y >= M.MapY - 1) continue;
            TDataGenMapTile& t = M.At(x, y);
            const int32_t dx = x - SX, dy = y - SY;
            if (dx >= 4 && dx <= 10 && dy >= -13 && dy <= -10 && !corner(dx, dy, 4, 10, -13, -10)) {
                // Stone, quarried from the meadow below it
                t.Terrain = uint8_t(129 + Hash(x, y, salt + 1) % 4);
                t.Obj = 255;
            } else if (dx >= -12 && dx <= -5 && dy >= -10 && dy <= -8 && !corner(dx, dy, -12, -5, -10, -8)) {
                // A flat coal bed
                t.Terrain = uint8_t(153 + Hash(x, y, salt + 2) % 3);
                t.Height = 32;
                t.Rotation = 0;
                t.Obj = 255;
            } else if (dx >= 6 && dx <= 14 && dy >= 5 && dy <= 13) { // grove of grown trees
                t.Obj = Hash(x, y, salt + 3) % 3 == 0 ? TREES[Hash(x, y, salt + 4) % 8] : uint8_t(255);
            } else if (dx >= -14 && dx <= -3 && dy >= 9 && dy <= 12 && !corner(dx, dy, -14, -3, 9, 9)) {
                // The ridge: three rows of ore over a row of mine faces; gold to the west, iron to
                // the east, the meadow below for the mines' roads.
                const bool gold = dx <= -9;
                if (!gold && dx <= -8) {
                    t.Terrain = uint8_t(138 + Hash(x, y, salt + 5) % 6); // bare rock between them
                    t.Height = uint8_t(dy == 12 ? 36 : 42);
                } else if (dy == 12) {
                    t.Terrain = (gold ? GOLD_FACES : IRON_FACES)[Hash(x, y, salt + 6) % 4];
                    t.Height = 36;
                } else {
                    t.Terrain = uint8_t((gold ? 145 : 149) + Hash(x, y, salt + 7) % 3);
                    t.Height = 42;
                }
                t.Rotation = 0;
                t.Obj = 255;
            }
        }
}
} // namespace

TDataGenMap DataGenDemoMapSmall() {
    TDataGenMap m(32, 32);
    Meadow(m);
    for (int32_t y = 4; y <= 8; y++)
        for (int32_t x = 20; x <= 26; x++)
            if (Hash(x, y, 4) % 3 == 0) m.At(x, y).Obj = 90; // a grove
    DataGenMapComputeLight(m);
    return m;
}

TDataGenMap DataGenDemoMapLarge() {
    TDataGenMap m(128, 128);
    Meadow(m);
    for (int32_t y = 1; y <= m.MapY; y++)
        for (int32_t x = 1; x <= m.MapX; x++) {
            TDataGenMapTile& t = m.At(x, y);
            if (InCircle(x, y, 96, 32, 14)) { // lake with a sandy shore
                t.Terrain = InCircle(x, y, 96, 32, 11) ? 48 : 31;
                t.Height = 26;
            } else if (InCircle(x, y, 30, 96, 18)) { // hills
                int32_t d2 = (x - 30) * (x - 30) + (y - 96) * (y - 96);
                t.Height = uint8_t(std::max(30, 75 - d2 / 8));
                if (InCircle(x, y, 30, 96, 5))
                    t.Terrain = uint8_t(128 + Hash(x, y, 5) % 5); // stone
                else if (InCircle(x, y, 22, 90, 3))
                    t.Terrain = uint8_t(148 + Hash(x, y, 6) % 4); // iron ore
                else if (InCircle(x, y, 38, 90, 3))
                    t.Terrain = uint8_t(144 + Hash(x, y, 7) % 4); // gold ore
                else if (InCircle(x, y, 30, 106, 3))
                    t.Terrain = uint8_t(152 + Hash(x, y, 8) % 4); // coal
            } else if (InCircle(x, y, 32, 30, 16)) {              // forest
                static constexpr uint8_t TREES[] = {88, 90, 100, 105, 110, 114, 119, 95, 124};
                if (Hash(x, y, 9) % 3 == 0) t.Obj = TREES[Hash(x, y, 10) % 9];
            } else if (x >= 70 && x <= 90 && y >= 80 && y <= 100) {
                t.Terrain = 0; // flat soil for the mission's fields
                t.Height = 32;
                t.Rotation = 0;
                // Corn fields as a map stores them: the ground under them and the stalks of their
                // stage, which the mission's fields take over.
                if (x >= 72 && x <= 77 && y >= 82 && y <= 85) t.Obj = (x + y) % 2 ? 58 : 59;
            }
        }
    // Beside the stores of the building mission's two computer players (script points 110, 104
    // and 110, 62).
    TownSurroundings(m, 111, 105);
    TownSurroundings(m, 111, 63);
    DataGenMapComputeLight(m);
    return m;
}

TDataGenMap DataGenDemoMapTownTutorial() {
    TDataGenMap m(48, 48);
    Meadow(m);
    TownSurroundings(m, 24, 24);
    DataGenMapComputeLight(m);
    return m;
}

std::vector<std::string> DataGenWriteDemoMaps(const std::string& Folder) {
    std::string root = Folder;
    if (!root.empty() && root.back() != '/') root += '/';
    const std::vector<std::string> names = {"Maps/Meadow/Meadow.map", "Maps/Highlands/Highlands.map"};
    DataGenWriteMap(root + names[0], DataGenDemoMapSmall());
    DataGenWriteMap(root + names[1], DataGenDemoMapLarge());
    std::vector<std::string> written = names;
    for (const std::string& f : DataGenWriteDemoMissions(Folder)) written.push_back(f);
    return written;
}
