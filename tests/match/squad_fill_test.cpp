// The greedy fill of the line-up engine: positions filled in passes by
// scarcity, a player two positions chose settled between them, and the
// scarcities recomputed after every pass that assigned somebody.
#include "squad_fixture.h"

#include "match/squad_engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

namespace {

using squadfix::Squad;

// Ability bytes as a snapshot stores them: the aptitude flag of category c is
// bit 7 of byte c + 1 (the keeper's, category 0, of byte 2); the low seven
// bits of bytes 2-27 feed the skill ratings; bit 7 of byte 24 is rating 18.
constexpr int flagByte(int category) { return category == 0 ? 2 : category + 1; }

// Skill bytes at which a centre back rates the same at code 3 as at a wing
// code, which beside a code 3 goes without rating 23 (bit 5 of byte 30).
constexpr u8 kEqualStrength = 120, kEqualByte30 = 0x78;

struct Fill {
    Squad q;
    LineupLists l{};

    Fill() {
        for (auto& s : q.snaps) s.bytes[0] = 21;   // right-footed, no side penalty
    }
    void formation(std::initializer_list<u8> codes) {
        int p = 0;
        for (u8 c : codes) q.w.codes[p++] = c;
    }
    void fit(int s, int category) { q.snaps[s].bytes[flagByte(category)] |= 0x80; }
    void strength(int s, u8 v) {
        for (int b = 2; b < 28; ++b) q.snaps[s].bytes[b] = u8((q.snaps[s].bytes[b] & 0x80) | v);
    }
    // Lists as the engine starts them, every position but the open ones
    // already holding its filler (squad slot = position).
    void start(std::initializer_list<int> open, int markFlag = 0) {
        std::memset(&l, 0, sizeof l);
        std::memset(l.assign, 255, sizeof l.assign);
        for (int s = 0; s < 32; ++s) l.cand[s] = 1;
        for (int p = 0; p < 11; ++p) {
            bool isOpen = false;
            for (int o : open) isOpen = isOpen || o == p;
            if (isOpen) continue;
            l.assign[p] = u8(p);
            l.taken[p] = 1;
            l.cand[p] = 0;
            l.fixed[p] = 1;
        }
        sqaSetPositionMasks(&q.w, markFlag, l.masks);
    }
    int rate(int slot, int pos) const {
        return sqaRatePlayer(LineupLevels{}, &q.snaps[slot], q.w.codes[pos], l.masks[pos], 100);
    }
    int scarcity(int pos, int loose) const { return sqaScarcity(&q.w, l.cand, pos, l.fixed, loose); }
    void run(int loose = 0) { sqaGreedyFill(LineupLevels{}, &q.w, l, loose); }
};


// Both forward places have scarcity 3 (one fit striker, three nearly fit)
// and both choose the striker in the same pass: he stays where he rates
// higher, the later place on equal ratings; the other place takes the first
// of the rest.
TEST(SquadFill, TwoPlacesOfScarcityThreeKeepASharedPlayerWhereHeRatesHigher) {
    const struct {
        const char* what;
        u8 x9, x10;   // first coordinates: the furthest forward gains rating 18
        int striker;
    } cases[] = {
        {"the later place further forward", 42, 46, 10},
        {"the earlier place further forward", 46, 42, 9},
        {"level: equal ratings", 44, 44, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fill f;   // places 9 and 10 play code 36
        f.q.w.coords[8][0] = c.x9;
        f.q.w.coords[9][0] = c.x10;
        f.fit(20, 12);
        f.q.snaps[20].bytes[24] |= 0x80;
        for (int s : {21, 22, 23}) f.fit(s, 11);   // aptitude 7 for the strikers' category
        f.start({9, 10}, 1);
        for (int loose : {0, 1}) {
            ASSERT_EQ(f.scarcity(9, loose), 3);
            ASSERT_EQ(f.scarcity(10, loose), 3);
        }
        const int other = c.striker == 9 ? 10 : 9;
        if (c.x9 == c.x10) ASSERT_EQ(f.rate(20, 9), f.rate(20, 10));
        else ASSERT_GT(f.rate(20, c.striker), f.rate(20, other));
        f.run();
        EXPECT_EQ(f.l.assign[c.striker], 20);
        EXPECT_EQ(f.l.assign[other], 21);
        EXPECT_TRUE(f.l.fixed[9] && f.l.fixed[10]);
        EXPECT_TRUE(f.l.taken[20] && f.l.taken[21] && !f.l.cand[20] && !f.l.cand[21]);
        EXPECT_TRUE(f.l.cand[22] && f.l.cand[23]);
        for (int p = 0; p < 9; ++p) EXPECT_EQ(f.l.assign[p], p);
    }
}

// A place of strict scarcity 0 (nobody else there is nearly fit) keeps the
// player both places chose, even where he rates higher at the other; when
// both are 0 the earlier place keeps him.
TEST(SquadFill, AStrictScarcityOfZeroKeepsTheSharedPlayer) {
    const struct {
        const char* what;
        u8 code9, code10;
        bool near;        // three players nearly fit for the strikers
        int strict9, strict10, keeper, rest;
    } cases[] = {
        {"the later place alone at 0", 36, 29, true, 3, 0, 10, 21},
        {"both at 0: the earlier place", 24, 29, false, 0, 0, 9, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fill f;
        f.q.w.codes[9] = c.code9;
        f.q.w.codes[10] = c.code10;
        f.fit(20, 12);   // aptitude 9 at 36, 6 at 29, 5 at 24
        if (c.near)
            for (int s : {21, 22, 23}) f.fit(s, 11);
        f.start({9, 10});
        ASSERT_EQ(f.scarcity(9, 1), f.scarcity(10, 1));   // chosen in the same pass
        ASSERT_EQ(f.scarcity(9, 0), c.strict9);
        ASSERT_EQ(f.scarcity(10, 0), c.strict10);
        const int other = c.keeper == 9 ? 10 : 9;
        ASSERT_GT(f.rate(20, other), f.rate(20, c.keeper));
        f.run();
        EXPECT_EQ(f.l.assign[c.keeper], 20);
        EXPECT_EQ(f.l.assign[other], c.rest);
    }
}

// On equal ratings a code-3 place set against a wing place (codes 1, 2, 6, 7)
// keeps the player both chose; between two wings the later place keeps him.
TEST(SquadFill, CodeThreeKeepsASharedPlayerAgainstAWingOnEqualRatings) {
    const struct {
        const char* what;
        int k, j, keeper;
    } cases[] = {
        {"code 3 first, code 1 later", 2, 4, 2},
        {"code 2 first, code 3 later", 1, 2, 2},
        {"codes 2 and 1: two wings", 1, 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fill f;   // the back four: codes 2, 3, 3, 1
        for (int s : {20, 21}) {
            f.fit(s, 3);
            f.strength(s, kEqualStrength);
            f.q.snaps[s].bytes[30] = kEqualByte30;
        }
        f.start({c.k, c.j});
        ASSERT_EQ(f.scarcity(c.k, 0), f.scarcity(c.j, 0));
        ASSERT_GE(f.scarcity(c.k, 0), 1);
        ASSERT_EQ(f.rate(20, c.k), f.rate(20, c.j));
        f.run();
        EXPECT_EQ(f.l.assign[c.keeper], 20);
        EXPECT_EQ(f.l.assign[c.keeper == c.k ? c.j : c.k], 21);
    }
}

// Marked players count against the mark limit from the moment a place takes
// one in a pass, starters already placed included; past it the best unmarked
// player is taken, and a place with none fit stays empty in the strict fill.
TEST(SquadFill, MarkedPlayersStopAtTheMarkLimit) {
    const struct {
        const char* what;
        u8 limit;
        bool markedStarter;   // the keeper already placed is marked
        int markedTaken, filled;
    } cases[] = {
        {"limit 1", 1, false, 1, 2},
        {"limit 2", 2, false, 2, 2},
        {"limit 1 reached by a starter", 1, true, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fill f;
        f.q.w.codes[10] = 31;   // category 11 beside the striker's 12
        f.q.w.markLimit = c.limit;
        f.q.w.marked[0] = c.markedStarter;
        f.fit(20, 12);   // each marked player the best at one place
        f.fit(21, 11);
        f.fit(22, 11);
        f.fit(22, 12);
        f.strength(20, 60);
        f.strength(21, 60);
        f.q.w.marked[20] = f.q.w.marked[21] = 1;
        f.start({9, 10});
        ASSERT_EQ(f.scarcity(9, 1), f.scarcity(10, 1));   // both in one pass
        ASSERT_GT(f.rate(20, 9), f.rate(21, 9));
        ASSERT_GT(f.rate(21, 10), f.rate(20, 10));
        f.run();
        int marked = 0, filled = 0, unmarked = 0;
        for (int p : {9, 10}) {
            const u8 s = f.l.assign[p];
            if (s == 255) continue;
            ++filled;
            marked += f.q.w.marked[s];
            unmarked += s == 22;
        }
        EXPECT_EQ(marked, c.markedTaken);
        EXPECT_EQ(filled, c.filled);
        EXPECT_EQ(unmarked, c.filled - c.markedTaken);
    }
}

// A pass that assigns without any sharing still recomputes the scarcities:
// once the only fit striker has gone to the one place he alone could fill,
// the strikers' place drops to scarcity 0 and takes the nearly-fit player
// whom the midfield place (scarcity 2) rates best too; the midfield place
// then takes the other.
TEST(SquadFill, APassWithoutSharingRecomputesTheScarcities) {
    Fill f;
    f.q.w.codes[6] = 19;    // category 7
    f.q.w.codes[9] = 36;    // category 12
    f.q.w.codes[10] = 29;   // category 10
    f.fit(20, 12);          // 9 at 36, 6 at 29, nothing at 19
    f.fit(21, 9);           // 5 at 36, 7 at 19, nothing at 29
    f.strength(21, 40);
    f.fit(22, 5);           // 7 at 19 only
    f.start({6, 9, 10});
    ASSERT_EQ(f.scarcity(9, 1), 3);
    ASSERT_EQ(f.scarcity(10, 1), 0);
    ASSERT_EQ(f.scarcity(6, 1), 2);
    ASSERT_GT(f.rate(21, 6), f.rate(22, 6));
    f.run();
    EXPECT_EQ(f.l.assign[10], 20);
    EXPECT_EQ(f.l.assign[9], 21);
    EXPECT_EQ(f.l.assign[6], 22);
}

}  // namespace
