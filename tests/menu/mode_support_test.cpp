// Mode support routines: tweens, counters, nested steps held in 0..9, the
// loading panel sets and stage names through the bounded
// positional formatter.
#include "menu_rig.h"

#include "font_writer.h"
#include "gfx2d/message_files.h"
#include "menu/mode_support.h"
#include "runtime/game_work.h"
#include "menu/director_cues.h"
#include "runtime/heap.h"
#include "sound/sound_director.h"

#include <cstring>
#include <string>

namespace {

// Drives the helpers with short sequences whose results can be worked out by hand. The first two
// tests step records that the test owns and compare each returned value. The others go through
// state shared by the program: the pending loading set, the sound director, the game mode and the
// loaded message tables. SetUp therefore clears the module's own state and puts the game mode at
// 0, and TearDown unloads the messages before the base fixture ends.
struct ModeSupport : mnrig::MenuTest {
    void SetUp() override {
        MenuTest::SetUp();
        mnModeSupportForget();
        gwbSetGameMode(0);
    }
    void TearDown() override {
        msgUnloadAll();
        MenuTest::TearDown();
    }
};

TEST_F(ModeSupport, TweensAndCounters) {
    MnTween t{};
    mnTweenSet(&t, 100, 5);
    // A count of 5 makes four equal moves, 100 / (5 - 1) = 25, and further steps hold the target.
    const int want[] = {25, 50, 75, 100, 100};
    for (int w : want) EXPECT_EQ(mnTweenStep(&t), w);
    EXPECT_EQ(mnTweenIsMoving(&t), 0);
    mnTweenSet(&t, -40, 1);   // one step jumps
    EXPECT_EQ(mnTweenStep(&t), -40);
    // The tween starts from the value it last reached: -40 to 0 with a count of 3 moves 40 / 2 =
    // 20 a step.
    mnTweenSet(&t, 0, 3);
    EXPECT_EQ(mnTweenStep(&t), -20);
    MnCounter c{};
    mnCounterSet(&c, 3);
    const int steps[] = {0, 0, 0, 1, 1};
    for (int s : steps) EXPECT_EQ(mnCounterStep(&c), s);
    // A count set to 0 steps to 0, not to the 1 that a run-out count gives.
    mnCounterSet(&c, 0);
    EXPECT_EQ(mnCounterStep(&c), 0);
    EXPECT_EQ(mnCounterStep(nullptr), 0);
}

TEST_F(ModeSupport, NestedStepsStayInTheirTenLevels) {
    MnNestedStep r{};
    mnStepSetState(&r, 3);
    mnStepEnter(&r);
    mnStepNext(&r);
    // Get and Next work on the current level, here 1; level 0 keeps its 3 until the leave.
    EXPECT_EQ(mnStepGet(&r), 1);
    mnStepLeave(&r);
    mnStepNext(&r);   // clears the deeper levels
    EXPECT_EQ(r.steps[0], 4);
    EXPECT_EQ(r.steps[1], 0);
    // Twenty enters stop at level 9, so the next step counts in steps[9] and not beyond it.
    for (int i = 0; i < 20; ++i) mnStepEnter(&r);
    EXPECT_EQ(r.level, 9);
    mnStepNext(&r);
    EXPECT_EQ(r.steps[9], 1);
    for (int i = 0; i < 20; ++i) mnStepLeave(&r);
    EXPECT_EQ(r.level, 0);
}

TEST_F(ModeSupport, LoadingPanelSets) {
    struct { int mode, key, set; } cases[] = {{1, 47, 14}, {2, 0, 2}, {4, 5, 9}, {14, 66, 9}, {1, 22, 0}, {13, 25, 13},
                                              {13, 15, 12}, {9, 3, 15}, {3, 47, 0}};
    for (auto c : cases) EXPECT_EQ(mnLoadStageLookup(c.mode, c.key), c.set) << c.mode << "/" << c.key;
    mnLoadStageSet(14);
    EXPECT_EQ(mnLoadStageValue(), 1);
    // 30 is not kept as a set; the stored one becomes 0.
    mnLoadStageSet(30);
    EXPECT_EQ(mnLoadStageGet(), 0);
    mnLoadStageOverride(7);
    EXPECT_EQ(mnLoadStageLookup(1, 47), 7);
    EXPECT_EQ(mnLoadStageLookup(1, 47), 14);   // used once
}

TEST_F(ModeSupport, EffectCueGates) {
    SoundDirector* d = sdirGet();
    // The director outlives this test, so what is changed in it is saved here and put back on the
    // last line.
    const u8 mode = d->mode;
    const u32 cue1 = d->cues[1], cue7 = d->cues[7];
    d->cues[1] = 0x8c008002;
    d->cues[7] = 0x8c008005;
    d->mode = 0;
    EXPECT_EQ(sdirCuePlay(7), 0);   // the director's effect byte off
    d->mode = 1;
    EXPECT_EQ(sdirCuePlay(7), 1);
    gwbSetGameMode(5);
    EXPECT_EQ(sdirCuePlay(7), 0);   // game mode 5 plays cues 0 and 1 only
    EXPECT_EQ(sdirCuePlay(1), 1);
    gwbSetGameMode(0);
    // The mode byte is 1 and the game mode is 0 again, so only the switch can hold the cue back;
    // it blocks stops too.
    sdirSetEffectSwitch(0);
    EXPECT_EQ(sdirCuePlay(7), 0);
    EXPECT_EQ(sdirCueStop(7), 0);
    sdirSetEffectSwitch(1);
    EXPECT_EQ(sdirCueStop(7), 1);
    EXPECT_EQ(mnSePlay(50), 0);
    d->mode = mode, d->cues[1] = cue1, d->cues[7] = cue7;
}

TEST_F(ModeSupport, StageNamesFormatMessagesSafely) {
    const auto msgs = msgw::writeMessages({{0x19, {{0x0208, 0, "Final of %s"}}}, {0x6c, {{0x6b, 0, "Friendly"}}}}, false);
    void* m = memAllocAny(u32(msgs.size()));
    std::memcpy(m, msgs.data(), msgs.size());
    ASSERT_EQ(msgBuildTable(0x30013, m, u32(msgs.size()), memGetCurrentHeap()), 1);
    EXPECT_EQ(std::string(mnStageNameText(13, 18, 0)), "Final of  ");   // no league yet: the blank name
    EXPECT_STREQ(mnStageNameText(0, 0, 0), "Friendly");
    EXPECT_STREQ(mnStageNameText(14, 3, 0), " ");
    // Unloading lets the next table use the same id, 0x30013, and leaves group 0x6c without a
    // message.
    msgUnloadAll();
    // A translation with a conversion the call does not give is refused, never read from memory.
    const auto bad = msgw::writeMessages({{0x19, {{0x0208, 0, "%s %d %s %n"}}}}, false);
    void* b = memAllocAny(u32(bad.size()));
    std::memcpy(b, bad.data(), bad.size());
    ASSERT_EQ(msgBuildTable(0x30013, b, u32(bad.size()), memGetCurrentHeap()), 1);
    EXPECT_STREQ(mnStageNameText(13, 21, 0), " ");
    EXPECT_STREQ(mnStageNameText(1, 63, 0), " ");   // message missing: blank
}

}  // namespace
