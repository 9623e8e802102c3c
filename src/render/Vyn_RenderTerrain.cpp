/*
 * Draws a rectangle of ground in passes laid over one another: tile pictures, overlays, light,
 * water, then shadow joined with fog. Render stores the rectangle, the fog and the choice of
 * buffers first, and the passes read them from the object. The light and shadow passes share one
 * grey ramp texture and differ in blending and in the value looked up; their triangles come from
 * buffers filled by UpdateVBO or are sent tile by tile. The passes give a tile the same corners
 * and depth, so a later one lands exactly on an earlier one.
 */
#include "Vyn_RenderTerrain.h"

#include <algorithm>

#include "Vyn_Defaults.h"
#include "Vyn_FogOfWar.h"
#include "Vyn_GL.h"
#include "Vyn_Math.h"
#include "Vyn_RenderAux.h"
#include "Vyn_RenderGL.h"
#include "Vyn_RenderPool.h"
#include "Vyn_ResourceSprites.h"
#include "Vyn_Terrain.h"

namespace {

struct TRoadTile {
    // Rotation counts quarter turns. A road with neighbours above and below has mask 5 and takes
    // tile 248 unturned; left and right give mask 10, the same tile turned once.
    uint8_t Tile, Rotation;
};
// By the road neighbours: 1 above, 2 right, 4 below, 8 left.
const TRoadTile RoadTiles[16] = {{248, 0}, {248, 0}, {248, 1}, {250, 3}, {248, 0}, {248, 0},
                                 {250, 0}, {252, 0}, {248, 1}, {250, 2}, {248, 1}, {252, 3},
                                 {250, 1}, {252, 2}, {252, 1}, {254, 0}};

// Needs a terrain and does not check the range. Corners also asks for X + 1 and Y + 1, so a tile
// to be drawn must have a further column and row beside it.
float V(int32_t X, int32_t Y) {
    return gTerrain->Land(Y, X).Height / 33.333f;
}

// The four raised corners of tile (X, Y): top left, bottom left, bottom right, top right.
struct TCorners {
    // One Z serves all four corners: a tile lies at the depth of its row, however steep it is.
    float X[4], Y[4], Z;
};
TCorners Corners(int32_t X, int32_t Y) {
    return {{float(X - 1), float(X - 1), float(X), float(X)},
            {Y - 1 - V(X, Y), Y - V(X, Y + 1), Y - V(X + 1, Y + 1), Y - 1 - V(X + 1, Y)},
            float(-Y)};
}

// Texture corners in the order left top, left bottom, right bottom, right top; a rotation turns
// the texture clockwise by starting that many places later.
void TileTexCoord(const TSpriteTexCoords& T, int32_t Corner, uint8_t Rotation) {
    // Rotation 1 gives the top left corner case 1, the texture's left bottom. Only the low two
    // bits count, so 5 turns like 1.
    switch ((Corner + (Rotation & 3)) % 4) {
    case 0:
        gGL->TexCoord2f(T.u1, T.v1);
        break;
    case 1:
        gGL->TexCoord2f(T.u1, T.v2);
        break;
    case 2:
        gGL->TexCoord2f(T.u2, T.v2);
        break;
    default:
        gGL->TexCoord2f(T.u2, T.v1);
        break;
    }
}

void TexturedFan(const TSpriteTexCoords& T, int32_t X, int32_t Y, uint8_t Rotation) {
    const TCorners c = Corners(X, Y);
    gGL->Begin(GL_TRIANGLE_FAN);
    for (int32_t i = 0; i < 4; i++) {
        TileTexCoord(T, i, Rotation);
        gGL->Vertex3f(c.X[i], c.Y[i], c.Z);
    }
    gGL->End();
}

// Tile id t is sprite t + 1 of the tileset; nullptr when that sprite has no texture.
const TSpriteTexEntry* TileTexture(int32_t SpriteIndex) {
    // Callers pass the sprite number, with the one already added. The result points into the
    // sprite list, so it must not be kept beyond a change of that list.
    TVynSprites* s = RenderSprites();
    if (!s) return nullptr;
    const std::vector<TSpriteTexEntry>& t = s->GetSpritePack(rx_Tileset).SpriteTex();
    if (SpriteIndex < 0 || size_t(SpriteIndex) >= t.size() || t[size_t(SpriteIndex)].Tex.ID == 0)
        return nullptr;
    return &t[size_t(SpriteIndex)];
}

TRenderAuxGL& Aux() {
    static TRenderAuxGL local; // it keeps no state, so one without a pool draws the same
    return gRenderAuxGL ? *gRenderAuxGL : local;
}

// The vertex light of tile (X, Y) and its shadow from the visibility of its vertex.
float Shadow(float Light, uint8_t Visibility) {
    // The darker of fog and negative light wins; they are not added. Full visibility with light
    // -0.3 gives 0.3, with light 0.5 gives 0, and visibility 0 gives 1 whatever the light.
    return std::max(1 - Visibility / 255.0f, -Light);
}

} // namespace

TRenderTerrain::TRenderTerrain(TRenderGL* Renderer) {
    if (SW_NO_GRAPHICS) return;
    if (Renderer && !Renderer->Blind) {
        std::vector<uint32_t> ramp(256);
        for (int32_t i = 0; i < 256; i++) {
            const uint32_t g = LightRampValue(i);
            // Opaque, with the same value in all three colours, so the channel order does not
            // matter.
            ramp[size_t(i)] = 0xFF000000u | g << 16 | g << 8 | g;
        }
        LightTexture = Renderer->CreateTexture(256, 1, tf_RGBA8, ramp.data());
    }
    // The buffers do not depend on the renderer, but gGL must already be there. Handles left at 0
    // make Render draw tile by tile.
    if (CanUseVBO()) {
        VertexBuffer = gGL->GenBuffer();
        IndexBuffer = gGL->GenBuffer();
    }
}

TRenderTerrain::~TRenderTerrain() {
    if (VertexBuffer) gGL->DeleteBuffer(VertexBuffer);
    if (IndexBuffer) gGL->DeleteBuffer(IndexBuffer);
}

bool TRenderTerrain::CanUseVBO() {
    return gGL->HasBuffers();
}

uint8_t TRenderTerrain::LightRampValue(int32_t I) {
    // Texels 0 to 15 stay black, 16 gives 17 - 16 = 1, 128 gives 120, and 255 rounds up to 255.
    return uint8_t(EnsureRange(Round(I * 1.0625 - 16), 0, 255));
}

uint8_t TRenderTerrain::VertexFog(int32_t X, int32_t Y) const {
    return FogOfWar ? FogOfWar->VertexVisibility(X, Y, true) : 255;
}

void TRenderTerrain::Render(const TVynRect& R, uint32_t AnimStep, const TVynFogOfWar* Fog) {
    if (!gTerrain) return;
    Rect = R;
    FogOfWar = Fog;
    // Settled once per call, so that filling, drawing and unbinding agree.
    UseVBO = CanUseVBO() && VertexBuffer != 0 && !SW_DEBUG_3D_VIEW;
    // Saves the depth test and its function; the matching PopAttrib also undoes the Disable before
    // the area numbers.
    gGL->PushAttrib(GL_DEPTH_BUFFER_BIT);
    gGL->Enable(GL_DEPTH_TEST);
    // Passes repeat the same depth, which a strict less-than test would reject.
    gGL->DepthFunc(GL_LEQUAL);
    // Must come before the light and shadow passes, which draw from these buffers while they are
    // still bound.
    UpdateVBO();
    DoTiles();
    DoOverlays();
    DoLighting();
    DoWater(AnimStep);
    DoShadows();
    UnbindVBO();
    if (SW_SHOW_WALK_AREAS) {
        gGL->Disable(GL_DEPTH_TEST);
        for (int32_t y = R.Top; y <= R.Bottom; y++)
            for (int32_t x = R.Left; x <= R.Right; x++)
                Aux().DrawTileText(
                    x, y, std::to_string(gTerrain->GetWalkConnectID(MakePoint(uint16_t(x), uint16_t(y)))),
                    0xFFFFFFFFu);
    }
    gGL->PopAttrib();
}

void TRenderTerrain::RenderTilePreview(uint8_t TileID, int32_t X, int32_t Y, uint8_t Rotation) {
    // The overlay pass draws through here too, so this check covers both uses.
    if (!gTerrain || !gTerrain->TileInsideMap(X, Y)) return;
    const TSpriteTexEntry* t = TileTexture(TileID + 1);
    gGL->Color4f(1, 1, 1, 1);
    gGL->BindTexture(t ? uint32_t(t->Tex.ID) : 0);
    TexturedFan(t ? t->Tex : TSpriteTexCoords{}, X, Y, Rotation);
    gGL->BindTexture(0);
}

void TRenderTerrain::UpdateVBO() {
    if (!UseVBO || gTerrain->MapX == 0 || gTerrain->MapY == 0) return;
    const int32_t W = Rect.Right - Rect.Left, H = Rect.Bottom - Rect.Top;
    // An empty rectangle clears the lists, and DrawRampPass then finds no indices and draws
    // nothing.
    if (W < 0 || H < 0) {
        Vertices.clear();
        Indices.clear();
        return;
    }
    // Every row has its own upper and lower vertices, because neighbouring rows differ in Z and
    // cannot share them. Three tiles in one row (W 2, H 0) need 4 * 2 * 1 = 8 vertices, or 40
    // floats.
    Vertices.resize(size_t(W + 2) * 2 * size_t(H + 1) * 5);
    size_t n = 0;
    auto put = [&](float X, float Y, float Z, float L, float S) {
        Vertices[n++] = X;
        Vertices[n++] = Y;
        Vertices[n++] = Z;
        Vertices[n++] = L;
        Vertices[n++] = S;
    };
    for (int32_t r = 0; r <= H; r++) {
        const int32_t y = Rect.Top + r;
        for (int32_t k = 0; k <= W + 1; k++) {
            const int32_t x = Rect.Left + k;
            // The light of vertex (x - 1, y - 1) is kept with tile (x, y), so the lower vertex
            // reads the next row. The loop also goes one column past the right side.
            const float lu = gTerrain->Land(y, x).Light, ll = gTerrain->Land(y + 1, x).Light;
            put(float(x - 1), y - 1 - V(x, y), float(-y), lu, Shadow(lu, VertexFog(x - 1, y - 1)));
            put(float(x - 1), y - V(x, y + 1), float(-y), ll, Shadow(ll, VertexFog(x - 1, y)));
        }
    }
    Indices.resize(size_t(W + 1) * size_t(H + 1) * 6);
    n = 0;
    for (int32_t r = 0; r <= H; r++)
        for (int32_t k = 0; k <= W; k++) {
            // Each column adds two vertices: b is top left, b + 1 bottom left, b + 2 top right and
            // b + 3 bottom right. With W 2, the second row starts at 4 * 1 * 2 = 8.
            const uint32_t b = uint32_t(((W + 2) * r + k) * 2);
            for (uint32_t d : {0u, 1u, 3u, 0u, 3u, 2u}) Indices[n++] = b + d;
        }
    gGL->BindBuffer(GL_ARRAY_BUFFER, VertexBuffer);
    gGL->BufferData(GL_ARRAY_BUFFER, Vertices.size() * 4, Vertices.data(), GL_STREAM_DRAW);
    gGL->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, IndexBuffer);
    gGL->BufferData(GL_ELEMENT_ARRAY_BUFFER, Indices.size() * 4, Indices.data(), GL_STREAM_DRAW);
}

void TRenderTerrain::DoTiles() {
    for (int32_t y = Rect.Top; y <= Rect.Bottom; y++)
        for (int32_t x = Rect.Left; x <= Rect.Right; x++) {
            const TTerrainTile& t = gTerrain->Land(y, x);
            const TSpriteTexEntry* tex = TileTexture(t.Terrain + 1);
            gGL->BindTexture(tex ? uint32_t(tex->Tex.ID) : 0);
            gGL->Color4f(1, 1, 1, 1);
            TexturedFan(tex ? tex->Tex : TSpriteTexCoords{}, x, y, t.Rotation);
        }
    gGL->BindTexture(0);
}

void TRenderTerrain::DoOverlays() {
    gGL->Color4f(1, 1, 1, 1);
    auto road = [](int32_t X, int32_t Y) { return gTerrain->Land(Y, X).TileOverlay == to_Road; };
    for (int32_t y = Rect.Top; y <= Rect.Bottom; y++)
        for (int32_t x = Rect.Left; x <= Rect.Right; x++) {
            const TTileOverlay o = gTerrain->Land(y, x).TileOverlay;
            // The four digging stages take tiles 249, 251, 253 and 255.
            if (o >= to_Dig1 && o <= to_Dig4)
                RenderTilePreview(uint8_t(249 + (o - to_Dig1) * 2), x, y, 0);
            else if (o == to_Road) {
                int32_t mask = 0;
                // The map limits are tested before each neighbour is read. A side at the border
                // counts as having no road.
                if (y > 1 && road(x, y - 1)) mask |= 1;
                if (x + 1 <= gTerrain->MapX - 1 && road(x + 1, y)) mask |= 2;
                if (y + 1 <= gTerrain->MapY - 1 && road(x, y + 1)) mask |= 4;
                if (x > 1 && road(x - 1, y)) mask |= 8;
                RenderTilePreview(RoadTiles[mask].Tile, x, y, RoadTiles[mask].Rotation);
            } else if (o == to_Wall)
                Aux().FillTile(x, y, 0x800000FFu);
        }
}

void TRenderTerrain::DrawBufferPass(size_t TexOffset) {
    gGL->EnableClientState(GL_VERTEX_ARRAY);
    // A vertex is five floats, 20 bytes. The pointers are offsets into the bound buffers, so this
    // works only between UpdateVBO and UnbindVBO.
    gGL->VertexPointer(3, 20, 0);
    gGL->ClientActiveTexture(GL_TEXTURE0);
    gGL->EnableClientState(GL_TEXTURE_COORD_ARRAY);
    gGL->TexCoordPointer(1, 20, TexOffset);
    gGL->DrawElements(GL_TRIANGLES, int32_t(Indices.size()), 0);
    gGL->DisableClientState(GL_TEXTURE_COORD_ARRAY);
    gGL->DisableClientState(GL_VERTEX_ARRAY);
}

// The corner vertices of tile (X, Y) in fan order: (X - 1, Y - 1), (X - 1, Y), (X, Y), (X, Y - 1);
// each takes the light kept with the tile below and right of it.
static const int32_t CornerDX[4] = {0, 0, 1, 1}, CornerDY[4] = {0, 1, 1, 0};

void TRenderTerrain::DrawRampPass(bool Shadows) {
    if (UseVBO) {
        // Byte 12 is the light and byte 16 the shadow of each vertex.
        if (!Indices.empty()) DrawBufferPass(Shadows ? 16 : 12);
        return;
    }
    for (int32_t y = Rect.Top; y <= Rect.Bottom; y++)
        for (int32_t x = Rect.Left; x <= Rect.Right; x++) {
            const TCorners c = Corners(x, y);
            gGL->Begin(GL_TRIANGLE_FAN);
            for (int32_t i = 0; i < 4; i++) {
                const float light = gTerrain->Land(y + CornerDY[i], x + CornerDX[i]).Light;
                gGL->TexCoord1f(Shadows ? Shadow(light, VertexFog(x - 1 + CornerDX[i], y - 1 + CornerDY[i]))
                                        : light);
                gGL->Vertex3f(c.X[i], c.Y[i], c.Z);
            }
            gGL->End();
        }
}

void TRenderTerrain::DoLighting() {
    gGL->Color4f(1, 1, 1, 1);
    // The ground is multiplied by one plus the grey: black leaves it alone and white doubles it.
    gGL->BlendFunc(GL_DST_COLOR, GL_ONE);
    gGL->BindTexture(LightTexture);
    DrawRampPass(false);
}

void TRenderTerrain::DoWater(uint32_t AnimStep) {
    // Puts back ordinary transparency after the light pass.
    gGL->BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Three layers run at their own pace; the third moves on every eighth step. AnimStep 13 gives
    // 5 * 300 + 300 = 1800, 3 * 300 + 2700 = 3600 and 1 * 300 + 4200 = 4500.
    const int32_t offsets[3] = {int32_t(AnimStep % 8) * 300 + 300, int32_t(AnimStep % 5) * 300 + 2700,
                                int32_t((AnimStep % 24) / 8) * 300 + 4200};
    for (int32_t offset : offsets)
        for (int32_t y = Rect.Top; y <= Rect.Bottom; y++)
            for (int32_t x = Rect.Left; x <= Rect.Right; x++) {
                // Tiles in deep fog get no animation.
                if (FogOfWar && FogOfWar->TileVisibility(x, y, true) <= 160) continue;
                const TTerrainTile& t = gTerrain->Land(y, x);
                const TSpriteTexEntry* tex = TileTexture(t.Terrain + offset + 1);
                // A tile with no picture in this layer is left as it is.
                if (!tex) continue;
                gGL->BindTexture(uint32_t(tex->Tex.ID));
                gGL->Color4f(1, 1, 1, 1);
                TexturedFan(tex->Tex, x, y, t.Rotation);
            }
    gGL->BindTexture(0);
}

void TRenderTerrain::DoShadows() {
    // The ground is multiplied by one minus the grey, so a shadow of 1 turns it black and 0
    // changes nothing.
    gGL->BlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    gGL->BindTexture(LightTexture);
    DrawRampPass(true);
    gGL->BindTexture(0);
    gGL->BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void TRenderTerrain::UnbindVBO() {
    // Buffers left bound would make later drawing take its array pointers as offsets into them.
    if (!UseVBO) return;
    gGL->BindBuffer(GL_ARRAY_BUFFER, 0);
    gGL->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}
