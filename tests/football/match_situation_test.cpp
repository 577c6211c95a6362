// Situation requests on a match in-process: the requests taken at once, the
// sequence's rebuild (players taken out, the clock, the restart) and the
// stored match data the sequence loads.
#include "match/match_rig.h"

#include "football/match_situation.h"
#include "football/match_team_data.h"
#include "match/match_actors.h"
#include "match/match_host.h"
#include "match/match_players.h"
#include "match/match_stats.h"
#include "overlays/game/game_stats.h"
#include "runtime/game_work.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class Situation : public ::testing::Test {
protected:
    void SetUp() override {
        matchrig::boot();
        ASSERT_TRUE(matchrig::prepare(5));
        matchrig::play(60);
        msitResetForTest();
        msitSetHooks(MsitHooks{[] { return 1; }, [](int, int) { return 1; }});
        mchSetPauseEnabled(1);
    }
    void TearDown() override {
        msitResetForTest();
        matchrig::halt();
    }

    // Frames of the processor until the sequence is over; the frames it took.
    static int runSequence() {
        int frames = 0;
        do {
            msitStep();
            ++frames;
        } while ((msitStepNumber() != 0 || (msitRequest()->requestMask & (MSIT_CLOCK | MSIT_RESTART | MSIT_OUT))) &&
                 frames < 200);
        return frames;
    }
    static const MatchPlayer* playerOf(u32 actor) {
        const MatchActor* a = mchActor(actor);
        return a ? mchPlayer(a->team, a->slot) : nullptr;
    }
};

TEST_F(Situation, AwayStaminaTakesEffectAtOnce) {
    for (u8 percent : {0, 50, 100}) {
        SCOPED_TRACE(int(percent));
        MsitRequest* r = msitRequest();
        r->awayStamina = percent;
        r->requestMask = MSIT_AWAY_STAMINA;
        msitStep();
        EXPECT_EQ(msitIdle(), 1);
        EXPECT_EQ(msitStepNumber(), 0);
        EXPECT_EQ(msitRequestBit(0) | msitRequestBit(1), 0);   // no backdrop
        for (u32 slot = 0; slot < 32; ++slot) {
            const MatchPlayer* p = mchPlayer(1, slot);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->stamina, s32(s64(p->staminaFull) * percent / 100));
            EXPECT_EQ(p->staminaHold, p->stamina);
        }
    }
}

// Flag 16 takes outfield players of the side's block, never its keeper (the
// block's first actor); a count above ten takes the ten.
TEST_F(Situation, PlayersTakenOutAreNeverTheKeeper) {
    MsitRequest* r = msitRequest();
    r->period = 0;
    r->outCount[0] = 200;
    r->outCount[1] = 3;
    r->requestMask = MSIT_OUT;
    const int frames = runSequence();
    EXPECT_GE(frames, 11);   // the wait comes first
    EXPECT_LT(frames, 200);
    int out1 = 0;
    for (u32 actor = 1; actor <= 22; ++actor) {
        const MatchPlayer* p = playerOf(actor);
        ASSERT_NE(p, nullptr) << actor;
        if (actor == 1 || actor == 12) {
            EXPECT_EQ(p->inPlay, 1) << "keeper " << actor;
        } else if (actor <= 11) {
            EXPECT_EQ(p->inPlay, 0) << actor;
            EXPECT_EQ(p->matchCounts[1], 1) << actor;
        } else {
            out1 += p->inPlay == 0;
        }
    }
    EXPECT_EQ(out1, 3);
}

// Flag 1: the period's steps left scale with the minutes left; a minute past
// the period's length counts as its end.
TEST_F(Situation, TheClockTakesThePeriodAndMinute) {
    struct Case { u8 period, minute; u32 left; };
    for (const Case c : {Case{1, 0, 9000}, Case{1, 45, 0}, Case{0, 90, 0}, Case{2, 5, 6000}, Case{0, 15, 6000}}) {
        SCOPED_TRACE(int(c.period) * 100 + c.minute);
        msitResetForTest();
        mchSetPauseEnabled(1);
        gwbGet()->run.periodStepsLeft = 9000;
        MsitRequest* r = msitRequest();
        r->period = c.period;
        r->minute = c.minute;
        r->requestMask = MSIT_CLOCK;
        runSequence();
        EXPECT_EQ(gwbGet()->run.periodStepsLeft, c.left);
        EXPECT_EQ(gwbGet()->run.period, c.period);
    }
}

// The restart: kind 1 (a corner) for side 1 lies at the goal line its period
// gives; without flag 2 the restart is kind 5 for the side the period gives.
TEST_F(Situation, TheRestartFollowsThePeriod) {
    struct Case { u32 mask; u8 period; f32 x; u8 type; u8 side; };
    const Case cases[] = {{MSIT_RESTART, 0, -13465.0f, 3, 1}, {MSIT_RESTART, 1, 13465.0f, 3, 1},
                          {MSIT_CLOCK, 1, 0.0f, 0, 1}, {MSIT_CLOCK, 0, 0.0f, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.period) * 10 + int(c.mask));
        msitResetForTest();
        mchSetPauseEnabled(1);
        gwbGet()->run.restartPointX = 0.0f;
        MsitRequest* r = msitRequest();
        r->period = c.period;
        r->restartKind = 1;
        r->restartSide = 1;
        r->requestMask = c.mask;
        runSequence();
        EXPECT_EQ(gwbGet()->run.restartType, c.type);
        EXPECT_EQ(r->restartSide, c.side);
        if (c.mask == MSIT_RESTART) {
            EXPECT_EQ(gwbGet()->run.restartPointX, c.x);
        }
    }
}

// The stored match data: a 32-byte header, the statistics state, the log
// block, then the step counter (little-endian).
TEST_F(Situation, TheStoredMatchDataIsTakenOnlyWhole) {
    std::vector<u8> file(32, 0xAB);
    std::vector<u8> body(mssStateSize() + gmoLogBlockSize() + 64);
    u8* p = mssSaveState(body.data());
    ASSERT_NE(p, nullptr);
    p = gmoLogBlockSave(p);
    ASSERT_NE(p, nullptr);
    file.insert(file.end(), body.data(), p);
    for (u8 b : {0x39, 0x30, 0x00, 0x00}) file.push_back(b);   // 12345
    mchSetStepCount(7);
    EXPECT_EQ(msitApplySituation(file.data(), u32(file.size() - 1)), 0);
    EXPECT_EQ(mchGetStepCount(), 7u);
    EXPECT_EQ(msitApplySituation(file.data(), 35), 0);
    EXPECT_EQ(mchGetStepCount(), 7u);
    EXPECT_EQ(msitApplySituation(file.data(), u32(file.size())), 1);
    EXPECT_EQ(mchGetStepCount(), 12345u);
}

// A refused file changes nothing: neither the statistics state nor the log
// nor the step counter, wherever its sizes run past the file.
TEST_F(Situation, ARefusedFileChangesNothing) {
    std::vector<u8> file(32, 0xAB), body(mssStateSize() + gmoLogBlockSize() + 64);
    u8* p = gmoLogBlockSave(mssSaveState(body.data()));
    ASSERT_NE(p, nullptr);
    file.insert(file.end(), body.data(), p);
    for (u8 b : {0x39, 0x30, 0x00, 0x00}) file.push_back(b);
    matchrig::play(120);   // the match moves on from the stored state
    std::vector<u8> now(mssStateSize()), nowLog(gmoLogBlockSize() + 4);
    ASSERT_NE(mssSaveState(now.data()), nullptr);
    ASSERT_NE(gmoLogBlockSave(nowLog.data()), nullptr);
    ASSERT_NE(now, std::vector<u8>(body.begin(), body.begin() + long(now.size())));
    mchSetStepCount(7);
    const u32 stateAt = 32, logAt = stateAt + mssStateSize();
    const u32 rest = u32(file.size()) - stateAt;
    auto sizeAt = [&](std::vector<u8>& f, u32 k) { return f.data() + stateAt + 4 + 2 * k; };
    struct { const char* what; std::function<void(std::vector<u8>&)> damage; } rows[] = {
        {"a table past the file at module 0", [&](std::vector<u8>& f) { sizeAt(f, 0)[0] = 0xff, sizeAt(f, 0)[1] = 0xff; }},
        {"a table past the file at module 5", [&](std::vector<u8>& f) {
             const u32 v = u32(sizeAt(f, 5)[0] | sizeAt(f, 5)[1] << 8) + rest;
             sizeAt(f, 5)[0] = u8(v), sizeAt(f, 5)[1] = u8(v >> 8);
         }},
        {"a table past the file at module 12", [&](std::vector<u8>& f) {
             const u32 v = u32(sizeAt(f, 12)[0] | sizeAt(f, 12)[1] << 8) + rest;
             sizeAt(f, 12)[0] = u8(v), sizeAt(f, 12)[1] = u8(v >> 8);
         }},
        {"a log block too long", [&](std::vector<u8>& f) { f[logAt + 1] = 0x40; }},
    };
    for (const auto& r : rows) {
        std::vector<u8> f = file;
        r.damage(f);
        EXPECT_EQ(msitApplySituation(f.data(), u32(f.size())), 0) << r.what;
        std::vector<u8> after(mssStateSize()), afterLog(gmoLogBlockSize() + 4);
        mssSaveState(after.data());
        gmoLogBlockSave(afterLog.data());
        EXPECT_EQ(after, now) << r.what;
        EXPECT_EQ(afterLog, nowLog) << r.what;
        EXPECT_EQ(mchGetStepCount(), 7u) << r.what;
    }
}

// Resuming with changes already made: the next change writes its record
// behind theirs and counts against the side's substitutions; the plans still
// pending stay inside the seven entries.
TEST_F(Situation, ResumedChangesMoveTheEntryIndexOn) {
    u8* c = mtdSubCounters(0);
    c[0] = 6;
    MsitRequest* r = msitRequest();
    r->subCounters[0] = 2;
    r->subCounters[1] = 0;
    r->requestMask = MSIT_SUBS;
    msitStep();
    EXPECT_EQ(msitIdle(), 1);
    MatchRunState& run = gwbGet()->run;
    EXPECT_EQ(run.sideEntryIndex[0], 2);
    EXPECT_EQ(run.sideEntryIndex[1], 0);
    EXPECT_EQ(c[1], 2);
    EXPECT_EQ(c[2], 2);
    EXPECT_EQ(c[0], 5);
    EXPECT_EQ(gmoSubstitutionsLeft(0), kGmoSubstitutions - 2);
    SideTeamRecord* t = mtdSideTeam(0);
    const u8 made0 = t->subPlans[0][0], made1 = t->subPlans[1][0];
    GmoEngine* e = gmoEngine("test");
    ASSERT_NE(e, nullptr);
    gmoChangeMade(e, 0, t->order[4], t->order[12], 4, GMO_CHANGE_INJURY);
    EXPECT_EQ(t->subPlans[0][0], made0);
    EXPECT_EQ(t->subPlans[1][0], made1);
    EXPECT_EQ(t->subPlans[2][0], t->order[12]);
    EXPECT_EQ(run.sideEntryIndex[0], 3);
    EXPECT_EQ(gmoSubstitutionsLeft(0), 0u);
}

TEST_F(Situation, RestartCodesByKind) {
    const s32 want[] = {4, 3, 2, 5, 1, 0, 0, 0};
    for (u32 k = 0; k < 8; ++k) EXPECT_EQ(msitRestartCode(k), want[k]) << k;
}

}  // namespace
