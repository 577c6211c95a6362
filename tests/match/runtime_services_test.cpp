// Runtime services: appearance marks, the team flag words, the frame hooks,
// frame pacing on a stepped clock and the elapsed time.
#include "match_rig.h"

#include "football/match_team_data.h"
#include "match/kickoff_setup.h"
#include "match/match_actors.h"
#include "matchview/motion.h"

#include "match/injuries.h"
#include "match/match_runtime.h"
#include "players/character_record.h"
#include "players/model_hooks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

namespace {

u32 gNow = 0;
u32 stepped() { return gNow; }

class RuntimeServices : public ::testing::Test {
protected:
    void SetUp() override {
        matchrig::boot();
        ASSERT_TRUE(matchrig::prepare(1));
        chrResetList();
        mchSetupActors();
        mchSetClock(stepped);
    }
    void TearDown() override {
        chrResetList();
        mchSetClock(nullptr);
        matchrig::halt();
    }
};

TEST_F(RuntimeServices, AppearanceFollowsTheRecordedEventsOfAnInjuredPlayer) {
    CharacterRecord* m = chrCreate(3);
    ASSERT_NE(m, nullptr);
    MatchActor* a = mchActor(3);
    MatchPlayer* p = mchPlayer(a->team, a->slot);
    // not injured: nothing recorded, and marks set before go
    mchRecordAppearanceEvent(3, 1);
    EXPECT_EQ(p->eventTimes[0], -1);
    m->appearanceBits = 1;
    mchAppearanceSyncNow(3);
    EXPECT_EQ(m->appearanceBits, 0);
    EXPECT_EQ(a->appearanceChanged, 1);
    mchAppearanceSyncNow(3);
    EXPECT_EQ(a->appearanceChanged, 0);
    // injured: events 1 and 3 at times 100 and 300
    p->injury = InjuryRecord{4, 2, 4, 0, {}};
    for (u32 type : {0u, 4u}) mchRecordAppearanceEvent(3, type);
    EXPECT_EQ(p->eventTimes[0], -1);
    p->eventTimes[0] = 100;
    p->eventTimes[2] = 300;
    mchRecordAppearanceEvent(3, 1);   // a later event never overwrites the first
    EXPECT_EQ(p->eventTimes[0], 100);
    struct Case {
        u32 t;
        u8 bits, flag;
    };
    for (const Case& c : {Case{99, 0, 0}, Case{100, 1, 0}, Case{300, 1, 1}, Case{0xffffffffu, 1, 1}}) {
        SCOPED_TRACE(c.t);
        mchAppearanceSync(3, c.t);
        EXPECT_EQ(m->appearanceBits, c.bits);
        EXPECT_EQ(m->appearanceFlag, c.flag);
    }
    mchResetAppearance();
    EXPECT_EQ(m->appearanceBits, 0);
    EXPECT_EQ(a->appearanceChanged, 0);
    // healed: the marks go at the next sync, the times stay
    mchAppearanceSyncAll();
    EXPECT_EQ(m->appearanceFlag, 1);
    p->injury = InjuryRecord{};
    mchAppearanceSyncAll();
    EXPECT_EQ(m->appearanceFlag, 0);
    EXPECT_EQ(p->eventTimes[2], 300);
}

TEST_F(RuntimeServices, FlagWords) {
    EXPECT_EQ(gwbGet()->matchFlagWords[0], 0xffffffffu);
    EXPECT_EQ(gwbGet()->matchFlagWords[1], 1u);
    mchSetFlagBit(1, 35, 1);   // bit 35 is bit 3
    EXPECT_EQ(gwbGet()->matchFlagWords[1], 9u);
    EXPECT_NE(mchTestFlagBit(1, 3), 0u);
    mchSetFlagBit(1, 0, 0);
    EXPECT_EQ(gwbGet()->matchFlagWords[1], 8u);
    mchSetFlagWordAll(0, 0);
    EXPECT_EQ(gwbGet()->matchFlagWords[0], 0u);
    mchSetFlagWord(256 + 1, 5);   // the team is taken as a byte
    EXPECT_EQ(gwbGet()->matchFlagWords[1], 5u);
    const GameWorkBlock before = *gwbGet();
    mchSetFlagWord(2, 7);   // no word for other teams
    mchSetFlagBit(7, 1, 1);
    EXPECT_EQ(std::memcmp(&before, gwbGet(), sizeof before), 0);
    EXPECT_EQ(mchTestFlagBit(2, 0), 0u);
    // outside the one-team mode every actor passes, whatever the bits
    mchSetFlagWord(0, 0);
    mchSetFlagWord(1, 0);
    for (u32 id = 1; id <= 22; ++id) EXPECT_EQ(mchActorFlagTest(id), 1);
}

TEST_F(RuntimeServices, HooksAreNeverNull) {
    MchFrameHook* h = mchGetFrameHooks();
    ASSERT_NE(h, nullptr);
    for (int i = 0; i < kMatchFrameHooks; ++i) EXPECT_NE(h[i], nullptr);
    EXPECT_EQ(h[0](0, 0), 0);
    EXPECT_EQ(h[3](0, 0), 1);
    static u32 seen = 0;
    h[5] = [](u32 a, u32 b) { return s32(seen = a * 10 + b); };
    EXPECT_EQ(mchCallHook5(4, 2), 1);   // whatever the hook answers
    EXPECT_EQ(seen, 42u);
    h[5] = mchHookTrue;
}

TEST_F(RuntimeServices, FrameLagOnASteppedClock) {
    FramePacing* p = mchFramePacing();
    *p = FramePacing{};
    gwbGet()->logicFrameRate = 25;   // d = 40 ms
    gNow = 1000;
    mchMeasureFrameLag();   // the first update sees the whole clock: clamped to 2.5 d
    EXPECT_FLOAT_EQ(p->frameLag, 100.0f);
    EXPECT_EQ(p->measuredFps, 1);
    mchMeasureFrameLag();   // 0 ms: down by d
    EXPECT_FLOAT_EQ(p->frameLag, 60.0f);
    for (int i = 0; i < 5; ++i) mchMeasureFrameLag();
    EXPECT_FLOAT_EQ(p->frameLag, -40.0f);   // never below -d
    gNow += 40;
    mchMeasureFrameLag();   // on time: unchanged
    EXPECT_FLOAT_EQ(p->frameLag, -40.0f);
    EXPECT_EQ(p->pacedFrames, 7);
    gNow += 1000;   // a stall: the second closes
    mchMeasureFrameLag();
    EXPECT_FLOAT_EQ(p->frameLag, 100.0f);
    EXPECT_EQ(p->measuredFps, 8);
    EXPECT_EQ(p->pacedFrames, 0);
}

TEST_F(RuntimeServices, ElapsedTimeWraps) {
    gNow = 5000;
    mchSetStartMark(4000);
    mchUpdateElapsedTime();
    EXPECT_EQ(mchGetElapsedTime(), 1000u);
    gNow = 10;
    mchSetStartMark(20);
    mchUpdateElapsedTime();
    EXPECT_EQ(mchGetElapsedTime(), 0xfffffff6u);
    EXPECT_EQ(mchNetStampElapsed(), 0);
}

}  // namespace

namespace {

// The pose override is the host's and outlives the match initialisation, which
// points the model-built hook at the match's empty one.
TEST_F(RuntimeServices, TheResetKeepsThePoseOverrideAndSetsTheModelHook) {
    chrSetModelBuiltHook(nullptr);
    mchSetPoseOverride(1);
    gwbReset();
    EXPECT_EQ(mchIsPoseOverride(), 1);
    EXPECT_EQ(chrModelBuiltHook(), &mchModelHookNop);
    mchSetPoseOverride(0);
    // no joint matrix: the heading is the actor's facing
    MatchActor* a = mchActor(4);
    a->facing = 0x1234;
    EXPECT_EQ(mchGetActorJointHeading(a, 3), 0x1234);
}

}  // namespace
