// Arrow box and status icon over a registered icon layout: parts by kind, the
// arrows kept in step on the frame counter, sides, and the icon's looks.
#include "menu_rig.h"


#include "font_writer.h"
#include "gfx2d/font.h"
#include "gfx2d/layout.h"
#include "gfx2d/text_object.h"
#include "gfx2d/text_rig.h"
#include "gfx2d/widget.h"
#include "layout_writer.h"
#include "menu/arrow_box.h"
#include "menu/status_icon.h"
#include "runtime/heap.h"

#include <cstring>
#include <string>

namespace {

// Registers a small icon layout built from text, then checks arrow boxes and status icons whose
// pictures are instances of that layout. SetUp must attach the fonts and register the layout
// before mnStatIconLoad, and TearDown undoes this in reverse, icons before layout. The tests
// create a box from a kind and three floats, drive it by visibility, side and animation calls, and
// read the frame and animation index straight from the layout instances. Timing comes from the
// shared sysBlock().frameCounter, which a test sets by hand, so no frames have to be run.
struct ArrowBox : mnrig::MenuTest {
    void SetUp() override {
        MenuTest::SetUp();
        lytResetLists();
        mnStatIconForget();
        fontSysInit(0);
        fontInitTable(kFontDefCount, fontDefinitionTable());
        for (int font : {23, 25}) ASSERT_TRUE(textrig::attachFont(font, textrig::boxFont(textrig::asciiCodes(), 10, 16)));
        // Four looks of 46 one-tick frames each.
        std::string anim;
        for (int i = 0; i < 46; ++i) anim += " 0:1";
        std::string text = "layout\nscene 0 0 10\n";
        for (int a = 0; a < 4; ++a) text += "anim 0" + anim + "\n";
        text += "end\n";
        std::string err;
        const auto files = lytw::layoutsFromText(text, &err);
        ASSERT_EQ(files.size(), 1u) << err;
        // The vector of layout bytes dies when SetUp returns, so the registered layout gets a heap
        // copy that outlives it.
        void* block = memAllocAny(u32(files[0].size()));
        std::memcpy(block, files[0].data(), files[0].size());
        ASSERT_NE(lytRegister(kMnStatIconLayout, block, u32(files[0].size()), memGetCurrentHeap()), nullptr);
        mnStatIconLoad();
    }
    void TearDown() override {
        mnStatIconUnload();
        lytUnload(kMnStatIconLayout);
        MenuTest::TearDown();
    }
    static LayoutInst* inst(Widget* w) { return w ? static_cast<WgtLayout*>(w)->inst : nullptr; }
};

TEST_F(ArrowBox, PartsByKind) {
    // Kind 8 has both arrows and no text, kind 13 both texts and no arrow. Without arrows the
    // first text starts at 9 instead of 14. Kind 40 still yields a box, but one with no parts.
    struct { int kind; bool left, right; int texts; f32 textX; } cases[] = {
        {0, true, true, 2, 14}, {13, false, false, 2, 9}, {4, true, false, 1, 14}, {17, false, true, 1, 14},
        {8, true, true, 0, 0},  {19, false, false, 0, 0}, {40, false, false, 0, 0},
    };
    const f32 r[3] = {10, 20, 100};
    for (auto c : cases) {
        MnArrowBox* b = mnArrowBoxCreate(c.kind, r);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->icons[0] != nullptr, c.left) << c.kind;
        EXPECT_EQ(b->icons[1] != nullptr, c.right) << c.kind;
        EXPECT_EQ((b->texts[0] != nullptr) + (b->texts[1] != nullptr), c.texts) << c.kind;
        if (b->texts[0]) {
            EXPECT_EQ(b->texts[0]->rect[0], c.textX) << c.kind;
        }
        if (b->icons[1]) {
            // The box is 100 wide, and 100 - 14 = 86. The box's own x of 10 is not added, so part
            // rectangles are relative to the box.
            EXPECT_EQ(b->icons[1]->rect[0], 86.0f);
        }
        if (b->icons[0]) {
            EXPECT_EQ(b->icons[0]->rect[1], c.kind >= 10 ? 1.0f : 0.0f);
        }
        // The input gives only x, y and width; the height is 16 for each kind here, even those
        // without texts.
        EXPECT_EQ(b->h, 16.0f);
        mnArrowBoxDelete(b);
    }
    EXPECT_EQ(mnArrowBoxCreate(0, nullptr), nullptr);
}

// A lone glyph sits on its icon's side: left-aligned beside a left icon,
// right-aligned beside a right one.
TEST_F(ArrowBox, ALoneGlyphSitsBesideItsIcon) {
    // Align 0 is left and 2 is right. Kinds 4 and 6 use font 25, kinds 14 and 17 font 23, which is
    // why SetUp attaches both.
    struct { int kind; u32 align; s32 font; } cases[] = {{4, 0, 25}, {6, 2, 25}, {14, 0, 23}, {17, 2, 23}};
    const f32 r[3] = {10, 20, 100};
    for (auto c : cases) {
        MnArrowBox* b = mnArrowBoxCreate(c.kind, r);
        ASSERT_NE(b, nullptr);
        const auto* t = static_cast<const WgtText*>(b->texts[0]);
        ASSERT_NE(t, nullptr);
        // A lone glyph takes texts[0] even when its arrow is on the right, so the text index does
        // not tell the side.
        EXPECT_EQ(b->texts[1], nullptr);
        EXPECT_EQ(t->hAlign, c.align) << c.kind;
        ASSERT_NE(t->text, nullptr);
        EXPECT_EQ(t->text->fontId, c.font) << c.kind;
        mnArrowBoxDelete(b);
    }
}

TEST_F(ArrowBox, ArrowsJoinTheSharedFrame) {
    const f32 r[3] = {0, 0, 80};
    MnArrowBox* b = mnArrowBoxCreate(0, r);
    EXPECT_EQ(lytGetFrameIndex(inst(b->icons[0])), 0);   // stopped icons stay where they are
    mnArrowBoxSetAnim(b, 0);
    sysBlock().frameCounter = 100;
    mnArrowBoxSetVisible(b, 1);
    // The animation has 46 one-tick frames, so the frame is the counter modulo 46: 100 - 2 * 46 =
    // 8. Both arrows take it from the same counter and so cannot drift apart.
    EXPECT_EQ(lytGetFrameIndex(inst(b->icons[0])), 8);
    EXPECT_EQ(lytGetFrameIndex(inst(b->icons[1])), 8);
    sysBlock().frameCounter = 47;
    mnArrowBoxSetSide(b, 2, 1);   // no such side
    // The counter now stands at 47, so an icon that had been restarted would show frame 1; staying
    // at 8 proves the call touched nothing.
    EXPECT_EQ(lytGetFrameIndex(inst(b->icons[0])), 8);
    mnArrowBoxSetSide(b, 1, 1);
    // 47 modulo 46 is 1: a side that is switched on joins at the shared frame, not at frame 0.
    EXPECT_EQ(lytGetFrameIndex(inst(b->icons[1])), 1);
    mnArrowBoxSetAnim(b, 1);   // the last frame, stopped
    EXPECT_EQ(lytGetFrameIndex(inst(b->icons[0])), 45);
    EXPECT_EQ(lytGetPlayState(inst(b->icons[0])), 0);
    // The icons' looks by state: left state 0 plays animation 3, right state 1 animation 2.
    EXPECT_EQ(inst(b->icons[0])->animIndex, 3u);
    EXPECT_EQ(inst(b->icons[1])->animIndex, 2u);
    mnArrowBoxDelete(b);
}

TEST_F(ArrowBox, StatusIconsGoWithTheLayout) {
    LayoutInst* a = mnStatIconCreate(2);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->animIndex, 1u);
    EXPECT_TRUE(lytIsVisible(a));
    EXPECT_EQ(mnStatIconCreateAt(0, a, 5), nullptr);   // no such anchor
    mnStatIconUnload();                                 // frees the icons still in use
    // Creation answers null once the icons are unloaded, and the pointer a must not be used any
    // more. TearDown calls mnStatIconUnload again after this, so a second unload has to be
    // accepted.
    EXPECT_EQ(mnStatIconCreate(0), nullptr);
}

}  // namespace
