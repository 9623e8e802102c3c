// Houses and units through the render pool: build stages and their stencil path, piles, work
// animations, units with team colours, carried wares, thoughts and group flags.
#include <gtest/gtest.h>

#include <algorithm>

#include "RenderPoolSupport.h"
#include "Vyn_ResourceHouse.h"
#include "Vyn_ResourceUnit.h"
#include "houses/Vyn_Houses.h"
#include "units/Vyn_UnitSerf.h"
#include "units/Vyn_Units_Warrior.h"

using worldfix::P;

namespace {

// Queues houses, wares and units through the pool, either directly or by painting a small world,
// then checks the entries left in its render list or the primitives recorded once the list is
// rendered. Entries pile up in that one list, so a test that queues again first renders it, which
// empties it, or sets Count to 0. Expected positions are in tiles: sprite pixels are divided by
// 40, and V, 30 / 33.333 or about 0.9 tile, is taken from the Y of draw points because raised
// ground moves pictures up. Sorting points are expected without V.
constexpr float V = 30 / 33.333f; // every vertex of the fixture's map

using RenderPoolHouses = RenderPoolF;
using RenderPoolUnits = RenderPoolF;

const THouseDatRecord& Dat(THouseKind K) {
    return worldfix::TestHouseDat().GetHouseDat(K).Dat;
}

// Reads only the first Count items, since setting Count to 0 is how the tests empty the list and
// Items itself may still hold old entries.
std::vector<uint16_t> Queued(const TRenderList& L) {
    std::vector<uint16_t> out;
    for (int32_t i = 0; i < L.Count; i++) out.push_back(L.Items[size_t(i)].SpriteIndex);
    return out;
}

// Steps past the end wrap round, and 1 is added because table values are 0-based while sprite
// indexes start at 1. With Count 3, step 5 reads Step[2]. Count must be above zero for the
// remainder to be defined, and a stored -1 comes out as 0.
int32_t Frame(const TVynAnimation& A, int64_t Step) {
    return A.Step[size_t(Step % A.Count)] + 1;
}

} // namespace

TEST_F(RenderPoolHouses, StagesGrowFromTheFrameIntoStoneThroughTheStencil) {
    const THouseDatRecord& d = Dat(hk_Quarry);
    // With these indexes the colour textures are 20000 + index and the masks 70000 + index, which
    // is how the primitives below are told apart.
    const uint16_t w = uint16_t(d.WoodStagePic + 1), s = uint16_t(d.StoneStagePic + 1);
    Pool->QueueHouseFrame(hk_Quarry, P(6, 8), 0);
    ASSERT_EQ(List().Count, 1);
    const TRenderSpriteEntry& f = List().Items[0];
    EXPECT_TRUE(f.IsParent);
    EXPECT_EQ(f.SpriteIndex, w);
    EXPECT_EQ(f.AlphaStep, 0);
    // The pivot of -20 pixels gives -0.5 tile. In Y the pivot of -40 and the picture height of 40
    // cancel out, so only V is taken off: 8 - 0.9 = 7.1.
    EXPECT_FLOAT_EQ(f.DrawPoint.X, 6 - 0.5f);
    EXPECT_FLOAT_EQ(f.DrawPoint.Y, 8 - V);
    EXPECT_FLOAT_EQ(f.BasePoint.X, 5);
    // The sorting point carries no V, so the height of the ground does not change which house is
    // drawn in front.
    EXPECT_FLOAT_EQ(f.BasePoint.Y, 8 - 1.5f);
    // Progress 0: the reveal threshold lets no pixel of the frame through.
    List().Render(nullptr);
    EXPECT_EQ(GL.CallsStarting("AlphaFunc 516"), std::vector<std::string>{"AlphaFunc 516 1"});

    // The stone stage under way: the frame complete, less what the stone already shows.
    GL.Clear();
    // Queuing the walls also queues the frame at full progress as their parent. The list holds
    // just these two entries because the render above emptied it.
    Pool->QueueHouseWalls(hk_Quarry, P(6, 8), 0.25f);
    ASSERT_EQ(Queued(List()), (std::vector<uint16_t>{w, s}));
    EXPECT_EQ(List().Items[0].AlphaStep, 1);
    EXPECT_EQ(List().Items[1].AlphaStep, 0.25f);
    EXPECT_FALSE(List().Items[1].IsParent);
    List().Render(nullptr);
    std::vector<uint32_t> tex;
    for (const TGLPrim& p : GL.Prims) tex.push_back(p.Texture);
    // Frame mask, stone mask counted over it, the frame where only its own mask is; then the stone.
    EXPECT_EQ(tex, (std::vector<uint32_t>{70000u + w, 70000u + s, 20000u + w, 70000u + s, 20000u + s}));
    // The mask draws only prepare the stencil, so colour must stay off until the third primitive,
    // the frame itself.
    EXPECT_FALSE(GL.Prims[0].ColorWrite);
    EXPECT_TRUE(GL.Prims[2].ColorWrite);
    EXPECT_TRUE(GL.Prims[2].Stencil);
    // Each mask draw sets its threshold to 1 - AlphaStep: the complete frame gives 1 - 1 = 0, and
    // the stone at 0.25 gives 0.75, once over the frame and once for its own picture.
    EXPECT_EQ(GL.CallsStarting("AlphaFunc 516"),
              (std::vector<std::string>{"AlphaFunc 516 0", "AlphaFunc 516 0.75", "AlphaFunc 516 0.75"}));
    EXPECT_EQ(GL.CallsStarting("StencilOp 7682").size(), 1u); // GL_INCR for the stone over the frame
}

TEST_F(RenderPoolHouses, AFinishedHouseOfTheWorldTakesTheSameStencilPathAndShowsItsWares) {
    TVynHouse* h = Me().AddHouse(hk_Farm, 6, 8, true);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(h->IsComplete());
    // Pile tables are indexed by count - 1, so two wares must pick entry [0][1] below.
    h->ResourceOut[0] = 2;
    W.Players->Paint(MakeRect(1, 1, 12, 12));
    const THouseDatRecord& d = Dat(hk_Farm);
    // Only the first three entries are fixed here: frame, stone, then the pile. Whatever the house
    // queues after them is left open.
    ASSERT_GE(List().Count, 3);
    EXPECT_EQ(List().Items[0].SpriteIndex, d.WoodStagePic + 1);
    EXPECT_EQ(List().Items[0].AlphaStep, 1);
    EXPECT_EQ(List().Items[1].SpriteIndex, d.StoneStagePic + 1);
    EXPECT_EQ(List().Items[1].AlphaStep, 1);
    EXPECT_EQ(List().Items[2].SpriteIndex, d.OutputPileSprites[0][1] + 1);
    EXPECT_FALSE(List().Items[2].IsParent);
}

TEST_F(RenderPoolHouses, BuildMaterialsSupplyPilesAndAnimations) {
    const THouseDatRecord& d = Dat(hk_Quarry);
    // Each call has one count at zero, which must queue nothing, so the two calls leave exactly
    // two entries. The first count reads row 0 of MaterialPiles and the second row 1.
    Pool->QueueBuildMaterials(hk_Quarry, P(6, 8), 3, 0);
    Pool->QueueBuildMaterials(hk_Quarry, P(6, 8), 0, 9);
    ASSERT_EQ(Queued(List()), (std::vector<uint16_t>{262, 272}));
    // The table offset takes the place of the sprite's pivot here: no -20 appears in X, and Y adds
    // the full picture height of 40 pixels.
    EXPECT_FLOAT_EQ(List().Items[0].DrawPoint.X, 5 + d.MaterialPiles[0][2].X / 40.0f);
    EXPECT_FLOAT_EQ(List().Items[0].DrawPoint.Y, 7 + (40 + d.MaterialPiles[0][2].Y) / 40.0f - V);
    // Nine pieces use place 5, not 8, so the count is capped before it indexes the table.
    EXPECT_FLOAT_EQ(List().Items[1].DrawPoint.X, 5 + d.MaterialPiles[1][5].X / 40.0f);
    List().Count = 0;

    // Seven outputs: five pictures, one per ware, in the smithies; the five-ware pile elsewhere.
    const uint8_t none[4] = {}, seven[4] = {7, 0, 0, 0};
    // Pictures is both the expected number of entries and the switch for the loop below: 5
    // collects all five table entries, anything else starts at index 4 and takes the last one
    // alone.
    struct TCase {
        THouseKind Kind;
        size_t Pictures;
    } cases[] = {{hk_ArmorSmithy, 5}, {hk_WeaponWorkshop, 5}, {hk_Farm, 1}, {hk_Quarry, 1}};
    for (const TCase& c : cases) {
        Pool->QueueHouseWares(c.Kind, P(6, 8), none, seven);
        const THouseDatRecord& k = Dat(c.Kind);
        std::vector<uint16_t> want;
        for (int i = c.Pictures == 5 ? 0 : 4; i < 5; i++)
            if (k.OutputPileSprites[0][i] >= 0) want.push_back(uint16_t(k.OutputPileSprites[0][i] + 1));
        EXPECT_EQ(Queued(List()), want) << int(c.Kind);
        // Checks the expectation itself: negative table entries are skipped above, so without this
        // a table lacking pictures could match an equally short list.
        EXPECT_EQ(want.size(), c.Pictures) << int(c.Kind);
        List().Count = 0;
    }
    // Inputs: the pile of the count, at most five; a child at the house's corner.
    const uint8_t in[4] = {2, 0, 0, 0};
    Pool->QueueHouseWares(hk_Bakery, P(6, 8), in, none);
    ASSERT_EQ(Queued(List()), (std::vector<uint16_t>{uint16_t(Dat(hk_Bakery).InputPileSprites[0][1] + 1)}));
    // The house's corner is one tile less than its position in both directions, (5, 7) for (6, 8).
    // The pivot then shifts the picture half a tile to the left.
    EXPECT_FLOAT_EQ(List().Items[0].DrawPoint.X, 5 - 0.5f);
    EXPECT_FLOAT_EQ(List().Items[0].DrawPoint.Y, 7 - V);
    List().Count = 0;

    // Work animations of the set bits, in the owner's colour, stepping with the house.
    const TVynAnimation& work = Dat(hk_Quarry).Animations[0];
    ASSERT_GT(work.Count, 0);
    // The 7 is the animation step and the final 1 a bit mask in which bit 0 selects Animations[0],
    // so a single entry is expected.
    Pool->QueueHouseAnimations(hk_Quarry, P(6, 8), 0xFF0000FF, 7, 1);
    ASSERT_EQ(List().Count, 1);
    EXPECT_EQ(List().Items[0].SpriteIndex, Frame(work, 7));
    EXPECT_EQ(List().Items[0].TeamColor, 0xFF0000FFu);
    // MoveX is added to the pivot rather than replacing it, unlike the offsets of the building
    // material piles.
    EXPECT_FLOAT_EQ(List().Items[0].DrawPoint.X, 5 + (-20 + work.MoveX) / 40.0f);
}

TEST_F(RenderPoolHouses, TheMarketShowsAtMostTwoHorsesAndItsLargestPile) {
    Pool->QueueMarketWares(P(6, 8), wk_Horse, 3, 3);
    const TVynHouseDatCollection& h = worldfix::TestHouseDat();
    std::vector<uint16_t> want;
    // The loop stops at 2 although 3 is passed. A horse without an animation, or whose frame comes
    // out as 0, is left out of the expected list.
    for (int b = 1; b <= 2; b++) {
        const TVynAnimation a = h.BeastAnimation(hk_Market, b, 1);
        if (a.Count > 0 && Frame(a, 3) > 0) want.push_back(uint16_t(Frame(a, 3)));
    }
    EXPECT_EQ(Queued(List()), want);
    List().Count = 0;
    Pool->QueueMarketWares(P(6, 8), wk_Stone, 3, 40);
    ASSERT_EQ(Queued(List()), (std::vector<uint16_t>{1806}));
    // Pile offsets of -93 and -88 pixels come on top of the pivot: X is 5 - 113 / 40 = 2.175, and
    // Y is 7 - 88 / 40 - V, about 3.9.
    EXPECT_FLOAT_EQ(List().Items[0].DrawPoint.X, 5 + (-20 - 93) / 40.0f);
    EXPECT_FLOAT_EQ(List().Items[0].DrawPoint.Y, 7 + (-40 - 88 + 40) / 40.0f - V);
}

TEST_F(RenderPoolHouses, AnInnGuestShowsThePicturesOfItsOwnEatingAnimation) {
    const TVynAnimation a = UnitDatOf(uk_Serf).ActionAnimation(ua_Eat, dir_E);
    ASSERT_GT(a.Count, 1);
    // Runs one step beyond the animation, so that step Count must show the first picture again.
    for (uint32_t step = 0; step <= uint32_t(a.Count); step++) {
        SCOPED_TRACE(step);
        Pool->QueueInnGuest(P(6, 8), uk_Serf, 0xFF0000FF, 0.5f, 0.05f, step, dir_E, ua_Eat);
        // The same action queued as an ordinary unit serves as the reference for the guest's
        // picture.
        Pool->QueueUnitSprite(uk_Serf, ua_Eat, dir_E, int32_t(step), 0xFF0000FF, 3.5f, 3.5f, true);
        ASSERT_EQ(List().Count, 2);
        const TRenderSpriteEntry& guest = List().Items[0];
        // Table values are 0-based picture numbers for a guest as for any unit.
        EXPECT_EQ(guest.SpriteIndex, a.Step[step % uint32_t(a.Count)] + 1);
        EXPECT_EQ(guest.SpriteIndex, List().Items[1].SpriteIndex);
        EXPECT_FALSE(guest.IsParent);
        EXPECT_EQ(guest.TeamColor, 0xFF0000FFu);
        // The guest's own offset of 0.5 is added to the house's corner at 5 and the pivot takes
        // 0.5 off again, giving 5. In Y, 7 + 0.05 - V gives about 6.15.
        EXPECT_FLOAT_EQ(guest.DrawPoint.X, 6 + 0.5f - 1 - 0.5f);
        EXPECT_FLOAT_EQ(guest.DrawPoint.Y, 8 + 0.05f - 1 - V);
        List().Count = 0;
    }
}

TEST_F(RenderPoolUnits, AUnitSortsAtTheFootOfItsStillFrameInItsTeamColour) {
    const TVynAnimation a = UnitDatOf(uk_Serf).ActionAnimation(ua_Walk, dir_E);
    ASSERT_GT(a.Count, 1);
    // p is the picture drawn at step 5, q the standing picture of the same direction, which
    // decides only where the unit sorts.
    const int32_t p = Frame(a, 5), q = Frame(a, StillFrameByDirection[dir_E]);
    Sprites.Set(rx_Units, uint16_t(q), 30000 + q, 80000 + q, 40, 60); // a taller still frame
    // The foot of the still frame now lies (-50 + 60) / 40 = 0.25 tile below the position, where
    // the usual 40-pixel picture gives 0. This tells a sorting point taken from q from one taken
    // from p.
    Sprites.SetPivot(rx_Units, uint16_t(q), -20, -50);
    Pool->QueueUnitSprite(uk_Serf, ua_Walk, dir_E, 5, Me().FlagColor, 4.5f, 6.6f, true);
    ASSERT_EQ(List().Count, 1);
    const TRenderSpriteEntry& e = List().Items[0];
    EXPECT_EQ(e.SpriteIndex, p);
    // When both steps share one picture, the taller size would move the draw point too, so these
    // values hold only for different pictures.
    if (p != q) {
        EXPECT_FLOAT_EQ(e.DrawPoint.Y, 6.6f - V);
        EXPECT_FLOAT_EQ(e.BasePoint.Y, 6.6f + 10 / 40.0f);
    }
    EXPECT_FLOAT_EQ(e.DrawPoint.X, 4.5f - 0.5f);
    EXPECT_FLOAT_EQ(e.BasePoint.X, 4.5f);
    List().Render(LocalFog());
    ASSERT_EQ(GL.Prims.size(), 2u);
    EXPECT_EQ(GL.Prims[1].Texture, uint32_t(80000 + p));
    // The mask is tinted with the owner's colour, $AABBGGRR, scaled by the fog (255 here).
    EXPECT_EQ(GL.Prims[1].V[0].R, 0xC0 * 255 / 256);
    EXPECT_EQ(GL.Prims[1].V[0].G, 0x40 * 255 / 256);
    EXPECT_EQ(GL.Prims[1].V[0].B, 0x20 * 255 / 256);
    // In the dark the body is black and its mask is not laid.
    GL.Clear();
    // A fresh fog has nothing revealed, which replaces the fully seen map set up by the fixture.
    Me().FogOfWar = TVynFogOfWar(W.Terrain.MapX, W.Terrain.MapY);
    Pool->QueueUnitSprite(uk_Serf, ua_Walk, dir_E, 5, Me().FlagColor, 4.5f, 6.6f, true);
    List().Render(LocalFog());
    ASSERT_EQ(GL.Prims.size(), 1u);
    EXPECT_EQ(GL.Prims[0].V[0].R, 0);
    // No direction, no picture.
    Pool->QueueUnitSprite(uk_Serf, ua_Walk, dir_NA, 5, 0, 4.5f, 6.6f, true);
    EXPECT_EQ(List().Count, 0);
}

TEST_F(RenderPoolUnits, ASerfOfTheWorldCarriesItsWareAndThinks) {
    auto* serf = static_cast<TVynUnitSerf*>(Me().AddUnit(uk_Serf, P(5, 5), false, false));
    ASSERT_NE(serf, nullptr);
    serf->Carry = wk_Stone;
    serf->Thought = tb_Hungry;
    Pool->Tick = 3;
    W.Players->Paint(MakeRect(1, 1, 12, 12));
    const TVynAnimation carry = worldfix::TestUnitDat().GetSerfCarryAnim(wk_Stone, serf->Direction);
    ASSERT_GT(carry.Count, 0);
    // Body, ware and bubble, in that order. The ware must follow the body as its child so that it
    // is drawn over it.
    ASSERT_EQ(List().Count, 3);
    EXPECT_TRUE(List().Items[0].IsParent);
    // The ware steps with the serf's own AnimStep, while the bubble below follows the pool's Tick:
    // 3 gives 6258 - 3.
    EXPECT_EQ(List().Items[1].SpriteIndex, Frame(carry, serf->AnimStep));
    EXPECT_FALSE(List().Items[1].IsParent);
    const float x = serf->PositionF.X - 0.5f, y = serf->PositionF.Y - 0.4f;
    EXPECT_FLOAT_EQ(List().Items[1].DrawPoint.X, x + (-20 + carry.MoveX) / 40.0f);
    // Pivot and picture height cancel out in Y, so only the table's MoveY remains.
    EXPECT_FLOAT_EQ(List().Items[1].DrawPoint.Y, y - V + carry.MoveY / 40.0f);
    EXPECT_EQ(List().Items[2].SpriteIndex, 6258 - 3);
    EXPECT_FLOAT_EQ(List().Items[2].DrawPoint.Y, y - V - 1.5f);
}

TEST_F(RenderPoolUnits, ThoughtBubblesCountDownOnePictureATick) {
    std::vector<uint16_t> seen;
    for (uint32_t t = 0; t < 8; t++) {
        Pool->Tick = t;
        Pool->QueueThoughtBubble(1, 3, 3);
    }
    Pool->QueueThoughtBubble(0, 3, 3);
    // Seven pictures repeat, 6258 - t % 7, so tick 7 starts over at 6258. Thought 0 adds nothing,
    // which leaves eight entries from nine calls.
    EXPECT_EQ(Queued(List()), (std::vector<uint16_t>{6258, 6257, 6256, 6255, 6254, 6253, 6252, 6258}));
}

TEST_F(RenderPoolUnits, AWarriorsFlagIsBehindItFacingAwayAndWhiteWhenSelected) {
    // The test's copy gives the axeman a flag animation of its own.
    TVynUnitDatCollection dat = worldfix::TestUnitDat();
    auto& d = const_cast<TVynUnitDatClass&>(dat.GetUnitDat(uk_Axeman));
    for (int dir = 0; dir < 8; dir++) {
        // Rows of Animations count from ua_Walk, hence the subtraction.
        TVynAnimation& a = d.Animations[ua_WalkArm - ua_Walk][dir];
        a = {};
        a.Count = 3;
        // Every direction and step gets its own number, so a wrong one shows at once. The largest,
        // 7072, stays within the 9000 unit pictures the fixture fills.
        for (int k = 0; k < 3; k++) a.Step[k] = int16_t(7000 + 10 * dir + k);
    }
    // Must come before the calls below, because the pool looks up its pictures through the game's
    // unit data.
    W.Game.UnitData = &dat;
    for (uint8_t dir : {uint8_t(dir_S), uint8_t(dir_N)}) {
        const TVynAnimation body = d.ActionAnimation(ua_Walk, dir), flag = d.ActionAnimation(ua_WalkArm, dir);
        ASSERT_GT(flag.Count, 0);
        // The flag is at step 2 and the body at step 1, so mixing up the two steps would show. The
        // colour -1 is expected as white on the flag alone.
        Pool->QueueWarriorWithFlag(uk_Axeman, ua_Walk, 0xFF0000FF, -1, 4.5f, 6.6f, 2, 1, dir);
        ASSERT_EQ(List().Count, 2);
        const TRenderSpriteEntry& first = List().Items[0];
        const TRenderSpriteEntry& second = List().Items[1];
        // Facing south the flag is queued first and lies behind the body; facing north it comes
        // second and covers it. Whichever is first becomes the parent.
        const bool away = dir == dir_S;
        const TRenderSpriteEntry& f = away ? first : second;
        const TRenderSpriteEntry& b = away ? second : first;
        EXPECT_TRUE(first.IsParent);
        EXPECT_EQ(f.SpriteIndex, Frame(flag, 2)) << int(dir);
        EXPECT_EQ(b.SpriteIndex, Frame(body, 1)) << int(dir);
        EXPECT_EQ(f.TeamColor, 0xFFFFFFFFu);
        EXPECT_EQ(b.TeamColor, 0xFF0000FFu);
        // Both sort at the warrior's foot.
        EXPECT_FLOAT_EQ(first.BasePoint.X, 4.5f);
        EXPECT_FLOAT_EQ(first.BasePoint.Y, 6.6f);
        // Melee offsets of the direction.
        const float ox = dir == dir_S ? -6 : 10, oy = dir == dir_S ? 25 : 28;
        // For dir_S, X is 4.5 - 26 / 40 - 0.5 = 3.35, and Y is 6.6 - V + 25 / 40 - 2.25, about
        // 4.075.
        EXPECT_FLOAT_EQ(f.DrawPoint.X, 4.5f + (ox - 20) / 40 - 0.5f) << int(dir);
        EXPECT_FLOAT_EQ(f.DrawPoint.Y, 6.6f - V + oy / 40 - 2.25f) << int(dir);
        List().Count = 0;
    }
    // An ordinary flag takes the colour given.
    Pool->QueueWarriorWithFlag(uk_Axeman, ua_Walk, 0xFF0000FF, 0xFF00FF00, 4.5f, 6.6f, 2, 1, dir_N);
    EXPECT_EQ(List().Items[1].TeamColor, 0xFF00FF00u);
    List().Count = 0;
    // Without a flag picture the warrior is drawn alone.
    for (int dir = 0; dir < 8; dir++) d.Animations[ua_WalkArm - ua_Walk][dir] = {};
    Pool->QueueWarriorWithFlag(uk_Axeman, ua_Walk, 0xFF0000FF, -1, 4.5f, 6.6f, 2, 1, dir_S);
    ASSERT_EQ(List().Count, 1);
    EXPECT_EQ(List().Items[0].TeamColor, 0xFF0000FFu);
}

TEST_F(RenderPoolUnits, APreviewIsDrawnAtOnceInRedWithItsOverlay) {
    // A serf has the action 128 (its arms): drawn over the body.
    Pool->RenderUnitPreview(uk_Serf, ua_Walk, dir_S, 6, 4.5f, 6.6f, Me().FlagColor, true);
    // A preview bypasses the list, so its primitives are recorded without a call to Render.
    EXPECT_EQ(List().Count, 0);
    const TVynUnitDatClass& d = UnitDatOf(uk_Serf);
    // Body and overlay, each with its mask pass.
    ASSERT_EQ(GL.Prims.size(), 4u);
    // Even primitives are the colour pictures and odd ones their masks. Body and overlay share
    // step 6.
    EXPECT_EQ(GL.Prims[0].Texture, uint32_t(30000 + Frame(d.ActionAnimation(ua_Walk, dir_S), 6)));
    EXPECT_EQ(GL.Prims[2].Texture, uint32_t(30000 + Frame(d.ActionAnimation(ua_WalkArm, dir_S), 6)));
    // The highlight leaves red at 255 and removes green. Without it, as for the militiaman below,
    // green stays at 255.
    EXPECT_EQ(GL.Prims[0].V[0].G, 0);
    EXPECT_EQ(GL.Prims[0].V[0].R, 255);
    // A militiaman has none: the body alone, not highlighted.
    GL.Clear();
    Pool->RenderUnitPreview(uk_Militia, ua_Walk, dir_S, 6, 4.5f, 6.6f, Me().FlagColor, false);
    ASSERT_EQ(GL.Prims.size(), 2u);
    EXPECT_EQ(GL.Prims[0].V[0].G, 255);
}
