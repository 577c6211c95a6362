// The pull-down list and the value selector: wrap rules, disabled rows, the
// pad codes, cancel and the 256-byte text limit.
#include "menu_rig.h"

#include "gfx2d/font.h"
#include "gfx2d/sprite.h"
#include "gfx2d/tex_create.h"
#include "gfx2d/text_rig.h"
#include "gfx3d/texture_manager.h"
#include "menu/pull_down.h"

#include <string>
#include <vector>

namespace {

struct PullDown : mnrig::MenuTest {
    void SetUp() override {
        MenuTest::SetUp();
        startPadEvents();
        fontSysInit(0);
        fontInitTable(kFontDefCount, fontDefinitionTable());
        ASSERT_TRUE(textrig::attachFont(23, textrig::boxFont(textrig::asciiCodes(), 10, 16)));
        mnFontSetApply(0, 1);
    }
    static constexpr f32 kRect[4] = {-60, 0, 120, 20};
    static const MnListItemDesc* rows() {
        static const MnListItemDesc d[3] = {{1, 0, -1, "One"}, {1, 0, -1, "Two"}, {1, 0, -1, "Three"}};
        return d;
    }
    template <class W, class Step> static void press(W* w, int code, Step step) {
        w->code = code;
        step(w);
    }
};

TEST_F(PullDown, StepOverDisabledRowsEndsAfterOnePass) {
    struct { u8 dis[3]; int count, from, dir; bool wrap; int to; } cases[] = {
        {{0, 0, 0}, 3, 2, 1, true, 0},     // three rows wrap
        {{0, 0, 0}, 2, 1, 1, false, -1},   // two rows stop at the end
        {{0, 0, 0}, 2, 0, -1, false, -1},
        {{0, 1, 0}, 3, 0, 1, true, 2},     // over a disabled row
        {{0, 1, 1}, 3, 0, 1, true, -1},    // every other row disabled: stays
        {{0, 0, 1}, 2, 0, 1, false, 1},
    };
    for (auto c : cases) EXPECT_EQ(mnListStepOver(c.dis, c.count, c.from, c.dir, c.wrap), c.to) << c.from << c.dir;
}

TEST_F(PullDown, CancelRestoresDecideTakes) {
    EXPECT_EQ(mnPullDownCreate(nullptr, kRect, 3, 0), nullptr);
    EXPECT_EQ(mnPullDownCreate(rows(), kRect, 0, 0), nullptr);
    MnPullDown* w = mnPullDownCreate(rows(), kRect, 3, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(mnPullDownStep(w), 1);   // idle
    mnPullDownOpen(w);
    int n = 0;
    while (w->state != 2 && n++ < 20) mnPullDownStep(w);
    EXPECT_EQ(n, 11);   // the fade of 25 a frame
    press(w, 2, mnPullDownStep);
    press(w, 2, mnPullDownStep);
    EXPECT_EQ(w->highlighted, 0);   // wrapped
    press(w, 4, mnPullDownStep);
    EXPECT_EQ(mnPullDownStep(w), 1);
    EXPECT_EQ(mnPullDownGetIndex(w), 1);   // cancel keeps the old choice
    EXPECT_EQ(w->highlighted, 1);
    mnPullDownOpen(w);
    while (w->state != 2) mnPullDownStep(w);
    press(w, 1, mnPullDownStep);
    press(w, 3, mnPullDownStep);
    mnPullDownStep(w);
    EXPECT_EQ(mnPullDownGetIndex(w), 0);
    mnPullDownSetDisabled(w, 1);
    EXPECT_EQ(mnPullDownOpen(w), 0);
    mnPullDownDelete(w);
    EXPECT_EQ(mnPullDownStep(nullptr), -1);
}

TEST_F(PullDown, SelectorWrapsAndKeepsTheValueOnCancel) {
    MnSelector* s = mnSelectorCreate(rows(), kRect, 3, 0, 1);
    ASSERT_NE(s, nullptr);
    mnSelectorSetItemDisabled(s, 2, 1);
    mnSelectorOpen(s);
    mnSelectorStep(s);
    press(s, 1, mnSelectorStep);   // previous from the first: over the disabled last to the middle
    EXPECT_EQ(mnSelectorGetIndex(s), 1);
    press(s, 2, mnSelectorStep);   // next: over the disabled one, wrapping to the first
    EXPECT_EQ(mnSelectorGetIndex(s), 0);
    press(s, 2, mnSelectorStep);
    press(s, 4, mnSelectorStep);
    EXPECT_EQ(mnSelectorStep(s), 1);
    EXPECT_EQ(mnSelectorGetIndex(s), 1);   // cancel keeps what LEFT and RIGHT reached
    EXPECT_EQ(mnSelectorSetItemText(s, 0, nullptr), -1);
    EXPECT_EQ(mnSelectorSetItemText(s, 0, std::string(256, 'a').c_str()), -1);
    EXPECT_EQ(mnSelectorSetItemText(s, 0, std::string(255, 'a').c_str()), 0);
    f32 r[4];
    EXPECT_EQ(mnSelectorGetRect(s, nullptr), -1);
    EXPECT_EQ(mnSelectorGetRect(s, r), 0);
    mnSelectorDelete(s);
}

// A row with icon -1 (or an icon texture that is missing) shows no icon in
// the closed box, where it used to keep the previous row's.
TEST_F(PullDown, ARowWithoutAnIconShowsNone) {
    txmInit();
    const std::vector<u32> px(16 * 16, 0xff0000ffu);
    const TxhRect r{0, 0, 16, 16};
    TexHandle* icon = txhCreateFromPixels(21700, 4, &r, px.data(), nullptr);
    ASSERT_NE(icon, nullptr);
    static const MnListItemDesc d[3] = {{1, 0, 21700, "One"}, {1, 0, -1, "Two"}, {1, 0, 21701, "Three"}};
    MnPullDown* w = mnPullDownCreate(d, kRect, 3, 0);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->closedIcon, nullptr);
    struct { int row; TexHandle* shown; } rows[] = {{1, nullptr}, {0, icon}, {2, nullptr}, {0, icon}};
    for (auto c : rows) {
        mnPullDownSetIndex(w, c.row);
        EXPECT_EQ(sprGetTexture(w->closedIcon), c.shown) << c.row;
    }
    mnPullDownDelete(w);
    MnSelector* s = mnSelectorCreate(d, kRect, 3, 0, 1);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->icon, nullptr);
    mnSelectorOpen(s);
    mnSelectorStep(s);
    press(s, 2, mnSelectorStep);
    EXPECT_EQ(mnSelectorGetIndex(s), 1);
    EXPECT_EQ(sprGetTexture(s->icon), nullptr);
    press(s, 1, mnSelectorStep);
    EXPECT_EQ(sprGetTexture(s->icon), icon);
    mnSelectorDelete(s);
    txhRelease(icon);
    txmShutdown();
}

}  // namespace
