// The position masks of a formation and the scarcity of a position: how many candidates are fit for it
// (N, aptitude 9 and up; V of them with two or more positions; P nearly fit)
// against the unfixed positions of its category (C).
#include "squad_fixture.h"

#include "football/position_ratings.h"
#include "match/squad_engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using squadfix::Squad;

// Aptitude flags by category: byte category + 1, bit 7.
void flag(Squad& q, int s, int category) { q.snaps[s].bytes[category + 1] |= 0x80; }

TEST(SquadScarcity, ByFitCandidatesAgainstTheCategorysOpenPositions) {
    // position 9 plays code 36 (strikers, category 12), as does position 10: C is 2
    struct Case {
        const char* what;
        int fit, twoPositions, near, looseOnly, fixedTen, loose, expect;
    } cases[] = {
        {"N < C, none near", 0, 0, 0, 0, 0, 0, 0},
        {"N < C, one spare", 1, 0, 2, 0, 0, 0, 2},
        {"N < C, two spare", 0, 0, 4, 0, 0, 0, 3},
        {"N < C, all near taken", 1, 0, 1, 0, 0, 0, 0},
        {"N = C without P", 2, 0, 0, 0, 0, 0, 1},
        {"N = C with P", 2, 0, 1, 0, 0, 0, 3},
        {"N = C once position 10 is fixed", 1, 0, 0, 0, 1, 0, 1},
        {"N > C, V >= N", 3, 3, 0, 0, 0, 0, 4},
        {"N > C, d 4", 3, 2, 0, 0, 0, 0, 4},
        {"N > C, d 5", 3, 0, 0, 0, 0, 0, 5},
        {"N > C, d 6", 4, 0, 0, 0, 0, 0, 6},
        {"N > C, d above 6", 7, 0, 0, 0, 0, 0, 6},
        {"level 5 is near only when loose", 0, 0, 0, 3, 0, 1, 2},
        {"level 5 is not near when strict", 0, 0, 0, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Squad q;
        u8 cand[32] = {}, fixed[11] = {};
        fixed[10] = u8(c.fixedTen);
        int s = 0;
        for (int i = 0; i < c.fit; ++i, ++s) {
            flag(q, s, 12);
            if (i < c.twoPositions) flag(q, s, 11);
            cand[s] = 1;
        }
        for (int i = 0; i < c.near; ++i, ++s) flag(q, s, 11), cand[s] = 1;    // level 7
        for (int i = 0; i < c.looseOnly; ++i, ++s) flag(q, s, 9), cand[s] = 1;   // level 5
        flag(q, 30, 12);   // fit, but no candidate
        cand[31] = 1;      // a candidate fit for nothing
        EXPECT_EQ(sqaScarcity(&q.w, cand, 9, fixed, c.loose), c.expect);
    }
}

// Each position starts from its category's masks; the formation's shape
// takes bits away (and the mark flag adds one) as the table says.
TEST(SquadMasks, TheFormationsShapeAdjustsTheCategoryMasks) {
    constexpr u32 b1 = 1u << 1, b4 = 1u << 4, b8 = 1u << 8, b11 = 1u << 11, b16 = 1u << 16, b17 = 1u << 17,
                  b18 = 1u << 18, b23 = 1u << 23;
    struct Change { int pos; u32 drop; u32 addK1; };
    struct Case {
        const char* what;
        u8 codes[11];
        u8 x[10];   // first coordinate of positions 1-10
        int mark;
        std::vector<Change> changes;
    } cases[] = {
        {"category 3 with a code 3: codes 2, 6, 1 and 7 lose bit 23",
         {0, 2, 3, 6, 1, 7, 10, 10, 11, 36, 20}, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 0,
         {{1, b23 | b1 | b4, 0}, {3, b23, 0}, {4, b23, 0}, {5, b23, 0}, {9, b8 | b11 | b16, 0}}},
        {"category 3 without a code 3: codes 1 and 7 keep it",
         {0, 2, 1, 7, 4, 5, 10, 10, 11, 36, 20}, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 0,
         {{1, b23 | b1 | b4, 0}, {9, b8 | b11 | b16, 0}}},
        {"category 12: the furthest forward, marked; the other loses bit 17",
         {0, 4, 5, 8, 9, 10, 15, 16, 24, 36, 37}, {60, 60, 60, 60, 40, 60, 60, 60, 90, 80}, 1,
         {{9, b8 | b11 | b16, b18}, {10, b17, 0}}},
        {"category 12 on a tie: no one is the furthest, both lose bit 17",
         {0, 4, 5, 8, 9, 10, 15, 16, 24, 36, 37}, {60, 60, 60, 60, 40, 60, 60, 60, 90, 90}, 1,
         {{9, b17, 0}, {10, b17, 0}}},
        {"category 5 none below 48: position 1 loses bits 1 and 4",
         {0, 2, 4, 4, 4, 10, 11, 15, 16, 24, 29}, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 0,
         {{1, b1 | b4 | b23, 0}}},
        {"category 5: the first of the smallest below 48",
         {0, 4, 4, 4, 4, 10, 11, 15, 16, 24, 29}, {10, 20, 30, 40, 47, 30, 70, 80, 90, 100}, 0,
         {{6, b1 | b4, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Squad q;
        std::memcpy(q.w.codes, c.codes, 11);
        for (int p = 0; p < 10; ++p) q.w.coords[p][0] = c.x[p];
        u32 masks[11][3];
        sqaSetPositionMasks(&q.w, c.mark, masks);
        for (int p = 0; p < 11; ++p) {
            u32 want[3];
            sqaCategoryMasks(pabPositionCategory(c.codes[p]), want);
            for (const Change& ch : c.changes)
                if (ch.pos == p) {
                    for (u32& m : want) m &= ~ch.drop;
                    want[1] |= ch.addK1;
                }
            for (int k = 0; k < 3; ++k) EXPECT_EQ(masks[p][k], want[k]) << "position " << p << " mask " << k;
        }
    }
}

}  // namespace
