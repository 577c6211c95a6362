// What the engine stand-in posts for the commentary: one history entry a
// frame, a ball cut out of the other side's kick as a take-over, the player on
// the ball marked, a side's player flag after a spell on the ball, the room
// a player has and a side's line.
#include "match/match_rig.h"

#include "match/match_actors.h"
#include "overlays/game/game.h"
#include "overlays/game/game_answers.h"
#include "overlays/game/game_crowd.h"
#include "overlays/game/game_entries.h"
#include "overlays/game/game_football.h"
#include "runtime/game_work.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class GameEntries : public ::testing::Test {
protected:
    void SetUp() override {
        matchrig::boot();
        ASSERT_TRUE(matchrig::loadEngine());
        gmoCrowdReset();
        for (u32 id = 1; id <= 22; ++id) {
            MatchActor* a = mchActor(id);
            a->team = id <= 11 ? 0 : 1;
            a->side = a->team;
            a->sideFactor = id <= 11 ? 1 : -1;
            a->controller->active = 1;
            a->pos[0] = a->pos[2] = 0.0f;
        }
        // everybody far off but the ones a test places
        for (u32 id = 1; id <= 22; ++id) mchActor(id)->pos[2] = -8000.0f + 700.0f * f32(id);
        gmoFlowSet(0, 4);
    }
    void TearDown() override { matchrig::halt(); }
    static const u8* newest() { return gmoPresentationState()->history[0] + 4; }
    static u32 typeOf(const u8* e) {
        u32 t;
        std::memcpy(&t, e, 4);
        return t;
    }
    static u32 serialOf(const u8* e) {
        u32 s;
        std::memcpy(&s, e + 24, 4);
        return s;
    }
    static void place(u32 id, f32 x, f32 z) {
        mchActor(id)->pos[0] = x;
        mchActor(id)->pos[2] = z;
    }
};

// A shot's kick, its shot entry and a control in one frame come one a frame, in order.
TEST_F(GameEntries, TheHistoryGainsOneEntryAFrame) {
    gmoEntriesFrame();
    gmoPostKick(mchActor(9), nullptr, GMO_KICK_SHOT_ON, 13465.0f, 0.0f, false, false);
    gmoPostShot(mchActor(9), 13465.0f, 0.0f);
    gmoPostControl(mchActor(12), false);
    const u32 first = serialOf(newest());
    EXPECT_EQ(typeOf(newest()), 1u);
    EXPECT_EQ(newest()[33], GMO_KICK_SHOT_ON);
    gmoEntriesFrame();
    EXPECT_EQ(typeOf(newest()), 2u);
    EXPECT_EQ(serialOf(newest()), first + 1);
    gmoEntriesFrame();
    EXPECT_EQ(typeOf(newest()), 10u);   // the keeper's team cut it out
    EXPECT_EQ(serialOf(newest()), first + 2);
    gmoEntriesFrame();                  // nothing waits: the history stands
    EXPECT_EQ(serialOf(newest()), first + 2);
    // the frame after a quiet one posts at once
    gmoPostControl(mchActor(13), false);
    EXPECT_EQ(serialOf(newest()), first + 3);
}

// The ball after a kick: a team-mate controls it (4, 5 in the air), the other side wins it (10, cut out).
TEST_F(GameEntries, AControlAfterAKickByTeam) {
    struct Case {
        u32 kicker, by;
        bool aerial;
        u32 type;
        u8 how;
    };
    const Case cases[] = {
        {4, 7, false, 4, 255}, {4, 7, true, 5, 255}, {4, 15, false, 10, 2}, {4, 15, true, 10, 2}, {15, 4, false, 10, 2},
    };
    for (const Case& c : cases) {
        gmoEntriesFrame();
        gmoPostKick(mchActor(c.kicker), mchActor(c.by), GMO_KICK_PASS, 0.0f, 0.0f, false, false);
        gmoEntriesFrame();
        gmoPostControl(mchActor(c.by), c.aerial);
        EXPECT_EQ(typeOf(newest()), c.type) << c.kicker << " to " << c.by;
        EXPECT_EQ(newest()[4], c.by);
        EXPECT_EQ(newest()[32], c.how) << c.kicker << " to " << c.by;
    }
}

// In open play the player on the ball is marked, nobody while it runs loose;
// while a restart's kick is to come its taker stays marked.
TEST_F(GameEntries, ThePlayerOnTheBallIsMarked) {
    MatchRunState& r = gwbGet()->run;
    r.ballHolder = 7;
    gmoMarkCarrierStep();
    EXPECT_EQ(r.markedActor, 7);
    r.ballHolder = 0;
    gmoMarkCarrierStep();
    EXPECT_EQ(r.markedActor, 0);
    r.markedActor = 3;   // the restart's taker
    gmoPostRestart(mchActor(3), false);
    r.ballHolder = 255;
    gmoMarkCarrierStep();
    EXPECT_EQ(r.markedActor, 3);
    gmoEntriesFrame();
    gmoPostKick(mchActor(3), mchActor(5), GMO_KICK_THROW, 0.0f, 0.0f, false, true);
    r.ballHolder = 5;
    gmoMarkCarrierStep();
    EXPECT_EQ(r.markedActor, 5);
    gmoFlowSet(0, 3);   // play stopped: the mark stands
    r.ballHolder = 16;
    gmoMarkCarrierStep();
    EXPECT_EQ(r.markedActor, 5);
}

// A side's player flag is up once it has kept the ball ten seconds, the other side's never, and
// it drops when the other side wins the ball.
TEST_F(GameEntries, APlayerFlagAfterASpellOnTheBall) {
    MatchRunState& r = gwbGet()->run;
    const u32 rate = gwbGet()->logicFrameRate ? gwbGet()->logicFrameRate : 30;
    r.stepCount = 100;
    r.ballHolder = 4;
    gmoMarkCarrierStep();
    r.stepCount += 10 * rate - 1;
    r.ballHolder = 8;   // a team-mate: the spell goes on
    gmoMarkCarrierStep();
    EXPECT_EQ(gmoSpellFlag(0), 0);
    ++r.stepCount;
    EXPECT_EQ(gmoSpellFlag(0), 1);
    EXPECT_EQ(gmoSpellFlag(1), 0);
    r.ballHolder = 0;   // the ball in flight between them keeps it
    gmoMarkCarrierStep();
    EXPECT_EQ(gmoSpellFlag(0), 1);
    r.ballHolder = 14;
    gmoMarkCarrierStep();
    EXPECT_EQ(gmoSpellFlag(0), 0);
    EXPECT_EQ(gmoSpellFlag(1), 0);
    gmoFlowSet(0, 3);
    r.stepCount += 20 * rate;
    EXPECT_EQ(gmoSpellFlag(1), 0);   // not while play stands
    gmoFlowSet(0, 4);
    EXPECT_EQ(gmoSpellFlag(1), 1);
}

// The room of a player: the squared distance to the nearest opponent, and whether
// one stands within 1280 in the eighth of a turn ahead of him toward goal.
TEST_F(GameEntries, TheRoomOfAPlayer) {
    place(9, 5000.0f, 0.0f);   // team 0 attacks +x
    struct Case {
        f32 x, z;
        s32 metric, clear;
    };
    const Case cases[] = {
        {6000.0f, 0.0f, 1000000, 0},     // straight ahead, 1000 off
        {6000.0f, 300.0f, 1090000, 0},   // ahead, a little wide
        {5500.0f, 1000.0f, 1250000, 1},  // out wide of the cone
        {4000.0f, 0.0f, 1000000, 1},     // behind him
        {6400.0f, 0.0f, 1960000, 1},     // ahead, beyond 1280
    };
    for (const Case& c : cases) {
        place(20, c.x, c.z);
        EXPECT_EQ(gmoBodyMetric(9), c.metric) << c.x << " " << c.z;
        EXPECT_EQ(gmoBodyQueryE(mchActor(9)), c.clear) << c.x << " " << c.z;
    }
}

// A side's line value is the raw x of its deepest outfield player (its keeper
// left out), the line the other side's receivers are judged beyond.
TEST_F(GameEntries, ASidesLineIsItsDeepestOutfieldPlayer) {
    for (u32 id = 1; id <= 22; ++id) mchActor(id)->pos[0] = mchActor(id)->sideFactor > 0 ? 1000.0f : -1000.0f;
    mchActor(1)->pos[0] = -12000.0f;    // side 0's keeper: not its line
    mchActor(12)->pos[0] = 12000.0f;
    mchActor(5)->pos[0] = -4200.0f;     // side 0's last defender
    mchActor(16)->pos[0] = 3600.0f;     // side 1 defends +x
    mchActor(17)->pos[0] = 2500.0f;
    gmoCommentaryInputsStep();
    const MatchRunState& r = gwbGet()->run;
    EXPECT_FLOAT_EQ(r.sideValues[0], -4200.0f);
    EXPECT_FLOAT_EQ(r.sideValues[1], 3600.0f);
}

}  // namespace
