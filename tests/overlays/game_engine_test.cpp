// The match engine stand-in's services: chance, geometry, the clock and the
// event log with its searches, kind lists and handlers.
#include "match/match_rig.h"

#include "console/codemap.h"
#include "console/log.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<u32> gSeen;
void onLogged(u32 index) { gSeen.push_back(index); }
u32 isShot(u32 index) { return gmoEvKind(index) == GMO_EV_SHOT ? 1 : 0; }

class GameEngine : public ::testing::Test {
protected:
    void SetUp() override {
        matchrig::boot();
        ASSERT_TRUE(matchrig::loadEngine());
        gSeen.clear();
    }
    void TearDown() override {
        logCapture(false);
        logClearCaptured();
        matchrig::halt();
    }
    // A time stamp carries its minute in byte 1, other events their actor.
    static u32 log(u8 kind, u8 minute) { return gmoLogEvent(kind, kind == GMO_EV_TIME ? minute : 3, nullptr); }
};

TEST_F(GameEngine, ChanceIsScriptedThenSeeded) {
    const u32 script[] = {7, 12};
    gmoRandomScript(script, 2);
    EXPECT_EQ(gmoRandom(0), 0u);    // draws nothing
    EXPECT_EQ(gmoRandom(10), 7u);
    EXPECT_EQ(gmoRandom(10), 2u);   // answers are taken modulo n
    gmoRandomSeed(99);
    std::vector<u32> a, b;
    for (int i = 0; i < 50; ++i) a.push_back(gmoRandom(1000));
    gmoRandomSeed(99);
    for (int i = 0; i < 50; ++i) b.push_back(gmoRandom(1000));
    EXPECT_EQ(a, b);
    for (u32 v : a) EXPECT_LT(v, 1000u);
    for (int i = 0; i < 200; ++i) {
        const s32 o = gmoRandomOffset(8);
        EXPECT_GE(o, -4);
        EXPECT_LT(o, 4);
    }
    EXPECT_EQ(gmoRandomOffset(0), 0);
}

TEST_F(GameEngine, Geometry) {
    EXPECT_EQ(gmoPolarX(0, 1000), 1000);
    EXPECT_EQ(gmoPolarZ(0, 1000), 0);
    EXPECT_EQ(gmoPolarZ(16384, 1000), 1000);
    EXPECT_EQ(gmoPolarX(32768, 1000), -1000);
    EXPECT_EQ(gmoAngleDiff(100, 65436), 200u);
    EXPECT_EQ(gmoAngleDiffCoarse(0, 32768), 128u);
    EXPECT_EQ(gmoAngleApproach(65000, 1000, 600), 64);   // the short way round, past 0
    EXPECT_EQ(gmoAngleApproach(0, 300, 600), 300);
    EXPECT_EQ(gmoAngleOf(0.0f, 50.0f), 16384);
    EXPECT_EQ(gmoAngleOf(-50.0f, 0.0f), 32768);
}

TEST_F(GameEngine, TheClockAndTheTimeByte) {
    EXPECT_EQ(gmoPeriodOfTime(0x80 | 45), 0u);   // minute 45 in added time is still the first half
    EXPECT_EQ(gmoPeriodOfTime(45), 1u);
    EXPECT_EQ(gmoPeriodOfTime(0x80 | 90), 1u);
    EXPECT_EQ(gmoPeriodOfTime(100), 2u);
    EXPECT_EQ(gmoPeriodOfTime(110), 3u);
    EXPECT_EQ(gmoPeriodStart(2), 90u);
    EXPECT_EQ(gmoSegmentStart(3), 45u);
    const u32 spm = gmoStepsPerMinute(0);
    ASSERT_GT(spm, 0u);
    EXPECT_LT(gmoMatchClock(0, 45 * spm), gmoMatchClock(0, 1));
    EXPECT_LT(gmoMatchClock(0, 0), gmoMatchClock(1, 45 * spm - 1));
}

TEST_F(GameEngine, TheEventLogAndItsSearches) {
    gmoEvLoggedAdd(codemap::resident(&onLogged));
    const u8 kinds[] = {GMO_EV_TIME, GMO_EV_SHOT, GMO_EV_THROW_IN, GMO_EV_SHOT, GMO_EV_GOAL, GMO_EV_TIME, GMO_EV_SHOT};
    for (u8 k : kinds) log(k, u8(gmoEvEnd()));
    EXPECT_EQ(gSeen, (std::vector<u32>{0, 1, 2, 3, 4, 5, 6}));   // the handler hears every event
    const u32 shot = codemap::resident(&isShot);
    EXPECT_EQ(gmoEvFindIf(2, 7, shot), 3u);
    EXPECT_EQ(gmoEvFindLastIf(0, 6, shot), 3u);
    EXPECT_EQ(gmoEvFindNth(0, 7, shot, 3), 6u);
    EXPECT_EQ(gmoEvFindNth(0, 6, shot, 3), 0xffffffffu);
    EXPECT_EQ(gmoEvCountIn(0, 100, shot), 3u);   // the range ends with the log
    EXPECT_EQ(gmoEvFindNext(0, 0), 4u);          // the scoring kinds
    EXPECT_EQ(gmoEvFindNext(0, 2), 2u);          // the restarts
    EXPECT_EQ(gmoEvFindPrevIn(4, 1), 3u);        // actions
    EXPECT_EQ(gmoEvFindNext(0, 6), 0xffffffffu); // no such list
    EXPECT_EQ(gmoEvIndexOfMark(5), 5u);
    EXPECT_EQ(gmoEvNext(6), 0xffffffffu);
    EXPECT_EQ(gmoEvPrev(0), 0xffffffffu);
    EXPECT_EQ(gmoEvKind(7), 0);                  // past the end
    EXPECT_EQ(gmoEvData(99), nullptr);
    const u8 d[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(gmoEvSetData(1, d), 1);            // bytes 0-7: the kind and actor too
    EXPECT_EQ(gmoEvData(1)[7], 8);
    EXPECT_EQ(gmoEvKind(1), 1);
    EXPECT_EQ(gmoEvActor(1), 255);               // a time stamp names no player
    EXPECT_EQ(gmoEvSetData(7, d), 0);
}

TEST_F(GameEngine, AFullLogStopsWithOneLine) {
    logCapture(true);
    for (u32 i = 0; i < kGmoEventCapacity; ++i) ASSERT_EQ(log(GMO_EV_TIME, 0), i);
    EXPECT_EQ(log(GMO_EV_GOAL, 1), 0xffffffffu);
    EXPECT_EQ(log(GMO_EV_GOAL, 1), 0xffffffffu);
    EXPECT_EQ(gmoEvKind(kGmoEventCapacity - 1), GMO_EV_TIME);   // nothing overwritten
    u32 lines = 0;
    for (const std::string& l : logCaptured()) lines += l.find("event log full") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1u);
}

TEST_F(GameEngine, OutsideItsAreaTheEngineAnswersNeutrally) {
    ovlClearArea(kGmoArea);
    logCapture(true);
    EXPECT_EQ(gmoLogEvent(GMO_EV_GOAL, 1, nullptr), 0xffffffffu);
    EXPECT_EQ(gmoEvEnd(), 0u);
    EXPECT_EQ(gmoRandom(10), 0u);
    EXPECT_EQ(gmoBallPlayRecord(), nullptr);
    EXPECT_TRUE(logContains("gmoLogEvent: overlay not resident"));
}

}  // namespace
