/*
 * Picks a line-up by rating each of 32 squad slots against the eleven position codes and writing
 * the result back as a new order. Levels and exclusions of a computer side are settled first; then
 * the order is repaired, entries not up for reselection are kept, and the rest are filled from the
 * candidates. The taken, cand, assign and fixed lists carry the state between these steps and have
 * to agree with each other. Between the repair and the write-back the order itself stays
 * untouched, which lets a trial line-up start again from it.
 */
#include "match/squad_engine.h"

#include "football/formations.h"
#include "football/position_ratings.h"
#include "football/team_strategy.h"
#include "match/match_players.h"
#include "match/match_stats.h"
#include "match/squad_management.h"
#include "runtime/game_work.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

// One category's rating recipe: three groups of rating bits, each with a weight in tenths. The
// level arrays adjust the weights of the second and third group, bonus is added after scaling, and
// code is the position code that stands for the category.
struct CategoryTable {
    u32 masks[3];
    u8 weights[3];
    s8 level1[5];
    s8 level2[5];
    u8 bonus;
    u8 code;
};

// bits({8, 9}) gives 0x300; the numbers are rating indices, and sqaRatePlayer reads 0 to 25.
constexpr u32 bits(std::initializer_list<int> list) {
    u32 m = 0;
    for (int b : list) m |= 1u << b;
    return m;
}

constexpr u32 kDefA = bits({8, 9, 11, 24}), kDefB = bits({20, 21, 22, 23});
constexpr u32 kWideA = bits({1, 4, 6, 7, 9, 10, 11}), kWideB = bits({1, 4, 20, 22});
// Tenths added to a group's weight at levels 0 to 4.
constexpr s8 kLowLevel[5] = {-1, -1, 0, 0, 0}, kHighLevel[5] = {0, 0, 0, 1, 1};
constexpr s8 kOneLow[5] = {-1, 0, 0, 0, 0}, kOneHigh[5] = {0, 0, 0, 0, 1};
constexpr s8 kFlat[5] = {0, 0, 0, 0, 0};

// An array cannot initialise an array member, so the macro spells out the five elements.
#define LV(a) {a[0], a[1], a[2], a[3], a[4]}
// The row number is the category. Row 1 weighs its second group at 6 tenths, which becomes 5 at
// level 0 or 1, and adds 40 points.
constexpr CategoryTable kCategories[13] = {
    {{0, bits({19}), bits({25})}, {10, 10, 10}, LV(kFlat), LV(kFlat), 0, 0},
    {{0, kDefA, kDefB}, {10, 6, 10}, LV(kLowLevel), LV(kHighLevel), 40, 5},
    {{0, kDefA, kDefB}, {10, 3, 10}, LV(kLowLevel), LV(kHighLevel), 40, 4},
    {{0, kDefA, kDefB}, {10, 3, 10}, LV(kLowLevel), LV(kHighLevel), 10, 3},
    {{0, kWideA, kWideB}, {10, 10, 8}, LV(kOneLow), LV(kOneHigh), 10, 8},
    {{bits({2}), bits({1, 4, 6, 9, 11}), bits({3, 8, 20, 22, 24})}, {10, 9, 10}, LV(kOneLow), LV(kOneHigh), 40, 12},
    {{bits({2, 5}), kWideA, kWideB}, {10, 10, 8}, LV(kOneLow), LV(kOneHigh), 40, 15},
    {{bits({0, 2}), bits({1, 4, 8, 9, 11, 12, 13, 16}), bits({3, 8, 24})}, {10, 10, 10}, {-1, 0, 0, 0, 1},
     {-1, 0, 0, 0, 1}, 40, 19},
    {{bits({0, 2, 5}), bits({7, 9, 10, 11}), bits({1, 4, 20})}, {10, 10, 7}, {0, 0, 0, 0, 1}, {-1, 0, 0, 0, 0}, 40, 22},
    {{bits({2}), bits({3, 4, 6, 7, 8, 9, 11, 12, 13, 14, 16}), bits({20})}, {10, 10, 4}, {0, 0, 0, 1, 1},
     {-1, -1, 0, 0, 0}, 40, 26},
    {{bits({2, 5}), bits({6, 9, 10, 12, 15}), bits({20})}, {10, 10, 2}, {0, 0, 0, 1, 1}, {-1, -1, 0, 0, 0}, 10, 29},
    {{bits({2}), bits({4, 6, 7, 8, 11, 12, 13, 14, 15, 16}), bits({20})}, {10, 10, 3}, {0, 0, 0, 1, 1},
     {-1, -1, 0, 0, 0}, 25, 33},
    {{bits({2}), bits({4, 6, 7, 8, 11, 12, 14, 15, 16, 17}), bits({20})}, {10, 10, 2}, {0, 0, 0, 1, 1},
     {-1, -1, 0, 0, 0}, 0, 38},
};
#undef LV

// Percent of each group's value left at fitness 0; from fitness 90 upward nothing is lost.
constexpr int kFatigue[3] = {30, 25, 45};

int category(int code) { return pabPositionCategory(code); }

// A slot without a snapshot has aptitude 0, so the strict fill passes it over.
int aptitude(const AbilitySnapshot* s, int code) {
    return s ? int(pabAptitudeForPosition(s->bytes, u8(code))) : 0;
}

// The adjustment arrays have five entries, so any higher level uses the last.
int level(u8 p) { return p > 4 ? 4 : p; }

// Per side, the first slot restPlayers set aside since the last reset, 255 when none.
u8 gFirstRested[2] = {255, 255};

// Uses the masks adjusted to this formation, so the same player can rate differently at two
// positions of one category.
int rateAt(LineupLevels lv, const LineupWork* w, const LineupLists& l, int slot, int pos) {
    return sqaRatePlayer(lv, w->abilities[slot], w->codes[pos], l.masks[pos], sqaWorkFitness(w, slot));
}

int countAssigned(const LineupLists& l, u8 slot) {
    int n = 0;
    for (int p = 0; p < 11; ++p) n += l.assign[p] == slot;
    return n;
}

// Counts positions, not players: a marked player shared by two positions counts twice until the
// sharing is settled.
int assignedMarked(const LineupWork* w, const LineupLists& l) {
    int n = 0;
    for (int p = 0; p < 11; ++p) n += l.assign[p] != 255 && w->marked[l.assign[p]];
    return n;
}

void place(LineupLists& l, int pos, u8 slot) {
    if (l.fixed[pos]) {
        pos = -1;
        // A position already fixed sends the player to the highest open one from 10 down to 1.
        // Position 0 is not used as a substitute, and with nothing open the player stays a
        // candidate.
        for (int p = 10; p >= 1; --p)
            if (!l.fixed[p]) {
                pos = p;
                break;
            }
        if (pos < 0) return;
    }
    // These four change together: a slot left in cand could be picked again, and a position left
    // unfixed would still count as open in sqaScarcity.
    l.assign[pos] = slot;
    l.taken[slot] = 1;
    l.cand[slot] = 0;
    l.fixed[pos] = 1;
}

}  // namespace

// Fills open positions, scarcest first: pass r admits those with scarcity up to r, and each takes
// its best-rated candidate. A nonzero loose drops the minimum aptitude of 4. Each restart leaves
// at least one more position filled, so the restarts end.
void sqaGreedyFill(LineupLevels lv, const LineupWork* w, LineupLists& l, int loose) {
    int sc[11];
    for (int p = 0; p < 11; ++p) sc[p] = sqaScarcity(w, l.cand, p, l.fixed, 1);
    for (int r = 0; r <= 7; ++r) {
        u8 chosen[11];
        std::memset(chosen, 255, sizeof chosen);
        bool any = false;
        int markedNow = assignedMarked(w, l);
        for (int p = 0; p < 11; ++p) {
            if (l.assign[p] != 255 || sc[p] > r) continue;
            int best = -1, bestSlot = -1;
            for (int s = 0; s < 32; ++s) {
                // taken and cand are not updated until the loop over positions is done, so two
                // positions can choose the same slot in one pass.
                if (l.taken[s] || !l.cand[s]) continue;
                // markedNow grows with the picks of this pass, so marked players stop being
                // eligible once the limit is reached.
                if (w->marked[s] && markedNow >= w->markLimit) continue;
                if (!loose && aptitude(w->abilities[s], w->codes[p]) < 4) continue;
                const int v = rateAt(lv, w, l, s, p);
                if (v > best) {
                    best = v;
                    bestSlot = s;
                }
            }
            if (bestSlot < 0) continue;
            chosen[p] = u8(bestSlot);
            l.assign[p] = u8(bestSlot);
            markedNow += w->marked[bestSlot];
            any = true;
        }
        if (!any) continue;
        // When two positions chose the same player, the picks without a rival are released and
        // only the conflict is settled in this pass. The released players return to cand and
        // compete again after the restart.
        bool shared = false;
        for (int p = 0; p < 11; ++p)
            if (chosen[p] != 255 && countAssigned(l, chosen[p]) > 1) shared = true;
        for (int p = 0; p < 11; ++p) {
            if (chosen[p] == 255) continue;
            l.taken[chosen[p]] = 1;
            l.cand[chosen[p]] = 0;
            if (countAssigned(l, chosen[p]) == 1) {
                if (shared) {
                    l.assign[p] = 255;
                    l.taken[chosen[p]] = 0;
                    l.cand[chosen[p]] = 1;
                } else {
                    l.fixed[p] = 1;
                }
            }
        }
        // After every pass that assigned: each scarcity recomputed with the
        // own choice counted back, each shared player settled, the smaller
        // scarcity kept.
        int fresh[11];
        for (int p = 0; p < 11; ++p) {
            const u8 own = l.assign[p];
            // The position's own player is counted back in for the moment, otherwise his removal
            // from cand would make the position look scarcer than it is.
            if (own != 255) l.cand[own] = 1;
            fresh[p] = sqaScarcity(w, l.cand, p, l.fixed, 1);
            if (own != 255) l.cand[own] = 0;
        }
        for (int k = 0; k < 11; ++k)
            for (int j = k + 1; j < 11; ++j) {
                const u8 s = l.assign[k];
                if (s == 255 || l.assign[j] != s) continue;
                l.cand[s] = 1;
                const int sk = sqaScarcity(w, l.cand, k, l.fixed, 0), sj = sqaScarcity(w, l.cand, j, l.fixed, 0);
                l.cand[s] = 0;
                bool keepK;
                // A position with scarcity 0 keeps the player, since it has no spare candidates to
                // turn to.
                if (sk == 0) keepK = true;
                else if (sj == 0) keepK = false;
                else {
                    int u = rateAt(lv, w, l, s, k), v = rateAt(lv, w, l, s, j);
                    auto wing = [](int c) { return c == 1 || c == 2 || c == 6 || c == 7; };
                    // On equal ratings code 3 wins over codes 1, 2, 6 and 7; zeroing the rival's
                    // rating decides the comparison below.
                    if (u == v && w->codes[k] == 3 && wing(w->codes[j])) v = 0;
                    else if (u == v && w->codes[j] == 3 && wing(w->codes[k])) u = 0;
                    // With scarcities 3 and 5 the higher rating keeps the player, and a tie goes
                    // to j. With 1 and 3 the position at 1 keeps him whatever the ratings.
                    if ((sk >= 2 && sj >= 2) || sk == sj) keepK = u > v;
                    else keepK = sk <= sj;
                }
                l.assign[keepK ? j : k] = 255;
            }
        // Scarcity can only fall within one call, so a position that lost its player keeps its
        // early turn.
        for (int p = 0; p < 11; ++p) sc[p] = std::min(sc[p], fresh[p]);
        for (int p = 0; p < 11; ++p) l.fixed[p] = l.assign[p] != 255;
        r = -1;   // anything assigned: the passes start again
    }
}

namespace {

void lowestFree(LineupLists& l, int from, int to) {
    // Tests use across all 32 entries, bench included, so no slot gets in twice. Neither rating
    // nor availability is considered.
    for (int p = from; p < to; ++p) {
        if (l.assign[p] != 255) continue;
        for (int s = 0; s < 32; ++s) {
            bool used = false;
            for (int q = 0; q < 32 && !used; ++q) used = l.assign[q] == s;
            if (!used) {
                l.assign[p] = u8(s);
                break;
            }
        }
    }
}

}  // namespace

void sqaFillPositions(LineupLevels lv, const LineupWork* w, LineupLists& l) {
    // The strict fill runs first so that suited players are placed before the loose one gives out
    // what is left; lowestFree then closes any gap, because the exchanges below index by every
    // assigned slot.
    sqaGreedyFill(lv, w, l, 0);
    sqaGreedyFill(lv, w, l, 1);
    lowestFree(l, 0, 11);
    // exchange pass; each exchange raises the sum of aptitudes or ratings, so it ends
    for (int i = 0, guard = 0; i < 11 && guard < 100000; ++i) {
        for (int j = 0; j < 11; ++j, ++guard) {
            if (j == i) continue;
            const u8 pi = l.assign[i], pj = l.assign[j];
            const AbilitySnapshot *si = w->abilities[pi], *sj = w->abilities[pj];
            int a = aptitude(si, w->codes[i]) + aptitude(sj, w->codes[j]);
            int b = aptitude(si, w->codes[j]) + aptitude(sj, w->codes[i]);
            // Aptitude decides first, ratings only on a tie. The 15 points favour the present
            // order: 300 against 310 stays, since 315 is not below 310, while 300 against 320 is
            // exchanged.
            if (a == b) {
                a = rateAt(lv, w, l, pi, i) + rateAt(lv, w, l, pj, j) + 15;
                b = rateAt(lv, w, l, pi, j) + rateAt(lv, w, l, pj, i);
            }
            if (a >= b) continue;
            std::swap(l.assign[i], l.assign[j]);
            // Aptitude 9 or more at position i is good enough, so its search ends here.
            if (aptitude(w->abilities[l.assign[i]], w->codes[i]) >= 9) break;
            j = 0;
        }
    }
    // If the player at position 0 is unavailable, the available one among positions 1 to 10 who
    // rates best for category 0 changes places with him.
    if (!w->available[l.assign[0]]) {
        int best = 0, at = -1;
        for (int p = 1; p <= 10; ++p) {
            const u8 s = l.assign[p];
            if (!w->available[s]) continue;
            const int v = sqaRateForCategory(LineupLevels{}, w->abilities[s], 0, 100);
            if (v > best) {
                best = v;
                at = p;
            }
        }
        std::swap(l.assign[0], l.assign[at >= 0 ? at : 11]);
    }
}

namespace {

// The yardstick by which the engine compares a mirrored trial with the line-up it has.
int total(LineupLevels lv, const LineupWork* w, const LineupLists& l) {
    int t = 0;
    for (int p = 0; p < 11; ++p)
        if (l.assign[p] != 255 && w->abilities[l.assign[p]]) t += rateAt(lv, w, l, l.assign[p], p);
    return t;
}

// Entry i with reselect 0 keeps its slot and is taken; the others become candidates if available,
// not empty and not rested. rested is read but not cleared, so trial line-ups rest the same
// players.
void initLists(const LineupWork* w, const u8* reselect, int markFlag, LineupLists& l) {
    std::memset(l.taken, 0, sizeof l.taken);
    std::memset(l.cand, 0, sizeof l.cand);
    std::memset(l.assign, 255, sizeof l.assign);
    std::memset(l.fixed, 0, sizeof l.fixed);
    for (int i = 0; i < 32; ++i) {
        const u8 s = w->order[i];
        l.cand[s] = reselect[i];
        if (!reselect[i]) {
            l.assign[i] = s;
            l.taken[s] = 1;
            // fixed covers only the eleven positions, while assign runs on through the bench.
            if (i < 11) l.fixed[i] = 1;
        }
    }
    for (int s = 0; s < 32; ++s)
        if (!w->available[s] || w->empty[s] || l.rested[s]) l.cand[s] = 0;
    sqaSetPositionMasks(w, markFlag, l.masks);
}

void placeStrategy(LineupLists& l, bool withKey) {
    for (int k = 0; k < 12; ++k) {
        if (l.stratPos[k] == 255 || (k == 11 && !withKey)) continue;
        // Placing a player clears his cand flag, so one named in two entries is placed only for
        // the first. Earlier entries also get first claim on a position.
        if (l.cand[l.stratSlot[k]]) place(l, l.stratPos[k], l.stratSlot[k]);
    }
}

// The best position of a strategy player: the goalkeeper's only for a registered keeper.
u8 bestPosition(LineupLevels lv, const LineupWork* w, int slot) {
    struct R {
        int v, p;
    } r[11];
    for (int p = 0; p < 11; ++p) {
        u32 m[3];
        // Plain category masks and fitness 100, so the choice depends neither on neighbouring
        // positions nor on tiredness.
        sqaCategoryMasks(category(w->codes[p]), m);
        r[p] = {sqaRatePlayer(lv, w->abilities[slot], w->codes[p], m, 100), p};
    }
    std::stable_sort(r, r + 11, [](const R& a, const R& b) { return a.v > b.v; });
    const AbilitySnapshot* s = w->abilities[slot];
    // A nonzero upper half of byte 1 bars position 0, and the second-best position is taken
    // instead.
    if (r[0].p == 0 && s && s->bytes[1] >= 16) return u8(r[1].p);
    return u8(r[0].p);
}

void restPlayers(LineupLevels lv, const LineupWork* w, LineupLists& l, int side) {
    int n = stgTeamByte4(side);
    if (n == 0) return;
    int c = 0;
    for (int s = 0; s < 32; ++s) c += l.cand[s];
    // Eleven candidates have to remain, so with fewer than 12 nobody rests.
    if (c < 12) return;
    const int key = stgPlayerA(side), first = stgFirstPlayer(side), restFirst = stgPlayerB(side);
    bool used[13] = {};
    for (int p = 0; p < 11; ++p) used[category(w->codes[p])] = true;
    struct S {
        int score, slot;
    } sc[32];
    for (int s = 0; s < 32; ++s) {
        const AbilitySnapshot* a = w->abilities[s];
        int v = 0;
        // The score is the eagerness to rest: 2000 for the named player, 0 for the two protected
        // ones and for those with a zero upper half of byte 1. Others score their best rating in a
        // category of this formation plus 5 per point of strain.
        if (s == restFirst && s != key && s != first) v = 2000;
        else if ((a && (a->bytes[1] >> 4) == 0) || s == key || s == first) v = 0;
        else {
            for (int cat = 0; cat < 13; ++cat)
                if (used[cat]) v = std::max(v, sqaRateForCategory(lv, a, cat, 100));
            v += 5 * w->strain[s];
        }
        sc[s] = {v, s};
    }
    std::stable_sort(sc, sc + 32, [](const S& a, const S& b) { return a.score > b.score; });
    // With 14 candidates and 5 to rest, n becomes 3 and eleven are left.
    if (c < n + 11) n = c - 11;
    for (int i = 0; i < c && n > 0; ++i) {
        const int s = sc[i].slot;
        if (!l.cand[s]) continue;
        const AbilitySnapshot* a = w->abilities[s];
        bool needed = false;
        for (int cat = 0; cat < 13 && !needed; ++cat) {
            if (!a || !pabPositionAptitude(a->bytes, cat)) continue;
            int positions = 0, flagged = 0;
            for (int p = 0; p < 11; ++p) positions += category(w->codes[p]) == cat;
            for (int t = 0; t < 32; ++t)
                flagged += l.cand[t] && w->abilities[t] && pabPositionAptitude(w->abilities[t]->bytes, cat);
            // A player is needed if one of his categories has as many positions as candidates: two
            // positions and two candidates keep him, a third candidate frees him. Each rest clears
            // a cand flag, so the count tightens as the loop goes on.
            needed = positions >= flagged;
        }
        if (needed) continue;
        l.cand[s] = 0;
        l.rested[s] = 1;
        --n;
        if (side >= 0 && side < 2 && gFirstRested[side] == 255) gFirstRested[side] = u8(s);
    }
}

// Code of the same role on the other flank, -1 for codes without such a pair.
int mirrored(int code) {
    switch (code) {
    case 8: return 9;
    case 9: return 8;
    case 15: return 16;
    case 16: return 15;
    case 22: return 23;
    case 23: return 22;
    case 29: return 30;
    case 30: return 29;
    default: return -1;
    }
}

int sidePreference(const AbilitySnapshot* s) { return s ? s->bytes[29] >> 6 : 0; }

void moveEmptyBack(LineupWork* w, int from, int to) {
    // Swaps each empty slot with the next filled one behind it; entries before from are not
    // touched.
    for (int i = from; i <= to; ++i) {
        if (!w->empty[w->order[i]]) continue;
        for (int j = i + 1; j < 32; ++j)
            if (!w->empty[w->order[j]]) {
                std::swap(w->order[i], w->order[j]);
                break;
            }
    }
}

}  // namespace

// ---- ratings

void sqaCategoryMasks(int cat, u32 out[3]) {
    // A category out of range falls back to row 0.
    const CategoryTable& t = kCategories[cat >= 0 && cat < 13 ? cat : 0];
    for (int k = 0; k < 3; ++k) out[k] = t.masks[k];
}

// Sums the ratings selected by the masks, scales by the total weight and multiplies by aptitude. A
// sum of 700 with weight 930 gives 700 * 1000 / 1000 = 700; a bonus of 40 makes 740, which
// aptitude 11 leaves as it is and aptitude 5 cuts to 740 * 24 / 30 = 592. A missing snapshot rates
// 0.
int sqaRatePlayer(LineupLevels lv, const AbilitySnapshot* s, int code, const u32 masks[3], int F) {
    if (!s) return 0;
    const int cat = category(code);
    const CategoryTable& t = kCategories[cat];
    // The first group has no level adjustment; p0 acts on the second and p1 on the third.
    const int lk[3] = {0, t.level1[level(lv.p0)], t.level2[level(lv.p1)]};
    int totalV = 0, weightSum = 0;
    for (int k = 0; k < 3; ++k) {
        const int w = t.weights[k] + lk[k];
        for (int i = 0; i < 26; ++i) {
            if (!(masks[k] >> i & 1)) continue;
            u32 wt = 0;
            const int r = pabRating(*s, i, &wt);
            int g = r * w / 10;
            weightSum += int(wt) * w / 10;
            // The loss grows evenly below 90: at fitness 45 the second group keeps 100 - 75 * 45 /
            // 90 = 63 percent. weightSum is not reduced, so tiredness lowers the final rating.
            if (F < 90) g = g * (100 - (100 - kFatigue[k]) * (90 - F) / 90) / 100;
            g = g * pabSideFactor(s->bytes, code, i) / 100;
            totalV += g;
        }
    }
    const int apt = pabAptitudeLevel(s->bytes, cat);
    if (apt >= 10) totalV += (s->bytes[33] & 7) * 10;
    if (weightSum + 70 != 0) totalV = totalV * 1000 / (weightSum + 70);
    totalV += t.bonus;
    if (totalV == 0) totalV = 1;
    return totalV * (apt + 19) / 30;
}

int sqaRateForCode(LineupLevels lv, const AbilitySnapshot* s, int code, int fitness) {
    // Takes the category's own masks, without the formation's adjustments that rateAt uses.
    u32 m[3];
    sqaCategoryMasks(category(code), m);
    return sqaRatePlayer(lv, s, code, m, fitness);
}
int sqaRateForCodeFull(LineupLevels lv, const AbilitySnapshot* s, int code) { return sqaRateForCode(lv, s, code, 100); }
int sqaRateDefault(const AbilitySnapshot* s, int code) { return sqaRateForCode(LineupLevels{}, s, code, 100); }

int sqaRateForCategory(LineupLevels lv, const AbilitySnapshot* s, int cat, int fitness) {
    if (cat < 0 || cat > 12) cat = 0;
    int code = kCategories[cat].code;
    // These four codes have their mirror at the next number, so a player who cannot play side 1 is
    // rated there, for example at 16 instead of 15.
    if ((code == 8 || code == 15 || code == 22 || code == 29) && s && !pabCanPlaySide(s->bytes, 1)) ++code;
    return sqaRateForCode(lv, s, code, fitness);
}
int sqaRateForCategoryFull(LineupLevels lv, const AbilitySnapshot* s, int cat) {
    return sqaRateForCategory(lv, s, cat, 100);
}

int sqaCountRatings(u32 mask) { return __builtin_popcount(mask & 0x3ffffffu); }

// Each full 3 points of strain take off one percent: fitness 90 with strain 30 gives 90 * 90 / 100
// = 81.
int mchFitnessFactor(int fitPercent, int strain) { return fitPercent * (100 - strain / 3) / 100; }

int sqaWorkFitness(const LineupWork* w, int slot) {
    // Without useFitness everyone counts as 100, which switches off the fatigue loss in
    // sqaRatePlayer.
    return w->useFitness ? mchFitnessFactor(w->fitPercent[slot], w->strain[slot]) : 100;
}

// ---- masks and scarcity

void sqaSetPositionMasks(const LineupWork* w, int markFlag, u32 masks[11][3]) {
    // Starts from the category masks and then changes single bits according to which other
    // positions the formation has, so all eleven have to be counted before any bit is dropped.
    int count[13] = {};
    bool code3 = false;
    for (int p = 0; p < 11; ++p) {
        const int cat = category(w->codes[p]);
        sqaCategoryMasks(cat, masks[p]);
        ++count[cat];
        code3 = code3 || w->codes[p] == 3;
    }
    auto drop = [&](int p, u32 m) {
        for (int k = 0; k < 3; ++k) masks[p][k] &= ~m;
    };
    if (count[3])
        for (int p = 0; p < 11; ++p) {
            const int c = w->codes[p];
            // Codes 2 and 6 lose bit 23 whenever category 3 is present, codes 1 and 7 only when
            // code 3 itself is.
            if (c == 2 || c == 6 || (code3 && (c == 1 || c == 7))) drop(p, 1u << 23);
        }
    if (count[12]) {
        int top = -1, topX = -1;
        bool unique = false;
        for (int p = 1; p <= 10; ++p) {
            if (category(w->codes[p]) != 12) continue;
            // coords starts at position 1, hence p - 1.
            const int x = w->coords[p - 1][0];
            if (x > topX) {
                topX = x;
                top = p;
                unique = true;
            } else if (x == topX) {
                unique = false;
            }
        }
        // A shared greatest x gives no top: with 40, 44 and 44 top is -1, and the step below then
        // takes bit 17 from all three.
        if (!unique) top = -1;
        if (top >= 0) {
            drop(top, bits({8, 11, 16}));
            if (markFlag) masks[top][1] |= 1u << 18;
        }
        if (count[12] >= 2)
            for (int p = 0; p < 11; ++p)
                if (p != top && category(w->codes[p]) == 12) drop(p, 1u << 17);
    }
    // With several positions of category 5, the one with the smallest x gives up bits 1 and 4; on
    // a tie it is the first.
    if (count[5] >= 2) {
        int at = 1, least = 48;
        for (int p = 1; p <= 10; ++p)
            if (category(w->codes[p]) == 5 && w->coords[p - 1][0] < least) {
                least = w->coords[p - 1][0];
                at = p;
            }
        drop(at, bits({1, 4}));
    }
}

// Tells how hard a position is to fill, 0 hardest and 6 easiest. N counts candidates of aptitude 9
// or more, V those of them with two or more positions, P the weaker back-ups, and C the open
// positions of the category. A nonzero loose admits back-ups from aptitude 4 instead of 7.
int sqaScarcity(const LineupWork* w, const u8* cand, int pos, const u8* fixed, int loose) {
    const int code = w->codes[pos], cat = category(code);
    int N = 0, V = 0, P = 0, C = 0;
    for (int s = 0; s < 32; ++s) {
        if (!cand[s]) continue;
        const int a = aptitude(w->abilities[s], code);
        if (a >= 9) {
            ++N;
            if (w->abilities[s] && pabPositionCount(w->abilities[s]->bytes) >= 2) ++V;
        } else if (a >= (loose ? 4 : 7) && a <= 8) {
            ++P;
        }
    }
    for (int p = 0; p < 11; ++p) C += !fixed[p] && category(w->codes[p]) == cat;
    // For C = 2 and N = 1, one back-up gives 0, two give 2 and three give 3.
    if (N < C) return C >= N + P ? 0 : N + P - C < 2 ? 2 : 3;
    if (N == C) return P > 0 ? 3 : 1;
    if (V >= N) return 4;
    // Versatile players may be wanted elsewhere, so they count for less: N = 5, C = 2 gives 6 with
    // V = 2 and 5 with V = 4.
    const int d = N + 4 - C - V / 2;
    return d < 4 ? 4 : d > 6 ? 6 : d;
}

// ---- order normalisation

int sqaNormaliseOrder(LineupWork* w) {
    // Turns the order into a permutation of 0 to 31, on which the lists rely. Returns 0 if a
    // filled slot has no snapshot or a position code is out of range.
    for (u8& s : w->order)
        if (s > 31) s = 0;
    for (int s = 0; s < 32; ++s)
        if (w->empty[s]) w->available[s] = 0;
    for (int s = 0; s < 32; ++s)
        if (!w->empty[s] && !w->abilities[s]) return 0;
    for (int p = 0; p < 11; ++p)
        if (w->codes[p] > kMaxPositionCode) return 0;
    // Each round replaces one repeated slot by a missing one; 32 entries with a repeat must lack
    // some slot, so a replacement exists and the loop ends.
    for (;;) {
        int count[32] = {};
        for (u8 s : w->order) ++count[s];
        int dup = -1, lowMiss = -1, highMiss = -1;
        for (int s = 0; s < 32; ++s) {
            if (count[s] > 1 && dup < 0) dup = s;
            if (count[s] == 0) {
                if (lowMiss < 0) lowMiss = s;
                highMiss = s;
            }
        }
        if (dup < 0) return 1;
        // If 0 stands at entries 3 and 31 and slot 31 is missing, the later entry becomes 31,
        // which leaves the front alone. If 20 is repeated and only 5 is missing, the earlier entry
        // becomes 5.
        if (dup < highMiss) {
            for (int i = 31; i >= 0; --i)
                if (w->order[i] == dup) {
                    w->order[i] = u8(highMiss);
                    break;
                }
        } else {
            for (int i = 0; i < 32; ++i)
                if (w->order[i] == dup) {
                    w->order[i] = u8(lowMiss);
                    break;
                }
        }
    }
}

// ---- the engine

void sqaResetFirstRested() { gFirstRested[0] = gFirstRested[1] = 255; }
u8 sqaFirstRested(int side) { return side >= 0 && side < 2 ? gFirstRested[side] : 255; }

void sqaChooseLineup(LineupWork* w, int side, const u8* reselect, int keepBench, int markFlag) {
    LineupLevels lv;
    if (w->computerSide == 1) {
        if (const TacticalRecord* r = frmRecord(side)) lv = LineupLevels{r->levels[0], r->levels[1]};
        if (stgIsEnabled(side)) {
            // Strategy levels 2, 1 and anything else become 0, 2 and 4, and replace those of the
            // tactical record.
            auto by = [](int v) { return u8(v == 2 ? 0 : v == 1 ? 2 : 4); };
            lv = LineupLevels{by(stgLevel1(side)), by(stgLevel2(side))};
        }
        const int out = stgFirstKind5Player(side);
        w->excluded = u8(out);
        // Clearing available keeps the player out of cand; an entry that is not reselected still
        // holds its slot.
        if (out >= 0 && out < 32) w->available[out] = 0;
    }
    sqaLineupEngine(w, lv, reselect, side, keepBench, markFlag);
}

void sqaLineupEngine(LineupWork* w, LineupLevels lv, const u8* reselect, int side, int keepBench, int markFlag) {
    if (!w || !reselect || !sqaNormaliseOrder(w)) return;
    LineupLists l{};
    std::memset(l.rested, 0, sizeof l.rested);
    std::memset(l.stratPos, 255, sizeof l.stratPos);
    std::memset(l.stratSlot, 255, sizeof l.stratSlot);
    initLists(w, reselect, markFlag, l);
    const u8 mode = gwbGameMode();
    if (w->computerSide == 1 || mode == GAME_MODE_EXHIBITION || mode == 17) {
        for (int i = 0; i < 11; ++i) {
            const int kind = stgInstructionKind(side, i), s = stgInstructionPlayer(side, i);
            // Positions are only noted here; placing waits until resting is done, because a rested
            // player must not be placed.
            if ((kind == 1 || kind == 4 || kind == 6) && s >= 0 && s < 32 && l.cand[s]) {
                l.stratSlot[i] = u8(s);
                l.stratPos[i] = bestPosition(lv, w, s);
            }
        }
        const int key = stgPlayerA(side);
        if (w->computerSide == 1 && key >= 0 && key < 32 && l.cand[key]) {
            l.stratSlot[11] = u8(key);
            l.stratPos[11] = bestPosition(lv, w, key);
        }
        // Resting is left out while the strategy is enabled.
        if (w->computerSide == 1 && !stgIsEnabled(side)) restPlayers(lv, w, l, side);
        placeStrategy(l, w->computerSide == 1);
    }
    // Keeps the rested flags and strategy entries for the trials; initLists rebuilds the other
    // lists.
    const LineupLists start = l;
    sqaFillPositions(lv, w, l);
    int best = total(lv, w, l);
    // foot mirror: a two-footed player tries the other flank
    for (int p = 0; p < 11; ++p) {
        const u8 s = l.assign[p];
        const int m = mirrored(w->codes[p]);
        if (m < 0 || s == 255 || sidePreference(w->abilities[s]) != 2) continue;
        int q = -1;
        for (int k = 0; k < 11; ++k)
            if (w->codes[k] == m) q = k;
        // Nothing is tried when the other flank already has a player with preference 2.
        if (q < 0 || (l.assign[q] != 255 && sidePreference(w->abilities[l.assign[q]]) == 2)) continue;
        LineupLists t = start;
        initLists(w, reselect, markFlag, t);
        // The player goes to the other flank before the strategy players, so none of them can
        // claim that position first.
        if (t.cand[s]) place(t, q, s);
        placeStrategy(t, w->computerSide == 1);
        sqaFillPositions(lv, w, t);
        const int v = total(lv, w, t);
        // Only a higher total replaces the line-up, so a tie keeps the earlier one.
        if (v > best) {
            best = v;
            l = t;
        }
    }
    // write-back: empty entries take the lowest slots missing from the list
    lowestFree(l, 0, 32);
    // lowestFree has closed every gap by now, so all 32 entries are valid slots.
    std::memcpy(w->order, l.assign, 32);
    bool left = false;
    for (int s = 0; s < 32; ++s) left = left || l.cand[s];
    if (keepBench) {
        // With the bench kept, only entries from 22 on may move.
        moveEmptyBack(w, 22, 30);
    } else if (left) {
        // Candidates are left over, so the bench is chosen as for a computer side; the flag is set
        // in the caller's work.
        w->computerSide = 1;
        sqaBenchAndReplace(w);
    } else {
        moveEmptyBack(w, 0, 30);
    }
    sqaNormaliseOrder(w);
}
