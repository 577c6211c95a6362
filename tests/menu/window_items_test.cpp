// Window items: the flow layout's rows, gaps and alignment, line heights,
// entries of each kind, colour locking and vertical clipping.
#include "menu_rig.h"

#include "font_writer.h"
#include "gfx2d/font.h"
#include "gfx2d/sprite.h"
#include "gfx2d/text_layout.h"
#include "gfx2d/text_rig.h"
#include "gfx2d/widget.h"
#include "menu/window_items.h"

namespace {

// Fills slots of items with text or sprites, runs the layout over them and reads back the places,
// sizes and widget state it leaves. The layout calls start from a zeroed cursor and size, so the
// expected numbers are offsets from 0. A zeroed slot counts as empty, and the init calls refuse
// one that is in use. TearDown frees the items before root, because their objects are widgets made
// in that tree.
struct WinItems : mnrig::MenuTest {
    Widget* root = nullptr;
    Widget* sprites = nullptr;
    MnMsgItem items[6]{};
    void SetUp() override {
        MenuTest::SetUp();
        fontSysInit(0);
        fontInitTable(kFontDefCount, fontDefinitionTable());
        // Every ASCII character gets a box of the same size, so strings of equal length measure
        // the same. RowsGapsAndHeights relies on this when it expects "ab" and "cd" together to be
        // 2 * w wide.
        ASSERT_TRUE(textrig::attachFont(23, textrig::boxFont(textrig::asciiCodes(), 10, 16)));
        mnFontSetApply(0, 1);
        root = wgtNewRoot();
        sprites = wgtNewSprites(root);
    }
    void TearDown() override {
        for (auto& i : items) mnMsgItemFree(&i, sprites);
        wgtFreeRoot(root);
        MenuTest::TearDown();
    }
};

TEST_F(WinItems, RowsGapsAndHeights) {
    ASSERT_EQ(mnMsgItemInitText(&items[0], 0, 0, root, 38, "ab"), 1);
    ASSERT_EQ(mnMsgItemInitText(&items[1], 0, 0x10, root, 38, "cd"), 1);   // ends the row
    ASSERT_EQ(mnMsgItemInitText(&items[2], 0, 0x10, root, 38, "one\ntwo\nsix"), 1);
    // The refusal must also leave the slot's text alone: items[2] is still measured as three lines
    // below.
    EXPECT_EQ(mnMsgItemInitText(&items[2], 0, 0, root, 38, "x"), 0);   // in use
    f32 cursor[2] = {0, 0}, size[2] = {0, 0};
    mnMsgItemsLayout(items, 3, cursor, size, 38, 300);
    const f32 w = fontMeasureWidth("ab", 38);
    ASSERT_GT(w, 0.0f);
    EXPECT_EQ(items[1].x, w);   // side by side
    EXPECT_FLOAT_EQ(items[0].h, 12.8f);
    EXPECT_FLOAT_EQ(items[2].y, 12.8f + 6.0f);   // the next row 6 pixels below
    // Three lines of 12.8 with two gaps of 6 between them: 38.4 + 12 = 50.4.
    EXPECT_FLOAT_EQ(items[2].h, 50.4f);          // three lines of font 38
    EXPECT_FLOAT_EQ(size[1], 18.8f + 50.4f);
    EXPECT_EQ(size[0], std::max(2 * w, fontMeasureWidth("one\ntwo\nsix", 38)));
    // The same layout again gives the same places.
    f32 c2[2] = {0, 0}, s2[2] = {0, 0};
    mnMsgItemsLayout(items, 3, c2, s2, 38, 300);
    EXPECT_EQ(s2[1], size[1]);
    EXPECT_EQ(items[1].x, w);
}

TEST_F(WinItems, CentredTextTakesTheWholeWidthAndOneLineNeverWraps) {
    mnMsgItemInitText(&items[0], 1, 0x10, root, 38, "a");
    // 0x10 in the first flag word keeps the text on one line; in the second it ends the row.
    mnMsgItemInitText(&items[1], 0x10, 0x10, root, 16, "a long text that would wrap in a narrow box");
    f32 cursor[2] = {0, 0}, size[2] = {0, 0};
    mnMsgItemsLayout(items, 2, cursor, size, 38, 120);
    EXPECT_EQ(size[0], 120.0f);
    EXPECT_EQ(items[0].x, (120 - items[0].w) / 2);
    EXPECT_FLOAT_EQ(items[1].h, 12.8f);   // the layout's font, one line
}

TEST_F(WinItems, SpritesLeaveRoomAroundThemAndEntriesByKind) {
    const MnMsgItemRef pic{1, nullptr, 1, 0}, text{3, "xy", 0, 1}, none{3, nullptr, 0, 0}, bad{7, "z", 0, 0};
    ASSERT_EQ(mnMsgItemInitFromEntry(&items[0], &pic, root, sprites, 38), 1);
    ASSERT_EQ(mnMsgItemInitFromEntry(&items[1], &text, root, sprites, 38), 1);
    EXPECT_EQ(mnMsgItemInitFromEntry(&items[2], &none, root, sprites, 38), 0);
    EXPECT_EQ(mnMsgItemInitFromEntry(&items[2], &bad, root, sprites, 38), 0);
    EXPECT_EQ(mnMsgItemInitFromEntry(&items[2], nullptr, root, sprites, 38), 0);
    EXPECT_EQ(items[0].kind, MN_ITEM_SPRITE);
    EXPECT_EQ(items[1].hFlags, 3);
    EXPECT_EQ(items[1].vFlags, 0x11);
    f32 cursor[2] = {0, 0}, size[2] = {0, 0};
    // The count of 3 takes in items[2], whose entries were all refused, so an unused slot must not
    // disturb the layout.
    mnMsgItemsLayout(items, 3, cursor, size, 38, 300);
    EXPECT_EQ(items[0].x, 3.0f);
    EXPECT_EQ(items[0].w, 28.0f);
    EXPECT_EQ(items[1].x, 3.0f + 28.0f + 13.0f);
    // Vertical middle: the shorter text sits half-way down the 22-pixel picture row.
    EXPECT_FLOAT_EQ(items[1].y, 0.5f * (22.0f - 12.8f));
    EXPECT_EQ(static_cast<Sprite*>(items[0].object)->pos[0], 3.0f);
}

TEST_F(WinItems, ColourLockAndClipBand) {
    mnMsgItemInitText(&items[0], 0, 3, root, 38, "a");
    mnMsgItemInitText(&items[1], 0, 3, root, 38, "b");
    const f32 off0[2] = {0, 70}, off1[2] = {0, 50};
    mnMsgItemSetOffset(&items[0], off0);
    mnMsgItemSetOffset(&items[1], off1);
    // Each item is laid out alone from a fresh cursor, so only the offsets, 70 and 50, set the two
    // apart when the clip hides the first and keeps the second.
    for (int i = 0; i < 2; ++i) {
        f32 cursor[2] = {0, 0}, size[2] = {0, 0};
        mnMsgItemsLayoutRange(items, i, i, cursor, size, 38, 200);
    }
    mnMsgItemClipY(&items[0], 40, 60);
    mnMsgItemClipY(&items[1], 40, 60);
    EXPECT_FALSE(wgtIsVisible(static_cast<Widget*>(items[0].object)));
    EXPECT_TRUE(wgtIsVisible(static_cast<Widget*>(items[1].object)));
    const u8 red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
    EXPECT_EQ(mnMsgItemSetColor(&items[0], red), 1);
    mnMsgItemLockColor(&items[0], 1);
    // Blue has 0 in its first byte, so the 255 read below shows that the locked text is still red.
    EXPECT_EQ(mnMsgItemSetColor(&items[0], blue), 0);
    EXPECT_EQ(static_cast<WgtText*>(items[0].object)->colour[0], 255);
    EXPECT_EQ(mnMsgItemSetColor(&items[5], red), 0);   // empty slot
    f32 r[4];
    EXPECT_EQ(mnMsgItemGetRect(&items[5], r), nullptr);
}

}  // namespace
