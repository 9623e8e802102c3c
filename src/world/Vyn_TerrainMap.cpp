// The ".map" file: ground of every tile, filler the game never reads, and an opaque tail.
#include "Vyn_AIFields.h"
#include "Vyn_Errors.h"
#include "Vyn_Log.h"
#include "Vyn_Math.h"
#include "Vyn_Paths.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"

namespace {
constexpr int64_t MAP_TILE_SIZE = 23;
constexpr int64_t MAP_EXTRA_HEADER_SIZE = 22;
constexpr int64_t MAP_EXTRA_RECORD_SIZE = 17;
} // namespace

void TTerrain::LoadMapFile(const std::string& FileName, bool AMapEditor) {
    // A missing or damaged file is the caller's error to show; the terrain stays as it was.
    if (!FileExists(FileName)) throw EGameError("Unable to locate file: " + FileName);
    LogLine("Loading map file: " + FileName);
    TVynMemoryStream s;
    s.LoadFromFile(FileName);
    auto bad = [&](const std::string& Why) {
        return EGameError("Bad map file \"" + FileName + "\": " + Why);
    };

    if (s.Size() < 8) throw bad("too short for its dimensions");
    const int32_t mx = s.ReadInteger(), my = s.ReadInteger();
    VYN_ASSERT(mx <= MAX_MAP_SIZE && my <= MAX_MAP_SIZE, "Can't open the map cos it has too big dimensions");
    if (mx < MIN_MAP_SIZE || my < MIN_MAP_SIZE)
        throw bad("dimensions " + std::to_string(mx) + " x " + std::to_string(my) + " are below 2 x 2");
    const int64_t cells = int64_t(mx) * my;
    if (s.BytesLeft() < MAP_TILE_SIZE * cells + MAP_EXTRA_HEADER_SIZE) throw bad("tile data is cut short");

    std::vector<TTerrainTile> land(size_t(MAX_MAP_SIZE) * MAX_MAP_SIZE);
    for (int32_t y = 1; y <= my; y++)
        for (int32_t x = 1; x <= mx; x++) {
            uint8_t rec[MAP_TILE_SIZE];
            s.ReadBuffer(rec, sizeof(rec));
            TTerrainTile& t = land[size_t(Index(x, y))];
            t.Terrain = rec[0];
            t.Height = rec[2];
            t.Rotation = rec[3];
            t.Obj = rec[5];
            // Ground that only looks like a field is its own base, so the editor writes it back.
            t.BaseTerrain = t.Terrain;
            t.BaseRotation = t.Rotation;
        }

    s.ReadWord();
    const int32_t count = s.ReadInteger();
    uint8_t rest[16];
    s.ReadBuffer(rest, sizeof(rest));
    if (count < 0 || int64_t(count) * MAP_EXTRA_RECORD_SIZE > s.BytesLeft())
        throw bad("extra record count " + std::to_string(count) + " does not fit the file");
    s.SetPosition(s.Position() + int64_t(count) * MAP_EXTRA_RECORD_SIZE);
    const int64_t tailSize = std::min<int64_t>(s.BytesLeft(), cells + 16);
    std::vector<uint8_t> tail(static_cast<size_t>(tailSize));
    if (tailSize > 0) s.ReadBuffer(tail.data(), size_t(tailSize));

    // Everything read and checked: take it over.
    ResetGrid();
    FLand = std::move(land);
    MapEditor = AMapEditor;
    MapX = uint16_t(mx);
    MapY = uint16_t(my);
    MapTail = std::move(tail);
    for (int32_t y = 1; y <= MapY; y++)
        for (int32_t x = 1; x <= MapX; x++) {
            const TVynPoint p = MakePoint(uint16_t(x), uint16_t(y));
            // Later stages win: an object that is both stage 3 and 4 of a kind starts grown.
            static constexpr uint8_t AGES[4] = {1, 12, 25, 40};
            for (uint8_t st = 1; st <= 4; st++)
                if (ObjectIsTreeStage(p, st)) L(x, y).TreeAge = AGES[st - 1];
        }
    RebuildDerived(false, false);
    LogLine("Map file loaded");
    RecreateAIFields();
}

std::vector<uint8_t> TTerrain::MapFileBytes() const {
    TVynMemoryStream s;
    s.WriteInteger(MapX);
    s.WriteInteger(MapY);
    for (int32_t y = 1; y <= MapY; y++)
        for (int32_t x = 1; x <= MapX; x++) {
            const TVynPoint p = MakePoint(uint16_t(x), uint16_t(y));
            const TTerrainTile& t = L(x, y);
            const bool corn = IsCornFieldAt(p), wine = IsWineFieldAt(p);
            uint8_t rec[MAP_TILE_SIZE] = {};
            rec[0] = corn || wine ? t.BaseTerrain : t.Terrain;
            rec[1] = uint8_t(Round((t.Light + 1) * 16));
            rec[2] = t.Height;
            rec[3] = corn || wine ? t.BaseRotation : t.Rotation;
            rec[4] = 0;
            // The vine of a laid vineyard grows again from the script; a vine of the map's own
            // ground (no owner) is kept.
            rec[5] = wine && t.TileOwner >= 0 ? TILE_NO_OBJ : t.Obj;
            rec[6] = 255;
            rec[7] = rec[8] = rec[9] = rec[10] = 255;
            rec[14] = (y == MapY || x == MapX) ? 205 : (y == 1 || x == 1) ? 0 : 255;
            rec[15] = 255;
            rec[16] = 205;
            s.Write(rec, sizeof(rec));
        }
    const int32_t count = MapX + MapY;
    s.WriteWord(0);
    s.WriteInteger(count);
    s.WriteInteger(0);
    s.WriteInteger(0);
    s.WriteInteger(0);
    s.WriteInteger(17);
    uint8_t extra[MAP_EXTRA_RECORD_SIZE];
    std::fill_n(extra, 16, uint8_t(205));
    extra[16] = 255;
    for (int32_t i = 0; i < count; i++) s.Write(extra, sizeof(extra));
    if (!MapTail.empty()) s.Write(MapTail.data(), MapTail.size());
    return s.Bytes();
}

void TTerrain::SaveMapFile(const std::string& FileName) const {
    const std::vector<uint8_t> bytes = MapFileBytes();
    // Written to a temporary file and renamed: a failed write keeps the previous map.
    WriteFileAtomicInFolder(FileName, bytes.data(), bytes.size());
}
