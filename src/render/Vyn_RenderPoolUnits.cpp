// The pictures of houses and units: build stages, supplies, work animations, carried wares,
// thoughts and group flags, placed on the raised terrain as parents and children.
#include <algorithm>

#include "Vyn_Defaults.h"
#include "Vyn_Game.h"
#include "Vyn_GameContext.h"
#include "Vyn_GL.h"
#include "Vyn_RenderAux.h"
#include "Vyn_RenderPool.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourceUnit.h"
#include "Vyn_Terrain.h"
#include "units/Vyn_Units.h"
#include "units/Vyn_Units_Warrior.h"

namespace {

constexpr float HEIGHT_PER_TILE = 33.333f;

// The height of the vertex at the lower left corner of the entrance tile.
float EntranceHeight(TVynPoint Loc) {
    // Row Y + 1 is read because that vertex closes the tile at its lower side. A place off the
    // map, or a missing terrain, counts as height 0, so the picture is laid flat instead of
    // reading outside the land.
    const int32_t y = Loc.Y + 1;
    if (!gTerrain || Loc.X < 1 || Loc.X > MAX_MAP_SIZE || y < 1 || y > MAX_MAP_SIZE) return 0;
    return gTerrain->Land(y, Loc.X).Height / HEIGHT_PER_TILE;
}

float Raise(float X, float Y) {
    return gTerrain ? gTerrain->RaiseByHeight(X, Y) : Y;
}

// The sprite of an animation at a step: the table holds 0-based numbers. 0 when none.
int32_t AnimSprite(const TVynAnimation& A, int64_t Step) {
    // An animation with no steps must leave here, since the modulo below would divide by zero.
    if (A.Count <= 0) return 0;
    const int64_t n = A.Count;
    // The double modulo keeps negative steps inside the table: with 8 steps, -1 gives -1, then 7,
    // and reads the last entry. A table value of -1 comes out as 0, which callers take as no
    // picture.
    return A.Step[size_t(((Step % n) + n) % n)] + 1;
}

// May be null; the methods below test it before they use it, and then queue nothing.
const TVynHouseDatCollection* Houses() {
    return GameContext().HouseDat();
}

const TVynUnitDatCollection* Units() {
    return GameContext().UnitDat();
}

bool ValidDir(uint8_t Dir) {
    // Direction 0 is refused because the tables indexed by direction keep column 0 only as a
    // filler.
    return Dir >= 1 && Dir <= 8;
}

bool IsOneUnitPerPicture(THouseKind Kind) {
    // In these four houses each stored piece has a picture of its own, so QueueHouseWares must
    // draw all of them up to the count. Elsewhere one picture shows the whole pile.
    return Kind == hk_ArmorSmithy || Kind == hk_ArmorWorkshop || Kind == hk_WeaponSmithy ||
           Kind == hk_WeaponWorkshop;
}

struct TWarePile {
    // First is already a sprite number, so nothing is added to it; Count is how many pile sizes
    // have a picture.
    uint16_t First, Count;
};
// The market's piles of its traded ware, by ware.
constexpr TWarePile MarketWarePiles[WARE_MAX + 1] = {
    {0, 0},     {1961, 20}, {1771, 36}, {1818, 19}, {1837, 11}, {1859, 12}, {1931, 11}, {1854, 5},
    {1871, 9},  {1725, 23}, {1748, 23}, {1942, 12}, {1910, 12}, {1880, 9},  {2007, 16}, {2023, 6},
    {1954, 7},  {1809, 9},  {1851, 3},  {1889, 6},  {1848, 3},  {1925, 6},  {1907, 3},  {1895, 6},
    {1922, 3},  {1901, 6},  {1807, 2},  {0, 2},     {2029, 19}};

// The group flag's pixel offsets by group type and direction.
constexpr int8_t FlagOffsetX[4][9] = {{0, 10, -1, 2, 1, -6, -10, 4, 13},
                                      {0, 6, 5, 7, -3, -10, -4, 10, 9},
                                      {0, 8, 6, 6, -6, -8, -3, 8, 6},
                                      {0, 6, 2, 3, -5, -10, -8, 5, 6}};
// The row is the group type, with row 0 also serving kinds outside the warrior range. The values
// are pixels and are divided by 40 when used.
constexpr int8_t FlagOffsetY[4][9] = {{0, 28, 30, 30, 26, 25, 24, 25, 27},
                                      {0, 23, 25, 25, 21, 20, 19, 20, 22},
                                      {0, 28, 30, 30, 26, 25, 24, 25, 27},
                                      {0, 4, 16, 16, 4, 5, 2, 3, 4}};

} // namespace

uint32_t TRenderPoolGL::CurrentTick() const {
    return gGame ? gGame->GameTick : 0;
}

// ---- houses

void TRenderPoolGL::QueueHouseChild(TRXType RX, uint16_t ID, TVynPoint Loc, int32_t OffX, int32_t OffY,
                                    uint32_t Color) {
    // Sprite 0 means no picture.
    if (ID == 0) return;
    const TSpriteInfo s = GetSpriteInfo(RX, ID);
    // Pixels become tiles at 40 to one, and Loc - 1 is the tile's upper left corner: a house at X
    // 10 with a pivot of -20 pixels starts at 8.5. Y names the picture's lower edge, hence the
    // added height, and the entrance height lifts it. The last argument is the place of the build
    // progress; -1 is passed where there is none.
    RenderList->AppendChild(RX, ID, Loc.X - 1 + float(s.PivotX + OffX) / 40,
                            Loc.Y - 1 + float(s.PivotY + OffY + s.Height) / 40 - EntranceHeight(Loc), Color, -1);
}

void TRenderPoolGL::QueueHouseFrame(THouseKind Kind, TVynPoint Loc, float Progress) {
    if (!Houses()) return;
    const THouseDatRecord& d = Houses()->GetHouseDat(Kind).Dat;
    // Both stage pictures are needed even for the bare frame, because its ground line is taken
    // from the two together.
    if (d.WoodStagePic < 0 || d.StoneStagePic < 0) return;
    const uint16_t w = uint16_t(d.WoodStagePic + 1), st = uint16_t(d.StoneStagePic + 1);
    const TSpriteInfo W = GetSpriteInfo(rx_Houses, w), S = GetSpriteInfo(rx_Houses, st);
    // Lower edges of the wood and stone pictures. The parent's ground line uses the larger one, so
    // the depth stays the same through both stages: with 40 and 60 pixels it is Loc.Y - 1.5 + 1.5,
    // that is Loc.Y.
    const int32_t hW = W.PivotY + W.Height, hS = S.PivotY + S.Height;
    // One tile right and down of the picture's corner: alpha-step sprites are drawn shifted back.
    RenderList->AppendParent(rx_Houses, w, Loc.X + W.PivotX / 40.0f, Loc.Y + hW / 40.0f - EntranceHeight(Loc),
                             Loc.X - 1 + (W.PivotX + W.Width / 2.0f) / 40, Loc.Y - 1.5f + std::max(hW, hS) / 40.0f,
                             0, Progress);
}

void TRenderPoolGL::QueueHouseWalls(THouseKind Kind, TVynPoint Loc, float Progress) {
    if (!Houses()) return;
    const THouseDatRecord& d = Houses()->GetHouseDat(Kind).Dat;
    // Tested here as well as in QueueHouseFrame: that call would merely return, and the walls
    // would then be queued without their parent.
    if (d.WoodStagePic < 0 || d.StoneStagePic < 0) return;
    // The finished frame goes first as the parent; the stone picture then grows over it as its
    // child.
    QueueHouseFrame(Kind, Loc, 1);
    const uint16_t st = uint16_t(d.StoneStagePic + 1);
    const TSpriteInfo S = GetSpriteInfo(rx_Houses, st);
    // Takes the same shift of one tile as the frame, or the walls would not lie on the wood.
    RenderList->AppendChild(rx_Houses, st, Loc.X + S.PivotX / 40.0f,
                            Loc.Y + (S.PivotY + S.Height) / 40.0f - EntranceHeight(Loc), 0, Progress);
}

void TRenderPoolGL::QueueBuildMaterials(THouseKind Kind, TVynPoint Loc, int32_t Wood, int32_t Stone) {
    if (!Houses()) return;
    const THouseDatRecord& d = Houses()->GetHouseDat(Kind).Dat;
    const float e = EntranceHeight(Loc);
    // One pile per ware kind, its picture and place by how many lie there.
    auto pile = [&](int32_t Count, int Side, uint16_t Base) {
        // Also keeps t - 1 below from becoming an index of -1.
        if (Count <= 0) return;
        // More than six pieces look like six. Three pieces of wood give picture 259 + 3 = 262 at
        // the third place of side 0.
        const int32_t t = std::min(Count, 6);
        const uint16_t id = uint16_t(Base + t);
        const TSpriteInfo s = GetSpriteInfo(rx_Houses, id);
        const TVynPilePos& o = d.MaterialPiles[Side][t - 1];
        // The place comes from the house's own table, so the sprite's pivot is left out and only
        // its height is added to reach the lower edge.
        RenderList->AppendChild(rx_Houses, id, Loc.X - 1 + o.X / 40.0f, Loc.Y - 1 + float(s.Height + o.Y) / 40 - e, 0,
                                -1);
    };
    pile(Wood, 0, 259);
    pile(Stone, 1, 266);
}

void TRenderPoolGL::QueueHouseAnimations(THouseKind Kind, TVynPoint Loc, uint32_t FlagColor, uint32_t Step,
                                         uint32_t Activities) {
    if (!Houses()) return;
    const THouseDatRecord& d = Houses()->GetHouseDat(Kind).Dat;
    for (int bit = 0; bit < HOUSE_ACTIVITY_COUNT; bit++) {
        // Each set bit starts the animation of the same index: Activities 5 draws animations 0 and
        // 2. Lower bits are queued first.
        if (!(Activities & (1u << bit))) continue;
        const TVynAnimation& a = d.Animations[bit];
        const int32_t p = AnimSprite(a, Step);
        // The animation's own pixel offset is added to the sprite's pivot.
        if (p > 0) QueueHouseChild(rx_Houses, uint16_t(p), Loc, a.MoveX, a.MoveY, FlagColor);
    }
}

void TRenderPoolGL::QueueHouseWares(THouseKind Kind, TVynPoint Loc, const uint8_t (&In)[4], const uint8_t (&Out)[4]) {
    if (!Houses()) return;
    const THouseDatRecord& d = Houses()->GetHouseDat(Kind).Dat;
    for (int i = 0; i < 4; i++) {
        // An empty slot must be skipped, as the index below would be -1.
        if (In[i] == 0) continue;
        // Piles above five show the fifth picture. A table value of -1 becomes 0 here and is not
        // drawn.
        const int32_t p = d.InputPileSprites[i][std::min<int>(In[i], 5) - 1] + 1;
        if (p > 0) QueueHouseChild(rx_Houses, uint16_t(p), Loc, 0, 0, 0);
    }
    for (int i = 0; i < 4; i++) {
        if (Out[i] == 0) continue;
        const int n = std::min<int>(Out[i], 5);
        // With three pieces, a house from the list above draws pictures 1, 2 and 3, while another
        // draws picture 3 alone.
        for (int k = IsOneUnitPerPicture(Kind) ? 1 : n; k <= n; k++) {
            const int32_t p = d.OutputPileSprites[i][k - 1] + 1;
            if (p > 0) QueueHouseChild(rx_Houses, uint16_t(p), Loc, 0, 0, 0);
        }
    }
}

void TRenderPoolGL::QueueMarketWares(TVynPoint Loc, TWareKind Ware, uint32_t Tick, int32_t Count) {
    if (Ware < WARE_MIN || Ware > WARE_MAX || Count <= 0) return;
    // Horses have no pile: at most two are shown, as animals of age 1 in places 1 and 2.
    if (Ware == wk_Horse) {
        for (int32_t i = 1; i <= std::min(Count, 2); i++) QueueStableAnimal(hk_Market, Loc, i, 1, Tick);
        return;
    }
    const TWarePile& pile = MarketWarePiles[Ware];
    if (pile.Count == 0) return;
    // The count picks the picture and stops at the largest pile. For {1961, 20}, one piece gives
    // 1961, and 50 pieces give 1961 + 20 - 1 = 1980.
    const int32_t p = pile.First + std::min<int32_t>(Count, pile.Count) - 1;
    if (p != 0) QueueHouseChild(rx_Houses, uint16_t(p), Loc, -93, -88, 0);
}

void TRenderPoolGL::QueueStableAnimal(THouseKind Kind, TVynPoint Loc, int32_t Beast, int32_t Age, uint32_t Step) {
    if (!Houses()) return;
    // The market comes through here too, with its own house kind, so the collection must be asked
    // by kind and not assumed to be a stable.
    const TVynAnimation a = Houses()->BeastAnimation(Kind, Beast, Age);
    const int32_t p = AnimSprite(a, Step);
    if (p > 0) QueueHouseChild(rx_Houses, uint16_t(p), Loc, a.MoveX, a.MoveY, 0);
}

void TRenderPoolGL::QueueInnGuest(TVynPoint Loc, TUnitKind Kind, uint32_t FlagColor, float OffX, float OffY,
                                  uint32_t Step, int32_t Dir, TAnimKind Anim) {
    if (!Units() || Dir < 1 || Dir > 8) return;
    // The guest's frames come from the same 0-based unit table as every other unit picture, so
    // they too are one above the table value.
    const int32_t p = AnimSprite(Units()->GetUnitDat(Kind).ActionAnimation(Anim, Dir), Step);
    if (p <= 0) return;
    const TSpriteInfo s = GetSpriteInfo(rx_Units, uint16_t(p));
    // OffX and OffY are in tiles, unlike the pixel offsets of the other house pictures, so only
    // the pivot is divided. The guest is raised by the entrance height and not by the ground under
    // him, which keeps him in line with the house.
    RenderList->AppendChild(rx_Units, uint16_t(p), Loc.X + OffX - 1 + s.PivotX / 40.0f,
                            Loc.Y + OffY - 1 + float(s.PivotY + s.Height) / 40 - EntranceHeight(Loc), FlagColor, -1);
}

// ---- units

void TRenderPoolGL::QueueUnit(TUnitKind Kind, uint8_t AnimKind, uint8_t Dir, int32_t Step, float X, float Y,
                              uint32_t Color, bool Parent, bool Immediate, bool Highlight) {
    // Dir is checked before it indexes StillFrameByDirection below.
    if (!Units() || !ValidDir(Dir) || AnimKind < ua_Walk || AnimKind > ua_Unknown) return;
    const TVynAnimation a = Units()->GetUnitDat(Kind).ActionAnimation(AnimKind, Dir);
    const int32_t p = AnimSprite(a, Step);
    if (p <= 0) return;
    int32_t q = AnimSprite(a, StillFrameByDirection[Dir]);
    // Without a still frame the current one gives the foot.
    if (q <= 0) q = p;
    const TSpriteInfo sp = GetSpriteInfo(rx_Units, uint16_t(p)), sq = GetSpriteInfo(rx_Units, uint16_t(q));
    // The drawing place is raised with the terrain, while the ground line given to the parent uses
    // the plain Y. A hill therefore moves the picture but not its place in the depth order.
    const float dx = X + sp.PivotX / 40.0f, dy = Raise(X, Y) + float(sp.PivotY + sp.Height) / 40;
    // Drawn at once, past the render list. Highlight takes effect only on this path, and Parent
    // has no meaning here.
    if (Immediate) {
        RenderSprite(rx_Units, uint16_t(p), dx, dy, Color, 255, Highlight);
        return;
    }
    // The foot of the still frame, so that depth does not jitter with the walking frames.
    if (Parent)
        RenderList->AppendParent(rx_Units, uint16_t(p), dx, dy, X, Y + float(sq.PivotY + sq.Height) / 40, Color, -1);
    else
        RenderList->AppendChild(rx_Units, uint16_t(p), dx, dy, Color, -1);
    // Marks the unit's ground point and the picture's drawing place; children are left out, as
    // they share their parent's point.
    if (Parent && SW_SHOW_UNIT_OCCUPANCY && DebugViewsAllowed()) {
        gRenderAuxGL->DrawDotOnTerrain(Color, X, Y);
        gRenderAuxGL->DrawDot(0xFF000080, dx, dy);
    }
}

void TRenderPoolGL::QueueUnitSprite(TUnitKind Kind, uint8_t AnimKind, uint8_t Dir, int32_t Step, uint32_t FlagColor,
                                    float X, float Y, bool Parent) {
    QueueUnit(Kind, AnimKind, Dir, Step, X, Y, FlagColor, Parent, false, false);
}

void TRenderPoolGL::QueueCarriedWare(TWareKind Ware, uint8_t Dir, int32_t Step, float X, float Y) {
    if (!Units() || Ware < WARE_MIN || Ware > WARE_MAX || !ValidDir(Dir)) return;
    const TVynAnimation a = Units()->GetSerfCarryAnim(Ware, Dir);
    const int32_t p = AnimSprite(a, Step);
    if (p <= 0) return;
    const TSpriteInfo s = GetSpriteInfo(rx_Units, uint16_t(p));
    // The carry animation has an offset for each ware and direction, added in pixels. The ware is
    // a child without a ground line, so it relies on the carrier having been queued as parent.
    RenderList->AppendChild(rx_Units, uint16_t(p), X + float(s.PivotX + a.MoveX) / 40,
                            Raise(X, Y) + float(s.PivotY + s.Height + a.MoveY) / 40, 0, -1);
}

void TRenderPoolGL::QueueThoughtBubble(uint8_t Thought, float X, float Y) {
    if (Thought == 0 || Thought > THOUGHT_BUBBLE_KINDS) return;
    // Each kind owns a block of THOUGHT_BUBBLE_FRAMES pictures; kind 1 starts the first block.
    const int32_t first = THOUGHT_BUBBLE_FIRST + (Thought - 1) * THOUGHT_BUBBLE_FRAMES;
    // There must be at least two pictures per kind, since the tick is taken modulo last - first.
    const int32_t last = first + THOUGHT_BUBBLE_FRAMES - 1;
    // Counts down through the pictures, one per game tick.
    const uint16_t p = uint16_t(last + 1 - int32_t(CurrentTick() % uint32_t(last - first)));
    const TSpriteInfo s = GetSpriteInfo(rx_Units, p);
    // The bubble floats one and a half tiles above the usual place of a unit picture.
    RenderList->AppendChild(rx_Units, p, X + s.PivotX / 40.0f, Raise(X, Y) + float(s.PivotY + s.Height) / 40 - 1.5f, 0,
                            -1);
}

void TRenderPoolGL::QueueWarriorWithFlag(TUnitKind Kind, uint8_t AnimKind, uint32_t BodyColor, int64_t FlagColor,
                                         float X, float Y, uint32_t FlagStep, int32_t Step, uint8_t Dir) {
    if (!Units() || !ValidDir(Dir) || AnimKind < ua_Walk || AnimKind > ua_Unknown) return;
    // The selected group's flag is white.
    const uint32_t flagColor = FlagColor < 0 ? 0xFFFFFFFF : uint32_t(FlagColor);
    const TVynUnitDatClass& dat = Units()->GetUnitDat(Kind);
    const TVynAnimation a = dat.ActionAnimation(AnimKind, Dir);
    const int32_t p = AnimSprite(a, Step);
    if (p <= 0) return;
    // The still frame gives a steady ground line, as in QueueUnit.
    int32_t q = AnimSprite(a, StillFrameByDirection[Dir]);
    if (q <= 0) q = p;
    const TSpriteInfo sp = GetSpriteInfo(rx_Units, uint16_t(p)), sq = GetSpriteInfo(rx_Units, uint16_t(q));
    const float ry = Raise(X, Y);
    const float dx = X + sp.PivotX / 40.0f, dy = ry + float(sp.PivotY + sp.Height) / 40;
    const float bx = X, by = Y + float(sq.PivotY + sq.Height) / 40;
    // For these warriors the arm layer of the walk holds the flag. FlagStep drives it apart from
    // Step, so the flag can wave while the body stands still.
    const TVynAnimation fa = dat.ActionAnimation(ua_WalkArm, Dir);
    // A kind without a flag animation is queued as the body alone.
    if (fa.Count <= 0) {
        RenderList->AppendParent(rx_Units, uint16_t(p), dx, dy, bx, by, BodyColor, -1);
        return;
    }
    const int32_t f = AnimSprite(fa, FlagStep);
    if (f <= 0) return;
    const TSpriteInfo sf = GetSpriteInfo(rx_Units, uint16_t(f));
    // KindToGroupType is asked only for kinds inside the warrior range, and its result must be 0
    // to 3 to fit the offset tables.
    const int g = Kind >= uk_Militia && Kind <= WARRIOR_MAX ? int(KindToGroupType(Kind)) : 0;
    // The table's pixels are joined by a fixed shift in tiles. For row 0 and direction 1 the flag
    // lies 10 / 40 - 0.5 = -0.25 across and 28 / 40 - 2.25 = -1.55 down, before the sprite's pivot
    // and height.
    const float fx = X + float(FlagOffsetX[g][Dir] + sf.PivotX) / 40 - 0.5f;
    const float fy = ry + float(FlagOffsetY[g][Dir] + sf.PivotY + sf.Height) / 40 - 2.25f;
    // Whichever is farther back becomes the parent. Both cases give it the warrior's ground line,
    // so turning round does not change his depth among other units.
    if (Dir >= dir_SE && Dir <= dir_W) {
        // Facing away from the viewer the flag is behind the warrior.
        RenderList->AppendParent(rx_Units, uint16_t(f), fx, fy, bx, by, flagColor, -1);
        RenderList->AppendChild(rx_Units, uint16_t(p), dx, dy, BodyColor, -1);
    } else {
        RenderList->AppendParent(rx_Units, uint16_t(p), dx, dy, bx, by, BodyColor, -1);
        RenderList->AppendChild(rx_Units, uint16_t(f), fx, fy, flagColor, -1);
    }
    if (SW_SHOW_UNIT_OCCUPANCY && DebugViewsAllowed()) gRenderAuxGL->DrawDotOnTerrain(flagColor, X, Y);
}

void TRenderPoolGL::RenderUnitPreview(TUnitKind Kind, uint8_t AnimKind, uint8_t Dir, int32_t Step, float X, float Y,
                                      uint32_t Color, bool Highlight) {
    if (!Units()) return;
    // Fish are shown by their work action, whatever action was asked for.
    if (Kind == uk_Fish) AnimKind = ua_Work1;
    QueueUnit(Kind, AnimKind, Dir, Step, X, Y, Color, true, true, Highlight);
    // The arm layer, where the kind has one, is drawn second so that it lies over the body, at the
    // same step.
    if (Units()->GetUnitDat(Kind).SupportsAction(ua_WalkArm))
        QueueUnit(Kind, ua_WalkArm, Dir, Step, X, Y, Color, true, true, Highlight);
}
