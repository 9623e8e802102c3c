// The map frame: camera, ground, overlays, map objects, projectiles, alerts and the cursor's
// highlights.
#include <algorithm>
#include <cmath>

#include "Vyn_AIFields.h"
#include "Vyn_Alerts.h"
#include "Vyn_CursorState.h"
#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_FogOfWar.h"
#include "Vyn_Game.h"
#include "Vyn_GameContext.h"
#include "Vyn_GL.h"
#include "Vyn_MapEditor.h"
#include "Vyn_Math.h"
#include "Vyn_Projectiles.h"
#include "Vyn_RenderAux.h"
#include "Vyn_RenderGL.h"
#include "Vyn_RenderPool.h"
#include "Vyn_RenderTerrain.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourceMapElements.h"
#include "Vyn_ResourceSprites.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_SoundHooks.h"
#include "Vyn_Terrain.h"
#include "Vyn_Viewport.h"
#include "players/Vyn_PlayersCollection.h"
#include "units/Vyn_Units.h"

namespace {

// Colours here are packed $AABBGGRR, so this is full alpha, blue and green with no red.
constexpr uint32_t CYAN = 0xFFFFFF00;
constexpr uint16_t SPRITE_BLOCKED = 479;
constexpr uint8_t OBJ_BLOCKER = 61;
// Divides raw terrain heights into tile units: a height of 100 lifts a vertex by about 3 tiles on
// the screen.
constexpr float HEIGHT_PER_TILE = 33.333f;

// The height of vertex (X - 1, Y - 1) in tiles; nothing beyond the grid.
float V(int32_t X, int32_t Y) {
    // Land is indexed by row first and starts at 1, so both coordinates are checked before it is
    // read. Callers can ask for X + 1 or Y + 1 at the border and get a flat 0.
    if (!gTerrain || X < 1 || Y < 1 || X > MAX_MAP_SIZE || Y > MAX_MAP_SIZE) return 0;
    return gTerrain->Land(Y, X).Height / HEIGHT_PER_TILE;
}

float Interpolate(float X, float Y) {
    return gTerrain ? gTerrain->InterpolateHeight(X, Y) : 0;
}

float Raise(float X, float Y) {
    return gTerrain ? gTerrain->RaiseByHeight(X, Y) : Y;
}

// Without a fog object everything counts as seen at 255, so callers can use the result directly as
// a brightness or compare it with 128.
uint8_t TileFog(int32_t X, int32_t Y) {
    const TVynFogOfWar* f = LocalFog();
    return f ? f->TileVisibility(X, Y, true) : 255;
}

uint8_t VertexFog(int32_t X, int32_t Y) {
    const TVynFogOfWar* f = LocalFog();
    if (!f) return 255;
    // Vertices count from 0 here, unlike tiles. One outside the fog's grid is black rather than an
    // error, so edges on the border may ask for it.
    if (X < 0 || Y < 0 || X >= f->MapX() || Y >= f->MapY()) return 0;
    return f->VertexVisibility(X, Y, true);
}

bool InsideMap(TVynPoint P) {
    return gTerrain && gTerrain->TileInsideMap(P.X, P.Y, 0);
}

// Edge sprites of the GUI set by border kind: along a row, along a column.
uint16_t EdgeSprite(uint8_t Kind, bool Vertical) {
    // 0 stands for "no sprite"; RenderTileEdge gives up on it before it touches any GL state.
    switch (Kind) {
    case 1:
        return Vertical ? 465 : 461;
    case 2:
        return Vertical ? 466 : 462;
    case 3:
        return Vertical ? 117 : 105;
    case 4:
        return Vertical ? 467 : 463;
    default:
        return 0;
    }
}

uint16_t FieldPlanSprite(uint8_t FieldKind) {
    // These are the plan kinds the cursor offers in RenderCursorHighlights: 1, 2, 4 and 5. Any
    // other kind, 3 included, gives 0 and leaves no mark.
    switch (FieldKind) {
    case 1:
        return 105;
    case 2:
        return 107;
    case 4:
        return 108;
    case 5:
        return 111;
    default:
        return 0;
    }
}

void Vertex(float S, float T, float X, float Y) {
    // GL takes the current texture coordinate at the moment a vertex is issued, so it has to be
    // set first.
    gGL->TexCoord2f(S, T);
    gGL->Vertex2f(X, Y);
}

// The sound library's debug marks drawn with the debug drawer.
class TSoundMarks : public TSoundDebugPainter {
public:
    void DrawTerrainCircle(uint32_t FillColor, uint32_t LineColor, float X, float Y, float Radius) override {
        gRenderAuxGL->DrawTerrainCircle(FillColor, LineColor, X, Y, Radius);
    }
    void DrawTileText(int32_t X, int32_t Y, const std::string& Text, uint32_t Color) override {
        gRenderAuxGL->DrawTileText(X, Y, Text, Color);
    }
};

} // namespace

const TVynFogOfWar* LocalFog() {
    // The pointer reaches into the player object, so it is fetched anew for each use and must not
    // outlive that player.
    return gLocalPlayer ? &gLocalPlayer->FogOfWar : nullptr;
}

bool DebugViewsAllowed() {
    return GameContext().HasGame() && (!GameContext().IsMultiplayer() || SW_MULTIPLAYER_CHEATS);
}

TSpriteInfo GetSpriteInfo(TRXType RX, uint16_t ID) {
    TVynSprites* s = RenderSprites();
    if (!s || RX >= RX_COUNT) throw ERangeError("No sprite data for sprite " + std::to_string(ID));
    const TRXData& d = s->GetSpritePack(RX).RXData();
    // Size and Pivot are separate tables and both are read below, so the index has to fit each of
    // them.
    if (ID >= d.Size.size() || ID >= d.Pivot.size())
        throw ERangeError("Sprite " + std::to_string(ID) + " is beyond its set");
    return {d.Pivot[ID].X, d.Pivot[ID].Y, d.Size[ID].X, d.Size[ID].Y};
}

// ---- the frame

void TRenderPoolGL::DrawFrame(const TViewport& Viewport) {
    // A blind renderer skips the whole frame, queueing included, so nothing piles up in the render
    // list.
    if (!Renderer || Renderer->Blind) return;
    ApplyMapCamera(Viewport);
    if (SW_DEBUG_3D_VIEW) {
        const TVynPointF p = Viewport.GetPosition();
        Renderer->SetProjection(rp_3D);
        // GL applies the last call to a vertex first: zoom, then the move to the camera, then the
        // turns about Z, Y and X, then this scale. Reordering the calls changes the view.
        gGL->Scalef(-2.857f, -2.857f, -2.857f);
        gGL->Rotatef(float(DebugAngleX), 1, 0, 0);
        gGL->Rotatef(float(DebugAngleY), 0, 1, 0);
        gGL->Rotatef(float(DebugAngleZ), 0, 0, 1);
        gGL->Translatef(5.6f / Viewport.Zoom - p.X, -p.Y - 8, 10);
        gGL->Scalef(Viewport.Zoom, Viewport.Zoom, 1);
    }
    // Line and point sizes are saved here and restored by PopAttrib at the end. A return added in
    // between would leave the attribute stack unbalanced.
    gGL->PushAttrib(GL_LINE_BIT | GL_POINT_BIT);
    // Widths follow the zoom so that outlines keep their proportion to the tiles: 2 pixels at zoom
    // 1, 1 pixel at zoom 0.5.
    gGL->LineWidth(2 * Viewport.Zoom);
    gGL->PointSize(5 * Viewport.Zoom);
    const TVynRect r = Viewport.GetVisibleTiles();
    // The order matters. The background pass also queues house plan tablets, which stay in the
    // list until RenderSprites draws it; the highlights come last so that they lie over
    // everything.
    RenderBackground(r);
    RenderSprites(r);
    RenderCursorHighlights();
    if (SW_SHOW_SOUND_DEBUG && gSoundLib) {
        TSoundMarks marks;
        gSoundLib->PaintSources(marks);
    }
    gGL->PopAttrib();
}

void TRenderPoolGL::RenderBackground(const TVynRect& R) {
    if (gTerrain) RenderTerrain->Render(R, gTerrain->AnimStep, LocalFog());
    // Borders and plan marks are drawn straight onto the ground without any sorting, so they must
    // follow the terrain and precede the sprites.
    RenderTerrainOverlays(R);
    if (gGame && gGame->IsMapEditorMode() && gGame->MapEditor) gGame->MapEditor->PaintDefencePositions();
    if (gAIFields) gAIFields->DrawDebug(R);
    if (DebugViewsAllowed()) {
        if (SW_SHOW_TERRAIN_WIRES) gRenderAuxGL->DrawTerrainWires(R);
        if (SW_SHOW_PASSABILITY != 0) gRenderAuxGL->DrawPassability(R, SW_SHOW_PASSABILITY);
        if (SW_SHOW_UNIT_OCCUPANCY) gRenderAuxGL->DrawUnitOccupancy(R);
        if (SW_SHOW_PLANNER_MARKS != 0)
            gRenderAuxGL->DrawTileFlags(R, true, [](int32_t X, int32_t Y) {
                // The city planner keeps its marks in the tiles it reserves.
                return gTerrain ? gTerrain->Land(Y, X).AvoidBuilding : uint8_t(0);
            });
    }
}

void TRenderPoolGL::RenderTerrainOverlays(const TVynRect& R) {
    if (!gTerrain) return;
    // Side bits in drawing order: above, left, right, below.
    static const uint8_t bits[4] = {1, 2, 4, 8}, edges[4] = {1, 3, 7, 5};
    // Land is read without a range check here, so R has to be clipped to the map already.
    for (int32_t y = R.Top; y <= R.Bottom; y++)
        for (int32_t x = R.Left; x <= R.Right; x++) {
            const TTerrainTile& t = gTerrain->Land(y, x);
            if (t.BorderKind == bk_None) continue;
            // One tile can have several borders. BorderSides 5, for example, is 1 + 4 and draws
            // the edges above and to the right.
            for (int i = 0; i < 4; i++)
                if (t.BorderSides & bits[i]) RenderTileEdge(uint8_t(t.BorderKind), edges[i], x, y);
        }
    // Everything below belongs to the local player's plans, so without one only the terrain's own
    // borders appear.
    if (!gLocalPlayer) return;
    const bool all = GameContext().IsReplay();
    TVynPointTagList fields;
    gLocalPlayer->GetFieldPlans(fields, R, all, true);
    for (int32_t i = 0; i < fields.Count; i++)
        RenderFieldPlanMark(fields.Items[size_t(i)].X, fields.Items[size_t(i)].Y, uint8_t(fields.Tag[size_t(i)]));
    TVynPointDirList outlines;
    gLocalPlayer->GetHousePlanOutlines(outlines, R, all);
    for (int32_t i = 0; i < outlines.Count; i++) {
        const TVynPointDir& d = outlines.Items[size_t(i)];
        // The direction of an outline entry serves directly as the edge number; only 1, 3, 5 and 7
        // draw anything.
        RenderTileEdge(3, uint8_t(d.Dir), d.Loc.X, d.Loc.Y);
    }
    TVynPointTagList tablets;
    gLocalPlayer->GetHousePlanTablets(tablets, R, all);
    // Unlike the flat marks above, tablets are queued, so units and trees can stand in front of or
    // behind them.
    for (int32_t i = 0; i < tablets.Count; i++)
        QueueHousePlanTablet(THouseKind(tablets.Tag[size_t(i)]), tablets.Items[size_t(i)]);
}

void TRenderPoolGL::RenderTileEdge(uint8_t Kind, uint8_t Edge, int32_t X, int32_t Y) {
    const bool vertical = Edge == 3 || Edge == 7;
    const uint16_t id = EdgeSprite(Kind, vertical);
    if (id == 0 || (!vertical && Edge != 1 && Edge != 5)) return;
    const TSpriteTexEntry& e = GetSpriteTexture(rx_GUI, id);
    const TSpriteTexCoords& c = e.Tex;
    // The sprite's width in tiles at 40 pixels per tile. A width of 8 pixels gives 0.2, laid 0.1
    // to each side of the edge.
    const float w = e.PxWidth / 40.0f;
    gGL->BindTexture(uint32_t(c.ID));
    gGL->Begin(GL_QUADS);
    if (!vertical) {
        // The bottom edge of a tile is the top edge of the one below. For tile (3, 7), Y becomes 8
        // and the line runs from (2, 7) to (3, 7) before the height is taken off.
        if (Edge == 5) Y++;
        // VertexFog counts vertices from 0 and V from 1, so VertexFog(X - 1, Y - 1) and V(X, Y)
        // speak of the same corner.
        const uint8_t f1 = VertexFog(X - 1, Y - 1), f2 = VertexFog(X, Y - 1);
        const float v1 = V(X, Y), v2 = V(X + 1, Y);
        gGL->Color3ub(f1, f1, f1);
        // The picture lies on its side here: its v axis runs along the row and its u axis across
        // the line. Each end has its own fog and height, so the strip shades and slopes between
        // them.
        Vertex(c.u2, c.v1, float(X - 1), Y - 1 + w / 2 - v1);
        Vertex(c.u1, c.v1, float(X - 1), Y - 1 - w / 2 - v1);
        gGL->Color3ub(f2, f2, f2);
        Vertex(c.u1, c.v2, float(X), Y - 1 - w / 2 - v2);
        Vertex(c.u2, c.v2, float(X), Y - 1 + w / 2 - v2);
    } else {
        // Likewise, the right edge is drawn as the left edge of the next column.
        if (Edge == 7) X++;
        const uint8_t f1 = VertexFog(X - 1, Y - 1), f2 = VertexFog(X - 1, Y);
        const float v1 = V(X, Y), v2 = V(X, Y + 1);
        // The texture is cut to the edge's length on the screen.
        const int32_t len = Round(((v1 - v2) + 1) * 40);
        const float bottom = e.PxHeight > 0 ? c.v1 + (c.v2 - c.v1) * float(len) / e.PxHeight : c.v2;
        gGL->Color3ub(f1, f1, f1);
        Vertex(c.u1, c.v1, X - 1 - w / 2, Y - 1 - v1);
        Vertex(c.u2, c.v1, X - 1 + w / 2, Y - 1 - v1);
        gGL->Color3ub(f2, f2, f2);
        Vertex(c.u2, bottom, X - 1 + w / 2, Y - v2);
        Vertex(c.u1, bottom, X - 1 - w / 2, Y - v2);
    }
    gGL->End();
    // Unbinding keeps later untextured lines and fills from picking up this texture.
    gGL->BindTexture(0);
}

void TRenderPoolGL::RenderFieldPlanMark(int32_t X, int32_t Y, uint8_t FieldKind) {
    const uint16_t id = FieldPlanSprite(FieldKind);
    if (id == 0) return;
    const TSpriteTexCoords& c = GetSpriteTexture(rx_GUI, id).Tex;
    // One fog value tints the whole mark, unlike tile edges, which are shaded at each end.
    const uint8_t f = TileFog(X, Y);
    gGL->Color3ub(f, f, f);
    gGL->BindTexture(uint32_t(c.ID));
    gGL->Begin(GL_QUADS);
    // The mark is a cross of two strips, each 0.25 tile high at its ends. This one runs from the
    // upper left corner to the lower right, taking the terrain height at each of those corners.
    const float a = V(X, Y), b = V(X + 1, Y + 1);
    Vertex(c.u2, c.v1, float(X - 1), Y - 1 - a + 0.1f);
    Vertex(c.u1, c.v1, float(X - 1), Y - 1 - a - 0.15f);
    Vertex(c.u1, c.v2, float(X), Y - b - 0.25f);
    Vertex(c.u2, c.v2, float(X), Y - b);
    gGL->End();
    gGL->Begin(GL_QUADS);
    // The second strip joins the lower left corner to the upper right.
    const float d = V(X, Y + 1), e = V(X + 1, Y);
    Vertex(c.u2, c.v1, float(X - 1), Y - d);
    Vertex(c.u1, c.v1, float(X - 1), Y - d - 0.25f);
    Vertex(c.u1, c.v2, float(X), Y - 1 - e - 0.15f);
    Vertex(c.u2, c.v2, float(X), Y - 1 - e + 0.1f);
    gGL->End();
    gGL->BindTexture(0);
}

void TRenderPoolGL::QueueHousePlanTablet(THouseKind Kind, TVynPoint P) {
    const TVynHouseDatCollection* dat = GameContext().HouseDat();
    if (!dat) return;
    const int16_t t = dat->GetHouseDat(Kind).PlanMarkerSprite();
    // A house kind without a tablet has a marker of 0 or less. This must be tested before the cast
    // to uint16_t, which would turn -1 into 65535.
    if (t <= 0) return;
    const TSpriteInfo s = GetSpriteInfo(rx_GUI, uint16_t(t));
    // The base is the middle of the picture's lower edge, nudged by fixed offsets. It stays in
    // flat map coordinates for fog and sorting; the terrain height h is taken off the drawn
    // position only.
    const float bx = P.X + (s.PivotX + s.Width / 2.0f) / 40 - 0.5f, by = P.Y + float(s.PivotY + s.Height) / 40 - 0.45f;
    const float h = Interpolate(bx, by);
    RenderList->AppendParent(rx_GUI, uint16_t(t), P.X + s.PivotX / 40.0f - 0.25f,
                             P.Y - h + float(s.PivotY + s.Height) / 40 - 0.55f, bx, by, 0, -1);
}

// ---- sprites

void TRenderPoolGL::RenderSprites(const TVynRect& R) {
    if (gTerrain) QueueMapObjects(R, gTerrain->AnimStep);
    if (gPlayers) gPlayers->Paint(R);
    if (gProjectiles) gProjectiles->Paint();
    if (gGame && gGame->Alerts) gGame->Alerts->Paint();
    // Render also empties the list, so whatever belongs to this frame's depth order has to be
    // queued before it.
    RenderList->Render(LocalFog());
}

void TRenderPoolGL::QueueMapObjects(const TVynRect& R, uint32_t Step) {
    if (!gTerrain) return;
    for (int32_t y = R.Top; y <= R.Bottom; y++)
        for (int32_t x = R.Left; x <= R.Right; x++) {
            const uint8_t obj = gTerrain->Land(y, x).Obj;
            if (obj != OBJ_NONE) QueueMapElement(obj, Step, x, y, false, false);
        }
    const TVynPointTagList& f = gTerrain->FallingTrees;
    for (int32_t i = 0; i < f.Count; i++) {
        // A falling tree animates from the step at which it was added: at step 1040 with a tag of
        // 1000 its age is 40. The assertion expects a tree to have left the list once its age
        // passes 100.
        const uint32_t age = Step - f.Tag2[size_t(i)];
        VYN_ASSERT(age <= 100, "Falling tree overrun?");
        QueueMapElementSingle(uint8_t(f.Tag[size_t(i)]), age, f.Items[size_t(i)].X, f.Items[size_t(i)].Y, false,
                              false);
    }
}

void TRenderPoolGL::QueueMapElement(uint8_t Obj, uint32_t Step, int32_t X, int32_t Y, bool Immediate,
                                    bool Deleting) {
    // Crops are made up of several small sprites spread over the tile, and objects 54 to 57 use
    // the vine layout of two. Other objects are a single sprite.
    if (gMapElem[Obj].FieldCrop != 0)
        QueueMapElementPieces(Obj, Step, Obj >= 54 && Obj <= 57, X, Y, Immediate, Deleting);
    else
        QueueMapElementSingle(Obj, Step, X, Y, Immediate, Deleting);
}

void TRenderPoolGL::QueueMapElementSingle(uint8_t Obj, uint32_t Step, int32_t X, int32_t Y, bool Immediate,
                                          bool Deleting) {
    const TVynAnimation& a = gMapElem[Obj].Anim;
    // An empty animation draws nothing, and stopping here also keeps the modulo below from
    // dividing by zero.
    if (a.Count <= 0) return;
    const uint8_t v = TileFog(X, Y);
    if (v == 0) return;
    if (v <= 128) Step = 0; // frozen under fog
    // Animation entries count sprites from 0 and are negative for an empty frame, while sprite IDs
    // start at 1. Entry 0 therefore becomes sprite 1.
    const int32_t entry = a.Step[Step % uint32_t(a.Count)];
    if (entry < 0) return;
    const uint16_t s = uint16_t(entry + 1);
    if (Obj == OBJ_BLOCKER) {
        // An invisible blocker, shown in the editor only.
        if (!GameContext().IsMapEditor()) return;
        // A half-transparent red fill, followed by an opaque red outline. Both are drawn at once,
        // and the return below keeps the blocker out of the render list.
        gRenderAuxGL->FillTile(X, Y, 0x800000FF);
        RenderWireTile(MakePoint(X, Y), 0xFF0000FF);
        if (Immediate) RenderSprite(rx_Trees, s, float(X - 1), float(Y - 1), 0xFFFFFFFF, 255, Deleting);
        return;
    }
    if (a.Step[0] < 0) return;
    const TSpriteInfo s0 = GetSpriteInfo(rx_Trees, uint16_t(a.Step[0] + 1)), si = GetSpriteInfo(rx_Trees, s);
    // The foot of the first frame, which does not move with the animation.
    const float bx = X - 1 + (s0.PivotX + s0.Width / 2.0f) / 40, by = Y - 1 + float(s0.PivotY + s0.Height) / 40;
    // The current frame sets the drawn position, the first frame the base. At X = 5, a first frame
    // with pivot -20 and width 40 gives bx = 4; a later frame with pivot -30 moves dx from 3.5 to
    // 3.25 but leaves bx alone, so the depth order does not flicker.
    const float dx = X - 1 + si.PivotX / 40.0f, dy = Y - 1 - Interpolate(bx, by) + float(si.PivotY + si.Height) / 40;
    if (Immediate)
        RenderSprite(rx_Trees, s, dx, dy, 0xFFFFFFFF, 255, Deleting);
    else
        RenderList->AppendParent(rx_Trees, s, dx, dy, bx, by, 0, -1);
}

void TRenderPoolGL::QueueMapElementPieces(uint8_t Obj, uint32_t Step, bool Vine, int32_t X, int32_t Y,
                                          bool Immediate, bool Deleting) {
    const uint8_t v = TileFog(X, Y);
    if (v <= 128) Step = 0;
    if (Vine) {
        // Neighbouring pieces are one animation step apart so that they do not sway in unison.
        QueueMapElementPiece(Obj, Step, X - 0.75f, Y - 0.6f, v, Immediate, Deleting);
        QueueMapElementPiece(Obj, Step + 1, X - 0.25f, Y - 0.6f, v, Immediate, Deleting);
    } else {
        // The four pieces form a chequerboard: the upper left and lower right show Step, the other
        // two Step + 1.
        QueueMapElementPiece(Obj, Step, X - 0.75f, Y - 0.75f, v, Immediate, Deleting);
        QueueMapElementPiece(Obj, Step + 1, X - 0.25f, Y - 0.75f, v, Immediate, Deleting);
        QueueMapElementPiece(Obj, Step + 1, X - 0.75f, Y - 0.25f, v, Immediate, Deleting);
        QueueMapElementPiece(Obj, Step, X - 0.25f, Y - 0.25f, v, Immediate, Deleting);
    }
}

void TRenderPoolGL::QueueMapElementPiece(uint8_t Obj, uint32_t Step, float X, float Y, uint8_t, bool Immediate,
                                         bool Deleting) {
    const TVynAnimation& a = gMapElem[Obj].Anim;
    // The first frame supplies the base point, so a piece without one cannot be placed. X and Y
    // are already the corner of the piece, hence no further - 1 as in QueueMapElementSingle.
    if (a.Count <= 0 || a.Step[0] < 0) return;
    const int32_t entry = a.Step[Step % uint32_t(a.Count)];
    if (entry < 0) return;
    const uint16_t s = uint16_t(entry + 1);
    const TSpriteInfo s0 = GetSpriteInfo(rx_Trees, uint16_t(a.Step[0] + 1)), si = GetSpriteInfo(rx_Trees, s);
    const float bx = X + (s0.PivotX + s0.Width / 2.0f) / 40, by = Y + float(s0.PivotY + s0.Height) / 40;
    const float dx = X + si.PivotX / 40.0f, dy = Y - Interpolate(bx, by) + float(si.PivotY + si.Height) / 40;
    if (Immediate)
        RenderSprite(rx_Trees, s, dx, dy, 0xFFFFFFFF, 255, Deleting);
    else
        RenderList->AppendParent(rx_Trees, s, dx, dy, bx, by, 0, -1);
}

void TRenderPoolGL::QueueAlertIcon(TVynPointF Loc, uint16_t Sprite, uint32_t Color) {
    const TSpriteInfo s = GetSpriteInfo(rx_GUI, Sprite);
    // Only the drawn position is raised by the terrain; the plain Loc is the base, so fog and
    // sorting follow the ground below the icon.
    RenderList->AppendParent(rx_GUI, Sprite, Loc.X + s.PivotX / 40.0f, Raise(Loc.X, Loc.Y) + s.PivotY / 40.0f,
                             Loc.X, Loc.Y, Color, -1);
}

void TRenderPoolGL::QueueMissile(uint8_t Kind, TVynPointF Drawn, float Fraction, uint8_t Dir, TVynPointF Ground) {
    const TVynPoint tile = MakePoint(Round(Drawn.X), Round(Drawn.Y));
    // Projectiles are hidden over half-fogged tiles as well as unseen ones, judged by where they
    // are drawn and not by their ground point.
    if (!gTerrain || !gTerrain->TileInsideMap(Round(Drawn.X), Round(Drawn.Y), 0) || TileFog(tile.X, tile.Y) <= 128)
        return;
    // The fraction may run past 1, which would push the frame and the base beyond the end of the
    // flight.
    const float m = std::min(1.0f, Fraction);
    uint16_t s = 1;
    if (Kind <= 2) {
        static const TUnitKind shooters[3] = {uk_Bowman, uk_Crossbowman, uk_Rogue};
        const TVynUnitDatCollection* dat = GameContext().UnitDat();
        // Kind indexes shooters, which is why this branch is limited to 0..2, and Dir must be one
        // of the eight directions before the animation is looked up.
        if (!dat || Dir < 1 || Dir > 8) return;
        const TVynAnimation a = dat->GetUnitDat(shooters[Kind]).ActionAnimation(ua_Spec, Dir);
        // With no frames the upper bound of the clamp below would be -1, under its lower bound,
        // which std::clamp does not allow.
        if (a.Count <= 0) return;
        // Near the end of the flight the frame would be one past the last: the last it is.
        const int32_t k = std::clamp(Round(m * a.Count), 0, a.Count - 1);
        if (a.Step[k] < 0) return;
        s = uint16_t(a.Step[k] + 1);
    } else if (Kind == 3)
        s = 4187;
    const TSpriteInfo si = GetSpriteInfo(rx_Units, s);
    // The base moves with the flight so that sorting follows it. For kinds 0 to 2 it goes from
    // Ground.Y - 0.5 up to Ground.Y at half way and back; for kind 3 it goes from Ground.Y - 0.4
    // to Ground.Y - 0.2.
    float by = Ground.Y - 1;
    if (Kind <= 2)
        by = Ground.Y - 0.5f + (0.5f - std::fabs(m - 0.5f));
    else if (Kind == 3)
        by = Ground.Y + m / 5 - 0.4f;
    RenderList->AppendParent(rx_Units, s, Drawn.X + si.PivotX / 40.0f - 1,
                             Drawn.Y + float(si.PivotY + si.Height) / 40 - 1, Ground.X - 1, by, 0, -1);
}

// ---- cursor highlights

void TRenderPoolGL::RenderWireTile(TVynPoint P, uint32_t Color) {
    // The cursor can point off the map, so such tiles are skipped; the same test covers a missing
    // terrain.
    if (!InsideMap(P)) return;
    const int32_t x = P.X, y = P.Y;
    gGL->BindTexture(0);
    gGL->ColorABGR(Color);
    gGL->Begin(GL_LINE_LOOP);
    // Each corner takes its own vertex height, so the outline hugs the slope. The loop closes
    // itself back to this first corner.
    gGL->Vertex2f(float(x - 1), y - 1 - V(x, y));
    gGL->Vertex2f(float(x), y - 1 - V(x + 1, y));
    gGL->Vertex2f(float(x), y - V(x + 1, y + 1));
    gGL->Vertex2f(float(x - 1), y - V(x, y + 1));
    gGL->End();
}

void TRenderPoolGL::RenderSpriteOnTile(TVynPoint P, uint16_t Sprite) {
    if (!InsideMap(P)) return;
    // The height is sampled at the middle of the tile, so the icon sits level even where the
    // corners differ.
    RenderSprite(rx_GUI, Sprite, P.X - 0.8f, Raise(P.X - 0.5f, P.Y - 0.5f) + 0.3f, 0xFFFFFFFF, 255, false);
}

void TRenderPoolGL::RenderHouseMarks(TVynPoint P, THouseKind Kind) {
    if (!gLocalPlayer) return;
    TVynPointTagList marks;
    gLocalPlayer->GetHouseMarks(P, Kind, marks);
    for (int32_t i = 0; i < marks.Count; i++) {
        const TVynPoint t = marks.Items[size_t(i)];
        // A tag of 0 marks a tile to outline; any other tag is itself the GUI sprite to show.
        if (marks.Tag[size_t(i)] == 0)
            RenderWireTile(t, CYAN);
        else
            RenderSpriteOnTile(t, uint16_t(marks.Tag[size_t(i)]));
    }
}

void TRenderPoolGL::RenderCursorHighlights() {
    const TCursorState& c = CursorState;
    const TVynPoint cell = c.Cell;
    // Tiles start at 1, so a zero in either coordinate means the cursor is not on a tile.
    if (cell.X * cell.Y == 0 || !gTerrain) return;
    const TVynFogOfWar* fog = LocalFog();
    // On an unseen tile the other modes show only the blocked sign, so the cursor does not reveal
    // what lies there. House mode is exempt here because its marks cover several tiles and come
    // from GetHouseMarks.
    if (c.Mode != cm_Select && c.Mode != cm_Houses && fog && fog->TileVisibility(cell.X, cell.Y, false) == 0) {
        RenderSpriteOnTile(cell, SPRITE_BLOCKED);
        return;
    }
    const uint32_t ownColor = gLocalPlayer ? gLocalPlayer->FlagColor : 0xFFFFFFFF;
    const bool editor = GameContext().IsMapEditor();
    switch (c.Mode) {
    case cm_Select:
        break;
    case cm_Erase:
        if (editor) {
            if (MapEdShownPage == 3) {
                if (const TVynUnit* u = gTerrain->FindUnitAt(cell))
                    RenderUnitPreview(u->UnitType, ua_Walk, u->Direction, u->AnimStep, cell.X - 0.5f,
                                      cell.Y - 0.4f, ownColor, true);
            } else if (MapEdShownPage == 2) {
                // In the editor a building or field of any player counts, as does a road.
                if (gTerrain->IsCornFieldAt(cell) || gTerrain->IsWineFieldAt(cell) ||
                    gTerrain->Land(cell).TileOverlay == to_Road || (gPlayers && gPlayers->HousesHitTest(cell.X, cell.Y)))
                    RenderWireTile(cell, CYAN);
                else
                    RenderSpriteOnTile(cell, SPRITE_BLOCKED);
            }
        } else if (gLocalPlayer && GameContext().HasGame()) {
            // In a game only the local player's own plans and houses light up.
            if (gLocalPlayer->BuildList.FieldworksList.GetFakeFieldType(cell) != 0 ||
                gLocalPlayer->BuildList.HousePlanList.HasPlan(cell) || gLocalPlayer->HousesHitTest(cell.X, cell.Y))
                RenderWireTile(cell, CYAN);
            else
                RenderSpriteOnTile(cell, SPRITE_BLOCKED);
        }
        break;
    case cm_Road:
    case cm_Field:
    case cm_Wine:
    case cm_Wall: {
        // Indexed by the distance from cm_Road, so the four modes must keep consecutive values in
        // the order road, field, wine, wall. cm_Wine, for instance, gives kind 4.
        static const uint8_t kinds[4] = {1, 2, 4, 5};
        if (gLocalPlayer && gLocalPlayer->CanAddFakeFieldPlan(cell, kinds[c.Mode - cm_Road]))
            RenderWireTile(cell, CYAN);
        else
            RenderSpriteOnTile(cell, SPRITE_BLOCKED);
        break;
    }
    case cm_Houses:
        RenderHouseMarks(cell, THouseKind(c.Tag1));
        break;
    case cm_Elevate:
    case cm_Equalize: {
        const int32_t cx = Round(c.Float.X), cy = Round(c.Float.Y), s = c.BrushSize, k = c.BrushSlope;
        // The brush is clipped to the map: with cy = 2 and s = 4 the rows run from 1 to 6 instead
        // of from -2.
        for (int32_t j = std::max(1, cy - s); j <= std::min(int32_t(gTerrain->MapY) - 1, cy + s); j++)
            for (int32_t i = std::max(1, cx - s); i <= std::min(int32_t(gTerrain->MapX) - 1, cx + s); i++) {
                float f = 0;
                // A brush of size 0 skips the division by s, and together with unknown shapes
                // keeps f at 0, which makes the dots fully transparent.
                if (c.BrushShape <= 1 && s > 0) {
                    // Shape 0 measures straight-line distance, shape 1 the larger of the two
                    // offsets, which gives square rings. f is 1 at the centre, 0 on the rim and
                    // negative in the corners outside the circle.
                    const float d = c.BrushShape == 0 ? std::hypot(float(i - cx), float(j - cy))
                                                      : float(std::max(std::abs(i - cx), std::abs(j - cy)));
                    f = 1 - d / s;
                }
                // The sign is kept apart because pow of a negative base with a fractional exponent
                // is not a number. Negative strengths are then clamped to 0.
                const float sign = f > 0 ? 1.0f : (f < 0 ? -1.0f : 0.0f);
                // A larger slope value makes the strength fall off faster. With k = 5 the exponent
                // is 1, so f = 0.2 gives an alpha of 0.5, and anything from 0.4 up is fully
                // opaque.
                const float a = std::clamp(sign * std::pow(std::fabs(f), (k + 1) / 6.0f) * 2.5f, 0.0f, 1.0f);
                gRenderAuxGL->DrawDotOnTerrain(uint32_t(Round(a * 255)) << 24 | 0xFF, float(i), float(j));
            }
        if (c.BrushShape == 0)
            gRenderAuxGL->DrawTerrainCircle(0, 0xFFFFFFFF, float(cx), float(cy), float(s));
        else if (c.BrushShape == 1)
            gRenderAuxGL->DrawTerrainRect(0, 0xFFFFFFFF, float(cx - s), float(cy - s), float(Round(c.Float.X + s)),
                                          float(cy + s));
        break;
    }
    case cm_Tiles: {
        // Tags 0 to 3 are fixed rotations. Any higher tag cycles through all four, changing every
        // 5 steps: at step 12 the rotation is 2.
        const uint8_t rot = c.Tag2 <= 3 ? c.Tag2 : uint8_t((gTerrain->AnimStep / 5) % 4);
        RenderTerrain->RenderTilePreview(c.Tag1, cell.X, cell.Y, rot);
        break;
    }
    case cm_Objects: {
        const uint8_t obj = gTerrain->Land(cell).Obj;
        // The object already there is drawn first in red, then the chosen one over it. Both must
        // be immediate: the render list has been drawn and emptied by now, so a queued sprite
        // would wait for the next frame.
        if (obj != OBJ_NONE) QueueMapElement(obj, gTerrain->AnimStep, cell.X, cell.Y, true, true);
        if (c.Tag1 != OBJ_NONE) QueueMapElement(c.Tag1, gTerrain->AnimStep, cell.X, cell.Y, true, false);
        break;
    }
    case cm_Units:
        // The unit is shown standing still, facing south on a fixed step, and only where it could
        // really be placed.
        if (gTerrain->UnitFitsOnTile(cell, TUnitKind(c.Tag1)))
            RenderUnitPreview(TUnitKind(c.Tag1), ua_Walk, dir_S, 6, cell.X - 0.5f, cell.Y - 0.4f, ownColor, false);
        else
            RenderSpriteOnTile(cell, SPRITE_BLOCKED);
        break;
    }
}
