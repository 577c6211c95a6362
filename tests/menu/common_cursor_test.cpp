// Common cursor: the kind-3 pulse at its extremes, decided and held looks,
// kind mapping, alpha override, kind-5 pop-in and unchanged rectangles.
#include "menu_rig.h"

#include "gfx2d/sprite.h"
#include "menu/common_cursor.h"

#include <array>

namespace {

struct Cursor : mnrig::MenuTest {
    void SetUp() override {
        MenuTest::SetUp();
        mnTaskListsCreate();
    }
    static std::array<f32, 4> boxRect(const MnBoxPart& b) {
        f32 r[4];
        mnBoxGetRect(&b, r);
        return {r[0], r[1], r[2], r[3]};
    }
    static int cornerAlpha(const MnBoxPart& b) {
        return static_cast<const Sprite*>(sprListGetAt(mnBoxSprites(&b), 0))->colours[0][3];
    }
};

TEST_F(Cursor, KindThreePulsesBetweenItsExtremes) {
    MnCmncsrWork* c = mnCmncsrSetSub(3);
    ASSERT_NE(c, nullptr);
    const f32 r[4] = {0, 0, 100, 20};
    EXPECT_EQ(mnCmncsrSetRect(c, r), 1);
    EXPECT_EQ(mnCmncsrSetRect(c, r), 0);   // unchanged: no restart
    mnCmncsrSetState(c, 1);                // held at frame 0
    mnTaskRunHookList();
    EXPECT_EQ(boxRect(c->a), (std::array<f32, 4>{-6.5f, -5, 113, 30}));
    EXPECT_EQ(cornerAlpha(c->a), 229);
    mnCmncsrSetState(c, 0);
    mnCmncsrSetFrame(c, 24);
    mnTaskRunHookList();
    EXPECT_EQ(c->frame, 25);
    EXPECT_EQ(boxRect(c->a), (std::array<f32, 4>{-9.5f, -7, 119, 34}));
    EXPECT_EQ(cornerAlpha(c->a), 127);
    mnCmncsrSetFrame(c, 49);
    mnTaskRunHookList();
    EXPECT_EQ(c->frame, 0);   // the period is 50
    // Decided: look 10 grown by (8, 5).
    mnCmncsrSetState(c, 2);
    mnTaskRunHookList();
    EXPECT_EQ(c->a.kind & 0xff, 10u);
    EXPECT_EQ(boxRect(c->a), (std::array<f32, 4>{-8, -5, 116, 30}));
    mnCmncsrSetState(c, 0);
    EXPECT_EQ(c->a.kind & 0xff, 9u);
    // An alpha below 255 stops the pulse from changing it.
    mnCmncsrSetAlpha(c, 128);
    const int held = cornerAlpha(c->a);
    for (int i = 0; i < 10; ++i) mnTaskRunHookList();
    EXPECT_EQ(cornerAlpha(c->a), held);
    mnCmncsrSetAlpha(c, 255);
    mnTaskRunHookList();
    EXPECT_NE(cornerAlpha(c->a), held);
    mnCmncsrDelete(c);
}

TEST_F(Cursor, KindsMapToThreeAndOthersKeepTheirLooks) {
    struct { int asked, kind, look; } cases[] = {{9, 3, 9}, {4, 3, 9}, {1, 3, 9}, {-2, 3, 9}, {0, 0, 1}, {6, 6, 13}, {7, 7, 15}, {8, 8, 16}};
    for (auto k : cases) {
        MnCmncsrWork* c = mnCmncsrSetSub(k.asked);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(mnCmncsrGetKind(c), k.kind) << k.asked;
        EXPECT_EQ(int(c->a.kind & 0xff), k.look) << k.asked;
        EXPECT_EQ(c->b.kind != 0, k.kind == 0);
        mnCmncsrDelete(c);
    }
    EXPECT_EQ(mnCmncsrSetSubOnNode(3, nullptr), nullptr);
    EXPECT_EQ(mnListCount(mnTaskHookList()->list), 0);
}

TEST_F(Cursor, KindFivePopsInThenBreathes) {
    MnCmncsrWork* c = mnCmncsrSetSub(5);
    const f32 r[4] = {0, 0, 100, 100};
    mnCmncsrSetRect(c, r);   // frame and phase back to 0
    mnTaskRunHookList();     // frame 1 of the pop-in
    EXPECT_LT(boxRect(c->a)[2], 100.0f);
    for (int i = 0; i < 5; ++i) mnTaskRunHookList();
    EXPECT_EQ(c->phase, 1);   // after frame 6
    f32 widest = 0;
    for (int i = 0; i < 40; ++i) {
        mnTaskRunHookList();
        widest = std::max(widest, boxRect(c->a)[2]);
    }
    EXPECT_NEAR(widest, 110.0f, 0.1f);
    // moved while it breathes: it pops in again, smaller than its rectangle
    const f32 moved[4] = {40, 20, 100, 100};
    mnCmncsrSetRect(c, moved);
    EXPECT_EQ(c->phase, 0);
    mnTaskRunHookList();
    EXPECT_LT(boxRect(c->a)[2], 100.0f);
    // a decided glow keeps breathing where it is moved
    mnCmncsrSetState(c, 2);
    for (int i = 0; i < 8; ++i) mnTaskRunHookList();
    const f32 again[4] = {0, 0, 100, 100};
    mnCmncsrSetRect(c, again);
    EXPECT_EQ(c->phase, 1);
    mnCmncsrDelete(c);
}

}  // namespace
