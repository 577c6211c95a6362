// Box parts: piece placement by look, the minimum sizes, look changes and
// colour grids.
#include "menu_rig.h"

#include "gfx2d/sprite.h"
#include "gfx2d/widget.h"
#include "menu/box_parts.h"

namespace {

using BoxParts = mnrig::MenuTest;

// Screen rectangle {x0, y0, x1, y1} of piece i: the list origin plus its corners.
std::array<f32, 4> piece(const MnBoxPart& b, int i) {
    // Corner 0 is the top left and corner 3 the bottom right.
    const auto* s = static_cast<const Sprite*>(sprListGetAt(mnBoxSprites(&b), i));
    f32 o[4];
    sprListGetOrigin(mnBoxSprites(&b), o);
    return {o[0] + s->corners[0][0], o[1] + s->corners[0][1], o[0] + s->corners[3][0], o[1] + s->corners[3][1]};
}

TEST_F(BoxParts, NineSliceLookPlacesCornersEdgesAndCentre) {
    // Zeroed on purpose: mnBoxCreate refuses a part that already holds a box, and leftover stack
    // bytes could pass for one.
    MnBoxPart b{};
    ASSERT_EQ(mnBoxCreate(&b, 7, 9), 1);   // an unknown sprite kind becomes textured
    EXPECT_EQ(b.spriteKind, u32(SPR_TEXTURED));
    EXPECT_EQ(b.pieces, 9);
    EXPECT_EQ(sprListGetCount(mnBoxSprites(&b)), 9);
    const f32 r[4] = {10, 20, 100, 40};
    ASSERT_EQ(mnBoxSetRect(&b, r), 1);
    // The rectangle is x, y, width, height, so its far edges are 10 + 100 = 110 and 20 + 40 = 60.
    // Corners are 12 pixels square, which puts piece 1 at 98 to 110. Pieces 0, 1 and 3 are
    // corners, 4 is the top edge, 7 the right edge and 8 the centre, which gets what is left: 22
    // to 98 by 32 to 48.
    struct { int piece; std::array<f32, 4> at; } cases[] = {
        {0, {10, 20, 22, 32}}, {1, {98, 20, 110, 32}}, {3, {98, 48, 110, 60}},
        {4, {22, 20, 98, 32}}, {7, {98, 32, 110, 48}}, {8, {22, 32, 98, 48}},
    };
    for (auto c : cases) EXPECT_EQ(piece(b, c.piece), c.at) << c.piece;
    // The top-right corner is the corner picture mirrored left to right.
    const auto* tr = static_cast<const Sprite*>(sprListGetAt(mnBoxSprites(&b), 1));
    // The mask keeps the horizontal part of the packed coordinate. It runs down from 14 to 2
    // across the piece, which is what mirrors it; the span of 12 matches the 12-pixel corner.
    EXPECT_EQ(tr->uv[0] & 0x3ff0, u64(14) << 4);
    EXPECT_EQ(tr->uv[1] & 0x3ff0, u64(2) << 4);
    EXPECT_EQ(mnBoxCreate(&b, 1, 10), 0);   // in use: the old box stays
    EXPECT_EQ(b.kind, 9u);
    mnBoxDelete(&b);
    EXPECT_EQ(b.kind, 0u);
    // The part is free again here, so these refusals come from the look numbers alone. Look 0
    // could not work in any case, as kind 0 marks an empty part.
    EXPECT_EQ(mnBoxCreate(&b, 1, 32), 0);
    EXPECT_EQ(mnBoxCreate(&b, 1, 0), 0);
}

TEST_F(BoxParts, SizesAreRaisedToTheLooksMinimum) {
    // Width and height are raised separately: look 19 lifts a height of 5 to 9 and leaves the
    // width at 100, while look 1 lifts only the width, from 1 to 2. Look 9 is asked for more than
    // its minimum and keeps the size it was given.
    struct { int look; f32 w, h, gotW, gotH; int pieces; } cases[] = {
        {24, 30, 30, 40, 40, 9}, {19, 100, 5, 100, 9, 3}, {1, 1, 100, 2, 100, 3}, {15, 0, 0, 2, 2, 1}, {9, 200, 90, 200, 90, 9},
    };
    for (auto c : cases) {
        MnBoxPart b{};
        ASSERT_EQ(mnBoxCreate(&b, 1, c.look), 1);
        const f32 r[4] = {0, 0, c.w, c.h};
        mnBoxSetRect(&b, r);
        f32 out[4];
        ASSERT_NE(mnBoxGetRect(&b, out), nullptr);
        EXPECT_EQ(out[2], c.gotW) << c.look;
        EXPECT_EQ(out[3], c.gotH) << c.look;
        EXPECT_EQ(b.pieces, c.pieces) << c.look;
        mnBoxDelete(&b);
    }
    MnBoxPart empty{};
    f32 out[4];
    // A zeroed part counts as empty: reading its rectangle gives null and setting one gives 0.
    EXPECT_EQ(mnBoxGetRect(&empty, out), nullptr);
    EXPECT_EQ(mnBoxSetRect(&empty, out), 0);
}

TEST_F(BoxParts, ANewLookKeepsTheRectLayerAndDepthAndShowsTheBox) {
    MnBoxPart b{};
    mnBoxCreate(&b, 1, 9);
    const f32 r[4] = {-50, 10, 80, 30};
    mnBoxSetRect(&b, r);
    mnBoxSetLayer(&b, 1);
    mnBoxSetZ(&b, 250.0f);
    mnBoxSetVisible(&b, 0);
    ASSERT_EQ(mnBoxSetLook(&b, 10), 1);
    EXPECT_EQ(b.kind, 10u);
    // Visibility is the one setting that does not survive: the box was hidden before the change
    // and is shown after it. A caller that wants it to stay hidden must hide it again.
    EXPECT_EQ(sprListIsVisible(mnBoxSprites(&b)), 1);
    EXPECT_EQ(sprListGetLayer(mnBoxSprites(&b)), 1);
    EXPECT_EQ(sprListGetDepth(mnBoxSprites(&b)), 250.0f);
    // The far edges are -50 + 80 = 30 and 10 + 30 = 40, and look 10 has 12-pixel corners too, so
    // the piece starts at 18, 28.
    EXPECT_EQ(piece(b, 3), (std::array<f32, 4>{18, 28, 30, 40}));
    mnBoxDelete(&b);
}

TEST_F(BoxParts, ColourGridsGoToThePieceCorners) {
    u8 grid[16][4];
    // The grid is four by four, row by row, and red holds the entry's own index, so a corner's red
    // value tells which entry it received.
    for (int i = 0; i < 16; ++i) grid[i][0] = u8(i), grid[i][1] = grid[i][2] = 0, grid[i][3] = 255;
    MnBoxPart b{};
    mnBoxCreate(&b, SPR_TEXTURED_GOURAUD, 2);
    ASSERT_EQ(mnBoxSetColors(&b, grid), 1);
    const auto* centre = static_cast<const Sprite*>(sprListGetAt(mnBoxSprites(&b), 8));
    // The centre takes the inner four entries: row 1, column 1 is 4 * 1 + 1 = 5, then 6 beside it,
    // and 9 and 10 one row down.
    EXPECT_EQ(centre->colours[0][0], 5);
    EXPECT_EQ(centre->colours[1][0], 6);
    EXPECT_EQ(centre->colours[2][0], 9);
    EXPECT_EQ(centre->colours[3][0], 10);
    mnBoxDelete(&b);
    // Row of three: corners c, c + 1, c + 4, c + 5; a single piece ignores grids.
    mnBoxCreate(&b, SPR_TEXTURED_GOURAUD, 19);
    mnBoxSetColors(&b, grid);
    const auto* mid = static_cast<const Sprite*>(sprListGetAt(mnBoxSprites(&b), 2));
    // The middle piece has c = 1, giving 1, 2, 5 and 6, so a row of three reads only the first two
    // rows of the grid.
    EXPECT_EQ(mid->colours[0][0], 1);
    EXPECT_EQ(mid->colours[3][0], 6);
    mnBoxDelete(&b);
    mnBoxCreate(&b, SPR_TEXTURED_GOURAUD, 15);
    // Read before the call, because the test compares with whatever colour creation left there.
    const u8 before = static_cast<const Sprite*>(sprListGetAt(mnBoxSprites(&b), 0))->colours[0][0];
    mnBoxSetColors(&b, grid);
    EXPECT_EQ(static_cast<const Sprite*>(sprListGetAt(mnBoxSprites(&b), 0))->colours[0][0], before);
    mnBoxDelete(&b);
}

}  // namespace

namespace {

TEST_F(BoxParts, WidgetBoxesHangUnderTheirNode) {
    wgtSysInit();
    Widget* root = wgtNewRoot();
    ASSERT_NE(root, nullptr);
    MnBoxPart b{};
    EXPECT_EQ(mnBoxCreateOnNode(&b, 1, 9, nullptr), 0);
    ASSERT_EQ(mnBoxCreateOnNode(&b, 1, 9, root), 1);
    // The kind of a widget box carries a flag besides the look, so it cannot be compared with a
    // bare look number.
    EXPECT_EQ(b.kind, kMnBoxOnNode | 9u);
    ASSERT_NE(mnBoxSprites(&b), nullptr);
    EXPECT_EQ(sprListGetCount(mnBoxSprites(&b)), 9);
    const f32 r[4] = {10, 20, 100, 40};
    mnBoxSetRect(&b, r);
    f32 got[4];
    ASSERT_NE(wgtGetRect(static_cast<Widget*>(b.list), got), nullptr);
    EXPECT_EQ(got[0], 10.0f);
    EXPECT_EQ(got[2], 100.0f);
    const auto* centre = static_cast<const Sprite*>(sprListGetAt(mnBoxSprites(&b), 8));
    // This is the 12-pixel corner width alone, not 10 + 12 = 22; the box position is held by the
    // widget, as the rectangle read above shows.
    EXPECT_EQ(centre->corners[0][0], 12.0f);   // pieces stay relative to the box origin
    EXPECT_EQ(mnBoxSetZ(&b, 5.0f), 0);          // a widget box takes its depth from its node
    ASSERT_EQ(mnBoxSetLook(&b, 10), 1);
    // Changing the look must leave the box under the same node, both in the part's own record and
    // in the widget tree.
    EXPECT_EQ(b.parent, root);
    EXPECT_EQ(static_cast<Widget*>(b.list)->parent, root);
    mnBoxDelete(&b);
    // Deleting the box unhooks its widget, so the root has no child left when it is freed.
    EXPECT_EQ(root->first, nullptr);
    wgtFreeRoot(root);
}

}  // namespace
