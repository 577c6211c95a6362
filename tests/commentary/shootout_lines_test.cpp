// The shoot-out lines: the run-up's kick and round bits over a long series,
// the aim classes and the cross table, and the waits of the result and the
// after-kick line.
#include "watchers_rig.h"

#include "commentary/context.h"
#include "commentary/lines_entries.h"
#include "commentary/phrase_data.h"
#include "commentary/shootout.h"
#include "overlays/game/game_crowd.h"
#include "overlays/game/game_shootout.h"

#include <gtest/gtest.h>

namespace {

// The tests call the callbacks of task 43 directly instead of running passes, so each step can be
// checked alone and nextCallback shows which one would follow.
class Shootout : public wrig::Watchers {
protected:
    crig::Image img;
    CommentaryTask* t = nullptr;
    void SetUp() override {
        Watchers::SetUp();
        *gmoCrowdMatchState() = GmoCrowdMatchState{};
        *gmoShootoutBytes() = GmoShootoutBytes{0, 0, 0, 9};
        cmtShootoutStart(cmiGet());
        t = cmtTaskFind(43);
        ASSERT_NE(t, nullptr);
        cmtGetContext()->phraseSet = 1;
        // Each event with a tree in phrase set 1 gets one that says a sample; index 254 is passed
        // over as having none.
        for (u32 e : {0u, 63u, 64u, 65u, 66u, 67u})
            if (cmtEventTreeIndex(e, 1) != 254)
                crig::Image::root(cmtEventTreeIndex(e, 1), img.node(crig::control(1, 2), {img.say(4000 + e)}));
    }
};

TEST_F(Shootout, TheStartDelaysTheTaskAndMarksTheSeries) {
    EXPECT_TRUE(cmtTaskHasCallback(43, cmtShootoutIntro));
    EXPECT_EQ(cmtGetSituation(13), 1);
    EXPECT_EQ(t->data[0], cmiGet());
}

TEST_F(Shootout, TheRunUpCountsKicksAndRoundsOverALongSeries) {
    // Two kicks make a round: k = 5 gives round 3 and so bit 13. Kicks 22 and 23 are round 12,
    // which has no round bit and also loses bit 11.
    for (u32 k = 0; k < 24; ++k) {
        gmoCrowdMatchState()->turnSide = u8(k);
        said::gSaid.clear();
        cmtShootoutRunUp(t);
        ASSERT_EQ(count(65), 1u);
        const said::Said* s = last(65);
        EXPECT_EQ(said::has(*s, 11), k < 22) << k;
        EXPECT_EQ(said::has(*s, 1), k == 0) << k;
        const u32 round = k / 2 + 1;
        for (u32 r = 2; r <= 11; ++r) EXPECT_EQ(said::has(*s, s32(10 + r)), round == r) << k << " " << r;
        // Silences the line just said, so that speech still in progress cannot hold back the next
        // kick's run-up.
        cmtResetSpeech();
    }
}

TEST_F(Shootout, AimClassesAndTheCrossTable) {
    // 0xc0 and 0x60 combine two bits into classes of their own, while 0x30 falls into class 1, as
    // does 0.
    const struct {
        u8 aim;
        u32 cls;
    } aims[] = {{0x80, 0}, {0x10, 1}, {0x20, 2}, {0xc0, 3}, {0x40, 4}, {0x60, 5}, {0x30, 1}, {0, 1}};
    for (const auto& a : aims) EXPECT_EQ(cmtShootoutAimClass(a.aim), a.cls) << int(a.aim);
    EXPECT_EQ(cmtShootoutCross(0, 5), 1);
    EXPECT_EQ(cmtShootoutCross(0, 2), 1);
    EXPECT_EQ(cmtShootoutCross(2, 0), 1);
    for (u32 a = 0; a < 6; ++a) {
        EXPECT_EQ(cmtShootoutCross(1, a), 0) << a;
        EXPECT_EQ(cmtShootoutCross(4, a), 0) << a;
    }
    // Classes end at 5, so 6 is the first index outside the table and has to give 0.
    EXPECT_EQ(cmtShootoutCross(6, 0), 0);
}

TEST_F(Shootout, TheResultWaitsForTheKickAndTheDecidingKickEndsTheSeries) {
    // At 255 there is no result yet: nothing is said and the task keeps its callback.
    gmoCrowdMatchState()->turnState = 255;
    cmtShootoutResult(t);
    EXPECT_EQ(count(66), 0u);
    EXPECT_EQ(t->nextCallback, nullptr);
    // A scored kick that does not decide the series.
    gmoCrowdMatchState()->turnState = 1;
    gmoShootoutBytes()->keeperZone = 0;
    // 0x60 is aim class 5.
    gmoShootoutBytes()->aimCode = 0x60;
    cmtShootoutResult(t);
    ASSERT_EQ(count(66), 1u);
    const said::Said* s = last(66);
    for (s32 b : {1, 3, 4, 14, 15, 17, 23, 32, 33}) EXPECT_TRUE(said::has(*s, b)) << b;
    for (s32 b : {2, 26, 39}) EXPECT_FALSE(said::has(*s, b)) << b;
    EXPECT_EQ(t->nextCallback, cmtShootoutAfterKick);
    // The after-kick line waits for silence, then stores the result class.
    cmtShootoutAfterKick(t);
    // The result line said above is still in progress, so this call may only wait.
    EXPECT_EQ(count(67), 0u);
    cmtResetSpeech();
    cmtShootoutAfterKick(t);
    ASSERT_EQ(count(67), 1u);
    EXPECT_TRUE(said::has(*last(67), 3));
    EXPECT_EQ(t->params[2], 3);
    EXPECT_EQ(t->nextCallback, cmtShootoutNextKick);
    // No pass runs here to take over the stored callback, so it is cleared by hand; otherwise the
    // check after the next call would see the old value.
    t->nextCallback = nullptr;
    cmtShootoutNextKick(t);
    EXPECT_EQ(t->nextCallback, nullptr);
    // The next kick is awaited until turnState returns to 255; with the 1 left from the last kick
    // nothing was handed over.
    gmoCrowdMatchState()->turnState = 255;
    cmtShootoutNextKick(t);
    EXPECT_EQ(t->nextCallback, cmtShootoutBeforeKick);
}

}  // namespace
