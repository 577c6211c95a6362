// Line-up slots through a match's changes, and the play statistics they let
// in: a substitute from a squad slot past 17 counts once he came on.
#include "match_rig.h"

#include "football/play_stats.h"
#include "football/match_team_data.h"
#include "football/user_record.h"
#include "match/match_stats.h"
#include "support/injury_records.h"
#include "overlays/game/game_changes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

class LineupSlots : public ::testing::Test {
protected:
    void SetUp() override {
        matchrig::boot();
        ASSERT_TRUE(matchrig::prepare(3));
        e = gmoEngine("test");
        ASSERT_NE(e, nullptr);
        t = mtdSideTeam(0);
        // squad slot 20 joins the bench at place 12 (its player there goes to 20's place)
        MatchPlayer* p = mchPlayer(0, 20);
        *p = *mchPlayer(0, t->order[12]);
        p->playerId = 900;
        std::strcpy(p->name, "Sub Twenty");
        const u8* at = std::find(t->order, t->order + 32, u8(20));
        ASSERT_NE(at, t->order + 32);
        benched = t->order[12];
        std::swap(t->order[12], t->order[at - t->order]);
        std::memcpy(kickoff, t->order, 32);
    }
    void TearDown() override {
        urecForget();
        matchrig::halt();
    }
    // Every squad slot's line-up slot is its kick-off place, 0-17, or none.
    void expectKickoffPlaces() {
        for (u32 place = 0; place < 32; ++place)
            EXPECT_EQ(gmoPlayerSlot(0, kickoff[place]), place < 18 ? place : 255u) << "place " << place;
    }
    GmoEngine* e = nullptr;
    SideTeamRecord* t = nullptr;
    u8 kickoff[32] = {};
    u8 benched = 255;
};

TEST_F(LineupSlots, ChangesKeepEveryPlayerOnHisKickoffPlace) {
    expectKickoffPlaces();
    EXPECT_EQ(gmoPlayerSlot(0, 20), 12u);
    EXPECT_EQ(gmoPlayerSlot(0, benched), 255u);   // left out of the eighteen
    const u8 first = t->order[4], second = t->order[13];
    gmoChangeSwap(e, 0, 4, 12, GMO_CHANGE_INJURY, "injured");
    ASSERT_EQ(t->order[4], 20);
    expectKickoffPlaces();
    // a substitute replaced in turn: both keep their bench places
    gmoChangeSwap(e, 0, 4, 13, GMO_CHANGE_PLANNED, "planned");
    ASSERT_EQ(t->order[4], second);
    expectKickoffPlaces();
    EXPECT_EQ(gmoPlayerSlot(0, first), 4u);
    // records that name nobody in the order undo nothing
    gwbGet()->run.sideEntryIndex[0] = 3;
    std::memset(t->subPlans[2], 255, 4);
    expectKickoffPlaces();
    EXPECT_EQ(gmoPlayerSlot(2, 0), 255u);
    EXPECT_EQ(gmoPlayerSlot(0, 32), 255u);
}

// He came on hurt and set up a goal: the gather counts him in idx 11 and 24,
// the totals take statistic 18 into total 34, and its hundredth gives award 105.
TEST_F(LineupSlots, AnInjuredSubstituteFromSlotTwentyCountsInStatisticEighteen) {
    urecForget();
    urecAlloc();
    ASSERT_NE(urecProfile(), nullptr);
    for (u32 s = 0; s < 32; ++s) mchPlayer(0, s)->injury = InjuryRecord{};
    gmoChangeSwap(e, 0, 4, 12, GMO_CHANGE_INJURY, "injured");
    mchPlayer(0, 20)->injury = injrec::ofLevel(2);
    ASSERT_EQ(mchGetInjuryLevel(&mchPlayer(0, 20)->injury), 2);
    gmoLogEvent(GMO_EV_TIME, 0, nullptr);
    u8 goal[14] = {};
    goal[3] = 20;   // the assist: side 0, squad slot 20
    gmoLogEvent(GMO_EV_GOAL, u8(t->order[9]), goal);
    EXPECT_EQ(mssPlayerPeriodStat(0, 20, 6, 10), 1);

    UrecMatchBlock* b = urecMatchBlock();
    std::memset(b, 0, sizeof *b);
    b->counting = 1;
    urecGather();
    EXPECT_EQ(b->sides[0].v[11], 1);
    EXPECT_EQ(b->sides[0].v[24], 1);
    EXPECT_EQ(b->sides[1].v[24], 0);

    s16* totals = urecProfile()->stats[0].totals.f;
    totals[34] = 99;
    b->sides[0].v[1] = 1;
    b->sides[0].v[2] = b->sides[1].v[2] = 1;
    b->resultReady = 1;
    EXPECT_FALSE(urecIsAchieved(105));
    urecStatsFrame();
    EXPECT_EQ(totals[34], 100);
    EXPECT_EQ(urecProfile()->stats[0].history[0].f[34], 1);
    EXPECT_TRUE(urecIsAchieved(105));
}

}  // namespace
