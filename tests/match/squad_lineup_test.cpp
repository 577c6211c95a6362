// The line-up engine's strategy placements, resting and the foot mirror on
// hand-built squads.
#include "squad_fixture.h"

#include "console/memory.h"
#include "football/formations.h"
#include "football/team_strategy.h"
#include "runtime/game_work.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using squadfix::Squad;

const u8 kAll[32] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

struct Lineup : ::testing::Test {
    Squad q;
    void SetUp() override {
        mem::init();
        stgResetAll();
        gwbGet()->gameMode = GAME_MODE_LEAGUE;
        sqaResetFirstRested();
        frmRecord(0)->levels[0] = frmRecord(0)->levels[1] = 2;
        for (auto& s : q.snaps) s.bytes[0] = 21;   // right-footed: no foot penalty at the forward codes
    }
    void TearDown() override {
        stgResetAll();
        gwbGet()->gameMode = 0;
    }
    // Ratings v for all 34 bytes, registered at `registered`, with the aptitude
    // flag of `category` (none below 0).
    void player(int s, u8 v, int registered, int category) {
        u8* b = q.snaps[s].bytes;
        std::memset(b + 2, v, 34);
        b[0] = 21;
        b[1] = u8(registered << 4);
        b[29] = 0;
        if (category >= 0) b[category == 0 ? 2 : category + 1] |= 0x80;
    }
    int at(int slot) const {
        for (int p = 0; p < 32; ++p)
            if (q.w.order[p] == slot) return p;
        return -1;
    }
    void run(int keepBench = 1) { sqaChooseLineup(&q.w, 0, kAll, keepBench, 0); }
};

// Three forwards by instruction share two forward places: the first takes
// the first of his best, the later ones the highest free positions from 10
// down; the key player comes last, and only on a computer side. Without a
// computer side the instructions count in game modes 0 and 17 only.
TEST_F(Lineup, StrategyPlayersTakeTheirBestPositionsInOrder) {
    const struct { u8 computer, mode; int a, b, c, key; } cases[] = {
        {1, GAME_MODE_LEAGUE, 9, 10, 8, 7},
        {0, GAME_MODE_EXHIBITION, 9, 10, 8, -1},
        {0, 17, 9, 10, 8, -1},
        {0, GAME_MODE_LEAGUE, -1, -1, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.computer) << "/" << int(c.mode));
        SetUp();
        q.keeper(0, 60);
        player(20, 90, 12, 12);   // two strong forwards
        player(21, 90, 12, 12);
        player(22, 20, 12, 12);   // and two weak ones that lose every tie to the others
        player(24, 20, 12, 12);
        q.w.computerSide = c.computer;
        gwbGet()->gameMode = c.mode;
        stgSetInstruction(0, 1, 20, 0, 0, 0);
        stgSetInstruction(0, 4, 21, 0, 0, 1);
        stgSetInstruction(0, 6, 22, 0, 0, 2);
        stgSetPlayerA(0, 24);
        run();
        if (c.a >= 0) {
            EXPECT_EQ(at(20), c.a);
            EXPECT_EQ(at(21), c.b);
            EXPECT_EQ(at(22), c.c);
        } else {
            EXPECT_GE(at(22), 11);   // on his own he is nobody's first choice
        }
        if (c.key >= 0) EXPECT_EQ(at(24), c.key);
        else EXPECT_GE(at(24), 11);
        EXPECT_EQ(at(0), 0);
    }
}

// A strategy player whose best place is in goal stands there only when he is
// a registered goalkeeper; otherwise he takes his second best.
TEST_F(Lineup, AnOutfieldStrategyPlayerBestInGoalTakesHisSecondBest) {
    for (int registered : {0, 5}) {
        SCOPED_TRACE(registered);
        SetUp();
        q.keeper(0, 60);
        player(23, 95, registered, 0);
        q.snaps[23].bytes[17] = q.snaps[23].bytes[27] = 127;
        stgSetInstruction(0, 1, 23, 0, 0, 0);
        struct R {
            int v, p;
        } r[11];
        for (int p = 0; p < 11; ++p) r[p] = {sqaRateForCodeFull(LineupLevels{}, &q.snaps[23], q.w.codes[p]), p};
        std::stable_sort(r, r + 11, [](const R& a, const R& b) { return a.v > b.v; });
        ASSERT_EQ(r[0].p, 0);
        run();
        EXPECT_EQ(at(23), registered == 0 ? 0 : r[1].p);
    }
}

// Resting: the rest-first player, then the highest scores (strain adds five a
// point), while some are left to rest; keepers and needed specialists stay.
TEST_F(Lineup, RestingLeavesOutTheRestFirstAndTheHighestScores) {
    struct Case {
        const char* what;
        int count;
        bool needed;   // the rest-first player is the only forward
        bool special;  // the strategy's special mode: nobody rests
        bool twelve;   // only twelve candidates
    };
    const Case cases[] = {
        {"two", 2, false, false, false},
        {"needed", 2, true, false, false},
        {"special", 2, false, true, false},
        {"twelve", 3, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        q.keeper(0, 60);
        player(25, 90, 5, c.needed ? 12 : -1);
        player(28, 90, 5, -1);
        player(30, 90, 5, -1);
        q.w.strain[30] = 60;   // 300 more than slot 28
        if (c.twelve)
            for (int s = 11; s < 32; ++s) q.w.available[s] = s == 25;
        stgSetTeamByte4(0, c.count);
        stgSetPlayerB(0, 25);
        if (c.special) stgSetMode(0, 0);
        run();
        const bool rest25 = !c.needed && !c.special;
        EXPECT_EQ(at(25) >= 11, rest25);
        EXPECT_EQ(sqaFirstRested(0), rest25 ? 25 : c.special ? 255 : 30);
        if (!c.twelve) {
            EXPECT_EQ(at(30) >= 11, !c.special);
            EXPECT_EQ(at(28) >= 11, c.needed);
        } else {
            for (int s = 0; s < 11; ++s) EXPECT_LT(at(s), 11) << s;   // three to rest, but only one may go
        }
        EXPECT_EQ(at(0), 0);   // the keeper scores nothing
    }
}

// A two-footed wide player on the left by instruction makes way for a
// left-only winger when the mirror raises the total; one who is not
// two-footed stays where he was put.
TEST_F(Lineup, TheFootMirrorMovesATwoFootedPlayerAcross) {
    for (int pref : {2, 0}) {
        SCOPED_TRACE(pref);
        SetUp();
        const u8 codes[11] = {0, 2, 3, 3, 1, 15, 16, 36, 36, 36, 36};
        std::memcpy(q.w.codes, codes, 11);
        q.keeper(0, 60);
        for (int s = 1; s < 32; ++s) q.snaps[s].bytes[29] = 0x80;   // the others play either side
        player(20, 90, 6, 6);
        q.snaps[20].bytes[29] = u8(pref << 6);
        player(21, 50, 6, 6);   // left-footed, a little weaker on the right
        q.snaps[21].bytes[28] = 6 << 3;
        q.snaps[21].bytes[29] = 7 << 3;
        const int left = sqaRateForCodeFull(LineupLevels{}, &q.snaps[21], 15);
        const int right = sqaRateForCodeFull(LineupLevels{}, &q.snaps[21], 16);
        ASSERT_GT(left, right);
        ASSERT_LT(left - right, 15);   // too little for the exchange pass on its own
        stgSetInstruction(0, 1, 20, 0, 0, 0);
        run();
        EXPECT_EQ(at(20), pref == 2 ? 6 : 5);
        EXPECT_EQ(at(21), pref == 2 ? 5 : 6);
    }
}

}  // namespace
