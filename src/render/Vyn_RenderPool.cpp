/*
 * Collects the sprites of a frame, orders them by depth and draws them with fog, team colour and
 * partly revealed shapes. A parent is appended first and its children directly after it, because
 * the position in the list is all that ties them together. Render takes the fog, sorts the parents
 * through SortIndex, draws each with its children and empties the list. The pool owns the list and
 * the terrain renderer, and registers itself and the debug drawer globally while it lives.
 */
#include "Vyn_RenderPool.h"

#include "Vyn_Defaults.h"
#include "Vyn_Errors.h"
#include "Vyn_FogOfWar.h"
#include "Vyn_GL.h"
#include "Vyn_RenderAux.h"
#include "Vyn_RenderGL.h"
#include "Vyn_RenderTerrain.h"
#include "Vyn_Resource.h"
#include "Vyn_ResourceSprites.h"
#include "Vyn_Terrain.h"
#include "Vyn_Viewport.h"


// Takes precedence over the sprites of gResource while set; nullptr brings those back. It is not
// deleted here.
static TVynSprites* gSpritesOverride = nullptr;

TVynSprites* RenderSprites() {
    if (gSpritesOverride) return gSpritesOverride;
    return gResource ? gResource->Sprites() : nullptr;
}

void SetRenderSprites(TVynSprites* Sprites) {
    gSpritesOverride = Sprites;
}

// Raises ERangeError for missing sprites, an unknown set or an ID past the end, so callers use the
// result without a check. With 10 entries the last valid ID is 9.
const TSpriteTexEntry& GetSpriteTexture(TRXType RX, uint16_t ID) {
    TVynSprites* s = RenderSprites();
    if (!s || RX >= RX_COUNT) throw ERangeError("No sprite textures for sprite " + std::to_string(ID));
    const std::vector<TSpriteTexEntry>& t = s->GetSpritePack(RX).SpriteTex();
    if (ID >= t.size()) throw ERangeError("Sprite " + std::to_string(ID) + " is beyond its set");
    return t[ID];
}

TRenderList::TRenderList() {
    Items.resize(512);
}

void TRenderList::Grow() {
    // Called before each write at Items[Count]. When Count reaches 512 the list grows to 768; it
    // never shrinks, so later frames reuse the room.
    if (Items.size() <= size_t(Count)) Items.resize(size_t(Count) + 256);
}

void TRenderList::AppendParent(TRXType RX, uint16_t ID, float DrawX, float DrawY, float BaseX, float BaseY,
                               uint32_t TeamColor, float AlphaStep) {
    Grow();
    Items[size_t(Count)] = {{DrawX, DrawY}, {BaseX, BaseY}, RX, ID, true, TeamColor, AlphaStep, 255};
    Count++;
}

// The base point stays zero because a child is neither sorted nor looked up in the fog: it follows
// the parent appended before it.
void TRenderList::AppendChild(TRXType RX, uint16_t ID, float DrawX, float DrawY, uint32_t TeamColor,
                              float AlphaStep) {
    Grow();
    Items[size_t(Count)] = {{DrawX, DrawY}, {0, 0}, RX, ID, false, TeamColor, AlphaStep, 255};
    Count++;
}

// Also rebuilds SortIndex: a parent gets its own position, a child -1. The loop must run forwards,
// since a child copies the fog of the entry before it, which may be a child that has just copied
// it too. Without fog everything gets 255.
void TRenderList::UpdateFog(const TVynFogOfWar* Fog) {
    SortIndex.resize(size_t(Count));
    for (int32_t i = 0; i < Count; i++) {
        TRenderSpriteEntry& e = Items[size_t(i)];
        if (e.IsParent) {
            SortIndex[size_t(i)] = i;
            e.Fog = Fog ? Fog->PointVisibility(e.BasePoint, true) : 255;
        } else {
            SortIndex[size_t(i)] = -1;
            // A frame that begins with a child has no parent to take the fog from.
            e.Fog = i > 0 ? Items[size_t(i - 1)].Fog : 255;
        }
    }
}

// Sorts the indices, not the entries, so children stay behind their parents. A smaller base Y is
// drawn first and is covered by what stands lower on the screen; at equal Y the larger draw X goes
// first. Parents with base Y 7, 3 and 5 at positions 0, 1 and 2 go from 0, 1, 2 to 1, 0, 2 and
// then to 1, 2, 0. Slots with -1 keep their place.
void TRenderList::SortByDepth() {
    for (int32_t i = 0; i < Count; i++) {
        if (SortIndex[size_t(i)] == -1) continue;
        for (int32_t j = i + 1; j < Count; j++) {
            if (SortIndex[size_t(j)] == -1) continue;
            const TRenderSpriteEntry& a = Items[size_t(SortIndex[size_t(j)])];
            const TRenderSpriteEntry& b = Items[size_t(SortIndex[size_t(i)])];
            if (a.BasePoint.Y < b.BasePoint.Y ||
                (a.BasePoint.Y == b.BasePoint.Y && a.DrawPoint.X > b.DrawPoint.X))
                std::swap(SortIndex[size_t(i)], SortIndex[size_t(j)]);
        }
    }
}

void TRenderList::Render(const TVynFogOfWar* Fog) {
    // Must precede the sort, which works on the SortIndex filled here.
    UpdateFog(Fog);
    SortByDepth();
    StatQueued = Count;
    StatRendered = 0;
    for (int32_t s = 0; s < Count; s++) {
        const int32_t p = SortIndex[size_t(s)];
        if (p == -1) continue;
        gGL->PushMatrix();
        const TRenderSpriteEntry& parent = Items[size_t(p)];
        if (SW_DEBUG_3D_VIEW) {
            // Moves the parent's draw point to the origin, tilts there and moves back, so the
            // whole group turns about that point.
            gGL->Translatef(parent.DrawPoint.X, parent.DrawPoint.Y, 0);
            gGL->Rotatef(DebugAngle, 1, 0, 0);
            gGL->Translatef(-parent.DrawPoint.X, -parent.DrawPoint.Y, 0);
        }
        int32_t k = p;
        // Draws the parent, then the entries after it up to the next parent or the end of the
        // list.
        do {
            const TRenderSpriteEntry& e = Items[size_t(k)];
            // A step of exactly -1 means the whole sprite, drawn without a mask.
            if (e.AlphaStep == -1)
                RenderSprite(e.SpriteSet, e.SpriteIndex, e.DrawPoint.X, e.DrawPoint.Y, e.TeamColor, e.Fog,
                             false);
            else if (k + 1 < Count && !Items[size_t(k + 1)].IsParent && Items[size_t(k + 1)].AlphaStep > 0) {
                // The next child has a step of its own, so its mask is combined with the one of
                // this sprite. The child is still drawn by itself in the next round, as k moves on
                // by one only.
                const TRenderSpriteEntry& n = Items[size_t(k + 1)];
                TRenderPoolGL::RenderSpriteAlphaTest(e.SpriteSet, e.SpriteIndex, e.AlphaStep, e.DrawPoint.X,
                                                   e.DrawPoint.Y, e.Fog, n.SpriteIndex, n.AlphaStep,
                                                   n.DrawPoint.X, n.DrawPoint.Y);
            } else
                TRenderPoolGL::RenderSpriteAlphaTest(e.SpriteSet, e.SpriteIndex, e.AlphaStep, e.DrawPoint.X,
                                                   e.DrawPoint.Y, e.Fog);
            if (SW_SHOW_SPRITE_ANCHORS && e.IsParent && gTerrain) {
                const TVynPointF b = gTerrain->RaisePointByHeight(e.BasePoint);
                gGL->Color3f(1, 1, 0.5f);
                gGL->Begin(GL_LINES);
                gGL->Vertex2f(b.X - 0.15f, b.Y);
                gGL->Vertex2f(b.X + 0.15f, b.Y);
                gGL->End();
            }
            StatRendered++;
            k++;
        } while (k < Count && !Items[size_t(k)].IsParent);
        gGL->PopMatrix();
    }
    // Empties the list for the next frame; the entries keep their memory, and StatQueued keeps the
    // number.
    Count = 0;
}

// X1, Y1 is the lower left corner and the sprite rises from it by H, so v2 belongs to the lower
// edge and v1 to the upper one.
static void SpriteQuad(const TSpriteTexCoords& C, float X1, float Y1, float W, float H) {
    gGL->Begin(GL_QUADS);
    gGL->TexCoord2f(C.u1, C.v2);
    gGL->Vertex2f(X1, Y1);
    gGL->TexCoord2f(C.u2, C.v2);
    gGL->Vertex2f(X1 + W, Y1);
    gGL->TexCoord2f(C.u2, C.v1);
    gGL->Vertex2f(X1 + W, Y1 - H);
    gGL->TexCoord2f(C.u1, C.v1);
    gGL->Vertex2f(X1, Y1 - H);
    gGL->End();
}

void RenderSprite(TRXType RX, uint16_t ID, float X, float Y, uint32_t TeamColor, uint8_t Fog,
                  bool Highlight) {
    const TSpriteTexEntry& t = GetSpriteTexture(RX, ID);
    // 40 texture pixels make one tile: a sprite 60 pixels wide covers 1.5 tiles.
    const float w = t.PxWidth / 40.0f, h = t.PxHeight / 40.0f;
    if (Highlight)
        gGL->Color3f(1, 0, 0);
    else
        gGL->Color3ub(Fog, Fog, Fog);
    gGL->BindTexture(uint32_t(t.Tex.ID));
    SpriteQuad(t.Tex, X, Y, w, h);
    // The second layer carries the team colour. It is skipped when the sprite has none, and at fog
    // 0, where the sprite is black anyway.
    if (t.Alt.ID != 0 && Fog != 0) {
        // Fog darkens the team colour but not its alpha. A channel of 255 at fog 128 becomes 127,
        // and at full visibility 254.
        gGL->Color4ub(uint8_t((TeamColor & 0xFF) * Fog / 256), uint8_t(((TeamColor >> 8) & 0xFF) * Fog / 256),
                      uint8_t(((TeamColor >> 16) & 0xFF) * Fog / 256), uint8_t(TeamColor >> 24));
        gGL->BindTexture(uint32_t(t.Alt.ID));
        SpriteQuad(t.Alt, X, Y, w, h);
    }
    // Unbound so that the lines and tints drawn next are not textured.
    gGL->BindTexture(0);
}

TRenderPoolGL::TRenderPoolGL(TRenderGL* ARenderer) : Renderer(ARenderer) {
    RenderList = std::make_unique<TRenderList>();
    RenderTerrain = std::make_unique<TRenderTerrain>(Renderer);
    // The pool owns this global object, so only one pool may exist at a time.
    gRenderAuxGL = new TRenderAuxGL;
    SetRenderAux(gRenderAuxGL);
    SetRenderPool(this);
}

TRenderPoolGL::~TRenderPoolGL() {
    RenderList.reset();
    RenderTerrain.reset();
    // Both registrations are withdrawn before the drawer is deleted, so neither global is left
    // pointing to a destroyed object.
    SetRenderPool(nullptr);
    SetRenderAux(nullptr);
    delete gRenderAuxGL;
    gRenderAuxGL = nullptr;
}

void TRenderPoolGL::SetDebugAngles(int32_t X, int32_t Y, int32_t Z) {
    DebugAngleX = X;
    DebugAngleY = Y;
    DebugAngleZ = Z;
    // Only the X angle reaches the sprite list.
    RenderList->DebugAngle = float(X);
}

void TRenderPoolGL::ApplyMapCamera(const TViewport& Viewport) {
    // The transforms apply to a point in reverse order: shift by the map position, scale to 40
    // pixels per tile, then move to the middle of the view. At zoom 1, with a view 1000 wide and
    // the position at 20, map X 20 lands on 5.6 * 40 + 500 = 724. Dividing 5.6 by the zoom keeps
    // that offset at 224 pixels.
    gGL->LoadIdentity();
    gGL->Translatef(Viewport.ViewWidth / 2.0f, Viewport.ViewHeight / 2.0f, 0);
    gGL->Scalef(40 * Viewport.Zoom, 40 * Viewport.Zoom, 1);
    const TVynPointF p = Viewport.GetPosition();
    // 5.6 tiles are the toolbar at zoom 1.
    gGL->Translatef(5.6f / Viewport.Zoom - p.X, -p.Y, 0);
}

void TRenderPoolGL::RenderSpriteAlphaTest(TRXType RX, uint16_t ID, float Step, float X, float Y, uint8_t Fog,
                                        uint16_t ID2, float Step2, float X2, float Y2) {
    const TSpriteTexEntry& t = GetSpriteTexture(RX, ID);
    const float w = t.PxWidth / 40.0f, h = t.PxHeight / 40.0f;
    // First a mask is written to the stencil with colour writing off, then the sprite is drawn
    // where the mask allows. The stencil is cleared for each sprite, or earlier masks would show
    // through.
    gGL->Clear(GL_STENCIL_BUFFER_BIT);
    gGL->Enable(GL_STENCIL_TEST);
    gGL->StencilFunc(GL_ALWAYS, 1, 1);
    gGL->StencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    gGL->ColorMask(false, false, false, false);
    gGL->Enable(GL_ALPHA_TEST);
    // A higher step lets more of the mask through: 0.25 passes alpha above 0.75, 1 passes any
    // alpha above 0, and 0 passes nothing. Rejected pixels never reach the stencil.
    gGL->AlphaFunc(GL_GREATER, 1 - Step);
    gGL->BlendFunc(GL_ONE, GL_ZERO);
    gGL->Color3f(1, 1, 1);
    gGL->BindTexture(uint32_t(t.Alt.ID));
    SpriteQuad(t.Alt, X - 1, Y - 1, w, h);
    // An ID2 of 0 means no second mask. The second mask adds 1, so the stencil holds 2 where both
    // overlap and 1 where only one of them lies.
    if (ID2 != 0) {
        const TSpriteTexEntry& t2 = GetSpriteTexture(RX, ID2);
        gGL->StencilOp(GL_INCR, GL_INCR, GL_INCR);
        gGL->AlphaFunc(GL_GREATER, 1 - Step2);
        gGL->Color3f(1, 1, 1);
        gGL->BindTexture(uint32_t(t2.Alt.ID));
        SpriteQuad(t2.Alt, X2 - 1, Y2 - 1, t2.PxWidth / 40.0f, t2.PxHeight / 40.0f);
    }
    gGL->Disable(GL_ALPHA_TEST);
    gGL->AlphaFunc(GL_ALWAYS, 0);
    gGL->BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Only the lowest bit is compared, so 1 passes while 0 and 2 fail: the overlap of both masks
    // is cut out of the sprite.
    gGL->StencilFunc(GL_EQUAL, 1, 1);
    gGL->StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    gGL->ColorMask(true, true, true, true);
    gGL->Color3ub(Fog, Fog, Fog);
    gGL->BindTexture(uint32_t(t.Tex.ID));
    // Same corner and size as the first mask, so that the two line up.
    SpriteQuad(t.Tex, X - 1, Y - 1, w, h);
    gGL->BindTexture(0);
    gGL->Disable(GL_STENCIL_TEST);
}
