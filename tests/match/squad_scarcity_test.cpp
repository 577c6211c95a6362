// The scarcity of a formation position: how many candidates are fit for it
// (N, aptitude 9 and up; V of them with two or more positions; P nearly fit)
// against the unfixed positions of its category (C).
#include "squad_fixture.h"

#include "match/squad_engine.h"

#include <gtest/gtest.h>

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

}  // namespace
