/*
 * Paints the map as a picture of one pixel per tile and hands it to the renderer as a texture.
 * ReadMissionPreview, AttachToTerrain or Load first sets the size; Refresh then fills Colors from
 * the preview or the terrain, tones it if Sepia is set and uploads it. Colors is the buffer the
 * steps share: row by row, $AABBGGRR, without padding. Tile, unit and flag colours come from the
 * replaceable TMinimapWorld. Save and Load carry the finished colours and the player data through
 * a stream.
 */
#include "Vyn_Minimap.h"

#include <algorithm>

#include "Vyn_CommonUtils.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_FogOfWar.h"
#include "Vyn_Math.h"
#include "Vyn_RenderGL.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceTileset.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_Stream.h"
#include "Vyn_Terrain.h"
#include "Vyn_Utils.h"

uint32_t TMinimapWorld::UnitMapColor(uint8_t Kind) const {
    // Without loaded resources the dot is opaque black.
    if (!gResource || !gResource->UnitDat()) return 0xFF000000u;
    return gResource->UnitDat()->GetUnitDat(TUnitKind(Kind)).MapDotColour();
}

uint32_t TMinimapWorld::TileColor(uint8_t TerrainID) const {
    // The last test keeps a terrain number without a colour entry from reading past the table.
    if (!gResource || !gResource->Tileset() || TerrainID >= TILESET_COLOR_COUNT) return 0xFF000000u;
    const TRGB c = gResource->Tileset()->TileColor[TerrainID];
    return 0xFF000000u | uint32_t(c.B) << 16 | uint32_t(c.G) << 8 | c.R;
}

static TMinimapWorld gDefaultWorld;
static TMinimapWorld* gWorld = &gDefaultWorld;

TMinimapWorld& MinimapWorld() {
    return *gWorld;
}

// Only the pointer is kept, so the world must outlive its use here; nullptr brings back the
// default one.
void SetMinimapWorld(TMinimapWorld* World) {
    gWorld = World ? World : &gDefaultWorld;
}

// The colour with S added to each of red, green and blue, full alpha.
static uint32_t Shade(uint32_t C, int32_t S) {
    // Each channel is clamped on its own: 250 + 20 stays at 255 instead of carrying into the next
    // channel.
    const uint32_t r = uint32_t(EnsureRange(int32_t(C & 255) + S, 0, 255));
    const uint32_t g = uint32_t(EnsureRange(int32_t((C >> 8) & 255) + S, 0, 255));
    const uint32_t b = uint32_t(EnsureRange(int32_t((C >> 16) & 255) + S, 0, 255));
    return 0xFF000000u | b << 16 | g << 8 | r;
}

TVynMinimap::TVynMinimap(std::unique_ptr<TMinimapPreview> APreview, bool MapEditor, bool ASepia,
                         TRenderGL* Renderer)
    : IsMapEditor(MapEditor), Sepia(ASepia), FPreview(std::move(APreview)), FRenderer(Renderer) {
    if (FRenderer) TextureID = FRenderer->AllocTexture();
}

TVynMinimap::~TVynMinimap() = default;

void TVynMinimap::SetSize(int32_t X, int32_t Y) {
    MapX = CheckedCast<uint16_t>(X);
    MapY = CheckedCast<uint16_t>(Y);
    // Every size change blanks the picture. One factor is widened before multiplying, since two
    // large 16-bit values would overflow int.
    Colors.assign(size_t(MapX) * MapY, 0);
    TexWidth = uint16_t(NextPowerOfTwo(MapX));
    TexHeight = uint16_t(NextPowerOfTwo(MapY));
    // The map fills only a corner of the power-of-two texture, and this is the share it covers:
    // 100 tiles in a width of 128 give 0.78125. A zero width gives 0 instead of a division by
    // zero.
    TexRangeX = TexWidth ? float(MapX) / TexWidth : 0;
    TexRangeY = TexHeight ? float(MapY) / TexHeight : 0;
}

void TVynMinimap::ReadMissionPreview(const std::string& MissionFile) {
    VYN_ASSERT(FPreview, "Minimap has no mission preview");
    FPreview->ReadMission(MissionFile);
    SetSize(FPreview->MapX() - 1, FPreview->MapY() - 1);
    for (int32_t i = 0; i < 8; i++) {
        // The preview numbers players from 1, the arrays from 0.
        PlayerColors[i] = FPreview->PlayerColor(i + 1);
        PlayerStarts[i] = FPreview->PlayerStart(i + 1);
    }
}

void TVynMinimap::AttachToTerrain(const TVynAlerts* AAlerts) {
    VYN_ASSERT(gTerrain, "Minimap attached without a terrain");
    SetSize(int32_t(gTerrain->MapX) - 1, int32_t(gTerrain->MapY) - 1);
    for (int32_t i = 0; i < 8; i++) {
        PlayerColors[i] = 0;
        PlayerStarts[i] = {0, 0};
    }
    Alerts = AAlerts;
    // Remembered so that Load can hold the stored size against this map.
    Terrain = gTerrain;
}

void TVynMinimap::Refresh(bool RevealAll) {
    if (SW_NO_GRAPHICS) return;
    // A minimap built with a preview takes this path even if a terrain is loaded.
    if (FPreview)
        UpdateFromPreview(RevealAll);
    else
        UpdateFromTerrain();
    // Toning changes Colors in place, so it has to follow the refill; repeated on the same pixels
    // it would shift them again.
    if (Sepia) ApplySepia();
    UploadTexture();
}

void TVynMinimap::UpdateFromPreview(bool RevealAll) {
    const TMinimapWorld& world = MinimapWorld();
    for (int32_t y = 1; y <= MapY; y++)
        for (int32_t x = 1; x <= MapX; x++) {
            const TMinimapTileInfo t = FPreview->GetTileInfo(x, y);
            // Tiles count from 1 and pixels from 0: with MapX 100, tile (3, 2) is pixel 102.
            uint32_t& c = Colors[size_t(y - 1) * MapX + size_t(x - 1)];
            // Hidden tiles are decided first, so an owner does not show through them.
            if (!RevealAll && !t.Revealed)
                c = 0xE0000000u;
            else if (t.Owner >= 1 && t.Owner <= 8)
                c = PlayerColors[t.Owner - 1];
            else {
                // At the lower and left edges the tile stands in for its missing neighbour.
                const int32_t below = FPreview->GetTileInfo(x, std::min<int32_t>(y + 1, MapY)).Height;
                const int32_t left = FPreview->GetTileInfo(std::max(x - 1, 1), y).Height;
                // The rise over the mean of two neighbours sets the shade: height 30 beside 20 and
                // 18 gives (30 - 19) / 22 = 0.5, so 32 is added to each channel. The limit is 64
                // either way.
                const double d = EnsureRange((t.Height - (below + left) / 2.0) / 22.0, -1.0, 1.0);
                c = Shade(world.TileColor(t.TerrainID), Round(d * 64));
            }
        }
}

void TVynMinimap::UpdateFromTerrain() {
    if (!gTerrain) return;
    const TMinimapWorld& world = MinimapWorld();
    const TVynFogOfWar* fog = world.LocalFog();
    for (int32_t y = 1; y <= MapY; y++)
        for (int32_t x = 1; x <= MapX; x++) {
            const TTerrainTile& t = gTerrain->Land(y, x);
            // Without fog each tile counts as fully visible.
            const int32_t v = fog ? fog->TileVisibility(x, y, true) : 255;
            uint32_t& c = Colors[size_t(y - 1) * MapX + size_t(x - 1)];
            int32_t owner = 0;
            uint8_t kind = 0;
            // The order ranks what shows: unseen tiles are black, then come the tile's owner, a
            // unit standing on it and last the ground. Fog darkens only the ground: with Light
            // 0.25 and visibility 155 the shade is 16 - 100 = -84.
            if (v == 0)
                c = 0xFF000000u;
            else if (t.TileOwner != -1)
                c = world.FlagColor(t.TileOwner);
            else if (world.UnitOnTile(t, owner, kind))
                c = owner == 254 ? world.UnitMapColor(kind) : world.FlagColor(owner);
            else
                c = Shade(world.TileColor(t.Terrain), Round(t.Light * 64) + v - 255);
        }
    // Group members are added only in the map editor, over the finished tile colours.
    if (!IsMapEditor) return;
    world.ForEachWarrior([&](const TMinimapWorld::TWarrior& w) {
        for (int32_t k = 0; k < w.MemberCount; k++) {
            bool inBounds = false;
            // The position numbers asked for run from 2 to MemberCount + 1.
            const TVynPoint p = PositionInFormation(w.Position.X, w.Position.Y, w.Direction, k + 2,
                                                    w.UnitsPerRow, gTerrain->MapX, gTerrain->MapY, inBounds);
            // The terrain is one larger than the minimap on each side, so a position within the
            // terrain can still lie outside Colors.
            if (inBounds && p.X >= 1 && p.X <= MapX && p.Y >= 1 && p.Y <= MapY)
                Colors[size_t(p.Y - 1) * MapX + size_t(p.X - 1)] = w.FlagColor;
        }
    });
}

void TVynMinimap::ApplySepia() {
    for (uint32_t& c : Colors) {
        const int32_t r = int32_t(c & 255), g = int32_t((c >> 8) & 255), b = int32_t((c >> 16) & 255);
        auto tone = [&](double KR, double KG, double KB, int32_t Own) {
            // The weighted sum can pass 255: white gives red 1.351 x 255, about 345, and must be
            // cut before it is blended with the pixel's own channel.
            return uint32_t(MixInt(std::min(255, Round(KR * r + KG * g + KB * b)), Own, 0.4f));
        };
        c = 0xFF000000u | tone(0.272, 0.534, 0.131, b) << 16 | tone(0.349, 0.686, 0.168, g) << 8 |
            tone(0.393, 0.769, 0.189, r);
    }
}

void TVynMinimap::UploadTexture() {
    // Nothing is sent without a renderer, a texture or a size.
    if (!FRenderer || TextureID == 0 || MapX == 0 || MapY == 0) return;
    std::vector<uint32_t> img(size_t(TexWidth) * TexHeight, 0);
    // Rows are copied one by one because the texture row is longer than the map row; the rest
    // stays transparent.
    for (int32_t y = 0; y < MapY; y++)
        std::copy_n(Colors.begin() + ptrdiff_t(y) * MapX, MapX, img.begin() + ptrdiff_t(y) * TexWidth);
    FRenderer->UploadTexture(TextureID, TexWidth, TexHeight, tf_RGBA8, img.data());
}

// Load reads the fields in exactly this order, so both must change together.
void TVynMinimap::Save(TVynMemoryStream& S) const {
    S.WriteString("Minimap");
    S.WriteWord(MapX);
    S.WriteWord(MapY);
    S.WriteCardinal(uint32_t(Colors.size()));
    for (uint32_t c : Colors) S.WriteCardinal(c);
    for (int32_t i = 0; i < 8; i++) {
        S.WriteCardinal(PlayerColors[i]);
        S.WritePoint(PlayerStarts[i]);
    }
}

// Everything is checked and read into locals first, so a stream that fails during reading leaves
// the minimap as it was.
void TVynMinimap::Load(TVynMemoryStream& S) {
    S.ReadAssert("Minimap");
    const uint16_t x = S.ReadWord(), y = S.ReadWord();
    const uint32_t n = S.ReadCardinal();
    if (x > MAX_MAP_SIZE - 1 || y > MAX_MAP_SIZE - 1)
        throw EStreamError("Minimap size " + std::to_string(x) + " x " + std::to_string(y) + " is too large");
    // Checked only once AttachToTerrain has set a terrain; before that, sizes up to the limit are
    // accepted.
    if (Terrain && (x != Terrain->MapX - 1 || y != Terrain->MapY - 1))
        throw EStreamError("Minimap size " + std::to_string(x) + " x " + std::to_string(y) +
                           " does not match the map's");
    if (n != uint32_t(x) * y)
        throw EStreamError("Minimap colour count " + std::to_string(n) + " does not match its size");
    // Comes before the allocation, so a short stream cannot ask for a large block. The 64-bit
    // product cannot wrap.
    if (uint64_t(S.BytesLeft()) < uint64_t(n) * 4 + 8 * 8) throw EStreamError("Minimap section is cut short");
    std::vector<uint32_t> colors(n);
    for (uint32_t& c : colors) c = S.ReadCardinal();
    uint32_t pc[8];
    TVynPoint ps[8];
    for (int32_t i = 0; i < 8; i++) {
        pc[i] = S.ReadCardinal();
        ps[i] = S.ReadPoint();
    }
    // Must come before the colours are moved in, as SetSize overwrites Colors with zeros.
    SetSize(x, y);
    Colors = std::move(colors);
    std::copy(pc, pc + 8, PlayerColors);
    std::copy(ps, ps + 8, PlayerStarts);
    // An empty minimap has nothing to tone or upload.
    if (MapX * MapY != 0) {
        if (Sepia) ApplySepia();
        UploadTexture();
    }
}
